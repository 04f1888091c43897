// The animation file loader against the file layout, and the player's frame
// sequences, placement and replacements, read from what it queues.
#include "main/sprite/clSpriteAnime.h"

#include "main/sprite/clImageResourceManager.h"
#include "main/sprite/clSpriteFont.h"
#include "main/sprite/clSpriteManager.h"
#include "tables/sprite/AnimeTable.h"
#include "tests/main/sprite/SpriteSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <unistd.h>

using namespace sprite_test;

namespace {

// A folder with data/anime/ as the working folder, a 640 x 480 table image 2
// (100 x 50) and 700 (64 x 32), and an open layer.
class SpriteAnime : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(m_folder.path() + "/data/anime");
        m_old = std::filesystem::current_path();
        std::filesystem::current_path(m_folder.path());
        m_table.set(2, "", 100, 50, true);
        m_table.set(700, "", 64, 32, true);
        m_table.set(1750, "", 16, 16, true);
        clImageResourceManager::create(m_table.records.data(), static_cast<int>(m_table.records.size()));
        m_layer.begin();
    }
    void TearDown() override {
        std::filesystem::current_path(m_old);
        clImageResourceManager::destroy();
    }
    // Writes the file of animation id `id`.
    void file(int id, const std::vector<unsigned char>& bytes) {
        writeFile(sprite_anime_data_file[id], bytes);
    }
    // The frames shown over n updates (the frame current after each).
    static std::vector<int> frames(clSpriteAnime& a, int n) {
        std::vector<int> shown;
        for (int i = 0; i < n; ++i) {
            a.update();
            shown.push_back(a.getFrame());
        }
        return shown;
    }
    std::vector<const clPacket_*> drawn(clSpriteAnime& a) {
        m_layer.freeDrawEntry();
        a.draw();
        return m_layer.getDrawList();
    }

    zz::test::TempFolder m_folder{"anime"};
    std::filesystem::path m_old;
    stTable m_table;
    clSpriteManager m_layer{64};
};

TEST_F(SpriteAnime, ModesStepThroughTheirRanges) {
    file(100, framesOfOnePart(10));
    struct Case {
        int mode, start, length, wait, updates;
        std::vector<int> frames;
    };
    const Case cases[] = {
        {6, 2, 3, 2, 8, {2, 2, 3, 3, 4, 4, 2, 2}},
        {134, 0, 3, 1, 6, {2, 1, 0, 2, 1, 0}},
        {1, 0, 3, 1, 5, {0, 1, 2, 2, 2}},
        {7, 0, 3, 1, 7, {0, 1, 2, 1, 0, 1, 2}},
        {3, 4, 3, 1, 5, {4, 5, 6, 4, 4}},
        {131, 4, 3, 1, 5, {6, 5, 4, 6, 6}},
        {0, 5, 0, 1, 7, {5, 6, 7, 8, 9, 9, 9}}, // length 0 runs to the end
        {129, 0, 2, 1, 4, {1, 0, 0, 0}},        // no defined end: stays inside the range
        {7, 3, 1, 1, 3, {3, 3, 3}},             // a one-frame ping-pong stays put
    };
    for (const Case& c : cases) {
        clSpriteAnime a(&m_layer);
        a.setAnime(100, static_cast<ANM>(c.mode), c.start, c.length, c.wait);
        EXPECT_EQ(frames(a, c.updates), c.frames) << "mode " << c.mode << " start " << c.start;
    }
}

TEST_F(SpriteAnime, BoundAndHiddenAtTheEndOfAPass) {
    file(100, framesOfOnePart(10));
    clSpriteAnime loop(&m_layer);
    loop.setAnime(100, ANM_LOOP, 2, 3, 2);
    for (int i = 0; i < 5; ++i)
        loop.update();
    EXPECT_FALSE(loop.isBound());
    loop.update(); // the second 4
    EXPECT_TRUE(loop.isBound());
    loop.update();
    EXPECT_TRUE(loop.isBound()) << "stays set until cleared";
    loop.clrBound();
    EXPECT_FALSE(loop.isBound());

    // Mode 5 with wait 1 hides in the update that makes the last frame current.
    clSpriteAnime once(&m_layer);
    once.setAnime(100, ANM_HIDE, 0, 2, 1);
    once.update();
    EXPECT_EQ(drawn(once).size(), 1u);
    once.update();
    EXPECT_TRUE(once.isHidden());
    EXPECT_TRUE(drawn(once).empty());

    // Mode 2 loads but never draws until restarted.
    clSpriteAnime hidden(&m_layer);
    hidden.setAnime(100, ANM_ONCE_HIDE, 0, 0, 1);
    EXPECT_TRUE(drawn(hidden).empty());
    hidden.setAnime(ANM_LOOP, 0, 0, 1);
    EXPECT_EQ(drawn(hidden).size(), 1u);
}

