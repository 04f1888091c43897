// Drawing, shader and cube-texture attributes on the OpenGL back end (Mesa,
// offscreen): the back end's counters after a strip geometry, programs made
// once and bound, and a cube map from six faces.

#include <GL/gl.h>
#include <GL/glext.h>

#include "AttrTestSupport.h"
#include "engine/agle/kvAGLERecords.h"
#include "engine/attrs/kvGeometryAttr.h"
#include "engine/attrs/kvGeometryAttr2.h"
#include "engine/attrs/kvPatchAttr.h"
#include "engine/attrs/kvShaderAttrs.h"
#include "engine/attrs/kvTextureCubeAttr.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvImage.h"
#include "tests/engine/agle/AgleFixture.h"

using namespace Zuz;
using namespace Zuz::Attrs;
using namespace Zuz::Core;
using namespace Zuz::Gfx;
using Zuz::Math::kvVec3f;

namespace {

class AttrAgleDrawTest : public AgleTest {
protected:
    void SetUp() override {
        AgleTest::SetUp();
        libKVAttrs_arkRegister();
        openContext(32, 32);
    }
};

TEST_F(AttrAgleDrawTest, TwoStripsRaiseTheCountersOfTwoGlDraws) {
    std::vector<kvVec3f> positions;
    for (int i = 0; i < 9; ++i)
        positions.emplace_back(float(i % 2), float(i / 2), 0.0f);
    kvSmartPointer<kvGeometryAttr1_5> strips;
    strips.adopt(kvGeometryAttr1_5::_instantiate());
    strips->_vertexArray = coloredArray(positions, 0xFFFFFFFFu);
    ASSERT_NE(strips->_vertexArray, nullptr);
    strips->configurePrimitive(KV_GFX_DRAW_TRIANGLE_STRIP, 2, 0);
    strips->setPrimitiveLength(0, 5);
    strips->setPrimitiveLength(1, 4);

    const int64_t vertices = gStatVertexCount, triangles = gStatMeshCount, draws = gStatDrawCallCount;
    strips->apply(_context);
    // One multiple draw sends each strip as its own GL draw: 5 + 4 vertices,
    // 3 + 2 triangles, 2 draw calls.
    EXPECT_EQ(gStatVertexCount - vertices, 9);
    EXPECT_EQ(gStatMeshCount - triangles, 5);
    EXPECT_EQ(gStatDrawCallCount - draws, 2);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// This back end offers no render lists: a set asking for one draws its
// geometries directly from the first apply on.
TEST_F(AttrAgleDrawTest, GeometrySetDrawsDirectlyWithoutRenderLists) {
    kvSmartPointer<kvGeometrySetAttr> set;
    set.adopt(kvGeometrySetAttr::_instantiate());
    set->_geometryAttrList = kvGeometryAttrList::_instantiate();
    set->_renderListState = kvGeometrySetAttr::USE_RENDER_LIST;
    for (unsigned n : {3u, 6u}) {
        kvGeometryAttr1_5* g = kvGeometryAttr1_5::_instantiate();
        g->_vertexArray = coloredArray(std::vector<kvVec3f>(n, kvVec3f(1, 1, 0)), 0xFFFFFFFFu);
        g->configurePrimitive(KV_GFX_DRAW_TRIANGLES, n / 3, 0);
        set->_geometryAttrList->append(g);
        g->release();
    }
    const int64_t vertices = gStatVertexCount, draws = gStatDrawCallCount;
    set->apply(_context);
    EXPECT_EQ(set->_renderListState, kvGeometrySetAttr::IMMEDIATE);
    EXPECT_EQ(set->_renderListHandle, -1);
    EXPECT_EQ(gStatVertexCount - vertices, 9);
    EXPECT_EQ(gStatDrawCallCount - draws, 2);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

constexpr const char* kVertexProgram = "!!ARBvp1.0\nMOV result.position, vertex.position;\nEND\n";
constexpr const char* kPixelProgram = "!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n";

TEST_F(AttrAgleDrawTest, VertexShaderWithoutTextMakesNoProgram) {
    kvSmartPointer<kvVertexShaderAttr> shader;
    shader.adopt(kvVertexShaderAttr::_instantiate());
    EXPECT_STREQ(shader->_entryPoint.get(), "main");
    kvSmartPointer<kvVertexShaderBindAttr> bind;
    bind.adopt(kvVertexShaderBindAttr::_instantiate());
    kvSmartPointerAssign(bind->_vertexShader, shader.get());
    bind->apply(_context);
    EXPECT_EQ(shader->_vertexShaderHandle, -1);
    EXPECT_EQ(shader->_visualContext, nullptr);
    EXPECT_EQ(_context->getVertexShader_AGLE(), -1);
}

TEST_F(AttrAgleDrawTest, BindCreatesTheProgramOnceAndMakesItCurrent) {
    kvSmartPointer<kvVertexShaderAttr> shader;
    shader.adopt(kvVertexShaderAttr::_instantiate());
    shader->_textDefinition.set(kVertexProgram);
    kvSmartPointer<kvVertexShaderBindAttr> bind;
    bind.adopt(kvVertexShaderBindAttr::_instantiate());
    kvSmartPointerAssign(bind->_vertexShader, shader.get());

    bind->apply(_context);
    const int handle = shader->_vertexShaderHandle;
    ASSERT_GE(handle, 0);
    EXPECT_EQ(shader->_visualContext, _context);
    EXPECT_EQ(_context->getVertexShader_AGLE(), handle);
    _context->setVertexShader_AGLE(-1);
    bind->apply(_context);
    EXPECT_EQ(shader->_vertexShaderHandle, handle); // not made again
    EXPECT_EQ(_context->getVertexShader_AGLE(), handle);

    // Reset gives the program back; the next use makes one from the text.
    shader->reset();
    EXPECT_EQ(shader->_vertexShaderHandle, -1);
    EXPECT_EQ(shader->_visualContext, nullptr);
    EXPECT_EQ(_context->getVertexShader_AGLE(), -1);
    shader->apply(_context);
    EXPECT_GE(shader->_vertexShaderHandle, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(AttrAgleDrawTest, PixelShaderBindAndRelease) {
    kvSmartPointer<kvPixelShaderAttr> shader;
    shader.adopt(kvPixelShaderAttr::_instantiate());
    shader->_textDefinition.set(kPixelProgram);
    kvSmartPointer<kvPixelShaderBindAttr> bind;
    bind.adopt(kvPixelShaderBindAttr::_instantiate());
    kvSmartPointerAssign(bind->_pixelShader, shader.get());
    bind->apply(_context);
    const int handle = shader->_iHandle;
    ASSERT_GE(handle, 0);
    EXPECT_EQ(shader->_visualContext, _context);
    EXPECT_EQ(_context->getPixelShader_AGLE(), handle);
    bind->apply(_context);
    EXPECT_EQ(shader->_iHandle, handle);

    // A program that does not build leaves the current one as it was.
    kvSmartPointer<kvPixelShaderAttr> broken;
    broken.adopt(kvPixelShaderAttr::_instantiate());
    broken->_textDefinition.set("!!ARBfp1.0\nthis is not a program\nEND\n");
    kvSmartPointerAssign(bind->_pixelShader, broken.get());
    bind->apply(_context);
    EXPECT_EQ(broken->_iHandle, -1);
    EXPECT_EQ(_context->getPixelShader_AGLE(), handle);

    shader->reset();
    EXPECT_EQ(shader->_iHandle, -1);
    EXPECT_EQ(_context->getPixelShader_AGLE(), -1);
}

TEST_F(AttrAgleDrawTest, PipelineModesReachTheContext) {
    kvSmartPointer<kvPixelPipelineModeAttr> pixel;
    pixel.adopt(kvPixelPipelineModeAttr::_instantiate());
    pixel->_pipelineMode = KV_GFX_PIXEL_PIPELINE_MODE_SHADER;
    pixel->apply(_context);
    EXPECT_EQ(int(_context->getPixelPipelineMode()), 2);
    kvSmartPointer<kvVertexPipelineModeAttr> vertex;
    vertex.adopt(kvVertexPipelineModeAttr::_instantiate());
    vertex->_mode = KV_GFX_VERTEX_PIPELINE_MODE_SHADER;
    vertex->apply(_context);
    EXPECT_EQ(int(_context->getVertexPipelineMode()), 1);
}

TEST_F(AttrAgleDrawTest, SixFacesMakeACubeMap) {
    std::vector<unsigned char> rgba(4 * 4 * 4, 0x80);
    kvSmartPointer<kvTextureCubeAttr> cube;
    cube.adopt(kvTextureCubeAttr::_instantiate());
    for (kvImage*& face : cube->_cubeImage) {
        face = kvImage::_instantiateFromPool(nullptr);
        face->load(rgba.data(), KV_GFX_TEXTURE_FORMAT_RGBA_8888_32, 4, 4);
    }
    cube->apply(_context);
    EXPECT_EQ(cube->_applyType, kvTextureCubeAttr::CUBE_MAP);
    ASSERT_GE(cube->_texId, 0);
    EXPECT_EQ(cube->_vc, _context);
    const int id = cube->_texId;
    cube->apply(_context); // exists: only filters and wrapping
    EXPECT_EQ(cube->_texId, id);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    cube->reset();
    EXPECT_EQ(cube->_texId, -1);
    EXPECT_EQ(cube->_applyType, kvTextureCubeAttr::CUBE_MAP); // the choice is kept
}

TEST_F(AttrAgleDrawTest, DiscardingOriginalImagesKeepsTheirDescription) {
    std::vector<unsigned char> rgba(4 * 4 * 4, 0x80);
    kvSmartPointer<kvImage> picture;
    picture.adopt(kvImage::_instantiateFromPool(nullptr));
    picture->load(rgba.data(), KV_GFX_TEXTURE_FORMAT_RGBA_8888_32, 4, 4);
    picture->setName("maps/grass.png");
    kvSmartPointer<kvTextureAttr> texture;
    texture.adopt(kvTextureAttr::_instantiate());
    texture->setImage(picture.get(), 0);
    const bool before = gDiscardOriginalTextureImages;
    gDiscardOriginalTextureImages = true;
    texture->apply(_context);
    gDiscardOriginalTextureImages = before;
    ASSERT_GE(texture->_texId, 0);
    kvImage* kept = texture->getImage(0);
    ASSERT_NE(kept, nullptr);
    EXPECT_NE(kept, picture.get());
    EXPECT_EQ(kept->_px, 4u);
    EXPECT_EQ(kept->_py, 4u);
    EXPECT_EQ(kept->_pfmt, picture->_pfmt);
    EXPECT_STREQ(kept->getName(), "maps/grass.png");
    EXPECT_EQ(kept->_pImage, nullptr);
    EXPECT_NE(picture->_pImage, nullptr); // the caller's image is untouched
}

} // namespace
