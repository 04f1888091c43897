#pragma once

// A visual context that draws nothing and records every call it receives, in
// order, as text ("setFogState(true)", "draw(3, 2, 0)"). Tests of the
// graphics abstraction check the calls the abstraction makes through it.
// Getters answer zero, except the few the abstraction relies on: the current
// arrays, the matrices and a 640 x 480 render destination.

#include <cstdio>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/gfx/kvIndexArray.h"
#include "engine/gfx/kvVertexArray.h"
#include "engine/gfx/kvVisualContext.h"

namespace Zuz::Gfx {

class kvRecordingVisualContext : public kvVisualContext {
    KV_DECLARE_CLASS(kvRecordingVisualContext)

public:
    void userRelease() override;

    // The recorded calls; clear() forgets them.
    const std::vector<std::string>& calls() const { return _calls; }
    void clear() { _calls.clear(); }
    // What the getter of that name answers from now on (numbers only).
    void setAnswer(const std::string& name, long long value) { _answers.emplace_back(name, value); }
    // The calls whose text starts with prefix.
    std::vector<std::string> callsStartingWith(const std::string& prefix) const;

    kvResult open() override {
        record("open");
        return Core::kSuccess;
    }
    void setVertexArray(kvVertexArray* array) override;
    void setIndexArray(kvIndexArray* array) override;
    kvVertexArray* getVertexArray() const override { return _vertexArray; }
    kvIndexArray* getIndexArray() const override { return _indexArray; }
    void setPrimLengthArray(kvPrimLengthArray* array) override;
    kvPrimLengthArray* getPrimLengthArray() const override { return _primLengthArray; }
    using kvVisualContext::getVertexArray;
    using kvVisualContext::setVertexArray;
    int getCurrentRenderDestination() const override { return 0; }
    void getRenderDestinationSize(int, int* width, int* height) const override {
        if (width)
            *width = 640;
        if (height)
            *height = 480;
    }
    void setMatrix(KV_GFX_MATRIX_STACK stack, const kvMatrix44f& matrix) override;
    void getMatrix(KV_GFX_MATRIX_STACK stack, kvMatrix44f& matrix) const override;
    int getStackSize(KV_GFX_MATRIX_STACK) const override { return 16; }

