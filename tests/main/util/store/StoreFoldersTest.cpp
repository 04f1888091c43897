// The store's folders: made from nothing, owner-only; a file in the way and a
// read-only store are reported; every failed save is counted.
#include "main/util/store/nsStoreFailures.h"
#include "main/util/store/nsStoreFolders.h"

#include <gtest/gtest.h>

#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/TempFolder.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class StoreFolders : public ::testing::Test {
protected:
    void SetUp() override { setenv("ARCADE_STORE_ROOT", m_root.c_str(), 1); }
    void TearDown() override { unsetenv("ARCADE_STORE_ROOT"); }

    zz::test::TempFolder m_scratch{"store-folders"};
    fs::path m_root = fs::path(m_scratch.path()) / "new" / "disk" / "store";
};

mode_t modeOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode;
}

TEST_F(StoreFolders, AMissingRootIsMadeWithEveryFolderOwnerOnly) {
    std::string why;
    ASSERT_TRUE(nsStoreFolders::make(&why)) << why;
    for (const fs::path& folder : {m_root, m_root / "card", m_root / "target", m_root.parent_path()}) {
        EXPECT_TRUE(S_ISDIR(modeOf(folder))) << folder;
        EXPECT_EQ(modeOf(folder) & 07777, 0700u) << folder;
    }
    EXPECT_TRUE(nsStoreFolders::checkWritable(&why)) << why;
    // The probe files are gone again.
    for (const fs::path& folder : {m_root, m_root / "card", m_root / "target"})
        for (const fs::directory_entry& e : fs::directory_iterator(folder))
            EXPECT_TRUE(e.is_directory()) << e.path();

    // Made again: nothing changes, and a folder the operator opened up keeps its mode.
    ASSERT_EQ(chmod(m_root.c_str(), 0755), 0);
    EXPECT_TRUE(nsStoreFolders::make(&why)) << why;
    EXPECT_EQ(modeOf(m_root) & 07777, 0755u);
}

TEST_F(StoreFolders, AFileInTheWayOrAMissingFolderIsNamed) {
    fs::create_directories(m_root);
    std::ofstream(m_root / "card") << "not a folder";
    std::string why;
    EXPECT_FALSE(nsStoreFolders::make(&why));
    EXPECT_NE(why.find((m_root / "card").string() + ": a file of that name is in the way"), std::string::npos)
        << why;
    // The other folders are made all the same.
    EXPECT_TRUE(fs::is_directory(m_root / "target"));

    why.clear();
    EXPECT_FALSE(nsStoreFolders::checkWritable(&why));
    EXPECT_NE(why.find((m_root / "card").string() + ": missing"), std::string::npos) << why;
    EXPECT_EQ(why.find(m_root.string() + ": "), std::string::npos) << why;
}

TEST_F(StoreFolders, AReadOnlyStoreIsReportedForEachFolder) {
    ASSERT_TRUE(nsStoreFolders::make());
    const std::string report = (fs::path(m_scratch.path()) / "report").string();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string why;
        if (!zz::test::makeFolderReadOnlyHere(m_root.string(), &why)) {
            std::ofstream(report) << why;
            _exit(3);
        }
        const bool writable = nsStoreFolders::checkWritable(&why);
        std::ofstream(report) << why;
        _exit(writable ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    std::ifstream in(report);
    std::ostringstream text;
    text << in.rdbuf();
    if (WEXITSTATUS(status) == 3)
        GTEST_SKIP() << "no read-only mount here: " << text.str();
    EXPECT_EQ(WEXITSTATUS(status), 1);
    for (const fs::path& folder : {m_root, m_root / "card", m_root / "target"})
        EXPECT_NE(text.str().find(folder.string() + ": cannot be written: Read-only file system"),
                  std::string::npos)
            << text.str();
    // Only the child saw it read-only.
    EXPECT_TRUE(nsStoreFolders::checkWritable());
}

TEST(StoreFailures, EveryFailedSaveIsCountedAndLogged) {
    const unsigned long before = nsStoreFailures::count();
    std::ostringstream log;
    std::streambuf* const old = std::clog.rdbuf(log.rdbuf());
    nsStoreFailures::saveFailed("[one] ", "cannot create /x/one.tmp: Read-only file system");
    nsStoreFailures::saveFailed("[one] ", "cannot create /x/one.tmp: Read-only file system");
    nsStoreFailures::saveFailed("[two] ", "cannot write /x/two.tmp: No space left on device");
    std::clog.rdbuf(old);
    EXPECT_EQ(nsStoreFailures::count(), before + 3);
    EXPECT_EQ(
        log.str(),
        "[one] save failed: cannot create /x/one.tmp: Read-only file system (failed saves this run: " +
            std::to_string(before + 1) +
            ")\n"
            "[one] save failed: cannot create /x/one.tmp: Read-only file system (failed saves this run: " +
            std::to_string(before + 2) +
            ")\n"
            "[two] save failed: cannot write /x/two.tmp: No space left on device (failed saves this run: " +
            std::to_string(before + 3) + ")\n");
}

} // namespace
