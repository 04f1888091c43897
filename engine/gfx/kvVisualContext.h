#pragma once

// The abstract render context through which everything in the system draws.
// The virtual operations keep a fixed slot order; the back end implements the
// pure ones. Device resources (render destinations, lights, textures, render
// lists) are int handles the implementation hands out.

#include <cstdint>

#include "engine/core/base/kvMemoryTypes.h"
#include "engine/core/object/kvContext.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvGfxTypes.h"
#include "engine/math/kvMatrix44f.h"
#include "engine/math/kvVec2f.h"
#include "engine/math/kvVec3f.h"
#include "engine/math/kvVec4f.h"

namespace Zuz::Core {
class kvTimer;
class kvMemoryPool;
class kvStatisticDataList;
class kvDriverDatabase;
} // namespace Zuz::Core

namespace Zuz::Math {
class kvVec4fList;
class kvMatrix44fList;
} // namespace Zuz::Math

namespace Zuz::Gfx {

using Core::kvResult;
using Math::kvMatrix44f;
using Math::kvVec2f;
using Math::kvVec3f;
using Math::kvVec4f;

class kvVertexArray;
class kvVertexArray2;
class kvIndexArray;
class kvPrimLengthArray;
class kvImage;
class kvCustomState;
class kvCustomStateCollectionList;
class kvCustomStateFieldList;
class kvGfxStateModifierList;
class kvVertexDataList;
class kvTextureSamplerSourceList;

class kvVisualContext : public Core::kvContext {
    KV_DECLARE_CLASS(kvVisualContext)

public:
    enum KV_GFX_MAX_VERTEX_STREAM : int32_t { KV_GFX_MAX_VERTEX_STREAM_DEFAULT = 16 };
    static Core::kvMetaEnum* getKV_GFX_MAX_VERTEX_STREAMMetaEnum();
    static Core::kvMetaEnum* KV_GFX_MAX_VERTEX_STREAM_Meta;

    // Standard state fields 0 to 46 keep their KV_GFX_STATE numbers; custom
    // fields are numbered from here.
    static constexpr int kFirstCustomStateField = 47;

    kvVisualContext();

    // Object hooks.
    void userAllocateFields(bool construct) override;
    void userInstantiate(bool construct) override;
    void userRelease() override;

    // Opening and native handles.
    virtual kvResult open() = 0;
    virtual int getCapability(KV_GFX_CAPABILITY capability) const = 0;
    virtual void setNativeWindowHandle(void* handle) = 0;
    virtual void* getNativeWindowHandle() const = 0;
    virtual void setNativeDeviceHandle(void* handle) = 0;
    virtual void* getNativeDeviceHandle() const = 0;
    virtual void setNativeRenderContextHandle(void* handle) = 0;
    virtual void* getNativeRenderContextHandle() const = 0;
    virtual void setNativeVisualInfo(void* info) = 0;
    virtual void* getNativeVisualInfo() const = 0;

    // Render destinations.
    virtual int createRenderDestination(kvRenderDestinationFormat* format) = 0;
    virtual void deleteRenderDestination(int) {}
    virtual void setRenderDestination(int handle, KV_GFX_BUFFER_SELECT buffer) = 0;
    virtual void setRenderDestination(int handle, int* colorTexture, KV_GFX_BUFFER_SELECT buffer) = 0;
    virtual int getCurrentRenderDestination() const = 0;
    virtual KV_GFX_RENDERDESTINATION_TYPE getRenderDestinationType(int handle) const = 0;
    virtual bool setRenderDestinationSize(int handle, int width, int height) = 0;
    virtual void getRenderDestinationSize(int handle, int* width, int* height) const = 0;
    virtual int getColorBitsPerPixel(int handle) const = 0;
    virtual int getFrontColorBitsPerPixel(int handle) const { return getColorBitsPerPixel(handle); }
    virtual int getAlphaBitsPerPixel(int handle) const = 0;
    virtual int getDepthBitsPerPixel(int handle) const = 0;
    virtual int getStencilBitsPerPixel(int handle) const = 0;
    virtual float getPixelAspectRatio(int handle) const = 0;