    int getCapability(KV_GFX_CAPABILITY capability) const override {
        record("getCapability", capability);
        return answer<int>("getCapability");
    }
    void setNativeWindowHandle(void* handle) override { record("setNativeWindowHandle", handle); }
    void* getNativeWindowHandle() const override {
        record("getNativeWindowHandle");
        return answer<void*>("getNativeWindowHandle");
    }
    void setNativeDeviceHandle(void* handle) override { record("setNativeDeviceHandle", handle); }
    void* getNativeDeviceHandle() const override {
        record("getNativeDeviceHandle");
        return answer<void*>("getNativeDeviceHandle");
    }
    void setNativeRenderContextHandle(void* handle) override {
        record("setNativeRenderContextHandle", handle);
    }
    void* getNativeRenderContextHandle() const override {
        record("getNativeRenderContextHandle");
        return answer<void*>("getNativeRenderContextHandle");
    }
    void setNativeVisualInfo(void* info) override { record("setNativeVisualInfo", info); }
    void* getNativeVisualInfo() const override {
        record("getNativeVisualInfo");
        return answer<void*>("getNativeVisualInfo");
    }
    int createRenderDestination(kvRenderDestinationFormat* format) override {
        record("createRenderDestination", format);
        return answer<int>("createRenderDestination");
    }
    void setRenderDestination(int handle, KV_GFX_BUFFER_SELECT buffer) override {
        record("setRenderDestination", handle, buffer);
    }
    void setRenderDestination(int handle, int* colorTexture, KV_GFX_BUFFER_SELECT buffer) override {
        record("setRenderDestination", handle, colorTexture, buffer);
    }
    KV_GFX_RENDERDESTINATION_TYPE getRenderDestinationType(int handle) const override {
        record("getRenderDestinationType", handle);
        return answer<KV_GFX_RENDERDESTINATION_TYPE>("getRenderDestinationType");
    }
    bool setRenderDestinationSize(int handle, int width, int height) override {
        record("setRenderDestinationSize", handle, width, height);
        return answer<bool>("setRenderDestinationSize");
    }
    int getColorBitsPerPixel(int handle) const override {
        record("getColorBitsPerPixel", handle);
        return answer<int>("getColorBitsPerPixel");
    }
    int getAlphaBitsPerPixel(int handle) const override {
        record("getAlphaBitsPerPixel", handle);
        return answer<int>("getAlphaBitsPerPixel");
    }
    int getDepthBitsPerPixel(int handle) const override {
        record("getDepthBitsPerPixel", handle);
        return answer<int>("getDepthBitsPerPixel");
    }
    int getStencilBitsPerPixel(int handle) const override {
        record("getStencilBitsPerPixel", handle);
        return answer<int>("getStencilBitsPerPixel");
    }
    float getPixelAspectRatio(int handle) const override {
        record("getPixelAspectRatio", handle);
        return answer<float>("getPixelAspectRatio");
    }
    void setColor(const kvVec4f& color) override { record("setColor", color); }
    void setColor(unsigned int packed) override { record("setColor", packed); }
    void getColor(kvVec4f& color) const override { record("getColor", color); }
    unsigned int getColor() const override {
        record("getColor");
        return answer<unsigned int>("getColor");
    }
    void setVertexMask(kvVertexComponentFilter mask) override { record("setVertexMask", mask); }
    kvVertexComponentFilter getVertexMask() const override {
        record("getVertexMask");
        return answer<kvVertexComponentFilter>("getVertexMask");
    }
    void draw(KV_GFX_DRAW type, int count, int first) override {
        record("draw", type, count, first);
        if (_drawObserver)
            _drawObserver(*this);
    }
    void drawMultiple(KV_GFX_DRAW_MULTIPLE type, int count, int first, int firstLength) override {
        record("drawMultiple", type, count, first, firstLength);
    }
    void setLightingState(bool on) override { record("setLightingState", on); }
    bool getLightingState() const override {
        record("getLightingState");
        return answer<bool>("getLightingState");
    }
    int createLight(KV_GFX_LIGHT_TYPE type) override {
        record("createLight", type);
        return answer<int>("createLight");
    }
    void deleteLight(int light) override { record("deleteLight", light); }
    bool setLightState(int light, bool on) override {
        record("setLightState", light, on);
        return answer<bool>("setLightState");
    }
    bool getLightState(int light) const override {
        record("getLightState", light);
        return answer<bool>("getLightState");
    }
    KV_GFX_LIGHT_TYPE getLightType(int light) const override {
        record("getLightType", light);
        return answer<KV_GFX_LIGHT_TYPE>("getLightType");
    }
    void setLightDiffuse(int light, const kvVec4f& color) override {
        record("setLightDiffuse", light, color);
    }
    void getLightDiffuse(int light, kvVec4f& color) const override {
        record("getLightDiffuse", light, color);
    }
    void setLightAmbient(int light, const kvVec4f& color) override {
        record("setLightAmbient", light, color);
    }
    void getLightAmbient(int light, kvVec4f& color) const override {
        record("getLightAmbient", light, color);
    }
    void setLightSpecular(int light, const kvVec4f& color) override {
        record("setLightSpecular", light, color);
    }
    void getLightSpecular(int light, kvVec4f& color) const override {
        record("getLightSpecular", light, color);
    }
    void setLightPosition(int light, const kvVec3f& position) override {
        record("setLightPosition", light, position);
    }
    void getLightPosition(int light, kvVec3f& position) const override {
        record("getLightPosition", light, position);
    }
    void setLightDirection(int light, const kvVec3f& direction) override {
        record("setLightDirection", light, direction);
    }
    void getLightDirection(int light, kvVec3f& direction) const override {
        record("getLightDirection", light, direction);
    }
    void setLightCutoffAngle(int light, float degrees) override {
        record("setLightCutoffAngle", light, degrees);
    }
    float getLightCutoffAngle(int light) const override {
        record("getLightCutoffAngle", light);
        return answer<float>("getLightCutoffAngle");
    }
    void setLightFalloffRate(int light, float rate) override { record("setLightFalloffRate", light, rate); }
    float getLightFalloffRate(int light) const override {
        record("getLightFalloffRate", light);
        return answer<float>("getLightFalloffRate");
    }
    void setLightAttenuation(int light, const kvVec3f& attenuation) override {
        record("setLightAttenuation", light, attenuation);
    }
    void getLightAttenuation(int light, kvVec3f& attenuation) const override {
        record("getLightAttenuation", light, attenuation);
    }
    void setMaterialShininess(float shininess) override { record("setMaterialShininess", shininess); }
    float getMaterialShininess() const override {
        record("getMaterialShininess");
        return answer<float>("getMaterialShininess");
    }
    void setMaterialColorMode(KV_GFX_MATERIAL_COMPONENT mode) override {
        record("setMaterialColorMode", mode);
    }
    KV_GFX_MATERIAL_COMPONENT getMaterialColorMode() const override {
        record("getMaterialColorMode");
        return answer<KV_GFX_MATERIAL_COMPONENT>("getMaterialColorMode");
    }
    void setMaterialDiffuse(const kvVec4f& color) override { record("setMaterialDiffuse", color); }
    void getMaterialDiffuse(kvVec4f& color) const override { record("getMaterialDiffuse", color); }
    void setMaterialEmissive(const kvVec4f& color) override { record("setMaterialEmissive", color); }
    void getMaterialEmissive(kvVec4f& color) const override { record("getMaterialEmissive", color); }
    void setMaterialAmbient(const kvVec4f& color) override { record("setMaterialAmbient", color); }
    void getMaterialAmbient(kvVec4f& color) const override { record("getMaterialAmbient", color); }
    void setMaterialSpecular(const kvVec4f& color) override { record("setMaterialSpecular", color); }
    void getMaterialSpecular(kvVec4f& color) const override { record("getMaterialSpecular", color); }
    void setMaterialSpecularState(bool on) override { record("setMaterialSpecularState", on); }
    bool getMaterialSpecularState() const override {
        record("getMaterialSpecularState");
        return answer<bool>("getMaterialSpecularState");
    }
    void setMaterial(const kvVec4f& ambient, const kvVec4f& diffuse, const kvVec4f& specular,
                     const kvVec4f& emissive, float shininess) override {
        record("setMaterial", ambient, diffuse, specular, emissive, shininess);
    }
    void setNormalizeNormalsState(bool on) override { record("setNormalizeNormalsState", on); }
    bool getNormalizeNormalsState() const override {
        record("getNormalizeNormalsState");
        return answer<bool>("getNormalizeNormalsState");
    }
    void setSceneAmbient(const kvVec4f& color) override { record("setSceneAmbient", color); }
    void getSceneAmbient(kvVec4f& color) const override { record("getSceneAmbient", color); }
    void setTextureStageState(int stage, bool on) override { record("setTextureStageState", stage, on); }
    bool getTextureStageState(int stage) const override {
        record("getTextureStageState", stage);
        return answer<bool>("getTextureStageState");
    }
    int createTexture(int width, int height, KV_GFX_TEXTURE_FORMAT format, KV_GFX_TEXTURE_SOURCE source,
                      unsigned int mode, unsigned int levels) override {
        record("createTexture", width, height, format, source, mode, levels);
        return answer<int>("createTexture");
    }
    int createTexture(int width, int height, KV_GFX_TEXTURE_FORMAT format, KV_GFX_TEXTURE_SOURCE source,
                      unsigned int mode) override {
        record("createTexture", width, height, format, source, mode);
        return answer<int>("createTexture");
    }
    void getTextureInfo(int texture, int& width, int& height, int& format, int& source,
                        unsigned int& mode) const override {
        record("getTextureInfo", texture, width, height, format, source, mode);
    }
    void setTextureRegion(int texture, int x, int y, int width, int height, kvImage* image) override {
        record("setTextureRegion", texture, x, y, width, height, image);
    }
    bool setTextureComponentSize(int texture, unsigned int red, unsigned int green, unsigned int blue,
                                 unsigned int alpha, bool a5, bool a6) override {
        record("setTextureComponentSize", texture, red, green, blue, alpha, a5, a6);
        return answer<bool>("setTextureComponentSize");
    }
    bool setTextureComponentSize(int texture, unsigned int color, unsigned int alpha, bool a3,
                                 bool a4) override {
        record("setTextureComponentSize", texture, color, alpha, a3, a4);
        return answer<bool>("setTextureComponentSize");
    }
    void getTextureComponentSize(int texture, unsigned int& red, unsigned int& green, unsigned int& blue,
                                 unsigned int& alpha, bool& flag) const override {
        record("getTextureComponentSize", texture, red, green, blue, alpha, flag);
    }
    void getTextureComponentSize(int texture, unsigned int& color, unsigned int& alpha,
                                 bool& flag) const override {
        record("getTextureComponentSize", texture, color, alpha, flag);
    }
    bool setTexture(int texture, int stage) override {
        record("setTexture", texture, stage);
        return answer<bool>("setTexture");
    }
    bool loadTexture(int texture) override {
        record("loadTexture", texture);
        return answer<bool>("loadTexture");
    }
    int getCurrentTexture(int stage) const override {
        record("getCurrentTexture", stage);
        return answer<int>("getCurrentTexture");
    }
    void unloadTexture(int texture) override { record("unloadTexture", texture); }
    void deleteTexture(int texture) override { record("deleteTexture", texture); }
    using kvVisualContext::setTextureSource;
    bool setTextureSource(int texture, kvImage* image) override {
        record("setTextureSource", texture, image);
        return answer<bool>("setTextureSource");
    }
    bool setTextureSource(int texture, kvImage* image, unsigned int level) override {
        record("setTextureSource", texture, image, level);
        return answer<bool>("setTextureSource");
    }
    bool setTextureSource(int texture, int buffer) override {
        record("setTextureSource", texture, buffer);
        return answer<bool>("setTextureSource");
    }
    kvImage* getTextureImage(int texture) const override {
        record("getTextureImage", texture);
        return answer<kvImage*>("getTextureImage");
    }
    void setTextureAddressingMode(int texture, KV_GFX_TEXTURE_WRAP s, KV_GFX_TEXTURE_WRAP t) override {
        record("setTextureAddressingMode", texture, s, t);
    }
    void getTextureAddressingMode(int texture, KV_GFX_TEXTURE_WRAP& s,
                                  KV_GFX_TEXTURE_WRAP& t) const override {
        record("getTextureAddressingMode", texture, s, t);
    }
    void setTextureMinificationFilter(int texture, KV_GFX_TEXTURE_FILTER filter) override {
        record("setTextureMinificationFilter", texture, filter);
    }
    KV_GFX_TEXTURE_FILTER getTextureMinificationFilter(int texture) const override {
        record("getTextureMinificationFilter", texture);
        return answer<KV_GFX_TEXTURE_FILTER>("getTextureMinificationFilter");
    }
    void setTextureMagnificationFilter(int texture, KV_GFX_TEXTURE_FILTER filter) override {
        record("setTextureMagnificationFilter", texture, filter);
    }
    KV_GFX_TEXTURE_FILTER getTextureMagnificationFilter(int texture) const override {
        record("getTextureMagnificationFilter", texture);
        return answer<KV_GFX_TEXTURE_FILTER>("getTextureMagnificationFilter");
    }
    int getAvailableTextureMemory(KV_GFX_TEXTURE_MEMORY kind) const override {
        record("getAvailableTextureMemory", kind);
        return answer<int>("getAvailableTextureMemory");
    }
    void setTextureStageFunc(int stage, KV_GFX_TEXTURE_FUNCTION function) override {
        record("setTextureStageFunc", stage, function);
    }
    KV_GFX_TEXTURE_FUNCTION getTextureStageFunc(int stage) const override {
        record("getTextureStageFunc", stage);
        return answer<KV_GFX_TEXTURE_FUNCTION>("getTextureStageFunc");
    }
    void setTextureStageCoordSource(int stage, KV_GFX_TEXTURE_COORD_SOURCE source, int index) override {
        record("setTextureStageCoordSource", stage, source, index);
    }
    void getTextureStageCoordSource(int stage, KV_GFX_TEXTURE_COORD_SOURCE& source,
                                    int& index) const override {
        record("getTextureStageCoordSource", stage, source, index);
    }
    void setBlendingState(bool on) override { record("setBlendingState", on); }
    bool getBlendingState() const override {
        record("getBlendingState");
        return answer<bool>("getBlendingState");
    }
    void setBlendingSource(KV_GFX_BLENDING_FUNCTION factor) override { record("setBlendingSource", factor); }
    KV_GFX_BLENDING_FUNCTION getBlendingSource() const override {
        record("getBlendingSource");
        return answer<KV_GFX_BLENDING_FUNCTION>("getBlendingSource");
    }
    void setBlendingDestination(KV_GFX_BLENDING_FUNCTION factor) override {
        record("setBlendingDestination", factor);
    }
    KV_GFX_BLENDING_FUNCTION getBlendingDestination() const override {
        record("getBlendingDestination");
        return answer<KV_GFX_BLENDING_FUNCTION>("getBlendingDestination");
    }
    void setBlendingSourceDestination(KV_GFX_BLENDING_FUNCTION source,
                                      KV_GFX_BLENDING_FUNCTION destination) override {
        record("setBlendingSourceDestination", source, destination);
    }
    void setStencilState(bool on) override { record("setStencilState", on); }
    bool getStencilState() const override {
        record("getStencilState");
        return answer<bool>("getStencilState");
    }
    void setStencilRefVal(unsigned int value) override { record("setStencilRefVal", value); }
    unsigned int getStencilRefVal() const override {
        record("getStencilRefVal");
        return answer<unsigned int>("getStencilRefVal");
    }
    void setStencilFunc(KV_GFX_STENCIL_FUNCTION function) override { record("setStencilFunc", function); }
    KV_GFX_STENCIL_FUNCTION getStencilFunc() const override {
        record("getStencilFunc");
        return answer<KV_GFX_STENCIL_FUNCTION>("getStencilFunc");
    }
    void setStencilOps(KV_GFX_STENCIL_OPERATION stencilFail, KV_GFX_STENCIL_OPERATION depthFail,
                       KV_GFX_STENCIL_OPERATION pass) override {
        record("setStencilOps", stencilFail, depthFail, pass);
    }
    void getStencilOps(KV_GFX_STENCIL_OPERATION* stencilFail, KV_GFX_STENCIL_OPERATION* depthFail,
                       KV_GFX_STENCIL_OPERATION* pass) const override {
        record("getStencilOps", stencilFail, depthFail, pass);
    }
    void setStencilReadMask(unsigned int mask) override { record("setStencilReadMask", mask); }
    unsigned int getStencilReadMask() const override {
        record("getStencilReadMask");
        return answer<unsigned int>("getStencilReadMask");
    }
    void setStencilWriteMask(unsigned int mask) override { record("setStencilWriteMask", mask); }
    unsigned int getStencilWriteMask() const override {
        record("getStencilWriteMask");
        return answer<unsigned int>("getStencilWriteMask");
    }
    bool copyRenderDestinationToTexture(int destination, int texture, int x, int y, int width, int height,
                                        int targetX, int targetY) override {
        record("copyRenderDestinationToTexture", destination, texture, x, y, width, height, targetX, targetY);
        return answer<bool>("copyRenderDestinationToTexture");
    }
    bool copyRenderDestinationToMemory(int destination, kvImage* image, int x, int y, int width,
                                       int height) override {
        record("copyRenderDestinationToMemory", destination, image, x, y, width, height);
        return answer<bool>("copyRenderDestinationToMemory");
    }
    bool beginDraw() override {
        record("beginDraw");
        return answer<bool>("beginDraw");
    }
    void endDraw() override { record("endDraw"); }
    void flushDraw() override { record("flushDraw"); }
    void clearRenderDestination(unsigned int buffers) override { record("clearRenderDestination", buffers); }
    void setClearColor(const kvVec4f& color) override { record("setClearColor", color); }
    void setClearColor(unsigned int packed) override { record("setClearColor", packed); }
    void getClearColor(kvVec4f& color) const override { record("getClearColor", color); }
    unsigned int getClearColor() const override {
        record("getClearColor");
        return answer<unsigned int>("getClearColor");
    }
    void setClearDepth(float depth) override { record("setClearDepth", depth); }
    float getClearDepth() const override {
        record("getClearDepth");
        return answer<float>("getClearDepth");
    }
    void setClearStencil(unsigned int value) override { record("setClearStencil", value); }
    unsigned int getClearStencil() const override {
        record("getClearStencil");
        return answer<unsigned int>("getClearStencil");
    }
    void setViewport(int x, int y, int width, int height, float nearDepth, float farDepth) override {
        record("setViewport", x, y, width, height, nearDepth, farDepth);
    }
    void getViewport(int& x, int& y, int& width, int& height) const override {
        record("getViewport", x, y, width, height);
    }
    void getViewport(int& x, int& y, int& width, int& height, float& nearDepth,
                     float& farDepth) const override {
        record("getViewport", x, y, width, height, nearDepth, farDepth);
    }
    void setScissor(int x, int y, int width, int height) override {
        record("setScissor", x, y, width, height);
    }
    void getScissor(int& x, int& y, int& width, int& height) const override {
        record("getScissor", x, y, width, height);
    }
    void setScissorType(KV_GFX_SCISSOR_TYPE type) override { record("setScissorType", type); }
    int createRenderList() override {
        record("createRenderList");
        return answer<int>("createRenderList");
    }
    void deleteRenderList(int list) override { record("deleteRenderList", list); }
    void beginRenderListDraw(int list) override { record("beginRenderListDraw", list); }
    bool endRenderListDraw() override {
        record("endRenderListDraw");
        return answer<bool>("endRenderListDraw");
    }
    bool executeRenderList(int list) override {
        record("executeRenderList", list);
        return answer<bool>("executeRenderList");
    }
    void setStackSize(KV_GFX_MATRIX_STACK stack, int size) override { record("setStackSize", stack, size); }
    void pushMatrix(KV_GFX_MATRIX_STACK stack) override { record("pushMatrix", stack); }
    void popMatrix(KV_GFX_MATRIX_STACK stack) override { record("popMatrix", stack); }
    void pushPreMultiply(KV_GFX_MATRIX_STACK stack, const kvMatrix44f& matrix) override {
        record("pushPreMultiply", stack, matrix);
    }
    void pushPostMultiply(KV_GFX_MATRIX_STACK stack, const kvMatrix44f& matrix) override {
        record("pushPostMultiply", stack, matrix);
    }
    void preMultiply(KV_GFX_MATRIX_STACK stack, const kvMatrix44f& matrix) override {
        record("preMultiply", stack, matrix);
    }
    void postMultiply(KV_GFX_MATRIX_STACK stack, const kvMatrix44f& matrix) override {
        record("postMultiply", stack, matrix);
    }
    void setTextureMatrixState(int stage, bool on) override { record("setTextureMatrixState", stage, on); }
    bool getTextureMatrixState(int stage) const override {
        record("getTextureMatrixState", stage);
        return answer<bool>("getTextureMatrixState");
    }
    void setVertexBlendingState(bool on) override { record("setVertexBlendingState", on); }
    bool getVertexBlendingState() const override {
        record("getVertexBlendingState");
        return answer<bool>("getVertexBlendingState");
    }
    void setAlphaTestState(bool on) override { record("setAlphaTestState", on); }
    bool getAlphaTestState() const override {
        record("getAlphaTestState");
        return answer<bool>("getAlphaTestState");
    }
    void setAlphaFunc(KV_GFX_ALPHA_FUNCTION function) override { record("setAlphaFunc", function); }
    KV_GFX_ALPHA_FUNCTION getAlphaFunc() const override {
        record("getAlphaFunc");
        return answer<KV_GFX_ALPHA_FUNCTION>("getAlphaFunc");
    }
    void setAlphaRefValue(float value) override { record("setAlphaRefValue", value); }
    float getAlphaRefValue() const override {
        record("getAlphaRefValue");
        return answer<float>("getAlphaRefValue");
    }
    void setViewportClippingState(bool on) override { record("setViewportClippingState", on); }
    bool getViewportClippingState() const override {
        record("getViewportClippingState");
        return answer<bool>("getViewportClippingState");
    }
    void setColorMask(bool red, bool green, bool blue, bool alpha) override {
        record("setColorMask", red, green, blue, alpha);
    }
    void getColorMask(bool& red, bool& green, bool& blue, bool& alpha) const override {
        record("getColorMask", red, green, blue, alpha);
    }
    void setShadingMode(KV_GFX_SHADING_MODE mode) override { record("setShadingMode", mode); }
    KV_GFX_SHADING_MODE getShadingMode() const override {
        record("getShadingMode");
        return answer<KV_GFX_SHADING_MODE>("getShadingMode");
    }
    void setCullFaceState(bool on) override { record("setCullFaceState", on); }
    bool getCullFaceState() const override {
        record("getCullFaceState");
        return answer<bool>("getCullFaceState");
    }
    void setCullFaceMode(KV_GFX_CULL_FACE_MODE mode) override { record("setCullFaceMode", mode); }
    KV_GFX_CULL_FACE_MODE getCullFaceMode() const override {
        record("getCullFaceMode");
        return answer<KV_GFX_CULL_FACE_MODE>("getCullFaceMode");
    }
    void setDepthTestState(bool on) override { record("setDepthTestState", on); }
    bool getDepthTestState() const override {
        record("getDepthTestState");
        return answer<bool>("getDepthTestState");
    }
    void setDepthTestFunction(KV_GFX_DEPTH_TEST_FUNCTION function) override {
        record("setDepthTestFunction", function);
    }
    KV_GFX_DEPTH_TEST_FUNCTION getDepthTestFunction() const override {
        record("getDepthTestFunction");
        return answer<KV_GFX_DEPTH_TEST_FUNCTION>("getDepthTestFunction");
    }
    void setDepthWriteState(bool on) override { record("setDepthWriteState", on); }
    bool getDepthWriteState() const override {
        record("getDepthWriteState");
        return answer<bool>("getDepthWriteState");
    }
    void setRenderMode(KV_GFX_RENDER_MODE mode) override { record("setRenderMode", mode); }
    KV_GFX_RENDER_MODE getRenderMode() const override {
        record("getRenderMode");
        return answer<KV_GFX_RENDER_MODE>("getRenderMode");
    }
    void setFogState(bool on) override { record("setFogState", on); }
    bool getFogState() const override {
        record("getFogState");
        return answer<bool>("getFogState");
    }
    void setFogDensity(float density) override { record("setFogDensity", density); }
    float getFogDensity() const override {
        record("getFogDensity");
        return answer<float>("getFogDensity");
    }
    void setFogMode(KV_GFX_FOG_MODE mode) override { record("setFogMode", mode); }
    KV_GFX_FOG_MODE getFogMode() const override {
        record("getFogMode");
        return answer<KV_GFX_FOG_MODE>("getFogMode");
    }
    void setFogColor(const kvVec4f& color) override { record("setFogColor", color); }
    void getFogColor(kvVec4f& color) const override { record("getFogColor", color); }
    void setFogNear(float distance) override { record("setFogNear", distance); }
    float getFogNear() const override {
        record("getFogNear");
        return answer<float>("getFogNear");
    }
    void setFogFar(float distance) override { record("setFogFar", distance); }
    float getFogFar() const override {
        record("getFogFar");
        return answer<float>("getFogFar");
    }
    kvResult setVideoMode(kvVideoFormat* format) override {
        record("setVideoMode", format);
        return answer<kvResult>("setVideoMode");
    }
    void getVideoMode(kvVideoFormat* format) override { record("getVideoMode", format); }
    bool setStatistic(KV_GFX_STATISTIC statistic, bool on) override {
        record("setStatistic", statistic, on);
        return answer<bool>("setStatistic");
    }
    bool getStatistic(KV_GFX_STATISTIC statistic) override {
        record("getStatistic", statistic);
        return answer<bool>("getStatistic");
    }
    bool getStatisticCapability(KV_GFX_STATISTIC statistic) override {
        record("getStatisticCapability", statistic);
        return answer<bool>("getStatisticCapability");
    }
    void getStatistic() override { record("getStatistic"); }
    float getStatisticValue(KV_GFX_STATISTIC statistic) override {
        record("getStatisticValue", statistic);
        return answer<float>("getStatisticValue");
    }

