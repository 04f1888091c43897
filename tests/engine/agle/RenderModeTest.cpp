// Blending, depth, stencil, texture stages and point sprites on the software
// rasteriser, checked by the pixels they leave.

#include <gtest/gtest.h>

#include <vector>

#include "engine/agle/kvAGLEContextExtensions.h"
#include "engine/agle/kvAGLEVisualContext.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvImage.h"
#include "engine/gfx/kvPointSpriteExt.h"
#include "engine/gfx/kvVertexArray.h"
#include "tests/engine/agle/AgleFixture.h"

using namespace Zuz::Gfx;
using Zuz::Core::kvSmartPointer;
using Zuz::Math::kvVec2f;
using Zuz::Math::kvVec3f;
using Zuz::Math::kvVec4f;

namespace {

class RenderModes : public AgleTest {
protected:
    void SetUp() override {
        AgleTest::SetUp();
        openContext();
        pixelProjection(64, 64);
        _context->setCullFaceState(false);
        _context->setLightingState(false);
        _context->setDepthTestState(false);
        _context->setClearColor(kvVec4f(0, 0, 0, 1));
        _context->clearRenderDestination(KV_GFX_RENDER_BUFFER_BITS_COLOR);
    }
    // A rectangle [x0, x1] x [y0, y1] at depth z in one colour (0xAABBGGRR).
    void rect(float x0, float y0, float x1, float y1, float z, unsigned color) {
        kvSmartPointer<kvVertexArray> quad;
        quad.adopt(coloredArray({{x0, y0, z}, {x1, y0, z}, {x0, y1, z}, {x1, y1, z}}, color));
        _context->setVertexArray(quad);
        _context->draw(KV_GFX_DRAW_TRIANGLE_STRIP, 2, 0);
        _context->setVertexArray(nullptr);
    }
    int texture2x2(const std::vector<unsigned char>& rgba) {
        kvSmartPointer<kvImage> picture;
        picture.adopt(kvImage::_instantiateFromPool(nullptr));
        picture->load(rgba.data(), KV_GFX_TEXTURE_FORMAT_RGBA_8888_32, 2, 2);
        const int texture = _context->createTexture(2, 2, KV_GFX_TEXTURE_FORMAT_RGBA_8888_32,
                                                    KV_GFX_TEXTURE_SOURCE_IMAGE, KV_GFX_TEXTURE_MODE_NONE, 1);
        EXPECT_GE(texture, 0);
        EXPECT_TRUE(_context->setTextureSource(texture, picture));
        _context->setTextureMinificationFilter(texture, KV_GFX_TEXTURE_FILTER_NEAREST);
        _context->setTextureMagnificationFilter(texture, KV_GFX_TEXTURE_FILTER_NEAREST);
        return texture;
    }
};

} // namespace

