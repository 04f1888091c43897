// The common traversal's node handlers: what a walk of a small graph puts
// into the sorter's display list, and how selection nodes pass PRUNE and STOP.

#include <string>
#include <vector>

#include "RenderFixture.h"
#include "engine/attrs/kvGeometryAttr.h"
#include "engine/attrs/kvGeometryAttr2.h"
#include "engine/attrs/kvStateAttrs.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/gfx/kvVertexArray2.h"
#include "engine/sg/kvAttrSet.h"
#include "engine/sg/kvCommonTraversal.h"
#include "engine/sg/kvCompileTraversal.h"
#include "engine/sg/kvCompiledGraph.h"
#include "engine/sg/kvLod.h"
#include "engine/sg/kvSwitch.h"
#include "engine/sg/kvTimeSwitch.h"
#include "engine/sg/kvTransform.h"

using namespace Zuz;
using namespace Zuz::Attrs;
using namespace Zuz::Core;
using namespace Zuz::Math;
using namespace Zuz::Sg;

namespace {

class HandlerTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        traversal.adopt(kvCommonTraversal::_instantiate());
        traversal->setup(defaults.get(), caps.get());
    }
    void TearDown() override {
        kept.clear();
        traversal = nullptr;
        RenderTest::TearDown();
    }
    template <class T> T* node() {
        T* n = T::_instantiate();
        kept.emplace_back(n);
        n->release();
        return n;
    }
    // A geometry node with one drawable attribute, which the output names.
    kvGeometry* geometry() {
        auto* g = node<kvGeometry>();
        kvSmartPointer<kvAttrList> list;
        list.adopt(kvAttrList::_instantiate());
        kvSmartPointer<kvGeometryAttr1_5> draw;
        draw.adopt(kvGeometryAttr1_5::_instantiate());
        list->append(draw.get());
        g->setAttrs(list.get());
        return g;
    }
    kvAttrSet* attrSet(std::initializer_list<kvAttr*> attrs) {
        auto* set = node<kvAttrSet>();
        kvSmartPointer<kvAttrList> list;
        list.adopt(kvAttrList::_instantiate());
        for (kvAttr* a : attrs)
            list->append(a);
        set->setAttrs(list.get());
        return set;
    }
    // The walk's output with nested lists opened, geometry and state only.
    std::vector<kvAttr*> walk(kvNode* root) {
        traversal->reset();
        traversal->apply(root);
        std::vector<kvAttr*> out;
        flatten(traversal->getOutput(), out);
        return out;
    }
    static void flatten(kvDisplayListAttr* list, std::vector<kvAttr*>& out) {
        for (int i = 0; i < list->_contents->getCount(); ++i) {
            kvAttr* a = list->_contents->get(i);
            if (a->isOfType(kvDisplayListAttr::getClassMeta()))
                flatten(static_cast<kvDisplayListAttr*>(a), out);
            else if (!a->isOfType(kvModelViewMatrixAttr::getClassMeta()) &&
                     !a->isOfType(kvTimeAttr::getClassMeta()) && !a->isOfType(kvClearAttr::getClassMeta()))
                out.push_back(a);
        }
    }
    static kvAttr* drawOf(kvGeometry* g) { return g->getAttr(0); }
    kvAttr* defaultOf(kvMetaObject* type) { return traversal->_attrStack->getStack(type)->_default; }

    kvSmartPointer<kvCommonTraversal> traversal;
    std::vector<kvSmartPointer<kvObject>> kept;
};

TEST_F(HandlerTest, AttributeSetsScopeTheirStateAndTriggerWritesItAtOnce) {
    auto blend = makeAttr<kvBlendStateAttr>();
    blend->setState(true);
    auto* root = node<kvGroup>();
    kvAttrSet* set = attrSet({blend.get()});
    root->appendChild(set);
    kvGeometry* inside = geometry();
    kvGeometry* after = geometry();
    set->appendChild(inside);
    root->appendChild(after);
    kvAttr* blendDefault = defaultOf(kvBlendStateAttr::getClassMeta());
    EXPECT_EQ(walk(root), (std::vector<kvAttr*>{blend.get(), drawOf(inside), blendDefault, drawOf(after)}));

    // A triggered set without geometry below it still writes its state there.
    kvAttrSet* trigger = attrSet({blend.get()});
    trigger->setTriggerState(true);
    auto* root2 = node<kvGroup>();
    root2->appendChild(trigger);
    EXPECT_EQ(walk(root2), (std::vector<kvAttr*>{blend.get(), blendDefault}));

    // Invisible or untriggered geometry adds nothing.
    kvGeometry* hidden = geometry();
    hidden->setFlags(kvNode::IS_INVISIBLE, true);
    kvGeometry* off = geometry();
    off->setTriggerState(false);
    auto* root3 = node<kvGroup>();
    root3->appendChild(hidden);
    root3->appendChild(off);
    EXPECT_TRUE(walk(root3).empty());
}

