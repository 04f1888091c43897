#pragma once

// The back end's index array: the abstract one, plus an element buffer that
// is made at the array's first indexed draw and holds the indices of that
// moment.

#include <cstdint>

#include "engine/gfx/kvIndexArray.h"

namespace Zuz::Gfx {

class kvAGLEIndexArray : public kvIndexArray {
    KV_DECLARE_CLASS(kvAGLEIndexArray)

public:
    void userConstruct() override;
    void userDestruct() override;
    void makeAbstract(Core::kvMetaObject*) override {}
    void makeConcrete(Core::kvMetaObject*) override {}

    // Makes the element buffer in the current render context.
    void createIndexBuffer();

    static void userRegister();

    int32_t _oglIndexBufferID = -1;
    void* _oglIndexBuffer = nullptr;
    uint8_t _oglIndexBufferDirtyFlags = 0;
    uint32_t _oglIndexBufferUsageFlags = 0;
    kvVisualContext* _context = nullptr;
    uint8_t _editCount = 0;
    KV_FIELD_HANDLES(_oglIndexBuffer, _oglIndexBufferID, _oglIndexBufferDirtyFlags, _oglIndexBufferUsageFlags,
                     _context, _editCount)
};

} // namespace Zuz::Gfx
