// Pool description lists: the MEMORYPOOLCONTEXTS section, compiled-in tables, and the copying
// between descriptions and a context's entries.

#include "MemoryTestSupport.h"
#include "engine/core/object/kvMemoryPool.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvMemoryPoolInfo.h"

#include "engine/core/ark/kvArkCore.h"
#include "engine/core/io/kvFile.h"
#include "engine/core/io/kvRegistry.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace Zuz::Core;

namespace {

class ContextInfo : public ::testing::Test {
protected:
    void SetUp() override {
        _old = fs::current_path();
        fs::current_path(_dir);
        kvFile::setSearchPath(nullptr);
        unsetenv("KV_ROOT");
    }
    void TearDown() override {
        if (_engine)
            kvReleaseKelvane();
        else if (kvKelvaneMemoryPoolContext)
            kvMemoryPoolsShutDown();
        kvSetDefaultMemoryPoolData(nullptr);
        kvSetDefaultMemoryPoolContextData(nullptr);
        fs::current_path(_old);
        EXPECT_EQ(kvGetMemoryPoolContextCount(), 0);
    }
    // The engine reads this file at its start.
    void parse(const std::string& text) { std::ofstream("kelvane.ini", std::ios::binary) << text; }
    // The engine's start bootstraps the main context and configures it from
    // the ini file; the active flag tells whether that succeeded.
    kvResult start() {
        if (kvRefKelvane(kKelvaneVersion) != kSuccess)
            return kFailure;
        _engine = true;
        return (kvKelvaneMemoryPoolContext->getFlags() & kvMemoryPoolContext::kActive) ? kSuccess : kFailure;
    }
    kvRegistry* registry() {
        if (!_engine)
            start();
        return kvRegistry::getMainRegistry();
    }

    fs::path _old;
    zz::test::TempFolder _scratch{"kv_context_info"};
    fs::path _dir = _scratch.path();
    bool _engine = false;
};

} // namespace

TEST_F(ContextInfo, TheContextsSectionNamesTheMainContextAndMakesFurtherOnes) {
    parse("[CORE]\n"
          "separatePools = false\n"
          "\n"
          "[MEMORYPOOLCONTEXTS]\n"
          "Game = GamePools\n"
          "Render = RenderPools\n"
          "Empty =\n"
          "\n"
          "[GamePools]\n"
          "Geometry = GeometrySection\n"
          "\n"
          "[GeometrySection]\n"
          "Class = kvMallocMemoryPool\n"
          "\n"
          "[RenderPools]\n"
          "Texture = TextureSection\n"
          "\n"
          "[TextureSection]\n"
          "Size = 65536\n"
          "ArenaType = Fixed\n");
    MemoryMessages messages;
    ASSERT_EQ(start(), kSuccess);
    kvMemoryPoolContext* main = kvKelvaneMemoryPoolContext;
    EXPECT_STREQ(main->getName(), "Game");
    ASSERT_EQ(kvGetMemoryPoolContextCount(), 2) << "a key without a value makes no context";
    EXPECT_EQ(kvGetIndexedMemoryPoolContext(0), main);
    kvMemoryPoolContext* render = kvGetNamedMemoryPoolContext("Render");
    ASSERT_NE(render, nullptr);
    EXPECT_EQ(kvGetMemoryPoolContextIndex(render), 1);
    EXPECT_EQ(kvGetMemoryPoolContextIndex("render"), 1);
    EXPECT_EQ(kvGetMemoryPoolContextIndex("Nowhere"), -1);

    kvMemoryPool* geometry = kvGetMemoryPool(kKVMemoryPoolGeometry);
    ASSERT_NE(geometry, nullptr);
    EXPECT_STREQ(geometry->getClassName(), "kvMallocMemoryPool");

    // The further context builds its own pools and answers the rest from the main context.
    EXPECT_TRUE(render->getFlags() & kvMemoryPoolContext::kActive);
    kvMemoryPool* texture = render->getMemoryPool(kKVMemoryPoolTexture);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getFixedSize(), 65536u);
    EXPECT_STREQ(texture->getName(), "Render.Texture");
    {
        kvMemoryPoolContextScope scope(render);
        EXPECT_EQ(kvGetMemoryPool(kKVMemoryPoolTexture), texture);
        EXPECT_EQ(kvGetMemoryPool(kKVMemoryPoolGeometry), geometry);
    }
    EXPECT_NE(kvGetMemoryPool(kKVMemoryPoolTexture), texture);
    // Every entry's description is the one the context's description list holds.
    for (kvMemoryPoolContext* context : {main, render}) {
        kvMemoryPoolContextInfo* list = context->getMemoryPoolContextInfo();
        ASSERT_NE(list, nullptr);
        EXPECT_GT(list->getMemoryPoolInfoCount(), 0);
        for (int h = 0; h < kKVMemoryPoolHandleCount; ++h) {
            const kvMemoryPoolInfo* entry = context->getMemoryPoolInfo(h);
            if (!entry)
                continue;
            bool listed = false;
            for (int i = 0; i < list->getMemoryPoolInfoCount(); ++i)
                listed = listed || list->getMemoryPoolInfo(i) == entry;
            EXPECT_TRUE(listed) << context->getName() << " handle " << h;
        }
    }
    EXPECT_EQ(render->getMemoryPoolContextInfo()->findMemoryPoolInfo("Texture"),
              render->getMemoryPoolInfo(kKVMemoryPoolTexture));
    // The further context is an engine object made through the class registry.
    EXPECT_NE(kvMemoryPool::getContainingMemoryPool(reinterpret_cast<const kvMemory*>(render)), nullptr);
    // An adaptor pushes the context at its index of the list of every context.
    kvMemoryPoolContextAdaptor adaptor(1);
    ASSERT_EQ(adaptor.push(), kSuccess);
    EXPECT_EQ(kvGetCurrentMemoryPoolContext(), render);
    EXPECT_EQ(adaptor.pop(), render);
    EXPECT_EQ(kvGetCurrentMemoryPoolContext(), main);
    EXPECT_EQ(kvMemoryPoolContextAdaptor(2).push(), kFailure);
    EXPECT_EQ(kvGetCurrentMemoryPoolContext(), main);
    kvReleaseKelvane();
    _engine = false;
    EXPECT_EQ(kvGetMemoryPoolContextCount(), 0);
    EXPECT_TRUE(messages.reports.empty()) << messages.joined();
}

