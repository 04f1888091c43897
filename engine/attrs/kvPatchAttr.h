#pragma once

// Curved patches drawn from control vertices, their subdivision, and the
// switches between fixed-function and shader processing.

#include <cstdint>

#include "engine/attrs/kvAttr.h"
#include "engine/gfx/kvVertexArray.h"

namespace Zuz::Attrs {

class kvPatchAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvPatchAttr)
    KV_ATTR_OVERLOADS

public:
    void apply(Gfx::kvVisualContext* vc) override;
    Gfx::kvVertexArray* _vertexArray = nullptr;
    int32_t _primType = 0;
    int32_t _cvertsU = 0;
    int32_t _cvertsV = 0;
    uint32_t _splineFlags = 0;
    KV_FIELD_HANDLES(_vertexArray, _primType, _cvertsU, _cvertsV, _splineFlags)
};

class kvPatchTesselationAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvPatchTesselationAttr)
    KV_ATTR_OVERLOADS

public:
    void apply(Gfx::kvVisualContext* vc) override;
    void synchronizeDefault(Gfx::kvVisualContext* vc) override;
    int32_t _divU = 2;
    int32_t _divV = 2;
    KV_FIELD_HANDLES(_divU, _divV)
};

class kvVertexPipelineModeAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvVertexPipelineModeAttr)
    KV_ATTR_OVERLOADS

public:
    void apply(Gfx::kvVisualContext* vc) override;
    void synchronizeDefault(Gfx::kvVisualContext* vc) override;
    int32_t _mode = 0;
    KV_FIELD_HANDLES(_mode)
};

class kvPixelPipelineModeAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvPixelPipelineModeAttr)
    KV_ATTR_OVERLOADS

public:
    void apply(Gfx::kvVisualContext* vc) override;
    void synchronizeDefault(Gfx::kvVisualContext* vc) override;
    int32_t _pipelineMode = 0;
    KV_FIELD_HANDLES(_pipelineMode)
};

} // namespace Zuz::Attrs
