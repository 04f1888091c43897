#pragma once

// The render context of the system: the abstract visual context drawing with
// OpenGL on the board's display API. Every render state is cached in a
// registered field, so getters answer without asking OpenGL and a change of
// render destination can send the whole state again.

#include <cstdint>

#include "engine/agle/kvAGLEBufferObjects.h"
#include "engine/agle/kvAGLERecords.h"
#include "engine/gfx/kvVisualContext.h"

struct AdmDevice;
struct AdmModeConfig;
struct AdmFBConfig;
struct AdmScreen;
struct AdmGraphicsContext;
struct AdmWindow;

namespace Zuz::Utils {
class kvMatrixStack;
}

namespace Zuz::Gfx {

class kvAGLEVertexArray1_1;
class kvNonRefCountedAGLEVertexArray1_1List;
class kvGfxShaderConstantList;
class kvGfxShaderDefineList;
class Shader;

// The display handles of a context, filled step by step as it is created.
struct AdmHandles {
    AdmDevice* device = nullptr;
    AdmModeConfig** modeConfigs = nullptr;
    AdmFBConfig** fbConfigs = nullptr;
    AdmGraphicsContext* graphicsContext = nullptr;
    AdmScreen* screen = nullptr;
    AdmWindow* window = nullptr;
};

class kvAGLEVisualContext : public kvVisualContext {
    KV_DECLARE_CLASS(kvAGLEVisualContext)

public:
    // Nested enumerations.
    enum KV_GFX_DRIVER_CAPABILITY : int32_t {
        KV_GFX_DRIVER_CAPABILITY_VERTEX_ARRAYS = 0,
        KV_GFX_DRIVER_CAPABILITY_MULTI_TEXTURE = 1,
        KV_GFX_DRIVER_CAPABILITY_PALETTED_TEXTURE = 2
    };
    // The stage functions repeat the first three texture functions of the
    // abstraction under the same names and values.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
    enum KV_GFX_TEXTURE_STAGE_FUNC : int32_t {
        KV_GFX_TEXTURE_FUNCTION_REPLACE = 0,
        KV_GFX_TEXTURE_FUNCTION_MODULATE = 1,
        KV_GFX_TEXTURE_FUNCTION_ADD = 2,
        KV_GFX_TEXTURE_FUNCTION_SUBTRACT = 3,
        KV_GFX_TEXTURE_FUNCTION_ADD_SIGNED = 4,
        KV_GFX_TEXTURE_FUNCTION_INTERPOLATE = 5,
        KV_GFX_TEXTURE_FUNCTION_DOTPRODUCT3_RGB = 6,
        KV_GFX_TEXTURE_FUNCTION_DOTPRODUCT3_RGBA = 7
    };
#pragma GCC diagnostic pop
    enum KV_GFX_AGLE_TEXTURE_STAGES : int32_t {
        KV_GFX_AGLE_TEXTURE_STAGE0 = 0,
        KV_GFX_AGLE_TEXTURE_STAGE1,
        KV_GFX_AGLE_TEXTURE_STAGE2,
        KV_GFX_AGLE_TEXTURE_STAGE3,
        KV_GFX_AGLE_TEXTURE_STAGE4,
        KV_GFX_AGLE_TEXTURE_STAGE5,
        KV_GFX_AGLE_TEXTURE_STAGE6,
        KV_GFX_AGLE_TEXTURE_STAGE7,
        KV_GFX_AGLE_TEXTURE_STAGE_COUNT
    };
    enum KV_GFX_TEXTURE_FUNCTION_TYPE : int32_t {
        KV_GFX_TEXTURE_FUNCTION_TYPE_COLOR = 0,
        KV_GFX_TEXTURE_FUNCTION_TYPE_ALPHA = 1,
        KV_GFX_TEXTURE_FUNCTION_TYPE_COLOR_AND_ALPHA = 2
    };
    enum KV_TEX_ARG_NUMBER : int32_t { KV_TEX_ARG_0 = 0, KV_TEX_ARG_1, KV_TEX_ARG_2, KV_TEX_ARG_COUNT };
    enum KV_GFX_TEXTURE_ARGUMENT : int32_t {
        KV_TEX_ARG_PREV_STAGE_OUTPUT = 0,
        KV_TEX_ARG_DIFFUSE = 1,
        KV_TEX_ARG_CONSTANT_COLOR = 2,
        KV_TEX_ARG_TEXTURE = 3
    };
    enum KV_GFX_TEXTURE_ARGUMENT_MODIFIER_FLAGS : int32_t {
        KV_TEX_ARG_FLAG_NONE = 0,
        KV_TEX_ARG_FLAG_COMPLEMENT = 1
    };
    enum KV_GFX_OGL_ERROR_CODE : int32_t {
        KV_OGL_ERR_CODE_BAD_OGL_CONTEXT = 10000,
        KV_OGL_ERR_CODE_BAD_WINDOW_HANDLE = 10001,
        KV_OGL_ERR_CODE_BAD_WINDOW_DEVICE = 10002
    };
    enum KV_GFX_POLYGON_OFFSET_MODE_AGLE : int32_t {
        KV_GFX_POLYGON_OFFSET_FILL_AGLE = 0,
        KV_GFX_POLYGON_OFFSET_LINE_AGLE,
        KV_GFX_POLYGON_OFFSET_POINT_AGLE,
        KV_GFX_POLYGON_OFFSET_COUNT_AGLE
    };
    static Core::kvMetaEnum* getKV_GFX_DRIVER_CAPABILITYMetaEnum();
    static Core::kvMetaEnum* getKV_GFX_TEXTURE_STAGE_FUNCMetaEnum();
    static Core::kvMetaEnum* getKV_GFX_AGLE_TEXTURE_STAGESMetaEnum();
    static Core::kvMetaEnum* getKV_GFX_TEXTURE_FUNCTION_TYPEMetaEnum();
    static Core::kvMetaEnum* getKV_TEX_ARG_NUMBERMetaEnum();
    static Core::kvMetaEnum* getKV_GFX_TEXTURE_ARGUMENTMetaEnum();
    static Core::kvMetaEnum* getKV_GFX_TEXTURE_ARGUMENT_MODIFIER_FLAGSMetaEnum();
    static Core::kvMetaEnum* getKV_GFX_OGL_ERROR_CODEMetaEnum();
    static Core::kvMetaEnum* getKV_GFX_POLYGON_OFFSET_MODE_AGLEMetaEnum();

