#include "tables/sprite/ImageTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using nsImage::kImageFileCount;

std::string_view pathOf(int id) {
    return ImageFileList[id].file_name_;
}

// The file name under data/sprite/ of a picture row (id 4 on).
std::string_view nameOf(int id) {
    const std::string_view path = pathOf(id);
    constexpr std::string_view prefix = "data/sprite/";
    EXPECT_EQ(prefix, path.substr(0, prefix.size())) << id;
    return path.substr(prefix.size());
}

bool powerOfTwo(float v) {
    const int n = static_cast<int>(v);
    return n > 0 && (n & (n - 1)) == 0 && static_cast<float>(n) == v;
}

TEST(ImageTable, FirstRowsAndTellingRows) {
    struct Row {
        int id;
        const char* path;
        float w, h;
        int alpha, scene;
    };
    const Row rows[] = {
        {0, "", 0, 0, 0, 0},
        {1, "", 0, 0, 0, 0},
        {2, "/tmp/joinshot.png", 640, 480, 1, 0},
        {3, "/tmp/joinsync.png", 640, 480, 0, 0},
        {4, "data/sprite/3d.png", 256, 256, 1, 1},
        {5, "data/sprite/Sun.tga", 48, 48, 1, 31},
        {6, "data/sprite/car.png", 422, 255, 1, 1},
        {9, "data/sprite/15_10.png", 512, 64, 1, 12},
        {40, "data/sprite/cons_p_01.png", 1024, 1024, 1, 42},
        {55, "data/sprite/AVA_hari_b.png", 16, 128, 1, 73},
        {61, "data/sprite/Full_white.png", 1024, 512, 1, 76},
        {66, "data/sprite/Lens_flare.tga", 512, 512, 1, 31},
        {82, "data/sprite/bg_fire_01.tga", 256, 256, 0, 13},
        {171, "data/sprite/bg_fire_90.tga", 256, 256, 0, 13},
        {768, "data/sprite/menu_p_bg_back.png", 8, 512, 0, 1},
        {1158, "data/sprite/cons_p_map_osaka.png", 1024, 2048, 1, 52},
        {1160, "data/sprite/cons_p_map_tokyo.png", 1024, 2048, 1, 52},
        {1421, "data/sprite/atract_p_logo_trindle.png", 512, 256, 1, 32},
        {6409, "data/sprite/wheel_p_yokohama_super_advan_racing_version2.png", 128, 128, 1, 87},
        {6410, "data/sprite/menu_p_topbar_mes_carsel_transmission_no_card.png", 512, 64, 1, 40},
        {6411, "data/sprite/wheel_p_enkei_wrc_tarmac_evo_limitededition_forget.png", 128, 128, 1, 87},
    };
    for (const Row& r : rows) {
        const nsImage::stFileData& d = ImageFileList[r.id];
        EXPECT_EQ(std::string_view(r.path), d.file_name_) << r.id;
        EXPECT_EQ(r.w, d.size_[0]) << r.id;
        EXPECT_EQ(r.h, d.size_[1]) << r.id;
        EXPECT_EQ(r.alpha, d.alpha_) << r.id;
        EXPECT_EQ(r.scene, d.scene_id_) << r.id;
    }
}

TEST(ImageTable, FieldsShareTheirRulesOverTheWholeList) {
    for (int id = 0; id < kImageFileCount; ++id) {
        const nsImage::stFileData& d = ImageFileList[id];
        ASSERT_NE(nullptr, d.file_name_) << id;
        EXPECT_EQ(0u, d.reserved_) << id;
        EXPECT_EQ(0, d.pallete_member_) << id;
        EXPECT_EQ(d.size_[0], d.real_size_[0]) << id;
        EXPECT_EQ(d.size_[1], d.real_size_[1]) << id;
        const float norm = id >= 2 ? 1.0f : 0.0f;
        EXPECT_EQ(norm, d.normalize_size_[0]) << id;
        EXPECT_EQ(norm, d.normalize_size_[1]) << id;
        EXPECT_GE(d.scene_id_, 0);
        EXPECT_LE(d.scene_id_, 91);
    }
}

