#pragma once
// The 130-bit, 26-symbol code shared by both print-pass kinds.
#include <array>
#include <cstdint>
#include <string>

namespace nsPassCodec {

using Symbols = std::array<std::uint8_t, 26>;

struct Field {
    int offset;
    int width;
};

void put(Symbols& s, Field f, std::uint32_t value);
std::uint32_t get(const Symbols& s, Field f);

// The 4-bit check value over all 130 bits (bits 0, 1, 128, 129 taken as they are).
int checkValue(const Symbols& s);
void putCheck(Symbols& s, int c);
int takeCheck(Symbols& s); // reads and clears the check bits

void swap(Symbols& s, int row);
void rotate(Symbols& s, int key, bool left);

std::string toText(const Symbols& s, bool upper);
// False when the text is not 26 characters long; unknown characters read as 0.
bool fromText(const char* text, bool upper, Symbols& s);

} // namespace nsPassCodec