    // Current arrays, colour and vertex filter.
    virtual void setVertexArray(kvVertexArray* array) = 0;
    virtual void setIndexArray(kvIndexArray* array) = 0;
    virtual kvVertexArray* getVertexArray() const = 0;
    virtual kvIndexArray* getIndexArray() const = 0;
    virtual void setPrimLengthArray(kvPrimLengthArray* array) = 0;
    virtual kvPrimLengthArray* getPrimLengthArray() const = 0;
    virtual void setColor(const kvVec4f& color) = 0;
    virtual void setColor(unsigned int packed) = 0;
    virtual void getColor(kvVec4f& color) const = 0;
    virtual unsigned int getColor() const = 0;
    virtual void setVertexMask(kvVertexComponentFilter mask) = 0;
    virtual kvVertexComponentFilter getVertexMask() const = 0;

    // Drawing.
    virtual void draw(KV_GFX_DRAW type, int count, int first) = 0;
    virtual void drawIndexed(KV_GFX_DRAW type, int count, int first, int, int) { draw(type, count, first); }
    virtual void drawNonIndexed(KV_GFX_DRAW type, int count, int first);
    virtual void drawMultiple(KV_GFX_DRAW_MULTIPLE type, int count, int first, int firstLength) = 0;

    // Lights.
    virtual void setLightingState(bool on) = 0;
    virtual bool getLightingState() const = 0;
    virtual int createLight(KV_GFX_LIGHT_TYPE type) = 0;
    virtual void deleteLight(int light) = 0;
    virtual bool setLightState(int light, bool on) = 0;
    virtual bool getLightState(int light) const = 0;
    virtual KV_GFX_LIGHT_TYPE getLightType(int light) const = 0;
    virtual void setLightDiffuse(int light, const kvVec4f& color) = 0;
    virtual void getLightDiffuse(int light, kvVec4f& color) const = 0;
    virtual void setLightAmbient(int light, const kvVec4f& color) = 0;
    virtual void getLightAmbient(int light, kvVec4f& color) const = 0;
    virtual void setLightSpecular(int light, const kvVec4f& color) = 0;
    virtual void getLightSpecular(int light, kvVec4f& color) const = 0;
    virtual void setLightPosition(int light, const kvVec3f& position) = 0;
    virtual void getLightPosition(int light, kvVec3f& position) const = 0;
    virtual void setLightDirection(int light, const kvVec3f& direction) = 0;
    virtual void getLightDirection(int light, kvVec3f& direction) const = 0;
    virtual void setLightCutoffAngle(int light, float degrees) = 0;
    virtual float getLightCutoffAngle(int light) const = 0;
    virtual void setLightFalloffRate(int light, float rate) = 0;
    virtual float getLightFalloffRate(int light) const = 0;
    virtual void setLightAttenuation(int light, const kvVec3f& attenuation) = 0;
    virtual void getLightAttenuation(int light, kvVec3f& attenuation) const = 0;

    // Material, normals and scene ambient.
    virtual void setMaterialShininess(float shininess) = 0;
    virtual float getMaterialShininess() const = 0;
    virtual void setMaterialColorMode(KV_GFX_MATERIAL_COMPONENT mode) = 0;
    virtual KV_GFX_MATERIAL_COMPONENT getMaterialColorMode() const = 0;
    virtual void setMaterialDiffuse(const kvVec4f& color) = 0;
    virtual void getMaterialDiffuse(kvVec4f& color) const = 0;
    virtual void setMaterialEmissive(const kvVec4f& color) = 0;
    virtual void getMaterialEmissive(kvVec4f& color) const = 0;
    virtual void setMaterialAmbient(const kvVec4f& color) = 0;
    virtual void getMaterialAmbient(kvVec4f& color) const = 0;
    virtual void setMaterialSpecular(const kvVec4f& color) = 0;
    virtual void getMaterialSpecular(kvVec4f& color) const = 0;
    virtual void setMaterialSpecularState(bool on) = 0;
    virtual bool getMaterialSpecularState() const = 0;
    virtual void setMaterial(const kvVec4f& ambient, const kvVec4f& diffuse, const kvVec4f& specular,
                             const kvVec4f& emissive, float shininess) = 0;
    virtual void setNormalizeNormalsState(bool on) = 0;
    virtual bool getNormalizeNormalsState() const = 0;
    virtual void setSceneAmbient(const kvVec4f& color) = 0;
    virtual void getSceneAmbient(kvVec4f& color) const = 0;

