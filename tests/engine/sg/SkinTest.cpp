// Skinning through the render walk, the compile walk and compiled graphs, and
// static graphs whose matrix slots follow moving transforms: what ends up in
// the walk's display list, frame after frame.

#include <algorithm>
#include <cmath>
#include <vector>

#include "RenderFixture.h"
#include "engine/attrs/kvConstantAttrs.h"
#include "engine/attrs/kvDisplayListAttr.h"
#include "engine/attrs/kvGeometryAttr.h"
#include "engine/attrs/kvMatrixAttrs.h"
#include "engine/attrs/kvStateAttrs.h"
#include "engine/attrs/kvVertexBlendAttrs.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/math/kvQuaternionf.h"
#include "engine/sg/kvAttrSet.h"
#include "engine/sg/kvBlendMatrixSelect.h"
#include "engine/sg/kvCommonTraversal.h"
#include "engine/sg/kvCompileTraversal.h"
#include "engine/sg/kvCompiledGraph.h"
#include "engine/sg/kvSkin.h"
#include "engine/sg/kvStaticGraph.h"
#include "engine/sg/kvTransform.h"
#include "engine/sg/kvTransformRecorder.h"
#include "engine/sg/kvTransformSource.h"

using namespace Zuz;
using namespace Zuz::Attrs;
using namespace Zuz::Core;
using namespace Zuz::Math;
using namespace Zuz::Sg;
using Utils::kvMatrixObject;

namespace {

// A transform input sliding along x by one unit per second.
class tstSlidingSource : public kvTransformSource {
    KV_DECLARE_CLASS(tstSlidingSource)

public:
    using kvTransformSource::getMatrix;
    using kvTransformSource::getQuaternion;
    using kvTransformSource::getQuaternionAndTranslation;
    void getMatrix(kvMatrix44f& out, long long time) override {
        out.makeTranslation(kvVec3f(float(double(time) / 1e9), 0, 0));
    }
    void getQuaternion(kvQuaternionf& out, long long) override { out = kvQuaternionf(); }
    void getQuaternionAndTranslation(kvQuaternionf& q, kvVec3f& t, long long time) override {
        q = kvQuaternionf();
        t = kvVec3f(float(double(time) / 1e9), 0, 0);
    }
};
KV_IMPLEMENT_CLASS(tstSlidingSource, kvTransformSource)
KV_NO_FIELDS(tstSlidingSource)

kvMatrix44f translation(float x, float y, float z) {
    kvMatrix44f m;
    m.makeTranslation(kvVec3f(x, y, z));
    return m;
}
kvMatrix44f product(const kvMatrix44f& a, const kvMatrix44f& b) {
    kvMatrix44f m;
    m.multiply(a, b);
    return m;
}
::testing::AssertionResult near(const kvMatrix44f& a, const kvMatrix44f& b) {
    for (int k = 0; k < 16; ++k)
        if (std::fabs(a[k] - b[k]) > 1e-5f)
            return ::testing::AssertionFailure() << "element " << k << ": " << a[k] << " vs " << b[k];
    return ::testing::AssertionSuccess();
}

class SkinTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        tstSlidingSource::arkRegister();
        walker.adopt(kvCommonTraversal::_instantiate());
        walker->setVisualContext(vc.get());
    }
    void TearDown() override {
        kept.clear();
        walker = nullptr;
        RenderTest::TearDown();
    }
    template <class T> T* make() {
        T* o = T::_instantiate();
        kept.emplace_back(o);
        o->release();
        return o;
    }
    kvGeometry* geometry() {
        auto* g = make<kvGeometry>();
        auto* list = make<kvAttrList>();
        list->append(make<kvGeometryAttr1_5>());
        g->setAttrs(list);
        return g;
    }
    kvAttrSet* attrSet(std::initializer_list<kvAttr*> attrs) {
        auto* set = make<kvAttrSet>();
        auto* list = make<kvAttrList>();
        for (kvAttr* a : attrs)
            list->append(a);
        set->setAttrs(list);
        return set;
    }
    kvMatrixObject* bone(const kvMatrix44f& m) {
        auto* o = make<kvMatrixObject>();
        o->_m = m;
        return o;
    }
    kvVertexBlendMatrixListAttr* blendList(std::initializer_list<kvMatrixObject*> bones) {
        auto* list = make<kvVertexBlendMatrixListAttr>();
        for (kvMatrixObject* b : bones)
            list->_matrixList->append(b);
        return list;
    }
    // One frame: reset, optional palettes published by an enclosing actor,
    // view, walk; the output flattened in order.
    std::vector<kvAttr*> frame(kvNode* root, const kvMatrix44f& view, kvMatrix44f* bones = nullptr,
                               kvMatrix44f* blends = nullptr, int blendCount = 0) {
        walker->reset();
        if (bones)
            walker->_boneMatrixPaletteList->append(bones);
        if (blends) {
            walker->_blendMatrixPaletteList->append(blends);
            walker->_blendMatrixPaletteLengths->append(blendCount);
        }
        walker->setViewMatrix(&view);
        walker->apply(root);
        std::vector<kvAttr*> out;
        flatten(walker->getOutput(), out);
        return out;
    }
    static void flatten(kvDisplayListAttr* list, std::vector<kvAttr*>& out) {
        for (int i = 0; list && i < list->_contents->getCount(); ++i) {
            kvAttr* a = list->_contents->get(i);
            if (a->isOfType(kvDisplayListAttr::getClassMeta()))
                flatten(static_cast<kvDisplayListAttr*>(a), out);
            else
                out.push_back(a);
        }
    }
    template <class A> static std::vector<A*> all(const std::vector<kvAttr*>& out) {
        std::vector<A*> found;
        for (kvAttr* a : out)
            if (a->isOfType(A::getClassMeta()))
                found.push_back(static_cast<A*>(a));
        return found;
    }
    // The last attribute of class A before position end of the output.
    template <class A> static A* lastBefore(const std::vector<kvAttr*>& out, kvAttr* end) {
        A* found = nullptr;
        for (kvAttr* a : out) {
            if (a == end)
                return found;
            if (a->isOfType(A::getClassMeta()))
                found = static_cast<A*>(a);
        }
        return nullptr;
    }
    static kvAttr* drawOf(kvGeometry* g) { return g->getAttr(0); }

    kvSmartPointer<kvCommonTraversal> walker;
    std::vector<kvSmartPointer<kvObject>> kept;
};

