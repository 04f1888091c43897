// What the process-wide pool counters cost an allocation: the same single-thread workload on an
// arena pool that updates them and on one that keeps only its own counters (the baseline), and
// both again with several threads, each on a pool of its own.

#include "engine/core/object/kvArenaMemoryPool.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace Zuz::Core;

namespace {

void mixed(benchmark::State& state, bool global) {
    auto* pool = new kvArenaMemoryPool;
    pool->setName("Bench");
    pool->setPoolOptionFlags(kvMemoryPool::kAutoLock);
    pool->setPreSize(size_t(8) << 20);
    pool->setUpdateGlobalStatistics(global);
    pool->activate();
    std::vector<kvMemory*> live(512, nullptr);
    uint32_t x = 2463534242u + uint32_t(state.thread_index()) * 7919u;
    auto next = [&x]() {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    // Untimed warm-up: the pool reaches its steady state and has touched its pages.
    for (int i = 0; i < 100000; ++i) {
        kvMemory*& slot = live[next() % live.size()];
        if (slot)
            pool->free(slot);
        slot = pool->malloc(8 + next() % 120);
    }
    for (auto _ : state) {
        kvMemory*& slot = live[next() % live.size()];
        if (slot)
            pool->free(slot);
        kvMemory* block = pool->malloc(8 + next() % 120);
        benchmark::DoNotOptimize(block);
        slot = block;
    }
    for (kvMemory* p : live)
        if (p)
            pool->free(p);
    pool->unref();
    state.SetItemsProcessed(state.iterations());
}

void OwnCountersOnly(benchmark::State& s) {
    mixed(s, false);
}
void WithGlobalCounters(benchmark::State& s) {
    mixed(s, true);
}

BENCHMARK(OwnCountersOnly)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(WithGlobalCounters)->Threads(1)->Threads(4)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