    static constexpr int kStages = 8;

    // Object hooks.
    void userAllocateFields(bool construct) override;
    void userDeallocateFields() override;
    void userInstantiate(bool construct) override;
    void userRelease() override;

    // Opening and capabilities.
    kvResult open() override;
    int getCapability(KV_GFX_CAPABILITY capability) const override;
    void setNativeWindowHandle(void*) override {}
    void* getNativeWindowHandle() const override {
        return nullptr;
    }
    void setNativeDeviceHandle(void*) override {}
    void* getNativeDeviceHandle() const override {
        return nullptr;
    }
    void setNativeRenderContextHandle(void*) override {}
    void* getNativeRenderContextHandle() const override {
        return nullptr;
    }
    void setNativeVisualInfo(void*) override {}
    void* getNativeVisualInfo() const override {
        return nullptr;
    }

    // Render destinations.
    int createRenderDestination(kvRenderDestinationFormat* format) override;
    void deleteRenderDestination(int handle) override;
    void setRenderDestination(int handle, KV_GFX_BUFFER_SELECT buffer) override;
    void setRenderDestination(int handle, int* colorTexture, KV_GFX_BUFFER_SELECT buffer) override;
    int getCurrentRenderDestination() const override {
        return _currentBuf;
    }
    KV_GFX_RENDERDESTINATION_TYPE getRenderDestinationType(int handle) const override;
    bool setRenderDestinationSize(int handle, int width, int height) override;
    void getRenderDestinationSize(int handle, int* width, int* height) const override;
    int getColorBitsPerPixel(int handle) const override;
    int getAlphaBitsPerPixel(int handle) const override;
    int getDepthBitsPerPixel(int handle) const override;
    int getStencilBitsPerPixel(int handle) const override;
    float getPixelAspectRatio(int handle) const override;

    // Arrays, colour, mask and drawing.
    void setVertexArray(kvVertexArray* array) override;
    void setIndexArray(kvIndexArray* array) override;
    kvVertexArray* getVertexArray() const override {
        return _pVertexArray;
    }
    kvIndexArray* getIndexArray() const override {
        return _pIndexArray;
    }
    using kvVisualContext::getVertexArray;
    using kvVisualContext::setVertexArray;
    void setPrimLengthArray(kvPrimLengthArray* array) override;
    kvPrimLengthArray* getPrimLengthArray() const override {
        return _pStripLengthArray;
    }
    void setColor(const kvVec4f& color) override;
    void setColor(unsigned int packed) override;
    void getColor(kvVec4f& color) const override;
    unsigned int getColor() const override {
        return _currentColor;
    }
    void setVertexMask(kvVertexComponentFilter mask) override {
        _vMask = mask._mask;
    }
    kvVertexComponentFilter getVertexMask() const override {
        return kvVertexComponentFilter(_vMask);
    }
    void draw(KV_GFX_DRAW type, int count, int first) override;
    void drawMultiple(KV_GFX_DRAW_MULTIPLE type, int count, int first, int firstLength) override;

    // Lights.
    void setLightingState(bool on) override;
    bool getLightingState() const override {
        return _bLightingEnabled;
    }
    int createLight(KV_GFX_LIGHT_TYPE type) override;
    void deleteLight(int light) override;
    bool setLightState(int light, bool on) override;
    bool getLightState(int light) const override;
    KV_GFX_LIGHT_TYPE getLightType(int light) const override;
    void setLightDiffuse(int light, const kvVec4f& color) override;
    void getLightDiffuse(int light, kvVec4f& color) const override;
    void setLightAmbient(int light, const kvVec4f& color) override;
    void getLightAmbient(int light, kvVec4f& color) const override;
    void setLightSpecular(int light, const kvVec4f& color) override;
    void getLightSpecular(int light, kvVec4f& color) const override;
    void setLightPosition(int light, const kvVec3f& position) override;
    void getLightPosition(int light, kvVec3f& position) const override;
    void setLightDirection(int light, const kvVec3f& direction) override;
    void getLightDirection(int light, kvVec3f& direction) const override;
    void setLightCutoffAngle(int light, float degrees) override;
    float getLightCutoffAngle(int light) const override;
    void setLightFalloffRate(int light, float rate) override;
    float getLightFalloffRate(int light) const override;
    void setLightAttenuation(int light, const kvVec3f& attenuation) override;
    void getLightAttenuation(int light, kvVec3f& attenuation) const override;

    // Material and scene ambient.
    void setMaterialShininess(float shininess) override;
    float getMaterialShininess() const override;
    void setMaterialColorMode(KV_GFX_MATERIAL_COMPONENT mode) override;
    KV_GFX_MATERIAL_COMPONENT getMaterialColorMode() const override {
        return _materialColorMode;
    }
    void setMaterialDiffuse(const kvVec4f& color) override;
    void getMaterialDiffuse(kvVec4f& color) const override;
    void setMaterialEmissive(const kvVec4f& color) override;
    void getMaterialEmissive(kvVec4f& color) const override;
    void setMaterialAmbient(const kvVec4f& color) override;
    void getMaterialAmbient(kvVec4f& color) const override;
    void setMaterialSpecular(const kvVec4f& color) override;
    void getMaterialSpecular(kvVec4f& color) const override;
    void setMaterialSpecularState(bool on) override;
    bool getMaterialSpecularState() const override {
        return _specularEnable;
    }
    void setMaterial(const kvVec4f& ambient, const kvVec4f& diffuse, const kvVec4f& specular,
                     const kvVec4f& emissive, float shininess) override;
    void setNormalizeNormalsState(bool on) override;
    bool getNormalizeNormalsState() const override {
        return _bNormalizeNormalsState;
    }
    void setSceneAmbient(const kvVec4f& color) override;
    void getSceneAmbient(kvVec4f& color) const override {
        color = _sceneAmbient;
    }

