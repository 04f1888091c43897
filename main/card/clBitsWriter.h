#pragma once
// Packs a record's walk into bytes, least significant bit first, fields back
// to back with no alignment. Every bit written is set or cleared explicitly,
// so the result does not depend on what the buffer held.
#include <cstdint>
#include <string>

#include "main/card/BitWidth.h"

class clBitsWriter {
public:
    static constexpr bool kReading = false;

    // The buffer must hold every bit the walks will write.
    explicit clBitsWriter(unsigned char* buffer) : byte_(buffer) {}
    // Pads the last partial byte with cleared bits.
    ~clBitsWriter() { complete(); }
    clBitsWriter(const clBitsWriter&) = delete;
    clBitsWriter& operator=(const clBitsWriter&) = delete;

    void operator()(const std::string&) {}
    void push(const std::string&) {}
    void pop() {}

    template <class F> void operator()(const F& value, const std::string&, int width = nsBitWidth::of<F>()) {
        put(nsBitWidth::raw(value), width);
    }

    void complete() {
        while (position_ != 0)
            put(0, 1);
    }

    int bits() const { return count_; }
    int position() const { return position_; }

private:
    void put(std::uint64_t value, int width) {
        count_ += width;
        for (int k = 0; k < width; ++k) {
            const auto mask = static_cast<unsigned char>(1u << position_);
            if (k < 64 && (value >> k) & 1)
                *byte_ |= mask;
            else
                *byte_ &= static_cast<unsigned char>(~mask);
            if (++position_ == 8) {
                position_ = 0;
                ++byte_;
            }
        }
    }

    unsigned char* byte_;
    int position_ = 0;
    int count_ = 0;
};
