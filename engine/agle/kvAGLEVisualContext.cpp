#include "engine/agle/kvAGLEVisualContext.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/agle/kvAGLEContextExtensions.h"
#include "engine/agle/kvAGLEGL.h"
#include "engine/agle/kvAGLESettings.h"
#include "engine/agle/kvAGLEShaders.h"
#include "engine/agle/kvAGLEVertexArray1_1.h"
#include "engine/core/ark/kvArkCore.h"
#include "engine/core/diag/kvStatisticContext.h"
#include "engine/core/io/kvReportHandler.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvPlatformClass.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/core/sys/kvTimer.h"
#include "engine/gfx/kvGfxFields.h"
#include "engine/gfx/kvGfxLibrary.h"
#include "engine/gfx/kvIndexArray.h"
#include "engine/gfx/kvParticleArray.h"
#include "engine/math/kvMathLists.h"
#include "engine/math/kvMathMetaField.h"
#include "engine/utils/kvStacks.h"
#include "platform/adm/adm.h"
#include "tables/glextensions/GlExtensionTable.h"

namespace Zuz::Gfx {

using namespace Core;
using namespace Fields;
using Core::kFailure;
using Core::kSuccess;
using Utils::kvMatrixStack;

// Process-wide state of the back end.

int64_t gStatFrameCount = 0;
int64_t gStatVertexCount = 0;
int64_t gStatMeshCount = 0;
int64_t gStatDrawCallCount = 0;
int64_t gStatStateChangeCount = 0;
int64_t gStatTexMemSize = 0;
int64_t gStatTexMemFreeSize = 0;

namespace {
int gLightHandleTable[gMaxLightHandles] = {-1, -1, -1, -1, -1, -1, -1, -1};
bool gExtensionFlags[kvAGLEExtensionFlag::Count] = {};
bool gSilenceWidthLine = false;
bool gSilenceHeightLine = false;

struct Snapshot {
    int64_t frames = 0, vertices = 0, triangles = 0, drawCalls = 0, stateChanges = 0;
};
Snapshot gPreviousSnapshot, gCurrentSnapshot;
float gFrameTimeSum = 0.0f;
int gFrameTimeCount = 0;
} // namespace

int* gLightHandles = gLightHandleTable;
Math::kvMatrix44f gLightIdentMatrix = Math::kvMatrix44f::identityMatrix;

bool glExtensionFlag(int flag) {
    return flag >= 0 && flag < kvAGLEExtensionFlag::Count && gExtensionFlags[flag];
}

const char* glExtensionName(int flag) {
    if (flag >= 0 && flag < 216)
        return Tables::kGlExtensionNames[flag];
    if (flag >= 220 && flag < kvAGLEExtensionFlag::Count)
        return Tables::kGlExtensionNames[flag - 4];
    return nullptr;
}

// Registration.

KV_IMPLEMENT_CLASS_EX(kvAGLEVisualContext, kvVisualContext, false, &kvAGLEVisualContext::userRegister,
                      nullptr)
KV_FIELDS(kvAGLEVisualContext)
KV_GFX_LIBRARY_START;
KV_DEFER(kvVertexArray);
KV_DEFER(kvIndexArray);
KV_DEFER(kvPrimLengthArray);
KV_DEFER(kvMatrixStack);
KV_DEFER(kvNonRefCountedAGLEVertexArray1_1List);
KV_DEFER(Math::kvVec4fList);
KV_DEFER(Math::kvMatrix44fList);
// Vertex data, display lists and driver flags.
kept(notSaved(KV_FIELD(_pDLists, kvRawRefMetaField)));
KV_FIELD(_currentDListHandle, kvIntMetaField)->setDefault(-1);
KV_FIELD(_bBuildDListFailed, kvBoolMetaField);
KV_FIELD(_bVertexArraySupport, kvBoolMetaField);
KV_FIELD(_bNoVertexArraysInDLists, kvBoolMetaField);
KV_FIELD(_bMultiTextureSupport, kvBoolMetaField);
KV_FIELD(_cubeMapSupport, kvBoolMetaField);
notSaved(KV_OBJECT_FIELD(_pVertexArray, kvVertexArray));
notSaved(KV_OBJECT_FIELD(_pIndexArray, kvIndexArray));
notSaved(KV_OBJECT_FIELD(_pStripLengthArray, kvPrimLengthArray));
KV_FIELD(_vMask, kvUnsignedIntMetaField)->setDefault(0xFFFFFFFFu);
KV_FIELD(_currentColor, kvUnsignedIntMetaField)->setDefault(0xFFFFFFFFu);
// Matrix stacks (made with the context).
KV_OBJECT_FIELD(_projMat, kvMatrixStack)->_construct = true;
KV_OBJECT_FIELD(_mvMat, kvMatrixStack)->_construct = true;
KV_GFX_OBJECT_ARRAY_FIELD(_texMat, kvMatrixStack, kStages);
KV_OBJECT_FIELD(_blendMat0, kvMatrixStack)->_construct = true;
KV_OBJECT_FIELD(_blendMat1, kvMatrixStack)->_construct = true;
KV_OBJECT_FIELD(_blendMat2, kvMatrixStack)->_construct = true;
KV_OBJECT_FIELD(_blendMat3, kvMatrixStack)->_construct = true;
// Render modes, viewport and scissor.
KV_FIELD(_alphaEnable, kvBoolMetaField);
enumOf(KV_FIELD(_alphaFunc, kvEnumMetaField), &getKV_GFX_ALPHA_FUNCTIONMetaEnum,
       KV_GFX_ALPHA_FUNCTION_GEQUAL);
KV_FIELD(_alphaVal, kvFloatMetaField);
KV_FIELD(_clippingEnable, kvBoolMetaField)->setDefault(true);
KV_FIELD(_colorMaskR, kvBoolMetaField)->setDefault(true);
KV_FIELD(_colorMaskG, kvBoolMetaField)->setDefault(true);
KV_FIELD(_colorMaskB, kvBoolMetaField)->setDefault(true);
KV_FIELD(_colorMaskA, kvBoolMetaField)->setDefault(true);
KV_FIELD(_vpX, kvIntMetaField);
KV_FIELD(_vpY, kvIntMetaField);
KV_FIELD(_vpW, kvIntMetaField)->setDefault(640);
KV_FIELD(_vpH, kvIntMetaField)->setDefault(480);
KV_FIELD(_vpNear, kvFloatMetaField);
KV_FIELD(_vpFar, kvFloatMetaField)->setDefault(1.0f);
KV_FIELD(_scissorX, kvIntMetaField);
KV_FIELD(_scissorY, kvIntMetaField);
KV_FIELD(_scissorW, kvIntMetaField)->setDefault(640);
KV_FIELD(_scissorH, kvIntMetaField)->setDefault(480);
KV_FIELD(_bNormalizeNormalsState, kvBoolMetaField);
enumOf(KV_FIELD(_shadingMode, kvEnumMetaField), &getKV_GFX_SHADING_MODEMetaEnum);
KV_FIELD(_cullFaceEnable, kvBoolMetaField);
enumOf(KV_FIELD(_cullFaceMode, kvEnumMetaField), &getKV_GFX_CULL_FACE_MODEMetaEnum);
KV_FIELD(_depthTestEnable, kvBoolMetaField)->setDefault(true);
enumOf(KV_FIELD(_depthTestFunc, kvEnumMetaField), &getKV_GFX_DEPTH_TEST_FUNCTIONMetaEnum);
KV_FIELD(_depthWriteEnable, kvBoolMetaField)->setDefault(true);
enumOf(KV_FIELD(_renderMode, kvEnumMetaField), &getKV_GFX_RENDER_MODEMetaEnum);
enumOf(KV_FIELD(_renderSides, kvEnumMetaField), &getKV_GFX_RENDER_SIDEMetaEnum,
       KV_GFX_RENDER_SIDE_FRONT_AND_BACK);
KV_FIELD(_fogEnable, kvBoolMetaField);
KV_FIELD(_fogDensity, kvFloatMetaField)->setDefault(1.0f);
enumOf(KV_FIELD(_fogMode, kvEnumMetaField), &getKV_GFX_FOG_MODEMetaEnum);
KV_FIELD(_fogColor, Math::kvVec4fMetaField)->setDefault(kvVec4f(1, 1, 1, 1));
KV_FIELD(_fogNear, kvFloatMetaField);
KV_FIELD(_fogFar, kvFloatMetaField)->setDefault(1.0f);
// Lighting and material.
KV_FIELD(_sceneAmbient, Math::kvVec4fMetaField);
KV_FIELD(_bLightingEnabled, kvBoolMetaField);
kept(enumOf(KV_FIELD(_materialColorMode, kvEnumMetaField), &getKV_GFX_MATERIAL_COMPONENTMetaEnum));
kept(notSaved(KV_FIELD(_pLightList, kvRawRefMetaField)));
kept(notSaved(arrayOf(KV_FIELD(_currentMaterial, kvRawRefArrayMetaField), 2)));
kept(KV_FIELD(_materialSide, kvUnsignedIntMetaField));
KV_FIELD(_specularEnable, kvBoolMetaField)->setDefault(true);
// Blending and stencil.
KV_FIELD(_blendEnable, kvBoolMetaField);
KV_FIELD(_srcBlend, kvUnsignedIntMetaField);
KV_FIELD(_dstBlend, kvUnsignedIntMetaField);
enumOf(KV_FIELD(_blendEquation, kvEnumMetaField), &getKV_GFX_BLENDING_EQUATIONMetaEnum);
KV_FIELD(_stencilState, kvBoolMetaField);
KV_FIELD(_stencilRefVal, kvUnsignedIntMetaField);
KV_FIELD(_stencilRMask, kvUnsignedIntMetaField)->setDefault(0xFFFFFFFFu);
KV_FIELD(_stencilWMask, kvUnsignedIntMetaField)->setDefault(0xFFFFFFFFu);
KV_FIELD(_stencilFunc, kvUnsignedIntMetaField);
KV_FIELD(_stencilOpSF, kvUnsignedIntMetaField);
KV_FIELD(_stencilOpZP, kvUnsignedIntMetaField);
KV_FIELD(_stencilOpZF, kvUnsignedIntMetaField);
// Vertex blending, texture matrices and vertex arrays.
KV_FIELD(_vtxBlendEnable, kvBoolMetaField);
KV_FIELD(_vtxBlendInSoftware, kvBoolMetaField)->setDefault(true);
arrayOf(KV_FIELD(_texMatrixEnable, kvBoolArrayMetaField), kStages);
KV_FIELD(_iVAEnabled, kvBoolMetaField);
KV_FIELD(_iCAEnabled, kvBoolMetaField);
KV_FIELD(_iNAEnabled, kvBoolMetaField);
KV_FIELD(_iTAEnabled, kvBoolMetaField);
KV_FIELD(_iCSTAEnabled, kvBoolMetaField);
// Textures, palettes and the display context.
KV_FIELD(_no_VA_color, kvBoolMetaField);
KV_FIELD(_bCantTexSubImage, kvBoolMetaField);
KV_FIELD(_bPalettedTextureSupport, kvBoolMetaField);
KV_FIELD(_bPackedTexture, kvBoolMetaField);
KV_FIELD(_nextUnusedPaletteId, kvUnsignedIntMetaField)->setDefault(1u);
notSaved(KV_FIELD(_windowInfo, kvRawRefMetaField));
KV_FIELD(_contextOpen, kvBoolMetaField);
kept(notSaved(KV_FIELD(_pTexList, kvRawRefMetaField)));
KV_FIELD(_currentTex, kvIntMetaField)->setDefault(-1);
KV_FIELD(_texEnvColor, Math::kvVec4fMetaField);
// Texture stages.
kept(arrayOf(KV_FIELD(_texStageEnable, kvBoolArrayMetaField), kStages));
kept(arrayOf(KV_FIELD(_texStageArrayEnable, kvBoolArrayMetaField), kStages));
arrayOf(KV_FIELD(_currentTextureProjectiveState, kvBoolArrayMetaField), kStages)->setDefault(true);
kept(arrayOf(KV_FIELD(_texStageFunc, kvIntArrayMetaField), kStages));
kept(arrayOf(KV_FIELD(_texStageCoordSource, kvIntArrayMetaField), kStages));
kept(arrayOf(KV_FIELD(_texStageCoordIndex, kvIntArrayMetaField), kStages));
arrayOf(KV_FIELD(_bCombinerMode, kvBoolArrayMetaField), kStages);
kept(arrayOf(KV_FIELD(_uiStageFuncColor, kvIntArrayMetaField), kStages));
kept(arrayOf(KV_FIELD(_uiStageFuncAlpha, kvIntArrayMetaField), kStages));
kept(arrayOf(KV_FIELD(_uiStageColorArg, kvIntArrayMetaField), 3 * kStages));
kept(arrayOf(KV_FIELD(_uiStageColorArgModifier, kvIntArrayMetaField), 3 * kStages));
kept(arrayOf(KV_FIELD(_uiStageAlphaArg, kvIntArrayMetaField), 3 * kStages));
kept(arrayOf(KV_FIELD(_uiStageAlphaArgModifier, kvIntArrayMetaField), 3 * kStages));
kept(arrayOf(KV_FIELD(_iCurrentTex, kvIntArrayMetaField), kStages));
// Limits and the display.
KV_FIELD(_setMaxTexStages, kvIntMetaField)->setDefault(8);
KV_FIELD(_iNumTexStages, kvIntMetaField)->setDefault(1);
KV_FIELD(_iMaxTexFilterAnisotropy, kvIntMetaField);
KV_FIELD(_fLodBias, kvFloatMetaField);
KV_FIELD(_iFSAAtimes, kvIntMetaField);
// Render destinations.
kept(notSaved(KV_FIELD(_pBufList, kvRawRefMetaField)));
KV_FIELD(_currentBuf, kvIntMetaField)->setDefault(-1);
KV_FIELD(_numAuxRenderDestinations, kvIntMetaField);
KV_FIELD(_clearColor, Math::kvVec4fMetaField)->setDefault(kvVec4f(1, 1, 1, 1));
KV_FIELD(_clearDepth, kvFloatMetaField)->setDefault(1.0f);
KV_FIELD(_clearStencil, kvUnsignedIntMetaField);
// Extension support and interfaces.
KV_FIELD(_bArbTextureEnvCombineSupport, kvBoolMetaField);
KV_FIELD(_bArbTextureEnvDot3Support, kvBoolMetaField);
KV_FIELD(_bPbufferSupport, kvBoolMetaField);
notSaved(KV_FIELD(_PBufferInterface, kvRawRefMetaField));
KV_FIELD(_bFBOSupport, kvBoolMetaField);
notSaved(KV_FIELD(_FBOInterface, kvRawRefMetaField));
KV_FIELD(_varSupport, kvBoolMetaField);
notSaved(KV_FIELD(_varInterface, kvRawRefMetaField));
KV_OBJECT_FIELD(_varVertexArrayList, kvNonRefCountedAGLEVertexArray1_1List)->_construct = true;
kept(notSaved(KV_FIELD(_vboInterface, kvRawRefMetaField)));
KV_FIELD(_vboSupport, kvBoolMetaField);
// Video mode, capabilities and scratch lists.
KV_FIELD(_fRefreshRate, kvFloatMetaField);
KV_FIELD(_iSwapInterval, kvIntMetaField);
KV_FIELD(_bInterlaced, kvBoolMetaField);
KV_FIELD(_bVideoFullscreen, kvBoolMetaField);
KV_FIELD(_bTexCompressionS3TC, kvBoolMetaField);
KV_OBJECT_FIELD(_vectorScratch, Math::kvVec4fList)->_construct = true;
KV_OBJECT_FIELD(_matrixScratch, Math::kvMatrix44fList)->_construct = true;
// Drawing and shaders.
notSaved(KV_FIELD(_immediateDisplayListInfo, kvRawRefMetaField));
notSaved(KV_FIELD(_currentDisplayListInfo, kvRawRefMetaField));
KV_FIELD(_currentlyUsingVertexArrays, kvBoolMetaField);
notSaved(KV_FIELD(_cgContext, kvRawRefMetaField));
KV_FIELD(_cgVertexProfile, kvIntMetaField);
KV_FIELD(_cgPixelProfile, kvIntMetaField);
notSaved(KV_FIELD(_pVertexShaders, kvRawRefMetaField));
KV_FIELD(_currentVertexShaderHandle, kvIntMetaField)->setDefault(-1);
KV_FIELD(_internalVertexShaderHandle, kvIntMetaField)->setDefault(-1);
enumOf(KV_FIELD(_vertexPipelineMode, kvEnumMetaField), &getKV_GFX_VERTEX_PIPELINE_MODEMetaEnum);
KV_FIELD(_bBrokenVertexShaderVertexArrayBind, kvBoolMetaField);
notSaved(KV_FIELD(_pPixelShaders, kvRawRefMetaField));
KV_FIELD(_currentPixelShaderHandle, kvIntMetaField)->setDefault(-1);
KV_FIELD(_internalPixelShaderHandle, kvIntMetaField)->setDefault(-1);
enumOf(KV_FIELD(_pixelPipelineMode, kvEnumMetaField), &getKV_GFX_PIXEL_PIPELINE_MODEMetaEnum);
kept(arrayOf(KV_FIELD(_textureSamplerTable, kvUnsignedIntArrayMetaField), kStages));
notSaved(KV_FIELD(_adm, kvRawRefMetaField));
KV_FIELDS_END

void kvAGLEVisualContext::userRegister() {
    kvSetWriteProxy(_Meta, &kvVisualContext::getClassTypeSafe);
    getKV_GFX_DRIVER_CAPABILITYMetaEnum();
    getKV_GFX_TEXTURE_STAGE_FUNCMetaEnum();
    getKV_GFX_AGLE_TEXTURE_STAGESMetaEnum();
    getKV_GFX_TEXTURE_FUNCTION_TYPEMetaEnum();
    getKV_TEX_ARG_NUMBERMetaEnum();
    getKV_GFX_TEXTURE_ARGUMENTMetaEnum();
    getKV_GFX_TEXTURE_ARGUMENT_MODIFIER_FLAGSMetaEnum();
    getKV_GFX_OGL_ERROR_CODEMetaEnum();
    getKV_GFX_POLYGON_OFFSET_MODE_AGLEMetaEnum();
}

#define KV_AGLE_META_ENUM(Name, ...)                                                                         \
    kvMetaEnum* kvAGLEVisualContext::get##Name##MetaEnum() {                                                 \
        static kvMetaEnum* meta = nullptr;                                                                   \
        struct Entry {                                                                                       \
            const char* name;                                                                                \
            int value;                                                                                       \
        };                                                                                                   \
        static const Entry entries[] = {__VA_ARGS__};                                                        \
        constexpr int count = int(sizeof entries / sizeof entries[0]);                                       \
        static const char* names[count];                                                                     \
        static int values[count];                                                                            \
        for (int i = 0; i < count; ++i) {                                                                    \
            names[i] = entries[i].name;                                                                      \
            values[i] = entries[i].value;                                                                    \
        }                                                                                                    \
        return kvLazyMetaEnum(&meta, #Name, names, values, count);                                           \
    }
#define KV_ENTRY(e)                                                                                          \
    { #e, e }

KV_AGLE_META_ENUM(KV_GFX_DRIVER_CAPABILITY, KV_ENTRY(KV_GFX_DRIVER_CAPABILITY_VERTEX_ARRAYS),
                  KV_ENTRY(KV_GFX_DRIVER_CAPABILITY_MULTI_TEXTURE),
                  KV_ENTRY(KV_GFX_DRIVER_CAPABILITY_PALETTED_TEXTURE))
KV_AGLE_META_ENUM(KV_GFX_TEXTURE_STAGE_FUNC, KV_ENTRY(KV_GFX_TEXTURE_FUNCTION_REPLACE),
                  KV_ENTRY(KV_GFX_TEXTURE_FUNCTION_MODULATE), KV_ENTRY(KV_GFX_TEXTURE_FUNCTION_ADD),
                  KV_ENTRY(KV_GFX_TEXTURE_FUNCTION_SUBTRACT), KV_ENTRY(KV_GFX_TEXTURE_FUNCTION_ADD_SIGNED),
                  KV_ENTRY(KV_GFX_TEXTURE_FUNCTION_INTERPOLATE),
                  KV_ENTRY(KV_GFX_TEXTURE_FUNCTION_DOTPRODUCT3_RGB),
                  KV_ENTRY(KV_GFX_TEXTURE_FUNCTION_DOTPRODUCT3_RGBA))
KV_AGLE_META_ENUM(KV_GFX_AGLE_TEXTURE_STAGES, KV_ENTRY(KV_GFX_AGLE_TEXTURE_STAGE0),
                  KV_ENTRY(KV_GFX_AGLE_TEXTURE_STAGE1), KV_ENTRY(KV_GFX_AGLE_TEXTURE_STAGE2),
                  KV_ENTRY(KV_GFX_AGLE_TEXTURE_STAGE3), KV_ENTRY(KV_GFX_AGLE_TEXTURE_STAGE4),
                  KV_ENTRY(KV_GFX_AGLE_TEXTURE_STAGE5), KV_ENTRY(KV_GFX_AGLE_TEXTURE_STAGE6),
                  KV_ENTRY(KV_GFX_AGLE_TEXTURE_STAGE7), KV_ENTRY(KV_GFX_AGLE_TEXTURE_STAGE_COUNT))
KV_AGLE_META_ENUM(KV_GFX_TEXTURE_FUNCTION_TYPE, KV_ENTRY(KV_GFX_TEXTURE_FUNCTION_TYPE_COLOR),
                  KV_ENTRY(KV_GFX_TEXTURE_FUNCTION_TYPE_ALPHA),
                  KV_ENTRY(KV_GFX_TEXTURE_FUNCTION_TYPE_COLOR_AND_ALPHA))
KV_AGLE_META_ENUM(KV_TEX_ARG_NUMBER, KV_ENTRY(KV_TEX_ARG_0), KV_ENTRY(KV_TEX_ARG_1), KV_ENTRY(KV_TEX_ARG_2),
                  KV_ENTRY(KV_TEX_ARG_COUNT))
KV_AGLE_META_ENUM(KV_GFX_TEXTURE_ARGUMENT, KV_ENTRY(KV_TEX_ARG_PREV_STAGE_OUTPUT),
                  KV_ENTRY(KV_TEX_ARG_DIFFUSE), KV_ENTRY(KV_TEX_ARG_CONSTANT_COLOR),
                  KV_ENTRY(KV_TEX_ARG_TEXTURE))
KV_AGLE_META_ENUM(KV_GFX_TEXTURE_ARGUMENT_MODIFIER_FLAGS, KV_ENTRY(KV_TEX_ARG_FLAG_NONE),
                  KV_ENTRY(KV_TEX_ARG_FLAG_COMPLEMENT))
KV_AGLE_META_ENUM(KV_GFX_OGL_ERROR_CODE, KV_ENTRY(KV_OGL_ERR_CODE_BAD_OGL_CONTEXT),
                  KV_ENTRY(KV_OGL_ERR_CODE_BAD_WINDOW_HANDLE), KV_ENTRY(KV_OGL_ERR_CODE_BAD_WINDOW_DEVICE))
KV_AGLE_META_ENUM(KV_GFX_POLYGON_OFFSET_MODE_AGLE, KV_ENTRY(KV_GFX_POLYGON_OFFSET_FILL_AGLE),
                  KV_ENTRY(KV_GFX_POLYGON_OFFSET_LINE_AGLE), KV_ENTRY(KV_GFX_POLYGON_OFFSET_POINT_AGLE),
                  KV_ENTRY(KV_GFX_POLYGON_OFFSET_COUNT_AGLE))

#undef KV_ENTRY
#undef KV_AGLE_META_ENUM

// Life cycle.

void kvAGLEVisualContext::userAllocateFields(bool construct) {
    kvVisualContext::userAllocateFields(construct);
    // The texture stacks are made with the context like the other stacks.
    for (kvMatrixStack*& stack : _texMat)
        if (!stack)
            kvSmartPointerAssignNoRef(stack, kvMatrixStack::_instantiateFromPool(getMemoryPool()));
}

void kvAGLEVisualContext::userInstantiate(bool construct) {
    kvVisualContext::userInstantiate(construct);
    initStatistic();
    initModes();
    initRenderDestinations();
    initTexture();
    initTexStage();
    initLighting();
    _immediateDisplayListInfo = static_cast<DisplayListInfo*>(
        kvCoreHeap::allocateZeroed(getListMemoryPool(), sizeof(DisplayListInfo)));
    for (kvMatrixStack* stack :
         {_projMat, _mvMat, _texMat[0], _texMat[1], _texMat[2], _texMat[3], _texMat[4], _texMat[5],
          _texMat[6], _texMat[7], _blendMat0, _blendMat1, _blendMat2, _blendMat3})
        if (stack)
            stack->push(Math::kvMatrix44f::identityMatrix);
    _currentDListHandle = -1;
    for (int i = 0; i < kStages; ++i)
        _textureSamplerTable[i] = unsigned(i);
}

void kvAGLEVisualContext::userRelease() {
    kvCoreHeap::release(_immediateDisplayListInfo);
    _immediateDisplayListInfo = nullptr;
    _currentDisplayListInfo = nullptr;
    uninitVertexShader();
    uninitPixelShader();
    uninitArbProgram();
    uninitCg();
    uninitRenderDestinations();
    uninitTexture();
    uninitTexStage();
    uninitLighting();
    uninitPBuffer();
    uninitFBO();
    uninitVertexArrayRange();
    uninitVertexBufferObject();
    if (_statisticContext) {
        if (ArkCore && ArkCore->_statisticContext)
            ArkCore->_statisticContext->setStatisticGroup(nullptr, kvStatisticContext::KV_STATISTIC_GROUP_GFX,
                                                          0);
        _statisticContext->release();
        _statisticContext = nullptr;
    }
    kvSmartPointerAssign(_pVertexArray, static_cast<kvVertexArray*>(nullptr));
    kvSmartPointerAssign(_pIndexArray, static_cast<kvIndexArray*>(nullptr));
    kvSmartPointerAssign(_pStripLengthArray, static_cast<kvPrimLengthArray*>(nullptr));
    kvVisualContext::userRelease();
    if (_adm)
        admShutdown(1);
}

void kvAGLEVisualContext::userDeallocateFields() {
    delete _adm;
    _adm = nullptr;
    kvVisualContext::userDeallocateFields();
}

// Opening.

kvResult kvAGLEVisualContext::open() {
    const int current = getCurrentRenderDestination();
    if (current < 0)
        return kFailure;
    setDisplayMode(current);
    int width = 0, height = 0;
    getRenderDestinationSize(current, &width, &height);
    if (!gSilenceWidthLine && kvReportInfo("render destination width = %d", width) == 2)
        gSilenceWidthLine = true;
    if (!gSilenceHeightLine && kvReportInfo("render destination height = %d", height) == 2)
        gSilenceHeightLine = true;
    _iFSAAtimes = gfxSetting("multiSampleType", 0, false);
    const kvResult created = internalCreateContext();
    // Nothing below may run without a current OpenGL context.
    if (created != kSuccess)
        return created;
    kvAGLEGetExtensionFunctions().load(&admGetProcAddress);
    initGLExtensions();
    _bArbTextureEnvCombineSupport = glExtensionFlag(kvAGLEExtensionFlag::ARB_texture_env_combine);
    const int destinationNow = getCurrentRenderDestination();
    if (getStencilBitsPerPixel(destinationNow) > 0) {
        setClearStencil(0);
        clearRenderDestination(KV_GFX_RENDER_BUFFER_BITS_STENCIL);
    }
    getRenderDestinationSize(destinationNow, &width, &height);
    setViewport(0, 0, width, height, 0.0f, 1.0f);

    _setMaxTexStages = gfxSetting("maxTexStages", 8, true);
    glGetError();
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    if (glGetError() == GL_INVALID_ENUM || _setMaxTexStages <= 1) {
        _iNumTexStages = 1;
    } else {
        _iNumTexStages = std::min(_setMaxTexStages, int(units));
        // The per-stage tables hold eight stages.
        _iNumTexStages = std::max(1, std::min(_iNumTexStages, int(kStages)));
        _bMultiTextureSupport = true;
    }
    _cubeMapSupport = true;

    const int anisotropy = gfxSetting("maxTextureFilterAnisotropy", 0, false);
    GLint driverAnisotropy = 0;
    glGetIntegerv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &driverAnisotropy);
    glGetError();
    _iMaxTexFilterAnisotropy = std::min(anisotropy, int(driverAnisotropy));
    _bVertexArraySupport = false;
    _fLodBias = 0.0f;
    for (int i = 0; i < gMaxLightHandles; ++i)
        gLightHandles[i] = -1;
    resetToDefault(KV_GFX_DEFAULT_STATE_ALL);
    initFBO();
    initPBuffer();
    initVertexBufferObject(this);
    initVertexShader();
    initPixelShader();
    initArbProgram();
    initCg();
    _contextOpen = true;
    return created;
}

kvResult kvAGLEVisualContext::internalCreateContext() {
    const int current = getCurrentRenderDestination();
    RenderDestination* record = destination(current);
    if (!record)
        return kFailure;
    int w = record->width, h = record->height;
    if (!admvt_setup())
        return kFailure;
    delete _adm;
    _adm = new AdmHandles();
    admShutdown(1);
    std::printf("ADM version %s\n", admGetString(ADM_VERSION) ? admGetString(ADM_VERSION) : "");
    std::fflush(stdout);
    const int devices = admGetNumDevices();
    if (devices == 0)
        return kFailure;
    _adm->device = admInitDevicei(devices - 1, nullptr);
    if (!_adm->device)
        return kFailure;
    int modeList[] = {ADM_MODE_WIDTH, w, ADM_MODE_HEIGHT, h, ADM_MODE_DEPTH, 24, 0};
    int count = 0;
    _adm->modeConfigs = admChooseModeConfigi(_adm->device, 0, modeList, 10, &count, 0);
    if (!_adm->modeConfigs) {
        setRenderDestinationSize(current, 640, 480);
        modeList[1] = 640;
        modeList[3] = 480;
        _adm->modeConfigs = admChooseModeConfigi(_adm->device, 0, modeList, 10, &count, 0);
        if (!_adm->modeConfigs) {
            setRenderDestinationSize(current, 640, 480);
            return kFailure;
        }
    }
    AdmModeConfig* mode = _adm->modeConfigs[0];
    int W = 0, H = 0, R = 0;
    admGetModeConfigAttribi(mode, ADM_MODE_WIDTH, &W);
    admGetModeConfigAttribi(mode, ADM_MODE_HEIGHT, &H);
    admGetModeConfigAttribi(mode, ADM_MODE_REFRESH, &R);
    std::printf("(%dx%d)@%dHz\n", W, H, R / 1000);
    std::fflush(stdout);
    if (!admModeConfigi(mode, ADM_MODE_ENABLE, 1) || !admModeConfigi(mode, ADM_MODE_INTERLACE, 0))
        return kFailure;
    int fbList[] = {ADM_FB_DOUBLE_BUFFER,
                    1,
                    ADM_FB_RED_SIZE,
                    8,
                    ADM_FB_GREEN_SIZE,
                    8,
                    ADM_FB_BLUE_SIZE,
                    8,
                    ADM_FB_ALPHA_SIZE,
                    8,
                    ADM_FB_DEPTH_SIZE,
                    24,
                    ADM_FB_STENCIL_SIZE,
                    8,
                    0,
                    0,
                    0,
                    0,
                    0};
    if (_iFSAAtimes > 0) {
        fbList[14] = ADM_FB_SAMPLE_BUFFERS;
        fbList[15] = 1;
        fbList[16] = ADM_FB_SAMPLES;
        fbList[17] = _iFSAAtimes;
    }
    _adm->fbConfigs = admChooseFBConfigi(_adm->device, 24, fbList, 10, &count);
    if (!_adm->fbConfigs)
        return kFailure;
    const int screenList[] = {ADM_MODE_WIDTH,
                              W,
                              ADM_MODE_HEIGHT,
                              H,
                              ADM_MODE_DEPTH,
                              24,
                              ADM_SCREEN_X,
                              0,
                              ADM_SCREEN_Y,
                              0,
                              ADM_SCREEN_FLAGS,
                              0,
                              0};
    _adm->screen = admCreateScreeni(_adm->device, screenList);
    if (!_adm->screen)
        return kFailure;
    _adm->graphicsContext = admCreateGraphicsContext(_adm->device, _adm->fbConfigs[0], _adm->screen, nullptr);
    if (!_adm->graphicsContext)
        return kFailure;
    const int windowList[] = {ADM_WINDOW_WIDTH, W, ADM_WINDOW_HEIGHT, H, ADM_WINDOW_X, 0, ADM_WINDOW_Y, 0, 0};
    _adm->window = admCreateWindowi(_adm->device, _adm->screen, _adm->fbConfigs[0], windowList);
    if (!_adm->window)
        return kFailure;
    if (!admDisplayScreen(_adm->screen, mode))
        return kFailure;
    if (!admMakeContextCurrent(_adm->graphicsContext, _adm->window, _adm->window))
        return kFailure;
    if (!admSwapInterval(_iSwapInterval))
        return kFailure;
    const int cursorList[] = {ADM_CURSOR_VISIBLE, 0, 0};
    if (!admCursorAttribi(_adm->device, 0, cursorList))
        return kFailure;
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    return kSuccess;
}

void kvAGLEVisualContext::initGLExtensions() {
    const GLubyte* text = glGetString(GL_EXTENSIONS);
    std::string extensions = text ? reinterpret_cast<const char*>(text) : "";
    // Compatibility contexts of newer drivers list extensions only one by one.
    if (extensions.empty()) {
        GLint count = 0;
        glGetIntegerv(GL_NUM_EXTENSIONS, &count);
        glGetError();
        for (GLint i = 0; i < count; ++i)
            if (const GLubyte* name = glGetStringi(GL_EXTENSIONS, GLuint(i)))
                extensions.append(reinterpret_cast<const char*>(name)).append(" ");
        glGetError();
    }
    const GLubyte* versionText = glGetString(GL_VERSION);
    const float version =
        float(std::strtod(versionText ? reinterpret_cast<const char*>(versionText) : "1.0", nullptr));
    for (int flag = 0; flag < kvAGLEExtensionFlag::Count; ++flag) {
        const char* name = glExtensionName(flag);
        if (!name)
            continue;
        const std::string key = std::string("disable_") + name;
        const bool disabled = gfxSetting(key.c_str(), false, false);
        gExtensionFlags[flag] = !disabled && extensions.find(std::string(name) + " ") != std::string::npos;
    }
    gExtensionFlags[kvAGLEExtensionFlag::Version_1_1] = version >= 1.1f;
    gExtensionFlags[kvAGLEExtensionFlag::Version_1_2] = version >= 1.2f;
    gExtensionFlags[kvAGLEExtensionFlag::Version_1_3] = version >= 1.3f;
    gExtensionFlags[kvAGLEExtensionFlag::Version_1_4] = version >= 1.4f;
}

int kvAGLEVisualContext::getCapability(KV_GFX_CAPABILITY capability) const {
    GLint value = 0;
    switch (int(capability)) {
    case 0:
        return 1600;
    case 1:
        return 1200;
    case 2:
        return 24;
    case 3:
        return 8;
    case 4:
        return 32;
    case 5:
        return 8;
    case 7:
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
        return value;
    case 8:
        return _iNumTexStages;
    case 9:
        glGetIntegerv(GL_MAX_LIGHTS, &value);
        return value;
    case 10:
        return 1;
    case 12:
        return 1;
    case 17:
        return _bArbTextureEnvDot3Support ? 1 : 0;
    case 18:
    case 19:
    case 20:
        return _bTexCompressionS3TC ? 1 : 0;
    case 21:
        return _cubeMapSupport ? 1 : 0;
    case 23:
        return 1;
    default:
        return 0;
    }
}

void kvAGLEVisualContext::resetToDefault(KV_GFX_DEFAULT_STATE groups) {
    kvVisualContext::resetToDefault(groups);
    if (unsigned(groups) & KV_GFX_DEFAULT_STATE_MATERIAL)
        setMaterialSide_AGLE(KV_GFX_MATERIAL_SIDE_FRONT);
    if (unsigned(groups) & KV_GFX_DEFAULT_STATE_RENDER_MODE)
        setRenderSide_AGLE(KV_GFX_RENDER_SIDE_FRONT_AND_BACK);
}

void* kvAGLEVisualContext::getGLProcAddress(const char* name) const {
    return admGetProcAddress(name);
}

// Frame and statistics.

namespace {
struct StatRecord {
    KV_GFX_STATISTIC statistic;
    int64_t* counter;
    bool perFrame;
};
const StatRecord kStatRecords[] = {
    {KV_GFX_STATISTIC_FRAME_COUNT, &gStatFrameCount, false},
    {KV_GFX_STATISTIC_VERTEX_COUNT, &gStatVertexCount, true},
    {KV_GFX_STATISTIC_TRIANGLE_COUNT, &gStatMeshCount, true},
    {KV_GFX_STATISTIC_DRAW_CALL_COUNT, &gStatDrawCallCount, true},
    {KV_GFX_STATISTIC_TEXMEM_SIZE, &gStatTexMemSize, true},
    {KV_GFX_STATISTIC_TEXMEMFREE_SIZE, &gStatTexMemFreeSize, true},
    {KV_GFX_STATISTIC_PARTICLE_UPDATE_COUNT, &gStatParticleUpdateCount, true},
    {KV_GFX_STATISTIC_PARTICLE_COUNT, &gStatParticleCount, true},
    {KV_GFX_STATISTIC_STATE_CHANGE_COUNT, &gStatStateChangeCount, true},
};
} // namespace

void kvAGLEVisualContext::initStatistic() {
    auto* list = kvStatisticDataList::_instantiateFromPool(getMemoryPool());
    if (!list)
        return;
    if (_statisticContext)
        _statisticContext->release();
    _statisticContext = list;
    for (const StatRecord& r : kStatRecords) {
        kvStatisticData data{};
        data._initValue = 0;
        data._value = r.counter;
        data._group = 1;
        data._enum = r.statistic;
        data._bPerFrame = r.perFrame;
        data._bMsecs = false;
        data._bAdditive = true;
        list->append(data);
    }
    if (ArkCore && ArkCore->_statisticContext)
        ArkCore->_statisticContext->setStatisticGroup(list, kvStatisticContext::KV_STATISTIC_GROUP_GFX,
                                                      unsigned(KV_GFX_STATISTIC_MAX_COUNT));
}

bool kvAGLEVisualContext::beginDraw() {
    _frameStartTime = _timer ? float(_timer->getTimeAsDouble()) : 0.0f;
    return true;
}

void kvAGLEVisualContext::internalSwapBuffers() {
    if (_adm && _adm->window)
        admSwapBuffers(_adm->window);
}

void kvAGLEVisualContext::endDraw() {
    ++gStatFrameCount;
    resetVertexArrayState();
    internalSwapBuffers();
    float now = 0.0f;
    if (_showFrameRate) {
        const KV_GFX_STATISTIC counted[] = {KV_GFX_STATISTIC_VERTEX_COUNT, KV_GFX_STATISTIC_TRIANGLE_COUNT,
                                            KV_GFX_STATISTIC_DRAW_CALL_COUNT,
                                            KV_GFX_STATISTIC_STATE_CHANGE_COUNT};
        for (KV_GFX_STATISTIC s : counted)
            setStatistic(s, true);
        getStatistic();
        float values[4];
        for (int i = 0; i < 4; ++i)
            values[i] = getStatisticValue(counted[i]);
        now = _timer ? float(_timer->getTimeAsDouble()) : 0.0f;
        gFrameTimeSum += now - _frameStartTime;
        ++gFrameTimeCount;
        if (gFrameTimeCount % 60 == 0) {
            const float average = gFrameTimeSum / 60.0f;
            std::printf("frameTime = %f ms [%f Hz] [%.0f vtx / %.0f tris] [draw %.0f / state %.0f]\n",
                        double(average * 1000.0f), double(1.0f / average), double(values[0]),
                        double(values[1]), double(values[2]), double(values[3]));
            std::fflush(stdout);
            gFrameTimeCount = 0;
            gFrameTimeSum = 0.0f;
        }
        if (_timer)
            _timer->reset();
    }
    int total = 0, available = 0;
    if (_adm && _adm->device) {
        admGetDeviceAttribi(_adm->device, ADM_DEVICE_TEXTURE_MEMORY, &total);
        admGetDeviceAttribi(_adm->device, ADM_DEVICE_TEXTURE_MEMORY_FREE, &available);
    }
    gStatTexMemSize += int64_t(total);
    gStatTexMemFreeSize += int64_t(available);
    if (_showFrameRate) {
        updateFrameRateDisplay(now, now - _frameStartTime);
        updatePrimitiveCountDisplay(now);
        _primitiveCount = 0;
    }
}

void kvAGLEVisualContext::flushDraw() {
    glFinish();
}

bool kvAGLEVisualContext::getStatisticCapability(KV_GFX_STATISTIC statistic) {
    for (const StatRecord& r : kStatRecords)
        if (r.statistic == statistic)
            return true;
    return false;
}

bool kvAGLEVisualContext::setStatistic(KV_GFX_STATISTIC statistic, bool) {
    return getStatisticCapability(statistic);
}

void kvAGLEVisualContext::getStatistic() {
    gPreviousSnapshot = gCurrentSnapshot;
    gCurrentSnapshot = Snapshot{gStatFrameCount, gStatVertexCount, gStatMeshCount, gStatDrawCallCount,
                                gStatStateChangeCount};
}

float kvAGLEVisualContext::getStatisticValue(KV_GFX_STATISTIC statistic) {
    const float frames = float(gCurrentSnapshot.frames - gPreviousSnapshot.frames);
    auto perFrame = [&](int64_t current, int64_t previous) { return float(current - previous) / frames; };
    auto drained = [&](int64_t& counter) {
        const float value = float(counter) / frames;
        counter = 0;
        return value;
    };
    switch (statistic) {
    case KV_GFX_STATISTIC_VERTEX_COUNT:
        return perFrame(gCurrentSnapshot.vertices, gPreviousSnapshot.vertices);
    case KV_GFX_STATISTIC_TRIANGLE_COUNT:
        return perFrame(gCurrentSnapshot.triangles, gPreviousSnapshot.triangles);
    case KV_GFX_STATISTIC_DRAW_CALL_COUNT:
        return perFrame(gCurrentSnapshot.drawCalls, gPreviousSnapshot.drawCalls);
    case KV_GFX_STATISTIC_STATE_CHANGE_COUNT:
        return perFrame(gCurrentSnapshot.stateChanges, gPreviousSnapshot.stateChanges);
    case KV_GFX_STATISTIC_FRAME_COUNT:
        return frames;
    case KV_GFX_STATISTIC_TEXMEM_SIZE:
        return drained(gStatTexMemSize);
    case KV_GFX_STATISTIC_TEXMEMFREE_SIZE:
        return drained(gStatTexMemFreeSize);
    case KV_GFX_STATISTIC_PARTICLE_UPDATE_COUNT:
        return drained(gStatParticleUpdateCount);
    case KV_GFX_STATISTIC_PARTICLE_COUNT:
        return drained(gStatParticleCount);
    default:
        return -1.0f;
    }
}

// Video mode and swap interval.

kvResult kvAGLEVisualContext::setSwapInterval(int interval) {
    _iSwapInterval = interval;
    if (_contextOpen)
        admSwapInterval(interval);
    return kSuccess;
}

kvResult kvAGLEVisualContext::setVideoMode(kvVideoFormat* format) {
    if (!format)
        return kFailure;
    setSwapInterval(format->_swapInterval);
    _bInterlaced = format->_interlaced;
    _fRefreshRate = format->_refreshRate;
    if (format->_fullScreen == _bVideoFullscreen)
        return kSuccess;
    _bVideoFullscreen = format->_fullScreen;
    if (_currentBuf < 0)
        return kFailure;
    return setDisplayMode(_currentBuf) ? kSuccess : kFailure;
}

void kvAGLEVisualContext::getVideoMode(kvVideoFormat* format) {
    if (!format)
        return;
    format->_fullScreen = _bVideoFullscreen;
    format->_swapInterval = _iSwapInterval;
    format->_interlaced = _bInterlaced;
    format->_refreshRate = _fRefreshRate;
}

void kvAGLEVisualContext::setVertexPipelineMode(KV_GFX_VERTEX_PIPELINE_MODE mode) {
    if (int(mode) == 0 || int(mode) == 1)
        _vertexPipelineMode = mode;
}

} // namespace Zuz::Gfx
