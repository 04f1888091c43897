// Skinned geometry and animated compiled subtrees drawn through the render
// walk on the OpenGL back end (Mesa, offscreen), against the same pose drawn
// by plain OpenGL calls and against the same scene walked as a plain group.

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "engine/attrs/kvConstantAttrs.h"
#include "engine/attrs/kvGeometryAttr.h"
#include "engine/attrs/kvMatrixAttrs.h"
#include "engine/attrs/kvStateAttrs.h"
#include "engine/attrs/kvVertexBlendAttrs.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvVertexArray.h"
#include "engine/math/kvQuaternionf.h"
#include "engine/sg/kvAttrSet.h"
#include "engine/sg/kvCompiledGraph.h"
#include "engine/sg/kvFrustCullTraversal.h"
#include "engine/sg/kvSgLibrary.h"
#include "engine/sg/kvTransform.h"
#include "engine/sg/kvTransformSource.h"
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

// A transform input turning about z by one radian per second and sliding along x.
class tstSwingingSource : public kvTransformSource {
    KV_DECLARE_CLASS(tstSwingingSource)

public:
    using kvTransformSource::getMatrix;
    using kvTransformSource::getQuaternion;
    using kvTransformSource::getQuaternionAndTranslation;
    void getMatrix(kvMatrix44f& out, long long time) override {
        const float s = float(double(time) / 1e9);
        out.makeRotationRadians(0, 0, s);
        out.setTranslation(kvVec3f(0.3f * s, 0, 0));
    }
    void getQuaternion(kvQuaternionf& out, long long) override { out = kvQuaternionf(); }
    void getQuaternionAndTranslation(kvQuaternionf& q, kvVec3f& t, long long) override {
        q = kvQuaternionf();
        t = kvVec3f();
    }
};
KV_IMPLEMENT_CLASS(tstSwingingSource, kvTransformSource)
KV_NO_FIELDS(tstSwingingSource)

// A unit square facing +z, as a triangle strip: bottom edge first.
const kvVec3f kCorners[4] = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}};

class SkinDrawTest : public sgdraw::SgDrawTest<kvFrustCullTraversal> {
protected:
    void SetUp() override {
        AgleTest::SetUp();
        kvMatrix44f perspective;
        perspective.makePerspectiveProjection(-0.5f, 0.5f, -0.5f, 0.5f, 1.0f, 20.0f);
        openScene(kvVec4f(0.1f, 0.2f, 0.3f, 1.0f), perspective);
        tstSwingingSource::arkRegister();
    }
    // Reset, view, walk; the output is handed back before it is applied.
    kvDisplayListAttr* walk(kvNode* root, const kvMatrix44f& view) {
        traversal->reset();
        traversal->setViewMatrix(&view);
        traversal->apply(root);
        return traversal->getOutput();
    }
    // The quad with one weight per vertex: the bottom edge follows bone 0, the top edge bone 1.
    kvGeometry* skinnedQuad() {
        auto* draw = make<kvGeometryAttr1_5>();
        kvVertexFormat format(kvVertexFormat::kPosition);
        format.setWeightCount(1);
        format.setBlendIndexCount(1);
        draw->configureVertexArray(format, 4, 0, _context);
        for (unsigned v = 0; v < 4; ++v) {
            draw->_vertexArray->setPosition(v, kCorners[v]);
            draw->_vertexArray->setWeight(0, v, 1.0f);
            draw->_vertexArray->setBlendMatrixIndex(0, v, uint8_t(v < 2 ? 0 : 1));
        }
        draw->configurePrimitive(KV_GFX_DRAW_TRIANGLE_STRIP, 1, 0);
        draw->setPrimitiveLength(0, 4);
        return geometryOf(draw);
    }
    kvGeometry* plainQuad() {
        auto* draw = make<kvGeometryAttr1_5>();
        draw->configureVertexArray(kvVertexFormat(kvVertexFormat::kPosition), 4, 0, _context);
        for (unsigned v = 0; v < 4; ++v)
            draw->_vertexArray->setPosition(v, kCorners[v]);
        draw->configurePrimitive(KV_GFX_DRAW_TRIANGLE_STRIP, 1, 0);
        draw->setPrimitiveLength(0, 4);
        return geometryOf(draw);
    }
    kvGeometry* geometryOf(kvAttr* draw) {
        auto* list = make<kvAttrList>();
        list->append(draw);
        auto* geometry = make<kvGeometry>();
        geometry->setAttrs(list);
        return geometry;
    }
};

int probeDifference(const Image& a, const Image& b, const std::vector<std::array<int, 2>>& probes) {
    int largest = 0;
    for (const auto& p : probes)
        for (int c = 0; c < 4; ++c)
            largest = std::max(largest, std::abs(at(a, p[0], p[1])[c] - at(b, p[0], p[1])[c]));
    return largest;
}

