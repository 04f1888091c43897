// One empty frame of the frame loop (clMain::runLoop) with the watcher
// threads of an attract screen running: the join-check and the play-check
// thread, plus a screen thread that only yields. Against it, in the same run,
// the bare hand-over of the baton to the same three threads.
#include "main/frame/clMain.h"
#include "main/frame/clNPThreadManager.h"
#include "main/frame/clWatchThreads.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class clYieldThread : public clNPThread {
public:
    void* run(void*) override {
        for (;;)
            yield();
    }
};

// The application object in a folder of its own, headless and silent.
struct stApp {
    fs::path dir;
    stApp() {
        std::string pattern = (fs::temp_directory_path() / "bench-frame-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            dir = pattern;
        fs::create_directories(dir / "store");
        setenv("ARCADE_STORE_ROOT", (dir / "store").c_str(), 1);
        setenv("ARCADE_DATA_DIR", (dir / "data").c_str(), 1);
        setenv("ARCADE_HEADLESS", "1", 1);
        setenv("ARCADE_SYSTEM_ACTIONS", "record", 1);
        setenv("ARCADE_TTY_JVS", (dir / "no-jvs").c_str(), 1);
        setenv("ARCADE_TTY_FFB", (dir / "no-ffb").c_str(), 1);
        setenv("ARCADE_TTY_CARD", (dir / "no-card").c_str(), 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        gDebug = true;
        tdSequence::getInstance();
    }
    ~stApp() {
        destroy();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

stApp& app() {
    static stApp a;
    return a;
}

void BM_EmptyFrameWithWatchers(benchmark::State& state) {
    app();
    tdSequence* const seq = tdSequence::getInstance();
    clMain& main = seq->main();
    seq->m_exit_code = -1; // as at the start of a screen: the watchers watch
    clNPThreadManager& pool = *main.getThreadManager();
    pool.createThread<clYieldThread>(nullptr, nullptr);
    pool.createThread<clPlayCheckThread>(nullptr, nullptr);
    main.runPre(); // the join-check thread
    for (auto _ : state)
        main.runLoop();
    pool.cancel();
}

void BM_BatonToThreeThreadsBaseline(benchmark::State& state) {
    clNPThreadManager pool;
    for (int i = 0; i < 3; ++i)
        pool.createThread<clYieldThread>(nullptr, nullptr);
    for (auto _ : state)
        pool.run();
}

} // namespace

BENCHMARK(BM_EmptyFrameWithWatchers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BatonToThreeThreadsBaseline)->Unit(benchmark::kMicrosecond);