    // Textures and texture stages.
    virtual void setTextureStageState(int stage, bool on) = 0;
    virtual bool getTextureStageState(int stage) const = 0;
    virtual int createTexture(int width, int height, KV_GFX_TEXTURE_FORMAT format,
                              KV_GFX_TEXTURE_SOURCE source, unsigned int mode, unsigned int levels) = 0;
    virtual int createTexture(int width, int height, KV_GFX_TEXTURE_FORMAT format,
                              KV_GFX_TEXTURE_SOURCE source, unsigned int mode) = 0;
    virtual void getTextureInfo(int texture, int& width, int& height, int& format, int& source,
                                unsigned int& mode) const = 0;
    virtual void setTextureRegion(int texture, int x, int y, int width, int height, kvImage* image) = 0;
    virtual bool setTextureComponentSize(int texture, unsigned int red, unsigned int green, unsigned int blue,
                                         unsigned int alpha, bool, bool) = 0;
    virtual bool setTextureComponentSize(int texture, unsigned int color, unsigned int alpha, bool, bool) = 0;
    virtual void getTextureComponentSize(int texture, unsigned int& red, unsigned int& green,
                                         unsigned int& blue, unsigned int& alpha, bool& flag) const = 0;
    virtual void getTextureComponentSize(int texture, unsigned int& color, unsigned int& alpha,
                                         bool& flag) const = 0;
    virtual bool setTexture(int texture, int stage) = 0;
    virtual bool loadTexture(int texture) = 0;
    virtual int getCurrentTexture(int stage) const = 0;
    virtual void unloadTexture(int texture) = 0;
    virtual void deleteTexture(int texture) = 0;
    virtual bool setTextureSource(int texture, kvImage* image) = 0;
    virtual bool setTextureSource(int texture, kvImage* image, unsigned int level) = 0;
    virtual bool setTextureSource(int texture, int buffer) = 0;
    virtual kvImage* getTextureImage(int texture) const = 0;
    virtual void setTextureAddressingMode(int texture, KV_GFX_TEXTURE_WRAP s, KV_GFX_TEXTURE_WRAP t) = 0;
    virtual void getTextureAddressingMode(int texture, KV_GFX_TEXTURE_WRAP& s,
                                          KV_GFX_TEXTURE_WRAP& t) const = 0;
    virtual void setTextureMinificationFilter(int texture, KV_GFX_TEXTURE_FILTER filter) = 0;
    virtual KV_GFX_TEXTURE_FILTER getTextureMinificationFilter(int texture) const = 0;
    virtual void setTextureMagnificationFilter(int texture, KV_GFX_TEXTURE_FILTER filter) = 0;
    virtual KV_GFX_TEXTURE_FILTER getTextureMagnificationFilter(int texture) const = 0;
    virtual int getAvailableTextureMemory(KV_GFX_TEXTURE_MEMORY kind) const = 0;
    virtual void setPixelPipelineMode(KV_GFX_PIXEL_PIPELINE_MODE) {}
    virtual KV_GFX_PIXEL_PIPELINE_MODE getPixelPipelineMode() const {
        return KV_GFX_PIXEL_PIPELINE_MODE_DEFAULT;
    }
    virtual void setTextureStageFunc(int stage, KV_GFX_TEXTURE_FUNCTION function) = 0;
    virtual KV_GFX_TEXTURE_FUNCTION getTextureStageFunc(int stage) const = 0;
    virtual void setTextureStageCoordSource(int stage, KV_GFX_TEXTURE_COORD_SOURCE source, int index) = 0;
    virtual void getTextureStageCoordSource(int stage, KV_GFX_TEXTURE_COORD_SOURCE& source,
                                            int& index) const = 0;

    // Blending.
    virtual void setBlendingState(bool on) = 0;
    virtual bool getBlendingState() const = 0;
    virtual void setBlendingSource(KV_GFX_BLENDING_FUNCTION factor) = 0;
    virtual KV_GFX_BLENDING_FUNCTION getBlendingSource() const = 0;
    virtual void setBlendingDestination(KV_GFX_BLENDING_FUNCTION factor) = 0;
    virtual KV_GFX_BLENDING_FUNCTION getBlendingDestination() const = 0;
    virtual void setBlendingSourceDestination(KV_GFX_BLENDING_FUNCTION source,
                                              KV_GFX_BLENDING_FUNCTION destination) = 0;

