// Transform recorders on a real render walk's attribute stacks, and joints
// whose other children see the joint's matrix as their model-view matrix.

#include "FieldTable.h"
#include "RenderFixture.h"
#include "engine/attrs/kvMatrixAttrs.h"
#include "engine/sg/kvCommonTraversal.h"
#include "engine/sg/kvTransform.h"
#include "engine/sg/kvTransformRecorder.h"
#include "engine/utils/kvValueObjects.h"

using namespace Zuz;
using namespace Zuz::Core;
using namespace Zuz::Sg;
using Zuz::Attrs::kvModelViewMatrixAttr;
using Zuz::Attrs::kvTextureMatrixAttr;
using Zuz::Math::kvMatrix44f;
using Zuz::Math::kvVec3f;

namespace {

kvMatrix44f translation(float x, float y, float z) {
    kvMatrix44f m = kvMatrix44f::identityMatrix;
    m.setTranslation(kvVec3f(x, y, z));
    return m;
}

void expectMatrix(const kvMatrix44f& a, const kvMatrix44f& b) {
    for (int k = 0; k < 16; ++k)
        EXPECT_FLOAT_EQ(a[k], b[k]) << "element " << k;
}

class RecorderTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        kvCommonTraversal::arkRegister();
        walk.adopt(kvCommonTraversal::_instantiate());
        walk->setup(defaults.get(), caps.get());
    }
    void TearDown() override {
        walk = nullptr;
        RenderTest::TearDown();
    }
    kvSmartPointer<kvCommonTraversal> walk;
};

TEST_F(RecorderTest, Schemas) {
    expectOwnFields(kvTransformRecorder::getClassMeta(), kvGroup::getClassMeta(),
                    {{"_m", "kvMatrix44fMetaField", nullptr}, {"_mvm", "kvMatrix44fMetaField", nullptr}});
    expectOwnFields(kvStoreTransform::getClassMeta(), kvGroup::getClassMeta(),
                    {{"_pMatrix", "kvRawRefMetaField", nullptr, false}});
    expectOwnFields(kvModelViewTransformRecorder::getClassMeta(), kvStoreTransform::getClassMeta(),
                    {{"_attr", "ref kvModelViewMatrixAttr", nullptr}});
    expectOwnFields(kvTextureTransformRecorder::getClassMeta(), kvStoreTransform::getClassMeta(),
                    {{"_attr", "ref kvTextureMatrixAttr", nullptr}});
    auto* r = kvTransformRecorder::_instantiate();
    expectMatrix(r->_m, kvMatrix44f{});
    r->release();
}

TEST_F(RecorderTest, RecordersCaptureTheMatricesInForce) {
    kvMatrix44f mv = translation(1, 2, 3);
    walk->_viewMatInv = translation(0, 0, 10);
    auto* recorder = kvTransformRecorder::_instantiate();
    recorder->traverse(walk.get()); // nothing pushed: nothing recorded
    expectMatrix(recorder->_mvm, kvMatrix44f{});
    auto* pushed = static_cast<kvModelViewMatrixAttr*>(walk->pushMatrix(&mv));
    recorder->traverse(walk.get());
    expectMatrix(recorder->_mvm, mv);
    expectMatrix(recorder->_m, translation(1, 2, 13)); // model-view x inverse view: the world matrix
    recorder->release();

    kvMatrix44f kept = kvMatrix44f{};
    auto* store = kvStoreTransform::_instantiate();
    store->traverse(walk.get()); // no matrix to fill: nothing happens
    store->_pMatrix = &kept;
    store->traverse(walk.get());
    expectMatrix(kept, mv);
    store->release();

    // The attribute wins over the kept matrix.
    auto* mvRecorder = kvModelViewTransformRecorder::_instantiate();
    kvMatrix44f untouched = kvMatrix44f{};
    mvRecorder->_pMatrix = &untouched;
    auto* target = kvModelViewMatrixAttr::_instantiate();
    kvSmartPointerAssign(mvRecorder->_attr, target);
    mvRecorder->traverse(walk.get());
    expectMatrix(target->_m, mv);
    expectMatrix(untouched, kvMatrix44f{});
    kvSmartPointerAssign(mvRecorder->_attr, static_cast<kvModelViewMatrixAttr*>(nullptr));
    mvRecorder->traverse(walk.get());
    expectMatrix(untouched, mv);
    target->release();
    mvRecorder->release();
    walk->popMatrix(pushed);
}