TEST_F(ContextInfo, AContextsSectionWithoutKeysFails) {
    parse("[MEMORYPOOLCONTEXTS]\n");
    MemoryMessages messages;
    EXPECT_EQ(start(), kFailure);
    EXPECT_NE(messages.joined().find("bootstrap pools stay in use"), std::string::npos) << messages.joined();
    // The engine still works on its bootstrap pools and stops cleanly.
    kvMemoryPool* current = kvMemoryPool::getCurrentMemoryPool();
    ASSERT_NE(current, nullptr);
    void* block = current->malloc(64);
    EXPECT_NE(block, nullptr);
    current->free(block);
}

TEST_F(ContextInfo, CompiledInDescriptionsSizeTheBootstrapPoolsAndDescribeHandles) {
    static const kvMemoryPoolInfoData records[] = {
        {"Static", nullptr, nullptr, 0, 300000, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
         nullptr, 0},
        {"Tables", "User3", nullptr, 0, 0, 0, 0, 0, "kvMallocMemoryPool", nullptr, nullptr, nullptr,
         "Sentinels", "LightChecking", "Notifications", 0},
        {"Rendering", nullptr, "Default", 1, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
         nullptr, 0},
        {nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
         nullptr, 0},
    };
    kvSetDefaultMemoryPoolData(records);
    ASSERT_EQ(start(), kSuccess);
    kvMemoryPoolContext* main = kvKelvaneMemoryPoolContext;
    kvMemoryPool* staticPool = kvGetMemoryPool(kKVMemoryPoolStatic);
    ASSERT_NE(staticPool, nullptr);
    EXPECT_NE(staticPool, kvGetMemoryPool(kKVMemoryPoolBootstrap));
    EXPECT_EQ(staticPool->getPreSize(), 300000u);

    kvMemoryPool* tables = kvGetMemoryPool(kKVMemoryPoolUser3);
    ASSERT_NE(tables, nullptr);
    EXPECT_STREQ(tables->getClassName(), "kvMallocMemoryPool");
    EXPECT_EQ(tables->getPoolOptionFlags(), kvMemoryPool::kSentinels);
    EXPECT_EQ(tables->getHeapIntegrityCheckLevel(), kvMemoryPool::kLightChecking);
    EXPECT_EQ(tables->getMessageLevel(), kvMemoryPool::kNotifications);
    EXPECT_STREQ(main->getMemoryPoolName(kKVMemoryPoolUser3), "Tables");

    // A record without a handle name takes the next free user handle.
    const int rendering = main->getMemoryPoolHandle("Rendering");
    ASSERT_GE(rendering, kKVMemoryPoolUser0);
    EXPECT_EQ(kvGetMemoryPool(rendering), kvGetMemoryPool(kKVMemoryPoolDefault));
}

TEST_F(ContextInfo, CompiledInContextsMakeTheirContexts) {
    static const kvMemoryPoolInfoData mainRecords[] = {
        {"Level", nullptr, nullptr, 0, 0, 0, 0, 0, "kvMallocMemoryPool", nullptr, nullptr, nullptr, nullptr,
         nullptr, nullptr, 0},
        {nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
         nullptr, 0},
    };
    static const kvMemoryPoolInfoData hudRecords[] = {
        {"Image", nullptr, nullptr, 0, 8192, 0, 0, 0, nullptr, "Fixed", nullptr, nullptr, nullptr, nullptr,
         nullptr, 0},
        {nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
         nullptr, 0},
    };
    static const kvMemoryPoolContextInfoData contexts[] = {
        {"First", mainRecords}, {"Hud", hudRecords}, {nullptr, nullptr}};
    kvSetDefaultMemoryPoolContextData(contexts);
    ASSERT_EQ(start(), kSuccess);
    EXPECT_STREQ(kvGetMemoryPool(kKVMemoryPoolLevel)->getClassName(), "kvMallocMemoryPool");
    kvMemoryPoolContext* hud = kvGetNamedMemoryPoolContext("Hud");
    ASSERT_NE(hud, nullptr);
    kvMemoryPool* image = hud->getMemoryPool(kKVMemoryPoolImage);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getFixedSize(), 8192u);
}