TEST_F(RenderModes, BlendingFactorsAndEquations) {
    rect(0, 0, 64, 64, 0, 0xFF0000FFu); // red
    _context->setBlendingState(true);
    _context->setBlendingSourceDestination(KV_GFX_BLENDING_FUNCTION_SOURCE_ALPHA,
                                           KV_GFX_BLENDING_FUNCTION_ONE_MINUS_SOURCE_ALPHA);
    rect(0, 0, 32, 64, 0, 0x8000FF00u); // half-transparent green on the left
    // Alpha blends by the same factors: 128 * 0.5 + 255 * 0.5.
    EXPECT_TRUE(near(pixel(10, 10), {127, 128, 0, 191}, 2));
    EXPECT_TRUE(near(pixel(50, 10), {255, 0, 0, 255}));

    // Reverse subtraction: destination minus source.
    _context->setBlendingSourceDestination(KV_GFX_BLENDING_FUNCTION_ONE, KV_GFX_BLENDING_FUNCTION_ONE);
    _context->setBlendingEquation_AGLE(KV_GFX_BLENDING_EQUATION_REVERSE_SUBTRACT);
    rect(32, 0, 64, 64, 0, 0xFF000040u);
    EXPECT_TRUE(near(pixel(50, 10), {255 - 64, 0, 0, 0}, 1));
    _context->setBlendingEquation_AGLE(KV_GFX_BLENDING_EQUATION_MIN);
    rect(32, 0, 64, 64, 0, 0xFF202020u);
    EXPECT_TRUE(near(pixel(50, 10), {32, 0, 0, 0}, 1));
    _context->setBlendingEquation_AGLE(KV_GFX_BLENDING_EQUATION_ADD);

    // Blending off: the source replaces.
    _context->setBlendingState(false);
    rect(0, 0, 64, 64, 0, 0x80FF0000u);
    EXPECT_TRUE(near(pixel(10, 10), {0, 0, 255, 128}));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(RenderModes, DepthTestKeepsTheNearerSurfaceByItsFunction) {
    _context->setDepthTestState(true);
    _context->setDepthWriteState(true);
    _context->setDepthTestFunction(KV_GFX_DEPTH_TEST_FUNCTION_LESS);
    _context->setClearDepth(1.0f);
    _context->clearRenderDestination(KV_GFX_RENDER_BUFFER_BITS_COLOR | KV_GFX_RENDER_BUFFER_BITS_DEPTH);
    // The projection maps eye z 0.5 nearer than eye z -0.5.
    rect(0, 0, 64, 64, 0.5f, 0xFF0000FFu);
    rect(0, 0, 64, 64, -0.5f, 0xFF00FF00u);
    EXPECT_TRUE(near(pixel(20, 20), {255, 0, 0, 255}));
    _context->setDepthTestFunction(KV_GFX_DEPTH_TEST_FUNCTION_GREATER);
    rect(0, 0, 32, 64, -0.5f, 0xFF00FF00u);
    EXPECT_TRUE(near(pixel(20, 20), {0, 255, 0, 255}));
    EXPECT_TRUE(near(pixel(50, 20), {255, 0, 0, 255}));
    // With depth writes off, a nearer surface draws but leaves the depth.
    _context->setDepthTestFunction(KV_GFX_DEPTH_TEST_FUNCTION_LESS);
    _context->setDepthWriteState(false);
    rect(32, 0, 64, 64, 0.9f, 0xFFFF0000u);
    EXPECT_TRUE(near(pixel(50, 20), {0, 0, 255, 255}));
    _context->setDepthWriteState(true);
    rect(32, 0, 64, 64, 0.7f, 0xFFFFFFFFu);
    EXPECT_TRUE(near(pixel(50, 20), {255, 255, 255, 255}));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(RenderModes, StencilMasksALaterDraw) {
    _context->setClearStencil(0);
    _context->clearRenderDestination(KV_GFX_RENDER_BUFFER_BITS_STENCIL);
    _context->setStencilState(true);
    _context->setStencilWriteMask(0xFF);
    _context->setStencilReadMask(0xFF);
    // Mark the lower half without touching the colour.
    _context->setStencilFunc(KV_GFX_STENCIL_FUNCTION_ALWAYS);
    _context->setStencilRefVal(1);
    _context->setStencilOps(KV_GFX_STENCIL_OPERATION_KEEP, KV_GFX_STENCIL_OPERATION_KEEP,
                            KV_GFX_STENCIL_OPERATION_REPLACE);
    _context->setColorMask(false, false, false, false);
    rect(0, 0, 64, 32, 0, 0xFFFFFFFFu);
    _context->setColorMask(true, true, true, true);
    EXPECT_TRUE(near(pixel(20, 10), {0, 0, 0, 255}));

    _context->setStencilFunc(KV_GFX_STENCIL_FUNCTION_EQUAL);
    _context->setStencilOps(KV_GFX_STENCIL_OPERATION_KEEP, KV_GFX_STENCIL_OPERATION_KEEP,
                            KV_GFX_STENCIL_OPERATION_KEEP);
    rect(0, 0, 64, 64, 0, 0xFFFF0000u);
    EXPECT_TRUE(near(pixel(20, 10), {0, 0, 255, 255}));
    EXPECT_TRUE(near(pixel(20, 50), {0, 0, 0, 255}));
    _context->setStencilFunc(KV_GFX_STENCIL_FUNCTION_NOTEQUAL);
    rect(0, 0, 64, 64, 0, 0xFF00FF00u);
    EXPECT_TRUE(near(pixel(20, 10), {0, 0, 255, 255}));
    EXPECT_TRUE(near(pixel(20, 50), {0, 255, 0, 255}));
    _context->setStencilState(false);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(RenderModes, SecondTextureStageAddsToTheFirst) {
    const int red = texture2x2({255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255});
    // Green on the left column, black on the right.
    const int green = texture2x2({0, 255, 0, 255, 0, 0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 255});
    kvSmartPointer<kvVertexArray> quad;
    quad.adopt(kvVertexArray::_instantiateFromPool(nullptr));
    kvVertexFormat format(kvVertexFormat::kPosition | kvVertexFormat::kColor);
    format.setTextureCoordCount(2);
    quad->configure(format, 4, 0, _context);
    const kvVec3f corners[4] = {{0, 0, 0}, {64, 0, 0}, {0, 64, 0}, {64, 64, 0}};
    const kvVec2f uv[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (unsigned v = 0; v < 4; ++v) {
        quad->setPosition(v, corners[v]);
        quad->setColor(v, 0xFFFFFFFFu);
        quad->setTextureCoord(0, v, uv[v]);
        quad->setTextureCoord(1, v, uv[v]);
    }
    _context->setTextureStageState(0, true);
    _context->setTexture(red, 0);
    _context->setTextureStageFunc(0, KV_GFX_TEXTURE_FUNCTION_MODULATE);
    _context->setTextureStageState(1, true);
    _context->setTexture(green, 1);
    _context->setTextureStageCoordSource(1, KV_GFX_TEXTURE_COORD_SOURCE_VERTEX, 1);
    _context->setTextureStageFunc(1, KV_GFX_TEXTURE_FUNCTION_ADD);
    EXPECT_EQ(_context->getTextureStageFunc(1), KV_GFX_TEXTURE_FUNCTION_ADD);
    _context->setVertexArray(quad);
    _context->draw(KV_GFX_DRAW_TRIANGLE_STRIP, 2, 0);
    EXPECT_TRUE(near(pixel(10, 30), {255, 255, 0, 255}));
    EXPECT_TRUE(near(pixel(50, 30), {255, 0, 0, 255}));

    // Replace on the second stage shows its texels alone.
    _context->setTextureStageFunc(1, KV_GFX_TEXTURE_FUNCTION_REPLACE);
    _context->draw(KV_GFX_DRAW_TRIANGLE_STRIP, 2, 0);
    EXPECT_TRUE(near(pixel(10, 30), {0, 255, 0, 255}));
    EXPECT_TRUE(near(pixel(50, 30), {0, 0, 0, 255}));
    _context->setVertexArray(nullptr);
    _context->setTextureStageState(1, false);
    _context->setTextureStageState(0, false);
    _context->deleteTexture(green);
    _context->deleteTexture(red);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(RenderModes, HardwarePointSpritesCoverTheirSizeWithTextureAcross) {
    Zuz::Core::kvContextExt* ext = _context->getExt("kvPointSpriteExt");
    ASSERT_NE(ext, nullptr);
    ASSERT_TRUE(ext->isOfType(kvAGLEPointSpriteExt::getClassMetaSafe()));
    auto* sprites = static_cast<kvAGLEPointSpriteExt*>(ext);
    sprites->setSizeSpace(kvPointSpriteExt::KV_GFX_SPRITE_SIZE_SCREEN_COORDINATE);
    const kvVertexFormat format(kvVertexFormat::kPosition | kvVertexFormat::kColor);
    ASSERT_TRUE(sprites->isHardwareSpriteSupported(format));
    kvVertexFormat textured = format;
    textured.setTextureCoordCount(1);
    EXPECT_FALSE(sprites->isHardwareSpriteSupported(textured));

    kvSmartPointer<kvVertexArray> points;
    points.adopt(kvVertexArray::_instantiateFromPool(nullptr));
    ASSERT_GT(sprites->configure(points, format, 2, 0, nullptr), 0);
    EXPECT_NE(points->_usageFlags & KV_GFX_USAGE_POINT_SPRITES, 0u);
    sprites->setPosition(0, kvVec3f(16, 16, 0));
    sprites->setPosition(1, kvVec3f(48, 48, 0));
    sprites->setColor(0, 0xFFFFFFFFu);
    sprites->setColor(1, 0xFFFFFFFFu);
    kvVec3f back;
    sprites->getPosition(1, back);
    EXPECT_EQ(back, kvVec3f(48, 48, 0));

    // Red, green (lower row), blue, white: each sprite shows the whole
    // texture, so its four quarters differ.
    const int quarters = texture2x2({255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
    _context->setTextureStageState(0, true);
    _context->setTexture(quarters, 0);
    _context->setTextureStageFunc(0, KV_GFX_TEXTURE_FUNCTION_MODULATE);
    sprites->setSize(8);
    _context->setVertexArray(points);
    sprites->beginSpriteDraw();
    sprites->drawSprites(2, 0);
    sprites->endSpriteDraw();
    _context->setVertexArray(nullptr);
    EXPECT_EQ(glIsEnabled(GL_POINT_SPRITE_ARB), GL_FALSE);

    // The sprite's texture runs top to bottom in window space (t = 0 at the
    // top), so the image's first row shows in the upper half.
    const std::array<int, 4> upperLeft = pixel(14, 18);
    const std::array<int, 4> lowerRight = pixel(18, 14);
    EXPECT_TRUE(near(upperLeft, {255, 0, 0, 255}));
    EXPECT_TRUE(near(lowerRight, {255, 255, 255, 255}));
    EXPECT_TRUE(near(pixel(46, 50), upperLeft));
    EXPECT_TRUE(near(pixel(50, 46), lowerRight));
    // 8 pixels wide: nothing at 5 pixels from the centre.
    EXPECT_TRUE(near(pixel(16 + 5, 16), {0, 0, 0, 255}));
    EXPECT_TRUE(near(pixel(16 - 5, 16), {0, 0, 0, 255}));
    EXPECT_FALSE(near(pixel(16 + 3, 16 + 3), {0, 0, 0, 255}));
    _context->setTextureStageState(0, false);
    _context->deleteTexture(quarters);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