TEST_F(RecorderTest, TextureRecorderNeedsATextureMatrix) {
    auto* recorder = kvTextureTransformRecorder::_instantiate();
    kvMatrix44f kept = kvMatrix44f{};
    recorder->_pMatrix = &kept;
    recorder->traverse(walk.get()); // outside any texture matrix: untouched
    expectMatrix(kept, kvMatrix44f{});
    auto* tm = kvTextureMatrixAttr::_instantiate();
    tm->_m = translation(0.5f, 0, 0);
    walk->getAttrStackManager()->pushAttr(tm);
    recorder->traverse(walk.get());
    expectMatrix(kept, tm->_m);
    auto* target = kvTextureMatrixAttr::_instantiate();
    kvSmartPointerAssign(recorder->_attr, target);
    kept = kvMatrix44f{};
    recorder->traverse(walk.get());
    expectMatrix(target->_m, tm->_m);
    expectMatrix(kept, kvMatrix44f{});
    walk->getAttrStackManager()->popAttr(tm);
    target->release();
    tm->release();
    recorder->release();
}

kvMatrix44f gSeen;
int gSeenCount = 0;
KV_TRAVERSAL_RETURN seeModelView(kvTraversal* t, kvObject*) {
    kvMatrix44f* top = static_cast<kvCommonTraversal*>(t)->topModelViewMatrix();
    gSeen = top ? *top : kvMatrix44f{};
    ++gSeenCount;
    return KV_TRAVERSAL_CONTINUE;
}

TEST_F(RecorderTest, JointChildrenSeeTheJointMatrix) {
    kvTraversal::_setFunction(kvCommonTraversal::travProcs, kvNode::getClassMeta(), &seeModelView);
    kvJoint* joint = kvJoint::_instantiate();
    auto* bone = Utils::kvMatrixObject::_instantiate();
    kvSmartPointerAssign(joint->_blendingMatrix, bone);
    bone->release();
    joint->_m = translation(2, 0, 0);
    kvNode* leaf = kvNode::_instantiate();
    joint->appendChild(leaf);
    leaf->release();
    kvAttrStack* stack = walk->getAttrStackManager()->getStack(kvModelViewMatrixAttr::getClassMeta());
    const int depth = stack->getDepth();
    joint->traverseJoint(walk.get(), translation(0, 1, 0), 0);
    EXPECT_EQ(gSeenCount, 1);
    expectMatrix(gSeen, translation(2, 1, 0));
    EXPECT_EQ(stack->getDepth(), depth); // popped again
    joint->release();
}

} // namespace

// The static graph on the same walk.
#include "engine/attrs/kvDisplayListAttr.h"
#include "engine/attrs/kvStateAttrs.h"
#include "engine/sg/kvFrustCullTraversal.h"
#include "engine/sg/kvSorter.h"
#include "engine/sg/kvStaticGraph.h"

