#pragma once
// The application object built in this test process: a store, data folder and
// devices of the test's own, headless, silent and with the system actions
// only recorded. Each test runs in its own process, so each builds it once.
#include "main/frame/clMain.h"
#include "main/frame/clNPThreadManager.h"

#include <gtest/gtest.h>

#include "tests/support/TempFolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = m_scratch.path();
        std::filesystem::create_directories(m_dir / "store");
        std::filesystem::create_directories(m_dir / "data");
        setenv("ARCADE_STORE_ROOT", (m_dir / "store").c_str(), 1);
        setenv("ARCADE_DATA_DIR", (m_dir / "data").c_str(), 1);
        setenv("ARCADE_HEADLESS", "1", 1);
        setenv("ARCADE_SYSTEM_ACTIONS", "record", 1);
        setenv("ARCADE_TTY_JVS", (m_dir / "no-jvs").c_str(), 1);
        setenv("ARCADE_TTY_FFB", (m_dir / "no-ffb").c_str(), 1);
        setenv("ARCADE_TTY_CARD", (m_dir / "no-card").c_str(), 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        unsetenv("ARCADE_INPUT_SCRIPT");
        unsetenv("ARCADE_SCREEN_LOG");
        gDebug = true;
    }
    void TearDown() override { destroy(); }

    // Scripted inputs for the application object; before its first use.
    void script(const std::string& text) {
        const std::filesystem::path path = m_dir / "input.script";
        std::FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(text.c_str(), f);
        std::fclose(f);
        setenv("ARCADE_INPUT_SCRIPT", path.c_str(), 1);
    }

    tdSequence* seq() { return tdSequence::getInstance(); }
    clMain& app() { return seq()->main(); }
    clNPThreadManager& pool() { return *app().getThreadManager(); }

    zz::test::TempFolder m_scratch{"frame"};
    std::filesystem::path m_dir;
};

// A screen thread whose every turn is given by the test: it gets its turn
// number (0 for the first frame of the screen).
class clTestScreenThread : public clNPThread {
public:
    using Turn = std::function<void(int)>;
    explicit clTestScreenThread(Turn turn) : m_turn(std::move(turn)) {}
    void* run(void*) override {
        for (int n = 0;; ++n) {
            m_turn(n);
            yield();
        }
    }

private:
    Turn m_turn;
};

// Runs one screen whose thread does `turn` each frame; its exit code.
inline int runScreen(clTestScreenThread::Turn turn, const char* name = "testScreen") {
    tdSequence* const seq = tdSequence::getInstance();
    seq->main().getThreadManager()->createThread<clTestScreenThread>(nullptr, nullptr, std::move(turn));
    return seq->run(name);
}
