#pragma once

// An ordered run of attributes that applies as one. Uncompiled it applies its
// contents one after another; compiled it replays a command stream
// (kvDisplayListCommands.h) straight into the render context.

#include <cstddef>
#include <cstdint>

#include "engine/attrs/kvAttr.h"
#include "engine/attrs/kvDisplayListCommands.h"
#include "engine/gfx/kvGfxEnums.h"
#include "engine/math/kvMatrix44f.h"
#include "engine/math/kvVec4f.h"

namespace Zuz::Core {
class kvMetaEnum;
}

namespace Zuz::Attrs {

enum KV_DISPLAY_LIST_ATTR_COMPILE_MODE : int32_t {
    KV_DISPLAY_LIST_ATTR_COMPILE_NONE = 0,
    KV_DISPLAY_LIST_ATTR_COMPILE_ATTRIBUTE = 1,
    KV_DISPLAY_LIST_ATTR_COMPILE_VISUALCONTEXT = 2,
    KV_DISPLAY_LIST_ATTR_COMPILE_LOWLEVEL = 3,
};

// The record through which an attribute's compile hands its values to the
// stream; one lives on the stack of the display list's setup.
class kvDisplayListAttrParameters {
public:
    kvDisplayListAttrParameters();

    // Appends the bytes of the current parameter kind and sets the kind back
    // to 0. Kind 1 appends attr's address.
    void storeParameters(const kvAttr* attr);

    // Recording helpers used by the attributes' compile.
    void appendByte(uint8_t byte);
    void padForWord(); // NOPs up to a position 4n + 3
    void appendCommand(KV_DISPLAY_LIST_ATTR_CMD command);
    void recordDefault(const kvAttr* attr); // the base record: DEFAULT with attr's address
    void setValue(int slot, float value);
    void setValue(int slot, int32_t value);
    size_t position() const;

    int32_t _kind = 0;
    uint8_t _byte[5] = {};
    int16_t _short[4] = {};
    uint32_t _value[6] = {};
    Math::kvVec4f _color[4];
    uint32_t _word[7] = {};
    Math::kvMatrix44f _matrix[2];
    int32_t _compileMode = 0;
    uint8_t* _writePosition = nullptr;
    uint8_t** _stream = nullptr;
    size_t* _capacity = nullptr;
    Gfx::kvVisualContext* _context = nullptr;
    bool _keep = false;
    // A pool for growing the stream; the display list's own when null.
    Core::kvMemoryPool* _pool = nullptr;

private:
    void append(const void* bytes, size_t n);
};

class kvDisplayListAttr : public kvAttr {
    KV_DECLARE_CLASS(kvDisplayListAttr)
    KV_ATTR_OVERLOADS

public:
    void userRelease() override;
    void postFileRead() override;
    void apply(Gfx::kvVisualContext* vc) override;
    void reset() override;
    void setup(Gfx::kvVisualContext* vc) override;
    bool compile(void*) const override { return false; }

    void applyCompiled(Gfx::kvVisualContext* vc);
    // The n-th matrix (from 0) the display list sets on stack, or null.
    float* getMatrixAddress(Gfx::KV_GFX_MATRIX_STACK stack, int n);

    static Core::kvMetaEnum* getKV_DISPLAY_LIST_ATTR_COMPILE_MODEMetaEnum();
    static Core::kvMetaEnum* getKV_DISPLAY_LIST_ATTR_CMDMetaEnum();

    Gfx::kvVisualContext* _vc = nullptr;
    kvNonRefCountedAttrList* _contents = nullptr;
    uint8_t* _attributeArray = nullptr;
    int32_t _attributeCount = 0;
    kvAttrList* _sourceAttr = nullptr;
    int32_t _compileState = KV_DISPLAY_LIST_ATTR_COMPILE_NONE;
    int32_t _renderListHandle = -1;
    KV_FIELD_HANDLES(_vc, _contents, _attributeArray, _attributeCount, _sourceAttr, _compileState,
                     _renderListHandle)

private:
    void dropStream();
    bool rebindStream();
};

} // namespace Zuz::Attrs
