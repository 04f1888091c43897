#include "engine/agle/kvAGLEPlatform.h"

#include "engine/agle/kvAGLEContextExtensions.h"
#include "engine/agle/kvAGLEImage.h"
#include "engine/agle/kvAGLEIndexArray.h"
#include "engine/agle/kvAGLEVertexArray1_1.h"
#include "engine/agle/kvAGLEVisualContext.h"

namespace Zuz::Gfx {

namespace {

void registerBackEndClasses() {
    kvAGLEVisualContext::arkRegister();
    kvAGLEBlendEquationExt::arkRegister();
    kvAGLEMultiTextureExt::arkRegister();
    kvAGLEPointSpriteExt::arkRegister();
    kvAGLEImage::arkRegister();
    kvAGLEImageConvert::arkRegister();
    kvAGLEImageUtils::arkRegister();
    kvAGLEIndexArray::arkRegister();
    kvAGLEVertexArray1_1::arkRegister();
    kvNonRefCountedAGLEVertexArray1_1List::arkRegister();
}

} // namespace

kvGfxPlatform kvAGLEMakePlatform() {
    kvGfxPlatform platform;
    platform.visualContext = &kvAGLEVisualContext::getClassTypeSafe;
    platform.pointSpriteExt = &kvAGLEPointSpriteExt::getClassTypeSafe;
    platform.blendEquationExt = &kvAGLEBlendEquationExt::getClassTypeSafe;
    platform.multiTextureExt = &kvAGLEMultiTextureExt::getClassTypeSafe;
    platform.image = &kvAGLEImage::getClassTypeSafe;
    platform.imageConvert = &kvAGLEImageConvert::getClassTypeSafe;
    platform.indexArray = &kvAGLEIndexArray::getClassTypeSafe;
    platform.vertexArray = &kvAGLEVertexArray1_1::getClassTypeSafe;
    platform.registerClasses = &registerBackEndClasses;
    return platform;
}

void kvAGLEInstallPlatform() {
    const kvGfxPlatform platform = kvAGLEMakePlatform();
    kvSetGfxPlatform(&platform);
}

} // namespace Zuz::Gfx
