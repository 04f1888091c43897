#pragma once
// Unpacks what clBitsWriter packed. Bounded fields come back clamped into
// their ranges; reading never fails (damage is the codec's business).
#include <cstdint>
#include <string>

#include "main/card/BitWidth.h"

class clBitsReader {
public:
    static constexpr bool kReading = true;

    // The buffer must hold every bit the walks will read.
    explicit clBitsReader(const unsigned char* buffer) : byte_(buffer) {}
    clBitsReader(const clBitsReader&) = delete;
    clBitsReader& operator=(const clBitsReader&) = delete;

    void operator()(const std::string&) {}
    void push(const std::string&) {}
    void pop() {}

    template <class F> void operator()(F& value, const std::string&, int width = nsBitWidth::of<F>()) {
        nsBitWidth::assign(value, take(width));
    }

    int bits() const { return count_; }
    int position() const { return position_; }

private:
    std::uint64_t take(int width) {
        count_ += width;
        std::uint64_t value = 0;
        for (int k = 0; k < width; ++k) {
            if (k < 64 && (*byte_ >> position_) & 1)
                value |= std::uint64_t{1} << k;
            if (++position_ == 8) {
                position_ = 0;
                ++byte_;
            }
        }
        return value;
    }

    const unsigned char* byte_;
    int position_ = 0;
    int count_ = 0;
};