    // Textures.
    void setTextureStageState(int stage, bool on) override;
    bool getTextureStageState(int stage) const override {
        return _texStageEnable[stage];
    }
    int createTexture(int width, int height, KV_GFX_TEXTURE_FORMAT format, KV_GFX_TEXTURE_SOURCE source,
                      unsigned int mode, unsigned int levels) override;
    int createTexture(int width, int height, KV_GFX_TEXTURE_FORMAT format, KV_GFX_TEXTURE_SOURCE source,
                      unsigned int mode) override;
    void getTextureInfo(int texture, int& width, int& height, int& format, int& source,
                        unsigned int& mode) const override;
    void setTextureRegion(int, int, int, int, int, kvImage*) override {}
    bool setTextureComponentSize(int texture, unsigned int red, unsigned int green, unsigned int blue,
                                 unsigned int alpha, bool, bool) override;
    bool setTextureComponentSize(int, unsigned int, unsigned int, bool, bool) override {
        return false;
    }
    void getTextureComponentSize(int texture, unsigned int& red, unsigned int& green, unsigned int& blue,
                                 unsigned int& alpha, bool& flag) const override;
    void getTextureComponentSize(int, unsigned int&, unsigned int&, bool&) const override {}
    bool setTexture(int texture, int stage) override;
    bool loadTexture(int texture) override;
    int getCurrentTexture(int stage) const override {
        return _iCurrentTex[stage];
    }
    void unloadTexture(int texture) override;
    void deleteTexture(int texture) override;
    bool setTextureSource(int texture, kvImage* image) override;
    bool setTextureSource(int texture, kvImage* image, unsigned int level) override;
    bool setTextureSource(int texture, int buffer) override;
    bool setTextureSource(int, void*) override {
        return false;
    }
    kvImage* getTextureImage(int texture) const override;
    void setTextureAddressingMode(int texture, KV_GFX_TEXTURE_WRAP s, KV_GFX_TEXTURE_WRAP t) override;
    void getTextureAddressingMode(int texture, KV_GFX_TEXTURE_WRAP& s, KV_GFX_TEXTURE_WRAP& t) const override;
    void setTextureMinificationFilter(int texture, KV_GFX_TEXTURE_FILTER filter) override;
    KV_GFX_TEXTURE_FILTER getTextureMinificationFilter(int texture) const override;
    void setTextureMagnificationFilter(int texture, KV_GFX_TEXTURE_FILTER filter) override;
    KV_GFX_TEXTURE_FILTER getTextureMagnificationFilter(int texture) const override;
    int getAvailableTextureMemory(KV_GFX_TEXTURE_MEMORY) const override {
        return 0;
    }
    void setPixelPipelineMode(KV_GFX_PIXEL_PIPELINE_MODE mode) override;
    KV_GFX_PIXEL_PIPELINE_MODE getPixelPipelineMode() const override {
        return _pixelPipelineMode;
    }
    void setTextureStageFunc(int stage, Gfx::KV_GFX_TEXTURE_FUNCTION function) override;
    Gfx::KV_GFX_TEXTURE_FUNCTION getTextureStageFunc(int stage) const override {
        return _texStageFunc[stage];
    }
    void setTextureStageCoordSource(int stage, KV_GFX_TEXTURE_COORD_SOURCE source, int index) override;
    void getTextureStageCoordSource(int stage, KV_GFX_TEXTURE_COORD_SOURCE& source,
                                    int& index) const override;

    // Blending and stencil.
    void setBlendingState(bool on) override;
    bool getBlendingState() const override {
        return _blendEnable;
    }
    void setBlendingSource(KV_GFX_BLENDING_FUNCTION factor) override;
    KV_GFX_BLENDING_FUNCTION getBlendingSource() const override {
        return _srcBlend;
    }
    void setBlendingDestination(KV_GFX_BLENDING_FUNCTION factor) override;
    KV_GFX_BLENDING_FUNCTION getBlendingDestination() const override {
        return _dstBlend;
    }
    void setBlendingSourceDestination(KV_GFX_BLENDING_FUNCTION source,
                                      KV_GFX_BLENDING_FUNCTION destination) override;
    void setStencilState(bool on) override;
    bool getStencilState() const override {
        return _stencilState;
    }
    void setStencilRefVal(unsigned int value) override;
    unsigned int getStencilRefVal() const override {
        return _stencilRefVal;
    }
    void setStencilFunc(KV_GFX_STENCIL_FUNCTION function) override;
    KV_GFX_STENCIL_FUNCTION getStencilFunc() const override {
        return _stencilFunc;
    }
    void setStencilOps(KV_GFX_STENCIL_OPERATION first, KV_GFX_STENCIL_OPERATION second,
                       KV_GFX_STENCIL_OPERATION third) override;
    void getStencilOps(KV_GFX_STENCIL_OPERATION* first, KV_GFX_STENCIL_OPERATION* second,
                       KV_GFX_STENCIL_OPERATION* third) const override;
    void setStencilReadMask(unsigned int mask) override;
    unsigned int getStencilReadMask() const override {
        return _stencilRMask;
    }
    void setStencilWriteMask(unsigned int mask) override;
    unsigned int getStencilWriteMask() const override {
        return _stencilWMask;
    }

    // Copies and frame.
    bool copyRenderDestinationToTexture(int destination, int texture, int x, int y, int width, int height,
                                        int targetX, int targetY) override;
    bool copyRenderDestinationToMemory(int destination, kvImage* image, int x, int y, int width,
                                       int height) override;
    bool beginDraw() override;
    void endDraw() override;
    // Switches every vertex array off and unbinds the array and index
    // buffers, so that plain OpenGL drawing next finds OpenGL's defaults.
    // Draws keep that state between them; the end of a frame calls this.
    void resetVertexArrayState();
    void flushDraw() override;

    // Clears, viewport, scissor.
    void clearRenderDestination(unsigned int buffers) override;
    void setClearColor(const kvVec4f& color) override;
    void setClearColor(unsigned int packed) override;
    void getClearColor(kvVec4f& color) const override {
        color = _clearColor;
    }
    unsigned int getClearColor() const override;
    void setClearDepth(float depth) override;
    float getClearDepth() const override {
        return _clearDepth;
    }
    void setClearStencil(unsigned int value) override {
        _clearStencil = value;
    }
    unsigned int getClearStencil() const override {
        return _clearStencil;
    }
    void setViewport(int x, int y, int width, int height, float nearDepth, float farDepth) override;
    void getViewport(int& x, int& y, int& width, int& height) const override;
    void getViewport(int& x, int& y, int& width, int& height, float& nearDepth,
                     float& farDepth) const override;
    void setScissor(int x, int y, int width, int height) override;
    void getScissor(int& x, int& y, int& width, int& height) const override;
    void setScissorType(KV_GFX_SCISSOR_TYPE) override {}

