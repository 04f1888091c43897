// Stencil shadows on Mesa: a box volume through a square drawn by the main scene marks the stencil
// buffer where the box's shadow falls on it; the frame then darkens the stencilled pixels.
#include "main/render/clRenderShadow.h"

#include "engine/attrs/kvGeometryAttr.h"
#include "engine/attrs/kvMatrixAttrs.h"
#include "engine/attrs/kvStateAttrs.h"
#include "engine/gfx/kvVertexArray.h"
#include "engine/math/kvAABox.h"
#include "engine/sg/kvAttrSet.h"
#include "engine/sg/kvGroup.h"
#include "engine/sg/kvTransform.h"
#include "main/render/clModelObject.h"
#include "main/render/clRenderScene.h"
#include "tests/main/render/RenderFixture.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

using namespace Zuz;
using namespace Zuz::Attrs;
using namespace Zuz::Core;
using namespace Zuz::Math;
using namespace Zuz::Sg;
using render_test::kSize;
using render_test::near;
using render_test::Rgba;
using render_test::show;

namespace {

const Rgba kRed = {230, 30, 30, 255};
const Rgba kClear = {20, 40, 80, 255};

template <class T> T* switched(bool on) {
    T* a = T::_instantiate();
    a->setState(on);
    return a;
}

kvAttrSet* attrSet(const char* name, std::initializer_list<kvAttr*> attrs) {
    kvAttrList* list = kvAttrList::_instantiate();
    for (kvAttr* a : attrs) {
        list->append(a);
        a->release();
    }
    kvAttrSet* set = kvAttrSet::_instantiate();
    set->setName(name);
    set->setAttrs(list);
    list->release();
    return set;
}

kvAttr* stencilOp(Gfx::KV_GFX_STENCIL_OPERATION onPass) {
    auto* s = kvStencilFunctionAttr::_instantiate();
    s->setFunction(Gfx::KV_GFX_STENCIL_FUNCTION_ALWAYS);
    s->setRefVal(0);
    // The context takes the operations as stencil fail, depth fail, depth pass.
    s->setOps(Gfx::KV_GFX_STENCIL_OPERATION_KEEP, Gfx::KV_GFX_STENCIL_OPERATION_KEEP, onPass);
    return s;
}

kvAttr* cull(Gfx::KV_GFX_CULL_FACE_MODE mode) {
    auto* c = kvCullFaceAttr::_instantiate();
    c->setState(true);
    c->setMode(mode);
    return c;
}

class RenderShadowTest : public render_test::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        graphics->setClearColor(kClear[0] / 255.0f, kClear[1] / 255.0f, kClear[2] / 255.0f, 1.0f);
        previous = std::filesystem::current_path();
        std::filesystem::create_directories(scratch.path() + "/data/system");
        writeStencilModel("data/system/alpha_stencil.kvb");
        std::filesystem::current_path(scratch.path());
    }
    void TearDown() override {
        std::filesystem::current_path(previous);
        RenderTest::TearDown();
    }

    // A stencil model of the game's layout: colour and depth writes off, stencil on; front faces
    // count up where they pass the depth test, back faces count down (depth-pass counting).
    void writeStencilModel(const char* file) {
        auto* mask = kvColorMaskAttr::_instantiate();
        mask->setMask(false, false, false, false);
        kvSmartPointer<kvAttrSet> root;
        root.adopt(attrSet("sceneGraph",
                           {mask, switched<kvDepthWriteStateAttr>(false), switched<kvStencilStateAttr>(true),
                            switched<kvLightingStateAttr>(false), switched<kvTextureStateAttr>(false)}));
        kvAttrSet* inc = attrSet(
            "inc", {stencilOp(Gfx::KV_GFX_STENCIL_OPERATION_INCR), cull(Gfx::KV_GFX_CULL_FACE_MODE_BACK)});
        kvAttrSet* dec = attrSet(
            "dec", {stencilOp(Gfx::KV_GFX_STENCIL_OPERATION_DECR), cull(Gfx::KV_GFX_CULL_FACE_MODE_FRONT)});
        for (auto [set, name] : {std::pair{inc, "STENCIL_INC"}, {dec, "STENCIL_DEC"}}) {
            kvGroup* g = kvGroup::_instantiate();
            g->setName(name);
            set->appendChild(g);
            g->release();
            root->appendChild(set);
            set->release();
        }
        writeGraph(file, root.get());
    }

    // A closed box of half-size h around the origin, its faces wound outwards.
    std::string writeBox(const char* file, float h) {
        const kvVec3f c[8] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                              {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
        const int faces[6][4] = {{4, 5, 6, 7}, {1, 0, 3, 2}, {0, 4, 7, 3},
                                 {5, 1, 2, 6}, {7, 6, 2, 3}, {0, 1, 5, 4}};
        kvSmartPointer<kvGeometryAttr1_5> draw;
        draw.adopt(kvGeometryAttr1_5::_instantiate());
        draw->configureVertexArray(Gfx::kvVertexFormat(Gfx::kvVertexFormat::kPosition), 36, 0,
                                   graphics->getRenderBuffer()->getVisualContext());
        unsigned v = 0;
        for (const auto& f : faces)
            for (int k : {0, 1, 2, 0, 2, 3})
                draw->_vertexArray->setPosition(v++, c[f[k]]);
        draw->configurePrimitive(Gfx::KV_GFX_DRAW_TRIANGLES, 12, 0);
        kvSmartPointer<kvGeometry> geometry;
        geometry.adopt(kvGeometry::_instantiate());
        kvAttrList* list = kvAttrList::_instantiate();
        list->append(draw.get());
        geometry->setAttrs(list);
        list->release();
        kvSmartPointer<kvAABox> box;
        box.adopt(kvAABox::_instantiate());
        box->_min = kvVec3f(-h, -h, -h);
        box->_max = kvVec3f(h, h, h);
        kvSmartPointerAssign(geometry->_bound, static_cast<kvVolume*>(box.get()));
        kvSmartPointer<kvGroup> root;
        root.adopt(kvGroup::_instantiate());
        root->setName("VOLUME");
        root->appendChild(geometry.get());
        return writeGraph(file, root.get());
    }

    // The window pixel of a point in view space, through the main scene's projection.
    Rgba at(float x, float y, float z) const {
        const kvMatrix44f& p = graphics->getRenderScene()->getProjectionMatrix();
        const float in[4] = {x, y, z, 1};
        float out[4] = {};
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                out[r] += p.m[k * 4 + r] * in[k];
        const int px = static_cast<int>((out[0] / out[3] + 1) * 0.5f * kSize);
        const int py = static_cast<int>((out[1] / out[3] + 1) * 0.5f * kSize);
        return pixel(std::clamp(px, 0, kSize - 1), std::clamp(py, 0, kSize - 1));
    }

    // One frame: the main scene, the shadow volumes into the stencil buffer, then every stencilled
    // pixel darkened to black by a quad over the whole picture (what the race frame does).
    void shadowFrame(clRenderShadow& shadows) {
        graphics->traverse();
        shadows.update();
        shadows.travers(graphics->getRenderScene()->getProjectionMatrix(),
                        graphics->getRenderScene()->getViewMatrix());
        graphics->beginDraw();
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);
        graphics->drawFinal();
        shadows.draw();
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        glDisable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_NOTEQUAL, 0, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glColor4f(0, 0, 0, 1);
        glBegin(GL_QUADS);
        glVertex2f(-1, -1);
        glVertex2f(1, -1);
        glVertex2f(1, 1);
        glVertex2f(-1, 1);
        glEnd();
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glPopAttrib();
        glFinish();
    }

    std::filesystem::path previous;
};

