#pragma once
// The compiled-in Unicode -> Shift-JIS table (generated at build time by
// make_sjis_table.py): pairs searched from the first, the first match winning.
#include <cstdint>

struct stSjisPair {
    std::uint32_t unicode;
    std::uint16_t sjis;
};

extern const stSjisPair g_sjisTable[];
extern const unsigned g_sjisTableSize;