TEST_F(SkinDrawTest, SkinnedQuadIsDrawnInThePoseOfTheWalk) {
    // Bone 0 holds the bottom edge where it is, bone 1 lifts the top edge and
    // shifts it right; both carry the view, since skinned geometry draws with
    // an identity model-view.
    kvMatrix44f view;
    view.makeTranslation(kvVec3f(0, -0.3f, -4));
    kvMatrix44f lift;
    lift.makeTranslation(kvVec3f(0.5f, 0.6f, 0));
    auto* hipBone = make<Utils::kvMatrixObject>();
    hipBone->_m = view;
    auto* topBone = make<Utils::kvMatrixObject>();
    topBone->_m.multiply(lift, view);
    auto* bones = make<kvVertexBlendMatrixListAttr>();
    bones->_matrixList->append(hipBone);
    bones->_matrixList->append(topBone);
    bones->setSkeletonTransform(kvMatrix44f::identityMatrix, kvMatrix44f::identityMatrix);
    auto* blending = make<kvVertexBlendStateAttr>();
    blending->setState(true);
    auto* list = make<kvAttrList>();
    list->append(bones);
    list->append(blending);
    auto* skin = make<kvAttrSet>();
    skin->setAttrs(list);
    auto* root = make<kvGroup>();
    root->appendChild(skin);
    skin->appendChild(skinnedQuad());

    clear();
    walk(root, view)->apply(_context); // leaves the context's restored clear colour in force
    clear();
    kvDisplayListAttr* out = walk(root, view);
    // The bones move on after the walk: the frame still shows the walk's pose.
    topBone->_m = view;
    out->apply(_context);
    const Image viaGraph = grab();

    // The same pose as plain OpenGL calls.
    clear();
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection.m);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(view.m);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_TRIANGLE_STRIP);
    for (int v = 0; v < 4; ++v) {
        const kvVec3f p = v < 2 ? kCorners[v] : kCorners[v] + kvVec3f(0.5f, 0.6f, 0);
        glVertex3f(p.x, p.y, p.z);
    }
    glEnd();
    const Image plain = grab();

    // Inside the lifted top, inside the bottom, the corner the shift uncovered, background.
    const std::vector<std::array<int, 2>> probes = {{40, 50}, {32, 20}, {18, 40}, {2, 2}, {60, 60}};
    EXPECT_NE(at(plain, 40, 50), at(plain, 2, 2)) << "the reference covers the lifted top";
    EXPECT_EQ(at(plain, 18, 40), at(plain, 2, 2)) << "and not the corner the shift left";
    EXPECT_LE(probeDifference(viaGraph, plain, probes), 2);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(SkinDrawTest, CompiledSubtreeWithATransformInputDrawsAsAPlainGroup) {
    // root -> (compiled graph | group) -> swinging transform -> turned transform -> quad
    auto build = [&](kvGroup* holder) {
        auto* root = make<kvGroup>();
        root->appendChild(holder);
        auto* swing = make<kvTransform>();
        kvSmartPointerAssign(swing->_transformInput,
                             static_cast<kvTransformSource*>(make<tstSwingingSource>()));
        holder->appendChild(swing);
        kvMatrix44f turn;
        turn.makeRotationRadians(0.3f, 0.0f, 0.0f);
        turn.setTranslation(kvVec3f(0, 0.2f, 0));
        auto* turned = make<kvTransform>();
        turned->setMatrix(&turn);
        swing->appendChild(turned);
        turned->appendChild(plainQuad());
        return root;
    };
    auto* compiled = make<kvCompiledGraph>();
    kvGroup* compiledRoot = build(compiled);
    kvGroup* plainRoot = build(make<kvGroup>());
    kvMatrix44f view;
    view.makeTranslation(kvVec3f(0, 0, -5));
    traversal->_userTimeState = true;
    traversal->setTimeAsLong(0);
    walk(plainRoot, view)->apply(_context);
    Image previous;
    for (int frame = 0; frame < 10; ++frame) {
        traversal->setTimeAsLong(150000000LL * frame);
        clear();
        walk(plainRoot, view)->apply(_context);
        const Image plain = grab();
        clear();
        walk(compiledRoot, view)->apply(_context);
        const Image viaCompiled = grab();
        ASSERT_EQ(compiled->_lastCompileResult, kvCompiledGraph::kNone) << frame;
        EXPECT_TRUE(plain == viaCompiled) << "frame " << frame;
        EXPECT_TRUE(previous != plain) << "the subtree moved, frame " << frame;
        previous = plain;
    }
}

} // namespace
