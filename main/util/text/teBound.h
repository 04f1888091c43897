#pragma once
// A bounded integer: every stored number of the game's records. Its range
// clamps what is assigned or loaded and gives the number of bits it takes in a
// packed card image.
#include <cstdint>
#include <type_traits>

namespace nsBound {

// The number of bits that `diff` needs (0 needs 0 bits).
constexpr int bitLength(std::uint64_t diff) {
    int n = 0;
    while (diff != 0) {
        ++n;
        diff >>= 1;
    }
    return n;
}

template <class T> constexpr std::uint64_t span(T lower, T upper) {
    if constexpr (std::is_same_v<T, bool>)
        return static_cast<std::uint64_t>(upper) - static_cast<std::uint64_t>(lower);
    else if constexpr (std::is_signed_v<T>)
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(upper) -
                                          static_cast<std::int64_t>(lower));
    else
        return static_cast<std::uint64_t>(upper) - static_cast<std::uint64_t>(lower);
}

} // namespace nsBound

// T is bool, signed char, unsigned char, unsigned short, int or unsigned long.
// `Fifth` equals `Upper` in every record of the game; it is kept for the
// records' type names and has no effect.
template <class T, T Lower, T Upper, T Default, T Fifth> class teBound {
    static_assert(std::is_integral_v<T>, "teBound holds an integer type");
    static_assert(!(Upper < Lower), "teBound needs lower <= upper");

public:
    using value_type = T;
    static constexpr T lower = Lower;
    static constexpr T upper = Upper;
    static constexpr T defaultValue = Default;

    // Bits that upper - lower needs: the width of the value in a packed image.
    static constexpr int bitWidth() { return nsBound::bitLength(nsBound::span(Lower, Upper)); }

    static constexpr T clamp(T v) {
        if (v < Lower)
            return Lower;
        if (Upper < v)
            return Upper;
        return v;
    }

    constexpr teBound() : value_(Default) {}
    constexpr teBound(T v) : value_(clamp(v)) {}
    constexpr teBound& operator=(T v) {
        value_ = clamp(v);
        return *this;
    }

    constexpr T get() const { return value_; }
    constexpr operator T() const { return value_; }

private:
    T value_;
};

template <class B> struct isBound : std::false_type {};
template <class T, T L, T H, T D, T F> struct isBound<teBound<T, L, H, D, F>> : std::true_type {};
