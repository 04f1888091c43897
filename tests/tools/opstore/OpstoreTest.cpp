// The store tool as an operator runs it: init, print and check of a store.
#include "main/util/system/nsProcess.h"

#include <gtest/gtest.h>

#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/TempFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

    for (const fs::path& folder : {m_root, m_root / "card", m_root / "target"}) {
        struct stat st {};
        ASSERT_EQ(stat(folder.c_str(), &st), 0) << folder;
        EXPECT_TRUE(S_ISDIR(st.st_mode)) << folder;
        EXPECT_EQ(st.st_mode & 07777, 0700u) << folder;
    }

    const stRun check = run("check");
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_EQ(check.out, (m_root / "testmode.lua").string() + ": ok\n" +
                             (m_root / "bookkeeping.lua").string() + ": ok\n" + m_root.string() +
                             ": every folder can be written\n");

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
        {"bookkeeping.lua", "PlayCount = = 1\n", "bookkeeping.lua: damaged: it does not read as a record"},
        {"bookkeeping.lua", "", "bookkeeping.lua: damaged: it is empty"},
        {"bookkeeping.lua", "PlayCount = 1\n", "bookkeeping.lua: damaged: it lacks values of the record"},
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

TEST_F(OpstoreTest, InitSetsADamagedRecordAsideAndMakesItAgain) {
    ASSERT_EQ(run("init").status, 0);
    std::ofstream(m_root / "bookkeeping.lua", std::ios::trunc).flush();
    const stRun init = run("init");
    EXPECT_EQ(init.status, 0) << init.out;
    EXPECT_TRUE(fs::exists(m_root / "bookkeeping.lua.damaged"));
    EXPECT_EQ(fs::file_size(m_root / "bookkeeping.lua.damaged"), 0u);
    EXPECT_EQ(run("check").status, 0);
}

// A store on a disk that has turned read-only (the kernel does that to a
// failing one): the records still read, but the check says it cannot write.
TEST_F(OpstoreTest, CheckFailsOnAReadOnlyStore) {
    ASSERT_EQ(run("init").status, 0);
    const std::string out = (m_dir / "out").string();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string why;
        if (!zz::test::makeFolderReadOnlyHere(m_root.string(), &why)) {
            std::ofstream(out) << why;
            _exit(3);
        }
        const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || dup2(fd, 1) < 0)
            _exit(4);
        execl(kOpstore.c_str(), kOpstore.c_str(), "--root", m_root.c_str(), "check",
              static_cast<char*>(nullptr));
        _exit(5);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    std::ifstream in(out);
    std::ostringstream text;
    text << in.rdbuf();
    if (WEXITSTATUS(status) == 3)
        GTEST_SKIP() << "no read-only mount here: " << text.str();
    EXPECT_EQ(WEXITSTATUS(status), 1) << text.str();
    EXPECT_NE(text.str().find((m_root / "bookkeeping.lua").string() + ": ok\n"), std::string::npos)
        << text.str();
    EXPECT_NE(text.str().find(m_root.string() + ": cannot be written: Read-only file system"),
              std::string::npos)
        << text.str();
    EXPECT_NE(text.str().find((m_root / "card").string() + ": cannot be written: Read-only file system"),
              std::string::npos)
        << text.str();
    // Writable again outside that process.
    EXPECT_EQ(run("check").status, 0);
}

TEST_F(OpstoreTest, BadUsage) {
    EXPECT_EQ(runWords({}).status, 2);
    EXPECT_EQ(runWords({"frobnicate"}).status, 2);
    EXPECT_EQ(runWords({"--root"}).status, 2);
    EXPECT_EQ(runWords({"check", "extra"}).status, 2);
}

} // namespace