TEST_F(HandlerTest, OverrideSetWinsOverAnInnerSetOfTheSameClass) {
    auto outer = makeAttr<kvBlendStateAttr>();
    auto inner = makeAttr<kvBlendStateAttr>();
    kvMetaObject* overrideSet = kvMetaObject::findType("kvOverrideAttrSet");
    if (!overrideSet)
        GTEST_SKIP() << "no override attribute set class registered";
    auto* o = static_cast<kvAttrSet*>(overrideSet->createInstance());
    kept.emplace_back(o);
    o->release();
    kvSmartPointer<kvAttrList> list;
    list.adopt(kvAttrList::_instantiate());
    list->append(outer.get());
    o->setAttrs(list.get());
    kvAttrSet* set = attrSet({inner.get()});
    o->appendChild(set);
    kvGeometry* g = geometry();
    set->appendChild(g);
    const std::vector<kvAttr*> out = walk(o);
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out[0], outer.get());
    EXPECT_EQ(out[1], drawOf(g));
}

TEST_F(HandlerTest, SwitchShowsTheChildrenOfItsMask) {
    auto* s = node<kvSwitch>();
    std::vector<kvGeometry*> kids;
    for (int i = 0; i < 3; ++i) {
        kids.push_back(geometry());
        s->appendChild(kids.back());
    }
    s->deactivateAllChildren();
    s->activateChild(0);
    s->activateChild(2); // 0b101
    EXPECT_EQ(walk(s), (std::vector<kvAttr*>{drawOf(kids[0]), drawOf(kids[2])}));
}

// A node class whose common handler answers PRUNE, to see how parents pass it on.
class tstPruning : public kvNode {
    KV_DECLARE_CLASS(tstPruning)
};
KV_IMPLEMENT_CLASS(tstPruning, kvNode)
KV_NO_FIELDS(tstPruning)

TEST_F(HandlerTest, PruneStopsTheSwitchButNotItsParent) {
    tstPruning::arkRegister();
    kvTraversal::_setFunction(kvCommonTraversal::travProcs, tstPruning::getClassMeta(),
                              [](kvTraversal*, kvObject*) { return KV_TRAVERSAL_PRUNE; });
    auto* root = node<kvGroup>();
    auto* s = node<kvSwitch>();
    root->appendChild(s);
    s->appendChild(node<tstPruning>());
    s->appendChild(geometry());
    kvGeometry* sibling = geometry();
    root->appendChild(sibling);
    EXPECT_EQ(walk(root), std::vector<kvAttr*>{drawOf(sibling)}) << "child 1 of the switch is never visited";

    // A time switch passes its child's PRUNE to its parent: later siblings are skipped.
    auto* root2 = node<kvGroup>();
    auto* ts = node<kvTimeSwitch>();
    root2->appendChild(ts);
    ASSERT_TRUE(ts->appendChild(node<tstPruning>(), 1.0)); // child 0 for the first second
    root2->appendChild(geometry());
    traversal->_userTimeState = true;
    traversal->setTimeAsLong(500'000'000LL);
    EXPECT_TRUE(walk(root2).empty());
}

TEST_F(HandlerTest, LevelOfDetailSelectsByViewDistance) {
    auto* lod = node<kvLod>();
    std::vector<kvGeometry*> kids;
    for (float r : {0.0f, 100.0f, 400.0f}) {
        lod->_rangeList->append(r);
        kids.push_back(geometry());
        lod->appendChild(kids.back());
    }
    lod->_center = kvVec3f(0, 0, 0);
    const struct {
        float z;
        int child;
    } cases[] = {{-5, 0}, {-12, 1}, {-25, 2}};
    for (const auto& c : cases) {
        kvMatrix44f view;
        view.makeTranslation(kvVec3f(0, 0, c.z)); // squared distances 25, 144, 625
        traversal->setViewMatrix(&view);
        lod->reset();
        EXPECT_EQ(walk(lod), std::vector<kvAttr*>{drawOf(kids[size_t(c.child)])}) << c.z;
    }
}

