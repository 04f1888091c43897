// Nodes and groups: parent lists, flag propagation, inserting a group above,
// lookup by name and class, and the debug dump.

#include <cstdio>
#include <string>

#include "SgFixture.h"
#include "engine/attrs/kvGeometryAttr.h"
#include "engine/attrs/kvLightAttr.h"
#include "engine/attrs/kvStateAttrs.h"
#include "engine/sg/kvAttrSet.h"
#include "engine/sg/kvNodeRef.h"
#include "engine/sg/kvTransform.h"
#include "engine/sg/kvTransformSource.h"
#include "engine/sg/kvUserInfo.h"

using namespace Zuz;
using namespace Zuz::Core;
using namespace Zuz::Sg;

namespace {

// A node class whose instances all carry HAS_LIGHT, as light sets do.
class tstLightNode : public kvGroup {
    KV_DECLARE_CLASS(tstLightNode)

public:
    int getInherantFlags() override { return kvNode::HAS_LIGHT; }
};

KV_IMPLEMENT_CLASS(tstLightNode, kvGroup)
KV_NO_FIELDS(tstLightNode)

class NodeTest : public SgTest {};

int countOf(const kvNode* node, const kvNode* parent) {
    int n = 0;
    for (int i = 0; i < node->getParentCount(); ++i)
        n += node->getParent(i) == parent;
    return n;
}

TEST_F(NodeTest, SameChildTwiceHasTwoParentEntries) {
    kvGroup* group = make<kvGroup>();
    kvNode* child = make<kvNode>();
    EXPECT_EQ(group->appendChild(child), 1);
    EXPECT_EQ(group->appendChild(child), 2);
    EXPECT_EQ(countOf(child, group), 2);
    EXPECT_EQ(group->removeChild(child), 0);
    EXPECT_EQ(group->getChildCount(), 1);
    EXPECT_EQ(countOf(child, group), 1);
    kvNode* stranger = make<kvNode>();
    EXPECT_EQ(group->removeChild(stranger), -1); // not a child
    stranger->release();
    EXPECT_FALSE(group->removeChild(5));
    EXPECT_EQ(group->appendChild(nullptr), -1);
    child->release();
    group->release();
}

TEST_F(NodeTest, RemovedChildStaysAliveInTheReturnedPointer) {
    kvGroup* group = make<kvGroup>();
    kvNode* child = adopt(group, make<kvNode>("only"));
    {
        kvSmartPointer<kvNode> removed = group->removeChild(0);
        ASSERT_EQ(removed.get(), child);
        EXPECT_EQ(removed->getParentCount(), 0);
        EXPECT_STREQ(removed->getName(), "only");
    }
    group->release();
}

TEST_F(NodeTest, FlagsTravelUpAndAreClearedWhereNoSourceRemains) {
    kvGroup* root = make<kvGroup>();
    tstLightNode* lightSet = adopt(root, make<tstLightNode>());
    EXPECT_EQ(lightSet->_flags & kvNode::HAS_LIGHT, kvNode::HAS_LIGHT); // inherent from the start
    kvGroup* middle = adopt(lightSet, make<kvGroup>());
    kvSmartPointer<kvNode> source(adopt(middle, make<kvNode>())); // kept alive while moved around
    kvSmartPointer<kvNode> other(adopt(root, make<kvNode>()));
    source->setFlags(kvNode::HAS_TRANSFORM, true);
    middle->removeChild(source.get());
    middle->appendChild(source.get()); // re-added: the bits travel up
    EXPECT_TRUE(middle->_flags & kvNode::HAS_TRANSFORM);
    EXPECT_TRUE(lightSet->_flags & kvNode::HAS_TRANSFORM);
    EXPECT_TRUE(root->_flags & kvNode::HAS_TRANSFORM);

    other->setFlags(kvNode::IS_COLLIDABLE, true);
    root->removeChild(other.get());
    root->appendChild(other.get());
    EXPECT_FALSE(root->_flags & kvNode::IS_COLLIDABLE); // outside the mask

    middle->removeChild(source.get());
    EXPECT_FALSE(middle->_flags & kvNode::HAS_TRANSFORM);
    EXPECT_FALSE(root->_flags & kvNode::HAS_TRANSFORM);
    EXPECT_TRUE(root->_flags & kvNode::HAS_LIGHT);     // the light set is still below
    EXPECT_TRUE(lightSet->_flags & kvNode::HAS_LIGHT); // inherent
    root->release();
}

TEST_F(NodeTest, EmptyMaskStopsPropagation) {
    kvNode::setPropagationMask(0);
    kvGroup* root = make<kvGroup>();
    kvNode* child = make<kvNode>();
    child->setFlags(kvNode::HAS_LIGHT, true);
    adopt(root, child);
    EXPECT_EQ(root->_flags, 0);
    kvNode::setPropagationMask(kvNode::HAS_LIGHT | kvNode::HAS_TRANSFORM);
    root->release();
}

TEST_F(NodeTest, GroupInsertedAboveASharedNode) {
    kvGroup* a = make<kvGroup>();
    kvGroup* b = make<kvGroup>();
    adopt(a, make<kvNode>("a0"));
    kvNode* shared = adopt(a, make<kvNode>("shared"));
    adopt(a, make<kvNode>("a2"));
    b->appendChild(shared);
    kvGroup* above = make<kvGroup>("above");
    shared->insertGroupAbove(above);
    EXPECT_EQ(a->getChild(1), above);
    EXPECT_EQ(a->getChildCount(), 3);
    EXPECT_EQ(b->getChild(0), above);
    ASSERT_EQ(shared->getParentCount(), 1);
    EXPECT_EQ(shared->getParent(0), above);
    EXPECT_EQ(countOf(above, a), 1);
    EXPECT_EQ(countOf(above, b), 1);
    above->release();
    a->release();
    b->release();
}

TEST_F(NodeTest, FindNamedNodeNeedsClassAndName) {
    kvGroup* root = make<kvGroup>("root");
    kvGroup* sub = adopt(root, make<kvGroup>("wheel"));
    kvNode* leaf = adopt(sub, make<kvNode>("wheel"));
    kvNode* unnamed = adopt(root, make<kvNode>());
    EXPECT_EQ(kvNode::findNamedNodeOfType(root, "wheel", kvNode::getClassMeta()), sub);
    EXPECT_EQ(kvNode::findNamedNodeOfType(root, "wheel", kvGroup::getClassMeta()), sub);
    EXPECT_EQ(kvNode::findNamedNodeOfType(sub, "wheel", kvGroup::getClassMeta()), sub);
    EXPECT_EQ(kvNode::findNamedNodeOfType(root, "", kvNode::getClassMeta()), unnamed);
    EXPECT_EQ(kvNode::findNamedNodeOfType(root, "wheel", kvUserInfo::getClassMetaSafe()), nullptr);
    // kvFindNode counts matches in pre-order.
    EXPECT_EQ(kvFindNode(root, nullptr, nullptr, 0, false), root);
    EXPECT_EQ(kvFindNode(root, nullptr, nullptr, 1, false), sub);
    EXPECT_EQ(kvFindNode(root, nullptr, "wheel", 1, false), leaf);
    EXPECT_EQ(kvFindNode(root, kvGroup::getClassMeta(), nullptr, 1, true), sub);
    EXPECT_EQ(kvFindNode(root, kvGroup::getClassMeta(), nullptr, 2, true), nullptr);
    EXPECT_EQ(kvFindNode(root, kvNode::getClassMeta(), nullptr, 2, false), leaf);
    root->release();
}

TEST_F(NodeTest, HandleIsTheClassTraversalIndex) {
    kvNode* node = make<kvNode>();
    kvGroup* group = make<kvGroup>();
    EXPECT_GE(node->_handle, 0);
    EXPECT_EQ(node->_handle, kvNode::getClassMeta()->_id);
    EXPECT_EQ(group->_handle, kvGroup::getClassMeta()->_id);
    EXPECT_NE(node->_handle, group->_handle);
    node->release();
    group->release();
}

TEST_F(NodeTest, DumpPrintsSharedNodesOnce) {
    kvGroup* root = make<kvGroup>("root");
    kvGroup* a = adopt(root, make<kvGroup>("a"));
    kvGroup* deep = adopt(a, make<kvGroup>("deep"));
    kvNode* shared = adopt(deep, make<kvNode>("shared"));
    root->appendChild(shared);
    const std::string text = capturePrinted([](void* r) { kvSgPrint(static_cast<kvNode*>(r), 0); }, root);
    EXPECT_EQ(text, "kvGroup named \"root\"\n"
                    "|--->kvGroup named \"a\"\n"
                    "   |--->kvGroup named \"deep\"\n"
                    "        |--->kvNode named \"shared\"\n"
                    "|---> * Instance number 1 of kvNode named \"shared\"\n");
    root->release();
}

// Transforms name their source (and a key-frame sequence its key count); attribute sets list their
// attributes one per line, geometry with what it draws and vertex-blend state with its switch.
TEST_F(NodeTest, DumpShowsTransformSourcesAndAttributes) {
    kvGroup* root = make<kvGroup>("root");
    kvTransform* moved = adopt(root, make<kvTransform>("moved"));
    auto* sequence =
        static_cast<kvTransformSequence*>(kvTransformSequence::getClassMetaSafe()->createInstance());
    ASSERT_NE(sequence, nullptr);
    sequence->setKeyFrameCount(3);
    moved->_transformInput = sequence; // the transform takes the reference
    kvAttrSet* set = adopt(root, make<kvAttrSet>("look"));
    kvSmartPointer<Attrs::kvAttrList> list;
    list.adopt(Attrs::kvAttrList::_instantiate());
    auto* geometry = Attrs::kvGeometryAttr1_5::_instantiate();
    auto* blend = Attrs::kvVertexBlendStateAttr::_instantiate();
    blend->setState(true);
    list->append(geometry);
    list->append(blend);
    geometry->release();
    blend->release();
    set->setAttrs(list.get());
    const std::string text = capturePrinted([](void* r) { kvSgPrint(static_cast<kvNode*>(r), 0); }, root);
    char expected[512];
    std::snprintf(expected, sizeof expected,
                  "kvGroup named \"root\"\n"
                  "|--->kvTransform named \"moved\" : %s[%llX] 3 keys\n"
                  "|--->kvAttrSet named \"look\"\n"
                  "       -(kvGeometryAttr1_5) %llX This geometry has no vertex data.\n"
                  "       -(kvVertexBlendStateAttr) %llX enable\n",
                  sequence->getMeta()->getName(),
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(sequence)),
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(geometry)),
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(blend)));
    EXPECT_EQ(text, expected);
    root->release();
}

TEST_F(NodeTest, LightUnitsComeFromTheRegistry) {
    EXPECT_EQ(kvGetNumUnits(nullptr), 0);
    EXPECT_EQ(kvGetNumUnits(kvGroup::getClassMeta()), 0);
    EXPECT_EQ(kvGetNumUnits(Attrs::kvLightAttr::getClassMetaSafe()), 1);
    EXPECT_EQ(kvGetNumUnits(Attrs::kvLightStateAttr::getClassMetaSafe()), 256);
}

} // namespace
