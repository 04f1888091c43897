// The placeholder pictures, written by the tool and read back byte by byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "main/util/system/nsProcess.h"
#include "tables/sprite/ImageTables.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

std::vector<unsigned char> head(const fs::path& path, size_t n) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> b(n);
    in.read(reinterpret_cast<char*>(b.data()), static_cast<std::streamsize>(n));
    b.resize(static_cast<size_t>(in.gcount()));
    return b;
}

unsigned be32(const unsigned char* b) {
    return unsigned(b[0]) << 24 | unsigned(b[1]) << 16 | unsigned(b[2]) << 8 | b[3];
}

class Spritegen : public testing::Test {
protected:
    static void SetUpTestSuite() {
        scratch_.emplace("spritegen");
        folder_ = scratch_->path();
        first_ = nsProcess::run({SPRITEGEN_PATH, folder_}, quiet());
    }
    static void TearDownTestSuite() { scratch_.reset(); }
    static nsProcess::stOptions quiet() {
        nsProcess::stOptions o;
        o.quiet = true;
        return o;
    }
    static std::optional<zz::test::TempFolder> scratch_;
    static std::string folder_;
    static nsProcess::stResult first_;
};
std::optional<zz::test::TempFolder> Spritegen::scratch_;
std::string Spritegen::folder_;
nsProcess::stResult Spritegen::first_;

// One test, so the 6,408 pictures are written once.
TEST_F(Spritegen, EveryPictureHasTheSizeAndFormatOfItsRowAndIsKept) {
    ASSERT_TRUE(first_.ok());
    int files = 0;
    std::vector<std::string> pngs = {"pngcheck", "-q"};
    for (int id = 0; id < nsImage::kImageFileCount; ++id) {
        const nsImage::stFileData& d = ImageFileList[id];
        const std::string file = d.file_name_;
        if (file.rfind("data/sprite/", 0) != 0)
            continue;
        const fs::path path = fs::path(folder_) / "sprite" / file.substr(12);
        ++files;
        const unsigned w = static_cast<unsigned>(d.size_[0]), h = static_cast<unsigned>(d.size_[1]);
        const auto b = head(path, 26);
        if (file.ends_with(".png")) {
            ASSERT_EQ(26u, b.size()) << path;
            EXPECT_EQ(0, std::memcmp(b.data(), "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16)) << path;
            EXPECT_EQ(w, be32(&b[16])) << path;
            EXPECT_EQ(h, be32(&b[20])) << path;
            EXPECT_EQ(8, b[24]) << path;
            EXPECT_EQ(d.alpha_ ? 6 : 2, b[25]) << path; // RGBA or RGB
            pngs.push_back(path.string());
        } else {
            ASSERT_GE(b.size(), 18u) << path;
            EXPECT_EQ(0, b[0]);
            EXPECT_EQ(0, b[1]);
            EXPECT_EQ(2, b[2]) << path; // uncompressed true colour
            EXPECT_EQ(w, b[12] | unsigned(b[13]) << 8) << path;
            EXPECT_EQ(h, b[14] | unsigned(b[15]) << 8) << path;
            EXPECT_EQ(d.alpha_ ? 32 : 24, b[16]) << path;
            EXPECT_EQ(d.alpha_ ? 0x28 : 0x20, b[17]) << path;
            EXPECT_EQ(18 + w * h * (d.alpha_ ? 4 : 3), fs::file_size(path)) << path;
        }
    }
    EXPECT_EQ(6408, files);
    EXPECT_EQ(6259u, pngs.size() - 2);
    // The PNG files pass an outside checker.
    EXPECT_TRUE(nsProcess::run(pngs, quiet()).ok());

    // A second run keeps what is there.
    const fs::path one = fs::path(folder_) / "sprite" / "3d.png";
    const auto before = fs::last_write_time(one);
    nsProcess::stOptions o;
    o.stdoutPath = folder_ + "/second.txt";
    ASSERT_TRUE(nsProcess::run({SPRITEGEN_PATH, folder_}, o).ok());
    std::ifstream in(o.stdoutPath);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(0u, line.find("spritegen: 0 written, 6408 kept, 0 failed")) << line;
    EXPECT_EQ(before, fs::last_write_time(one));
    // A file of the wrong size is written again.
    fs::resize_file(one, 10);
    ASSERT_TRUE(nsProcess::run({SPRITEGEN_PATH, folder_}, quiet()).ok());
    EXPECT_GT(fs::file_size(one), 26u);
    EXPECT_EQ(2, nsProcess::run({SPRITEGEN_PATH}, quiet()).status);
    EXPECT_EQ(2, nsProcess::run({SPRITEGEN_PATH, folder_, "--all"}, quiet()).status);
}

} // namespace