    // Render lists (not supported).
    int createRenderList() override {
        return -1;
    }
    void deleteRenderList(int) override {}
    void beginRenderListDraw(int) override {}
    bool endRenderListDraw() override {
        return false;
    }
    bool executeRenderList(int) override {
        return false;
    }

    // Matrix stacks.
    void setStackSize(KV_GFX_MATRIX_STACK stack, int size) override;
    int getStackSize(KV_GFX_MATRIX_STACK stack) const override;
    void pushMatrix(KV_GFX_MATRIX_STACK stack) override;
    void popMatrix(KV_GFX_MATRIX_STACK stack) override;
    void setMatrix(KV_GFX_MATRIX_STACK stack, const kvMatrix44f& matrix) override;
    void pushPreMultiply(KV_GFX_MATRIX_STACK stack, const kvMatrix44f& matrix) override;
    void pushPostMultiply(KV_GFX_MATRIX_STACK stack, const kvMatrix44f& matrix) override;
    void preMultiply(KV_GFX_MATRIX_STACK stack, const kvMatrix44f& matrix) override;
    void postMultiply(KV_GFX_MATRIX_STACK stack, const kvMatrix44f& matrix) override;
    void getMatrix(KV_GFX_MATRIX_STACK stack, kvMatrix44f& matrix) const override;
    void setTextureMatrixState(int stage, bool on) override;
    bool getTextureMatrixState(int stage) const override {
        return _texMatrixEnable[stage];
    }
    void setVertexBlendingState(bool on) override {
        _vtxBlendEnable = on;
    }
    bool getVertexBlendingState() const override {
        return _vtxBlendEnable;
    }

    void resetToDefault(KV_GFX_DEFAULT_STATE groups) override;

    // Render modes.
    void setAlphaTestState(bool on) override;
    bool getAlphaTestState() const override {
        return _alphaEnable;
    }
    void setAlphaFunc(KV_GFX_ALPHA_FUNCTION function) override;
    KV_GFX_ALPHA_FUNCTION getAlphaFunc() const override {
        return _alphaFunc;
    }
    void setAlphaRefValue(float value) override;
    float getAlphaRefValue() const override {
        return _alphaVal;
    }
    void setViewportClippingState(bool on) override {
        _clippingEnable = on;
    }
    bool getViewportClippingState() const override {
        return _clippingEnable;
    }
    void setColorMask(bool red, bool green, bool blue, bool alpha) override;
    void getColorMask(bool& red, bool& green, bool& blue, bool& alpha) const override;
    void setShadingMode(KV_GFX_SHADING_MODE mode) override;
    KV_GFX_SHADING_MODE getShadingMode() const override {
        return _shadingMode;
    }
    void setCullFaceState(bool on) override;
    bool getCullFaceState() const override {
        return _cullFaceEnable;
    }
    void setCullFaceMode(KV_GFX_CULL_FACE_MODE mode) override;
    KV_GFX_CULL_FACE_MODE getCullFaceMode() const override {
        return _cullFaceMode;
    }
    void setDepthTestState(bool on) override;
    bool getDepthTestState() const override {
        return _depthTestEnable;
    }
    void setDepthTestFunction(KV_GFX_DEPTH_TEST_FUNCTION function) override;
    KV_GFX_DEPTH_TEST_FUNCTION getDepthTestFunction() const override {
        return _depthTestFunc;
    }
    void setDepthWriteState(bool on) override;
    bool getDepthWriteState() const override {
        return _depthWriteEnable;
    }
    void setRenderMode(KV_GFX_RENDER_MODE mode) override;
    KV_GFX_RENDER_MODE getRenderMode() const override {
        return _renderMode;
    }
    void setFogState(bool on) override;
    bool getFogState() const override {
        return _fogEnable;
    }
    void setFogDensity(float density) override;
    float getFogDensity() const override {
        return _fogDensity;
    }
    void setFogMode(KV_GFX_FOG_MODE mode) override;
    KV_GFX_FOG_MODE getFogMode() const override {
        return _fogMode;
    }
    void setFogColor(const kvVec4f& color) override;
    void getFogColor(kvVec4f& color) const override {
        color = _fogColor;
    }
    void setFogNear(float distance) override;
    float getFogNear() const override {
        return _fogNear;
    }
    void setFogFar(float distance) override;
    float getFogFar() const override {
        return _fogFar;
    }

    // Video mode and statistics.
    kvResult setVideoMode(kvVideoFormat* format) override;
    void getVideoMode(kvVideoFormat* format) override;
    bool setStatistic(KV_GFX_STATISTIC statistic, bool on) override;
    bool getStatistic(KV_GFX_STATISTIC statistic) override {
        return getStatisticCapability(statistic);
    }
    bool getStatisticCapability(KV_GFX_STATISTIC statistic) override;
    void getStatistic() override;
    float getStatisticValue(KV_GFX_STATISTIC statistic) override;

    void outputText(int, int, const char*) override {}
    void activate() override {}
    void deactivate() override {}
    void setVertexPipelineMode(KV_GFX_VERTEX_PIPELINE_MODE mode) override;
    KV_GFX_VERTEX_PIPELINE_MODE getVertexPipelineMode() const override {
        return _vertexPipelineMode;
    }
    void setDitherState(bool on) override {
        _ditherState = on;
    }
    using kvVisualContext::getStates;
    int getStates(unsigned int state, unsigned int first, Core::kvSmartPointer<Math::kvVec4fList> list,
                  const kvGfxStateModifierList* modifiers) override;
    int getStates(unsigned int state, unsigned int first, Core::kvSmartPointer<Math::kvMatrix44fList> list,
                  const kvGfxStateModifierList* modifiers) override;

