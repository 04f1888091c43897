#include "main/sprite/clSpriteFont.h"

#include "main/sprite/clImageResourceManager.h"
#include "main/sprite/clSpriteManager.h"
#include "main/sprite/clSpriteTrace.h"

#include "tables/sprite/FontTables.h"

#include <algorithm>

namespace {

const stFontInfo kFonts[nsSpriteFont::kFontCount] = {
    {3577, 7, 11, 15, 68, 68, 4624, 1, {24, 0, 0, 0}, FontLargeGlyphMap},
    {3577, 8, 16, 20, 51, 51, 2601, 2, {25, 43, 0, 0}, FontLargeGlyphMap},
    {3577, 8, 16, 20, 51, 51, 2601, 2, {44, 244, 0, 0}, FontLargeGlyphMap},
    {3577, 8, 16, 20, 51, 51, 2601, 2, {45, 245, 0, 0}, FontLargeGlyphMap},
    {3577, 8, 16, 20, 51, 51, 2601, 2, {558, 975, 0, 0}, FontLargeGlyphMap},
    {3577, 12, 20, 30, 34, 34, 1156, 4, {26, 46, 47, 48}, FontLargeGlyphMap},
    {3577, 16, 28, 32, 32, 32, 1024, 4, {27, 49, 50, 51}, FontLargeGlyphMap},
    {3577, 16, 28, 32, 32, 32, 1024, 4, {559, 976, 977, 978}, FontLargeGlyphMap},
    {252, 24, 24, 32, 32, 32, 1024, 1, {32, 0, 0, 0}, FontSmallGlyphMap},
    {252, 80, 80, 100, 10, 10, 100, 3, {33, 177, 178, 0}, FontSmallGlyphMap},
};

// -1: the code's block has no entry in the map; -2: the block has it, the code has no glyph.
int lookup(const std::int16_t* map, char32_t code) {
    if (code > 0xFFFF)
        return -1;
    const int block = map[code >> 5];
    if (block < 0)
        return -1;
    const int glyph = map[2048 + block * 32 + static_cast<int>(code & 31u)];
    return glyph < 0 ? -2 : glyph;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | ((c >> 18) & 0x07));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

const stFontInfo& nsSpriteFont::info(int font) {
    return kFonts[static_cast<unsigned>(font) < static_cast<unsigned>(kFontCount) ? font : 0];
}

int nsSpriteFont::glyphOf(int font, char32_t code) {
    const int g = lookup(info(font).map, code);
    return g < 0 ? -1 : g;
}

char32_t nsSpriteFont::fullWidth(char32_t c) {
    if (c < 0x20 || c >= 0x80)
        return c;
    switch (c) {
    case 0x20:
    case 0x7F:
        return 0x3000;
    case 0x22:
        return 0x201D;
    case 0x27:
        return 0x2019;
    case 0x2D:
        return 0x2015;
    case 0x7E:
        return 0xFFE3;
    default:
        return c - 0x21 + 0xFF01;
    }
}

std::u32string nsSpriteFont::decodeUtf8(const char* text, bool toFullWidth) {
    std::u32string out;
    int pending = 0;
    char32_t value = 0;
    auto emit = [&](char32_t c) {
        out += toFullWidth ? fullWidth(c) : c;
        value = 0;
    };
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        const unsigned b = *p;
        if (b < 0x80) {
            pending = 0;
            emit(b);
        } else if (b <= 0xBF) {
            if (pending > 0) {
                value = value * 64 + (b & 0x3F);
                if (--pending == 0)
                    emit(value);
            } else {
                emit(0);
            }
        } else if (b <= 0xFD) {
            const int lead = b <= 0xDF ? 1 : b <= 0xEF ? 2 : b <= 0xF7 ? 3 : b <= 0xFB ? 4 : 5;
            static constexpr unsigned kMask[6] = {0, 0x1F, 0x0F, 0x07, 0x03, 0x01};
            value = b & kMask[lead];
            pending = lead;
        } else if (pending == 0) {
            emit(0);
        }
    }
    return out;
}

clSpriteFont::clSpriteFont(clSpriteManager* manager) : m_manager(manager) {}

