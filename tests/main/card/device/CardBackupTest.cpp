// The card backup store on disk: slots, priorities, the index as a data
// record, refusals of damaged files, and power cuts in the middle of writes.
#include "main/card/device/clCardBackup.h"
#include "main/util/lua/clLuaObject.h"
#include "main/util/lua/nsLuaData.h"
#include "main/util/store/nsStoreFailures.h"
#include "main/util/text/clDateTime.h"
#include "main/util/text/clRandom.h"

#include <gtest/gtest.h>

#include "tests/support/TempFolder.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

class CardBackup : public ::testing::Test {
protected:
    void SetUp() override {
        root = scratch.path();
        std::filesystem::create_directories(root + "/card");
        setenv("ARCADE_STORE_ROOT", root.c_str(), 1);
    }
    void TearDown() override {
        clCardBackup::destroy();
        clDateTime::setNowSource(nullptr);
    }
    static std::string text(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    clCardBackup* store() {
        clCardBackup::create();
        return clCardBackup::getInstance();
    }
    zz::test::TempFolder scratch{"card-backup"};
    std::string root;
};

void fixedNow(std::int64_t& s, std::int64_t& us) {
    s = 1173449100; // 2007-03-09 14:05:00 UTC
    us = 0;
}

TEST_F(CardBackup, FirstStartWritesTheIndexAsADataRecord) {
    store();
    const std::string index = text(clCardBackup::indexPath());
    EXPECT_EQ(std::count(index.begin(), index.end(), '\n'), 42);
    EXPECT_EQ(index.rfind("-- CARD BACKUP PRIORITY\nPriority0 = 0\n", 0), 0u);
    EXPECT_NE(index.find("-- CARD VERIFY OK  DATE\n"), std::string::npos);
    EXPECT_TRUE(nsLuaData::isDataOnly(index));
    const auto lua = clLuaObject::fromDataFile(clCardBackup::indexPath());
    ASSERT_TRUE(lua && !lua->failed());
    double v = -1;
    EXPECT_TRUE(lua->getNumber("VTime4", v));
    EXPECT_EQ(v, 0.0);
}

TEST_F(CardBackup, ThreeBackupsIntoAnEmptyStore) {
    clDateTime::setNowSource(fixedNow);
    clCardBackup* b = store();
    clK3V9Card card;
    EXPECT_EQ(b->createData(card), 0);
    EXPECT_EQ(b->createData(card), 1);
    EXPECT_EQ(b->createData(card), 2);
    EXPECT_EQ(b->getPriority(0), 3);
    EXPECT_EQ(b->getPriority(1), 2);
    EXPECT_EQ(b->getPriority(2), 1);
    EXPECT_EQ(b->getNumber(1), 2);
    EXPECT_EQ(b->getNumber(3), 0);
    EXPECT_EQ(std::filesystem::file_size(clCardBackup::imagePath(2)), 207u);
    EXPECT_FALSE(std::filesystem::exists(clCardBackup::temporaryPath()));
    int y, mo, d, h, mi;
    EXPECT_TRUE(b->getDate(2, &y, &mo, &d, &h, &mi));
    EXPECT_EQ(std::vector<int>({y, mo, d, h, mi}), std::vector<int>({2007, 3, 9, 14, 5}));
    const auto lua = clLuaObject::fromDataFile(clCardBackup::indexPath());
    double v = 0;
    ASSERT_TRUE(lua->getNumber("Priority0", v));
    EXPECT_EQ(v, 3.0);
    ASSERT_TRUE(lua->getNumber("Date2", v));
    EXPECT_EQ(v, 70309.0);
    ASSERT_TRUE(lua->getNumber("Time2", v));
    EXPECT_EQ(v, 1405.0);
    clK3V9Card back;
    EXPECT_TRUE(b->readData(2, &back));
    EXPECT_FALSE(b->readData(3, &back));
    // Another start reads the same store.
    clCardBackup::destroy();
    EXPECT_EQ(store()->getNumber(1), 2);
}

TEST_F(CardBackup, FullStoreReleaseAndRestore) {
    clCardBackup* b = store();
    clK3V9Card card;
    for (int i = 0; i < 5; ++i)
        b->createData(card);
    // Full: the oldest (slot 0 at priority 5) is taken again.
    EXPECT_EQ(b->createData(card), 0);
    EXPECT_EQ(b->getPriority(0), 1);
    EXPECT_EQ(b->getPriority(4), 2);
    EXPECT_EQ(b->getPriority(1), 5);
    // Releasing priority 2 closes up the others.
    EXPECT_TRUE(b->destroyData(4));
    EXPECT_EQ(b->getPriority(4), 0);
    EXPECT_EQ(b->getPriority(1), 4);
    EXPECT_FALSE(b->destroyData(4));
    EXPECT_FALSE(b->destroyData(5));
    EXPECT_FALSE(b->destroyData(-1));
    // Restore: the image moves to the verify OK set.
    const int m = b->createVData(1);
    EXPECT_EQ(m, 0);
    EXPECT_FALSE(std::filesystem::exists(clCardBackup::imagePath(1)));
    EXPECT_TRUE(std::filesystem::exists(clCardBackup::verifyPath(0)));
    clK3V9Card back;
    EXPECT_TRUE(b->readVData(0, &back));
    EXPECT_TRUE(b->destroyData(1));
    b->allClear();
    EXPECT_FALSE(b->readVData(0, &back));
    EXPECT_TRUE(std::filesystem::exists(clCardBackup::verifyPath(0)));
}

TEST_F(CardBackup, IndexValuesAreClamped) {
    std::ofstream(clCardBackup::indexPath()) << "Priority3 = 9\nPriority2 = -2\nTime1 = 2.9\nDate0 = -1\n";
    clCardBackup* b = store();
    EXPECT_EQ(b->getPriority(3), 5);
    EXPECT_EQ(b->getPriority(2), 0);
    int h = 0, mi = 0;
    b->getDate(1, nullptr, nullptr, nullptr, &h, &mi);
    EXPECT_EQ(mi, 2);
    EXPECT_EQ(b->m_pimpl->Date[0].get(), 999999ul);
}

TEST_F(CardBackup, DamagedIndexIsKeptAsideAndRebuiltFromTheImages) {
    clK3V9Card card;
    {
        clCardBackup* b = store();
        b->createData(card);
        b->createData(card);
        clCardBackup::destroy();
    }
    for (const char* damaged :
         {"os.execute('rm -rf /')\n", "Priority0 = = 1\n", "print('hello')\n", "somethingElse = 3\n"}) {
        std::ofstream(clCardBackup::indexPath(), std::ios::trunc) << damaged;
        clCardBackup* b = store();
        EXPECT_EQ(text(clCardBackup::indexPath() + ".damaged"), damaged);
        EXPECT_NE(b->getPriority(0), 0) << damaged;
        EXPECT_NE(b->getPriority(1), 0) << damaged;
        clK3V9Card back;
        EXPECT_TRUE(b->readData(0, &back)) << damaged;
        clCardBackup::destroy();
    }
}

TEST_F(CardBackup, DamagedOrForeignImagesAreRefused) {
    clCardBackup* b = store();
    clK3V9Card card;
    b->createData(card);
    b->createData(card);
    std::filesystem::resize_file(clCardBackup::imagePath(0), 100);
    clK3V9Card back;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(b->readData(0, &back));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("not a 207-byte card image: refused"), std::string::npos) << err;
    {
        // The image is enciphered with fresh random vectors, so any fixed value may already stand at the
        // byte: flip it instead, which always damages the image.
        std::fstream f(clCardBackup::imagePath(1), std::ios::in | std::ios::out | std::ios::binary);
        f.seekg(100);
        const int byte = f.get();
        ASSERT_NE(byte, std::char_traits<char>::eof());
        f.seekp(100);
        f.put(static_cast<char>(byte ^ 0xFF));
    }
    testing::internal::CaptureStderr();
    EXPECT_FALSE(b->readData(1, &back));
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("damaged or foreign"), std::string::npos) << err;
    // The other backups are untouched.
    EXPECT_EQ(b->getPriority(0), 2);
    EXPECT_EQ(b->getPriority(1), 1);
}

