#include "MemoryTestSupport.h"
#include "engine/core/alloc/kvMallocMemory.h"
#include "engine/core/object/kvAliasMemoryPool.h"
#include "engine/core/object/kvArenaMemoryPool.h"
#include "engine/core/object/kvBlockMemoryPool.h"
#include "engine/core/object/kvFixedSizeMemoryPool.h"
#include "engine/core/object/kvMallocMemoryPool.h"
#include "engine/core/object/kvMemory.h"
#include "engine/core/object/kvPageMemoryPool.h"
#include "engine/core/object/kvStackMemoryPool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace Zuz::Core;
using H = kvMallocMemory;

namespace {

template <typename T> PoolPtr<T> make(void* raw = nullptr, size_t size = 0, unsigned short alignment = 0) {
    PoolPtr<T> pool(new T);
    pool->setName("Test");
    if (alignment)
        pool->setAlignment(alignment);
    if (raw)
        pool->setRawMemoryForPool(raw, size, false);
    pool->activate();
    return pool;
}

uint32_t wordAt(const void* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

} // namespace

// Malloc pool ----------------------------------------------------------------------------------

TEST(MallocPool, HeadersNameThePool) {
    MemoryMessages messages;
    auto pool = make<kvMallocMemoryPool>();
    auto other = make<kvMallocMemoryPool>();
    void* p = pool->malloc(100);
    const uint8_t* c = H::headerOf(p);
    EXPECT_EQ(H::headerLength(c), 4u);
    EXPECT_EQ(H::recordedSize(c), 100u);
    EXPECT_EQ(pool->getMemorySize(static_cast<kvMemory*>(p)), 100u);
    EXPECT_TRUE(pool->contains(static_cast<kvMemory*>(p)));
    EXPECT_FALSE(other->contains(static_cast<kvMemory*>(p)));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
    // 64-bit: blocks are 8-aligned, so the 12-byte header of a large block sits 16 (not 12) bytes
    // into its system block; the header itself is as specified.
    void* big = pool->malloc(70000);
    EXPECT_EQ(H::headerLength(H::headerOf(big)), 12u);
    EXPECT_EQ(H::recordedSize(H::headerOf(big)), 70000u);
    pool->free(big);
    pool->free(p);
    EXPECT_EQ(pool->getAllocationCount(), 0u);
    EXPECT_TRUE(messages.reports.empty()) << messages.joined();
}

TEST(MallocPool, Sentinels) {
    MemoryMessages messages;
    auto pool = make<kvMallocMemoryPool>();
    pool->deactivate();
    pool->setPoolOptionFlags(kvMemoryPool::kSentinels | kvMemoryPool::kAutoLock);
    pool->activate();
    auto* p = reinterpret_cast<uint8_t*>(pool->malloc(10));
    EXPECT_EQ(H::recordedSize(H::headerOf(p - 8)), 22u);
    EXPECT_EQ(wordAt(p - 4), 0xAAAAAAAFu);
    EXPECT_EQ(wordAt(p - 8), 8u);
    // The tail sentinel is the chunk's last word; writing there is reported on free.
    auto* tail = p - 8 + 20 - 4 + 4;
    EXPECT_EQ(wordAt(tail), 0xBBBBBBBFu);
    tail[0] = 0;
    pool->free(p);
    EXPECT_TRUE(messages.contains("kvMallocMemoryPool::free(E88): Bad tail sentinel.")) << messages.joined();
}

TEST(MallocPool, CallocZeroesAndReallocKeepsData) {
    auto pool = make<kvMallocMemoryPool>();
    auto* z = reinterpret_cast<uint8_t*>(pool->calloc(25, 4));
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(z[i], 0);
    for (int i = 0; i < 100; ++i)
        z[i] = uint8_t(i);
    auto* r = reinterpret_cast<uint8_t*>(pool->realloc(reinterpret_cast<kvMemory*>(z), 100000));
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(r[i], uint8_t(i));
    pool->free(r);
    EXPECT_EQ(pool->getTotalAllocatedSize(), 0u);
}

TEST(MallocPool, OwnershipHandOver) {
    MemoryMessages messages;
    std::vector<PoolPtr<kvMallocMemoryPool>> filler;
    while (kvMemoryPool::getRegisteredPoolCount() < 301)
        filler.push_back(make<kvMallocMemoryPool>());
    auto big = make<kvMallocMemoryPool>();
    ASSERT_GE(big->getMemoryPoolIndex(), 256);
    auto& small = filler.front();
    void* p = small->malloc(10);
    EXPECT_EQ(small->setContainingMemoryPool(static_cast<kvMemory*>(p), big.get()), kFailure);
    EXPECT_EQ(small->setContainingMemoryPool(static_cast<kvMemory*>(p), filler[1].get()), kSuccess);
    EXPECT_TRUE(filler[1]->contains(static_cast<kvMemory*>(p)));
    small->setContainingMemoryPool(static_cast<kvMemory*>(p), small.get());
    small->free(p);
}

TEST(MallocPool, GangOfThree) {
    MemoryMessages messages;
    auto pool = make<kvMallocMemoryPool>();
    const size_t sizes[] = {10, 20, 30};
    kvMemory* blocks[3];
    ASSERT_EQ(pool->gangAlloc(3, sizes, blocks), kSuccess);
    EXPECT_EQ(pool->getAllocationCount(), 4u);
    pool->free(blocks[0]);
    pool->free(blocks[1]);
    EXPECT_GT(pool->getTotalAllocatedSize(), 0u);
    pool->free(blocks[2]);
    EXPECT_EQ(pool->getTotalAllocatedSize(), 0u) << "the gang block goes with its last element";
    EXPECT_EQ(pool->getAllocationCount(), 0u);
    ASSERT_EQ(pool->gangAlloc(3, sizes, blocks), kSuccess);
    EXPECT_EQ(pool->gangFree(3, blocks), kSuccess);
    EXPECT_EQ(pool->getTotalAllocatedSize(), 0u);
    EXPECT_EQ(pool->getAllocationCount(), 0u);
    pool->setAlignment(16);
    EXPECT_EQ(pool->gangAlloc(3, sizes, blocks), kFailure);
    EXPECT_TRUE(messages.reports.empty()) << messages.joined();
}

// Fixed-size pool -----------------------------------------------------------------------------

TEST(FixedSizePool, LayoutAndAllocation) {
    alignas(16) static uint8_t raw[1004 + 16];
    PoolPtr<kvFixedSizeMemoryPool> pool(new kvFixedSizeMemoryPool);
    pool->setAlignment(16);
    pool->setElementSize(40);
    pool->setRawMemoryForPool(raw + 4, 1000, false);
    pool->activate();
    EXPECT_EQ(pool->getElementSize(), 48u);
    EXPECT_EQ(pool->getOffset(), 12u);
    EXPECT_EQ(pool->getNumBits(), 20u);
    void* first = pool->malloc(0);
    EXPECT_EQ(first, raw + 16);
    EXPECT_EQ(pool->malloc(49), nullptr);
    std::vector<void*> all{first};
    while (void* p = pool->malloc(48))
        all.push_back(p);
    EXPECT_EQ(all.size(), 20u);
    pool->free(all[5]);
    EXPECT_EQ(pool->malloc(1), all[5]);
    EXPECT_EQ(pool->getMemorySize(reinterpret_cast<kvMemory*>(static_cast<uint8_t*>(all[3]) + 8)), 40u);
    EXPECT_EQ(pool->realloc(static_cast<kvMemory*>(all[2]), 0), nullptr);
    EXPECT_EQ(pool->getMemorySize(static_cast<kvMemory*>(all[2])), 0u);
}

// Stack and fast-stack pools ---------------------------------------------------------------------

TEST(StackPool, PushesLengthsAndReclaimsMarkedBlocks) {
    alignas(16) static uint8_t raw[64];
    auto pool = make<kvStackMemoryPool>(raw, sizeof raw, 4);
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t nextInt = pool->getNextInt();
    void* a = pool->malloc(10);
    EXPECT_EQ(a, raw);
    EXPECT_EQ(wordAt(reinterpret_cast<void*>(nextInt)), 10u);
    void* b = pool->malloc(10);
    EXPECT_EQ(b, raw + 12);
    EXPECT_EQ(wordAt(reinterpret_cast<void*>(nextInt - 4)), 12u);
    pool->free(a);
    EXPECT_EQ(pool->getStackPointer(), start + 22) << "a lower block is only marked";
    pool->free(b);
    EXPECT_EQ(pool->getStackPointer(), start);
    EXPECT_EQ(pool->getNextInt(), nextInt);
    EXPECT_EQ(pool->malloc(0), nullptr);
    void* one = pool->mallocAligned(0, 4);
    EXPECT_NE(one, nullptr);
    pool->free(one);
}

TEST(StackPool, FreesCheckTheirArguments) {
    alignas(16) static uint8_t raw[256];
    alignas(16) static uint8_t elsewhere[16];
    auto pool = make<kvStackMemoryPool>(raw, sizeof raw, 4);
    void* a = pool->malloc(16);
    void* b = pool->malloc(16);
    const uintptr_t sp = pool->getStackPointer(), ni = pool->getNextInt();
    pool->free(elsewhere); // not this pool's
    pool->free(raw + 100); // above the stack: no live allocation there
    EXPECT_EQ(pool->getStackPointer(), sp);
    EXPECT_EQ(pool->getNextInt(), ni);
    pool->free(a);
    pool->free(a); // a second free of the same block changes nothing
    EXPECT_EQ(pool->getStackPointer(), sp);
    void* c = pool->realloc(static_cast<kvMemory*>(b), 8);
    ASSERT_NE(c, nullptr);
    EXPECT_GT(c, b) << "a realloc always moves to the top";
    pool->free(c);
    EXPECT_EQ(pool->getStackPointer(), reinterpret_cast<uintptr_t>(raw));
}

TEST(FastStackPool, BumpsAndResets) {
    alignas(16) static uint8_t raw[64];
    auto pool = make<kvFastStackMemoryPool>(raw, sizeof raw, 4);
    void* a = pool->malloc(10);
    pool->free(a);
    EXPECT_EQ(pool->getTotalAllocatedSize(), 10u);
    EXPECT_EQ(pool->realloc(static_cast<kvMemory*>(a), 20), nullptr);
    const size_t sizes[] = {10, 10, 100};
    kvMemory* blocks[3];
    const uintptr_t before = pool->getStackPointer();
    EXPECT_EQ(pool->gangAlloc(3, sizes, blocks), kFailure);
    EXPECT_EQ(pool->getStackPointer(), before);
    pool->reset();
    EXPECT_EQ(pool->getTotalFreeSize(), sizeof raw);
}

// Block pool ------------------------------------------------------------------------------------

TEST(BlockPool, BestFitScores) {
    alignas(16) static uint8_t raw[1000];
    auto pool = make<kvBlockMemoryPool>(raw, sizeof raw, 16);
    void* a = pool->malloc(100);
    EXPECT_EQ(a, raw);
    EXPECT_EQ(pool->getDescriptors(), (std::vector<uint32_t>{100 | kvBlockMemoryPool::kInUse, 900}));
    void* b = pool->malloc(100);
    EXPECT_EQ(b, raw + 896);
    EXPECT_EQ(pool->getDescriptors(), (std::vector<uint32_t>{100 | kvBlockMemoryPool::kInUse, 796,
                                                             100 | kvBlockMemoryPool::kInUse, 4}));
    EXPECT_TRUE(pool->sanityCheck());
    EXPECT_TRUE(pool->contains(static_cast<kvMemory*>(static_cast<void*>(raw + 100))));
    EXPECT_FALSE(pool->contains(static_cast<kvMemory*>(static_cast<void*>(raw + 101))));
    EXPECT_EQ(pool->realloc(static_cast<kvMemory*>(a), 5000), nullptr);
    EXPECT_EQ(pool->getMemorySize(static_cast<kvMemory*>(a)), 100u) << "a failed realloc leaves the block";
    EXPECT_EQ(pool->realloc(static_cast<kvMemory*>(b), 0), nullptr);
    pool->free(a);
    EXPECT_EQ(pool->getDescriptors(), (std::vector<uint32_t>{1000}));
}

// Page pool -------------------------------------------------------------------------------------

TEST(PagePool, WholePages) {
    MemoryMessages messages;
    auto pool = make<kvPageMemoryPool>();
    void* one = pool->malloc(1);
    EXPECT_EQ(pool->getMemorySize(static_cast<kvMemory*>(one)), 4096u);
    EXPECT_EQ(pool->getPageCount(), 1u);
    void* two = pool->malloc(4097);
    EXPECT_EQ(pool->getMemorySize(static_cast<kvMemory*>(two)), 8192u);
    EXPECT_FALSE(
        pool->contains(static_cast<kvMemory*>(static_cast<void*>(static_cast<uint8_t*>(two) + 4096))));
    void* many = pool->malloc(100 * 4096);
    EXPECT_EQ(pool->getMemorySize(static_cast<kvMemory*>(many)), 409600u);
    pool->free(static_cast<kvMemory*>(nullptr));
    pool->free(one);
    pool->free(two);
    pool->free(many);
    EXPECT_EQ(pool->getPageCount(), 0u);
    EXPECT_TRUE(messages.reports.empty()) << messages.joined();
}

// Alias pool ------------------------------------------------------------------------------------

TEST(AliasPool, ReassignableTargetRewritesTheHeader) {
    MemoryMessages messages;
    auto target = make<kvMallocMemoryPool>();
    PoolPtr<kvAliasMemoryPool> alias(new kvAliasMemoryPool);
    alias->setAliasedMemoryPool(target.get());
    alias->activate();
    EXPECT_EQ(alias->getPoolRank(), kvMemoryPool::kNonRawMemoryPoolAliasBase);
    void* p = alias->malloc(100);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(int(H::poolIndex(H::headerOf(p))), alias->getMemoryPoolIndex());
    EXPECT_EQ(kvMemoryPool::getContainingMemoryPool(static_cast<kvMemory*>(p)), alias.get());
    EXPECT_EQ(alias->getTotalAllocatedSize(), 100u);
    kvMemory::kvFree(p);
    EXPECT_EQ(alias->getTotalAllocatedSize(), 0u);
    EXPECT_EQ(target->getAllocationCount(), 0u);
    EXPECT_TRUE(messages.reports.empty()) << messages.joined();
}

TEST(AliasPool, DictionaryOwnershipAndTheWrongPool) {
    MemoryMessages messages;
    std::vector<PoolPtr<kvArenaMemoryPool>> filler;
    while (kvMemoryPool::getRegisteredPoolCount() < 300)
        filler.push_back(make<kvArenaMemoryPool>());
    auto target = make<kvArenaMemoryPool>(); // index 256 or more: a small alias cannot take its headers
    PoolPtr<kvAliasMemoryPool> alias(new kvAliasMemoryPool);
    alias->setAliasedMemoryPool(filler.front().get());
    alias->activate();
    PoolPtr<kvAliasMemoryPool> other(new kvAliasMemoryPool);
    other->setAliasedMemoryPool(target.get());
    other->activate();
    void* p = alias->malloc(64);
    void* q = other->malloc(64);
    EXPECT_TRUE(alias->contains(static_cast<kvMemory*>(p)));
    EXPECT_TRUE(other->contains(static_cast<kvMemory*>(q)));
    other->free(p); // not its block
    EXPECT_TRUE(messages.contains("kvAliasMemoryPool::free: Attempt to free user block"))
        << messages.joined();
    EXPECT_TRUE(alias->contains(static_cast<kvMemory*>(p))) << "the block stays allocated";
    alias->free(p);
    other->free(q);
    EXPECT_EQ(target->getAllocationCount(), 0u);
    EXPECT_EQ(filler.front()->getAllocationCount(), 0u);
}
