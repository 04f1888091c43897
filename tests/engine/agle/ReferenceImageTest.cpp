// Whole images drawn through the render context compared against images
// made another way on the same rasteriser: the same scene sent as plain
// OpenGL calls, the fixed pipeline against an ARB vertex program, compressed
// textures made by ImageMagick, and a copy of the screen written as PNG and
// decoded by other tools.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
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
using Zuz::Math::kvMatrix44f;
using Zuz::Math::kvVec2f;
using Zuz::Math::kvVec3f;

namespace {

constexpr int kSize = 64;
using Image = std::vector<unsigned char>; // RGBA, rows bottom first

std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// A PAM picture for ImageMagick, rows top first: the four quadrants of a
// square in the given colours (top left, top right, bottom left, bottom right).
std::string writeQuadrantPam(const std::string& name, int size,
                             const std::array<std::array<int, 4>, 4>& colours) {
    std::string pam = "P7\nWIDTH " + std::to_string(size) + "\nHEIGHT " + std::to_string(size) +
                      "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const auto& c = colours[(y < size / 2 ? 0 : 2) + (x < size / 2 ? 0 : 1)];
            for (int k = 0; k < 4; ++k)
                pam += char(c[k]);
        }
    const std::string path = agleDataPath(name);
    std::ofstream(path, std::ios::binary) << pam;
    return path;
}

class ReferenceImages : public AgleTest {
protected:
    void SetUp() override {
        AgleTest::SetUp();
        openContext(kSize, kSize);
        _context->setCullFaceState(false);
        _context->setClearColor(kvVec4f(0.1f, 0.2f, 0.3f, 1.0f));
    }
    void clear() {
        _context->clearRenderDestination(KV_GFX_RENDER_BUFFER_BITS_COLOR | KV_GFX_RENDER_BUFFER_BITS_DEPTH);
    }
    Image grab() const {
        Image image(size_t(kSize) * kSize * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
        return image;
    }
    // A perspective view of a tilted scene.
    void perspectiveView() {
        kvMatrix44f projection, rotation, translation;
        projection.makePerspectiveProjection(-0.5f, 0.5f, -0.5f, 0.5f, 1.0f, 20.0f);
        rotation.makeRotationRadians(0.4f, 0.7f, 0.1f);
        translation.makeTranslation(kvVec3f(0.1f, -0.2f, -3.0f));
        _context->setMatrix(KV_GFX_MATRIX_STACK_PROJECTION, projection);
        kvMatrix44f modelView;
        modelView.multiply(rotation, translation);
        _context->setMatrix(KV_GFX_MATRIX_STACK_MODELVIEW, modelView);
    }
    // Two overlapping squares, the far one drawn last, corners coloured.
    struct Vertex {
        kvVec3f position;
        unsigned colour; // 0xAABBGGRR
    };
    static const std::vector<Vertex>& scene() {
        static const std::vector<Vertex> vertices = {
            {{-1.0f, -1.0f, 0.5f}, 0xFF0000FFu},  {{1.0f, -1.0f, 0.5f}, 0xFF00FF00u},
            {{-1.0f, 1.0f, 0.5f}, 0xFFFF0000u},   {{1.0f, 1.0f, 0.5f}, 0xFFFFFFFFu},
            {{-0.3f, -1.6f, -0.5f}, 0xFF00FFFFu}, {{1.7f, -1.6f, -0.5f}, 0xFFFF00FFu},
            {{-0.3f, 0.4f, -0.5f}, 0xFFFFFF00u},  {{1.7f, 0.4f, -0.5f}, 0xFF404040u}};
        return vertices;
    }
    kvVertexArray* sceneArray() {
        std::vector<kvVec3f> positions;
        for (const Vertex& v : scene())
            positions.push_back(v.position);
        kvVertexArray* array = coloredArray(positions, 0);
        for (unsigned v = 0; v < scene().size(); ++v)
            array->setColor(v, scene()[v].colour);
        return array;
    }
    void drawScene(kvVertexArray* array) {
        _context->setVertexArray(array);
        _context->draw(KV_GFX_DRAW_TRIANGLE_STRIP, 2, 0);
        _context->draw(KV_GFX_DRAW_TRIANGLE_STRIP, 2, 4);
        _context->setVertexArray(nullptr);
    }
};

// The largest difference of any channel of any pixel.
int largestDifference(const Image& a, const Image& b) {
    int largest = a.size() == b.size() ? 0 : 256;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
    return largest;
}

// How many pixels differ from the clear colour: guards against two blank
// images comparing equal.
int coveredPixels(const Image& image) {
    int covered = 0;
    for (size_t i = 0; i < image.size(); i += 4)
        if (std::abs(int(image[i]) - 26) > 2 || std::abs(int(image[i + 1]) - 51) > 2 ||
            std::abs(int(image[i + 2]) - 77) > 2)
            ++covered;
    return covered;
}

} // namespace