    // Per-light copies for the vector getStates: one element per active light
    // of the type (KV_GFX_LIGHT_TYPE, light-handle table order) from matching
    // light number first on, at most the list's count. The result is the
    // number written, -1 when the table is shorter than count - first, 0 when
    // there is no table. colour and vector select what is read of each light.
    enum LightColour : int { kLightAmbient, kLightDiffuse, kLightSpecular };
    enum LightVector : int { kLightPosition, kLightDirection };
    int copyLightsColor(int type, LightColour colour, unsigned int first, Math::kvVec4fList* list) const;
    int copyLightsColorMaterial(int type, LightColour colour, const kvVec4f& materialColour,
                                unsigned int first, Math::kvVec4fList* list) const;
    int copyLightsVector(int type, LightVector vector, unsigned int first, Math::kvVec4fList* list,
                         float w) const;
    int copyLightsAttenuation(int type, unsigned int first, Math::kvVec4fList* list) const;
    int copyLightsSpotDirection(unsigned int first, Math::kvVec4fList* list) const;
    int copyLightsDirectionalHalfAngle(unsigned int first, Math::kvVec4fList* list) const;

    // The back end's own virtual operations.
    virtual int createVertexShader_ARB(const char* text, const kvVertexDataList* inputList,
                                       const kvGfxShaderConstantList* stateList);
    virtual int createPixelShader_ARB(const char* text, const kvTextureSamplerSourceList* samplerList,
                                      const kvGfxShaderConstantList* stateList);
    virtual int createVertexShader_Cg(const char* text, const kvGfxShaderConstantList* stateList,
                                      const char* entryPoint, const char* profile,
                                      const kvGfxShaderDefineList* defineList);
    virtual int createPixelShader_Cg(const char* text, const kvTextureSamplerSourceList* samplerList,
                                     const kvGfxShaderConstantList* stateList, const char* entryPoint,
                                     const char* profile, const kvGfxShaderDefineList* defineList);
    virtual int createTextureCubeEnvMap(int width, int height, KV_GFX_TEXTURE_FORMAT format,
                                        KV_GFX_TEXTURE_SOURCE source, unsigned int mode, unsigned int levels);
    virtual bool setTextureSourceCubeEnvMap(int texture, kvImage** images, int level);
    virtual bool hasImplementationError(KV_GFX_DRIVER_CAPABILITY) const {
        return false;
    }
    virtual bool isNativeCapabilitySupported(KV_GFX_DRIVER_CAPABILITY) const {
        return false;
    }
    virtual bool isExtensionCapabilitySupported(KV_GFX_DRIVER_CAPABILITY) const {
        return false;
    }
    virtual int createVertexShader_AGLE(const char* text, const kvVertexDataList* inputList,
                                        const kvGfxShaderConstantList* stateList, const char* entryPoint,
                                        const char* profile, const kvGfxShaderDefineList* defineList);
    virtual void deleteVertexShader_AGLE(int handle);
    virtual int setVertexShader_AGLE(int handle);
    virtual int getVertexShader_AGLE() const {
        return _currentVertexShaderHandle;
    }
    virtual int createPixelShader_AGLE(const char* text, const kvTextureSamplerSourceList* samplerList,
                                       const kvGfxShaderConstantList* stateList, const char* entryPoint,
                                       const char* profile, const kvGfxShaderDefineList* defineList);
    virtual void deletePixelShader_AGLE(int handle);
    virtual void setPixelShader_AGLE(int handle) {
        _currentPixelShaderHandle = handle;
    }
    virtual int getPixelShader_AGLE() const {
        return _currentPixelShaderHandle;
    }

    // Opening.
    kvResult internalCreateContext();
    void initGLExtensions();
    void initStatistic();
    void internalSwapBuffers();
    void* getGLProcAddress(const char* name) const;

    // Render destinations.
    void initRenderDestinations();
    void uninitRenderDestinations();
    void setRenderDestination_AGLE(int handle, int* colorTexture, int* depthTexture,
                                   KV_GFX_BUFFER_SELECT buffer);
    bool setDisplayMode(int) {
        return true;
    }
    void applyClampedViewport();
    void applyClampedScissor();
    RenderDestination* destination(int handle) const;
    void initFBO();
    void uninitFBO();
    void initPBuffer();
    void uninitPBuffer();

    // Drawing.
    void getVAInfo(DisplayListInfo* record, kvAGLEVertexArray1_1* array);
    void bindGLPointers();
    void unbindGLPointers();
    // The vertex-array and buffer state OpenGL holds from the last draw, kept
    // across draws so that a draw sets only what differs. Anything else that
    // binds, fills or deletes a buffer bumps gAGLEBufferBindingGeneration, and
    // the next draw then sets everything again.
    struct ArrayBindings {
        bool known = false;
        uint32_t generation = 0;
        GLuint arrayBuffer = 0;
        GLuint elementBuffer = 0;
        bool elementKnown = false;
        int clientActiveStage = -1;
        int64_t normalOffset = -1; // -1: no pointer set for the bound buffer
        int64_t colorOffset = -1;
        bool vertexPointerSet = false;
        int64_t texCoordOffset[kStages] = {-1, -1, -1, -1, -1, -1, -1, -1};
    };
    void syncArrayBindings();
    void bindArrayBuffer(GLuint name);
    void bindElementBuffer(GLuint name);
    void setClientArray(GLenum array, bool on, bool& enabled);
    void clientActiveStage(int stage);
    void disableFixedFunctionArrays();
    bool preDrawSetup(int offset);
    void genericDraw(GLenum mode, int count, int first);
    void postDrawCleanup();
    void preDrawCheck() {}
    void startDList() {}
    void endDList() {}

    // Lights and material.
    void initLighting();
    void uninitLighting();
    void applyLight(int slot);
    void makeLightingCurrent();
    void setMaterialSide_AGLE(KV_GFX_MATERIAL_SIDE side);
    KV_GFX_MATERIAL_SIDE getMaterialSide_AGLE() const;
    void applyLightModel();
    void applyLightModel(bool on);
    InternalLightObj* light(int handle) const;

    // Matrices.
    void makeMatrixsCurrent();
    void applyProjectionMatrix_AGLE(const kvMatrix44f& matrix);
    Utils::kvMatrixStack* stackOf(KV_GFX_MATRIX_STACK stack) const;