void clSpriteFont::setString(const char* text, bool fullWidth) {
    if (!text)
        return;
    m_text = nsSpriteFont::decodeUtf8(text, fullWidth);
    updateSize();
}

void clSpriteFont::setString(const wchar_t* text, bool fullWidth) {
    if (!text)
        return;
    m_text.clear();
    for (const wchar_t* p = text; *p; ++p) {
        const char32_t c = static_cast<char32_t>(*p);
        m_text += fullWidth ? nsSpriteFont::fullWidth(c) : c;
    }
    updateSize();
}

void clSpriteFont::setFontType(int font) {
    m_font = static_cast<unsigned>(font) < static_cast<unsigned>(nsSpriteFont::kFontCount) ? font : 0;
    updateSize();
}

void clSpriteFont::updateSize() {
    const stFontInfo& f = nsSpriteFont::info(m_font);
    int pen = 0, bottom = f.wide, w = 0, h = 0;
    for (const char32_t c : m_text) {
        if (c == 10) {
            bottom += f.wide;
            pen = 0;
            continue;
        }
        if (c >= 32)
            pen += c <= 127 ? f.narrow : f.wide;
        w = std::max(w, pen);
        h = std::max(h, bottom);
    }
    m_width = w;
    m_height = h;
}

void clSpriteFont::setFontPosition(float column, float line) {
    const float l = static_cast<float>(nsSpriteFont::info(m_font).wide);
    m_x = column * l;
    m_y = line * l;
}

void clSpriteFont::setModulateColor(float r, float g, float b, float a) {
    m_mul[0] = r;
    m_mul[1] = g;
    m_mul[2] = b;
    m_mul[3] = a;
}

void clSpriteFont::setOffsetColor(float r, float g, float b, float a) {
    m_add[0] = r;
    m_add[1] = g;
    m_add[2] = b;
    m_add[3] = a;
}

void clSpriteFont::setColorTransform(int mr, int mg, int mb, int ma, int ar, int ag, int ab, int aa) {
    setModulateColor(static_cast<float>(mr) / 256.0f, static_cast<float>(mg) / 256.0f,
                     static_cast<float>(mb) / 256.0f, static_cast<float>(ma) / 256.0f);
    setOffsetColor(static_cast<float>(ar) / 256.0f, static_cast<float>(ag) / 256.0f,
                   static_cast<float>(ab) / 256.0f, static_cast<float>(aa) / 256.0f);
}

void clSpriteFont::getStartPosition(float* startX, float* startY, float* x, float* y) const {
    const stFontInfo& f = nsSpriteFont::info(m_font);
    const int W = m_width, H = m_height, L = f.wide, S = f.cell;
    float sx = m_x, sy = m_y;
    switch (static_cast<int>(m_datum)) {
    case 1:
        sx = m_x - static_cast<float>(W / 2);
        break;
    case 2:
        sx = m_x - static_cast<float>(W);
        break;
    case 3:
        sy = m_y - static_cast<float>(H / 2);
        break;
    case 4:
        sx = m_x - static_cast<float>(W / 2);
        sy = m_y - static_cast<float>(H / 2);
        break;
    case 5:
        sx = m_x - static_cast<float>(W);
        sy = m_y - static_cast<float>(H / 2);
        break;
    case 6:
        sy = m_y - static_cast<float>(H);
        break;
    case 7:
        sx = m_x - static_cast<float>(W / 2);
        sy = m_y - static_cast<float>(H);
        break;
    case 8:
        sx = m_x - static_cast<float>(W);
        sy = m_y - static_cast<float>(H);
        break;
    case 9:
        sx = m_x + static_cast<float>((S - W) / 2);
        sy = m_y + static_cast<float>((S - H) / 2);
        break;
    case 10:
        sx = m_x + static_cast<float>((S - W) / 2);
        sy = m_y + static_cast<float>((S - L) / 2);
        break;
    case 11:
        sx = m_x + static_cast<float>((S - L) / 2);
        sy = m_y + static_cast<float>((S - L) / 2);
        break;
    case 12:
        sx = m_x + static_cast<float>((S - L) / 2 - W);
        sy = m_y + static_cast<float>((S - L) / 2);
        break;
    case 13:
        sx = m_x + static_cast<float>((S - L) / 2);
        sy = m_y + static_cast<float>((S - L) / 2 - H);
        break;
    case 14:
        sx = m_x + static_cast<float>((S - L) / 2 - W);
        sy = m_y + static_cast<float>((S - L) / 2 - H);
        break;
    default:
        break;
    }
    if (startX)
        *startX = sx;
    if (startY)
        *startY = sy;
    if (x)
        *x = m_x;
    if (y)
        *y = m_y;
}

