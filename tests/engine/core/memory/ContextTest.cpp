#include "MemoryTestSupport.h"
#include "engine/core/object/kvArenaMemoryPool.h"
#include "engine/core/object/kvMemory.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvMemoryPoolInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace Zuz::Core;

namespace {

// Brings the pools up with the given settings and down again at the end of the test.
class Pools : public ::testing::Test {
protected:
    void start(int flags, size_t bootstrap = 0, size_t statics = 0, size_t meta = 0, size_t strings = 0) {
        kvSetDefaultMemoryPoolContextFlags(flags);
        kvMemoryPoolContext::_bootstrapPoolPreSize = bootstrap;
        kvMemoryPoolContext::_staticPoolPreSize = statics;
        kvMemoryPoolContext::_metaPoolPreSize = meta;
        kvMemoryPoolContext::_stringPoolPreSize = strings;
        ASSERT_EQ(kvMemoryPoolsStartUp(), kSuccess);
        main = kvKelvaneMemoryPoolContext;
    }
    void TearDown() override {
        kvMemoryPoolsShutDown();
        kvSetDefaultMemoryPoolContextFlags(0);
        kvMemoryPoolContext::_bootstrapPoolPreSize = kvMemoryPoolContext::_staticPoolPreSize = 0;
        kvMemoryPoolContext::_metaPoolPreSize = kvMemoryPoolContext::_stringPoolPreSize = 0;
        EXPECT_TRUE(messages.reports.empty()) << messages.joined();
    }
    MemoryMessages messages;
    kvMemoryPoolContext* main = nullptr;
};

} // namespace

TEST_F(Pools, GameSettingsGiveEveryHandleItsOwnPool) {
    start(kvMemoryPoolContext::kSeparatePools, 420000, 2000000, 640000, 640000);
    EXPECT_TRUE(main->getFlags() & kvMemoryPoolContext::kActive);
    kvMemoryPool* bootstrap = kvGetMemoryPool(kKVMemoryPoolBootstrap);
    ASSERT_NE(bootstrap, nullptr);
    EXPECT_STREQ(bootstrap->getName(), "Main.Bootstrap");
    for (int h = 1; h <= 4; ++h)
        EXPECT_NE(kvGetMemoryPool(h), bootstrap) << h;
    EXPECT_GE(kvGetMemoryPool(kKVMemoryPoolStatic)->getDynamicSize(), 2000000u);
    EXPECT_GE(kvGetMemoryPool(kKVMemoryPoolMetaData)->getDynamicSize(), 640000u);
    EXPECT_GE(kvGetMemoryPool(kKVMemoryPoolString)->getDynamicSize(), 640000u);
    EXPECT_EQ(kvGetMemoryPool(kKVMemoryPoolSystem)->getPreSize(), 0u);
    EXPECT_EQ(kvGetMemoryPool(kKVMemoryPoolCurrent), kvGetMemoryPool(kKVMemoryPoolDefault));
    for (int h = kKVMemoryPoolNonTracked; h < kKVMemoryPoolHandleCount; ++h) {
        kvMemoryPool* pool = kvGetMemoryPool(h);
        ASSERT_NE(pool, nullptr) << h;
        EXPECT_NE(pool, bootstrap) << h;
        EXPECT_STREQ(pool->getClassName(), "kvArenaMemoryPool");
        if (h == kKVMemoryPoolCurrent)
            continue;
        for (int g = kKVMemoryPoolNonTracked; g < h; ++g)
            EXPECT_NE(kvGetMemoryPool(g), pool) << h << " shares with " << g;
    }
    EXPECT_STREQ(kvGetMemoryPool(kKVMemoryPoolGeometry)->getName(), "Main.Geometry");
    // The global functions allocate from the current pool and free through the owner.
    void* p = kvMemory::kvMalloc(100);
    EXPECT_EQ(kvMemoryPool::getContainingMemoryPool(static_cast<kvMemory*>(p)),
              kvGetMemoryPool(kKVMemoryPoolDefault));
    kvMemory::kvFree(p);
    EXPECT_EQ(kvGetMemoryPool(kKVMemoryPoolDefault)->getAllocationCount(), 0u);
}