TEST_F(SkinTest, SkinnedGeometryDrawsWithItsOwnCopyOfThisFramesBones) {
    const kvMatrix44f view = translation(0, 0, -5);
    kvMatrixObject* shoulder = bone(translation(1, 0, 0));
    kvMatrixObject* elbow = bone(translation(0, 2, 0));
    kvVertexBlendMatrixListAttr* shared = blendList({shoulder, elbow});
    shared->setSkeletonTransform(translation(0, 0, 7), translation(0, 0, -7));
    auto* blendOn = make<kvVertexBlendStateAttr>();
    blendOn->_enabled = true;
    auto* root = make<kvGroup>();
    kvAttrSet* skin = attrSet({shared, blendOn});
    root->appendChild(skin);
    kvGeometry* arm = geometry();
    kvGeometry* leg = geometry();
    skin->appendChild(arm);
    skin->appendChild(leg);
    kvGeometry* plain = geometry();
    root->appendChild(plain);

    kvAttr* noSkin = walker->_attrStack->getStack(kvVertexBlendMatrixListAttr::getClassMeta())->_default;
    auto copiesIn = [&](const std::vector<kvAttr*>& out) {
        std::vector<kvVertexBlendMatrixListAttr*> found;
        for (kvVertexBlendMatrixListAttr* list : all<kvVertexBlendMatrixListAttr>(out))
            if (list != noSkin)
                found.push_back(list);
        return found;
    };
    std::vector<kvAttr*> out = frame(root, view);
    auto copies = copiesIn(out);
    ASSERT_EQ(copies.size(), 2u) << "one copy per skinned geometry, none for the plain one";
    for (kvVertexBlendMatrixListAttr* copy : copies) {
        EXPECT_NE(copy, shared);
        ASSERT_EQ(copy->_matrixList->getCount(), 2);
        EXPECT_NE(copy->_matrixList->get(0), shoulder) << "the bones are copied, not shared";
        EXPECT_EQ(copy->_matrixList->get(0)->_m, shoulder->_m);
        EXPECT_EQ(copy->_matrixList->get(1)->_m, elbow->_m);
        EXPECT_EQ(copy->_skeletonTransform, shared->_skeletonTransform);
        EXPECT_EQ(copy->_skeletonInverseTransform, shared->_skeletonInverseTransform);
        EXPECT_GE(copy->_currentMatrixCount, 2);
    }
    EXPECT_NE(copies[0], copies[1]);
    // The bones carry the whole transform: identity model-view for skinned geometry only.
    EXPECT_EQ(lastBefore<kvModelViewMatrixAttr>(out, drawOf(arm))->_m, kvMatrix44f::identityMatrix);
    EXPECT_EQ(lastBefore<kvModelViewMatrixAttr>(out, drawOf(plain))->_m, view);
    EXPECT_EQ(lastBefore<kvVertexBlendMatrixListAttr>(out, drawOf(plain)), noSkin);

    // The shared bones move on before the output is applied: the copies keep the walk's pose.
    shoulder->_m = translation(9, 9, 9);
    EXPECT_EQ(copies[0]->_matrixList->get(0)->_m, translation(1, 0, 0));
    copies[0]->apply(vc.get());
    ASSERT_EQ(vc->getBlendingMatricesCount(), 2);
    ASSERT_NE(vc->_blendMatrices, nullptr);
    EXPECT_EQ(vc->_blendMatrices[0], product(translation(0, 0, 7), translation(1, 0, 0)))
        << "skeleton transform, then the bone as it was during the walk";

    // The next frame takes its copies from the same pools: nothing grows per frame.
    const int lists = walker->_vertexBlendMatListPool->getCount();
    const int matrices = walker->_matrixObjectPool->getCount();
    out = frame(root, view);
    EXPECT_EQ(walker->_vertexBlendMatListPool->getCount(), lists);
    EXPECT_EQ(walker->_matrixObjectPool->getCount(), matrices);
    copies = copiesIn(out);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0]->_matrixList->get(0)->_m, translation(9, 9, 9)) << "this frame's pose";
}

