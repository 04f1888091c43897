// Writing and reading a scene of 100,000 objects, against plain file writes
// and reads of the same number of bytes as the baseline.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/ark/kvArkCore.h"
#include "engine/core/io/kvKVBFile.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "tests/engine/core/kvb/KvbTestClasses.h"

using namespace Zuz::Core;
using kvbtest::tstLeaf;
using kvbtest::tstNode;

namespace {

constexpr int kObjects = 100000;

struct Scene {
    tstNode* root = nullptr;
    std::string file;
    long bytes = 0;

    Scene() {
        // KVB_BENCH_DEFAULT_POOL_PRESIZE: the default pool's presize in bytes, as the game sets it.
        if (const char* presize = std::getenv("KVB_BENCH_DEFAULT_POOL_PRESIZE"))
            kvMemoryPoolContext::_defaultPoolPreSizeSetting = size_t(std::strtoull(presize, nullptr, 10));
        kvRefKelvane(kKelvaneVersion);
        kvbtest::registerTestClasses();
        root = tstNode::_instantiate();
        static const char* const labels[] = {"wheel", "door", "body", "light"};
        for (int i = 1; i < kObjects; ++i) {
            tstLeaf* leaf = tstLeaf::_instantiate();
            leaf->_value = i;
            leaf->_label.set(labels[i % 4]);
            root->_children->append(leaf);
            leaf->decrementRefCount();
        }
        file = "/tmp/kvb_bench_" + std::to_string(getpid()) + ".kvb";
    }
    ~Scene() {
        root->decrementRefCount();
        std::remove(file.c_str());
        kvReleaseKelvane();
    }

    // chunk: the write buffer's size (-1: the file's own, 1 MiB); buffer: the largest it grew to.
    int write(int chunk = -1, int* buffer = nullptr) {
        kvKVBFile* out = kvKVBFile::_instantiate();
        out->_forceChunkSize = chunk;
        out->addObject(root, "root");
        const int slots = out->writeFile(file.c_str());
        if (buffer)
            *buffer = out->_chunkSize;
        out->decrementRefCount();
        return slots;
    }

    // Reads the file once (fast: through the cached per-class field lists; chunk as for write);
    // answers the largest the reader's buffer grew to.
    int read(bool fast, int chunk) {
        kvKVBFile* in = kvKVBFile::_instantiate();
        in->_cacheMetaInfo = fast;
        in->_forceChunkSize = chunk;
        benchmark::DoNotOptimize(in->readFile(file.c_str()));
        const int buffer = in->_chunkSize;
        in->decrementRefCount();
        return buffer;
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

long fileSize(const std::string& file) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f)
        return 0;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fclose(f);
    return size;
}

void report(benchmark::State& state, long bytes) {
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjects);
}

// Objects written per second (items), through the file's own write buffer (chunk -1) or a forced
// one; the counters give the file's size and the largest the writer's buffer grew to: the bytes
// of the file held at once.
void BM_WriteScene(benchmark::State& state) {
    Scene& s = scene();
    int buffer = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(s.write(int(state.range(0)), &buffer));
    const long size = fileSize(s.file);
    report(state, size);
    state.counters["file_bytes"] = double(size);
    state.counters["buffer_bytes"] = double(buffer);
}
BENCHMARK(BM_WriteScene)->ArgName("chunk")->Arg(-1)->Arg(65536)->Arg(4096)->Unit(benchmark::kMillisecond);

// Objects read field by field (fast 0) or through the cached per-class field lists (fast 1), with
// the file's own buffer size (chunk -1: 1 MiB) or a forced one. The counters give the file's size
// and the largest the reader's buffer grew to: the bytes of the file held at once.
void BM_ReadScene(benchmark::State& state) {
    Scene& s = scene();
    s.write();
    int buffer = 0;
    for (auto _ : state)
        buffer = s.read(state.range(0) != 0, int(state.range(1)));
    const long size = fileSize(s.file);
    report(state, size);
    state.counters["file_bytes"] = double(size);
    state.counters["buffer_bytes"] = double(buffer);
}
BENCHMARK(BM_ReadScene)
    ->ArgNames({"fast", "chunk"})
    ->Args({0, -1})
    ->Args({1, -1})
    ->Args({0, 65536})
    ->Args({1, 65536})
    ->Unit(benchmark::kMillisecond);

// Baseline: the same bytes through stdio, write then fsync and rename as the
// writer does, and a plain read.
void BM_PlainWriteBaseline(benchmark::State& state) {
    Scene& s = scene();
    s.write();
    const long size = fileSize(s.file);
    std::vector<char> bytes(size_t(size), 'x');
    const std::string copy = s.file + ".plain";
    for (auto _ : state) {
        std::FILE* f = std::fopen((copy + ".tmp").c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fflush(f);
        fsync(fileno(f));
        std::fclose(f);
        std::rename((copy + ".tmp").c_str(), copy.c_str());
    }
    std::remove(copy.c_str());
    report(state, size);
}
BENCHMARK(BM_PlainWriteBaseline)->Unit(benchmark::kMillisecond);

void BM_PlainReadBaseline(benchmark::State& state) {
    Scene& s = scene();
    s.write();
    const long size = fileSize(s.file);
    std::vector<char> bytes(static_cast<size_t>(size));
    for (auto _ : state) {
        std::FILE* f = std::fopen(s.file.c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(bytes.data(), 1, bytes.size(), f));
        std::fclose(f);
    }
    report(state, size);
}
BENCHMARK(BM_PlainReadBaseline)->Unit(benchmark::kMillisecond);

// The read again with a second thread alive, as in the running game (sound, link and loader
// threads): locks and counts then pay their atomic operations. Registered last, because a process
// that has once had a second thread stays marked as threaded.
void BM_ReadSceneWithAnotherThread(benchmark::State& state) {
    Scene& s = scene();
    s.write();
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::thread parked([&] {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return done; });
    });
    int buffer = 0;
    for (auto _ : state)
        buffer = s.read(state.range(0) != 0, int(state.range(1)));
    {
        std::lock_guard<std::mutex> lock(m);
        done = true;
    }
    cv.notify_one();
    parked.join();
    report(state, fileSize(s.file));
    state.counters["buffer_bytes"] = double(buffer);
}
BENCHMARK(BM_ReadSceneWithAnotherThread)
    ->ArgNames({"fast", "chunk"})
    ->Args({0, -1})
    ->Args({1, -1})
    ->Args({0, 65536})
    ->Args({1, 65536})
    ->Unit(benchmark::kMillisecond);

} // namespace
