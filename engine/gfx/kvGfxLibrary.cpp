#include "engine/gfx/kvGfxLibrary.h"

#include "engine/core/ark/kvArkCore.h"
#include "engine/gfx/kvContextExtensions.h"
#include "engine/gfx/kvCustomState.h"
#include "engine/gfx/kvGfxClasses.h"
#include "engine/gfx/kvGfxFields.h"
#include "engine/gfx/kvGfxPlatform.h"
#include "engine/math/kvMathLibrary.h"

namespace Zuz {

namespace {
bool gLibraryStarted = false;
Gfx::kvGfxPlatform gPlatform;
} // namespace

void _libKVGfx_Init() {
    if (gLibraryStarted)
        return;
    gLibraryStarted = true;
    Gfx::kvBlendEquationExt::arkRegister();
    Gfx::kvDecalExt::arkRegister();
    Gfx::kvDisableExt::arkRegister();
    Gfx::kvExternalImageEntry::arkRegister();
    Gfx::kvLineWidthExt::arkRegister();
    Gfx::kvMultiTextureExt::arkRegister();
    Gfx::kvPointSpriteExt::arkRegister();
    Gfx::kvScissorExt::arkRegister();
    Gfx::kvUserUCodeExt::arkRegister();
}

bool kvGfxLibraryStarted() {
    return gLibraryStarted;
}

void libKVGfx_arkRegister() {
    using namespace Gfx;
    if (gPlatform.registerClasses)
        gPlatform.registerClasses();
    kvFileImagePng::arkRegister();
    kvPngLoader::arkRegister();
    kvTgaLoader::arkRegister();
    kvBlendEquationExt::arkRegister();
    kvCapabilityManager::arkRegister();
    kvClut::arkRegister();
    kvCustomMatrixStateList::arkRegister();
    kvCustomMatrixState::arkRegister();
    kvCustomVectorStateList::arkRegister();
    kvCustomVectorState::arkRegister();
    kvDecalExt::arkRegister();
    kvDisableExt::arkRegister();
    kvEnumHelper::arkRegister();
    kvExternalImageEntry::arkRegister();
    kvFileCapabilityManager::arkRegister();
    kvGamecubeCapabilityManager::arkRegister();
    kvGenericCapabilityManager::arkRegister();
    kvTrackedElementList::arkRegister();
    kvTrackedElementMetaField::arkRegister();
    kvCustomStateFieldList::arkRegister();
    kvCustomStateField::arkRegister();
    kvCustomStateCollectionList::arkRegister();
    kvCustomStateCollection::arkRegister();
    kvCustomState::arkRegister();
    kvGfxShaderConstantList::arkRegister();
    kvGfxShaderConstant::arkRegister();
    kvGfxStateModifierList::arkRegister();
    kvGfxShaderDefineList::arkRegister();
    kvGfxShaderDefine::arkRegister();
    kvTextureSamplerSourceList::arkRegister();
    kvTextureSamplerSource::arkRegister();
    kvImageList::arkRegister();
    kvMemoryImage::arkRegister();
    kvFileImage::arkRegister();
    kvImage::arkRegister();
    kvImageInfo::arkRegister();
    kvImageRefResolver::arkRegister();
    kvImageLoader::arkRegister();
    kvImageConvert::arkRegister();
    kvImageUtils::arkRegister();
    kvIndexArray::arkRegister();
    kvLineWidthExt::arkRegister();
    kvMultiTextureExt::arkRegister();
    kvPSPCapabilityManager::arkRegister();
    kvParticleArrayHelper::arkRegister();
    kvParticleArray::arkRegister();
    kvParticleFormat::arkRegister();
    kvPointSpriteExt::arkRegister();
    kvPrimLengthArray::arkRegister();
    kvPrimLengthArray1_1::arkRegister();
    kvPsx2CapabilityManager::arkRegister();
    kvScissorExt::arkRegister();
    kvUserUCodeExt::arkRegister();
    kvVertexArrayList::arkRegister();
    kvVertexArray::arkRegister();
    kvVertexArray1_1::arkRegister();
    kvVertexArray2List::arkRegister();
    kvVertexArray2::arkRegister();
    kvVertexStream::arkRegister();
    kvVertexDataList::arkRegister();
    kvVertexData::arkRegister();
    kvUnsignedCharAlignedList::arkRegister();
    kvUnsignedIntAlignedList::arkRegister();
    kvVertexArray2Helper::arkRegister();
    kvVisualContextList::arkRegister();
    kvVisualContext::arkRegister();
    kvMatrix44fPointerList::arkRegister();
    kvVisualContextCapabilityManager::arkRegister();
    kvXboxCapabilityManager::arkRegister();
}

namespace Gfx {

using namespace Core;

void kvArkRegisterForKVBFiles() {
    Core::kvArkRegisterForKVBFiles();
    Math::kvArkRegisterForKVBFiles();
    libKVGfx_arkRegister();
}

KV_IMPLEMENT_CLASS(kvEnumHelper, kvObject)
KV_FIELDS(kvEnumHelper)
KV_GFX_LIBRARY_START;
KV_FIELDS_END

void kvSetGfxPlatform(const kvGfxPlatform* platform) {
    gPlatform = platform ? *platform : kvGfxPlatform();
}

const kvGfxPlatform& kvGetGfxPlatform() {
    return gPlatform;
}

#define KV_GFX_PLATFORM_PROXY(Name, member)                                                                  \
    Core::kvMetaObject* Name() {                                                                             \
        return gPlatform.member ? gPlatform.member() : nullptr;                                              \
    }

KV_GFX_PLATFORM_PROXY(kvPlatformVisualContextMeta, visualContext)
KV_GFX_PLATFORM_PROXY(kvPlatformImageMeta, image)
KV_GFX_PLATFORM_PROXY(kvPlatformImageConvertMeta, imageConvert)
KV_GFX_PLATFORM_PROXY(kvPlatformIndexArrayMeta, indexArray)
KV_GFX_PLATFORM_PROXY(kvPlatformVertexArrayMeta, vertexArray)
KV_GFX_PLATFORM_PROXY(kvPlatformPointSpriteExtMeta, pointSpriteExt)
KV_GFX_PLATFORM_PROXY(kvPlatformBlendEquationExtMeta, blendEquationExt)
KV_GFX_PLATFORM_PROXY(kvPlatformMultiTextureExtMeta, multiTextureExt)

#undef KV_GFX_PLATFORM_PROXY

} // namespace Gfx
} // namespace Zuz
