// Kills a process that writes ranking files at random moments: every ranking
// file is whole afterwards, the last completed write is on disk, and the next
// start sets nothing aside.
#include "main/ranking/clRankingDataManager.h"
#include "main/util/store/nsStoreFolders.h"
#include "tests/support/Programs.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string kWriter = std::string(ZZ_BINARY_DIR) + "/tests/main/ranking/ranking_writer";

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(RankingPowerCut, AWriterKilledAtAnyMomentLeavesEveryFileWhole) {
    const zz::test::TempFolder root = access("/dev/shm", W_OK) == 0
                                          ? zz::test::TempFolder("ranking-cut", "/dev/shm")
                                          : zz::test::TempFolder("ranking-cut");
    setenv("ARCADE_STORE_ROOT", root.path().c_str(), 1);
    ASSERT_TRUE(nsStoreFolders::make());
    const fs::path folder = fs::path(root.path()) / "ranking";
    // The built-in files are made once here; each writer only reads them at its start.
    clRankingDataManager::getInstance();
    clRankingDataManager::destroy();

    std::mt19937 random(20261218);
    for (int round = 0; round < 100; ++round) {
        const zz::test::PipedProgram w = zz::test::startPiped(kWriter);
        ASSERT_NE(w.out, nullptr);
        const int turns = std::uniform_int_distribution<int>(1, 40)(random);
        int last = -1;
        for (int t = 0; t < turns; ++t)
            ASSERT_EQ(std::fscanf(w.out, "%d", &last), 1) << "round " << round;
        kill(w.pid, SIGKILL);
        int status = 0;
        waitpid(w.pid, &status, 0);
        for (int next = 0; std::fscanf(w.out, "%d", &next) == 1;)
            last = next;
        fclose(w.out);

        for (const auto& item : fs::directory_iterator(folder)) {
            if (item.path().extension() != ".rank")
                continue;
            clRankingData e;
            std::ifstream in(item.path(), std::ios::binary);
            in >> e;
            ASSERT_FALSE(e.hasReadFailure()) << "round " << round << ": " << item.path();
            ASSERT_EQ(e.getFileName(), item.path().filename().string()) << "round " << round;
            const std::string text = readAll(item.path());
            ASSERT_GE(text.size(), 9u);
            ASSERT_EQ(text.substr(text.size() - 9), "pad = 0\n\n")
                << "round " << round << ": " << item.path();
        }
        // The last completed turn's run is on disk.
        clRankingData lastRun;
        lastRun.course_ = static_cast<signed char>(last % 13);
        lastRun.id_ = clEffIdType();
        lastRun.id_.id1_ = static_cast<unsigned long>(last % 4 + 1);
        lastRun.id_.id2_ = 9;
        EXPECT_NE(readAll(folder / lastRun.getFileName()).find("\ntime_ = " + std::to_string(last) + "\n"),
                  std::string::npos)
            << "round " << round << ", turn " << last;
    }
    // A start after the last cut finds nothing to set aside.
    clRankingDataManager::getInstance();
    clRankingDataManager::destroy();
    for (const auto& item : fs::directory_iterator(folder))
        EXPECT_NE(item.path().extension(), ".damaged") << item.path();
    unsetenv("ARCADE_STORE_ROOT");
}

} // namespace