    // Render modes, blending, video.
    void setRenderSide_AGLE(KV_GFX_RENDER_SIDE side);
    KV_GFX_RENDER_SIDE getRenderSide_AGLE() const {
        return _renderSides;
    }
    void setBlendingEquation_AGLE(KV_GFX_BLENDING_EQUATION equation);
    KV_GFX_BLENDING_EQUATION getBlendingEquation_AGLE() const {
        return _blendEquation;
    }
    kvResult setSwapInterval(int interval);
    void initModes();
    void makeModesCurrent();

    // Textures.
    void initTexture();
    void uninitTexture();
    int internalCreateTexture(int width, int height, KV_GFX_TEXTURE_FORMAT format,
                              KV_GFX_TEXTURE_SOURCE source, unsigned int mode, unsigned int levels,
                              bool cube);
    bool internalSetTextureSource(int texture, kvImage* image, unsigned int level, unsigned int face);
    void setTextureRegion(int texture, int level, int x, int y, int width, int height, kvImage* image);
    int getTextureID_AGLE(int texture) const;
    void setTextureMaxAnisotropy_AGLE(int value) {
        _iMaxTexFilterAnisotropy = value;
    }
    int getTextureMaxAnisotropy_AGLE() const {
        return _iMaxTexFilterAnisotropy;
    }
    void setTextureLodBias_AGLE(float bias) {
        _fLodBias = bias;
    }
    float getTextureLodBias_AGLE() const {
        return _fLodBias;
    }
    Texture* texture(int handle) const;
    void selectStageUnit(int stage) const;

    // Texture stages.
    void initTexStage();
    void uninitTexStage() {}
    void setTextureMatrixProjectiveState_AGLE(int stage, bool projective);
    bool getTextureMatrixProjectiveState_AGLE(int stage) const {
        return _currentTextureProjectiveState[stage];
    }
    bool isNormalNeededByTexGen() const;
    void makeTexModesCurrent();
    void applyTextureEnvironment(int stage);
    void setTextureStageFunc_AGLE(int stage, KV_GFX_TEXTURE_FUNCTION_TYPE type,
                                  KV_GFX_TEXTURE_STAGE_FUNC function);
    void applyTextureStage_AGLE(int stage, KV_GFX_TEXTURE_FUNCTION_TYPE type);
    void setTextureStageArgument_AGLE(int stage, KV_GFX_TEXTURE_FUNCTION_TYPE type, KV_TEX_ARG_NUMBER number,
                                      KV_GFX_TEXTURE_ARGUMENT argument,
                                      KV_GFX_TEXTURE_ARGUMENT_MODIFIER_FLAGS modifier);
    void applyTextureStageArgument_AGLE(int stage, KV_GFX_TEXTURE_FUNCTION_TYPE type,
                                        KV_TEX_ARG_NUMBER number);
    void setTextureEnvColor_AGLE(int stage, kvVec4f& color);
    void getTextureEnvColor_AGLE(kvVec4f& color) const {
        color = _texEnvColor;
    }
    unsigned int getNextUnusedPaletteId_AGLE() {
        return _nextUnusedPaletteId++;
    }
    void changeTextureSamplerTable(const kvTextureSamplerSourceList* samplers);
    void refreshTextureSamplers();

    // Shaders.
    void initVertexShader();
    void uninitVertexShader();
    void updateVertexShader(bool unbind);
    void initPixelShader();
    void uninitPixelShader();
    void updatePixelShader(bool unbind);
    void initArbProgram();
    void uninitArbProgram() {}
    void initCg();
    void uninitCg();
    void updateShaderConstants(Shader* shader);
    Shader* vertexShader(int handle) const;
    Shader* pixelShader(int handle) const;

    // Buffer objects and vertex-array ranges.
    void initVertexBufferObject(kvAGLEVisualContext* context);
    void uninitVertexBufferObject();
    void initVertexArrayRange();
    void uninitVertexArrayRange();
    void reallocateVertexArrayToRange(kvAGLEVertexArray1_1* array);
    void updateVertexArrayRange();

    static void userRegister();

