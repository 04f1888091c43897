// The resource manager: load counts, failed loads and files that refer to
// other files.

#include <filesystem>
#include <string>

#include "KvbSupport.h"
#include "KvbTestClasses.h"
#include "engine/core/ark/kvArkCore.h"
#include "engine/core/io/kvKVBFile.h"
#include "engine/core/io/kvResource.h"
#include "engine/core/object/kvMemoryPoolContext.h"

using namespace Zuz::Core;
using kvbtest::tstLeaf;
using kvbtest::tstNode;
using kvbtest::tstSceneInfo;

namespace {

void writeLeafFile(const std::string& file, int value, const char* infoName) {
    kvKVBFile* out = kvKVBFile::_instantiate();
    tstLeaf* leaf = tstLeaf::_instantiate();
    leaf->_value = value;
    tstSceneInfo* info = tstSceneInfo::_instantiate();
    info->setName(infoName);
    kvSmartPointerAssign(info->_root, static_cast<kvObject*>(leaf));
    out->appendInfo(info);
    out->addObject(leaf, "root");
    ASSERT_GT(out->writeFile(file.c_str()), 0);
    out->decrementRefCount();
    info->decrementRefCount();
    leaf->decrementRefCount();
}

} // namespace

TEST_F(KvbTest, LoadCountsUpAndUnloadDropsAtZero) {
    kvResource* resource = kvResource::getGlobalResource();
    ASSERT_NE(resource, nullptr);
    const int before = resource->getDirectoryCount();
    const std::string file = path("leaf.kvb");
    writeLeafFile(file, 5, "scene");

    kvDirectory* first = resource->load(file.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(resource->load(file.c_str()), first);
    EXPECT_EQ(resource->_fileReadCount, 1);
    EXPECT_EQ(first->_loadedRefCount, 2);
    EXPECT_EQ(resource->getInfoByType(file.c_str(), "tstSceneInfo", 0), first->getInfo(0));
    EXPECT_EQ(resource->getInfoByType(file.c_str(), "tstSceneInfo", 1), nullptr);
    EXPECT_EQ(resource->getInfoByType(file.c_str(), "noSuchClass", 0), nullptr);
    EXPECT_EQ(static_cast<tstLeaf*>(resource->get(file.c_str(), "scene", "_root"))->_value, 5);

    resource->unload(file.c_str());
    EXPECT_EQ(resource->getDirectoryCount(), before + 1);
    resource->unload(file.c_str());
    EXPECT_EQ(resource->getDirectoryCount(), before);
    resource->unload(file.c_str());
    EXPECT_EQ(resource->_unloadedCount, 1);
}

TEST_F(KvbTest, FailedLoadIsNotKept) {
    kvResource* resource = kvResource::getGlobalResource();
    const int before = resource->getDirectoryCount();
    const std::string file = path("late.kvb");
    EXPECT_EQ(resource->load(file.c_str()), nullptr);
    EXPECT_EQ(resource->getDirectoryCount(), before);
    // Once the file exists the same name loads.
    writeLeafFile(file, 8, "scene");
    kvDirectory* loaded = resource->load(file.c_str());
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->_validState);
    resource->unload(file.c_str());
    EXPECT_EQ(resource->getDirectoryCount(), before);
}

TEST_F(KvbTest, ReferencedFileLoadsFromTheReferringFilesFolder) {
    kvResource* resource = kvResource::getGlobalResource();
    const int before = resource->getDirectoryCount();
    const std::string folder = path("models");
    std::filesystem::create_directory(folder);
    writeLeafFile(folder + "/lib.kvb", 77, "library");

    // The referring file is made while the library is loaded under its plain
    // name, which is what the file records.
    resource->setRelativeFilePath(folder.c_str());
    kvDirectory* library = resource->load("lib.kvb");
    ASSERT_NE(library, nullptr);
    auto* shared = static_cast<tstLeaf*>(library->findObjectRefByEntryName("root"));
    kvKVBFile* out = kvKVBFile::_instantiate();
    out->addExternalDependency(library);
    tstNode* node = tstNode::_instantiate();
    node->_children->append(shared);
    out->addObject(node, "root");
    // The leaf stays in the library: the scene refers to it through the
    // library's info.
    EXPECT_NE(dynamic_cast<kvExternalInfoEntry*>(out->findEntryByEntryRef(shared)), nullptr);
    ASSERT_GT(out->writeFile((folder + "/main.kvb").c_str()), 0);
    EXPECT_TRUE(out->_hasExternal);
    out->decrementRefCount();
    node->decrementRefCount();
    resource->unload("lib.kvb");
    resource->setRelativeFilePath(nullptr);
    const RunResult checked =
        runProgram({zz::test::python3(), checkerPath(), "check", folder + "/main.kvb", folder + "/lib.kvb"});
    EXPECT_EQ(checked.status, 0) << checked.output;
    ASSERT_EQ(resource->getDirectoryCount(), before);

    const int64_t reads = resource->_fileReadCount;
    const int64_t unloads = resource->_unloadedCount;
    const std::string main = folder + "/main.kvb";
    kvDirectory* loaded = resource->load(main.c_str());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(resource->getDirectoryCount(), before + 2);
    auto* root = static_cast<tstNode*>(loaded->findObjectRefByEntryName("root"));
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->_children->getCount(), 1);
    auto* leaf = dynamic_cast<tstLeaf*>(root->_children->get(0));
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->_value, 77);
    kvDirectory* libraryAgain = resource->getDirectory("lib.kvb");
    ASSERT_NE(libraryAgain, nullptr);
    EXPECT_EQ(libraryAgain->findObjectRefByEntryName("root"), leaf);
    libraryAgain->decrementRefCount();

    resource->unload(main.c_str());
    EXPECT_EQ(resource->getDirectoryCount(), before);
    EXPECT_EQ(resource->_fileReadCount - reads, 2);
    EXPECT_EQ(resource->_unloadedCount - unloads, 2);
}

