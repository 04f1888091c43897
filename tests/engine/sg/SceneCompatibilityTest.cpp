// Scene files written before scene infos existed gain one when loaded, and the
// scene-graph classes' own fields survive a scene file.

#include <string>

#include "../core/kvb/KvbSupport.h"
#include "engine/core/io/kvResource.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/sg/kvGroup.h"
#include "engine/sg/kvSceneInfo.h"
#include "engine/sg/kvSgLibrary.h"
#include "tests/support/engine/SceneFiles.h"

using namespace Zuz::Core;
using Zuz::Sg::kvGroup;
using Zuz::Sg::kvNode;
using Zuz::Sg::kvSceneInfo;

namespace oldscene {

// The info older files carried in place of a scene info.
class kvSceneWrapper : public kvObject {
    KV_DECLARE_CLASS(kvSceneWrapper)

public:
    kvNode* _sceneGraph = nullptr;
    int32_t _frameCount = 0; // has no counterpart in the scene info
    KV_FIELD_HANDLES(_sceneGraph, _frameCount)
};

KV_IMPLEMENT_CLASS(kvSceneWrapper, kvObject)
KV_FIELDS(kvSceneWrapper)
KV_OBJECT_FIELD(_sceneGraph, kvNode);
KV_FIELD(_frameCount, kvIntMetaField);
KV_FIELDS_END

// Refers to the wrapper, so that its replacement must reach here too.
class tstHolder : public kvObject {
    KV_DECLARE_CLASS(tstHolder)

public:
    kvObject* _held = nullptr;
    KV_FIELD_HANDLES(_held)
};

KV_IMPLEMENT_CLASS(tstHolder, kvObject)
KV_FIELDS(tstHolder)
KV_OBJECT_FIELD(_held, kvObject);
KV_FIELDS_END

} // namespace oldscene

using oldscene::kvSceneWrapper;
using oldscene::tstHolder;

namespace {

constexpr const char* kGeneratedName = "Generated kvSceneInfo for out-of-date kvb with no kvSceneInfo";

class SceneCompatibilityTest : public KvbTest {
protected:
    void SetUp() override {
        KvbTest::SetUp();
        Zuz::libKVSg_arkRegister();
        kvSceneWrapper::arkRegister();
        tstHolder::arkRegister();
        _resource = kvResource::getGlobalResource();
        ASSERT_NE(_resource, nullptr);
    }

    // A group with two child nodes, each knowing its parent, written under the
    // entry name "root" and without any info.
    std::string writeOldTree(const char* name) {
        const std::string file = path(name);
        kvGroup* root = kvGroup::_instantiate();
        for (int i = 0; i < 2; ++i) {
            kvNode* child = kvNode::_instantiate();
            child->_parentList->append(root);
            root->_childList->append(child);
            child->decrementRefCount();
        }
        EXPECT_TRUE(zz::test::writeSceneFile(file, {{root, "root"}}));
        root->decrementRefCount();
        return file;
    }

    std::string writeWrapperFile(const char* name) {
        const std::string file = path(name);
        kvGroup* graph = kvGroup::_instantiate();
        kvSceneWrapper* wrapper = kvSceneWrapper::_instantiate();
        kvSmartPointerAssign(wrapper->_sceneGraph, static_cast<kvNode*>(graph));
        wrapper->_frameCount = 12;
        tstHolder* holder = tstHolder::_instantiate();
        kvSmartPointerAssign(holder->_held, static_cast<kvObject*>(wrapper));
        EXPECT_TRUE(zz::test::writeSceneFile(file, {{wrapper, "wrapper"}, {holder, "holder"}}));
        holder->decrementRefCount();
        wrapper->decrementRefCount();
        graph->decrementRefCount();
        return file;
    }

    kvResource* _resource = nullptr;
};

kvSceneInfo* sceneInfoOf(kvDirectory* directory, int n) {
    int seen = 0;
    for (int i = 0; i < directory->getInfoCount(); ++i)
        if (kvInfo* info = directory->getInfo(i); info && info->isOfType(kvSceneInfo::getClassMetaSafe()))
            if (seen++ == n)
                return static_cast<kvSceneInfo*>(info);
    return nullptr;
}

} // namespace

