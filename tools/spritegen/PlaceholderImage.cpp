#include "tools/spritegen/PlaceholderImage.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace nsPlaceholder {
namespace {

// 5 x 7 glyphs of the characters of picture names, one byte per row (bit 4 left).
struct stGlyph {
    char c;
    std::uint8_t rows[7];
};
constexpr stGlyph kGlyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'_', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F}}, {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {'#', {0x0A, 0x0A, 0x1F, 0x0A, 0x1F, 0x0A, 0x0A}},
};

const stGlyph* glyphOf(char c) {
    if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    for (const stGlyph& g : kGlyphs)
        if (g.c == c)
            return &g;
    return nullptr;
}

void put(stPicture& p, int x, int y, const std::uint8_t (&c)[4]) {
    if (x < 0 || y < 0 || x >= p.width || y >= p.height)
        return;
    std::memcpy(&p.rgba[(static_cast<size_t>(y) * p.width + x) * 4], c, 4);
}

// Writes `text` at (x, y) in glyphs scaled by `scale`; returns false when a line does not fit.
void writeText(stPicture& p, int x, int y, const std::string& text, int scale, const std::uint8_t (&c)[4]) {
    for (size_t i = 0; i < text.size(); ++i) {
        const stGlyph* g = glyphOf(text[i]);
        if (!g)
            continue;
        const int gx = x + static_cast<int>(i) * 6 * scale;
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (g->rows[row] & (0x10 >> col))
                    for (int sy = 0; sy < scale; ++sy)
                        for (int sx = 0; sx < scale; ++sx)
                            put(p, gx + col * scale + sx, y + row * scale + sy, c);
    }
}

// Placeholders are regenerated at will: written whole, then renamed, without a flush to disk.
bool finish(FILE* f, const std::string& tmp, const std::string& path) {
    const bool flushed = std::fflush(f) == 0;
    const bool closed = std::fclose(f) == 0;
    if (!flushed || !closed || std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "spritegen: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

FILE* openTemp(const std::string& path, std::string& tmp) {
    tmp = path + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f)
        std::fprintf(stderr, "spritegen: cannot create %s: %s\n", tmp.c_str(), std::strerror(errno));
    return f;
}

} // namespace

stPicture makePicture(int id, const std::string& name, int width, int height, bool alpha, int scene) {
    stPicture p;
    p.width = width;
    p.height = height;
    p.alpha = alpha;
    p.rgba.resize(static_cast<size_t>(width) * height * 4);
    // A colour per scene group, so the pictures of one screen look alike.
    const std::uint32_t h = static_cast<std::uint32_t>(scene) * 2654435761u;
    const std::uint8_t fill[4] = {
        static_cast<std::uint8_t>(64 + (h >> 8) % 128), static_cast<std::uint8_t>(64 + (h >> 16) % 128),
        static_cast<std::uint8_t>(64 + (h >> 24) % 128), static_cast<std::uint8_t>(alpha ? 192 : 255)};
    const std::uint8_t frame[4] = {255, 255, 255, 255};
    const std::uint8_t ink[4] = {0, 0, 0, 255};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            put(p, x, y, (x == 0 || y == 0 || x == width - 1 || y == height - 1) ? frame : fill);
    // "#id name" wrapped over the picture, in the largest glyphs that show all of it
    // (the smallest glyphs show what fits).
    const std::string label = "#" + std::to_string(id) + " " + name;
    for (int scale = 4; scale >= 1; --scale) {
        const int perLine = (width - 4) / (6 * scale);
        const int lines = (height - 4) / (8 * scale);
        if (perLine <= 0 || lines <= 0)
            continue;
        if (scale > 1 && static_cast<size_t>(perLine) * lines < label.size())
            continue;
        for (int line = 0; line < lines && static_cast<size_t>(line) * perLine < label.size(); ++line)
            writeText(p, 2, 2 + line * 8 * scale, label.substr(static_cast<size_t>(line) * perLine, perLine),
                      scale, ink);
        break;
    }
    return p;
}

bool writePng(const std::string& path, const stPicture& p) {
    std::string tmp;
    FILE* f = openTemp(path, tmp);
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        std::remove(tmp.c_str());
        std::fprintf(stderr, "spritegen: PNG encoding of %s failed\n", path.c_str());
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(p.width), static_cast<png_uint_32>(p.height), 8,
                 p.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);
    png_set_filter(png, 0, PNG_FILTER_NONE);
    png_write_info(png, info);
    if (!p.alpha)
        png_set_filler(png, 0, PNG_FILLER_AFTER); // rows hold RGBA; the fourth byte is dropped
    for (int y = 0; y < p.height; ++y)
        png_write_row(png, &p.rgba[static_cast<size_t>(y) * p.width * 4]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return finish(f, tmp, path);
}

bool writeTga(const std::string& path, const stPicture& p) {
    std::string tmp;
    FILE* f = openTemp(path, tmp);
    if (!f)
        return false;
    const int bytes = p.alpha ? 4 : 3;
    const std::uint8_t header[18] = {0,
                                     0,
                                     2, // uncompressed true colour
                                     0,
                                     0,
                                     0,
                                     0,
                                     0,
                                     0,
                                     0,
                                     0,
                                     0,
                                     static_cast<std::uint8_t>(p.width & 0xFF),
                                     static_cast<std::uint8_t>(p.width >> 8),
                                     static_cast<std::uint8_t>(p.height & 0xFF),
                                     static_cast<std::uint8_t>(p.height >> 8),
                                     static_cast<std::uint8_t>(bytes * 8),
                                     static_cast<std::uint8_t>(0x20 | (p.alpha ? 8 : 0))}; // top-left origin
    bool ok = std::fwrite(header, 1, sizeof header, f) == sizeof header;
    std::vector<std::uint8_t> row(static_cast<size_t>(p.width) * bytes);
    for (int y = 0; ok && y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const std::uint8_t* c = &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
            std::uint8_t* o = &row[static_cast<size_t>(x) * bytes];
            o[0] = c[2]; // blue, green, red, alpha
            o[1] = c[1];
            o[2] = c[0];
            if (bytes == 4)
                o[3] = c[3];
        }
        ok = std::fwrite(row.data(), 1, row.size(), f) == row.size();
    }
    if (!ok) {
        std::fclose(f);
        std::remove(tmp.c_str());
        std::fprintf(stderr, "spritegen: cannot write %s\n", path.c_str());
        return false;
    }
    return finish(f, tmp, path);
}

} // namespace nsPlaceholder