TEST_F(SpriteAnime, RangeErrorsDrawNothingUntilTheNextLoad) {
    file(100, framesOfOnePart(10));
    clSpriteAnime a(&m_layer);
    a.setAnime(100, ANM_LOOP, 8, 3, 1);
    EXPECT_FALSE(a);
    EXPECT_EQ(a.getFrames(), 0);
    a.setAnime(ANM_LOOP, 0, 3, 1);
    EXPECT_FALSE(a) << "a restart is ignored after a range error";
    EXPECT_TRUE(drawn(a).empty());
    a.setAnime(100, ANM_LOOP, 0, 3, 1);
    EXPECT_TRUE(a);
    EXPECT_EQ(a.getFrames(), 10);
}

TEST_F(SpriteAnime, LoaderMessages) {
    struct Case {
        int id;
        std::vector<unsigned char> bytes; // written to the id's file unless empty
        std::string printed;
        bool loads;
    };
    std::vector<unsigned char> empty16 = anmBytes({{0, 0}}, {});
    ASSERT_EQ(empty16.size(), 16u);
    std::vector<unsigned char> zeroFrames = anmBytes({}, {});
    zeroFrames.resize(16, 0);
    std::vector<unsigned char> tooMany = empty16;
    tooMany[0] = 0x00, tooMany[1] = 0x00, tooMany[2] = 0x01, tooMany[3] = 0x00; // 65536
    const std::string path100 = sprite_anime_data_file[100];
    const Case cases[] = {
        {637, {}, "illigal anmid 637\n", false},
        {-1, {}, "illigal anmid -1\n", false},
        {0, {}, "cant open \n", false},
        {101, {}, "cant open " + std::string(sprite_anime_data_file[101]) + "\n", false},
        {100, std::vector<unsigned char>(8, 1), "illigal file size " + path100 + "\n", false},
        {100, empty16, "", true},
        {100, zeroFrames, "", false},
        {100, tooMany, "", false},
    };
    for (const Case& c : cases) {
        if (!c.bytes.empty())
            file(c.id, c.bytes);
        clSpriteAnime a(&m_layer);
        testing::internal::CaptureStdout();
        a.setAnime(c.id, ANM_LOOP, 0, 0, 1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << "id " << c.id;
        EXPECT_EQ(static_cast<bool>(a), c.loads) << "id " << c.id;
    }
}

TEST_F(SpriteAnime, FilesThatPointOutsideThemselvesAreRefusedWhole) {
    stPart nan;
    nan.a = std::nanf("");
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    std::vector<unsigned char> frameTableCut = anmBytes({{0, 0}, {0, 0}, {0, 0}}, {});
    frameTableCut.resize(20); // three frames promised, the table ends inside the second
    const Case cases[] = {
        {"frame table past the end", frameTableCut},
        {"part range past the end", anmBytes({{0, 1}, {0, 2}}, {stPart{}})},
        {"negative first part", anmBytes({{-1, 1}}, {stPart{}, stPart{}})},
        {"negative part count", anmBytes({{0, -1}}, {stPart{}})},
        {"huge first part", anmBytes({{0x7FFFFFFF, 1}}, {stPart{}})},
        {"a transform that is not a number", anmBytes({{0, 1}}, {nan})},
    };
    for (const Case& c : cases) {
        file(100, c.bytes);
        clSpriteAnime a(&m_layer);
        testing::internal::CaptureStdout();
        a.setAnime(100, ANM_LOOP, 0, 0, 1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "illigal anm data " + std::string(sprite_anime_data_file[100]) + "\n")
            << c.what;
        EXPECT_FALSE(a) << c.what;
        EXPECT_TRUE(drawn(a).empty()) << c.what;
        // The memory form with its size checks the same.
        clSpriteAnime m(&m_layer);
        m.setAnime(c.bytes.data(), static_cast<int>(c.bytes.size()), ANM_LOOP, 0, 0, 1);
        EXPECT_FALSE(m) << c.what;
    }
}

TEST_F(SpriteAnime, PartsAreQueuedUnderTheAnimationsPlacement) {
    stPart plain; // image 2 (100 x 50) at (10, 0)
    plain.tx = 10;
    stPart tinted;
    tinted.image = 700;
    tinted.mul[0] = tinted.mul[1] = tinted.mul[2] = 128;
    tinted.flags = 8;
    const std::vector<unsigned char> bytes = anmBytes({{0, 2}, {1, 0}}, {plain, tinted});
    clSpriteAnime a(&m_layer);
    a.setAnime(bytes.data(), 0, ANM_LOOP, 0, 0, 1);
    a.setPosition(200, 100, 0.5f);
    a.setRotate(static_cast<float>(M_PI / 2));
    auto list = drawn(a);
    ASSERT_EQ(list.size(), 2u);
    // Turned by a quarter: the part's origin (10, 0) lands at (x, y + 10).
    EXPECT_NEAR(list[0]->corner[0].x, 200.0f, 1e-4);
    EXPECT_NEAR(list[0]->corner[0].y, 110.0f, 1e-4);
    EXPECT_NEAR(list[0]->corner[1].x, 200.0f, 1e-4) << "the image's top edge now runs down the screen";
    EXPECT_NEAR(list[0]->corner[1].y, 210.0f, 1e-4);
    EXPECT_FLOAT_EQ(list[0]->corner[0].z, 0.5f);
    EXPECT_FLOAT_EQ(list[0]->sort, 0.0f);
    EXPECT_EQ(list[0]->blend, 0) << "automatic blend on an image with alpha";
    EXPECT_FLOAT_EQ(list[1]->mul[0], 0.5f);
    EXPECT_FLOAT_EQ(list[1]->mul[3], 1.0f);
    EXPECT_EQ(list[1]->blend, 1) << "flag bit 3 draws additively";

    // The second frame is empty.
    a.update();
    a.update();
    EXPECT_EQ(a.getFrame(), 1);
    EXPECT_TRUE(drawn(a).empty());
}

TEST_F(SpriteAnime, SubImagePartsIgnoreTheAnimationsScaleAndTurn) {
    stPart sub;
    sub.image = -5;
    sub.a = 2;
    sub.tx = 3;
    sub.ty = 4;
    const std::vector<unsigned char> bytes = anmBytes({{0, 1}}, {sub});
    const stImageUVData& rec = ImageUVList[5];
    m_table.set(rec.image_id_, "", 256, 128, true);
    clSpriteAnime a(&m_layer);
    a.setAnime(bytes.data(), 0, ANM_LOOP, 0, 0, 1);
    a.setPosition(50, 60);
    a.setScale(3, 3);
    a.setRotate(1.0f);
    auto list = drawn(a);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->image, rec.image_id_);
    EXPECT_FLOAT_EQ(list[0]->corner[0].x, 53.0f);
    EXPECT_FLOAT_EQ(list[0]->corner[0].y, 64.0f);
    EXPECT_FLOAT_EQ(list[0]->uv[0], rec.u0_);
    EXPECT_FLOAT_EQ(list[0]->uv[3], rec.v1_);
    EXPECT_FLOAT_EQ(list[0]->corner[1].x - list[0]->corner[0].x, 256 * rec.width_ * 2)
        << "the part's own scale applies";
    EXPECT_FLOAT_EQ(list[0]->corner[3].y - list[0]->corner[0].y, 128 * rec.height_);
}

