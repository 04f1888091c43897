#pragma once
// The fill that closes a packed section: pseudo-random bytes, then single
// bits, drawn from a generator seeded with one byte of the image, so the fill
// is a fixed function of that byte. Readers consume and drop it.
#include <cstdint>
#include <random>
#include <string>

#include "main/util/text/teBound.h"

using tePadByte = teBound<unsigned char, 0, 255, 0, 255>;
using tePadBit = teBound<bool, false, true, false, true>;

// The generator's seed: the byte as a signed value, widened with its sign.
inline std::uint32_t CardFillSeed(std::uint8_t seedByte) {
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(seedByte)));
}

template <class Ar>
void CardFill(Ar& ar, std::uint8_t seedByte, int total, const std::string& comment,
              const std::string& byteStem, const std::string& bitStem) {
    ar(comment);
    std::mt19937 gen(CardFillSeed(seedByte));
    const int n = total > ar.bits() ? total - ar.bits() : 0;
    for (int k = 0; k < n / 8; ++k) {
        tePadByte b = static_cast<unsigned char>((gen() >> 23) & 0xFF);
        ar(b, byteStem + std::to_string(k) + "_");
    }
    if (n % 8 != 0) {
        const auto v = static_cast<unsigned>((gen() >> 23) & 0xFF);
        for (int l = 0; l < n % 8; ++l) {
            tePadBit bit = ((v >> l) & 1) != 0;
            ar(bit, bitStem + std::to_string(l) + "_");
        }
    }
}