TEST_F(SkinTest, CompiledGraphFeedsTheSkinFromItsJointsEachFrame) {
    // compiled graph -> joint hip -> joint knee; skin list [knee, hip, stray] -> geometry
    auto* root = make<kvGroup>();
    auto* graph = make<kvCompiledGraph>();
    root->appendChild(graph);
    auto* hip = make<kvJoint>();
    const kvMatrix44f hipLocal = translation(0, 1, 0);
    hip->setMatrix(&hipLocal);
    hip->_inverseOriginalTransform = translation(0, -1, 0);
    kvSmartPointerAssign(hip->_blendingMatrix, bone(kvMatrix44f::identityMatrix));
    auto* knee = make<kvJoint>();
    const kvMatrix44f kneeLocal = translation(0, 0, 2);
    knee->setMatrix(&kneeLocal);
    knee->_inverseOriginalTransform = translation(0, -1, -2);
    kvSmartPointerAssign(knee->_blendingMatrix, bone(kvMatrix44f::identityMatrix));
    graph->appendChild(hip);
    hip->appendChild(knee);
    kvAttrSet* skin = attrSet(
        {blendList({knee->_blendingMatrix, hip->_blendingMatrix, bone(kvMatrix44f::identityMatrix)})});
    graph->appendChild(skin);
    kvGeometry* leg = geometry();
    skin->appendChild(leg);

    for (const kvMatrix44f& view : {translation(0, 0, -5), translation(3, 0, -8)}) {
        std::vector<kvAttr*> out = frame(root, view);
        ASSERT_EQ(graph->_lastCompileResult, kvCompiledGraph::kNone);
        EXPECT_EQ(graph->_moCount, 2);
        ASSERT_EQ(graph->_xformInfoList->getCount(), 4);
        const int parents[] = {-1, 0, 1, -2}, bones[] = {0, 1, 2, -1}, moIdx[] = {-1, 0, 1, -1};
        for (int j = 0; j < 4; ++j) {
            kvCompiledTransform* info = graph->_xformInfoList->get(j);
            EXPECT_EQ(info->_parentIdx, parents[j]) << j;
            EXPECT_EQ(info->_boneIndex, bones[j]) << j;
            EXPECT_EQ(info->_moIdx, moIdx[j]) << j;
            EXPECT_EQ(info->_isNode, j != 3) << j;
        }
        EXPECT_EQ(graph->_xformInfoList->get(1)->_invJoint, &hip->_inverseOriginalTransform);
        EXPECT_TRUE(graph->_xformInfoList->get(1)->_isJointChainStart);
        EXPECT_FALSE(graph->_xformInfoList->get(2)->_isJointChainStart);
        EXPECT_TRUE(all<kvVertexBlendMatrixListAttr>(out).empty()) << "lists become palettes";

        // Joint matrix objects: inverse original transform x world matrix of the joint this frame.
        const kvMatrix44f hipWorld = product(hipLocal, view);
        const kvMatrix44f kneeWorld = product(kneeLocal, hipWorld);
        auto* blend = lastBefore<kvBlendMatricesAttr>(out, drawOf(leg));
        ASSERT_NE(blend, nullptr);
        ASSERT_EQ(blend->_currentMatrixCount, 3u);
        EXPECT_TRUE(near(blend->_matrixCache[0], product(knee->_inverseOriginalTransform, kneeWorld)));
        EXPECT_TRUE(near(blend->_matrixCache[1], product(hip->_inverseOriginalTransform, hipWorld)));
        EXPECT_TRUE(near(blend->_matrixCache[2], blend->_matrixCache[1])) << "a stray bone takes entry 0";
        EXPECT_EQ(lastBefore<kvModelViewMatrixAttr>(out, drawOf(leg))->_m, kvMatrix44f::identityMatrix);
    }
}

