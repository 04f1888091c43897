#include "engine/attrs/kvAttrsLibrary.h"

#include "engine/attrs/kvAttrDefaultManager.h"
#include "engine/attrs/kvAttrLists.h"
#include "engine/attrs/kvAttrPool.h"
#include "engine/attrs/kvConstantAttrs.h"
#include "engine/attrs/kvDisplayListAttr.h"
#include "engine/attrs/kvGeometryAttr.h"
#include "engine/attrs/kvGeometryAttr2.h"
#include "engine/attrs/kvLightAttr.h"
#include "engine/attrs/kvMatrixAttrs.h"
#include "engine/attrs/kvMorphAttrs.h"
#include "engine/attrs/kvParticleAttr.h"
#include "engine/attrs/kvPatchAttr.h"
#include "engine/attrs/kvRenderDestinationAttr.h"
#include "engine/attrs/kvShaderAttrs.h"
#include "engine/attrs/kvSpriteAttr.h"
#include "engine/attrs/kvStateAttrs.h"
#include "engine/attrs/kvTextureAttr.h"
#include "engine/attrs/kvTextureCubeAttr.h"
#include "engine/attrs/kvTextureFunctionAttr.h"
#include "engine/attrs/kvTextureInfo.h"
#include "engine/attrs/kvVertexBlendAttrs.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMetaEnum.h"