std::string clSpriteFont::getString() const {
    std::string out;
    for (const char32_t c : m_text)
        appendUtf8(out, c);
    return out;
}

void clSpriteFont::draw() {
    const stFontInfo& f = nsSpriteFont::info(m_font);
    float sx = 0.0f, sy = 0.0f;
    getStartPosition(&sx, &sy, nullptr, nullptr);
    if (nsSpriteTrace::active() && !m_text.empty()) {
        std::string shown;
        for (const char32_t c : m_text) {
            if (c == 10)
                shown += "\\n";
            else if (c == '"' || c == '\\')
                shown += '\\', shown += static_cast<char>(c);
            else if (c < 32)
                shown += '?';
            else
                appendUtf8(shown, c);
        }
        nsSpriteTrace::record("text font=%d at=%.2f,%.2f scale=%.2f,%.2f z=%.3f \"%s\"", m_font, m_x, m_y,
                              m_sx, m_sy, m_z, shown.c_str());
    }
    clSpriteManager* const layer = m_manager ? m_manager : clSpriteManager::getMain();
    const clImageResourceManager* const images = clImageResourceManager::getInstance();
    if (!layer || !images)
        return;
    const int L = f.wide, S = f.cell;
    float penX = sx + static_cast<float>((L - S) / 2);
    float penY = sy + static_cast<float>((L - S) / 2);
    const float lineStart = penX;
    for (const char32_t original : m_text) {
        if (original == 10) {
            penY += static_cast<float>(L);
            penX = lineStart;
            continue;
        }
        char32_t code = original > 0xFFFF ? char32_t(0x3000) : original;
        int glyph = lookup(f.map, code);
        if (glyph == -1) {
            code = 0x3000;
            glyph = lookup(f.map, code);
        }
        const bool blank = code == 0 || code == 0x20 || code == 0x3000 || glyph < 0 || glyph >= f.glyphs;
        if (!blank) {
            const int page = glyph / f.per_page;
            const int image = page < f.pages ? f.page_image[page] : 0;
            const float* real = image ? images->getRealSize(image) : nullptr;
            if (real && real[0] > 0.0f && real[1] > 0.0f) {
                clSpriteRectIndexEntry e;
                e.m_image = image;
                e.m_columns = f.columns;
                e.m_rows = f.rows;
                e.m_cell_w = e.m_cell_h = static_cast<float>(S);
                e.m_cell_u = static_cast<float>(S) / real[0];
                e.m_cell_v = static_cast<float>(S) / real[1];
                e.setIndex(glyph % f.per_page);
                e.m_x = (penX - m_x) * m_sx + m_x;
                e.m_y = (penY - m_y) * m_sy + m_y;
                e.m_z = e.m_sort = m_z;
                e.m_sx = m_sx * e.m_cell_u;
                e.m_sy = m_sy * e.m_cell_v;
                std::copy(m_mul, m_mul + 4, e.m_mul);
                std::copy(m_add, m_add + 4, e.m_add);
                e.m_blend = SPRITE_BLEND_AUTO;
                layer->entry(e);
            }
        }
        penX += static_cast<float>(m_pitch + (code <= 127 ? f.narrow : f.wide));
    }
}

clSpriteFont* clSpriteFontCluster::operator[](int key) {
    return &m_fonts.try_emplace(key, nullptr).first->second;
}

void clSpriteFontCluster::draw() {
    for (auto& [key, font] : m_fonts)
        font.draw();
}
