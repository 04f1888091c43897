// Scenes drawn through the frustum-cull walk on the OpenGL back end (Mesa,
// offscreen) against the same scene drawn by plain OpenGL calls written
// here, and the draw counts of culled geometry.

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/attrs/kvGeometryAttr.h"
#include "engine/attrs/kvLightAttr.h"
#include "engine/attrs/kvMatrixAttrs.h"
#include "engine/attrs/kvStateAttrs.h"
#include "engine/attrs/kvTextureAttr.h"
#include "engine/attrs/kvTextureCubeAttr.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvImage.h"
#include "engine/gfx/kvVertexArray.h"
#include "engine/math/kvAABox.h"
#include "engine/sg/kvAttrSet.h"
#include "engine/sg/kvCompiledGraph.h"
#include "engine/sg/kvFrustCullTraversal.h"
#include "engine/sg/kvLightSet.h"
#include "engine/sg/kvSgLibrary.h"
#include "engine/sg/kvShaderNodes.h"
#include "engine/sg/kvStaticGraph.h"
#include "engine/sg/kvTransform.h"
#include "tests/engine/sg/SgDrawFixture.h"

using namespace Zuz;
using namespace Zuz::Attrs;
using namespace Zuz::Core;
using namespace Zuz::Gfx;
using namespace Zuz::Math;
using namespace Zuz::Sg;

namespace {

using sgdraw::at;
using sgdraw::Image;
using sgdraw::kSize;

// A 4 x 4 texture of four 2 x 2 blocks: red, green / blue, yellow (rows bottom first).
std::vector<unsigned char> blockTexture() {
    static const unsigned char colours[4][4] = {
        {230, 40, 40, 255}, {40, 230, 40, 255}, {40, 40, 230, 255}, {230, 230, 40, 255}};
    std::vector<unsigned char> texels;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            texels.insert(texels.end(), colours[(y / 2) * 2 + x / 2], colours[(y / 2) * 2 + x / 2] + 4);
    return texels;
}

struct QuadVertex {
    kvVec3f position;
    kvVec2f uv;
};
// A unit square facing +z, as a triangle strip.
const QuadVertex kQuad[4] = {
    {{-1, -1, 0}, {0, 0}}, {{1, -1, 0}, {1, 0}}, {{-1, 1, 0}, {0, 1}}, {{1, 1, 0}, {1, 1}}};

class DrawTest : public sgdraw::SgDrawTest<kvFrustCullTraversal> {
protected:
    void SetUp() override {
        AgleTest::SetUp();
        kvMatrix44f perspective;
        perspective.makePerspectiveProjection(-0.5f, 0.5f, -0.5f, 0.5f, 1.0f, 20.0f);
        openScene(kvVec4f(0.1f, 0.2f, 0.3f, 1.0f), perspective);
    }
    // One frame through the traversal: reset, view, walk, draw the output.
    void drawFrame(kvNode* root, const kvMatrix44f& view) {
        traversal->reset();
        traversal->setViewMatrix(&view);
        traversal->apply(root);
        kvDisplayListAttr* out = traversal->getOutput();
        ASSERT_NE(out, nullptr);
        out->apply(_context);
    }