TEST_F(Pools, HandlesOutsideTheTableGiveNull) {
    start(kvMemoryPoolContext::kSeparatePools);
    EXPECT_EQ(kvGetMemoryPool(73), nullptr);
    EXPECT_EQ(kvGetMemoryPool(-1), nullptr);
    EXPECT_EQ(kvGetMemoryPool(1 << 30), nullptr);
    EXPECT_STREQ(kvGetMemoryPoolName(73), "");
}

TEST_F(Pools, WithoutSeparatePoolsAliasesResolveToDefault) {
    start(0);
    kvMemoryPool* def = kvGetMemoryPool(kKVMemoryPoolDefault);
    ASSERT_NE(def, nullptr);
    EXPECT_FALSE(main->isMemoryPoolSet(kKVMemoryPoolAGP));
    EXPECT_EQ(main->getMemoryPoolAliasHandle(kKVMemoryPoolAGP), kKVMemoryPoolCurrent);
    EXPECT_EQ(kvGetMemoryPool(kKVMemoryPoolAGP), def) << "9 -> 7 -> 6";
    EXPECT_FALSE(main->isMemoryPoolSet(kKVMemoryPoolGeometry));
    EXPECT_EQ(kvGetMemoryPool(kKVMemoryPoolGeometry), def) << "21 -> MediumTerm -> Current -> Default";
    EXPECT_EQ(kvGetMemoryPool(kKVMemoryPoolSystem), kvGetMemoryPool(kKVMemoryPoolBootstrap));
}

TEST_F(Pools, AliasChainsThatLoopGiveNull) {
    start(0);
    main->setMemoryPoolAliasHandle(kKVMemoryPoolUser0, kKVMemoryPoolUser1);
    main->setMemoryPoolAliasHandle(kKVMemoryPoolUser1, kKVMemoryPoolUser0);
    EXPECT_EQ(kvGetMemoryPool(kKVMemoryPoolUser0), nullptr);
}

TEST_F(Pools, ContextStack) {
    start(kvMemoryPoolContext::kSeparatePools);
    EXPECT_EQ(kvGetStackMemoryPoolContextCount(), 1);
    EXPECT_EQ(kvMemoryPoolContext::getPreviousMemoryPoolContext(main), nullptr);
    kvMemoryPoolContext* contexts[8];
    for (int i = 0; i < 8; ++i)
        contexts[i] = new kvMemoryPoolContext("Extra");
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(kvPushMemoryPoolContext(contexts[i]), kSuccess) << i;
    EXPECT_EQ(kvPushMemoryPoolContext(contexts[7]), kFailure);
    EXPECT_EQ(kvGetCurrentMemoryPoolContext(), contexts[6]);
    // A handle the top context does not fill is answered below it.
    EXPECT_EQ(kvGetMemoryPool(kKVMemoryPoolGeometry), main->getMemoryPool(kKVMemoryPoolGeometry));
    for (int i = 6; i >= 0; --i)
        EXPECT_EQ(kvPopMemoryPoolContext(), contexts[i]);
    EXPECT_EQ(kvGetCurrentMemoryPoolContext(), main);
    for (auto* c : contexts)
        c->unref();
}

TEST_F(Pools, EntriesAndNames) {
    start(kvMemoryPoolContext::kSeparatePools);
    EXPECT_EQ(main->getMemoryPoolHandleFromHandleName("kKVMemoryPoolHandleGeometry"), 21);
    EXPECT_EQ(main->getMemoryPoolHandleFromHandleName("kKVMemoryPoolGeometry"), 21);
    EXPECT_EQ(main->getMemoryPoolHandleFromHandleName("Geometry"), 21);
    EXPECT_EQ(main->getMemoryPoolHandleFromHandleName("NoSuchHandle"), -1);
    EXPECT_EQ(kvKelvaneMemoryPoolHandle("User31"), 72);

    auto* context = new kvMemoryPoolContext("Extra");
    EXPECT_EQ(context->getNextUserHandle(), 41);
    auto* pool = new kvArenaMemoryPool;
    pool->activate();
    context->setMemoryPool(50, pool);
    EXPECT_EQ(context->getNextUserHandle(), 51);
    EXPECT_STREQ(pool->getName(), "Extra.User9");
    EXPECT_EQ(pool->getRefCount(), 2);
    context->setMemoryPool(50, pool);
    EXPECT_EQ(pool->getRefCount(), 2) << "setting the same pool again changes nothing";
    pool->unref();
    context->setMemoryPool(50, nullptr); // the context held the only reference: the pool goes
    EXPECT_FALSE(context->isMemoryPoolSet(50));
    context->unref();
}

