#include "engine/core/io/kvFile.h"
#include "engine/core/io/kvFolder.h"
#include "engine/core/io/kvMemoryFile.h"

#include <gtest/gtest.h>

#include "SysEngine.h"
#include "engine/core/object/kvStringObj.h"
#include "engine/core/object/kvStringRefList.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Zuz::Core;
namespace fs = std::filesystem;

namespace {

// A temporary working folder: plain names resolve against it.
class FileTest : public SysEngineTest {
protected:
    void SetUp() override {
        SysEngineTest::SetUp();
        _old = fs::current_path();
        fs::current_path(_dir);
        kvFile::setSearchPath(nullptr);
    }
    void TearDown() override {
        kvFile::setSearchPath(nullptr);
        kvMemoryFile::removeAllMemoryFiles();
        fs::current_path(_old);
        SysEngineTest::TearDown();
    }
    static void write(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path().empty() ? "." : path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // Opens name and answers the path that was opened, or "" when none.
    static std::string opened(const char* name) {
        auto file = adopt<kvFile>(kvFile::_instantiate());
        if (!file->fopen(name, "rb"))
            return "";
        std::string path = file->getCompleteFilename();
        file->fclose();
        return path;
    }

    fs::path _old;
    zz::test::TempFolder _scratch{"kv_file"};
    fs::path _dir = _scratch.path();
};

} // namespace

TEST_F(FileTest, SearchPathPrefixesAreTriedInOrder) {
    write("a/x.txt", "a");
    write("b/x.txt", "b");
    write("b/only_b.txt", "b");
    write("plain.txt", "p");

    EXPECT_STREQ(kvFile::getSearchPath(), ".");
    EXPECT_EQ(opened("plain.txt"), "plain.txt");

    kvFile::setSearchPath("a,b/");
    EXPECT_EQ(opened("x.txt"), "a/x.txt");
    EXPECT_EQ(opened("only_b.txt"), "b/only_b.txt");
    EXPECT_EQ(opened("plain.txt"), "");

    // A name with a folder part: unchanged first, then behind each prefix.
    write("a/sub/y.txt", "y");
    EXPECT_EQ(opened("sub/y.txt"), "a/sub/y.txt");
    write("sub/y.txt", "y0");
    EXPECT_EQ(opened("sub/y.txt"), "sub/y.txt");

    kvFile::setSearchPath("b,");
    EXPECT_EQ(opened("only_b.txt"), "b/only_b.txt");

    kvFile::setSearchPath("");
    EXPECT_EQ(opened("plain.txt"), "");
    EXPECT_EQ(opened("sub/y.txt"), "sub/y.txt");
}

TEST_F(FileTest, AbsoluteNamesAreTriedOnlyUnchanged) {
    write("abs.txt", "x");
    const std::string absolute = (_dir / "abs.txt").string();
    kvFile::setSearchPath("a,b");
    EXPECT_EQ(opened(absolute.c_str()), absolute);
    EXPECT_TRUE(kvFile::isAbsolutePath("c:thing"));
    EXPECT_TRUE(kvFile::isAbsolutePath("\\x"));
    EXPECT_FALSE(kvFile::isAbsolutePath(nullptr));
    EXPECT_FALSE(kvFile::isAbsolutePath("a/b"));
}

TEST_F(FileTest, GetNextPathElements) {
    char dest[512];
    const char* cursor = "one,two/,.,";
    ASSERT_TRUE(kvFile::getNextPath(cursor, dest, sizeof dest));
    EXPECT_STREQ(dest, "one/");
    ASSERT_TRUE(kvFile::getNextPath(cursor, dest, sizeof dest));
    EXPECT_STREQ(dest, "two/");
    ASSERT_TRUE(kvFile::getNextPath(cursor, dest, sizeof dest));
    EXPECT_STREQ(dest, "");
    EXPECT_FALSE(kvFile::getNextPath(cursor, dest, sizeof dest));

    // An element of 510 characters ends the search; 509 is still taken.
    const std::string ok(509, 'd');
    const std::string tooLong(510, 'e');
    std::string path = ok + "," + tooLong + ",after";
    cursor = path.c_str();
    ASSERT_TRUE(kvFile::getNextPath(cursor, dest, sizeof dest));
    EXPECT_EQ(std::string(dest), ok + "/");
    EXPECT_FALSE(kvFile::getNextPath(cursor, dest, sizeof dest));
    EXPECT_STREQ(dest, "");

    // An empty element means the current folder, never the root.
    cursor = ",x";
    ASSERT_TRUE(kvFile::getNextPath(cursor, dest, sizeof dest));
    EXPECT_STREQ(dest, "");
}

TEST_F(FileTest, StandardFileOperations) {
    write("data.bin", std::string("ab\xff", 3) + "\nline two\n");
    auto file = adopt<kvFile>(kvFile::_instantiate());
    ASSERT_NE(file->fopen("data.bin", "rb"), nullptr);
    EXPECT_EQ(gStatFileOpenCount, 1);
    ASSERT_EQ(file->fseek(2, SEEK_SET), 0);
    EXPECT_EQ(file->getSize(), 13);
    EXPECT_EQ(file->ftell(), 2);
    EXPECT_EQ(file->fgetc(), 255);
    EXPECT_TRUE(file->readPastChar('\n'));
    char line[32];
    ASSERT_NE(file->fgets(line, sizeof line), nullptr);
    EXPECT_STREQ(line, "line two\n");
    EXPECT_EQ(file->fgetc(), -1);
    EXPECT_FALSE(file->readPastChar('x'));

    // A second open would lose the stream.
    EXPECT_EQ(file->fopen("data.bin", "rb"), nullptr);
    file->close();
    file->close();
    EXPECT_EQ(gStatFileOpenCount, 0);

    // Operations on a closed file fail instead of touching a null stream.
    EXPECT_EQ(file->fgetc(), -1);
    EXPECT_EQ(file->ftell(), -1);
    EXPECT_EQ(file->getSize(), -1);
    EXPECT_EQ(file->fgets(line, sizeof line), nullptr);
    EXPECT_EQ(file->fprintf("x"), -1);

    file->setFileName("written.txt");
    ASSERT_EQ(file->open(kvFile::kReadWrite), Zuz::kSuccess);
    EXPECT_EQ(file->fprintf("%s = %d\n", "k", 5), 6);
    EXPECT_EQ(file->fwrite("xy", 1, 2), 2);
    file->fclose();
    std::ifstream in("written.txt");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all, "k = 5\nxy");

