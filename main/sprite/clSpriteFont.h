#pragma once
// Bitmap-font texts: one string of 4-byte characters drawn with one of ten
// fonts (square glyph cells on one to four page images), laid out from an
// anchor point (the datum) with a fixed advance per character, an extra pitch,
// a scale about the text's position and a colour transform; one sprite entry
// per glyph. A text can stand in for an animation part, which then places it.
#include "main/sprite/clSpriteEntry.h"

#include <cstdint>
#include <map>
#include <string>

class clSpriteManager;

enum FONT_ID : int {
    FONT_11 = 0,
    FONT_16,
    FONT_16_B,
    FONT_16_I,
    FONT_16_BLACK,
    FONT_20,
    FONT_28,
    FONT_28_BLACK,
    FONT_X24,
    FONT_X80
};

// Where the text lies relative to its position (0..8: the nine points of its
// box; 9..14: placed on the font's cell square).
enum DATRUMS_ID : int {
    DATRUMS_NONE = 0, // top-left
    DATRUMS_TC,
    DATRUMS_TR,
    DATRUMS_ML,
    DATRUMS_MC,
    DATRUMS_MR,
    DATRUMS_BL,
    DATRUMS_BC,
    DATRUMS_BR,
    DATRUMS_CENTER, // centred in the cell square
    DATRUMS_CENTER_TOP,
    DATRUMS_CELL,
    DATRUMS_CELL_R,
    DATRUMS_CELL_B,
    DATRUMS_CELL_RB,
};

struct stFontInfo {
    int glyphs;
    int narrow; // advance of codes 0..127
    int wide;   // advance of the others, and the line height
    int cell;   // pixels of the page image, square
    int columns, rows, per_page;
    int pages;
    int page_image[4];
    const std::int16_t* map; // the character set's glyph map
};

namespace nsSpriteFont {
constexpr int kFontCount = 10;
const stFontInfo& info(int font);
// The glyph of a code point in a font, -1 when it has none (and for codes above U+FFFF).
int glyphOf(int font, char32_t code);
// The full-width form of a narrow code.
char32_t fullWidth(char32_t code);
// UTF-8 into 4-byte characters (stray bytes give U+0000).
std::u32string decodeUtf8(const char* text, bool toFullWidth);
} // namespace nsSpriteFont

class clSpriteFont : public clSpriteAnimeReplace {
public:
    explicit clSpriteFont(clSpriteManager* manager = nullptr);
    ~clSpriteFont() override = default;

    void setString(const char* text, bool fullWidth = false);
    void setString(const std::string& text, bool fullWidth = false) { setString(text.c_str(), fullWidth); }
    void setString(const wchar_t* text, bool fullWidth = false);
    void setString(const std::wstring& text, bool fullWidth = false) { setString(text.c_str(), fullWidth); }
    void setFontType(int font);
    void updateSize();
    void setDatrums(DATRUMS_ID datum) { m_datum = datum; }
    void setPosition(float x, float y) override {
        m_x = x;
        m_y = y;
    }
    void setZ(float z) override { m_z = z; }
    void setPitch(int pitch) { m_pitch = pitch; }
    void setScale(float sx, float sy) override {
        m_sx = sx;
        m_sy = sy;
    }
    void setFontPosition(float column, float line);
    void setModulateColor(float r, float g, float b, float a);
    void setOffsetColor(float r, float g, float b, float a);
    void setColorTransform(int mr, int mg, int mb, int ma, int ar, int ag, int ab, int aa) override;
    void getStartPosition(float* startX, float* startY, float* x, float* y) const;
    void update() {}
    void draw();

    const std::u32string& getText() const { return m_text; }
    // The text as UTF-8.
    std::string getString() const;
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    int getFontType() const { return m_font; }
    float getScaleX() const { return m_sx; }
    float getScaleY() const { return m_sy; }
    float getX() const { return m_x; }
    float getY() const { return m_y; }

private:
    clSpriteManager* m_manager;
    std::u32string m_text;
    int m_font = 0;
    DATRUMS_ID m_datum = DATRUMS_NONE;
    int m_pitch = 0;
    int m_width = 0, m_height = 0;
    float m_x = 0.0f, m_y = 0.0f, m_z = 0.0f;
    float m_sx = 1.0f, m_sy = 1.0f;
    float m_mul[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_add[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// Texts under integer keys, drawn in ascending key order.
class clSpriteFontCluster {
public:
    clSpriteFont* operator[](int key);
    void update() {}
    void draw();
    void clear(int key) { m_fonts.erase(key); }
    void clear() { m_fonts.clear(); }

private:
    std::map<int, clSpriteFont> m_fonts;
};