    // Stencil: the operations are given in the order stencil fail, depth fail, pass.
    virtual void setStencilState(bool on) = 0;
    virtual bool getStencilState() const = 0;
    virtual void setStencilRefVal(unsigned int value) = 0;
    virtual unsigned int getStencilRefVal() const = 0;
    virtual void setStencilFunc(KV_GFX_STENCIL_FUNCTION function) = 0;
    virtual KV_GFX_STENCIL_FUNCTION getStencilFunc() const = 0;
    virtual void setStencilOps(KV_GFX_STENCIL_OPERATION stencilFail, KV_GFX_STENCIL_OPERATION depthFail,
                               KV_GFX_STENCIL_OPERATION pass) = 0;
    virtual void getStencilOps(KV_GFX_STENCIL_OPERATION* stencilFail, KV_GFX_STENCIL_OPERATION* depthFail,
                               KV_GFX_STENCIL_OPERATION* pass) const = 0;
    virtual void setStencilReadMask(unsigned int mask) = 0;
    virtual unsigned int getStencilReadMask() const = 0;
    virtual void setStencilWriteMask(unsigned int mask) = 0;
    virtual unsigned int getStencilWriteMask() const = 0;

    // Copies and frame.
    virtual bool copyRenderDestinationToTexture(int destination, int texture, int x, int y, int width,
                                                int height, int targetX, int targetY) = 0;
    virtual bool copyRenderDestinationToMemory(int destination, kvImage* image, int x, int y, int width,
                                               int height) = 0;
    virtual bool beginDraw() = 0;
    virtual void endDraw() = 0;
    virtual void flushDraw() = 0;

    // Clearing.
    virtual void clearRenderDestination(unsigned int buffers) = 0;
    virtual void setClearColor(const kvVec4f& color) = 0;
    virtual void setClearColor(unsigned int packed) = 0;
    virtual void getClearColor(kvVec4f& color) const = 0;
    virtual unsigned int getClearColor() const = 0;
    virtual void setClearDepth(float depth) = 0;
    virtual float getClearDepth() const = 0;
    virtual void setClearStencil(unsigned int value) = 0;
    virtual unsigned int getClearStencil() const = 0;

    // Viewport and scissor.
    virtual void setViewport(int x, int y, int width, int height, float nearDepth, float farDepth) = 0;
    virtual void getViewport(int& x, int& y, int& width, int& height) const = 0;
    virtual void getViewport(int& x, int& y, int& width, int& height, float& nearDepth,
                             float& farDepth) const = 0;
    virtual void setScissor(int x, int y, int width, int height) = 0;
    virtual void getScissor(int& x, int& y, int& width, int& height) const = 0;
    virtual void setScissorType(KV_GFX_SCISSOR_TYPE type) = 0;
    virtual KV_GFX_SCISSOR_TYPE getScissorType() const { return _scissorType; }

    // Render lists.
    virtual int createRenderList() = 0;
    virtual void deleteRenderList(int list) = 0;
    virtual void beginRenderListDraw(int list) = 0;
    virtual bool endRenderListDraw() = 0;
    virtual bool executeRenderList(int list) = 0;

    // Matrix stacks, texture matrices, vertex blending.
    virtual void setStackSize(KV_GFX_MATRIX_STACK stack, int size) = 0;
    virtual int getStackSize(KV_GFX_MATRIX_STACK stack) const = 0;
    virtual void pushMatrix(KV_GFX_MATRIX_STACK stack) = 0;
    virtual void popMatrix(KV_GFX_MATRIX_STACK stack) = 0;
    virtual void setMatrix(KV_GFX_MATRIX_STACK stack, const kvMatrix44f& matrix) = 0;
    virtual void pushPreMultiply(KV_GFX_MATRIX_STACK stack, const kvMatrix44f& matrix) = 0;
    virtual void pushPostMultiply(KV_GFX_MATRIX_STACK stack, const kvMatrix44f& matrix) = 0;
    virtual void preMultiply(KV_GFX_MATRIX_STACK stack, const kvMatrix44f& matrix) = 0;
    virtual void postMultiply(KV_GFX_MATRIX_STACK stack, const kvMatrix44f& matrix) = 0;
    virtual void getMatrix(KV_GFX_MATRIX_STACK stack, kvMatrix44f& matrix) const = 0;
    virtual void setTextureMatrixState(int stage, bool on) = 0;
    virtual bool getTextureMatrixState(int stage) const = 0;
    virtual void setVertexBlendingState(bool on) = 0;
    virtual bool getVertexBlendingState() const = 0;