    kvGeometry* quadGeometry() {
        auto* draw = make<kvGeometryAttr1_5>();
        kvVertexFormat format(kvVertexFormat::kPosition | kvVertexFormat::kNormal);
        format.setTextureCoordCount(1);
        draw->configureVertexArray(format, 4, 0, _context);
        for (unsigned v = 0; v < 4; ++v) {
            draw->_vertexArray->setPosition(v, kQuad[v].position);
            draw->_vertexArray->setNormal(v, kvVec3f(0, 0, 1));
            draw->_vertexArray->setTextureCoord(0, v, kQuad[v].uv);
        }
        draw->configurePrimitive(KV_GFX_DRAW_TRIANGLE_STRIP, 1, 0);
        draw->setPrimitiveLength(0, 4);
        auto* list = make<kvAttrList>();
        list->append(draw);
        auto* geometry = make<kvGeometry>();
        geometry->setAttrs(list);
        auto* box = make<kvAABox>();
        box->_min = kvVec3f(-1, -1, 0);
        box->_max = kvVec3f(1, 1, 0);
        kvSmartPointerAssign(geometry->_bound, static_cast<kvVolume*>(box));
        return geometry;
    }
    // Under parent: a light-state set switching the scene's light on, holding
    // an attribute set with lighting, the light and the texture (returned).
    kvAttrSet* litTexturedSet(kvGroup* parent) {
        auto* lighting = make<kvLightingStateAttr>();
        lighting->setState(true);
        light = make<kvLightAttr>();
        light->_lightType = KV_GFX_LIGHT_TYPE_DIRECTIONAL;
        light->setDirection(kvVec3f(0.3f, -0.2f, -1.0f));
        light->setDiffuse(kvVec4f(1, 1, 1, 1));
        light->setAmbient(kvVec4f(0, 0, 0, 1));
        light->setSpecular(kvVec4f(0, 0, 0, 1));
        auto* lightOn = make<kvLightStateAttr>();
        kvSmartPointerAssign(lightOn->_light, light);
        lightOn->setState(true);
        auto* image = make<kvImage>();
        std::vector<unsigned char> texels = blockTexture();
        image->load(texels.data(), KV_GFX_TEXTURE_FORMAT_RGBA_8888_32, 4, 4);
        auto* texture = make<kvTextureAttr>();
        texture->setImage(image, 0);
        auto* bind = make<kvTextureBindAttr>();
        bind->setTexture(texture);
        auto* stage = make<kvTextureStateAttr>();
        stage->setState(true);
        auto* list = make<kvAttrList>();
        for (kvAttr* a : std::initializer_list<kvAttr*>{lighting, light, bind, stage})
            list->append(a);
        auto* set = make<kvAttrSet>();
        set->setAttrs(list);
        auto* enables = make<kvLightStateAttrList>();
        enables->append(lightOn);
        auto* lightStates = make<kvLightStateSet>();
        lightStates->setLightStateAttrs(enables);
        parent->appendChild(lightStates);
        lightStates->appendChild(set);
        return set;
    }

    kvLightAttr* light = nullptr;
};

// The largest difference of any channel over the probe points.
int probeDifference(const Image& a, const Image& b, const std::vector<std::array<int, 2>>& probes) {
    int largest = 0;
    for (const auto& p : probes)
        for (int c = 0; c < 4; ++c)
            largest = std::max(largest, std::abs(at(a, p[0], p[1])[c] - at(b, p[0], p[1])[c]));
    return largest;
}

TEST_F(DrawTest, LitTexturedGeometryMatchesPlainOpenGL) {
    // root -> transform (a turn about y) -> light, texture -> geometry; the view moves back 4.
    kvMatrix44f rotation, translation, view;
    rotation.makeRotationRadians(0.0f, 0.5f, 0.0f);
    translation.makeTranslation(kvVec3f(0, 0, -4));
    view.multiply(rotation, translation);
    kvGroup* root = make<kvGroup>();
    auto* transform = make<kvTransform>();
    transform->setMatrix(&rotation);
    root->appendChild(transform);
    kvAttrSet* set = litTexturedSet(transform);
    set->appendChild(quadGeometry());
    clear();
    drawFrame(root, translation);
    const Image viaGraph = grab();

    // The same scene as plain OpenGL calls on a freshly set state.
    clear();
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection.m);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(view.m);
    glShadeModel(GL_SMOOTH);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_COLOR_MATERIAL);
    for (int i = 0; i < 8; ++i)
        glDisable(GLenum(GL_LIGHT0 + i));
    const GLfloat towardsLight[4] = {-0.3f, 0.2f, 1.0f, 0.0f};
    const GLfloat white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, towardsLight);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_AMBIENT, black);
    glLightfv(GL_LIGHT0, GL_SPECULAR, black);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    const std::vector<unsigned char> texels = blockTexture();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_TEXTURE_2D);
    glBegin(GL_TRIANGLE_STRIP);
    for (const QuadVertex& v : kQuad) {
        glNormal3f(0, 0, 1);
        glTexCoord2f(v.uv.x, v.uv.y);
        glVertex3f(v.position.x, v.position.y, v.position.z);
    }
    glEnd();
    glDeleteTextures(1, &tex);
    const Image plain = grab();

    // Probes inside each texture block and one outside the quad.
    const std::vector<std::array<int, 2>> probes = {{24, 24}, {40, 24}, {24, 40}, {40, 40}, {2, 2}, {32, 32}};
    EXPECT_NE(at(viaGraph, 24, 24), at(viaGraph, 2, 2)) << "the quad was drawn";
    EXPECT_NE(at(viaGraph, 24, 24), at(viaGraph, 40, 40)) << "textured";
    EXPECT_LE(probeDifference(viaGraph, plain, probes), 2);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace

namespace {

TEST_F(DrawTest, GeometryBehindTheEyeAddsNothingToTheDrawCounter) {
    kvGroup* root = make<kvGroup>();
    root->appendChild(quadGeometry()); // at the origin, in front of the eye below
    kvGeometry* behind = quadGeometry();
    auto* box = static_cast<kvAABox*>(behind->_bound);
    box->_min = kvVec3f(-1, -1, 6); // its box lies behind the eye
    box->_max = kvVec3f(1, 1, 8);
    root->appendChild(behind);
    kvMatrix44f view;
    view.makeTranslation(kvVec3f(0, 0, -4));

    auto drawCalls = [&] {
        _context->getStatistic();
        _context->beginDraw();
        clear();
        drawFrame(root, view);
        _context->endDraw();
        _context->getStatistic();
        return _context->getStatisticValue(KV_GFX_STATISTIC_DRAW_CALL_COUNT);
    };
    EXPECT_EQ(drawCalls(), 1.0f);
    traversal->_modeMask &= ~kvFrustCullTraversal::FRUST_CULL;
    EXPECT_EQ(drawCalls(), 2.0f) << "without culling the counter sees both";
}

} // namespace

namespace {

TEST_F(DrawTest, CompiledGraphDrawsTheSameImagesAsAPlainGroup) {
    // root -> moving transform -> (compiled graph | group) -> turned transform -> light, texture -> geometry
    auto build = [&](kvGroup* holder, kvTransform*& mover) {
        kvGroup* root = make<kvGroup>();
        mover = make<kvTransform>();
        root->appendChild(mover);
        mover->appendChild(holder);
        kvMatrix44f turn;
        turn.makeRotationRadians(0.2f, 0.4f, 0.0f);
        auto* turned = make<kvTransform>();
        turned->setMatrix(&turn);
        holder->appendChild(turned);
        kvAttrSet* set = litTexturedSet(turned);
        set->appendChild(quadGeometry());
        return root;
    };
    kvTransform* moverA = nullptr;
    kvTransform* moverB = nullptr;
    auto* compiled = make<kvCompiledGraph>();
    kvGroup* compiledRoot = build(compiled, moverA);
    kvGroup* plainRoot = build(make<kvGroup>(), moverB);
    kvMatrix44f view;
    view.makeTranslation(kvVec3f(0, 0, -5));
    // A frame's end restores the context's clear colour from its packed form:
    // draw one first so both images are cleared alike.
    drawFrame(plainRoot, view);
    for (int frame = 0; frame < 10; ++frame) {
        kvMatrix44f move;
        move.makeTranslation(kvVec3f(0.1f * float(frame) - 0.4f, 0.05f * float(frame), 0));
        moverA->setMatrix(&move);
        moverB->setMatrix(&move);
        clear();
        drawFrame(plainRoot, view);
        const Image plain = grab();
        clear();
        drawFrame(compiledRoot, view);
        const Image viaCompiled = grab();
        ASSERT_EQ(compiled->_lastCompileResult, kvCompiledGraph::kNone) << frame;
        ASSERT_GT(compiled->_compiledList->getCount(), 0) << frame;
        EXPECT_NE(at(plain, 32, 32), at(plain, 1, 1)) << "drawn, frame " << frame;
        EXPECT_TRUE(plain == viaCompiled) << "frame " << frame;
    }
}

} // namespace

