#pragma once
// A bounded value from any int: the int is limited to the bound's range before
// it is narrowed to the bound's type, so a large or negative id never wraps.
#include "main/util/text/teBound.h"

template <class Bound> constexpr Bound boundOf(long long v) {
    const long long lo = static_cast<long long>(Bound::lower), hi = static_cast<long long>(Bound::upper);
    return Bound(static_cast<typename Bound::value_type>(v < lo ? lo : v > hi ? hi : v));
}