TEST_F(HandlerTest, TextureMatrixTransformsCombineOnTheirOwnStack) {
    kvMatrix44f outerM, innerM, moveM;
    outerM.makeScale(2.0f);
    innerM.makeTranslation(kvVec3f(1, 0, 0));
    moveM.makeTranslation(kvVec3f(0, 5, 0));
    auto* outer = node<kvTransform>();
    outer->setMatrix(&outerM);
    outer->setTarget(10); // texture matrix of unit 1
    auto* between = node<kvTransform>();
    between->setMatrix(&moveM); // model-view: no effect on unit 1
    auto* inner = node<kvTransform>();
    inner->setMatrix(&innerM);
    inner->setTarget(10);
    outer->appendChild(between);
    between->appendChild(inner);
    kvGeometry* g = geometry();
    inner->appendChild(g);
    const std::vector<kvAttr*> out = walk(outer);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[2], traversal->_attrStack->getStack(kvTextureMatrixAttr::getClassMeta(), 1)->_default)
        << "unit 1 is restored after the walk";
    ASSERT_TRUE(out[0]->isOfType(kvTextureMatrixAttr::getClassMeta()));
    auto* texture = static_cast<kvTextureMatrixAttr*>(out[0]);
    EXPECT_EQ(texture->_cachedUnitID, 1);
    kvMatrix44f expected;
    expected.multiply(innerM, outerM);
    EXPECT_EQ(texture->_m, expected) << "inner x outer";
    EXPECT_EQ(out[1], drawOf(g));
    EXPECT_EQ(inner->_mvm, out[0]);

    // A target with no stack moves nothing and still walks the children.
    auto* odd = node<kvTransform>();
    odd->setTarget(40);
    kvGeometry* h = geometry();
    odd->appendChild(h);
    EXPECT_EQ(walk(odd), std::vector<kvAttr*>{drawOf(h)});
}

} // namespace