TEST_F(KvbTest, AlignmentNamesIgnoreCaseAndKeepTheFirstValue) {
    kvResource* resource = kvResource::getGlobalResource();
    resource->addAlignmentPair("ImageData", 128);
    resource->addAlignmentPair("imagedata", 64);
    EXPECT_EQ(resource->getAlignmentCount(), 1);
    EXPECT_EQ(resource->getAlignmentValue(resource->findAlignment("IMAGEDATA")), 128);
}

TEST_F(KvbTest, UnloadAllKVBsKeepsOtherDirectories) {
    kvResource* resource = kvResource::getGlobalResource();
    const std::string file = path("one.kvb");
    writeLeafFile(file, 1, "scene");
    ASSERT_NE(resource->load(file.c_str()), nullptr);
    kvDirectory* image = resource->getImageDirectory();
    ASSERT_NE(image, nullptr);
    resource->unloadAllKVBs();
    EXPECT_EQ(resource->getDirectoryCount(), 2);
    kvDirectory* system = resource->getDirectory(kvResource::systemDirectoryName);
    EXPECT_NE(system, nullptr);
    if (system)
        system->decrementRefCount();
}

TEST_F(KvbTest, GlobalManagerComesBackAfterTheEngineRestarts) {
    ASSERT_NE(kvResource::getGlobalResource(), nullptr);
    kvReleaseKelvane();
    EXPECT_EQ(gStatObjectCount, 0);
    ASSERT_EQ(kvRefKelvane(kKelvaneVersion), 0);
    kvbtest::registerTestClasses();
    kvResource* again = kvResource::getGlobalResource();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getDirectoryCount(), 1);
    const std::string file = path("after.kvb");
    writeLeafFile(file, 2, "scene");
    ASSERT_NE(again->load(file.c_str()), nullptr);
}

// A manager given a pool context hands it to its files, whose scratch memory then comes from the
// context's Temporary pool; a thread with contexts of its own gets its stack back after the read.
TEST_F(KvbTest, FilesOfAManagerWithAPoolContextReadThroughIt) {
    kvResource* resource = kvResource::getGlobalResource();
    kvMemoryPoolContext* context = kvGetCurrentMemoryPoolContext();
    ASSERT_NE(context, nullptr);
    kvMemoryPool* temporary = context->getMemoryPool(kKVMemoryPoolTemporary);
    ASSERT_NE(temporary, nullptr);
    kvMemoryPoolContext* const savedContext = resource->_memoryPoolContext;
    kvMemoryPool* const savedTemporary = resource->_temporaryMemoryPool;
    resource->_memoryPoolContext = context;
    resource->_temporaryMemoryPool = nullptr;

    auto* extra = new kvMemoryPoolContext("Extra");
    ASSERT_EQ(kvPushMemoryPoolContext(extra), kSuccess);
    const std::string file = path("context.kvb");
    writeLeafFile(file, 9, "scene");
    auto* loaded = dynamic_cast<kvKVBFile*>(resource->load(file.c_str()));
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(loaded->_hasCriticalFailure);
    EXPECT_EQ(loaded->_memoryPoolContext, context);
    EXPECT_EQ(loaded->getTemporaryMemoryPoolInternal(), temporary);
    EXPECT_EQ(kvGetCurrentMemoryPoolContext(), extra);
    resource->unload(file.c_str());
    EXPECT_EQ(kvPopMemoryPoolContext(), extra);
    extra->unref();

    resource->_memoryPoolContext = savedContext;
    resource->_temporaryMemoryPool = savedTemporary;
}
