// The store tool as an operator runs it: init, print and check of a store.
#include "main/util/system/nsProcess.h"

#include <gtest/gtest.h>

#include "tests/support/TempFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string kOpstore = std::string(ZZ_BINARY_DIR) + "/tools/opstore/opstore";

struct stRun {
    int status = -1;
    std::string out;
};

class OpstoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = m_scratch.path();
        m_root = m_dir / "store" / "deep";
    }

    stRun runWords(const std::vector<std::string>& args) {
        std::vector<std::string> words{kOpstore};
        words.insert(words.end(), args.begin(), args.end());
        nsProcess::stOptions o;
        o.stdoutPath = (m_dir / "out").string();
        o.quiet = true;
        const nsProcess::stResult r = nsProcess::run(words, o);
        std::ifstream in(o.stdoutPath);
        std::ostringstream text;
        text << in.rdbuf();
        return {r.exited ? r.status : -1, text.str()};
    }
    stRun run(const std::string& command) { return runWords({"--root", m_root.string(), command}); }

    zz::test::TempFolder m_scratch{"opstore"};
    fs::path m_dir;
    fs::path m_root;
};

TEST_F(OpstoreTest, InitMakesAStoreThatChecksAndPrints) {
    const stRun init = run("init");
    EXPECT_EQ(init.status, 0);
    EXPECT_NE(init.out.find("store ready"), std::string::npos) << init.out;
    EXPECT_TRUE(fs::exists(m_root / "testmode.lua"));
    EXPECT_TRUE(fs::exists(m_root / "bookkeeping.lua"));

    const stRun check = run("check");
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_EQ(check.out, (m_root / "testmode.lua").string() + ": ok\n" +
                             (m_root / "bookkeeping.lua").string() + ": ok\n");

    const stRun print = run("print");
    EXPECT_EQ(print.status, 0);
    EXPECT_NE(print.out.find("GameCost = 2\n"), std::string::npos);
    EXPECT_NE(print.out.find("-- BOOK KEEPING (13/13)\n"), std::string::npos);
    EXPECT_NE(print.out.find("CardCleaningCount = 0\n"), std::string::npos);

    // A second init changes nothing.
    struct stat before {
    }, after{};
    stat((m_root / "bookkeeping.lua").c_str(), &before);
    EXPECT_EQ(run("init").status, 0);
    stat((m_root / "bookkeeping.lua").c_str(), &after);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
    EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);
}

TEST_F(OpstoreTest, CheckNamesWhatIsWrong) {
    ASSERT_EQ(run("init").status, 0);
    struct stCase {
        const char* file;
        const char* text;
        const char* expected;
    };
    const stCase cases[] = {
        {"bookkeeping.lua", "PlayCount = = 1\n", "bookkeeping.lua: damaged"},
        {"bookkeeping.lua", "PlayCount = 1\n", "bookkeeping.lua: CardCleaningCount: missing, read as 0"},
        {"testmode.lua", "GameCost = 25\n", "testmode.lua: GameCost: 25 is outside 0..19, read as 19"},
        {"testmode.lua", "GameCost = os.exit()\n", "testmode.lua: damaged"},
    };
    for (const stCase& c : cases) {
        ASSERT_EQ(run("init").status, 0);
        const std::string good = [&] {
            std::ifstream in(m_root / c.file);
            std::ostringstream t;
            t << in.rdbuf();
            return t.str();
        }();
        std::ofstream(m_root / c.file) << c.text;
        const stRun check = run("check");
        EXPECT_EQ(check.status, 1) << c.text;
        EXPECT_NE(check.out.find(c.expected), std::string::npos) << check.out;
        std::ofstream(m_root / c.file) << good;
    }
    fs::remove(m_root / "testmode.lua");
    const stRun missing = run("check");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.out.find("testmode.lua: missing"), std::string::npos) << missing.out;
}

TEST_F(OpstoreTest, BadUsage) {
    EXPECT_EQ(runWords({}).status, 2);
    EXPECT_EQ(runWords({"frobnicate"}).status, 2);
    EXPECT_EQ(runWords({"--root"}).status, 2);
    EXPECT_EQ(runWords({"check", "extra"}).status, 2);
}

} // namespace
