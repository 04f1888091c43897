#include "main/util/system/FileHelpers.h"
#include "main/util/system/nsProcess.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = boost::filesystem;

namespace {

class clTempDir : public zz::test::TempFolder {
public:
    clTempDir() : TempFolder("util_files") {}
    // Writes `content` to `rel` inside the folder (making its folders) and gives its path.
    std::string file(const std::string& rel, const std::string& content = "x") const {
        const std::string p = path() + "/" + rel;
        fs::create_directories(fs::path(p).parent_path());
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }
};

std::vector<std::string> names(const std::vector<tdFilePath>& list) {
    std::vector<std::string> out;
    for (const auto& a : list)
        out.emplace_back(a.data());
    return out;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string gzipString(const std::string& data) {
    std::istringstream in(data);
    std::ostringstream out;
    EXPECT_TRUE(Gzip(in, out));
    return out.str();
}

std::string randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>(rng());
    return s;
}

} // namespace

TEST(FileHelpers, RenameAndRemove) {
    clTempDir d;
    const std::string a = d.file("a.tmp", "new");
    const std::string b = d.file("a.lua", "old");
    EXPECT_TRUE(Rename(a, b));
    EXPECT_EQ(readAll(b), "new");
    EXPECT_FALSE(fs::exists(a));
    EXPECT_FALSE(Rename(a, b));
    EXPECT_TRUE(Remove(b));
    EXPECT_FALSE(fs::exists(b));
    EXPECT_TRUE(Remove(b)); // nothing to remove
    d.file("sub/inner");
    EXPECT_FALSE(Remove(d.path() + "/sub")); // not empty
    EXPECT_TRUE(fs::exists(d.path() + "/sub/inner"));
}

TEST(FileHelpers, GetFileListsOrderAndPattern) {
    clTempDir d;
    d.file("b.rank");
    d.file("a.rank");
    d.file("sub/c.rank");
    d.file("other.txt");
    d.file("sub/deeper/B.rank");
    const std::string p = d.path();
    EXPECT_EQ(names(GetFileLists(p, "*.rank")),
              (std::vector<std::string>{p + "/a.rank", p + "/b.rank", p + "/sub/c.rank",
                                        p + "/sub/deeper/B.rank"}));
    EXPECT_EQ(names(GetFileLists(p, "")),
              (std::vector<std::string>{p + "/a.rank", p + "/b.rank", p + "/other.txt", p + "/sub/c.rank",
                                        p + "/sub/deeper/B.rank"}));
    EXPECT_EQ(names(GetFileLists(p + "/", "*.txt")), (std::vector<std::string>{p + "/other.txt"}));
    EXPECT_TRUE(GetFileLists(p + "/missing", "").empty());
    for (const auto& e : GetFileLists(p, ""))
        EXPECT_EQ(e[4096], '\0');
}

TEST(FileHelpers, GetFileListsMatchesFindAndSort) {
    clTempDir d;
    d.file("x.target.gz");
    d.file("Y.target.gz");
    d.file("_z.target.gz");
    d.file("dir.target.gz/inner.target.gz");
    d.file(".hidden.target.gz");
    d.file("n.target.gz.bak");
    fs::create_symlink(d.path() + "/x.target.gz", d.path() + "/link.target.gz");
    const std::string out = d.path() + ".find";
    nsProcess::stOptions o;
    o.stdoutPath = out;
    ASSERT_TRUE(nsProcess::run({"find", d.path(), "-type", "f", "-name", "*.target.gz"}, o).ok());
    std::ifstream in(out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    std::remove(out.c_str());
    EXPECT_EQ(names(GetFileLists(d.path(), "*.target.gz")), lines);
    EXPECT_EQ(lines.size(), 5u);
}

TEST(FileHelpers, FolderNamesWithShellCharactersRunNothing) {
    clTempDir d;
    const std::string odd = d.path() + "/a b'c\";d $(touch pwned)";
    fs::create_directories(odd);
    std::ofstream(odd + "/f.rank") << "x";
    EXPECT_EQ(names(GetFileLists(odd, "*.rank")), (std::vector<std::string>{odd + "/f.rank"}));
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists(d.path() + "/pwned"));
}