TEST_F(SceneCompatibilityTest, OldFileWithNodeRootGainsSceneInfo) {
    const std::string file = writeOldTree("old.kvb");
    kvDirectory* directory = _resource->load(file.c_str());
    ASSERT_NE(directory, nullptr);
    EXPECT_TRUE(directory->_compatibleState);

    kvObject* root = directory->findObjectRefByEntryName("root");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(directory->getInfoCount(), 1);
    kvSceneInfo* info = sceneInfoOf(directory, 0);
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->getName(), kGeneratedName);
    EXPECT_EQ(info->_sceneGraph, root);
    ASSERT_EQ(info->_sceneGraphList->getCount(), 1);
    EXPECT_EQ(info->_sceneGraphList->get(0), root);
    EXPECT_EQ(info->_cameras, nullptr);
    EXPECT_EQ(_resource->getInfoByType(file.c_str(), "kvSceneInfo", 0), info);

    // The children read back knowing their parent, which they do not hold.
    auto* group = static_cast<kvGroup*>(root);
    ASSERT_EQ(group->_childList->getCount(), 2);
    for (int i = 0; i < 2; ++i) {
        auto* child = static_cast<kvNode*>(group->_childList->get(i));
        ASSERT_EQ(child->_parentList->getCount(), 1);
        EXPECT_EQ(child->_parentList->get(0), root);
        EXPECT_FALSE(child->_parentList->holdsReferences());
    }
    _resource->unload(file.c_str());
}

TEST_F(SceneCompatibilityTest, WithoutAutoCompatibilityNothingIsAdded) {
    const std::string file = writeOldTree("old.kvb");
    _resource->_autoCompatibility = false;
    kvDirectory* directory = _resource->load(file.c_str());
    ASSERT_NE(directory, nullptr);
    EXPECT_EQ(directory->getInfoCount(), 0);
    EXPECT_FALSE(directory->_compatibleState);
    _resource->unload(file.c_str());
}

TEST_F(SceneCompatibilityTest, RootThatIsNoNodeGainsNothing) {
    const std::string file = path("leaf.kvb");
    tstHolder* holder = tstHolder::_instantiate();
    const bool written = zz::test::writeSceneFile(file, {{holder, "root"}});
    holder->decrementRefCount();
    ASSERT_TRUE(written);

    kvDirectory* directory = _resource->load(file.c_str());
    ASSERT_NE(directory, nullptr);
    EXPECT_EQ(directory->getInfoCount(), 0);
    EXPECT_TRUE(directory->_compatibleState);
    _resource->unload(file.c_str());
}

TEST_F(SceneCompatibilityTest, WrapperIsReplacedBySceneInfoEverywhere) {
    const std::string file = writeWrapperFile("wrapped.kvb");
    kvDirectory* directory = _resource->load(file.c_str());
    ASSERT_NE(directory, nullptr);

    ASSERT_EQ(directory->getInfoCount(), 1);
    kvSceneInfo* info = sceneInfoOf(directory, 0);
    ASSERT_NE(info, nullptr);
    // Fields of the same name and kind are carried over; the rest stay default.
    ASSERT_NE(info->_sceneGraph, nullptr);
    EXPECT_TRUE(info->_sceneGraph->isOfType(kvGroup::getClassMetaSafe()));
    EXPECT_EQ(info->_sceneGraphList->getCount(), 0);
    ASSERT_NE(info->_cameras, nullptr); // constructed with the info, empty
    EXPECT_EQ(info->_cameras->getCount(), 0);

    EXPECT_EQ(directory->findObjectRefByEntryName("wrapper"), info);
    auto* holder = static_cast<tstHolder*>(directory->findObjectRefByEntryName("holder"));
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->_held, info);
    for (int i = 0; i < directory->getCount(); ++i) {
        auto* entry = dynamic_cast<kvObjectDirEntry*>(directory->getEntry(i));
        if (kvObject* object = entry ? entry->getObject() : nullptr) {
            EXPECT_FALSE(object->isOfType(kvSceneWrapper::getClassMetaSafe())) << "slot " << i;
        }
    }
    _resource->unload(file.c_str());
}

TEST_F(SceneCompatibilityTest, ConversionToMissingClassLeavesDirectoryAlone) {
    const std::string file = writeWrapperFile("wrapped.kvb");
    _resource->_autoCompatibility = false;
    kvDirectory* directory = _resource->load(file.c_str());
    ASSERT_NE(directory, nullptr);
    kvObject* wrapper = directory->findObjectRefByEntryName("wrapper");
    convertObjectInstance(directory, "kvSceneWrapper", "noSuchInfoClass");
    EXPECT_EQ(directory->findObjectRefByEntryName("wrapper"), wrapper);
    EXPECT_EQ(directory->getInfoCount(), 0);
    _resource->unload(file.c_str());
}
