#include "main/card/PassCodec.h"

#include <cctype>
#include <cstring>

#include "main/card/nsCardSecrets.h"

namespace nsPassCodec {
namespace {

int bitAt(const Symbols& s, int i) {
    return i < 130 ? (s[i / 5] >> (4 - i % 5)) & 1 : 0;
}

void setBit(Symbols& s, int i, int v) {
    if (i >= 130)
        return;
    const auto mask = static_cast<std::uint8_t>(1u << (4 - i % 5));
    s[i / 5] = static_cast<std::uint8_t>(v ? s[i / 5] | mask : s[i / 5] & ~mask);
}

} // namespace

void put(Symbols& s, Field f, std::uint32_t value) {
    for (int j = 0; j < f.width; ++j)
        setBit(s, f.offset + j, (value >> (f.width - 1 - j)) & 1);
}

std::uint32_t get(const Symbols& s, Field f) {
    std::uint32_t v = 0;
    for (int j = 0; j < f.width; ++j)
        v = v << 1 | static_cast<std::uint32_t>(bitAt(s, f.offset + j));
    return v;
}

int checkValue(const Symbols& s) {
    int sum = 0;
    for (int k = 0; k < 33; ++k)
        for (int j = 0; j < 4; ++j)
            sum += bitAt(s, 4 * k + j) << (3 - j);
    while (sum > 15)
        sum = (sum >> 4) + (sum & 15);
    return sum;
}

void putCheck(Symbols& s, int c) {
    setBit(s, 0, (c >> 3) & 1);
    setBit(s, 1, (c >> 2) & 1);
    setBit(s, 128, (c >> 1) & 1);
    setBit(s, 129, c & 1);
}

int takeCheck(Symbols& s) {
    const int c = bitAt(s, 0) << 3 | bitAt(s, 1) << 2 | bitAt(s, 128) << 1 | bitAt(s, 129);
    putCheck(s, 0);
    return c;
}

void swap(Symbols& s, int row) {
    const auto r = nsCardSecrets::passSwapRow(static_cast<unsigned>(row));
    for (size_t i = 0; i + 1 < r.size() && r[i] >= 0 && r[i + 1] >= 0; i += 2)
        std::swap(s[r[i]], s[r[i + 1]]);
}

void rotate(Symbols& s, int key, bool left) {
    key %= 5;
    if (key == 0)
        return;
    const int by = left ? key : 5 - key;
    for (int i = 1; i <= 21; ++i)
        s[i] = static_cast<std::uint8_t>(((s[i] << by) | (s[i] >> (5 - by))) & 31);
}

std::string toText(const Symbols& s, bool upper) {
    const std::string alphabet = nsCardSecrets::passAlphabet();
    std::string text;
    for (auto v : s) {
        const char c = alphabet[v & 31];
        text += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    }
    return text;
}

bool fromText(const char* text, bool upper, Symbols& s) {
    if (!text || std::strlen(text) != 26)
        return false;
    std::string alphabet = nsCardSecrets::passAlphabet();
    if (upper)
        for (auto& c : alphabet)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (int i = 0; i < 26; ++i) {
        const auto at = alphabet.find(text[i]);
        s[i] = at == std::string::npos ? 0 : static_cast<std::uint8_t>(at);
    }
    return true;
}

} // namespace nsPassCodec
