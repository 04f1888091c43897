#pragma once

// The font pages: every page image of the ten bitmap fonts, its glyphs rendered from the
// free Noto Sans Mono CJK JP font (Debian's fonts-noto-cjk) into square cells, glyph g of a
// font's character set in cell g, row by row, page after page.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/content/ContentOutput.h"

namespace nsContent {

// The two character sets in ascending code-point order: the large one (3577 characters:
// ASCII, JIS X 0208 rows 1 to 7 without row 1 cell 34, row 8 cells 1 and 2, the level-1
// kanji and 24 more) and the small one (252: kana, full-width letters and a few symbols).
const std::vector<std::uint32_t>& largeCharacterSet();
const std::vector<std::uint32_t>& smallCharacterSet();

struct stFontPages {
    int font;                       // FONT_ID 0..9
    int narrow, wide;               // advances (pixels)
    int cell;                       // square cell size
    int columns, rows;              // cells per page row and column
    bool small;                     // the small character set
    std::vector<std::string> pages; // "data/sprite/..." in page order
};

const std::vector<stFontPages>& fontTable();

// Whether a PNG file was written by this tool (its text chunk says so): a placeholder of
// the same name is made again.
bool isOurPicture(const std::string& file);

void collectFontOutputs(OutputList& out);

} // namespace nsContent