TEST(ImageTable, CountsOfAlphaSizesAndExtensions) {
    int opaque = 0, tga = 0, png = 0, pow2 = 0, dots = 0;
    std::map<std::pair<float, float>, int> others;
    std::vector<int> screenSized, dotIds;
    for (int id = 0; id < kImageFileCount; ++id) {
        const nsImage::stFileData& d = ImageFileList[id];
        opaque += d.alpha_ == 0;
        if (d.size_[0] == 640 && d.size_[1] == 480)
            screenSized.push_back(id);
        if (id < 4)
            continue;
        const std::string_view name = nameOf(id);
        tga += name.ends_with(".tga");
        png += name.ends_with(".png");
        if (powerOfTwo(d.size_[0]) && powerOfTwo(d.size_[1]))
            ++pow2;
        else
            ++others[{d.size_[0], d.size_[1]}];
        if (d.size_[0] == 1 && d.size_[1] == 1)
            dotIds.push_back(id);
    }
    dots = static_cast<int>(dotIds.size());
    EXPECT_EQ(110, opaque);
    EXPECT_EQ(149, tga);
    EXPECT_EQ(6259, png);
    EXPECT_EQ(5873, pow2);
    EXPECT_EQ(83u, others.size());
    EXPECT_EQ(134, (others[{20.0f, 20.0f}]));
    EXPECT_EQ(63, (others[{24.0f, 24.0f}]));
    EXPECT_EQ(50, (others[{12.0f, 16.0f}]));
    EXPECT_EQ(14, (others[{24.0f, 26.0f}]));
    EXPECT_EQ((std::vector<int>{2, 3, 1489, 4687, 4947}), screenSized);
    EXPECT_EQ(17, dots); // 1x1 is a power of two as well
    std::vector<int> expectDots;
    for (int first : {1258, 1628, 2447}) {
        const int n = first == 1258 ? 10 : first == 1628 ? 3 : 4;
        for (int i = 0; i < n; ++i)
            expectDots.push_back(first + i);
    }
    EXPECT_EQ(expectDots, dotIds);
}

TEST(ImageTable, OpaquePictures) {
    std::set<int> expected = {0, 1, 3, 180, 251, 509, 1186, 1711, 1712, 389, 709, 768, 4900, 2036, 3146};
    for (int id = 82; id <= 171; ++id)
        expected.insert(id);
    for (int id = 1623; id <= 1627; ++id)
        expected.insert(id);
    std::set<int> opaque;
    for (int id = 0; id < kImageFileCount; ++id)
        if (ImageFileList[id].alpha_ == 0)
            opaque.insert(id);
    EXPECT_EQ(expected, opaque);
    EXPECT_EQ("menu_p_ramp_map_OK.png", nameOf(2036));
    EXPECT_EQ("menu_p_pre_back_OR_1B.png", nameOf(3146));
    EXPECT_EQ(1, ImageFileList[4444].alpha_);
}

TEST(ImageTable, SceneGroupRowCounts) {
    const int counts[92] = {4,  438, 62,  7,  40,  118, 6,   67, 25,  8,   120, 18,  93, 90,  5,   13,
                            25, 60,  2,   25, 17,  48,  48,  27, 48,  1,   6,   28,  89, 40,  2,   62,
                            48, 35,  190, 26, 193, 2,   20,  82, 115, 11,  385, 599, 13, 45,  47,  10,
                            5,  47,  48,  7,  2,   58,  80,  34, 34,  52,  175, 177, 18, 305, 90,  51,
                            71, 32,  9,   65, 56,  12,  230, 18, 5,   551, 38,  82,  4,  5,   160, 82,
                            7,  13,  15,  6,  16,  46,  40,  56, 3,   35,  13,  96};
    int got[92] = {};
    for (int id = 0; id < kImageFileCount; ++id)
        ++got[ImageFileList[id].scene_id_];
    for (int s = 0; s < 92; ++s)
        EXPECT_EQ(counts[s], got[s]) << "scene " << s;
}

// Rows that keep their ids although the ordering rule would put them elsewhere.
bool keepsItsId(int id) {
    const std::string_view name = nameOf(id);
    return id == 582 || id == 1421 || id == 2173 || id == 5378 || name.ends_with("_ks.png") ||
           name.ends_with("_KS.png");
}