// A writer killed at random moments never leaves a torn image or index.
// A backup counts only when its image and the index naming it are on disk:
// either failing gives no slot, leaves the index as it was, and is counted.
TEST_F(CardBackup, ABackupThatCannotBeStoredGivesNoSlot) {
    struct stCase {
        const char* what;
        std::string blocked; // a folder put where a file must be written
    };
    const stCase cases[] = {
        {"the image", "/card/card_backup.tmp.part.tmp"},
        {"the index", "/cardbackup.lua.tmp"},
    };
    clK3V9Card card;
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.what);
        clCardBackup::destroy();
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root + "/card");
        clCardBackup* b = store();
        ASSERT_EQ(b->createData(card), 0);
        const std::string index = text(clCardBackup::indexPath());
        std::filesystem::create_directories(root + c.blocked);
        const unsigned long failures = nsStoreFailures::count();
        EXPECT_EQ(b->createData(card), -1);
        EXPECT_EQ(nsStoreFailures::count(), failures + 1);
        EXPECT_EQ(b->getPriority(0), 1);
        EXPECT_EQ(b->getPriority(1), 0);
        std::filesystem::remove(root + c.blocked);
        EXPECT_EQ(text(clCardBackup::indexPath()), index);
        // Once it can be written again, the next backup takes the free slot.
        EXPECT_EQ(b->createData(card), 1);
        EXPECT_EQ(b->getPriority(0), 2);
    }
}

TEST_F(CardBackup, KilledWriterLeavesOldOrNewFiles) {
    const std::string program = std::string(ZZ_BINARY_DIR) + "/tests/main/card/device/card_backup_writer";
    clRandom::setSeedSource(nullptr);
    for (int round = 0; round < 60; ++round) {
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        const char* argv[] = {program.c_str(), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, program.c_str(), &fa, nullptr, const_cast<char**>(argv), environ), 0);
        posix_spawn_file_actions_destroy(&fa);
        close(out[1]);
        char ready[8] = {};
        ASSERT_GT(read(out[0], ready, sizeof ready), 0); // the store is loaded; writes are under way
        close(out[0]);
        const int us = clRandom(0, 30000, static_cast<std::uint32_t>(round * 7919 + 1)).draw();
        timespec t{0, us * 1000L};
        nanosleep(&t, nullptr);
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);

        std::string index;
        ASSERT_TRUE(nsLuaData::readFile(clCardBackup::indexPath(), index));
        ASSERT_TRUE(nsLuaData::isDataOnly(index));
        const auto lua = clLuaObject::fromData(index, "index");
        ASSERT_TRUE(lua && !lua->failed()) << index;
        for (const char* k : {"Priority0", "Priority4", "Date3", "Time2", "VPriority1", "VTime4"}) {
            double v = 0;
            EXPECT_TRUE(lua->getNumber(k, v)) << "round " << round << " " << k;
        }
        clCardBackup* b = store();
        for (int slot = 0; slot < 5; ++slot) {
            if (b->getPriority(slot) == 0)
                continue;
            clK3V9Card back;
            EXPECT_TRUE(b->readData(slot, &back)) << "round " << round << " slot " << slot;
        }
        clCardBackup::destroy();
    }
}

} // namespace
