// The traversal base: class-indexed dispatch, PRUNE, STOP, and the node-select
// callback's IGNORE and PASS_THROUGH.

#include <string>
#include <vector>

#include "SgFixture.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/sg/kvTraversal.h"

using namespace Zuz;
using namespace Zuz::Core;
using namespace Zuz::Sg;

namespace {

// A group class no traversal names.
class tstPlainGroup : public kvGroup {
    KV_DECLARE_CLASS(tstPlainGroup)
};
KV_IMPLEMENT_CLASS(tstPlainGroup, kvGroup)
KV_NO_FIELDS(tstPlainGroup)

// A traversal that records the nodes it reaches by name.
std::vector<std::string> gVisited;
std::string gPruneAt, gStopAt, gIgnore, gPassThrough;

KV_TRAVERSAL_RETURN visitNode(kvTraversal*, kvObject* o) {
    const std::string name = static_cast<kvNode*>(o)->nameOrEmpty();
    gVisited.push_back(name);
    if (name == gStopAt)
        return KV_TRAVERSAL_STOP;
    return name == gPruneAt ? KV_TRAVERSAL_PRUNE : KV_TRAVERSAL_CONTINUE;
}

KV_TRAVERSAL_RETURN visitGroup(kvTraversal* t, kvObject* o) {
    const KV_TRAVERSAL_RETURN r = visitNode(t, o);
    return r == KV_TRAVERSAL_CONTINUE ? kvTraverseGroup(t, o) : r;
}

KV_TRAVERSAL_SELECT_NODE_RETURN select(kvTraversal*, kvObject* o) {
    const std::string name = static_cast<kvNode*>(o)->nameOrEmpty();
    if (name == gIgnore)
        return KV_SELECT_NODE_IGNORE;
    return name == gPassThrough ? KV_SELECT_NODE_PASS_THROUGH : KV_SELECT_NODE_TRAVERSE;
}

class tstRecorder : public kvTraversal {
    KV_DECLARE_CLASS(tstRecorder)
public:
    void begin(kvNode*) override { gVisited.push_back("begin"); }
    void end(kvNode*) override { gVisited.push_back("end"); }
};
KV_IMPLEMENT_CLASS(tstRecorder, kvTraversal)
KV_NO_FIELDS(tstRecorder)

class TraversalTest : public SgTest {
protected:
    void SetUp() override {
        SgTest::SetUp();
        gVisited.clear();
        gPruneAt = gStopAt = gIgnore = gPassThrough = "";
        // root(a(a1, a2), b(b1), c)
        _root = make<kvGroup>("root");
        kvGroup* a = adopt(_root, make<kvGroup>("a"));
        adopt(a, make<kvNode>("a1"));
        adopt(a, make<kvNode>("a2"));
        kvGroup* b = adopt(_root, make<tstPlainGroup>("b"));
        adopt(b, make<kvNode>("b1"));
        adopt(_root, make<kvNode>("c"));
        _t = tstRecorder::_instantiate();
        _t->setFunction(kvNode::getClassMeta(), &visitNode);
        _t->setFunction(kvGroup::getClassMeta(), &visitGroup);
    }
    void TearDown() override {
        // The table is class-wide: put the defaults back.
        _t->setFunction(kvNode::getClassMeta(), &kvTraverseNode);
        _t->setFunction(kvGroup::getClassMeta(), &kvTraverseGroup);
        _t->release();
        _root->release();
        SgTest::TearDown();
    }
    kvGroup* _root = nullptr;
    kvTraversal* _t = nullptr;
};

using Names = std::vector<std::string>;

TEST_F(TraversalTest, UnnamedGroupClassGetsTheGroupDefault) {
    _t->apply(_root);
    // b's class has kvTraverseGroup: b itself is not recorded, its child is.
    EXPECT_EQ(gVisited, (Names{"begin", "root", "a", "a1", "a2", "b1", "c", "end"}));
}

TEST_F(TraversalTest, PruneSkipsTheRemainingSiblingsOnly) {
    gPruneAt = "a1";
    _t->apply(_root);
    EXPECT_EQ(gVisited, (Names{"begin", "root", "a", "a1", "b1", "c", "end"}));
}

TEST_F(TraversalTest, StopEndsTheWalkButEndStillRuns) {
    gStopAt = "a2";
    _t->apply(_root);
    EXPECT_EQ(gVisited, (Names{"begin", "root", "a", "a1", "a2", "end"}));
}

TEST_F(TraversalTest, SelectCallbackIgnoresAndPassesThrough) {
    _t->_nodeSelectProc = reinterpret_cast<void*>(&select);
    _t->_nodeSelectProcEnabled = true;
    gPassThrough = "a";
    gIgnore = "b";
    _t->apply(_root);
    EXPECT_EQ(gVisited, (Names{"begin", "root", "a1", "a2", "c", "end"}));
    gVisited.clear();
    gIgnore = "root";
    _t->apply(_root);
    EXPECT_EQ(gVisited, (Names{"begin", "end"}));
}

TEST_F(TraversalTest, TablesCoverClassesRegisteredBeforeAndAfter) {
    // A traversal class registered after the node classes still has entries.
    kvTraversalFunctionList* table = kvTraversal::travProcs;
    ASSERT_NE(table, nullptr);
    const int group = kvGroup::getClassMeta()->_id;
    EXPECT_GT(table->getCount(), group);
    EXPECT_EQ(tstPlainGroup::getClassMetaSafe()->_id < table->getCount(), true);
    EXPECT_EQ((*table)[tstPlainGroup::getClassMeta()->_id], &kvTraverseGroup);
}

TEST_F(TraversalTest, TimeIsTheTraversalsOnlyWhenAskedFor) {
    _t->setTimeAsLong(123);
    EXPECT_NE(_t->getTimeAsLong(), 123);
    _t->_userTimeState = true;
    EXPECT_EQ(_t->getTimeAsLong(), 123);
}

} // namespace
