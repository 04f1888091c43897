#pragma once
// The compiled-in table of every player title: 8,520 rows, the row index
// being the title id. Generated at build time from titles.tsv; constant data,
// complete before main.
#include <cstdint>

// One title: its ordering kind (0-5), and for a composite row the first row of
// the block its title is taken from (base) and the word slot (sub).
struct _TitleRecord_ {
    std::int32_t id;
    std::int32_t kind;
    std::int32_t base;
    std::int32_t sub;
    const wchar_t* text;
    std::int32_t spare;
};

namespace WixTitle {

constexpr int kTitleCount = 8520;
extern const _TitleRecord_ TitleDataTable[kTitleCount];

} // namespace WixTitle
