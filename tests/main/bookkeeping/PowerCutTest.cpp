// Kills a process that writes the bookkeeping store at random moments and
// checks what it leaves: always the last or the one-before complete record,
// and a card id count that never goes back.
#include "main/bookkeeping/stBookKeepingPimpl.h"
#include "main/util/store/clLuaRecordFile.h"
#include "tests/support/Programs.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kWriter = std::string(ZZ_BINARY_DIR) + "/tests/main/bookkeeping/bookkeeping_writer";
const std::string kOpstore = std::string(ZZ_BINARY_DIR) + "/tools/opstore/opstore";

TEST(BookKeepingPowerCut, AWriterKilledAtAnyMomentLeavesTheLastOrThePreviousRecord) {
    // On a memory file system when there is one: the flushes to the disk cost
    // nothing there, and a killed process leaves the same files either way.
    const zz::test::TempFolder folder = access("/dev/shm", W_OK) == 0
                                            ? zz::test::TempFolder("bookkeeping-cut", "/dev/shm")
                                            : zz::test::TempFolder("bookkeeping-cut");
    const fs::path root = folder.path();
    setenv("ARCADE_STORE_ROOT", root.c_str(), 1);
    // The settings file is the other half of a store that "opstore check" judges.
    ASSERT_EQ(zz::test::runProgram({kOpstore, "init"}).status, 0);

    const clLuaRecordFile store({(root / "bookkeeping.lua").string(), (root / "bookkeeping.tmp").string(),
                                 (root / "bookkeeping.bak").string()},
                                "[test] ");
    std::mt19937 random(20240601);
    long long lastRead = 0;
    for (int round = 0; round < 100; ++round) {
        const zz::test::PipedProgram w = zz::test::startPiped(kWriter);
        ASSERT_NE(w.out, nullptr);
        // Let it complete a random number of turns, then kill it in the middle of what follows.
        const int turns = std::uniform_int_distribution<int>(1, 6)(random);
        long long id = -1, coins = -1;
        for (int t = 0; t < turns; ++t)
            ASSERT_EQ(std::fscanf(w.out, "%lld %lld", &id, &coins), 2) << "round " << round;
        kill(w.pid, SIGKILL);
        int status = 0;
        waitpid(w.pid, &status, 0);
        // The writer ran on until the kill: its last line is the last completed turn.
        long long nextId = 0, nextCoins = 0;
        while (std::fscanf(w.out, "%lld %lld", &nextId, &nextCoins) == 2) {
            id = nextId;
            coins = nextCoins;
        }
        fclose(w.out);

        // The store tool agrees, every tenth round (a process start costs more than the rest).
        if (round % 10 == 9) {
            const zz::test::RunResult check = zz::test::runProgram({kOpstore, "check"});
            EXPECT_EQ(check.status, 0) << "round " << round << ": " << check.output;
        }
        stBookKeepingPimpl record;
        const clLuaRecordFile::stLoad read = store.load(record, false);
        ASSERT_EQ(read.source, clLuaRecordFile::kFile) << "round " << round;
        EXPECT_TRUE(read.notes.empty()) << "round " << round;
        // Completed: (id, coins). In flight: (id + 1, coins), then (id + 1, coins + 1).
        const long long readId = record.CardIdCount.get();
        const long long readCoins = record.TotalCoin.get();
        EXPECT_TRUE((readId == id && readCoins == coins) || (readId == id + 1 && readCoins == coins) ||
                    (readId == id + 1 && readCoins == coins + 1))
            << "round " << round << ": wrote " << id << " " << coins << ", read " << readId << " "
            << readCoins;
        EXPECT_GE(readId, lastRead) << "round " << round;
        lastRead = readId;
    }
    unsetenv("ARCADE_STORE_ROOT");
}

} // namespace