TEST(ImageTable, NamesAreSortedByLengthThenBytesAndUnique) {
    std::set<std::string> lower;
    int previous = -1;
    for (int id = 4; id < kImageFileCount; ++id) {
        const std::string_view name = nameOf(id);
        EXPECT_GE(name.size(), 6u);
        EXPECT_LE(name.size(), 54u);
        EXPECT_EQ(1, std::count(name.begin(), name.end(), '.')) << name;
        for (char c : name)
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.') << name;
        std::string folded(name);
        for (char& c : folded)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_TRUE(lower.insert(folded).second) << "same name up to case: " << name;
        if (keepsItsId(id))
            continue;
        if (previous >= 0) {
            const std::string_view a = nameOf(previous);
            EXPECT_TRUE(a.size() < name.size() || (a.size() == name.size() && a < name))
                << previous << " " << a << " before " << id << " " << name;
        }
        previous = id;
    }
}

TEST(ImageTable, FirstIdOfEachNameLength) {
    const std::pair<int, int> firsts[] = {{6, 4},     {9, 9},     {14, 55},   {17, 393},  {18, 594},
                                          {22, 1657}, {27, 4008}, {33, 5828}, {43, 6404}, {44, 6408},
                                          {48, 6409}, {49, 6410}, {54, 6411}};
    for (const auto& [length, id] : firsts) {
        EXPECT_EQ(static_cast<size_t>(length), nameOf(id).size()) << id;
        if (id > 4) {
            EXPECT_LT(nameOf(id - 1).size(), static_cast<size_t>(length)) << id;
        }
    }
}

TEST(ImageUVTable, RectanglesOfTheConsoleAtlas) {
    EXPECT_EQ(0, ImageUVList[0].image_id_);
    EXPECT_EQ(1.0f, ImageUVList[1].u1_);
    EXPECT_EQ(1.0f, ImageUVList[1].width_);
    EXPECT_EQ(0.0f, ImageUVList[1].center_x_);
    struct Rect {
        int row, x0, y0, x1, y1;
    };
    const Rect rects[] = {{2, 4, 216, 48, 232},       {3, 48, 216, 92, 232},    {10, 364, 206, 388, 232},
                          {33, 320, 232, 340, 252},   {55, 96, 4, 136, 40},     {172, 4, 996, 28, 1020},
                          {176, 132, 996, 156, 1020}, {179, 992, 16, 1000, 24}, {180, 992, 16, 1000, 24},
                          {206, 992, 16, 1000, 24},   {207, 992, 16, 1000, 24}, {262, 296, 884, 552, 1012},
                          {267, 508, 152, 612, 188},  {268, 344, 212, 364, 232}};
    for (const Rect& r : rects) {
        const stImageUVData& d = ImageUVList[r.row];
        EXPECT_EQ(40, d.image_id_) << r.row;
        EXPECT_EQ(r.x0, d.u0_ * 1024) << r.row;
        EXPECT_EQ(r.y0, d.v0_ * 1024) << r.row;
        EXPECT_EQ(r.x1, d.u1_ * 1024) << r.row;
        EXPECT_EQ(r.y1, d.v1_ * 1024) << r.row;
    }
    EXPECT_EQ(0.04296875f, ImageUVList[2].width_);
    EXPECT_EQ(0.015625f, ImageUVList[2].height_);
    for (int row = 2; row < kImageUVCount; ++row) {
        const stImageUVData& d = ImageUVList[row];
        EXPECT_EQ(nsImage::kConsoleAtlasImage, d.image_id_);
        EXPECT_EQ(d.u1_ - d.u0_, d.width_) << row;
        EXPECT_EQ(d.v1_ - d.v0_, d.height_) << row;
        EXPECT_GT(d.width_, 0.0f);
        EXPECT_GT(d.height_, 0.0f);
        EXPECT_LE(d.u1_, 1.0f);
        EXPECT_LE(d.v1_, 1.0f);
        EXPECT_EQ(0.5f, d.center_x_);
        EXPECT_EQ(0.5f, d.center_y_);
    }
}

} // namespace