    // Default state.
    virtual void resetToDefault(KV_GFX_DEFAULT_STATE groups);

    // Fixed-function state.
    virtual void setAlphaTestState(bool on) = 0;
    virtual bool getAlphaTestState() const = 0;
    virtual void setAlphaFunc(KV_GFX_ALPHA_FUNCTION function) = 0;
    virtual KV_GFX_ALPHA_FUNCTION getAlphaFunc() const = 0;
    virtual void setAlphaRefValue(float value) = 0;
    virtual float getAlphaRefValue() const = 0;
    virtual void setViewportClippingState(bool on) = 0;
    virtual bool getViewportClippingState() const = 0;
    virtual void setColorMask(bool red, bool green, bool blue, bool alpha) = 0;
    virtual void getColorMask(bool& red, bool& green, bool& blue, bool& alpha) const = 0;
    virtual void setShadingMode(KV_GFX_SHADING_MODE mode) = 0;
    virtual KV_GFX_SHADING_MODE getShadingMode() const = 0;
    virtual void setCullFaceState(bool on) = 0;
    virtual bool getCullFaceState() const = 0;
    virtual void setCullFaceMode(KV_GFX_CULL_FACE_MODE mode) = 0;
    virtual KV_GFX_CULL_FACE_MODE getCullFaceMode() const = 0;
    virtual void setDepthTestState(bool on) = 0;
    virtual bool getDepthTestState() const = 0;
    virtual void setDepthTestFunction(KV_GFX_DEPTH_TEST_FUNCTION function) = 0;
    virtual KV_GFX_DEPTH_TEST_FUNCTION getDepthTestFunction() const = 0;
    virtual void setDepthWriteState(bool on) = 0;
    virtual bool getDepthWriteState() const = 0;
    virtual void setRenderMode(KV_GFX_RENDER_MODE mode) = 0;
    virtual KV_GFX_RENDER_MODE getRenderMode() const = 0;
    virtual void setFogState(bool on) = 0;
    virtual bool getFogState() const = 0;
    virtual void setFogDensity(float density) = 0;
    virtual float getFogDensity() const = 0;
    virtual void setFogMode(KV_GFX_FOG_MODE mode) = 0;
    virtual KV_GFX_FOG_MODE getFogMode() const = 0;
    virtual void setFogColor(const kvVec4f& color) = 0;
    virtual void getFogColor(kvVec4f& color) const = 0;
    virtual void setFogNear(float distance) = 0;
    virtual float getFogNear() const = 0;
    virtual void setFogFar(float distance) = 0;
    virtual float getFogFar() const = 0;

    // Video mode.
    virtual kvResult setVideoMode(kvVideoFormat* format) = 0;
    virtual void getVideoMode(kvVideoFormat* format) = 0;

    // Statistics.
    virtual bool setStatistic(KV_GFX_STATISTIC statistic, bool on) = 0;
    virtual bool getStatistic(KV_GFX_STATISTIC statistic) = 0;
    virtual bool getStatisticCapability(KV_GFX_STATISTIC statistic) = 0;
    virtual void getStatistic() = 0;
    virtual float getStatisticValue(KV_GFX_STATISTIC statistic) = 0;

    // Display, driver database and context control.
    virtual void updateFrameRateDisplay(float frameTime, float drawTime);
    virtual void updatePrimitiveCountDisplay(float) {}
    virtual void outputText(int, int, const char*) {}
    virtual void loadDefaultDriverDatabase();
    virtual void activate() {}
    virtual void deactivate() {}
    virtual void reset() {}
    virtual KV_GFX_CONTEXT_ERROR getLastError() { return KV_GFX_CONTEXT_ERROR_NONE; }

    // Patches.
    virtual void drawPatch(KV_GFX_DRAW_PATCH kind, int controlU, int controlV, unsigned int flags);
    virtual void setPatchSubdivision(int u, int v);
    virtual void getPatchSubdivision(int& u, int& v);