TEST_F(SpriteAnime, ReplacementsHideSwapAndPlaceObjects) {
    stPart p700;
    p700.image = 700;
    stPart p1750;
    p1750.image = 1750;
    p1750.a = 2;
    p1750.d = 3;
    p1750.tx = 40;
    p1750.ty = 50;
    const std::vector<unsigned char> bytes = anmBytes({{0, 2}, {0, 1}}, {p700, p1750});
    clSpriteAnime a(&m_layer);
    a.setAnime(bytes.data(), 0, ANM_LOOP, 0, 0, 1);
    a.setPosition(100, 0);

    a.setImageReplace(700, 1);
    clSpriteFont text(&m_layer);
    a.setImageReplace(1750, &text);
    EXPECT_TRUE(drawn(a).empty()) << "700 hidden, 1750 drawn by the text's owner";
    EXPECT_FLOAT_EQ(text.getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(text.getScaleY(), 3.0f);
    EXPECT_FLOAT_EQ(text.getX(), 140.0f);
    EXPECT_FLOAT_EQ(text.getY(), 50.0f);

    a.setImageReplace(700, 0);
    EXPECT_EQ(drawn(a).size(), 1u);
    a.update();
    a.update(); // frame 1 lacks part 1750
    drawn(a);
    EXPECT_FLOAT_EQ(text.getScaleX(), 0.0f);

    clSpriteAnimeDummyBox box;
    a.setImageReplace(0, 0);
    EXPECT_TRUE(a.m_replaceId.empty() && a.m_replace.empty());
    a.setImageReplace(1750, &box);
    a.update(); // back to frame 0
    drawn(a);
    EXPECT_FLOAT_EQ(box.m_x, 140.0f);
    EXPECT_FLOAT_EQ(box.m_sy, 3.0f);
    EXPECT_EQ(box.m_color[0], 256);
    a.setImageReplace(1750, 2);
    EXPECT_EQ(a.m_replace.count(1750), 0u) << "an image replacement drops the object";
}

TEST_F(SpriteAnime, FreeSpriteReportsEveryPart) {
    const std::vector<unsigned char> bytes = anmBytes({{0, 2}}, {stPart{}, stPart{}});
    clSpriteAnime a(&m_layer);
    a.setAnime(bytes.data(), 0, ANM_LOOP, 0, 0, 1);
    testing::internal::CaptureStdout();
    a.freeSprite();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "clSpriteAnime::freeSprite(0/2) 解放(2)\nclSpriteAnime::freeSprite(1/2) 解放(2)\n");
}

} // namespace
