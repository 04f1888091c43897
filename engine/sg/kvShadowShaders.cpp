#include "engine/sg/kvShadowShaders.h"

#include "engine/core/kvFieldDeclarer.h"
#include "engine/core/kvMetaObject.h"
#include "engine/sg/kvShaderFields.h"

namespace Zuz::Sg {

using namespace Core;
using namespace Math;
using namespace Sg::Fields;

// kvSelfShadowShader ---------------------------------------------------------

KV_IMPLEMENT_CLASS(kvSelfShadowShader, kvGroup)
KV_FIELDS(kvSelfShadowShader)
notSaved(KV_FIELD(_inited, kvBoolMetaField));
KV_FIELD(_lightPosition, kvVec3fMetaField)->setDefault(kvVec3f(0, 4, 0));
KV_FIELD(_lightDirection, kvVec3fMetaField)->setDefault(kvVec3f(0, -1, 0));
KV_FIELD(_cutoffAngle, kvFloatMetaField)->setDefault(30.0f);
KV_FIELD(_zNear, kvFloatMetaField)->setDefault(0.1f);
KV_FIELD(_zFar, kvFloatMetaField)->setDefault(1000.0f);
KV_FIELD(_upVector, kvVec3fMetaField)->setDefault(kvVec3f(1, 0, 0));
constructed(KV_OBJECT_FIELD(_shadowCasters, kvNodeList));
KV_OBJECT_FIELD(_shadowReceivers, kvNodeList);
notSaved(constructed(KV_OBJECT_FIELD(_lightMVMAttr, Attrs::kvModelViewMatrixAttr)));
notSaved(constructed(KV_OBJECT_FIELD(_lightProjAttr, Attrs::kvProjectionMatrixAttr)));
notSaved(constructed(KV_OBJECT_FIELD(_viewToProjectedLightTextureMatrix, Attrs::kvTextureMatrixAttr)));
notSaved(constructed(KV_OBJECT_FIELD(_depthTextureMatrix, Attrs::kvTextureMatrixAttr)));
KV_FIELD(_zBias, kvFloatMetaField)->setDefault(-0.1f);
KV_FIELD(_shadowColor, kvVec4fMetaField)->setDefault(kvVec4f(0.4f, 0.4f, 0.4f, 1));
KV_FIELD(_shadowTexW, kvIntMetaField)->setDefault(512);
KV_FIELD(_shadowTexH, kvIntMetaField)->setDefault(512);
KV_FIELD(_depthIndex, kvIntMetaField)->setDefault(1);
KV_FIELD(_updateDepthMap, kvBoolMetaField)->setDefault(true);
notSaved(constructed(KV_OBJECT_FIELD(_pShadowTexRD, Attrs::kvRenderDestinationAttr)));
notSaved(constructed(KV_OBJECT_FIELD(_pSetShadowTexRD, Attrs::kvSetRenderDestinationAttr)));
notSaved(constructed(KV_OBJECT_FIELD(_pShadowTex, Attrs::kvTextureAttr)));
notSaved(constructed(KV_OBJECT_FIELD(_pShadowTexBind0, Attrs::kvTextureBindAttr)));
notSaved(constructed(KV_OBJECT_FIELD(_pShadowTexBind1, Attrs::kvTextureBindAttr)));
notSaved(constructed(KV_OBJECT_FIELD(_pShadowTexBind2, Attrs::kvTextureBindAttr)));
notSaved(constructed(KV_OBJECT_FIELD(_shadowCopyBack, Attrs::kvCopyRenderDestinationAttr)));
notSaved(constructed(KV_OBJECT_FIELD(_shadowCopyBackImage, Gfx::kvImage)));
notSaved(constructed(KV_OBJECT_FIELD(_shadowViewport, Attrs::kvViewportAttr)));
notSaved(KV_OBJECT_FIELD(_shadowColorPixelConstant, Attrs::kvVectorConstantAttr));
notSaved(constructed(KV_OBJECT_FIELD(_rampTexBind1, Attrs::kvTextureBindAttr)));
notSaved(KV_OBJECT_FIELD(_shadowEnvironmentColor, Attrs::kvAttr));
KV_OBJECT_FIELD(_light, Attrs::kvLightAttr);
notSaved(constructed(KV_OBJECT_FIELD(_depthToAlphaMatrix, Attrs::kvTexGenMatrixAttr)));
notSaved(constructed(KV_OBJECT_FIELD(_depthToAlphaMatrixBiased, Attrs::kvTexGenMatrixAttr)));
notSaved(constructed(KV_OBJECT_FIELD(_shadowColorAttr, Attrs::kvColorAttr)));
KV_FIELD(_useOrthographic, kvBoolMetaField);
KV_FIELD(_top, kvFloatMetaField)->setDefault(5.0f);
KV_FIELD(_bottom, kvFloatMetaField)->setDefault(-5.0f);
KV_FIELD(_right, kvFloatMetaField)->setDefault(5.0f);
KV_FIELD(_left, kvFloatMetaField)->setDefault(-5.0f);
notSaved(constructed(KV_OBJECT_FIELD(_shadowInnerViewport, Attrs::kvViewportAttr)));
KV_FIELDS_END

void kvSelfShadowShader::userAllocateFields(bool construct) { kvGroup::userAllocateFields(construct); }

void kvSelfShadowShader::userInstantiate(bool fromFile) {
    kvGroup::userInstantiate(fromFile);
    kvConstructRunTimeFields(this);
}

void kvSelfShadowShader::userRelease() { kvGroup::userRelease(); }

void kvSelfShadowShader::postFileRead() {
    kvGroup::postFileRead();
    _inited = false;
}

// The depth map is made again at the next draw.
void kvSelfShadowShader::reset() {
    _inited = false;
    _updateDepthMap = true;
    kvGroup::reset();
}

KV_TRAVERSAL_RETURN kvSelfShadowShader::shade(kvCommonTraversal*) { return KV_TRAVERSAL_CONTINUE; }

} // namespace Zuz::Sg
