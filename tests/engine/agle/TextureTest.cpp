// Textures, texture destinations, copies and programs on the software
// rasteriser, checked by the pixels they produce.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/agle/kvAGLEShaders.h"
#include "engine/agle/kvAGLEVisualContext.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvCustomState.h"
#include "engine/gfx/kvImage.h"
#include "engine/gfx/kvVertexArray.h"
#include "tests/engine/agle/AgleFixture.h"
#include "tests/support/Programs.h"

using namespace Zuz::Gfx;
using Zuz::Core::kvSmartPointer;
using Zuz::Math::kvVec2f;
using Zuz::Math::kvVec3f;

namespace {

class Textures : public AgleTest {
protected:
    void SetUp() override {
        AgleTest::SetUp();
        openContext();
        pixelProjection(64, 64);
        _context->setDepthTestState(false);
        _context->setCullFaceState(false);
        _context->setClearColor(kvVec4f(0, 0, 0, 1));
        _context->clearRenderDestination(KV_GFX_RENDER_BUFFER_BITS_COLOR);
    }
    // A quad over the whole destination with texture coordinates 0..1.
    kvVertexArray* texturedQuad() {
        kvVertexArray* quad = kvVertexArray::_instantiateFromPool(nullptr);
        kvVertexFormat format(kvVertexFormat::kPosition | kvVertexFormat::kColor);
        format.setTextureCoordCount(1);
        quad->configure(format, 4, 0, _context);
        const kvVec3f corners[4] = {{0, 0, 0}, {64, 0, 0}, {0, 64, 0}, {64, 64, 0}};
        const kvVec2f uv[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (unsigned v = 0; v < 4; ++v) {
            quad->setPosition(v, corners[v]);
            quad->setColor(v, 0xFFFFFFFFu);
            quad->setTextureCoord(0, v, uv[v]);
        }
        return quad;
    }
    void drawQuad(kvVertexArray* quad) {
        _context->setVertexArray(quad);
        _context->draw(KV_GFX_DRAW_TRIANGLE_STRIP, 2, 0);
        _context->setVertexArray(nullptr);
    }
    kvImage* image(const std::vector<unsigned char>& rgba, int width, int height) {
        kvImage* made = kvImage::_instantiateFromPool(nullptr);
        made->load(rgba.data(), KV_GFX_TEXTURE_FORMAT_RGBA_8888_32, width, height);
        return made;
    }
};

} // namespace

TEST_F(Textures, ImageTextureModulatedByVertexColourAndSampledNearest) {
    // 2 x 2: red, green (bottom row), blue, white (top row).
    kvSmartPointer<kvImage> picture;
    picture.adopt(image({255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}, 2, 2));
    const int texture = _context->createTexture(2, 2, KV_GFX_TEXTURE_FORMAT_RGBA_8888_32,
                                                KV_GFX_TEXTURE_SOURCE_IMAGE, KV_GFX_TEXTURE_MODE_NONE, 1);
    ASSERT_EQ(texture, 63); // a fresh table hands out its highest slot first
    ASSERT_TRUE(_context->setTextureSource(texture, picture));
    EXPECT_EQ(_context->getTextureImage(texture), picture.get());
    _context->setTextureStageState(0, true);
    ASSERT_TRUE(_context->setTexture(texture, 0));
    EXPECT_GT(_context->getTextureID_AGLE(texture), 0);
    _context->setTextureStageFunc(0, Zuz::Gfx::KV_GFX_TEXTURE_FUNCTION_MODULATE);
    kvSmartPointer<kvVertexArray> quad;
    quad.adopt(texturedQuad());
    drawQuad(quad);
    EXPECT_TRUE(near(pixel(10, 10), {255, 0, 0, 255}));
    EXPECT_TRUE(near(pixel(50, 10), {0, 255, 0, 255}));
    EXPECT_TRUE(near(pixel(10, 50), {0, 0, 255, 255}));
    EXPECT_TRUE(near(pixel(50, 50), {255, 255, 255, 255}));

    // Vertex colour half grey modulates the texels.
    for (unsigned v = 0; v < 4; ++v)
        quad->setColor(v, 0xFF808080u);
    drawQuad(quad);
    EXPECT_TRUE(near(pixel(50, 50), {128, 128, 128, 255}, 2));

    // A stage switched off leaves the plain vertex colour.
    _context->setTextureStageState(0, false);
    drawQuad(quad);
    EXPECT_TRUE(near(pixel(10, 10), {128, 128, 128, 255}, 2));
    _context->deleteTexture(texture);
    EXPECT_EQ(_context->getCurrentTexture(0), -1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Textures, CompressedDxt1FromImageMagickDraws) {
    // Left half red, right half blue, 8 x 8.
    std::string pam = "P7\nWIDTH 8\nHEIGHT 8\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            pam += x < 4 ? std::string("\xff\x00\x00\xff", 4) : std::string("\x00\x00\xff\xff", 4);
    const std::string source = agleDataPath("halves.pam"), target = agleDataPath("halves.dds");
    std::ofstream(source, std::ios::binary) << pam;
    ASSERT_EQ(zz::test::runProgram({ZZ_CONVERT, source, "-define", "dds:compression=dxt1", "-define",
                                    "dds:mipmaps=0", "DDS:" + target})
                  .status,
              0);
    kvSmartPointer<kvImage> picture;
    picture.adopt(kvImage::_instantiateFromPool(nullptr));
    ASSERT_TRUE(picture->load(target.c_str()));
    ASSERT_EQ(picture->getPixelFormat(), KV_GFX_TEXTURE_FORMAT_RGBA_DXT1);
    const int texture =
        _context->createTexture(8, 8, KV_GFX_TEXTURE_FORMAT_RGBA_DXT1, KV_GFX_TEXTURE_SOURCE_IMAGE,
                                KV_GFX_TEXTURE_MODE_AUTO_GENERATE_MIPMAPS, 1);
    ASSERT_TRUE(_context->setTextureSource(texture, picture));
    _context->setTextureStageState(0, true);
    _context->setTexture(texture, 0);
    // A compressed image gets no generated levels.
    EXPECT_EQ(_context->getTextureMinificationFilter(texture), KV_GFX_TEXTURE_FILTER_LINEAR);
    _context->setTextureMinificationFilter(texture, KV_GFX_TEXTURE_FILTER_NEAREST);
    _context->setTextureMagnificationFilter(texture, KV_GFX_TEXTURE_FILTER_NEAREST);
    _context->setTextureStageFunc(0, Zuz::Gfx::KV_GFX_TEXTURE_FUNCTION_REPLACE);
    kvSmartPointer<kvVertexArray> quad;
    quad.adopt(texturedQuad());
    drawQuad(quad);
    EXPECT_TRUE(near(pixel(10, 30), {255, 0, 0, 255}, 8));
    EXPECT_TRUE(near(pixel(54, 30), {0, 0, 255, 255}, 8));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Textures, TextureDestinationRendersIntoATextureThatIsDrawnAfterwards) {
    kvRenderDestinationFormat format;
    format._type = KV_GFX_RENDERDESTINATION_TEXTURE;
    format._width = 32;
    format._height = 32;
    format._depthBits = 24;
    format._pixelAspectRatio = 1.0f;
    const int window = _context->getCurrentRenderDestination();
    const int target = _context->createRenderDestination(&format);
    ASSERT_GE(target, 0);
    EXPECT_EQ(_context->getCurrentRenderDestination(), window);
    int colorTexture = -1, depthTexture = -1;
    ::testing::internal::CaptureStdout();
    _context->setRenderDestination_AGLE(target, &colorTexture, &depthTexture, KV_GFX_BUFFER_SELECT(0));
    const std::string built = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(built, "internalCreate called from makeCurrent !\n");
    ASSERT_GE(colorTexture, 0);
    ASSERT_GE(depthTexture, 0);
    EXPECT_EQ(_context->getCurrentRenderDestination(), target);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 32); // clamped to the texture destination
    _context->setClearColor(kvVec4f(0, 1, 0, 1));
    _context->clearRenderDestination(KV_GFX_RENDER_BUFFER_BITS_COLOR | KV_GFX_RENDER_BUFFER_BITS_DEPTH);
    EXPECT_TRUE(near(pixel(5, 5), {0, 255, 0, 255}));

    // The render layer reads the destination back into memory.
    kvSmartPointer<kvImage> copy;
    copy.adopt(kvImage::_instantiateFromPool(nullptr));
    copy->setPixelFormat(KV_GFX_TEXTURE_FORMAT_RGBA_2222_8);
    ASSERT_TRUE(_context->copyRenderDestinationToMemory(target, copy, 0, 0, 32, 32));
    EXPECT_EQ(copy->getPixelFormat(), KV_GFX_TEXTURE_FORMAT_RGBA_8888_32);
    const unsigned char* texel = copy->getPixel(3, 3);
    EXPECT_EQ((std::array<int, 4>{texel[0], texel[1], texel[2], texel[3]}),
              (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_FALSE(_context->copyRenderDestinationToMemory(target, copy, 1, 0, 32, 32));

    ::testing::internal::CaptureStdout();
    _context->setRenderDestination(window, KV_GFX_BUFFER_SELECT(0));
    _context->setRenderDestination_AGLE(target, &colorTexture, &depthTexture, KV_GFX_BUFFER_SELECT(0));
    _context->setRenderDestination(window, KV_GFX_BUFFER_SELECT(0));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), ""); // built once
    _context->setClearColor(kvVec4f(0, 0, 0, 1));
    _context->clearRenderDestination(KV_GFX_RENDER_BUFFER_BITS_COLOR);
    _context->setTextureStageState(0, true);
    _context->setTexture(colorTexture, 0);
    _context->setTextureStageFunc(0, Zuz::Gfx::KV_GFX_TEXTURE_FUNCTION_REPLACE);
    kvSmartPointer<kvVertexArray> quad;
    quad.adopt(texturedQuad());
    drawQuad(quad);
    EXPECT_TRUE(near(pixel(32, 32), {0, 255, 0, 255}));
    _context->setTextureStageState(0, false);
    _context->deleteRenderDestination(target); // deletes the textures it made
    EXPECT_EQ(_context->getTextureID_AGLE(colorTexture), -1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Textures, CopyIntoTextureRefusesImageSourcesAndRectanglesOutside) {
    const int image = _context->createTexture(16, 16, KV_GFX_TEXTURE_FORMAT_RGBA_8888_32,
                                              KV_GFX_TEXTURE_SOURCE_IMAGE, KV_GFX_TEXTURE_MODE_NONE, 1);
    const int buffer = _context->createTexture(16, 16, KV_GFX_TEXTURE_FORMAT_RGB_888_24,
                                               KV_GFX_TEXTURE_SOURCE_BUFFER, KV_GFX_TEXTURE_MODE_NONE, 1);
    const int window = _context->getCurrentRenderDestination();
    EXPECT_FALSE(_context->copyRenderDestinationToTexture(window, image, 0, 0, 16, 16, 0, 0));
    EXPECT_FALSE(_context->copyRenderDestinationToTexture(window, buffer, 49, 0, 16, 16, 0, 0));
    _context->setClearColor(kvVec4f(1, 0, 1, 1));
    _context->clearRenderDestination(KV_GFX_RENDER_BUFFER_BITS_COLOR);
    EXPECT_TRUE(_context->copyRenderDestinationToTexture(window, buffer, 0, 0, 16, 16, 0, 0));
    // The copy landed in the texture: draw it back.
    _context->setClearColor(kvVec4f(0, 0, 0, 1));
    _context->clearRenderDestination(KV_GFX_RENDER_BUFFER_BITS_COLOR);
    _context->setTextureStageState(0, true);
    _context->setTexture(buffer, 0);
    _context->setTextureStageFunc(0, Zuz::Gfx::KV_GFX_TEXTURE_FUNCTION_REPLACE);
    kvSmartPointer<kvVertexArray> quad;
    quad.adopt(texturedQuad());
    drawQuad(quad);
    EXPECT_TRUE(near(pixel(20, 20), {255, 0, 255, 255}));
}

TEST_F(Textures, ArbFragmentProgramTakesItsConstantFromALocalParameter) {
    const char* program = "!!ARBfp1.0\nMOV result.color, program.local[0];\nEND\n";
    const int handle = _context->createPixelShader_AGLE(program, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(_context->createPixelShader_AGLE("!!ARBfp1.0\nthis is not a program\nEND\n", nullptr, nullptr,
                                               nullptr, nullptr, nullptr),
              -1);
    // "//!Cg" only counts at the start; inside an ARB comment the text is an
    // (empty but valid) ARB program. At the start it asks for the Cg
    // compiler, which this machine does not have.
    EXPECT_GE(_context->createPixelShader_AGLE("!!ARBfp1.0\n#//!Cg\nEND\n", nullptr, nullptr, nullptr,
                                               nullptr, nullptr),
              0);
    EXPECT_EQ(_context->createPixelShader_AGLE("//!Cg\nfloat4 main() : COLOR { return 1; }\n", nullptr,
                                               nullptr, nullptr, nullptr, nullptr),
              -1);
    Shader* shader = _context->pixelShader(handle);
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->getShaderType(), 1);
    ASSERT_NE(shader->getSamplerList(), nullptr); // the standard sampler list
    const kvVec4f orange(1.0f, 0.5f, 0.0f, 1.0f);
    shader->setShaderConstantVectors(0, 0, 1, &orange);
    _context->setPixelPipelineMode(KV_GFX_PIXEL_PIPELINE_MODE_SHADER);
    _context->setPixelShader_AGLE(handle);
    kvSmartPointer<kvVertexArray> quad;
    quad.adopt(coloredArray({{0, 0, 0}, {64, 0, 0}, {0, 64, 0}, {64, 64, 0}}, 0xFFFFFFFFu));
    _context->setVertexArray(quad);
    _context->draw(KV_GFX_DRAW_TRIANGLE_STRIP, 2, 0);
    EXPECT_TRUE(near(pixel(32, 32), {255, 128, 0, 255}, 2));
    EXPECT_EQ(_context->_internalPixelShaderHandle, handle);
    // Back to the fixed pipeline: the next draw unbinds the program.
    _context->setPixelPipelineMode(KV_GFX_PIXEL_PIPELINE_MODE_DEFAULT);
    _context->draw(KV_GFX_DRAW_TRIANGLE_STRIP, 2, 0);
    EXPECT_TRUE(near(pixel(32, 32), {255, 255, 255, 255}));
    EXPECT_EQ(_context->_internalPixelShaderHandle, -1);
    _context->setPixelPipelineMode(KV_GFX_PIXEL_PIPELINE_MODE_DX_FIXED_FUNCTION); // ignored
    EXPECT_EQ(_context->getPixelPipelineMode(), KV_GFX_PIXEL_PIPELINE_MODE_DEFAULT);
    _context->deletePixelShader_AGLE(handle);
    EXPECT_EQ(_context->pixelShader(handle), nullptr);
    _context->setVertexArray(nullptr);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Textures, ArbVertexProgramWithMatrixConstantsFromRenderState) {
    // The position is transformed by the model-view-projection matrix the
    // context hands over as four local parameters (rows of its transpose).
    const int handle = createModelViewProjectionProgram();
    ASSERT_GE(handle, 0);
    _context->setVertexPipelineMode(KV_GFX_VERTEX_PIPELINE_MODE_SHADER);
    _context->setVertexShader_AGLE(handle);
    kvSmartPointer<kvVertexArray> left;
    left.adopt(coloredArray({{0, 0, 0}, {32, 0, 0}, {0, 64, 0}, {32, 64, 0}}, 0xFF00FF00u));
    _context->setVertexArray(left);
    _context->draw(KV_GFX_DRAW_TRIANGLE_STRIP, 2, 0);
    EXPECT_TRUE(near(pixel(10, 10), {0, 255, 0, 255}));
    EXPECT_TRUE(near(pixel(50, 10), {0, 0, 0, 255}));
    _context->setVertexPipelineMode(KV_GFX_VERTEX_PIPELINE_MODE_DEFAULT);
    _context->draw(KV_GFX_DRAW_TRIANGLE_STRIP, 2, 0);
    EXPECT_EQ(_context->_internalVertexShaderHandle, -1);
    _context->setVertexArray(nullptr);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