    // Pipeline modes and dither.
    virtual void setVertexPipelineMode(KV_GFX_VERTEX_PIPELINE_MODE) {}
    virtual KV_GFX_VERTEX_PIPELINE_MODE getVertexPipelineMode() const {
        return KV_GFX_VERTEX_PIPELINE_MODE_DEFAULT;
    }
    virtual void setDitherState(bool on) { _ditherState = on; }

    // Blending matrices, view matrix, raw texture source, vertex streams.
    virtual void setBlendingMatrices(unsigned int count, const kvMatrix44f* matrices);
    virtual int getBlendingMatricesCount() { return _blendMatricesCount; }
    virtual void setViewMatrixHint(const kvMatrix44f& matrix);
    virtual void getViewMatrixHint(kvMatrix44f& matrix) const;
    virtual void getViewMatrixInverse(kvMatrix44f& matrix);
    virtual bool setTextureSource(int, void*) { return false; }
    virtual void setVertexArray(kvVertexArray2* array, unsigned int stream);
    virtual kvVertexArray2* getVertexArray(unsigned int stream);

    // Custom states and software blending.
    virtual Core::kvMetaObject* getStateFieldMetaObject(unsigned int fieldHandle);
    virtual int getStates(unsigned int, unsigned int, Core::kvSmartPointer<Math::kvVec4fList>,
                          const kvGfxStateModifierList*) {
        return -1;
    }
    virtual int getStates(unsigned int, unsigned int, Core::kvSmartPointer<Math::kvMatrix44fList>,
                          const kvGfxStateModifierList*) {
        return -1;
    }
    virtual int registerCustomState(kvCustomState** states, unsigned int count, const char* name);
    virtual kvCustomState* getStateObject(int handle, unsigned int index);
    virtual kvResult deleteCustomState(int handle);
    virtual void removeAllCustomStates();
    virtual int getCustomStateHandle(const char* name);
    virtual int getStateFieldHandle(const char* name);
    virtual int getCustomStateHandleFromFieldHandle(int fieldHandle);
    virtual kvVertexArray* softwareBlendVertex(const kvVertexArray* source);

    // The standard vertex-input and sampler lists of the shader operations;
    // the caller holds the new list.
    kvVertexDataList* createStandardInputList();
    kvTextureSamplerSourceList* createStandardSamplerList();

    // Patch tessellation on the processor.
    void softwareTesselatePatch(KV_GFX_DRAW_PATCH kind, int controlU, int controlV, unsigned int flags);

    // The first live context, or null.
    static kvVisualContext* findVisualContext();

    // Memory pools: the context's own when set, else the process's pool of
    // the handle.
    void setDriverDataMemoryPool(Core::kvMemoryPool* pool);
    void setVertexMemoryPool(Core::kvMemoryPool* pool);
    void setInternalMemoryPool(Core::kvMemoryPool* pool);
    void setTemporaryMemoryPool(Core::kvMemoryPool* pool);
    void setImageMemoryPool(Core::kvMemoryPool* pool);
    void setTextureMemoryPool(Core::kvMemoryPool* pool);
    void setStatisticsMemoryPool(Core::kvMemoryPool* pool);
    void setListMemoryPool(Core::kvMemoryPool* pool);
    Core::kvMemoryPool* getDriverDataMemoryPool() const;
    Core::kvMemoryPool* getVertexMemoryPool() const;
    Core::kvMemoryPool* getInternalMemoryPool() const;
    Core::kvMemoryPool* getTemporaryMemoryPool() const;
    Core::kvMemoryPool* getImageMemoryPool() const;
    Core::kvMemoryPool* getTextureMemoryPool() const;
    Core::kvMemoryPool* getStatisticsMemoryPool() const;
    Core::kvMemoryPool* getListMemoryPool() const;
    static void setDriverDataMemoryPoolDefault(Core::kvMemoryPool* pool);
    static void setVertexMemoryPoolDefault(Core::kvMemoryPool* pool);
    static void setInternalMemoryPoolDefault(Core::kvMemoryPool* pool);
    static void setTemporaryMemoryPoolDefault(Core::kvMemoryPool* pool);
    static void setImageMemoryPoolDefault(Core::kvMemoryPool* pool);
    static void setTextureMemoryPoolDefault(Core::kvMemoryPool* pool);
    static void setStatisticsMemoryPoolDefault(Core::kvMemoryPool* pool);
    static void setListMemoryPoolDefault(Core::kvMemoryPool* pool);
    static Core::kvMemoryPool* getDriverDataMemoryPoolDefault();
    static Core::kvMemoryPool* getVertexMemoryPoolDefault();
    static Core::kvMemoryPool* getInternalMemoryPoolDefault();
    static Core::kvMemoryPool* getTemporaryMemoryPoolDefault();
    static Core::kvMemoryPool* getImageMemoryPoolDefault();
    static Core::kvMemoryPool* getTextureMemoryPoolDefault();
    static Core::kvMemoryPool* getStatisticsMemoryPoolDefault();
    static Core::kvMemoryPool* getListMemoryPoolDefault();