namespace {

using Zuz::Attrs::kvCullFaceAttr;
using Zuz::Attrs::kvMaterialAttr;

KV_TRAVERSAL_RETURN stopHere(kvTraversal*, kvObject*) {
    return KV_TRAVERSAL_STOP;
}

class StaticGraphTest : public RecorderTest {
protected:
    void SetUp() override {
        RecorderTest::SetUp();
        sorter.adopt(kvSorter::_instantiate());
        walk->setSorter(sorter.get());
        sorter->getOutput(walk->getAttrStackManager());
        graph.adopt(kvStaticGraph::_instantiate());
        own.adopt(kvMaterialAttr::_instantiate());
        graph->_attributes->append(own.get());
        dirty.adopt(kvCullFaceAttr::_instantiate());
        graph->_dirtyAttrList->append(dirty.get());
    }
    void TearDown() override {
        graph = nullptr;
        own = nullptr;
        dirty = nullptr;
        sorter = nullptr;
        RecorderTest::TearDown();
    }
    // The last n attributes the sorter received (closing its open list may
    // emit the state in force before them).
    std::vector<Attrs::kvAttr*> emitted(int n) const {
        std::vector<Attrs::kvAttr*> out;
        const int count = sorter->contents()->getCount();
        for (int i = std::max(0, count - n); i < count; ++i)
            out.push_back(sorter->contents()->get(i));
        return out;
    }
    kvSmartPointer<kvSorter> sorter;
    kvSmartPointer<kvStaticGraph> graph;
    kvSmartPointer<kvMaterialAttr> own;
    kvSmartPointer<kvCullFaceAttr> dirty;
};

TEST_F(StaticGraphTest, Schema) {
    expectOwnFields(kvStaticGraph::getClassMeta(), kvAttrSet::getClassMeta(),
                    {{"_displayListAttr", "ref kvDisplayListAttr", nullptr},
                     {"_dirtyAttrList", "ref kvAttrList", nullptr, true, true},
                     {"_transformGraph", "ref kvGroup", nullptr},
                     {"_cachedDirtyAttrIdList", "ref kvIntList", nullptr, false, true},
                     {"_configured", "kvBoolMetaField", "false", false}});
}

TEST_F(StaticGraphTest, WithoutADisplayListItsOwnAttributesStandIn) {
    graph->configure(walk.get());
    EXPECT_TRUE(graph->_configured);
    ASSERT_EQ(graph->_cachedDirtyAttrIdList->getCount(), 1);
    EXPECT_EQ(graph->_cachedDirtyAttrIdList->get(0), walk->getAttrStackManager()->stackIndexOf(dirty.get()));
    auto* in_force = kvCullFaceAttr::_instantiate();
    walk->getAttrStackManager()->pushAttr(in_force);
    sorter->contents()->setCount(0);
    EXPECT_EQ(graph->traverse(walk.get()), KV_TRAVERSAL_CONTINUE);
    // Its own attributes, then what is in force on each dirty attribute's stack.
    EXPECT_EQ(emitted(2), (std::vector<Attrs::kvAttr*>{own.get(), in_force}));
    walk->getAttrStackManager()->popAttr(in_force);
    in_force->release();

    // A child that stops the walk ends it before the dirty attributes.
    kvTraversal::_setFunction(kvCommonTraversal::travProcs, kvNode::getClassMeta(), &stopHere);
    kvNode* child = kvNode::_instantiate();
    graph->appendChild(child);
    child->release();
    sorter->contents()->setCount(0);
    EXPECT_EQ(graph->traverse(walk.get()), KV_TRAVERSAL_STOP);
    EXPECT_EQ(emitted(1), std::vector<Attrs::kvAttr*>{own.get()});
}

TEST_F(StaticGraphTest, ConfiguringPutsTheWalkBackAsItWas) {
    kvFrustCullTraversal::arkRegister();
    kvSmartPointer<kvFrustCullTraversal> cull;
    cull.adopt(kvFrustCullTraversal::_instantiate());
    cull->setup(defaults.get(), caps.get());
    cull->_modeMask |= kvFrustCullTraversal::FRUST_CULL;
    auto* list = Attrs::kvDisplayListAttr::_instantiate();
    kvSmartPointerAssign(graph->_displayListAttr, list);
    list->release();
    auto* transforms = kvGroup::_instantiate();
    kvSmartPointerAssign(graph->_transformGraph, transforms);
    transforms->release();
    kvTraversalFunctionList* table = cull->_travProcs;
    kvMetaObject* recorder = kvModelViewTransformRecorder::getClassMeta();
    const kvTraversalFunction before = table->get(recorder->_id);
    graph->configure(cull.get());
    EXPECT_EQ(table->get(recorder->_id), before);
    EXPECT_TRUE(cull->_modeMask & kvFrustCullTraversal::FRUST_CULL);
    EXPECT_TRUE(graph->_configured);
}

TEST_F(StaticGraphTest, RecordersAreBoundToMatrixSlotsInOrder) {
    auto* list = Attrs::kvDisplayListAttr::_instantiate();
    list->_compileState = Attrs::KV_DISPLAY_LIST_ATTR_COMPILE_ATTRIBUTE;
    std::vector<kvModelViewMatrixAttr*> matrices;
    for (int i = 0; i < 2; ++i) {
        auto* m = kvModelViewMatrixAttr::_instantiate();
        matrices.push_back(m);
        list->_contents->append(m);
    }
    kvSmartPointerAssign(graph->_displayListAttr, list);
    list->release();
    auto* transforms = kvGroup::_instantiate();
    kvSmartPointerAssign(graph->_transformGraph, transforms);
    transforms->release();
    std::vector<kvModelViewTransformRecorder*> recorders;
    for (int i = 0; i < 2; ++i) {
        auto* r = kvModelViewTransformRecorder::_instantiate();
        recorders.push_back(r);
        transforms->appendChild(r);
        r->release();
    }
    walk->setVisualContext(vc.get());
    graph->configure(walk.get());
    float* first = list->getMatrixAddress(Gfx::KV_GFX_MATRIX_STACK_MODELVIEW, 0);
    float* second = list->getMatrixAddress(Gfx::KV_GFX_MATRIX_STACK_MODELVIEW, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(static_cast<void*>(recorders[0]->_pMatrix), static_cast<void*>(first));
    EXPECT_EQ(static_cast<void*>(recorders[1]->_pMatrix), static_cast<void*>(second));
    // What the bound recorders write lands in the list's slots.
    recorders[1]->_pMatrix->setTranslation(kvVec3f(3, 0, 0));
    EXPECT_EQ(second[12], 3.0f);
    for (auto* m : matrices)
        m->release();
}

} // namespace