    // Vertex data, display lists and driver flags. (The five client-array
    // flags register after the texture matrices but lie first.)
    bool _iVAEnabled = false;
    bool _iCAEnabled = false;
    bool _iNAEnabled = false;
    bool _iTAEnabled = false;
    bool _iCSTAEnabled = false;
    void* _pDLists = nullptr;
    int32_t _currentDListHandle = -1;
    bool _bBuildDListFailed = false;
    bool _bVertexArraySupport = false;
    bool _bNoVertexArraysInDLists = false;
    bool _bMultiTextureSupport = false;
    bool _cubeMapSupport = false;
    kvVertexArray* _pVertexArray = nullptr;
    kvIndexArray* _pIndexArray = nullptr;
    kvPrimLengthArray* _pStripLengthArray = nullptr;
    uint32_t _vMask = 0xFFFFFFFFu;
    uint32_t _currentColor = 0xFFFFFFFFu;
    // Matrix stacks.
    Utils::kvMatrixStack* _projMat = nullptr;
    Utils::kvMatrixStack* _mvMat = nullptr;
    Utils::kvMatrixStack* _texMat[kStages] = {};
    Utils::kvMatrixStack* _blendMat0 = nullptr;
    Utils::kvMatrixStack* _blendMat1 = nullptr;
    Utils::kvMatrixStack* _blendMat2 = nullptr;
    Utils::kvMatrixStack* _blendMat3 = nullptr;
    // Render modes, viewport and scissor.
    bool _alphaEnable = false;
    KV_GFX_ALPHA_FUNCTION _alphaFunc = KV_GFX_ALPHA_FUNCTION_GEQUAL;
    float _alphaVal = 0.0f;
    bool _clippingEnable = true;
    bool _colorMaskR = true;
    bool _colorMaskG = true;
    bool _colorMaskB = true;
    bool _colorMaskA = true;
    int32_t _vpX = 0;
    int32_t _vpY = 0;
    int32_t _vpW = 640;
    int32_t _vpH = 480;
    float _vpNear = 0.0f;
    float _vpFar = 1.0f;
    int32_t _scissorX = 0;
    int32_t _scissorY = 0;
    int32_t _scissorW = 640;
    int32_t _scissorH = 480;
    bool _bNormalizeNormalsState = false;
    KV_GFX_SHADING_MODE _shadingMode = KV_GFX_SHADING_MODE_FACET;
    bool _cullFaceEnable = false;
    KV_GFX_CULL_FACE_MODE _cullFaceMode = KV_GFX_CULL_FACE_MODE_BACK;
    bool _depthTestEnable = true;
    KV_GFX_DEPTH_TEST_FUNCTION _depthTestFunc = KV_GFX_DEPTH_TEST_FUNCTION_NEVER;
    bool _depthWriteEnable = true;
    KV_GFX_RENDER_MODE _renderMode = KV_GFX_RENDER_MODE_FILL;
    KV_GFX_RENDER_SIDE _renderSides = KV_GFX_RENDER_SIDE_FRONT_AND_BACK;
    bool _fogEnable = false;
    float _fogDensity = 1.0f;
    KV_GFX_FOG_MODE _fogMode = KV_GFX_FOG_MODE_LINEAR;
    kvVec4f _fogColor = kvVec4f(1, 1, 1, 1);
    float _fogNear = 0.0f;
    float _fogFar = 1.0f;
    // Lighting and material.
    kvVec4f _sceneAmbient;
    bool _bLightingEnabled = false;
    KV_GFX_MATERIAL_COMPONENT _materialColorMode = KV_GFX_MATERIAL_COMPONENT_NONE;
    ArrayList<InternalLightObj>* _pLightList = nullptr;
    InternalMaterialObj* _currentMaterial[2] = {};
    uint32_t _materialSide = 0;
    bool _specularEnable = true;
    // Blending and stencil.
    bool _blendEnable = false;
    KV_GFX_BLENDING_FUNCTION _srcBlend = KV_GFX_BLENDING_FUNCTION_ZERO;
    KV_GFX_BLENDING_FUNCTION _dstBlend = KV_GFX_BLENDING_FUNCTION_ZERO;
    KV_GFX_BLENDING_EQUATION _blendEquation = KV_GFX_BLENDING_EQUATION_ADD;
    bool _stencilState = false;
    uint32_t _stencilRefVal = 0;
    uint32_t _stencilRMask = 0xFFFFFFFFu;
    uint32_t _stencilWMask = 0xFFFFFFFFu;
    KV_GFX_STENCIL_FUNCTION _stencilFunc = KV_GFX_STENCIL_FUNCTION(0);
    KV_GFX_STENCIL_OPERATION _stencilOpSF = KV_GFX_STENCIL_OPERATION(0);
    KV_GFX_STENCIL_OPERATION _stencilOpZP = KV_GFX_STENCIL_OPERATION(0);
    KV_GFX_STENCIL_OPERATION _stencilOpZF = KV_GFX_STENCIL_OPERATION(0);
    // Vertex blending and texture matrices.
    bool _vtxBlendEnable = false;
    bool _vtxBlendInSoftware = true;
    bool _texMatrixEnable[kStages] = {};
    // Textures, palettes and the display context.
    bool _no_VA_color = false;
    bool _bCantTexSubImage = false;
    bool _bPalettedTextureSupport = false;
    bool _bPackedTexture = false;
    uint32_t _nextUnusedPaletteId = 1;
    void* _windowInfo = nullptr;
    bool _contextOpen = false;
    ArrayList<Texture>* _pTexList = nullptr;
    int32_t _currentTex = -1;
    kvVec4f _texEnvColor;
    // Texture stages.
    bool _texStageEnable[kStages] = {};
    bool _texStageArrayEnable[kStages] = {};
    bool _currentTextureProjectiveState[kStages] = {true, true, true, true, true, true, true, true};
    Gfx::KV_GFX_TEXTURE_FUNCTION _texStageFunc[kStages] = {};
    KV_GFX_TEXTURE_COORD_SOURCE _texStageCoordSource[kStages] = {};
    int32_t _texStageCoordIndex[kStages] = {};
    bool _bCombinerMode[kStages] = {};
    KV_GFX_TEXTURE_STAGE_FUNC _uiStageFuncColor[kStages] = {};
    KV_GFX_TEXTURE_STAGE_FUNC _uiStageFuncAlpha[kStages] = {};
    KV_GFX_TEXTURE_ARGUMENT _uiStageColorArg[3 * kStages] = {};
    int32_t _uiStageColorArgModifier[3 * kStages] = {};
    KV_GFX_TEXTURE_ARGUMENT _uiStageAlphaArg[3 * kStages] = {};
    int32_t _uiStageAlphaArgModifier[3 * kStages] = {};
    int32_t _iCurrentTex[kStages] = {-1, -1, -1, -1, -1, -1, -1, -1};
    // Limits.
    int32_t _setMaxTexStages = 8;
    int32_t _iNumTexStages = 1;
    int32_t _iMaxTexFilterAnisotropy = 0;
    float _fLodBias = 0.0f;
    int32_t _iFSAAtimes = 0;
    // Render destinations.
    ArrayList<RenderDestination>* _pBufList = nullptr;
    int32_t _currentBuf = -1;
    int32_t _numAuxRenderDestinations = 0;
    kvVec4f _clearColor = kvVec4f(1, 1, 1, 1);
    float _clearDepth = 1.0f;
    uint32_t _clearStencil = 0;
    // Extension support and interfaces.
    bool _bArbTextureEnvCombineSupport = false;
    bool _bArbTextureEnvDot3Support = false;
    bool _bPbufferSupport = false;
    PBufferInterface* _PBufferInterface = nullptr;
    bool _bFBOSupport = false;
    FBOInterface* _FBOInterface = nullptr;
    bool _varSupport = false;
    VARInterface* _varInterface = nullptr;
    kvNonRefCountedAGLEVertexArray1_1List* _varVertexArrayList = nullptr;
    VBOInterface* _vboInterface = nullptr;
    bool _vboSupport = false;
    // Video mode, capabilities and scratch lists.
    float _fRefreshRate = 0.0f;
    int32_t _iSwapInterval = 0;
    bool _bInterlaced = false;
    bool _bVideoFullscreen = false;
    bool _bTexCompressionS3TC = false;
    Math::kvVec4fList* _vectorScratch = nullptr;
    Math::kvMatrix44fList* _matrixScratch = nullptr;
    // Drawing and shaders.
    DisplayListInfo* _immediateDisplayListInfo = nullptr;
    DisplayListInfo* _currentDisplayListInfo = nullptr;
    bool _currentlyUsingVertexArrays = false;
    void* _cgContext = nullptr;
    int32_t _cgVertexProfile = 0;
    int32_t _cgPixelProfile = 0;
    ArrayList<Shader*>* _pVertexShaders = nullptr;
    int32_t _currentVertexShaderHandle = -1;
    int32_t _internalVertexShaderHandle = -1;
    KV_GFX_VERTEX_PIPELINE_MODE _vertexPipelineMode = KV_GFX_VERTEX_PIPELINE_MODE_DEFAULT;
    bool _bBrokenVertexShaderVertexArrayBind = false;
    ArrayList<Shader*>* _pPixelShaders = nullptr;
    int32_t _currentPixelShaderHandle = -1;
    int32_t _internalPixelShaderHandle = -1;
    KV_GFX_PIXEL_PIPELINE_MODE _pixelPipelineMode = KV_GFX_PIXEL_PIPELINE_MODE_DEFAULT;
    uint32_t _textureSamplerTable[kStages] = {0, 1, 2, 3, 4, 5, 6, 7};
    AdmHandles* _adm = nullptr;

