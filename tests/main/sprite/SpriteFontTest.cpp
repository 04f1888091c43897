// Bitmap texts: decoding, full-width mapping, measures, datums and the glyph
// quads they queue.
#include "main/sprite/clSpriteFont.h"

#include "main/sprite/clImageResourceManager.h"
#include "main/sprite/clSpriteManager.h"
#include "tests/main/sprite/SpriteSupport.h"

#include <gtest/gtest.h>

using namespace sprite_test;

namespace {

class SpriteFont : public ::testing::Test {
protected:
    void SetUp() override {
        // Font 1's first page, 1020 x 1020 pixels (51 cells of 20), at its file size.
        m_table.set(25, "", 1020, 1020, true);
        m_table.set(32, "", 1024, 1024, true);
        clImageResourceManager::create(m_table.records.data(), static_cast<int>(m_table.records.size()));
        m_layer.begin();
    }
    void TearDown() override { clImageResourceManager::destroy(); }
    std::vector<const clPacket_*> drawn(clSpriteFont& f) {
        m_layer.freeDrawEntry();
        f.draw();
        return m_layer.getDrawList();
    }
    stTable m_table{64};
    clSpriteManager m_layer{64};
};

TEST_F(SpriteFont, Measures) {
    struct Case {
        int font;
        const char* text;
        bool fullWidth;
        std::u32string stored;
        int w, h;
    };
    const Case cases[] = {
        {1, "AB", true, U"\uFF21\uFF22", 32, 16},
        {1, "AB", false, U"AB", 16, 16},
        {6, "a\nbc", false, U"a\nbc", 32, 56},
        {1, "A", false, U"A", 8, 16},
        {1, "", false, U"", 0, 0},
        {1, "A\n\n", false, U"A\n\n", 8, 16},
        {1,
         "\x80"
         "A",
         false, std::u32string(U"\0A", 2), 8, 16},
        {1, "a\"-~ ", true, U"\uFF41\u201D\u2015\uFFE3\u3000", 80, 16},
        {1, "\xE3\x81\x82", false, U"\u3042", 16, 16},
    };
    for (const Case& c : cases) {
        clSpriteFont f(&m_layer);
        f.setFontType(c.font);
        f.setString(c.text, c.fullWidth);
        EXPECT_EQ(f.getText(), c.stored) << c.text;
        EXPECT_EQ(f.getWidth(), c.w) << c.text;
        EXPECT_EQ(f.getHeight(), c.h) << c.text;
    }
    clSpriteFont wide(&m_layer);
    wide.setFontType(1);
    wide.setString(L"AB", true);
    EXPECT_EQ(wide.getText(), U"\uFF21\uFF22");
    wide.setString(static_cast<const char*>(nullptr));
    EXPECT_EQ(wide.getText(), U"\uFF21\uFF22") << "a null text changes nothing";
    wide.setFontType(12);
    EXPECT_EQ(wide.getFontType(), 0);
}

TEST_F(SpriteFont, GlyphMapsFollowTheCharacterSets) {
    EXPECT_EQ(nsSpriteFont::glyphOf(1, U' '), 0);
    EXPECT_EQ(nsSpriteFont::glyphOf(1, U'~'), 94);
    EXPECT_EQ(nsSpriteFont::glyphOf(1, 0x00A7), 95)
        << "glyphs in code point order: the section sign follows ASCII";
    EXPECT_GE(nsSpriteFont::glyphOf(1, 0x3000), 0);
    EXPECT_EQ(nsSpriteFont::glyphOf(1, 0x2225), -1) << "row 1 cell 34 is left out";
    EXPECT_GE(nsSpriteFont::glyphOf(1, 0xFF5E), 0);
    EXPECT_GE(nsSpriteFont::glyphOf(1, U'鈑'), 0);
    EXPECT_EQ(nsSpriteFont::glyphOf(1, 0x20000), -1);
    EXPECT_EQ(nsSpriteFont::glyphOf(8, 0x00F7), 0);
    EXPECT_EQ(nsSpriteFont::glyphOf(8, 0xFF5C), 251);
    EXPECT_EQ(nsSpriteFont::glyphOf(8, U'A'), -1);
}

TEST_F(SpriteFont, DatumStartPoints) {
    clSpriteFont f(&m_layer);
    f.setFontType(0);
    f.setString("a");   // 7 x 11 in font 0
    f.setString("a\n"); // still 7 x 11
    struct Case {
        int datum;
        float x, y;
    };
    // Font 0: L = 11, S = 15; W = 7, H = 11.
    const Case cases[] = {{0, 100, 100},  {4, 97, 95},  {8, 93, 89},   {9, 104, 102},
                          {11, 102, 102}, {14, 95, 91}, {40, 100, 100}};
    for (const Case& c : cases) {
        f.setDatrums(static_cast<DATRUMS_ID>(c.datum));
        f.setPosition(100, 100);
        float sx = 0, sy = 0;
        f.getStartPosition(&sx, &sy, nullptr, nullptr);
        EXPECT_FLOAT_EQ(sx, c.x) << "datum " << c.datum;
        EXPECT_FLOAT_EQ(sy, c.y) << "datum " << c.datum;
    }
}

TEST_F(SpriteFont, GlyphQuadsScaleAboutThePosition) {
    clSpriteFont f(&m_layer);
    f.setFontType(1);
    f.setString("AB");
    f.setPosition(100, 50);
    f.setScale(2, 2);
    f.setZ(0.25f);
    auto list = drawn(f);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_FLOAT_EQ(list[0]->corner[0].x, 96);
    EXPECT_FLOAT_EQ(list[0]->corner[0].y, 46);
    EXPECT_FLOAT_EQ(list[1]->corner[0].x, 112);
    EXPECT_FLOAT_EQ(list[0]->corner[2].x - list[0]->corner[0].x, 40);
    EXPECT_FLOAT_EQ(list[0]->corner[2].y - list[0]->corner[0].y, 40);
    EXPECT_FLOAT_EQ(list[0]->sort, 0.25f);
    // 'A' is glyph 33: cell 33 of the 51-wide page.
    EXPECT_FLOAT_EQ(list[0]->uv[0], 33 * 20.0f / 1020.0f);
    EXPECT_FLOAT_EQ(list[0]->uv[1], 0.0f);

    // Blanks draw nothing but advance: a space by the narrow advance, a stray byte by the wide one.
    f.setScale(1, 1);
    f.setString("\x80"
                "A");
    list = drawn(f);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_FLOAT_EQ(list[0]->corner[0].x, 100 - 2 + 16);
    f.setString(" A");
    EXPECT_FLOAT_EQ(drawn(f)[0]->corner[0].x, 100 - 2 + 8);
    f.setString("a\nA");
    list = drawn(f);
    EXPECT_FLOAT_EQ(list[1]->corner[0].y - list[0]->corner[0].y, 16) << "one line down";

    // In font 8 an ASCII letter has no glyph: nothing drawn, the pen moves by the wide advance.
    clSpriteFont small(&m_layer);
    small.setFontType(8);
    small.setString("A\xEF\xBC\xA1"); // A, then full-width A
    list = drawn(small);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_FLOAT_EQ(list[0]->corner[0].x, (24 - 32) / 2 + 24);

    // A text whose animation part is absent is collapsed.
    f.setScale(0, 0);
    list = drawn(f);
    for (const clPacket_* p : list)
        EXPECT_FLOAT_EQ(p->corner[2].x - p->corner[0].x, 0);
}

} // namespace