TEST_F(SkinTest, CompiledGraphInsideAnActorReadsItsPalettes) {
    auto* root = make<kvGroup>();
    auto* graph = make<kvCompiledGraph>();
    root->appendChild(graph);
    auto* select = make<kvModelViewMatrixBoneSelect>();
    select->_matrixIndex = 2;
    graph->appendChild(select);
    kvGeometry* hat = geometry();
    select->appendChild(hat);
    auto* blendSelect = make<kvBlendMatrixSelect>();
    for (int index : {1, 0, 5})
        blendSelect->_blendMatrixIndices->append(index);
    graph->appendChild(blendSelect);
    kvGeometry* cloak = geometry();
    blendSelect->appendChild(cloak);

    kvMatrix44f bones[3] = {translation(0, 0, -5), translation(1, 0, 0), translation(2, 0, 0)};
    kvMatrix44f blends[3] = {translation(0, 1, 0), translation(0, 2, 0), translation(0, 3, 0)};
    std::vector<kvAttr*> out = frame(root, kvMatrix44f::identityMatrix, bones, blends, 3);
    ASSERT_EQ(graph->_lastCompileResult, kvCompiledGraph::kNone);
    ASSERT_EQ(graph->_xformInfoList->getCount(), 2);
    EXPECT_EQ(graph->_xformInfoList->get(1)->_parentIdx, 2) << "the bone select names its palette entry";
    EXPECT_EQ(lastBefore<kvModelViewMatrixAttr>(out, drawOf(hat))->_m, bones[0]);

    auto* blend = lastBefore<kvBlendMatricesAttr>(out, drawOf(cloak));
    ASSERT_NE(blend, nullptr);
    ASSERT_EQ(blend->_currentMatrixCount, 3u);
    EXPECT_EQ(blend->_matrixCache[0], blends[1]);
    EXPECT_EQ(blend->_matrixCache[1], blends[0]);
    EXPECT_EQ(blend->_matrixCache[2], kvMatrix44f::identityMatrix) << "an index beyond the palette";

    // The actor moves: the next frame reads the new palette.
    blends[1] = translation(0, 9, 0);
    out = frame(root, kvMatrix44f::identityMatrix, bones, blends, 3);
    blend = lastBefore<kvBlendMatricesAttr>(out, drawOf(cloak));
    ASSERT_NE(blend, nullptr);
    EXPECT_EQ(blend->_matrixCache[0], blends[1]);
}

TEST_F(SkinTest, CompileWalkRecordsSkinningNodes) {
    kvSmartPointer<kvCompileTraversal> c;
    c.adopt(kvCompileTraversal::_instantiate());
    c->setup(defaults.get(), caps.get());
    auto* root = make<kvGroup>();
    auto* blendSelect = make<kvBlendMatrixSelect>();
    for (int index : {4, 7})
        blendSelect->_blendMatrixIndices->append(index);
    root->appendChild(blendSelect);
    blendSelect->appendChild(geometry());
    c->apply(root);
    EXPECT_TRUE(c->_isSkin);
    ASSERT_EQ(c->_bmpaList->getCount(), 1);
    kvBlendMatrixPaletteAttr* palette = c->_bmpaList->get(0);
    ASSERT_EQ(palette->_currentMatrixCount, 2u);
    EXPECT_EQ(palette->_matrixIndices[0], 4u);
    EXPECT_EQ(palette->_matrixIndices[1], 7u);
    std::vector<kvAttr*> out;
    flatten(c->getOutput(), out);
    kvAttr* noPalette = c->_attrStack->getStack(kvBlendMatrixPaletteAttr::getClassMeta())->_default;
    EXPECT_EQ(
        all<kvBlendMatrixPaletteAttr>(out),
        (std::vector<kvBlendMatrixPaletteAttr*>{palette, static_cast<kvBlendMatrixPaletteAttr*>(noPalette)}))
        << "the palette around the geometry, then the state after it";
    c->reset();
    EXPECT_FALSE(c->_isSkin);
    EXPECT_EQ(c->_bmpaList->getCount(), 0);
}

