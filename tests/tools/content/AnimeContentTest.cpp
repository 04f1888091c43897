// The sprite animation files, decoded here from their byte layout (a frame count, a word, 8-byte
// frame records, 64-byte part records, little-endian): every file of the animation table
// exists, its frames point inside its part table, its parts name pictures of the sprite table,
// it fades in, and an animation shows the pictures its name points to.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "tables/sprite/AnimeTable.h"
#include "tables/sprite/ImageTables.h"
#include "tests/tools/content/ContentFixture.h"

namespace {

std::string bytesOf(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream o;
    o << in.rdbuf();
    return o.str();
}

std::int32_t i32(const std::string& b, size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(b[at + i]);
    return static_cast<std::int32_t>(v);
}

float f32(const std::string& b, size_t at) {
    const std::int32_t v = i32(b, at);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

TEST(AnimeContent, EveryTableFileIsAWellFormedAnimationOfKnownPictures) {
    int withPictures = 0;
    for (int id = 1; id < kAnimeFileCount; ++id) {
        const std::string path = sprite_anime_data_file[id];
        SCOPED_TRACE(path);
        const std::string b = bytesOf(contenttest::dataFolder() + path.substr(4));
        ASSERT_GE(b.size(), 9u);
        const std::int32_t frames = i32(b, 0);
        ASSERT_GE(frames, 1);
        ASSERT_LE(frames, 65535);
        const size_t partTable = 8 + 8 * static_cast<size_t>(frames);
        ASSERT_EQ((b.size() - partTable) % 64, 0u);
        const size_t parts = (b.size() - partTable) / 64;
        bool pictures = false;
        int lastAlpha = -1;
        for (std::int32_t f = 0; f < frames; ++f) {
            const std::int32_t first = i32(b, 8 + 8 * f), count = i32(b, 12 + 8 * f);
            ASSERT_GE(first, 0);
            ASSERT_GE(count, 0);
            ASSERT_LE(static_cast<size_t>(first + count), parts);
            for (std::int32_t k = first; k < first + count; ++k) {
                const size_t p = partTable + 64 * static_cast<size_t>(k);
                const std::int32_t image = i32(b, p);
                if (image >= 2) {
                    ASSERT_LT(image, nsImage::kImageFileCount);
                    EXPECT_EQ(std::string(ImageFileList[image].file_name_).rfind("data/sprite/", 0), 0u);
                    pictures = true;
                    // Inside the 640 x 480 screen.
                    const float a = f32(b, p + 4), d = f32(b, p + 16), tx = f32(b, p + 20),
                                ty = f32(b, p + 24);
                    EXPECT_GE(tx, 0.0f);
                    EXPECT_GE(ty, 0.0f);
                    EXPECT_LE(tx + a * ImageFileList[image].size_[0], 640.5f);
                    EXPECT_LE(ty + d * ImageFileList[image].size_[1], 480.5f);
                } else {
                    EXPECT_EQ(image, 1);
                }
                EXPECT_EQ(i32(b, p + 28), 256); // red multiply
                const int alpha = i32(b, p + 40);
                EXPECT_GE(alpha, lastAlpha); // fades in, never out
                lastAlpha = alpha;
                EXPECT_EQ(i32(b, p + 44), 0); // nothing added
                EXPECT_EQ(static_cast<unsigned char>(b[p + 60]) & 8, 0);
            }
        }
        EXPECT_EQ(lastAlpha, 256);
        withPictures += pictures;
    }
    EXPECT_GT(withPictures, 500);
}

TEST(AnimeContent, ALayoutShowsThePicturesItsNamePointsTo) {
    const std::string b = bytesOf(contenttest::dataFolder() + "/anime/menu_layout_card_eject.anm");
    ASSERT_GT(b.size(), 16u);
    const std::int32_t frames = i32(b, 0);
    const std::int32_t last = frames - 1, first = i32(b, 8 + 8 * last), count = i32(b, 12 + 8 * last);
    ASSERT_GT(count, 0);
    for (std::int32_t k = first; k < first + count; ++k) {
        const std::int32_t image = i32(b, 8 + 8 * static_cast<size_t>(frames) + 64 * static_cast<size_t>(k));
        ASSERT_GE(image, 2);
        EXPECT_NE(std::string(ImageFileList[image].file_name_).find("card_eject"), std::string::npos);
    }
}

} // namespace
