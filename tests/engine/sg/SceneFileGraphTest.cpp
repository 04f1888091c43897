// Node classes through scene files: every node class made by its meta object
// comes back alike, and a node shared by two groups reads back with both.

#include <string>

#include "../core/kvb/KvbSupport.h"
#include "engine/core/io/kvDirectory.h"
#include "engine/core/io/kvKVBFile.h"
#include "engine/core/io/kvResource.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/sg/kvGroup.h"
#include "engine/sg/kvNodeRef.h"
#include "engine/sg/kvSceneInfo.h"
#include "engine/sg/kvSgLibrary.h"
#include "engine/sg/kvUserInfo.h"
#include "tests/support/engine/SceneFiles.h"

using namespace Zuz;
using namespace Zuz::Core;
using namespace Zuz::Sg;

namespace {

class SceneFileGraphTest : public KvbTest {
protected:
    void SetUp() override {
        KvbTest::SetUp();
        Sg::kvArkRegisterForKVBFiles();
        _resource = kvResource::getGlobalResource();
    }
    std::string write(const char* name, const std::vector<std::pair<const char*, kvObject*>>& entries) {
        const std::string file = path(name);
        std::vector<std::pair<kvObject*, std::string>> named;
        for (const auto& [entry, object] : entries)
            named.emplace_back(object, entry);
        EXPECT_TRUE(zz::test::writeSceneFile(file, named));
        return file;
    }
    kvResource* _resource = nullptr;
};

TEST_F(SceneFileGraphTest, SharedNodeReadsBackWithBothParents) {
    kvGroup* root = kvGroup::_instantiate();
    kvGroup* left = kvGroup::_instantiate();
    kvGroup* right = kvGroup::_instantiate();
    kvNode* shared = kvNode::_instantiate();
    shared->setName("shared");
    root->appendChild(left);
    root->appendChild(right);
    left->appendChild(shared);
    right->appendChild(shared);
    right->appendChild(shared);
    const std::string file = write("shared.kvb", {{"root", root}});
    for (kvObject* o :
         {static_cast<kvObject*>(shared), static_cast<kvObject*>(left), static_cast<kvObject*>(right)})
        o->release();

    kvDirectory* directory = _resource->load(file.c_str());
    ASSERT_NE(directory, nullptr);
    auto* back = static_cast<kvGroup*>(directory->findObjectRefByEntryName("root"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(compareGraphs(root, back), "");
    auto* l = static_cast<kvGroup*>(back->getChild(0));
    auto* r = static_cast<kvGroup*>(back->getChild(1));
    kvNode* s = l->getChild(0);
    EXPECT_EQ(r->getChild(0), s);
    ASSERT_EQ(s->getParentCount(), 3);
    EXPECT_EQ(s->getParent(0), l);
    EXPECT_EQ(s->getParent(1), r);
    EXPECT_EQ(s->getParent(2), r);
    EXPECT_EQ(s->_handle, kvNode::getClassMeta()->_id);
    EXPECT_EQ(l->getParentCount(), 1);
    _resource->unload(file.c_str());
    root->release();
}

TEST_F(SceneFileGraphTest, EveryConcreteNodeClassSurvivesAFile) {
    std::vector<std::pair<std::string, kvObject*>> made;
    for (kvMetaObject* meta :
         {kvNode::getClassMeta(), kvGroup::getClassMeta(), kvSimpleUserInfo::getClassMeta(),
          kvHashedUserInfo::getClassMeta(), kvNodeRefResolver::getClassMeta(), kvProperty::getClassMeta(),
          kvStringKey::getClassMeta(), kvStringValue::getClassMeta(), kvSceneInfo::getClassMeta()}) {
        kvObject* o = meta->createInstance();
        ASSERT_NE(o, nullptr) << meta->getName();
        made.emplace_back(meta->getName(), o);
    }
    std::vector<std::pair<const char*, kvObject*>> entries;
    for (auto& [name, object] : made)
        entries.emplace_back(name.c_str(), object);
    const std::string file = write("classes.kvb", entries);
    kvDirectory* directory = _resource->load(file.c_str());
    ASSERT_NE(directory, nullptr);
    for (auto& [name, object] : made) {
        kvObject* back = directory->findObjectRefByEntryName(name.c_str());
        ASSERT_NE(back, nullptr) << name;
        EXPECT_EQ(back->getMeta(), object->getMeta());
        EXPECT_EQ(compareGraphs(object, back), "") << name;
        object->release();
    }
    _resource->unload(file.c_str());
}

TEST_F(SceneFileGraphTest, NodeReferenceResolvesTheNthMatch) {
    kvGroup* root = kvGroup::_instantiate();
    int tag = 0;
    for (const char* name : {"cone", "sign", "cone", "cone"}) {
        kvNode* n = kvNode::_instantiate();
        n->setName(name);
        n->_flags = (tag++) << 8; // tells the nodes apart after reading
        root->appendChild(n);
        n->release();
    }
    kvSceneInfo* info = kvSceneInfo::_instantiate();
    kvSmartPointerAssign(info->_sceneGraph, static_cast<kvNode*>(root));
    kvKVBFile* out = kvKVBFile::_instantiate();
    out->addObject(root, "root");
    out->appendInfo(info);
    const std::string file = path("props.kvb");
    ASSERT_GT(out->writeFile(file.c_str()), 0);
    out->release();
    info->release();

    kvNodeRefResolver* ref = kvNodeRefResolver::_instantiate();
    ref->_filename.set(file.c_str());
    ref->_nodeName.set("cone");
    ref->_nthNode = 2;
    ASSERT_TRUE(ref->resolveObject(nullptr, nullptr));
    auto* found = static_cast<kvNode*>(ref->_resolvedObject);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->getName(), "cone");
    EXPECT_EQ(found->_flags >> 8, 2); // the second cone

    ref->_nthNode = 4;
    EXPECT_FALSE(ref->resolveObject(nullptr, nullptr));
    EXPECT_EQ(ref->_resolvedObject, nullptr);
    ref->_filename.set("");
    EXPECT_FALSE(ref->resolveObject(nullptr, nullptr));
    ref->release();
    root->release();
}

} // namespace
