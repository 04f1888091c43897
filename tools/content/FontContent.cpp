#include "tools/content/FontContent.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <iconv.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>

#include "tables/sprite/ImageTables.h"
#include "tools/content/SceneOutput.h"

namespace nsContent {

namespace {

constexpr const char* kMarker = "contentgen";

// One JIS X 0208 cell through its Shift-JIS code and the Windows code page 932 table;
// 0 when the cell holds no character.
std::uint32_t jisCell(int row, int cell) {
    const int lead = (row + 1) / 2 + (row <= 62 ? 0x80 : 0xC0);
    const int trail = row % 2 ? cell + (cell <= 63 ? 0x3F : 0x40) : cell + 0x9E;
    static iconv_t cd = iconv_open("UTF-32LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return 0;
    char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    unsigned char out[8] = {};
    char* ip = in;
    char* op = reinterpret_cast<char*>(out);
    size_t il = 2, ol = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || ol != 4)
        return 0;
    return out[0] | out[1] << 8 | out[2] << 16 | static_cast<std::uint32_t>(out[3]) << 24;
}

std::vector<std::uint32_t> decodeUtf8(const std::string& s) {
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

bool writePng(const std::string& file, int width, int height, const std::vector<unsigned char>& rgba) {
    if (!makeParentFolders(file))
        return false;
    const std::string temporary = file + ".tmp";
    FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        std::remove(temporary.c_str());
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_text text{};
    text.compression = PNG_TEXT_COMPRESSION_NONE;
    text.key = const_cast<char*>("Software");
    text.text = const_cast<char*>(kMarker);
    png_set_text(png, info, &text, 1);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(&rgba[static_cast<size_t>(y) * width * 4]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(f) != 0 || std::rename(temporary.c_str(), file.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

struct stStyle {
    const char* face; // font file
    bool italic;
    bool black;
};

stStyle styleOf(int font) {
    static const char* regular = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    static const char* bold = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";
    switch (font) {
    case 2:
    case 8:
    case 9:
        return {bold, false, false};
    case 3:
        return {regular, true, false};
    case 4:
    case 7:
        return {regular, false, true};
    default:
        return {regular, false, false};
    }
}

// The face index of Noto Sans Mono CJK JP in Debian's collections: half-width Latin and
// full-width Japanese, so every glyph fits its advance.
constexpr int kMonoJapaneseFace = 5;

bool renderFont(const stFontPages& f, const std::vector<std::string>& files) {
    const stStyle style = styleOf(f.font);
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0)
        return false;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, style.face, kMonoJapaneseFace, &face) != 0) {
        std::fprintf(stderr, "contentgen: cannot open the font %s (package fonts-noto-cjk)\n", style.face);
        FT_Done_FreeType(lib);
        return false;
    }
    // The em square is the wide advance: a full-width glyph fills its advance box, which the
    // cell overhangs by (cell - wide) / 2 on every side.
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(f.wide));
    if (style.italic) {
        FT_Matrix shear{0x10000, 0x3800, 0, 0x10000};
        FT_Set_Transform(face, &shear, nullptr);
    }
    const std::vector<std::uint32_t>& chars = f.small ? smallCharacterSet() : largeCharacterSet();
    const int perPage = f.columns * f.rows;
    const int inset = (f.cell - f.wide) / 2;
    const int ascent = static_cast<int>(std::lround(f.wide * 0.88));
    bool ok = true;
    for (size_t page = 0; page < files.size() && ok; ++page) {
        const int id = [&] {
            for (int i = 0; i < nsImage::kImageFileCount; ++i)
                if (f.pages[page] == ImageFileList[i].file_name_)
                    return i;
            return -1;
        }();
        const int width = id >= 0 ? static_cast<int>(ImageFileList[id].size_[0]) : 1024;
        const int height = id >= 0 ? static_cast<int>(ImageFileList[id].size_[1]) : 1024;
        std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4, 0);
        const std::uint8_t ink = style.black ? 0 : 255;
        for (int k = 0; k < perPage; ++k) {
            const size_t g = page * perPage + k;
            if (g >= chars.size())
                break;
            if (FT_Load_Char(face, chars[g], FT_LOAD_RENDER) != 0)
                continue;
            const FT_GlyphSlot slot = face->glyph;
            const int cellX = (k % f.columns) * f.cell, cellY = (k / f.columns) * f.cell;
            const int ox = cellX + inset + slot->bitmap_left, oy = cellY + inset + ascent - slot->bitmap_top;
            for (unsigned r = 0; r < slot->bitmap.rows; ++r) {
                for (unsigned c = 0; c < slot->bitmap.width; ++c) {
                    const int x = ox + static_cast<int>(c), y = oy + static_cast<int>(r);
                    // Ink stays inside its own cell.
                    if (x < cellX || x >= cellX + f.cell || y < cellY || y >= cellY + f.cell || x >= width ||
                        y >= height)
                        continue;
                    const unsigned char a = slot->bitmap.buffer[r * slot->bitmap.pitch + c];
                    unsigned char* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
                    p[0] = p[1] = p[2] = ink;
                    p[3] = std::max(p[3], a);
                }
            }
        }
        ok = writePng(files[page], width, height, rgba);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return ok;
}

} // namespace

const std::vector<std::uint32_t>& largeCharacterSet() {
    static const std::vector<std::uint32_t> set = [] {
        std::set<std::uint32_t> chars;
        for (std::uint32_t c = 0x20; c < 0x7F; ++c)
            chars.insert(c);
        auto rows = [&](int first, int last) {
            for (int row = first; row <= last; ++row)
                for (int cell = 1; cell <= 94; ++cell)
                    if (!(row == 1 && cell == 34))
                        if (const std::uint32_t c = jisCell(row, cell))
                            chars.insert(c);
        };
        rows(1, 7);
        rows(16, 47);
        for (int cell : {1, 2})
            if (const std::uint32_t c = jisCell(8, cell))
                chars.insert(c);
        for (std::uint32_t c : decodeUtf8("佇凰咆哮奢弩彗悍掟攫橙檄洸濤烙猜璧眩礫筐褪軋遽鈑"))
            chars.insert(c);
        return std::vector<std::uint32_t>(chars.begin(), chars.end());
    }();
    return set;
}

const std::vector<std::uint32_t>& smallCharacterSet() {
    static const std::vector<std::uint32_t> set = [] {
        static const std::uint32_t ranges[][2] = {
            {0x00F7, 0x00F7}, {0x042E, 0x042E}, {0x2190, 0x2190}, {0x25C7, 0x25C7}, {0x2605, 0x2605},
            {0x3000, 0x3000}, {0x3041, 0x308D}, {0x308F, 0x308F}, {0x3092, 0x3093}, {0x309B, 0x309C},
            {0x30A1, 0x30ED}, {0x30EF, 0x30EF}, {0x30F2, 0x30F4}, {0x30FB, 0x30FC}, {0xFF01, 0xFF01},
            {0xFF06, 0xFF06}, {0xFF08, 0xFF0B}, {0xFF0D, 0xFF0D}, {0xFF0F, 0xFF3A}, {0xFF3C, 0xFF3C},
            {0xFF3E, 0xFF3F}, {0xFF41, 0xFF5A}, {0xFF5C, 0xFF5C}};
        std::vector<std::uint32_t> out;
        for (const auto& r : ranges)
            for (std::uint32_t c = r[0]; c <= r[1]; ++c)
                out.push_back(c);
        return out;
    }();
    return set;
}

const std::vector<stFontPages>& fontTable() {
    static const std::vector<stFontPages> table = {
        {0, 7, 11, 15, 68, 68, false, {"data/sprite/font_11.png"}},
        {1, 8, 16, 20, 51, 51, false, {"data/sprite/font_16.png", "data/sprite/font_16_1.png"}},
        {2, 8, 16, 20, 51, 51, false, {"data/sprite/font_16_B.png", "data/sprite/font_16_B_1.png"}},
        {3, 8, 16, 20, 51, 51, false, {"data/sprite/font_16_I.png", "data/sprite/font_16_I_1.png"}},
        {4, 8, 16, 20, 51, 51, false, {"data/sprite/font_16_black.png", "data/sprite/font_16_black_1.png"}},
        {5,
         12,
         20,
         30,
         34,
         34,
         false,
         {"data/sprite/font_20.png", "data/sprite/font_20_1.png", "data/sprite/font_20_2.png",
          "data/sprite/font_20_3.png"}},
        {6,
         16,
         28,
         32,
         32,
         32,
         false,
         {"data/sprite/font_28.png", "data/sprite/font_28_1.png", "data/sprite/font_28_2.png",
          "data/sprite/font_28_3.png"}},
        {7,
         16,
         28,
         32,
         32,
         32,
         false,
         {"data/sprite/font_28_black.png", "data/sprite/font_28_black_1.png",
          "data/sprite/font_28_black_2.png", "data/sprite/font_28_black_3.png"}},
        {8, 24, 24, 32, 32, 32, true, {"data/sprite/font_x24.png"}},
        {9,
         80,
         80,
         100,
         10,
         10,
         true,
         {"data/sprite/font_x80.png", "data/sprite/font_x80_1.png", "data/sprite/font_x80_2.png"}},
    };
    return table;
}

bool isOurPicture(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    char head[256] = {};
    in.read(head, sizeof head);
    const std::string text(head, static_cast<size_t>(in.gcount()));
    return text.find(kMarker) != std::string::npos;
}

void collectFontOutputs(OutputList& out) {
    for (const stFontPages& f : fontTable()) {
        stOutput o{f.pages, [f](const std::vector<std::string>& files) { return renderFont(f, files); },
                   isOurPicture};
        out.push_back(std::move(o));
    }
}

} // namespace nsContent