namespace {

class CompileTraversalTest : public HandlerTest {
protected:
    kvSmartPointer<kvCompileTraversal> compiler() {
        kvSmartPointer<kvCompileTraversal> c;
        c.adopt(kvCompileTraversal::_instantiate());
        c->setup(defaults.get(), caps.get());
        return c;
    }
    static std::vector<int> parents(kvCompileTraversal* c) {
        std::vector<int> v;
        for (int i = 0; i < c->_xformInfoList->getCount(); ++i)
            v.push_back(c->_xformInfoList->get(i)->_parentIdx);
        return v;
    }
    static std::vector<int> bones(kvCompileTraversal* c) {
        std::vector<int> v;
        for (int i = 0; i < c->_xformInfoList->getCount(); ++i)
            v.push_back(c->_xformInfoList->get(i)->_boneIndex);
        return v;
    }
};

TEST_F(CompileTraversalTest, TransformsAreRecordedWithParentAndBoneIndices) {
    auto c = compiler();
    kvMatrix44f am, bm;
    am.makeTranslation(kvVec3f(1, 0, 0));
    bm.makeTranslation(kvVec3f(0, 2, 0));
    auto* root = node<kvGroup>();
    auto* a = node<kvTransform>();
    a->setMatrix(&am);
    a->setName("A");
    auto* b = node<kvTransform>();
    b->setMatrix(&bm);
    root->appendChild(a);
    a->appendChild(b);
    kvGeometry* g = geometry();
    b->appendChild(g);
    c->apply(root);
    ASSERT_EQ(c->_mvmList->getCount(), 3);
    EXPECT_EQ(parents(c.get()), (std::vector<int>{-1, 0, 1}));
    EXPECT_EQ(bones(c.get()), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(c->_mvmList->get(1)->_m, am) << "local matrices";
    EXPECT_EQ(c->_mvmList->get(2)->_m, bm);
    EXPECT_STREQ(c->_xformInfoList->get(1)->_name->get(), "A");
    EXPECT_EQ(c->_transformList->getCount(), 2);
    std::vector<kvAttr*> out;
    flatten(c->getOutput(), out);
    EXPECT_EQ(out, std::vector<kvAttr*>{drawOf(g)});
    c->reset();
    EXPECT_EQ(c->_mvmList->getCount(), 0);
}

TEST_F(CompileTraversalTest, InvisibleGeometryCountsInTheBoundOnly) {
    auto c = compiler();
    auto* root = node<kvGroup>();
    kvGeometry* g = geometry();
    auto* draw = static_cast<kvGeometryAttr1_5*>(g->getAttr(0));
    draw->configureVertexArray(Gfx::kvVertexFormat(Gfx::kvVertexFormat::kPosition), 3, 0, nullptr);
    draw->_vertexArray->setPosition(0, kvVec3f(-1, 0, 0));
    draw->_vertexArray->setPosition(1, kvVec3f(2, 0, 0));
    draw->_vertexArray->setPosition(2, kvVec3f(0, 3, 0));
    draw->configurePrimitive(Gfx::KV_GFX_DRAW_TRIANGLES, 1, 0);
    g->setFlags(kvNode::IS_INVISIBLE, true);
    root->appendChild(g);
    c->apply(root);
    std::vector<kvAttr*> out;
    flatten(c->getOutput(), out);
    EXPECT_TRUE(out.empty());
    ASSERT_NE(c->_bound, nullptr);
    EXPECT_EQ(c->_bound->_min, kvVec3f(-1, 0, 0));
    EXPECT_EQ(c->_bound->_max, kvVec3f(2, 3, 0));
}

// Stream geometry is boxed like plain geometry: a node holding only a
// stream triangle still gives the compiled graph its bound.
TEST_F(CompileTraversalTest, StreamGeometryCountsInTheBound) {
    auto c = compiler();
    auto* root = node<kvGroup>();
    auto* g = node<kvGeometry>();
    kvSmartPointer<Gfx::kvVertexArray2Helper> helper;
    helper.adopt(Gfx::kvVertexArray2Helper::_instantiate());
    ASSERT_GE(helper->configure(Gfx::kvVertexFormat(Gfx::kvVertexFormat::kPosition), 3, 0, nullptr), 0);
    helper->setPosition(0, kvVec3f(-2, 0, 1));
    helper->setPosition(1, kvVec3f(4, 0, 1));
    helper->setPosition(2, kvVec3f(0, 6, 1));
    auto* stream = kvGeometryAttr2::_instantiate();
    stream->setVertexArray(kvSmartPointer<Gfx::kvVertexArray2>(helper->_vertexArray));
    stream->configurePrimitive(Gfx::KV_GFX_DRAW_TRIANGLES, 1, 0);
    g->_attributes->append(stream);
    stream->release();
    root->appendChild(g);
    c->apply(root);
    ASSERT_NE(c->_bound, nullptr);
    EXPECT_EQ(c->_bound->_min, kvVec3f(-2, 0, 1));
    EXPECT_EQ(c->_bound->_max, kvVec3f(4, 6, 1));
}

TEST_F(CompileTraversalTest, ShaderNodesStopTheCompile) {
    kvMetaObject* shader = kvMetaObject::findType("kvShader");
    if (!shader)
        GTEST_SKIP() << "no shader node class registered";
    auto c = compiler();
    auto* root = node<kvGroup>();
    auto* s = static_cast<kvNode*>(shader->createInstance());
    root->appendChild(s);
    s->release();
    root->appendChild(geometry());
    c->apply(root);
    EXPECT_TRUE(c->_containsShader);
    std::vector<kvAttr*> out;
    flatten(c->getOutput(), out);
    EXPECT_TRUE(out.empty()) << "the walk ended at the shader";
}

TEST_F(CompileTraversalTest, NestedCompiledGraphIsCompiledIntoTheOuterOne) {
    auto* inner = node<kvCompiledGraph>();
    kvGeometry* g = geometry();
    inner->appendChild(g);
    ASSERT_EQ(inner->compile(nullptr), kvCompiledGraph::kNone);
    ASSERT_GT(inner->_compiledList->getCount(), 0);
    auto* outer = node<kvCompiledGraph>();
    outer->appendChild(inner);
    ASSERT_EQ(outer->compile(nullptr), kvCompiledGraph::kNone);
    EXPECT_EQ(inner->_compiledList->getCount(), 0) << "the nested graph was reset";
    bool drawn = false;
    for (int i = 0; i < outer->_compiledList->getCount(); ++i)
        drawn = drawn || outer->_compiledList->get(i) == drawOf(g);
    EXPECT_TRUE(drawn);

    // An empty graph has nothing to compile; one holding a shader is refused.
    EXPECT_EQ(node<kvCompiledGraph>()->compile(nullptr), kvCompiledGraph::kNothingToCompile);
    if (kvMetaObject* shader = kvMetaObject::findType("kvShader")) {
        auto* refused = node<kvCompiledGraph>();
        auto* s = static_cast<kvNode*>(shader->createInstance());
        refused->appendChild(s);
        s->release();
        EXPECT_EQ(refused->compile(nullptr), kvCompiledGraph::kShaderEncountered);
    }
}

} // namespace