TEST(FileHelpers, SplitPathExtAndPrefix) {
    EXPECT_EQ(SplitPath("/tmp/data/testmode.lua"),
              (std::pair<std::string, std::string>{"/tmp/data", "testmode.lua"}));
    EXPECT_EQ(SplitPath("testmode.lua"), (std::pair<std::string, std::string>{"", "testmode.lua"}));
    char ext[7];
    EXPECT_STREQ(splitExt("a/b.target.gz", ext), "gz");
    EXPECT_STREQ(splitExt("x.abcdefgh", ext), "abcdef");
    EXPECT_STREQ(splitExt("noext", ext), "");
    EXPECT_STREQ(splitExt("", ext), "");
    EXPECT_EQ(ext[6], '\0');
    EXPECT_TRUE(strfmatch("ab", "abc"));
    EXPECT_FALSE(strfmatch("abc", "ab"));
    EXPECT_TRUE(strfmatch("", ""));
    EXPECT_TRUE(strfmatch("", "x"));
    EXPECT_FALSE(strfmatch("b", "abc"));
}

TEST(FileHelpers, MutexLock) {
    boost::mutex m;
    {
        clMutexLock lock(m);
        EXPECT_FALSE(m.try_lock());
    }
    EXPECT_TRUE(m.try_lock());
    m.unlock();
}

TEST(Gzip, RoundTripIncludingEmpty) {
    for (const std::string& data : {std::string(), std::string("a"), std::string(100000, 'z'),
                                    randomBytes(70000, 1), std::string("line\0with nul", 13)}) {
        const std::string gz = gzipString(data);
        ASSERT_GE(gz.size(), 18u);
        EXPECT_EQ(static_cast<unsigned char>(gz[0]), 0x1F);
        EXPECT_EQ(static_cast<unsigned char>(gz[1]), 0x8B);
        EXPECT_EQ(gz[3], 0);                              // no name, no comment
        EXPECT_EQ(gz.substr(4, 4), std::string(4, '\0')); // time 0
        std::istringstream in(gz);
        std::ostringstream out;
        EXPECT_TRUE(Ungzip(in, out));
        EXPECT_EQ(out.str(), data);
    }
}

TEST(Gzip, FilesPassGzipTestAndDecompressWithGzip) {
    clTempDir d;
    const std::string data = randomBytes(5000, 2) + std::string(20000, 'q') + "end";
    const std::string path = d.path() + "/t.target.gz";
    {
        std::istringstream in(data);
        std::ofstream out(path, std::ios::binary);
        ASSERT_TRUE(Gzip(in, out));
    }
    EXPECT_TRUE(nsProcess::run({"gzip", "-t", path}).ok());
    nsProcess::stOptions o;
    o.stdoutPath = d.path() + "/plain";
    ASSERT_TRUE(nsProcess::run({"gzip", "-dc", path}, o).ok());
    EXPECT_EQ(readAll(o.stdoutPath), data);
}

TEST(Gzip, FilesMadeByGzipReadBack) {
    clTempDir d;
    const std::string data = randomBytes(3000, 3) + std::string(9000, '\0');
    const std::string plain = d.file("plain.bin", data);
    ASSERT_TRUE(nsProcess::run({"gzip", "-9", "-n", plain}).ok());
    for (const std::string& path : {plain + ".gz"}) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        EXPECT_TRUE(Ungzip(in, out));
        EXPECT_EQ(out.str(), data);
    }
    // With a stored name (gzip's default).
    const std::string plain2 = d.file("named.bin", "hello gzip");
    ASSERT_TRUE(nsProcess::run({"gzip", plain2}).ok());
    std::ifstream in(plain2 + ".gz", std::ios::binary);
    std::ostringstream out;
    EXPECT_TRUE(Ungzip(in, out));
    EXPECT_EQ(out.str(), "hello gzip");
}

TEST(Gzip, TruncatedOrCorruptInputIsAnError) {
    const std::string data = randomBytes(20000, 4);
    const std::string gz = gzipString(data);
    for (std::size_t cut : {std::size_t(0), std::size_t(5), std::size_t(10), gz.size() / 2, gz.size() - 8,
                            gz.size() - 4, gz.size() - 1}) {
        std::istringstream in(gz.substr(0, cut));
        std::ostringstream out;
        EXPECT_FALSE(Ungzip(in, out)) << "cut at " << cut;
    }
    std::string bad = gz;
    bad[gz.size() / 2] = static_cast<char>(bad[gz.size() / 2] ^ 0x55);
    std::istringstream in(bad);
    std::ostringstream out;
    EXPECT_FALSE(Ungzip(in, out));
    std::string badCrc = gz;
    badCrc[gz.size() - 6] = static_cast<char>(badCrc[gz.size() - 6] ^ 1);
    std::istringstream in2(badCrc);
    std::ostringstream out2;
    EXPECT_FALSE(Ungzip(in2, out2));
    std::istringstream in3("not gzip at all");
    std::ostringstream out3;
    EXPECT_FALSE(Ungzip(in3, out3));
}

