// The arena pool against the C library's malloc on the same mixed workload: a set of live
// blocks of which one is replaced per step (free, then a new block of a random size), small and
// medium sizes, one thread and several threads sharing one pool. Prints allocations per second
// and the ratio arena / malloc for each case.

#include "engine/core/object/kvArenaMemoryPool.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

using namespace Zuz::Core;

namespace {

struct Sizes {
    uint32_t low, high;
};
constexpr Sizes kSmall{8, 128};
constexpr Sizes kMedium{129, 4096};
constexpr size_t kLive = 1024;

kvArenaMemoryPool* sharedPool(int flags) {
    static std::map<int, kvArenaMemoryPool*> pools;
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    kvArenaMemoryPool*& pool = pools[flags];
    if (!pool) {
        pool = new kvArenaMemoryPool;
        pool->setName("Bench");
        pool->setPoolOptionFlags(flags);
        // As the engine's pools are: presized, so that a run does not give its pages back.
        pool->setPreSize(size_t(16) << 20);
        pool->activate();
    }
    return pool;
}

// One pool per benchmark thread: threads that never share a pool should not slow each other.
kvArenaMemoryPool* threadPool(int flags, int thread) {
    static std::map<std::pair<int, int>, kvArenaMemoryPool*> pools;
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    kvArenaMemoryPool*& pool = pools[{flags, thread}];
    if (!pool) {
        pool = new kvArenaMemoryPool;
        pool->setName("BenchThread");
        pool->setPoolOptionFlags(flags);
        pool->setPreSize(size_t(16) << 20);
        pool->activate();
    }
    return pool;
}

struct Malloc {
    static void* allocate(kvArenaMemoryPool*, size_t n) { return std::malloc(n); }
    static void release(kvArenaMemoryPool*, void* p) { std::free(p); }
};
struct Arena {
    static void* allocate(kvArenaMemoryPool* pool, size_t n) { return pool->malloc(n); }
    static void release(kvArenaMemoryPool* pool, void* p) { pool->free(p); }
};

template <class Allocator> void mixed(benchmark::State& state, Sizes sizes, int flags, bool ownPool = false) {
    std::vector<void*> live(kLive, nullptr);
    uint32_t x = 2463534242u + uint32_t(state.thread_index()) * 7919u;
    auto next = [&x]() {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    const uint32_t span = sizes.high - sizes.low + 1;
    kvArenaMemoryPool* const pool = !flags    ? nullptr
                                    : ownPool ? threadPool(flags, state.thread_index())
                                              : sharedPool(flags);
    // Untimed warm-up: both allocators reach their steady state and have touched their pages.
    for (int i = 0; i < 100000; ++i) {
        void*& slot = live[next() % kLive];
        if (slot)
            Allocator::release(pool, slot);
        slot = Allocator::allocate(pool, sizes.low + next() % span);
    }
    for (auto _ : state) {
        void*& slot = live[next() % kLive];
        if (slot)
            Allocator::release(pool, slot);
        void* block = Allocator::allocate(pool, sizes.low + next() % span);
        // Kept apart from the vector slot: GCC may write a stale register back through the
        // read-write constraint of DoNotOptimize on a reference.
        benchmark::DoNotOptimize(block);
        slot = block;
    }
    for (void* p : live)
        if (p)
            Allocator::release(pool, p);
    state.SetItemsProcessed(state.iterations());
    if (flags) {
        state.counters["poolMiB"] = double(pool->getDynamicSize()) / (1 << 20);
        state.counters["arenas"] = pool->getArenaCount();
    }
}

constexpr int kPlain = kvMemoryPool::kAutoLock;
constexpr int kEngineDefault = kvMemoryPool::kZeroMemory | kvMemoryPool::kAutoLock;
// A pool used by one thread only may go without its lock (kAutoLock clear).
constexpr int kUnlocked = kvMemoryPool::kInhibitArenaCountMessage;

void MallocSmall(benchmark::State& s) {
    mixed<Malloc>(s, kSmall, 0);
}
void MallocMedium(benchmark::State& s) {
    mixed<Malloc>(s, kMedium, 0);
}
void ArenaSmall(benchmark::State& s) {
    mixed<Arena>(s, kSmall, kPlain);
}
void ArenaOwnPoolSmall(benchmark::State& s) {
    mixed<Arena>(s, kSmall, kPlain, true);
}
void ArenaMedium(benchmark::State& s) {
    mixed<Arena>(s, kMedium, kPlain);
}
void ArenaZeroedSmall(benchmark::State& s) {
    mixed<Arena>(s, kSmall, kEngineDefault);
}
void ArenaZeroedMedium(benchmark::State& s) {
    mixed<Arena>(s, kMedium, kEngineDefault);
}
void ArenaUnlockedSmall(benchmark::State& s) {
    mixed<Arena>(s, kSmall, kUnlocked);
}
void ArenaUnlockedMedium(benchmark::State& s) {
    mixed<Arena>(s, kMedium, kUnlocked);
}

BENCHMARK(MallocSmall)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(ArenaSmall)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(ArenaZeroedSmall)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(ArenaUnlockedSmall)->Threads(1)->UseRealTime();
BENCHMARK(ArenaOwnPoolSmall)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(MallocMedium)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(ArenaMedium)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(ArenaZeroedMedium)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(ArenaUnlockedMedium)->Threads(1)->UseRealTime();

// Collects allocations per second to print the ratios against malloc after the run; with
// --benchmark_repetitions each figure is the median of the repetitions.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            auto it = run.counters.find("items_per_second");
            if (it != run.counters.end() && run.run_type == Run::RT_Iteration) {
                rateRuns[run.benchmark_name()].push_back(it->second.value);
                cpuRuns[run.benchmark_name()].push_back(run.GetAdjustedCPUTime());
                threadsOf[run.benchmark_name()] = run.threads;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (auto& [name, values] : rateRuns)
            rates[name] = median(values);
        for (auto& [name, values] : cpuRuns)
            cpuPerItem[name] = {median(values), threadsOf[name]};
        std::printf("\nAllocations per second, arena / malloc:\n");
        for (const auto& [name, rate] : rates) {
            if (name.rfind("Arena", 0) != 0)
                continue;
            std::string base = name;
            base.replace(0,
                         name.find("Small") != std::string::npos ? name.find("Small") : name.find("Medium"),
                         "Malloc");
            auto b = rates.find(base);
            if (b != rates.end() && b->second > 0)
                std::printf("  %-34s %12.0f /s  malloc %12.0f /s  ratio %.2f\n", name.c_str(), rate,
                            b->second, rate / b->second);
        }
        std::printf("\nFour threads against one (allocations per second):\n");
        for (const auto& [name, rate] : rates) {
            const auto at = name.find("/threads:4");
            if (at == std::string::npos)
                continue;
            std::string one = name;
            one.replace(at, 10, "/threads:1");
            auto b = rates.find(one);
            if (b != rates.end() && b->second > 0)
                std::printf("  %-34s scaling %.2f\n", name.c_str(), rate / b->second);
        }
        // Each thread's own processor time per allocation: threads that do not slow each other
        // keep it, however busy the rest of the machine is. threads x (time at one / time at four)
        // is the scaling the threads would reach on idle cores.
        std::printf("\nFour threads against one by processor time per allocation (idle-core scaling):\n");
        for (const auto& [name, four] : cpuPerItem) {
            const auto at = name.find("/threads:4");
            if (at == std::string::npos)
                continue;
            std::string oneName = name;
            oneName.replace(at, 10, "/threads:1");
            auto one = cpuPerItem.find(oneName);
            if (one != cpuPerItem.end() && four.first > 0)
                std::printf("  %-34s scaling %.2f\n", name.c_str(),
                            four.second * one->second.first / four.first);
        }
    }

private:
    static double median(std::vector<double> values) {
        std::sort(values.begin(), values.end());
        const size_t n = values.size();
        return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    }
    std::map<std::string, std::vector<double>> rateRuns, cpuRuns;
    std::map<std::string, int64_t> threadsOf;
    std::map<std::string, double> rates;
    std::map<std::string, std::pair<double, int64_t>> cpuPerItem;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
