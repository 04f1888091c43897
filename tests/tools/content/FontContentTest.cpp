// The font pages the content tool renders, decoded with libpng: the character sets are the
// ones the fonts index (sizes, order and the code-page mappings the table names), every page
// has the size of its sprite table row and passes pngcheck, and every character the title
// table and the invented names use has a glyph with ink in its cell.

#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "tables/sprite/ImageTables.h"
#include "tests/support/Programs.h"
#include "tests/tools/content/ContentFixture.h"
#include "tools/content/FontContent.h"

namespace {

struct stPicture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
};

stPicture readPng(const std::string& file) {
    stPicture p;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str()))
        return p;
    image.format = PNG_FORMAT_RGBA;
    p.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, p.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    p.width = static_cast<int>(image.width);
    p.height = static_cast<int>(image.height);
    return p;
}

std::vector<std::uint32_t> utf8(const std::string& s) {
    std::vector<std::uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        std::uint32_t v = n == 1 ? b : b & (0x3F >> (n - 1));
        for (int k = 1; k < n && i + k < s.size(); ++k)
            v = v << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(v);
        i += n;
    }
    return out;
}

// The characters of a table file's lines after its header, without tabs and line ends.
std::set<std::uint32_t> charactersOf(const std::string& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    std::set<std::uint32_t> out;
    while (std::getline(in, line))
        for (std::uint32_t c : utf8(line))
            if (c != '\t' && c != '\r')
                out.insert(c);
    return out;
}

int imageIdOf(const std::string& path) {
    for (int i = 0; i < nsImage::kImageFileCount; ++i)
        if (path == ImageFileList[i].file_name_)
            return i;
    return -1;
}

std::string inData(const std::string& path) {
    return contenttest::dataFolder() + path.substr(4);
}

TEST(FontCharacterSets, HoldTheCharactersTheFontsIndex) {
    const auto& large = nsContent::largeCharacterSet();
    const auto& small = nsContent::smallCharacterSet();
    EXPECT_EQ(large.size(), 3577u);
    EXPECT_EQ(small.size(), 252u);
    EXPECT_TRUE(std::is_sorted(large.begin(), large.end()));
    EXPECT_TRUE(std::adjacent_find(large.begin(), large.end()) == large.end());
    EXPECT_TRUE(std::is_sorted(small.begin(), small.end()));
    auto has = [&](std::uint32_t c) { return std::binary_search(large.begin(), large.end(), c); };
    EXPECT_EQ(large.front(), 0x20u);
    EXPECT_EQ(large[94], 0x7Eu);
    EXPECT_TRUE(has(0xFF5E));  // row 1 cell 33
    EXPECT_FALSE(has(0x301C)); // ... not the wave dash
    EXPECT_TRUE(has(0xFF0D));  // row 1 cell 61
    EXPECT_FALSE(has(0x2225)); // row 1 cell 34 is left out
    EXPECT_TRUE(has(0x2500) && has(0x2502));
    EXPECT_FALSE(has(0x250C)); // row 8 cell 3
    EXPECT_TRUE(has(0x4E9C));  // the first level-1 kanji
    EXPECT_TRUE(has(0x9211));  // one of the 24 level-2 kanji
    EXPECT_EQ(small.front(), 0xF7u);
    EXPECT_EQ(small.back(), 0xFF5Cu);
}

class FontPages : public testing::Test {};

TEST_F(FontPages, EveryPageHasItsTableSizeAndPassesPngcheck) {
    std::vector<std::string> args = {"pngcheck", "-q"};
    for (const nsContent::stFontPages& f : nsContent::fontTable()) {
        for (const std::string& page : f.pages) {
            SCOPED_TRACE(page);
            const int id = imageIdOf(page);
            ASSERT_GE(id, 0);
            const stPicture p = readPng(inData(page));
            ASSERT_FALSE(p.rgba.empty());
            EXPECT_EQ(p.width, static_cast<int>(ImageFileList[id].size_[0]));
            EXPECT_EQ(p.height, static_cast<int>(ImageFileList[id].size_[1]));
            EXPECT_TRUE(nsContent::isOurPicture(inData(page)));
            args.push_back(inData(page));
        }
    }
    const zz::test::RunResult check = zz::test::runProgram(args);
    EXPECT_EQ(check.status, 0) << check.output;
}

// The characters the title table uses that the fonts' large set lacks (level-2 kanji); the
// fonts cannot show them, whatever the pages hold.
const std::set<std::uint32_t> kTitleCharactersOutsideTheSet = {
    0x7DBA, 0x8594, 0x8587, 0x937C, 0x7D46, 0x92CF, 0x721B, 0x54B8, 0x96F9, 0x9945, 0x4E3C, 0x534D, 0x9C67};

TEST_F(FontPages, EveryCharacterOfTheTitlesAndNamesHasAGlyphWithInk) {
    const auto& large = nsContent::largeCharacterSet();
    std::set<std::uint32_t> used = charactersOf(zz::test::sourceDir() + "/tables/invented_names.tsv");
    const std::set<std::uint32_t> titles = charactersOf(zz::test::sourceDir() + "/tables/title/titles.tsv");
    std::set<std::uint32_t> outside;
    for (std::uint32_t c : titles) {
        if (kTitleCharactersOutsideTheSet.count(c))
            outside.insert(c);
        else
            used.insert(c);
    }
    EXPECT_EQ(outside, kTitleCharactersOutsideTheSet); // the list stays exact
    for (const nsContent::stFontPages& f : nsContent::fontTable()) {
        if (f.small || (f.font != 0 && f.font != 1 && f.font != 6))
            continue;
        std::vector<stPicture> pages;
        for (const std::string& page : f.pages)
            pages.push_back(readPng(inData(page)));
        const int perPage = f.columns * f.rows;
        for (std::uint32_t c : used) {
            const auto at = std::lower_bound(large.begin(), large.end(), c);
            ASSERT_TRUE(at != large.end() && *at == c) << "U+" << std::hex << c << " is not in the font";
            if (c == 0x20 || c == 0x3000)
                continue; // spaces have no ink
            const int g = static_cast<int>(at - large.begin());
            const stPicture& p = pages[static_cast<size_t>(g / perPage)];
            const int k = g % perPage, x0 = (k % f.columns) * f.cell, y0 = (k / f.columns) * f.cell;
            int ink = 0;
            for (int y = y0; y < y0 + f.cell; ++y)
                for (int x = x0; x < x0 + f.cell; ++x)
                    ink += p.rgba[(static_cast<size_t>(y) * p.width + x) * 4 + 3] > 32;
            EXPECT_GT(ink, 0) << "font " << f.font << " U+" << std::hex << c << " has no ink";
        }
    }
}

} // namespace