    static void userRegister();

    int _contextIndex = -1;
    Core::kvTimer* _timer = nullptr;
    bool _showFrameRate = false;
    bool _commandLineFrameRate = false;
    int _primitiveCount = 0;
    float _frameStartTime = 0.0f;
    int _blendMatricesCount = 0;
    unsigned int _blendIndex = 0;
    kvMatrix44f* _inverseTranspose = nullptr;
    const kvMatrix44f* _blendMatrices = nullptr;
    unsigned int _inverseTransposeCount = 0;
    int64_t _renderingTime = 0;
    KV_GFX_SCISSOR_TYPE _scissorType = KV_GFX_SCISSOR_TYPE_EQUALS_VIEWPORT;
    kvMatrix44f _viewMatrixHint = kvMatrix44f::identityMatrix;
    kvMatrix44f _viewMatrixInverse = kvMatrix44f::identityMatrix;
    bool _viewMatrixDirty = true;
    int _patchDivU = 2;
    int _patchDivV = 2;
    kvVertexArray2* _vertexArray2[KV_GFX_MAX_VERTEX_STREAM_DEFAULT] = {};
    kvCustomStateCollectionList* _customStates = nullptr;
    kvCustomStateFieldList* _customFields = nullptr;
    bool _ditherState = false;
    Core::kvMemoryPool* _driverDataMemoryPool = nullptr;
    Core::kvMemoryPool* _vertexMemoryPool = nullptr;
    Core::kvMemoryPool* _internalMemoryPool = nullptr;
    Core::kvMemoryPool* _temporaryMemoryPool = nullptr;
    Core::kvMemoryPool* _imageMemoryPool = nullptr;
    Core::kvMemoryPool* _textureMemoryPool = nullptr;
    Core::kvMemoryPool* _statisticsMemoryPool = nullptr;
    Core::kvMemoryPool* _listMemoryPool = nullptr;
    Core::kvStatisticDataList* _statisticContext = nullptr;
    KV_FIELD_HANDLES(_contextIndex, _timer, _showFrameRate, _commandLineFrameRate, _primitiveCount,
                     _frameStartTime, _blendMatricesCount, _blendIndex, _inverseTranspose, _blendMatrices,
                     _inverseTransposeCount, _renderingTime, _scissorType, _viewMatrixHint,
                     _viewMatrixInverse, _viewMatrixDirty, _patchDivU, _patchDivV, _vertexArray2,
                     _customStates, _customFields, _ditherState, _driverDataMemoryPool, _vertexMemoryPool,
                     _internalMemoryPool, _temporaryMemoryPool, _imageMemoryPool, _textureMemoryPool,
                     _statisticsMemoryPool, _listMemoryPool, _statisticContext)
};

// The list of live visual contexts; it holds no references.
class kvVisualContextList : public Core::kvTObjectList<kvVisualContext, Core::kvNonRefCountedObjectList> {
    KV_DECLARE_CLASS(kvVisualContextList)
};

// A list of pointers to matrices; nothing in the system makes one.
class kvMatrix44fPointerList : public Core::kvTDataList<kvMatrix44f*> {
    KV_DECLARE_CLASS(kvMatrix44fPointerList)
    KV_FIELD_HANDLES(_data)
};

// The process-wide list of live contexts; null while there is none.
extern kvVisualContextList* _gContexts;

// The frame-rate accumulators shared by all contexts.
struct kvFrameRateAccumulator {
    int frames = 0;
    float frameTimeSum = 0.0f;
    float drawTimeSum = 0.0f;
    float shortest = 1000000.0f;
    float longest = 0.0f;
    char text[100] = {};
};
kvFrameRateAccumulator& kvGetFrameRateAccumulator();

} // namespace Zuz::Gfx