TEST_F(Pools, APoolThatCannotGetItsArenaIsNotBuilt) {
    start(kvMemoryPoolContext::kSeparatePools);
    kvMemoryPool* source = kvGetMemoryPool(kKVMemoryPoolUser2);
    source->setMaxSize(source->getDynamicSize() + 4096);
    source->setMessageLevel(0);
    main->setMemoryPool(kKVMemoryPoolUser1, nullptr);
    kvMemoryPoolInfo info;
    info.setName("Carved");
    info._size = 1 << 20;
    info._arenaType = "Fixed";
    info._source = "User2";
    EXPECT_EQ(main->writeMemoryPoolInfo(kKVMemoryPoolUser1, info, true), kFailure);
    EXPECT_FALSE(main->isMemoryPoolSet(kKVMemoryPoolUser1));

    info._source = "Custom";
    EXPECT_EQ(main->writeMemoryPoolInfo(kKVMemoryPoolUser1, info, true), kSuccess);
    ASSERT_TRUE(main->isMemoryPoolSet(kKVMemoryPoolUser1));
    EXPECT_EQ(main->getMemoryPool(kKVMemoryPoolUser1)->getFixedSize(), 0u) << "Custom makes no arena";

    info._source = "SystemMemory";
    info._releaseOptions = "kZeroMemory | kAutoLock | kUseGlobalLock";
    main->setMemoryPool(kKVMemoryPoolUser3, nullptr);
    EXPECT_EQ(main->writeMemoryPoolInfo(kKVMemoryPoolUser3, info, true), kSuccess);
    kvMemoryPool* fixed = main->getMemoryPool(kKVMemoryPoolUser3);
    EXPECT_EQ(fixed->getFixedSize(), size_t(1) << 20);
    EXPECT_EQ(fixed->getPoolOptionFlags(), 28);
    void* p = fixed->malloc(1000);
    EXPECT_TRUE(fixed->contains(static_cast<kvMemory*>(p)));
    fixed->free(p);
}

TEST_F(Pools, ResetKeepsTheBootstrapHandles) {
    start(kvMemoryPoolContext::kSeparatePools);
    main->globalMemoryPoolPreReset();
    main->globalMemoryPoolReset();
    for (int h = 0; h <= 4; ++h)
        EXPECT_NE(kvGetMemoryPool(h), nullptr) << h;
    for (int h = 5; h < kKVMemoryPoolHandleCount; ++h)
        EXPECT_FALSE(main->isMemoryPoolSet(h)) << h;
}

TEST(PoolBootstrap, WithoutFlagsEveryHandleSharesTheBootstrapPool) {
    kvSetDefaultMemoryPoolContextFlags(0);
    auto* context = new kvMemoryPoolContext("Main", 0);
    kvKelvaneMemoryPoolContext = context;
    ASSERT_EQ(context->bootstrapMemoryPoolInitialization(), kSuccess);
    kvMemoryPool* bootstrap = kvGetMemoryPool(0);
    for (int h = 0; h < kKVMemoryPoolHandleCount; ++h)
        EXPECT_EQ(kvGetMemoryPool(h), bootstrap) << h;
    kvMemoryPoolsShutDown();
}

TEST(MemoryOptions, WordsOfADescription) {
    EXPECT_EQ(kvMemoryPoolOptionFlagsFromText("Zero AutoLock UseGlobalLock"), 28);
    EXPECT_EQ(kvMemoryPoolOptionFlagsFromText("nothing known"), 0);
    EXPECT_EQ(kvMemoryPoolCheckLevelFromText("heavychecking"), 3);
    EXPECT_EQ(kvMemoryPoolCheckLevelFromText("HEAVYCHECKING"), -1);
    EXPECT_EQ(kvMemoryPoolMessageLevelFromText("kNotifications"), 3);
    EXPECT_EQ(kvMemoryPoolScopeFromText("Level Create Reset"),
              1 | kvMemoryPoolContext::kScopeCreate | kvMemoryPoolContext::kScopeReset);
    const char* text = "abc";
    EXPECT_EQ(kvFindSubStringIgnoreCase(text, ""), text + 3);
    EXPECT_EQ(kvFindSubStringIgnoreCase("", "a"), nullptr);
}

TEST(MemoryDump, LinesOfBytes) {
    MemoryMessages messages;
    alignas(16) static uint8_t bytes[20];
    for (int i = 0; i < 20; ++i)
        bytes[i] = uint8_t(i);
    kvMemory::dump(1, 16, 8, bytes, 20, nullptr);
    const std::string& out = messages.output;
    ASSERT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
    EXPECT_NE(out.find(": 00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f \n"), std::string::npos) << out;
    EXPECT_NE(out.find(": 10 11 12 13 \n"), std::string::npos) << out;
    messages.output.clear();
    kvMemory::dump(9, 1, 4, bytes, 8, nullptr);
    EXPECT_NE(messages.output.find(": 0706050403020100\n"), std::string::npos) << messages.output;
    EXPECT_EQ(messages.output.size(), std::string("0x0000: 0706050403020100\n").size());
}

TEST(GlobalFunctions, NullAndForeignBlocks) {
    MemoryMessages messages;
    kvSetDefaultMemoryPoolContextFlags(kvMemoryPoolContext::kSeparatePools);
    ASSERT_EQ(kvMemoryPoolsStartUp(), kSuccess);
    kvMemory::kvFree(nullptr);
    void* p = kvMemory::kvRealloc(nullptr, 40);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(kvMemoryPool::getContainingMemoryPool(static_cast<kvMemory*>(p)),
              kvMemoryPool::getCurrentMemoryPool());
    char* s = kvMemory::kvStrdup("text");
    EXPECT_STREQ(s, "text");
    kvMemory* copy = reinterpret_cast<kvMemory*>(s)->createCopy();
    EXPECT_STREQ(reinterpret_cast<char*>(copy), "text");
    // The member free of one block frees another through the first one's pool.
    reinterpret_cast<kvMemory*>(s)->getMemoryPool()->free(copy);
    kvMemory::kvFree(s);
    kvMemory::kvFree(p);
    EXPECT_EQ(kvMemoryPool::getCurrentMemoryPool()->getAllocationCount(), 0u);
    kvMemoryPoolsShutDown();
    kvSetDefaultMemoryPoolContextFlags(0);
    EXPECT_TRUE(messages.reports.empty()) << messages.joined();
}

TEST(GlobalFunctions, MemoryOfNoPoolIsLeftAlone) {
    MemoryMessages messages;
    kvSetDefaultMemoryPoolContextFlags(kvMemoryPoolContext::kSeparatePools);
    ASSERT_EQ(kvMemoryPoolsStartUp(), kSuccess);
    // Zero bytes in front of the block read as a header naming pool 0.
    alignas(16) static uint8_t foreign[64] = {};
    void* p = foreign + 16;
    EXPECT_EQ(kvMemoryPool::getContainingMemoryPool(static_cast<kvMemory*>(p)), nullptr);
    EXPECT_EQ(kvMemory::kvRealloc(p, 100), nullptr);
    kvMemory::kvFree(p);
    for (uint8_t b : foreign)
        EXPECT_EQ(b, 0);
    // A system block of a pool is still found by its header.
    kvMemoryPool* pool = kvGetMemoryPool(kKVMemoryPoolDefault);
    kvMemory* big = pool->selfContiguousMalloc(100);
    EXPECT_EQ(kvMemoryPool::getContainingMemoryPool(big), pool);
    kvMemory::kvFree(big);
    EXPECT_EQ(pool->getAllocationCount(), 0u);
    kvMemoryPoolsShutDown();
    kvSetDefaultMemoryPoolContextFlags(0);
}