TEST_F(RenderShadowTest, ABoxThroughASquareDarkensItWhereTheShadowFallsAndNowhereElse) {
    clModelObject plane(writeSquare("plane.kvb", kRed).c_str(), false);
    plane.setPostureMatrix(RenderTest::at(0, 0, 5));
    graphics->getRenderScene()->link(&plane, 0);

    clRenderShadow shadows;
    ASSERT_TRUE(shadows.hasPasses());
    ASSERT_NE(shadows.getSceneGraph(), nullptr);
    kvMatrix44f boxAt = RenderTest::at(0, 0, 5); // the box straddles the square
    const int id =
        shadows.createShadow(&boxAt, writeBox("box.kvb", 0.4f).c_str(), kvVec3f(1, 1, 1), kvVec3f(0, 0, 0));
    EXPECT_EQ(id, 0);

    shadowFrame(shadows);
    EXPECT_TRUE(near(at(0, 0, -5), {0, 0, 0, 255})) << "under the box: " << show(at(0, 0, -5));
    EXPECT_TRUE(near(at(0.8f, 0, -5), kRed)) << "square beside the box: " << show(at(0.8f, 0, -5));
    EXPECT_TRUE(near(at(-0.8f, 0.8f, -5), kRed)) << show(at(-0.8f, 0.8f, -5));
    EXPECT_TRUE(near(pixel(0, 0), kClear)) << "background: " << show(pixel(0, 0));

    // The box moves with the matrix it follows: entirely in front of the square it casts nothing
    // (front and back faces both pass and cancel).
    boxAt = RenderTest::at(0, 0, 3);
    shadowFrame(shadows);
    EXPECT_TRUE(near(at(0, 0, -5), kRed)) << show(at(0, 0, -5));

    // Hidden, it casts nothing either.
    boxAt = RenderTest::at(0.5f, 0, 5);
    shadows.visibleShadow(id, false);
    shadowFrame(shadows);
    EXPECT_TRUE(near(at(0.5f, 0, -5), kRed)) << show(at(0.5f, 0, -5));
    shadows.visibleShadow(id, true);
    shadowFrame(shadows);
    EXPECT_TRUE(near(at(0.5f, 0, -5), {0, 0, 0, 255})) << show(at(0.5f, 0, -5));
    EXPECT_TRUE(near(at(-0.5f, 0, -5), kRed)) << show(at(-0.5f, 0, -5));
    graphics->getRenderScene()->unlink(&plane, 0);
}

