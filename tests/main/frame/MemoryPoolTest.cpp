#include "main/frame/clMemoryPool.h"

#include "engine/core/object/kvArenaMemoryPool.h"
#include "engine/core/object/kvMemoryPool.h"
#include "engine/core/object/kvMemoryPoolContext.h"

#include <gtest/gtest.h>

namespace {

using namespace Zuz::Core;

// A pool context of our own on top of the stack, with one arena pool behind
// every handle the report looks at.
class MemoryReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pool = new kvArenaMemoryPool;
        m_pool->setName("Report");
        m_pool->activate();
        m_context = new kvMemoryPoolContext("Report");
        for (int handle : {kKVMemoryPoolBootstrap, kKVMemoryPoolSystem, kKVMemoryPoolMetaData,
                           kKVMemoryPoolString, kKVMemoryPoolCurrent})
            m_context->setMemoryPool(handle, m_pool);
        ASSERT_EQ(kvPushMemoryPoolContext(m_context), kSuccess);
    }
    void TearDown() override {
        kvPopMemoryPoolContext();
        m_context->unref();
        m_pool->unref();
    }

    kvMemoryPool* m_pool = nullptr;
    kvMemoryPoolContext* m_context = nullptr;
};

TEST_F(MemoryReportTest, HoldsFiveReferencesOnTheCurrentPoolWhileStarted) {
    ASSERT_EQ(kvMemoryPool::getCurrentMemoryPool(), m_pool);
    const int before = m_pool->getRefCount();

    clMemoryPool::startup();
    clMemoryPool* const first = clMemoryPool::_mempool;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(m_pool->getRefCount(), before + 5);
    clMemoryPool::startup();
    EXPECT_EQ(clMemoryPool::_mempool, first);
    EXPECT_EQ(m_pool->getRefCount(), before + 5);

    clMemoryPool::shutdown();
    EXPECT_EQ(clMemoryPool::_mempool, nullptr);
    EXPECT_EQ(m_pool->getRefCount(), before);
    clMemoryPool::shutdown();
}

TEST_F(MemoryReportTest, DumpPrintsTheHeadingsInOrder) {
    testing::internal::CaptureStdout();
    clMemoryPool::dump();
    const std::string text = testing::internal::GetCapturedStdout();
    const char* const headings[] = {"****************\n****************\n>>>BooststrapPool\n",
                                    ">>>SystemPool\n", ">>>MetaPool\n", ">>>StringPool\n"};
    std::size_t at = 0;
    for (const char* h : headings) {
        const std::size_t found = text.find(h, at);
        ASSERT_NE(found, std::string::npos) << h << " in\n" << text;
        at = found + 1;
    }
}

} // namespace