namespace {

TEST_F(DrawTest, StaticGraphDrawsTheRecordedListAsTheWalkWould) {
    // The subtree's own walk output, recorded once into the static graph's list.
    kvMatrix44f view;
    view.makeTranslation(kvVec3f(0, 0, -4));
    kvGroup* plainRoot = make<kvGroup>();
    litTexturedSet(plainRoot)->appendChild(quadGeometry());
    drawFrame(plainRoot, view); // leaves the context's restored clear colour in force
    clear();
    drawFrame(plainRoot, view);
    const Image plain = grab();

    auto* recorded = make<kvDisplayListAttr>();
    {
        std::vector<kvAttr*> flat;
        std::function<void(kvDisplayListAttr*)> open = [&](kvDisplayListAttr* l) {
            for (int i = 0; i < l->_contents->getCount(); ++i) {
                kvAttr* a = l->_contents->get(i);
                if (a->isOfType(kvDisplayListAttr::getClassMeta()))
                    open(static_cast<kvDisplayListAttr*>(a));
                else
                    flat.push_back(a);
            }
        };
        open(traversal->getOutput());
        for (kvAttr* a : flat)
            if (!a->isOfType(kvModelViewMatrixAttr::getClassMeta()) &&
                !a->isOfType(kvTimeAttr::getClassMeta()))
                recorded->_contents->append(a);
    }
    kvGroup* staticRoot = make<kvGroup>();
    auto* graph = make<kvStaticGraph>();
    kvSmartPointerAssign(graph->_displayListAttr, recorded);
    staticRoot->appendChild(graph);
    for (int run = 0; run < 2; ++run) {
        clear();
        drawFrame(staticRoot, view);
        const Image viaStatic = grab();
        EXPECT_TRUE(graph->_configured) << run;
        EXPECT_NE(at(viaStatic, 32, 32), at(viaStatic, 1, 1)) << "drawn, run " << run;
        EXPECT_TRUE(viaStatic == plain) << "run " << run;
    }
}

} // namespace

namespace {

// A lit, textured quad drawn plainly and under an environment-map node whose
// six faces are one deep blue: the reflection is added where the map shows.
TEST_F(DrawTest, EnvironmentMapAddsItsReflectionOnMesa) {
    kvMatrix44f view;
    view.makeTranslation(kvVec3f(0, 0, -4));
    kvGroup* plainRoot = make<kvGroup>();
    litTexturedSet(plainRoot)->appendChild(quadGeometry());

    auto* cube = make<kvTextureCubeAttr>();
    for (int face = 0; face < 6; ++face) {
        std::vector<unsigned char> texels;
        for (int i = 0; i < 8 * 8; ++i)
            texels.insert(texels.end(), {0, 0, 200, 255});
        auto* image = make<kvImage>();
        image->load(texels.data(), KV_GFX_TEXTURE_FORMAT_RGBA_8888_32, 8, 8);
        kvSmartPointerAssign(cube->_cubeImage[face], image);
    }
    auto* env =
        static_cast<kvEnvironmentMapShader2*>(kvEnvironmentMapShader2::getClassMeta()->createInstance());
    kvSmartPointer<kvEnvironmentMapShader2> keep;
    keep.adopt(env);
    env->setEnvironmentMapTexture(cube);
    kvGroup* envRoot = make<kvGroup>();
    litTexturedSet(envRoot)->appendChild(env);
    env->appendChild(quadGeometry());

    drawFrame(plainRoot, view);
    clear();
    drawFrame(plainRoot, view);
    const Image plain = grab();
    clear();
    drawFrame(envRoot, view);
    const Image mapped = grab();
    ASSERT_EQ(env->_attrPushLists->getCount(), 1);
    ASSERT_NE(cube->getImage(0), nullptr) << "the sphere map was made";
    // Inside the quad the blue reflection is added (on the unit the quad's
    // own texture used); outside nothing changes.
    for (const std::array<int, 2> p : {std::array<int, 2>{24, 24}, {40, 40}})
        EXPECT_GE(at(mapped, p[0], p[1])[2], at(plain, p[0], p[1])[2] + 100) << p[0] << "," << p[1];
    EXPECT_EQ(at(mapped, 1, 1), at(plain, 1, 1));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace
