// Cost of one frame pass of the sequence-thread pool, against the same number
// of plain condition-variable round trips between two threads.
#include "main/frame/clNPThreadManager.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

class Spinner : public clNPThread {
public:
    void* run(void*) override {
        for (;;)
            yield();
    }
};

void BM_PoolPass(benchmark::State& state) {
    clNPThreadManager pool;
    for (int i = 0; i < state.range(0); ++i)
        pool.createThread<Spinner>(nullptr, nullptr);
    pool.run();
    for (auto _ : state)
        pool.run();
    // The root daemon takes a turn in every pass too.
    state.SetItemsProcessed(state.iterations() * (state.range(0) + 1));
}
BENCHMARK(BM_PoolPass)->Arg(1)->Arg(7);

// Baseline: one round trip per turn through a mutex and two condition variables.
void BM_CondVarRoundTrip(benchmark::State& state) {
    std::mutex mutex;
    std::condition_variable go;
    std::condition_variable back;
    bool ball = false;
    bool quit = false;
    std::thread peer([&] {
        std::unique_lock lock(mutex);
        for (;;) {
            go.wait(lock, [&] { return ball || quit; });
            if (quit)
                return;
            ball = false;
            back.notify_one();
        }
    });
    const int turns = static_cast<int>(state.range(0)) + 1;
    for (auto _ : state) {
        for (int i = 0; i < turns; ++i) {
            std::unique_lock lock(mutex);
            ball = true;
            go.notify_one();
            back.wait(lock, [&] { return !ball; });
        }
    }
    {
        std::lock_guard lock(mutex);
        quit = true;
    }
    go.notify_one();
    peer.join();
    state.SetItemsProcessed(state.iterations() * turns);
}
BENCHMARK(BM_CondVarRoundTrip)->Arg(1)->Arg(7);

} // namespace
