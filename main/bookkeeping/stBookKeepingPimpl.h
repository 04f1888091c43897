#pragma once
// The bookkeeping file record: one bounded field per key of the file.
#include "main/bookkeeping/BookKeepingKeys.h"
#include "main/util/text/teBound.h"

#include <cstdint>
#include <string>

using tdBookKeepingCounter = teBound<int, 0, 99999999, 0, 99999999>;
using tdBookKeepingCardId = teBound<int, 0, 999999, 0, 999999>;
using tdBookKeepingTime = teBound<std::uint32_t, 0, 359999999, 0, 359999999>;

struct stBookKeepingPimpl {
#define ZZ_BK_NONE(...)
#define ZZ_BK_FIELD(name, kind) tdBookKeeping##kind name;
    BOOKKEEPING_RECORD(ZZ_BK_NONE, ZZ_BK_FIELD, ZZ_BK_NONE, ZZ_BK_NONE)
#undef ZZ_BK_FIELD

    template <class Archive> void apply(Archive& ar) {
#define ZZ_BK_SECTION(text) ar(std::string(text));
#define ZZ_BK_KEY(name, kind) ar(name, #name);
#define ZZ_BK_ALIAS(alias, name) ar(name, #alias);
#define ZZ_BK_END() ar(std::string());
        BOOKKEEPING_RECORD(ZZ_BK_SECTION, ZZ_BK_KEY, ZZ_BK_ALIAS, ZZ_BK_END)
#undef ZZ_BK_SECTION
#undef ZZ_BK_KEY
#undef ZZ_BK_ALIAS
#undef ZZ_BK_END
    }
#undef ZZ_BK_NONE
};