    // Called at every draw with the context (its arrays are the drawn ones).
    std::function<void(kvRecordingVisualContext&)> _drawObserver;
    kvVertexArray* _vertexArray = nullptr;
    kvIndexArray* _indexArray = nullptr;
    kvPrimLengthArray* _primLengthArray = nullptr;

private:
    template <class... A> void record(const char* name, const A&... args) const {
        std::string text = name;
        text += "(";
        bool first = true;
        ((text += (first ? "" : ", "), text += describe(args), first = false), ...);
        text += ")";
        _calls.push_back(text);
    }
    template <class T> T answer(const char* name) const {
        if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
            for (auto it = _answers.rbegin(); it != _answers.rend(); ++it)
                if (it->first == name)
                    return static_cast<T>(it->second);
        }
        return T{};
    }
    static std::string describe(bool value) { return value ? "true" : "false"; }
    static std::string describe(float value);
    static std::string describe(const kvVec4f& value);
    static std::string describe(const kvVec3f& value);
    static std::string describe(const kvMatrix44f& value);
    static std::string describe(const kvVertexComponentFilter& value);
    template <class T> static std::string describe(const T& value) {
        if constexpr (std::is_pointer_v<T>)
            return value ? "ptr" : "null";
        else
            return std::to_string(static_cast<long long>(value));
    }

    mutable std::vector<std::string> _calls;
    std::vector<std::pair<std::string, long long>> _answers;
    kvMatrix44f _matrices[16];
    bool _matrixSet[16] = {};
};

} // namespace Zuz::Gfx