TEST_F(ReferenceImages, SceneThroughTheContextEqualsTheSameScenePlainOpenGL) {
    perspectiveView();
    _context->setDepthTestState(true);
    kvSmartPointer<kvVertexArray> array;
    array.adopt(sceneArray());
    clear();
    drawScene(array);
    const Image viaContext = grab();
    ASSERT_GT(coveredPixels(viaContext), kSize * kSize / 4);

    // The same vertices, one at a time, with the matrices the context loaded.
    clear();
    for (int strip = 0; strip < 2; ++strip) {
        glBegin(GL_TRIANGLE_STRIP);
        for (int v = 0; v < 4; ++v) {
            const Vertex& vertex = scene()[size_t(strip * 4 + v)];
            glColor4ub(GLubyte(vertex.colour), GLubyte(vertex.colour >> 8), GLubyte(vertex.colour >> 16),
                       GLubyte(vertex.colour >> 24));
            glVertex3f(vertex.position.x, vertex.position.y, vertex.position.z);
        }
        glEnd();
    }
    const Image plain = grab();
    EXPECT_LE(largestDifference(viaContext, plain), 1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ReferenceImages, ArbVertexProgramDrawsTheFixedPipelinesImage) {
    perspectiveView();
    _context->setDepthTestState(true);
    kvSmartPointer<kvVertexArray> array;
    array.adopt(sceneArray());
    clear();
    drawScene(array);
    const Image fixed = grab();
    ASSERT_GT(coveredPixels(fixed), kSize * kSize / 4);

    const int handle = createModelViewProjectionProgram();
    ASSERT_GE(handle, 0);
    _context->setVertexPipelineMode(KV_GFX_VERTEX_PIPELINE_MODE_SHADER);
    _context->setVertexShader_AGLE(handle);
    clear();
    drawScene(array);
    const Image programmed = grab();
    EXPECT_LE(largestDifference(fixed, programmed), 1);
    _context->setVertexPipelineMode(KV_GFX_VERTEX_PIPELINE_MODE_DEFAULT);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Compressed textures made by ImageMagick: the top-left quadrant of the file
// must land at the top left of the screen.
TEST_F(ReferenceImages, CompressedTexturesFromImageMagickDrawTheRightWayUp) {
    struct Case {
        const char* compression;
        KV_GFX_TEXTURE_FORMAT format;
        int bottomRightAlpha;
    };
    const Case cases[] = {{"dxt1", KV_GFX_TEXTURE_FORMAT_RGBA_DXT1, 255},
                          {"dxt5", KV_GFX_TEXTURE_FORMAT_RGBA_DXT5, 128}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.compression);
        const std::array<std::array<int, 4>, 4> colours = {
            {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, c.bottomRightAlpha}}};
        const std::string source = writeQuadrantPam(std::string(c.compression) + ".pam", 16, colours);
        const std::string target = agleDataPath(std::string(c.compression) + ".dds");
        ASSERT_EQ(zz::test::runProgram({ZZ_CONVERT, source, "-define",
                                        std::string("dds:compression=") + c.compression, "-define",
                                        "dds:mipmaps=0", "DDS:" + target})
                      .status,
                  0);
        kvSmartPointer<kvImage> picture;
        picture.adopt(kvImage::_instantiateFromPool(nullptr));
        ASSERT_TRUE(picture->load(target.c_str()));
        ASSERT_EQ(picture->getPixelFormat(), c.format);
        const int texture = _context->createTexture(16, 16, c.format, KV_GFX_TEXTURE_SOURCE_IMAGE,
                                                    KV_GFX_TEXTURE_MODE_NONE, 1);
        ASSERT_GE(texture, 0);
        ASSERT_TRUE(_context->setTextureSource(texture, picture));
        _context->setTextureMinificationFilter(texture, KV_GFX_TEXTURE_FILTER_NEAREST);
        _context->setTextureMagnificationFilter(texture, KV_GFX_TEXTURE_FILTER_NEAREST);
        _context->setTextureStageState(0, true);
        _context->setTexture(texture, 0);
        _context->setTextureStageFunc(0, Zuz::Gfx::KV_GFX_TEXTURE_FUNCTION_REPLACE);
        pixelProjection(kSize, kSize);
        _context->setDepthTestState(false);
        kvSmartPointer<kvVertexArray> quad;
        quad.adopt(kvVertexArray::_instantiateFromPool(nullptr));
        kvVertexFormat format(kvVertexFormat::kPosition | kvVertexFormat::kColor);
        format.setTextureCoordCount(1);
        quad->configure(format, 4, 0, _context);
        const kvVec3f corners[4] = {{0, 0, 0}, {kSize, 0, 0}, {0, kSize, 0}, {kSize, kSize, 0}};
        const kvVec2f uv[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (unsigned v = 0; v < 4; ++v) {
            quad->setPosition(v, corners[v]);
            quad->setColor(v, 0xFFFFFFFFu);
            quad->setTextureCoord(0, v, uv[v]);
        }
        clear();
        _context->setVertexArray(quad);
        _context->draw(KV_GFX_DRAW_TRIANGLE_STRIP, 2, 0);
        _context->setVertexArray(nullptr);
        // OpenGL rows count from the bottom.
        EXPECT_TRUE(near(pixel(16, 48), colours[0], 4)) << pixel(16, 48)[0];
        EXPECT_TRUE(near(pixel(48, 48), colours[1], 4));
        EXPECT_TRUE(near(pixel(16, 16), colours[2], 4));
        EXPECT_TRUE(near(pixel(48, 16), colours[3], 4));
        _context->setTextureStageState(0, false);
        _context->deleteTexture(texture);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(ReferenceImages, ScreenCopyWrittenAsPngPassesPngcheckAndDecodesToTheScreen) {
    perspectiveView();
    _context->setDepthTestState(true);
    kvSmartPointer<kvVertexArray> array;
    array.adopt(sceneArray());
    clear();
    drawScene(array);
    const Image screen = grab();

    kvSmartPointer<kvImage> copy;
    copy.adopt(kvImage::_instantiateFromPool(nullptr));
    ASSERT_TRUE(_context->copyRenderDestinationToMemory(_context->getCurrentRenderDestination(), copy, 0, 0,
                                                        kSize, kSize));
    const std::string path = agleDataPath("screen.png");
    std::filesystem::remove(path);
    ASSERT_TRUE(copy->saveAsPNG(path.c_str()));
    const zz::test::RunResult check = zz::test::runProgram({ZZ_PNGCHECK, "-v", path});
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_NE(check.output.find("64 x 64"), std::string::npos) << check.output;

    // ImageMagick's decoding, rows top first, against the screen's rows.
    const std::string raw = agleDataPath("screen.rgba");
    ASSERT_EQ(zz::test::runProgram({ZZ_CONVERT, path, "-depth", "8", "RGBA:" + raw}).status, 0);
    const std::vector<unsigned char> decoded = readFile(raw);
    ASSERT_EQ(decoded.size(), screen.size());
    Image flipped(screen.size());
    const size_t row = size_t(kSize) * 4;
    for (int y = 0; y < kSize; ++y)
        std::copy_n(screen.begin() + std::ptrdiff_t(size_t(y) * row), row,
                    flipped.begin() + std::ptrdiff_t(size_t(kSize - 1 - y) * row));
    EXPECT_EQ(largestDifference(decoded, flipped), 0);
}
