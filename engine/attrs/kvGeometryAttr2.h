#pragma once

// Geometry beside the plain geometry attribute: kvGeometryAttr2 binds one
// stream of a multi-stream vertex array and may draw it; kvGeometrySetAttr
// draws a list of geometries as one unit, recorded once into a render list
// where the context offers them; kvGeometryMaskAttr filters the vertex
// components the context uses while drawing.

#include <cstdint>

#include "engine/attrs/kvGeometryAttr.h"
#include "engine/attrs/kvUnitAttr.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvIndexArray.h"
#include "engine/gfx/kvVertexArray2.h"

namespace Zuz::Core {
class kvMetaEnum;
}

namespace Zuz::Attrs {

class kvGeometryAttr2 : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvGeometryAttr2)
    KV_ATTR_OVERLOADS
    KV_UNIT_ATTR(kvGeometryAttr2, _unitID)

public:
    void apply(Gfx::kvVisualContext* vc) override;
    void synchronizeDefault(Gfx::kvVisualContext*) override {}
    void reset() override;
    int getUnitCount(Gfx::kvCapabilityManager* caps) override;

    virtual void setVertexArray(Core::kvSmartPointer<Gfx::kvVertexArray2> array);
    virtual void setPrimLengthArray(Core::kvSmartPointer<Gfx::kvPrimLengthArray> lengths);
    virtual Gfx::kvPrimLengthArray* getPrimLengthArray() const { return _stripLengths; }
    virtual bool configurePrimitive(Gfx::KV_GFX_DRAW type, unsigned int count, unsigned int offset);
    virtual unsigned int getNumVerts() const;

    Gfx::kvVertexArray2* _vertexArray = nullptr;
    Gfx::kvIndexArray* _indexArray = nullptr;
    Gfx::kvPrimLengthArray* _stripLengths = nullptr;
    int32_t _primType = 0;
    uint32_t _numPrims = 0;
    uint32_t _offset = 0;
    uint32_t _unitID = 0;
    bool _drawState = true;
    KV_FIELD_HANDLES(_vertexArray, _indexArray, _stripLengths, _primType, _numPrims, _offset, _unitID,
                     _drawState)
};

class kvGeometrySetAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvGeometrySetAttr)
    KV_ATTR_OVERLOADS

public:
    enum ATTR_FLAGS : int32_t { IMMEDIATE = 0, USE_RENDER_LIST = 1, USE_RENDER_LIST_DELETE_ORIGINAL = 2 };
    static Core::kvMetaEnum* getATTR_FLAGSMetaEnum();

    void userDestruct() override;
    void apply(Gfx::kvVisualContext* vc) override;
    void synchronizeDefault(Gfx::kvVisualContext*) override { _drawState = false; }
    void reset() override;
    void setup(Gfx::kvVisualContext* vc) override;
    // A display list holding a geometry set is not compiled.
    bool compile(void*) const override { return false; }

    virtual void setVisualContext(Gfx::kvVisualContext* vc);
    // Records the geometries into a new render list of vc; false (and
    // immediate drawing from then on) when the context refuses.
    bool buildRenderList(Gfx::kvVisualContext* vc);

    Gfx::kvVisualContext* _vc = nullptr;
    int32_t _renderListHandle = -1;
    kvGeometryAttrList* _geometryAttrList = nullptr;
    int32_t _renderListState = IMMEDIATE;
    bool _drawState = true;
    KV_FIELD_HANDLES(_vc, _renderListHandle, _geometryAttrList, _renderListState, _drawState)

private:
    void applyGeometries(Gfx::kvVisualContext* vc);
};

class kvGeometryMaskAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvGeometryMaskAttr)
    KV_ATTR_OVERLOADS

public:
    void apply(Gfx::kvVisualContext* vc) override;
    void synchronizeDefault(Gfx::kvVisualContext* vc) override;

    uint32_t _mask = 0xFFFFFFFFu;
    KV_FIELD_HANDLES(_mask)
};

} // namespace Zuz::Attrs