TEST_F(RenderShadowTest, IdsPosturesAndBorrowedVolumes) {
    clRenderShadow shadows;
    const std::string box = writeBox("box.kvb", 1);
    kvMatrix44f follow = kvMatrix44f::identityMatrix;
    follow.setTranslation(kvVec3f(10, 0, 5));
    clModelObject borrowed(box.c_str(), false);
    EXPECT_EQ(shadows.createShadow(&follow, box.c_str(), kvVec3f(2, 3, 4), kvVec3f(0, 0.1f, 0)), 0);
    EXPECT_EQ(shadows.createShadow(&follow, &borrowed, kvVec3f(1, 1, 1), kvVec3f(0, 0, 0)), 1);
    shadows.freeShadow(0);
    shadows.freeShadow(0); // twice: harmless
    shadows.freeShadow(-1);
    shadows.visibleShadow(-1, true);
    EXPECT_EQ(shadows.createShadow(&follow, box.c_str(), kvVec3f(2, 3, 4), kvVec3f(0, 0.1f, 0)), 2);

    shadows.setCommonOffset(kvVec3f(1, 0, 0));
    shadows.update();
    const kvMatrix44f& posed = shadows.getShadow(2)->m_own->getModelObject()->_m;
    EXPECT_FLOAT_EQ(posed.m[12], 11);
    EXPECT_FLOAT_EQ(posed.m[13], 0.1f);
    EXPECT_FLOAT_EQ(posed.m[14], 5);
    EXPECT_FLOAT_EQ(posed.m[0], 2);
    EXPECT_FLOAT_EQ(posed.m[5], 3);
    EXPECT_FLOAT_EQ(posed.m[10], 4);

    // Freeing the borrowed volume's shadow leaves the model with its owner, out of the group.
    kvTransform* node = borrowed.getModelObject();
    EXPECT_EQ(node->getParentCount(), 1);
    shadows.freeShadow(1);
    EXPECT_EQ(node->getParentCount(), 0);
    EXPECT_NE(borrowed.getSceneInfo(), nullptr);
}

} // namespace