namespace {

// The exit status of gzip -t on a file, and (when it passes) what gzip -dc gives.
struct stGzipVerdict {
    int status = -1;
    std::string plain;
};

stGzipVerdict gzipTool(const clTempDir& d, const std::string& bytes) {
    const std::string path = d.file("case.gz", bytes);
    stGzipVerdict v;
    nsProcess::stOptions quiet;
    quiet.quiet = true;
    v.status = nsProcess::run({"gzip", "-t", path}, quiet).status;
    if (v.status != 1) {
        nsProcess::stOptions o;
        o.stdoutPath = d.path() + "/case.plain";
        o.quiet = true;
        nsProcess::run({"gzip", "-dc", path}, o);
        v.plain = readAll(o.stdoutPath);
    }
    return v;
}

} // namespace

TEST(Gzip, AnOutputThatTakesNoBytesIsAFailureNotAHang) {
    for (std::size_t size : {std::size_t(10), std::size_t(3) << 20}) {
        const std::string data = randomBytes(size, 5);
        {
            std::istringstream in(data);
            std::ofstream full("/dev/full", std::ios::binary);
            ASSERT_TRUE(full.is_open());
            EXPECT_FALSE(Gzip(in, full)) << size;
        }
        {
            std::istringstream in(data);
            std::ofstream missing("/nonexistent-folder/out.gz", std::ios::binary);
            EXPECT_FALSE(Gzip(in, missing)) << size;
        }
        const std::string gz = gzipString(data);
        {
            std::istringstream in(gz);
            std::ofstream full("/dev/full", std::ios::binary);
            EXPECT_FALSE(Ungzip(in, full)) << size;
        }
        {
            std::istringstream in(gz);
            std::ofstream missing("/nonexistent-folder/out", std::ios::binary);
            EXPECT_FALSE(Ungzip(in, missing)) << size;
        }
    }
}

TEST(Gzip, AnInputThatCannotBeReadIsAFailure) {
    std::ifstream missing("/nonexistent-folder/in", std::ios::binary);
    std::ostringstream out;
    EXPECT_FALSE(Gzip(missing, out));
    EXPECT_TRUE(out.str().empty());
    std::ifstream missing2("/nonexistent-folder/in.gz", std::ios::binary);
    EXPECT_FALSE(Ungzip(missing2, out));
}

// What follows a member, judged as gzip judges it: gzip -t passing (0) or
// passing with a warning (2) means the data reads, failing (1) means it does
// not; on success both give the same bytes.
TEST(Gzip, TrailerAndTrailingBytesAreJudgedAsGzipJudgesThem) {
    clTempDir d;
    const std::string first = randomBytes(4000, 6) + "first";
    const std::string second = "second member";
    const std::string gz = gzipString(first);
    std::string wrongLength = gz;
    wrongLength[gz.size() - 4] = static_cast<char>(wrongLength[gz.size() - 4] + 1);
    std::string wrongCrc = gz;
    wrongCrc[gz.size() - 8] = static_cast<char>(wrongCrc[gz.size() - 8] ^ 0x10);
    struct stCase {
        const char* name;
        std::string bytes;
        bool reads;
        std::string plain;
    };
    const std::vector<stCase> cases = {
        {"wrong length in the trailer", wrongLength, false, ""},
        {"wrong crc in the trailer", wrongCrc, false, ""},
        {"two members", gz + gzipString(second), true, first + second},
        {"zero padding", gz + std::string(700, '\0'), true, first},
        {"trailing garbage", gz + "garbage", true, first},
        {"garbage after zeros", gz + std::string(3, '\0') + "x", true, first},
        {"magic byte alone", gz + "\x1f", false, ""},
        {"second member cut short", gz + gzipString(second).substr(0, 15), false, ""},
    };
    for (const stCase& c : cases) {
        const stGzipVerdict tool = gzipTool(d, c.bytes);
        EXPECT_EQ(tool.status != 1, c.reads) << c.name << ": gzip -t says " << tool.status;
        std::istringstream in(c.bytes);
        std::ostringstream out;
        EXPECT_EQ(Ungzip(in, out), c.reads) << c.name;
        if (c.reads) {
            EXPECT_EQ(out.str(), c.plain) << c.name;
            EXPECT_EQ(tool.plain, c.plain) << c.name;
        }
    }
}

TEST(Gzip, PlainDataBeyondTheCapIsRefused) {
    const std::string gz = gzipString(std::string(1 << 20, 'a'));
    std::istringstream in(gz);
    std::ostringstream out;
    EXPECT_FALSE(Ungzip(in, out, 1000));
    EXPECT_LE(out.str().size(), 1000u);
    std::istringstream again(gz);
    std::ostringstream whole;
    EXPECT_TRUE(Ungzip(again, whole, 1 << 20));
    EXPECT_EQ(whole.str().size(), std::size_t(1) << 20);
}