    KV_FIELD_HANDLES(_iVAEnabled, _iCAEnabled, _iNAEnabled, _iTAEnabled, _iCSTAEnabled, _pDLists,
                     _currentDListHandle, _bBuildDListFailed, _bVertexArraySupport, _bNoVertexArraysInDLists,
                     _bMultiTextureSupport, _cubeMapSupport, _pVertexArray, _pIndexArray, _pStripLengthArray,
                     _vMask, _currentColor, _projMat, _mvMat, _texMat, _blendMat0, _blendMat1, _blendMat2,
                     _blendMat3, _alphaEnable, _alphaFunc, _alphaVal, _clippingEnable, _colorMaskR,
                     _colorMaskG)
    KV_FIELD_HANDLES(_colorMaskB, _colorMaskA, _vpX, _vpY, _vpW, _vpH, _vpNear, _vpFar, _scissorX, _scissorY,
                     _scissorW, _scissorH, _bNormalizeNormalsState, _shadingMode, _cullFaceEnable,
                     _cullFaceMode, _depthTestEnable, _depthTestFunc, _depthWriteEnable, _renderMode,
                     _renderSides, _fogEnable, _fogDensity, _fogMode, _fogColor, _fogNear, _fogFar,
                     _sceneAmbient, _bLightingEnabled, _materialColorMode)
    KV_FIELD_HANDLES(_pLightList, _currentMaterial, _materialSide, _specularEnable, _blendEnable, _srcBlend,
                     _dstBlend, _blendEquation, _stencilState, _stencilRefVal, _stencilRMask, _stencilWMask,
                     _stencilFunc, _stencilOpSF, _stencilOpZP, _stencilOpZF, _vtxBlendEnable,
                     _vtxBlendInSoftware, _texMatrixEnable, _no_VA_color, _bCantTexSubImage,
                     _bPalettedTextureSupport, _bPackedTexture, _nextUnusedPaletteId, _windowInfo,
                     _contextOpen, _pTexList, _currentTex, _texEnvColor, _texStageEnable)
    KV_FIELD_HANDLES(_texStageArrayEnable, _currentTextureProjectiveState, _texStageFunc,
                     _texStageCoordSource, _texStageCoordIndex, _bCombinerMode, _uiStageFuncColor,
                     _uiStageFuncAlpha, _uiStageColorArg, _uiStageColorArgModifier, _uiStageAlphaArg,
                     _uiStageAlphaArgModifier, _iCurrentTex, _setMaxTexStages, _iNumTexStages,
                     _iMaxTexFilterAnisotropy, _fLodBias, _iFSAAtimes, _pBufList, _currentBuf,
                     _numAuxRenderDestinations, _clearColor, _clearDepth, _clearStencil,
                     _bArbTextureEnvCombineSupport, _bArbTextureEnvDot3Support, _bPbufferSupport,
                     _PBufferInterface, _bFBOSupport, _FBOInterface)
    KV_FIELD_HANDLES(_varSupport, _varInterface, _varVertexArrayList, _vboInterface, _vboSupport,
                     _fRefreshRate, _iSwapInterval, _bInterlaced, _bVideoFullscreen, _bTexCompressionS3TC,
                     _vectorScratch, _matrixScratch, _immediateDisplayListInfo, _currentDisplayListInfo,
                     _currentlyUsingVertexArrays, _cgContext, _cgVertexProfile, _cgPixelProfile,
                     _pVertexShaders, _currentVertexShaderHandle, _internalVertexShaderHandle,
                     _vertexPipelineMode, _bBrokenVertexShaderVertexArrayBind, _pPixelShaders,
                     _currentPixelShaderHandle, _internalPixelShaderHandle, _pixelPipelineMode,
                     _textureSamplerTable, _adm)

private:
    bool switchToTextureDestination(int handle, int* colorTexture, int* depthTexture, bool twoTextures);
    void completeDestinationSwitch();
    int makeDestinationTexture(RenderDestination& record, KV_GFX_TEXTURE_FORMAT format);
    void sendLightParameters(const InternalLightObj& record, GLenum glLight) const;

private:
    ArrayBindings _arrayBindings;
};

// The extension flags of the open context (219 extensions and four version
// flags); see kvAGLEExtensions.cpp.
bool glExtensionFlag(int flag);
namespace kvAGLEExtensionFlag {
constexpr int ARB_fragment_program = 6;
constexpr int ARB_texture_env_combine = 18;
constexpr int ARB_vertex_program = 25;
constexpr int EXT_separate_specular_color = 76;
constexpr int Version_1_1 = 216;
constexpr int Version_1_2 = 217;
constexpr int Version_1_3 = 218;
constexpr int Version_1_4 = 219;
constexpr int Count = 223;
} // namespace kvAGLEExtensionFlag
// The name probed for a flag (null for the version flags).
const char* glExtensionName(int flag);

} // namespace Zuz::Gfx
