#pragma once
// Widths and raw values of the field kinds the card's walks hand to archives:
// bounded values (stored raw, the lower bound not subtracted, clamped on
// reading), plain flags, plain signed bytes and plain 16-bit character codes.
#include <cstdint>
#include <type_traits>

#include "main/util/text/teBound.h"

namespace nsBitWidth {

template <class F> constexpr int of() {
    if constexpr (isBound<F>::value) {
        using T = typename F::value_type;
        if constexpr (std::is_same_v<T, bool>)
            return 1;
        else
            return nsBound::bitLength(static_cast<std::uint64_t>(F::upper));
    } else if constexpr (std::is_same_v<F, bool>) {
        return 1;
    } else if constexpr (std::is_same_v<F, signed char>) {
        return 8;
    } else {
        static_assert(std::is_same_v<F, char16_t>, "no bit width for this field kind");
        return 16;
    }
}

template <class F> constexpr std::uint64_t raw(const F& v) {
    if constexpr (isBound<F>::value)
        return static_cast<std::uint64_t>(v.get());
    else if constexpr (std::is_same_v<F, signed char>)
        return static_cast<unsigned char>(v);
    else
        return static_cast<std::uint64_t>(v);
}

template <class F> void assign(F& field, std::uint64_t bits) {
    if constexpr (isBound<F>::value) {
        using T = typename F::value_type;
        if constexpr (std::is_same_v<T, bool>)
            field = bits != 0;
        else
            field = static_cast<T>(bits);
    } else if constexpr (std::is_same_v<F, bool>) {
        field = bits != 0;
    } else {
        field = static_cast<F>(bits);
    }
}

} // namespace nsBitWidth
