// The shared test helpers: scratch folders go with everything in them, a thread counts as blocked
// exactly while it waits, and a program started gets its arguments as given and reports how it ended.
#include "tests/support/Programs.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Threads.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

TEST(TempFolder, IsFreshPrivateAndGoesWithEverythingInIt) {
    std::string kept;
    {
        zz::test::TempFolder a("support");
        zz::test::TempFolder b("support");
        EXPECT_NE(a.path(), b.path());
        EXPECT_TRUE(fs::is_empty(a.path()));
        EXPECT_EQ(fs::status(a.path()).permissions() & fs::perms::all, fs::perms::owner_all);
        EXPECT_EQ(a.file("x.txt"), a.path() + "/x.txt");
        // A store test may leave a folder it made read-only.
        fs::create_directories(a.path() + "/sub/deeper");
        std::ofstream(a.path() + "/sub/deeper/f") << "data";
        ASSERT_EQ(::chmod((a.path() + "/sub").c_str(), 0500), 0);
        kept = a.path();
        zz::test::TempFolder moved = std::move(a);
        EXPECT_EQ(moved.path(), kept);
        EXPECT_TRUE(a.path().empty());
    }
    EXPECT_FALSE(fs::exists(kept));
}

TEST(TempFolder, AFolderUnderAnotherBaseIsMadeThereAndGoes) {
    zz::test::TempFolder base("support-base");
    std::string kept;
    {
        const zz::test::TempFolder inside("support", base.path() + "/");
        kept = inside.path();
        EXPECT_EQ(fs::path(kept).parent_path(), fs::path(base.path()));
        EXPECT_EQ(fs::path(kept).filename().string().rfind("support-", 0), 0u) << kept;
        std::ofstream(inside.file("f")) << "data";
    }
    EXPECT_FALSE(fs::exists(kept));
    EXPECT_TRUE(fs::is_empty(base.path()));
    EXPECT_THROW(zz::test::TempFolder("support", base.file("missing")), std::runtime_error);
}

TEST(TempFolder, AFolderThatCannotBeMadeIsAnErrorNamingIt) {
    const char* old = std::getenv("TMPDIR");
    const std::string saved = old ? old : "";
    ::setenv("TMPDIR", "/nonexistent-folder-of-tests", 1);
    try {
        zz::test::TempFolder folder("support");
        ADD_FAILURE() << "made " << folder.path();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent-folder-of-tests/support-"), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(zz::test::makeTempFolder("support"), "");
    if (old)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

TEST(Threads, AThreadIsBlockedWhileItWaitsAndNotWhileItRuns) {
    std::mutex mutex;
    std::condition_variable wake;
    bool go = false;
    std::atomic<pid_t> id{0};
    std::atomic<bool> spin{true};
    std::thread waiter([&] {
        id = zz::test::threadId();
        while (spin) // running, not waiting
            ;
        std::unique_lock<std::mutex> lock(mutex);
        wake.wait(lock, [&] { return go; });
    });
    while (id == 0)
        std::this_thread::yield();
    EXPECT_FALSE(zz::test::isBlocked(id));
    EXPECT_FALSE(zz::test::isBlocked(zz::test::threadId()));
    spin = false;
    EXPECT_TRUE(zz::test::waitUntilBlocked(id));
    {
        std::lock_guard<std::mutex> lock(mutex);
        go = true;
    }
    wake.notify_one();
    waiter.join();
    EXPECT_FALSE(zz::test::isBlocked(id)) << "a thread that has ended is not blocked";
}

TEST(Threads, ThreadsStartedSinceAreFoundAndWaitedForUntilAllSleep) {
    const std::vector<pid_t> before = zz::test::threadIds();
    ASSERT_TRUE(std::binary_search(before.begin(), before.end(), zz::test::threadId()));
    EXPECT_FALSE(zz::test::waitUntilNewThreadsBlocked(before, std::chrono::milliseconds(50)))
        << "none started";
    std::mutex mutex;
    std::condition_variable wake;
    bool go = false;
    std::atomic<bool> spin{true};
    std::thread sleeper([&] {
        std::unique_lock<std::mutex> lock(mutex);
        wake.wait(lock, [&] { return go; });
    });
    std::thread runner([&] {
        while (spin)
            ;
    });
    EXPECT_EQ(zz::test::threadIds().size(), before.size() + 2);
    EXPECT_FALSE(zz::test::waitUntilNewThreadsBlocked(before, std::chrono::milliseconds(50)))
        << "one of them still runs";
    spin = false;
    runner.join();
    EXPECT_TRUE(zz::test::waitUntilNewThreadsBlocked(before));
    {
        std::lock_guard<std::mutex> lock(mutex);
        go = true;
    }
    wake.notify_one();
    sleeper.join();
}

TEST(RunProgram, ArgumentsReachTheProgramAsGivenAndItsEndIsReported) {
    using zz::test::ErrorOutput;
    struct Case {
        const char* what;
        std::vector<std::string> argv;
        ErrorOutput errors;
        int status;
        std::string output;
    };
    // Words a shell would split, quote or run stay one argument each.
    const std::string awkward = "it's a \"file\" name; echo no $(echo no) *";
    const Case cases[] = {
        {"output and success",
         {"printf", "%s|", "one", awkward},
         ErrorOutput::Kept,
         0,
         "one|" + awkward + "|"},
        {"exit status", {"sh", "-c", "echo partial; exit 3"}, ErrorOutput::Kept, 3, "partial\n"},
        {"killed by a signal", {"sh", "-c", "kill -9 $$"}, ErrorOutput::Kept, -1, ""},
        {"errors kept apart", {"sh", "-c", "echo out; echo err >&2"}, ErrorOutput::Kept, 0, "out\n"},
        {"errors captured",
         {"sh", "-c", "echo out; echo err >&2; echo more"},
         ErrorOutput::Captured,
         0,
         "out\nerr\nmore\n"},
        {"errors discarded", {"sh", "-c", "echo out; echo err >&2"}, ErrorOutput::Discarded, 0, "out\n"},
        {"a program by path", {"/bin/sh", "-c", "echo $0", "named"}, ErrorOutput::Kept, 0, "named\n"},
        {"no such program", {"no-such-program-of-tests"}, ErrorOutput::Kept, -1, ""},
        {"no program at all", {}, ErrorOutput::Kept, -1, ""},
    };
    for (const Case& c : cases) {
        const zz::test::RunResult run = zz::test::runProgram(c.argv, c.errors);
        EXPECT_EQ(run.status, c.status) << c.what;
        EXPECT_EQ(run.output, c.output) << c.what;
    }
}

TEST(RunProgram, OutputLargerThanAPipeIsReadWhole) {
    // More than a pipe holds: the program blocks on its writes unless the test reads while it runs.
    const zz::test::RunResult run = zz::test::runProgram({"head", "-c", "300000", "/dev/zero"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, std::string(300000, '\0'));
}