TEST_F(SkinTest, CompiledGraphFollowsATransformInputInsideIt) {
    // compiled graph -> A (sliding input) -> B -> geometry
    auto* root = make<kvGroup>();
    auto* graph = make<kvCompiledGraph>();
    root->appendChild(graph);
    auto* a = make<kvTransform>();
    kvSmartPointerAssign(a->_transformInput, static_cast<kvTransformSource*>(make<tstSlidingSource>()));
    auto* b = make<kvTransform>();
    const kvMatrix44f bLocal = translation(0, 2, 0);
    b->setMatrix(&bLocal);
    graph->appendChild(a);
    a->appendChild(b);
    kvGeometry* g = geometry();
    b->appendChild(g);
    walker->_userTimeState = true;
    const kvMatrix44f view = translation(0, 0, -5);
    for (long long t : {0LL, 500000000LL, 2000000000LL}) {
        walker->setTimeAsLong(t);
        std::vector<kvAttr*> out = frame(root, view);
        ASSERT_EQ(graph->_lastCompileResult, kvCompiledGraph::kNone);
        EXPECT_EQ(graph->_xformInfoList->get(1)->_source, a->_transformInput);
        const kvMatrix44f expected =
            product(bLocal, product(translation(float(double(t) / 1e9), 0, 0), view));
        EXPECT_TRUE(near(lastBefore<kvModelViewMatrixAttr>(out, drawOf(g))->_m, expected)) << t;
    }
}

TEST_F(SkinTest, StaticGraphSlotsFollowAMovingTransformFrameToFrame) {
    // A recorded list with one model-view matrix record, fed by a recorder
    // below a moving transform in the static graph's transform graph.
    auto* list = make<kvDisplayListAttr>();
    list->_compileState = KV_DISPLAY_LIST_ATTR_COMPILE_ATTRIBUTE;
    list->_contents->append(make<kvModelViewMatrixAttr>());
    kvAttr* recordedDraw = drawOf(geometry());
    list->_contents->append(recordedDraw);
    auto* graph = make<kvStaticGraph>();
    kvSmartPointerAssign(graph->_displayListAttr, list);
    auto* transforms = make<kvGroup>();
    kvSmartPointerAssign(graph->_transformGraph, transforms);
    auto* mover = make<kvTransform>();
    transforms->appendChild(mover);
    auto* recorder = make<kvModelViewTransformRecorder>();
    kvSmartPointerAssign(recorder->_attr, make<kvModelViewMatrixAttr>());
    mover->appendChild(recorder);
    auto* textureRecorder = make<kvTextureTransformRecorder>();
    transforms->appendChild(textureRecorder);
    auto* root = make<kvGroup>();
    root->appendChild(graph);

    const kvMatrix44f view = translation(0, 0, -5);
    for (int f = 0; f < 3; ++f) {
        const kvMatrix44f move = translation(float(f), 0.5f * float(f), 0);
        mover->setMatrix(&move);
        std::vector<kvAttr*> out = frame(root, view);
        ASSERT_TRUE(graph->_configured);
        float* slot = list->getMatrixAddress(Gfx::KV_GFX_MATRIX_STACK_MODELVIEW, 0);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(static_cast<void*>(recorder->_pMatrix), static_cast<void*>(slot));
        EXPECT_EQ(recorder->_attr, nullptr) << "a compiled list is written through its slot";
        EXPECT_EQ(*reinterpret_cast<kvMatrix44f*>(slot), product(move, view)) << "frame " << f;
        EXPECT_EQ(std::count(out.begin(), out.end(), recordedDraw), 1) << "the recorded list is drawn once";
    }
    EXPECT_EQ(textureRecorder->_pMatrix, nullptr) << "the list has no texture matrix slot";
    EXPECT_EQ(g_configuringStaticGraph, nullptr);
    // The walk's own recorder function is back for other recorders.
    EXPECT_EQ(kvCommonTraversal::travProcs->get(kvModelViewTransformRecorder::getClassMeta()->_id),
              &kvCommonTraverseTransformRecorder);
}

} // namespace