    file->setFileName("missing.txt");
    EXPECT_EQ(file->open(kvFile::kDefaultOpenMode), Zuz::kFailure);
    EXPECT_STREQ(kvStandardFile::openModeText(kvFile::kDefaultOpenMode, 8), "r");
    EXPECT_STREQ(kvStandardFile::openModeText(42, 0), "r");
    EXPECT_STREQ(kvStandardFile::openModeText(kvFile::kDefaultOpenMode, kvFile::kAppendBinary), "a+b");
}

TEST_F(FileTest, MemoryFilesServeRegisteredBuffers) {
    static const char ini[] = "[CORE]\n";
    static const unsigned char five[] = {1, 2, 3, 4, 0xff};
    kvMemoryFile::setMemoryFile("kelvane.ini", ini, sizeof ini - 1);
    kvMemoryFile::setMemoryFile("five", five, sizeof five);
    kvMemoryFile::setMemoryFile("null", nullptr, 3);
    EXPECT_EQ(kvMemoryFile::getMemoryFile("null", nullptr), nullptr);
    EXPECT_STREQ(kvMemoryFile::getMemoryFilename(five), "five");

    auto file = adopt(kvMemoryFile::_instantiate());
    for (const char* mode : {"w", "r+", "a"})
        EXPECT_EQ(file->fopen("kelvane.ini", mode), nullptr) << mode;
    EXPECT_EQ(file->fopen("KELVANE.INI", "r"), nullptr);
    ASSERT_NE(file->fopen("kelvane.ini", "r"), nullptr);
    file->close();
    ASSERT_NE(file->fopen("kelvane.ini", "rb"), nullptr);
    EXPECT_EQ(file->fgetc(), '[');
    EXPECT_EQ(file->fwrite("x", 1, 1), -1);
    EXPECT_EQ(file->fgets(nullptr, 0), nullptr);
    file->close();
    EXPECT_EQ(file->fread(nullptr, 1, 1), -1);

    ASSERT_NE(file->fopen("five", "rb"), nullptr);
    unsigned char buffer[8] = {};
    EXPECT_EQ(file->fread(buffer, 4, 2), 1);
    EXPECT_EQ(buffer[4], 0xff);
    EXPECT_EQ(file->fgetc(), -1);
    EXPECT_EQ(file->fseek(0, SEEK_END), 0);
    EXPECT_EQ(file->ftell(), 5);
    EXPECT_EQ(file->fseek(-1, SEEK_SET), -1);
    EXPECT_EQ(file->ftell(), 5);
    EXPECT_EQ(file->fseek(4, SEEK_SET), 0);
    EXPECT_EQ(file->fgetc(), 255);
    EXPECT_EQ(file->fseek(9, SEEK_SET), -1);
    EXPECT_EQ(file->fread(buffer, 1, 1), 0);
    EXPECT_EQ(file->fseek(0, 7), -1); // position outside 0..size
    EXPECT_EQ(file->fread(buffer, 0, 4), 0);
    EXPECT_EQ(file->fread(buffer, -1, 4), 0);
    file->close();

    kvMemoryFile::removeMemoryFile("five");
    EXPECT_EQ(file->fopen("five", "rb"), nullptr);
    kvMemoryFile::removeMemoryFile("never registered");
}

TEST_F(FileTest, FolderListingsAndPaths) {
    fs::create_directories("top/sub");
    write("top/file.txt", "f");
    auto folder = adopt<kvFolder>(kvFolder::_instantiate());
    folder->setFolderName("top");
    const auto names = [](kvStringRefList* list) {
        std::vector<std::string> out;
        for (int i = 0; list && i < list->getCount(); ++i)
            out.push_back(list->get(i).c_str());
        if (list)
            list->release();
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(names(folder->getFiles()), std::vector<std::string>{"file.txt"});
    EXPECT_EQ(names(folder->getSubFolders()), (std::vector<std::string>{".", "..", "sub"}));
    EXPECT_EQ(names(folder->getFilesAndSubFolders()).size(), 4u);

    folder->setFolderName("top/");
    auto path = adopt(folder->getPathToFile("x"));
    ASSERT_TRUE(path);
    EXPECT_STREQ(path->get(), "top//x");
    folder->appendRelativePath("x");
    EXPECT_STREQ(folder->getFolderName(), "top//x");
    folder->setFolderName("does-not-exist");
    EXPECT_EQ(folder->getFiles(), nullptr);
}
