// One bookkeeping save (the whole 411-line record, replaced durably with two
// flushes to the disk), against the same bytes written in place without a
// flush to the disk. A save runs at most once every 900 frames (15 s at 60 Hz).
#include "main/bookkeeping/clBookKeeping.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A store on the disk (BENCH_STORE_DIR, default /var/tmp), removed at exit.
struct stStore {
    fs::path root;
    stStore() {
        const char* dir = std::getenv("BENCH_STORE_DIR");
        std::string pattern = (fs::path(dir ? dir : "/var/tmp") / "bench-bookkeeping-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            root = pattern;
        setenv("ARCADE_STORE_ROOT", root.c_str(), 1);
    }
    ~stStore() {
        std::error_code ec;
        if (!root.empty())
            fs::remove_all(root, ec);
    }
};

const fs::path& storeRoot() {
    static const stStore store;
    return store.root;
}

void BM_BookKeepingSave(benchmark::State& state) {
    storeRoot();
    clBookKeeping::create();
    clBookKeeping& books = *clBookKeeping::getInstance();
    for (auto _ : state) {
        books.addTotalCoin(1); // a change, so that the record is written
        books.save();
    }
    clBookKeeping::destroy();
}

void BM_InPlaceWriteBaseline(benchmark::State& state) {
    const fs::path path = storeRoot() / "inplace.lua";
    std::ifstream in(storeRoot() / "bookkeeping.lua");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    for (auto _ : state) {
        std::ofstream out(path, std::ios::trunc);
        for (const std::string& line : lines)
            out << line << '\n' << std::flush;
    }
}

} // namespace

BENCHMARK(BM_BookKeepingSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InPlaceWriteBaseline)->Unit(benchmark::kMillisecond);
