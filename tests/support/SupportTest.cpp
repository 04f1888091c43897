// The shared test helpers: scratch folders go with everything in them, and a thread counts as
// blocked exactly while it waits.
#include "tests/support/TempFolder.h"
#include "tests/support/Threads.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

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
