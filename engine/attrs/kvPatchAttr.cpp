#include "engine/attrs/kvPatchAttr.h"

#include "engine/attrs/kvAttrFields.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/gfx/kvVisualContext.h"

namespace Zuz::Attrs {

using namespace Core;
using namespace Gfx;
using namespace Attrs::Fields;

KV_IMPLEMENT_CLASS(kvPatchAttr, kvVisualAttribute)
KV_FIELDS(kvPatchAttr)
KV_OBJECT_FIELD(_vertexArray, kvVertexArray);
enumOf(KV_FIELD(_primType, kvEnumMetaField), &getKV_GFX_DRAW_PATCHMetaEnum, KV_GFX_DRAW_PATCH_BEZIER);
KV_FIELD(_cvertsU, kvIntMetaField);
KV_FIELD(_cvertsV, kvIntMetaField);
KV_FIELD(_splineFlags, kvUnsignedIntMetaField);
KV_FIELDS_END

void kvPatchAttr::apply(kvVisualContext* vc) {
    vc->setVertexArray(_vertexArray);
    vc->drawPatch(KV_GFX_DRAW_PATCH(_primType), _cvertsU, _cvertsV, _splineFlags);
}

KV_IMPLEMENT_CLASS(kvPatchTesselationAttr, kvVisualAttribute)
KV_FIELDS(kvPatchTesselationAttr)
withDefault(KV_FIELD(_divU, kvIntMetaField), int32_t(2));
withDefault(KV_FIELD(_divV, kvIntMetaField), int32_t(2));
KV_FIELDS_END

void kvPatchTesselationAttr::apply(kvVisualContext* vc) {
    vc->setPatchSubdivision(_divU, _divV);
}
void kvPatchTesselationAttr::synchronizeDefault(kvVisualContext* vc) {
    int u = 0, v = 0;
    vc->getPatchSubdivision(u, v);
    _divU = u;
    _divV = v;
}

KV_IMPLEMENT_CLASS(kvVertexPipelineModeAttr, kvVisualAttribute)
KV_FIELDS(kvVertexPipelineModeAttr)
enumOf(KV_FIELD(_mode, kvEnumMetaField), &getKV_GFX_VERTEX_PIPELINE_MODEMetaEnum, 0);
KV_FIELDS_END

void kvVertexPipelineModeAttr::apply(kvVisualContext* vc) {
    vc->setVertexPipelineMode(KV_GFX_VERTEX_PIPELINE_MODE(_mode));
}
void kvVertexPipelineModeAttr::synchronizeDefault(kvVisualContext* vc) {
    _mode = vc->getVertexPipelineMode();
}

KV_IMPLEMENT_CLASS(kvPixelPipelineModeAttr, kvVisualAttribute)
KV_FIELDS(kvPixelPipelineModeAttr)
enumOf(KV_FIELD(_pipelineMode, kvEnumMetaField), &getKV_GFX_PIXEL_PIPELINE_MODEMetaEnum, 0);
KV_FIELDS_END

void kvPixelPipelineModeAttr::apply(kvVisualContext* vc) {
    vc->setPixelPipelineMode(KV_GFX_PIXEL_PIPELINE_MODE(_pipelineMode));
}
void kvPixelPipelineModeAttr::synchronizeDefault(kvVisualContext* vc) {
    _pipelineMode = vc->getPixelPipelineMode();
}

} // namespace Zuz::Attrs