TEST_F(ContextInfo, DescriptionsReadFromAContextWriteBackUnchanged) {
    parse("[CORE]\n"
          "separatePools = true\n"
          "[MEMORYPOOLS]\n"
          "Audio = AudioSection\n"
          "Scratch = ScratchSection\n"
          "[AudioSection]\n"
          "MaxSize = 4194304\n"
          "ReleaseOptions = Zero AutoLock\n"
          "ReleaseMessages = WarningMessages\n"
          "DebugOptions = Fill\n"
          "[ScratchSection]\n"
          "Handle = kKVMemoryPoolUser9\n"
          "Size = 8192\n"
          "ArenaType = Fixed\n");
    ASSERT_EQ(start(), kSuccess);
    kvMemoryPoolContext* main = kvKelvaneMemoryPoolContext;

    kvMemoryPoolContextInfo first;
    ASSERT_EQ(main->readMemoryPoolContextInfo(first), kSuccess);
    EXPECT_EQ(first.getMemoryPoolInfoCount(), kKVMemoryPoolHandleCount);
    const kvMemoryPoolInfo* audio = first.findMemoryPoolInfo("Audio");
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->_handleName, "kKVMemoryPoolHandleAudio");
    EXPECT_EQ(audio->_maxSize, 4194304);
    EXPECT_EQ(audio->_debugOptions, "Fill");
    EXPECT_EQ(first.findMemoryPoolInfoByHandleName("Audio"), audio);
    EXPECT_EQ(first.findMemoryPoolInfoByHandleName("kKVMemoryPoolAudio"), audio);
    const kvMemoryPoolInfo* scratch = first.findMemoryPoolInfoByHandleName("User9");
    ASSERT_NE(scratch, nullptr);
    EXPECT_STREQ(scratch->getName(), "Scratch");
    EXPECT_EQ(scratch->_size, 8192);
    EXPECT_EQ(first.findMemoryPoolInfoByHandleName("Handle"), nullptr);

    // Into a fresh context and out again: the same descriptions.
    auto* copy = new kvMemoryPoolContext("Copy", kvMemoryPoolContext::kSeparatePools);
    ASSERT_EQ(copy->writeMemoryPoolContextInfo(first, false), kSuccess);
    kvMemoryPoolContextInfo second;
    ASSERT_EQ(copy->readMemoryPoolContextInfo(second), kSuccess);
    ASSERT_EQ(second.getMemoryPoolInfoCount(), first.getMemoryPoolInfoCount());
    for (int i = 0; i < first.getMemoryPoolInfoCount(); ++i) {
        const kvMemoryPoolInfo* a = first.getMemoryPoolInfo(i);
        const kvMemoryPoolInfo* b = second.findMemoryPoolInfo(a->getName());
        ASSERT_NE(b, nullptr) << a->name();
        SCOPED_TRACE(a->name());
        EXPECT_EQ(b->_handleName, a->_handleName);
        EXPECT_EQ(b->_size, a->_size);
        EXPECT_EQ(b->_maxSize, a->_maxSize);
        EXPECT_EQ(b->_arenaType, a->_arenaType);
        EXPECT_EQ(b->_releaseOptions, a->_releaseOptions);
        EXPECT_EQ(b->_releaseMessages, a->_releaseMessages);
        EXPECT_EQ(b->_debugOptions, a->_debugOptions);
    }
    EXPECT_EQ(copy->getMemoryPoolHandle("Scratch"), kKVMemoryPoolUser9);
    copy->unref();
}

TEST_F(ContextInfo, TheLaterSectionForAHandleReplacesTheEarlierInAList) {
    parse("[MEMORYPOOLS]\n"
          "First = One\n"
          "Second = Two\n"
          "Third = Bad\n"
          "[One]\n"
          "Handle = Geometry\n"
          "Size = 100\n"
          "[Two]\n"
          "Handle = kKVMemoryPoolHandleGeometry\n"
          "Size = 200\n"
          "[Bad]\n"
          "Size = -1\n");
    kvMemoryPoolContextInfo list;
    EXPECT_EQ(list.loadFromRegistry(registry(), nullptr), kFailure)
        << "a refused description is not dropped silently";
    ASSERT_EQ(list.getMemoryPoolInfoCount(), 1);
    EXPECT_STREQ(list.getMemoryPoolInfo(0)->getName(), "Second");
    EXPECT_EQ(list.getMemoryPoolInfo(0)->_size, 200);
    EXPECT_EQ(list.loadFromRegistry(registry(), "Missing"), kFailure);
}