namespace Zuz {

using namespace Attrs;

namespace Attrs {
KV_IMPLEMENT_OBJECT_LIST(kvTextureList, Core::kvObjectList, kvTextureAttr)
KV_IMPLEMENT_OBJECT_LIST(kvModelViewMatrixAttrList, Core::kvObjectList, kvModelViewMatrixAttr)
KV_IMPLEMENT_OBJECT_LIST(kvTextureMatrixAttrList, Core::kvObjectList, kvTextureMatrixAttr)
KV_IMPLEMENT_OBJECT_LIST(kvVertexBlendMatrixAttrList, Core::kvObjectList, kvVertexBlendMatrixAttr)
} // namespace Attrs

namespace {
bool gInitialised = false;
}

void _libKVAttrs_Init() {
    gInitialised = true;
}

Core::kvMetaEnum* getKV_ATTRS_STATISTICMetaEnum() {
    static Core::kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"KV_ATTRS_STATISTIC_OUTPUT_COUNT",
                                        "KV_ATTRS_STATISTIC_DISPLAYLIST_COUNT",
                                        "KV_ATTRS_STATISTIC_GEOMETRY_COUNT",
                                        "KV_ATTRS_STATISTIC_LIGHT_COUNT",
                                        "KV_ATTRS_STATISTIC_MATERIAL_COUNT",
                                        "KV_ATTRS_STATISTIC_MODELVIEW_COUNT",
                                        "KV_ATTRS_STATISTIC_TEXTURE_COUNT",
                                        "KV_ATTRS_STATISTIC_GEOMETRY_SKINNED_COUNT",
                                        "KV_ATTRS_STATISTIC_OUTPUT_TIME",
                                        "KV_ATTRS_STATISTIC_GEOMETRY_TIME",
                                        "KV_ATTRS_STATISTIC_TEXTURE_TIME",
                                        "KV_ATTRS_STATISTIC_GEOMETRY_SKINNED_TIME",
                                        "KV_ATTRS_STATISTIC_LIGHT_ENABLED_COUNT",
                                        "KV_ATTRS_STATISTIC_COMPILED_COUNT",
                                        "KV_ATTRS_STATISTIC_MAX_COUNT"};
    static const int values[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    return Core::kvLazyMetaEnum(&meta, "KV_ATTRS_STATISTIC", names, values, 15);
}

// In the module's order; parents and the classes fields refer to are pulled
// in by the registry whatever this order.
void libKVAttrs_arkRegister() {
    gInitialised = true;
    kvAlphaFunctionAttr::arkRegister();
    kvAlphaStateAttr::arkRegister();
    kvAttrListList::arkRegister();
    kvNonRefCountedAttrList::arkRegister();
    kvAttrList::arkRegister();
    kvAttr::arkRegister();
    kvAttrDefaultManager::arkRegister();
    kvAttrPool::arkRegister();
    kvTextureList::arkRegister();
    kvGeometryAttrList::arkRegister();
    kvBlendFunctionAttr::arkRegister();
    kvBlendMatricesAttr::arkRegister();
    kvBlendMatrixPaletteAttrList::arkRegister();
    kvBlendMatrixPaletteAttr::arkRegister();
    kvBlendStateAttr::arkRegister();
    kvBlendingControlStateAttr::arkRegister();
    kvBlendingCorrectionStateAttr::arkRegister();
    kvClearAttr::arkRegister();
    kvClippingStateAttr::arkRegister();
    kvColorAttr::arkRegister();
    kvColorMaskAttr::arkRegister();
    kvColorScalerStateAttr::arkRegister();
    kvCopyRenderDestinationAttr::arkRegister();
    kvCullFaceAttr::arkRegister();
    kvCustomStateCollectionAttr::arkRegister();
    kvDecalAttr::arkRegister();
    kvDepthFunctionAttr::arkRegister();
    kvDepthStateAttr::arkRegister();
    kvDepthWriteStateAttr::arkRegister();
    kvDestinationAlphaAttr::arkRegister();
    kvDestinationAlphaFunctionAttr::arkRegister();
    kvDestinationAlphaStateAttr::arkRegister();
    kvDisplayListAttr::arkRegister();
    kvDitherStateAttr::arkRegister();
    kvFileAttrDefaultManager::arkRegister();
    kvFloatConstantAttr::arkRegister();
    kvFogAttr::arkRegister();
    kvFogStateAttr::arkRegister();
    kvGenericAttrDefaultManager::arkRegister();
    kvGeometryAttr::arkRegister();
    kvGeometryAttr1_5::arkRegister();
    kvGeometryAttr2::arkRegister();
    kvGeometryMaskAttr::arkRegister();
    kvGeometrySetAttr::arkRegister();
    kvLightList::arkRegister();
    kvLightAttr::arkRegister();
    kvLightStateAttrList::arkRegister();
    kvLightStateAttr::arkRegister();
    kvLightingStateAttr::arkRegister();
    kvLineWidthAttr::arkRegister();
    kvMacroTextureRegionAttr::arkRegister();
    kvMaterialAttr::arkRegister();
    kvMaterialModeAttr::arkRegister();
    kvMaterialSpecularStateAttr::arkRegister();
    kvMatrixConstantAttr::arkRegister();
    kvMatrixOptStateAttr::arkRegister();
    kvMipMapAttr::arkRegister();
    kvModelViewMatrixAttrList::arkRegister();
    kvModelViewMatrixAttr::arkRegister();
    kvMorphedGeometryAttr::arkRegister();
    kvVector3MorphData::arkRegister();
    kvVec3fAlignedList::arkRegister();
    kvMorphDataList::arkRegister();
    kvMorphData::arkRegister();
    kvMultiPassStateAttr::arkRegister();
    kvNormalizeNormalsStateAttr::arkRegister();
    kvParticleAttrList::arkRegister();
    kvParticleAttr::arkRegister();
    kvPatchAttr::arkRegister();
    kvPatchTesselationAttr::arkRegister();
    kvPixelPipelineModeAttr::arkRegister();
    kvPixelShaderAttr::arkRegister();
    kvPixelShaderBindAttr::arkRegister();
    kvPointSpriteSizeAttr::arkRegister();
    kvPolygonModeAttr::arkRegister();
    kvProjectionMatrixAttr::arkRegister();
    kvRefVertexBlendMatrixAttr::arkRegister();
    kvRenderDestinationAttr::arkRegister();
    kvRenderListAttr::arkRegister();
    kvSceneAmbientColorAttr::arkRegister();
    kvScissorAttr::arkRegister();
    kvScissorTypeAttr::arkRegister();
    kvSetRenderDestinationAttr::arkRegister();
    kvShadeModelAttr::arkRegister();
    kvSpriteAttr::arkRegister();
    kvStencilFunctionAttr::arkRegister();
    kvStencilStateAttr::arkRegister();
    kvSubTextureBindAttr::arkRegister();
    kvTexGenMatrixAttr::arkRegister();
    kvTextureAddressModeAttr::arkRegister();
    kvTextureAttr::arkRegister();
    kvImageMipMapList::arkRegister();
    kvTextureBindAttr::arkRegister();
    kvTextureCoordSourceAttr::arkRegister();
    kvTextureCubeAttr::arkRegister();
    kvTextureFunctionAttr::arkRegister();
    kvTextureInfo::arkRegister();
    kvTextureMatrixAttrList::arkRegister();
    kvTextureMatrixAttr::arkRegister();
    kvTextureMatrixStateAttr::arkRegister();
    kvTextureStateAttr::arkRegister();
    kvTextureUnloadAttr::arkRegister();
    kvTimeAttr::arkRegister();
    kvVectorConstantAttr::arkRegister();
    kvVertexBlendMatrixAttrList::arkRegister();
    kvVertexBlendMatrixAttr::arkRegister();
    kvVertexBlendMatrixListAttr::arkRegister();
    kvVertexBlendStateAttr::arkRegister();
    kvVertexPipelineModeAttr::arkRegister();
    kvVertexShaderAttr::arkRegister();
    kvVertexShaderBindAttr::arkRegister();
    kvViewportAttr::arkRegister();
    kvVisualAttribute::arkRegister();
    kvVisualContextAttrDefaultManager::arkRegister();
}

} // namespace Zuz
