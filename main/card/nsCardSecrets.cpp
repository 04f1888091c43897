#include "main/card/nsCardSecrets.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <sstream>
#include <vector>

#include "main/util/system/nsSettings.h"

namespace nsCardSecrets {
namespace {

// Built-in values of this program; cabinets that share cards override all or none.
constexpr const char* kBuiltInKey1 = "554df96179dea5";
constexpr const char* kBuiltInKeys2 =
    "5f0015803f073ceef15081f32c03051c3e8085e847d410323aae311949cea4c630f539fa94d7d09f19d78fedf7dd5850640"
    "2a41ce52e102c3be824a90cbf196b9b7bda1f453963f7963b59c0b870a48f82251a023e11e8d4d6a734735fe9627c91d4826e"
    "a7f7af1778b8f96c2922eeaa";
constexpr const char* kBuiltInMacKeys =
    "d212092044220e14705d635daa864435b44cb39b5a94797ce562e93c4f654bfb04fe1df462f91116993b1a282c1c994970e14"
    "e5f48110433b5f66a09ecb296818cf36c4abf9405c7b900c0e1680744ec9e7a7360522da5a60909042af8e1aea66827626195"
    "292471eb5992dd033bd1be3f74c5ad750248d8f222f32b81b99dfa";
constexpr const char* kBuiltInAlphabet = "jxcyu4fk9rhzq8ni25pd67as3wmvtgbe";
constexpr const char* kBuiltInSwap = "10 20 1 3 19 15 17 12 16 18 7 6 4 2;"
                                     "15 8 7 5 6 20 18 9 19 3 10 2 14 4 1 16;"
                                     "17 20 9 13 3 15 4 18 1 10 7 12 19 16 2 8 14 5 21 11;"
                                     "7 8 4 3 6 9 11 13 5 16 14 10 1 12 2 20 19 17 18 21;"
                                     "2 3 20 7 8 10 4 6 15 14 5 19 9 17 13 16 1 11;"
                                     "6 16 15 10 19 9 2 13 18 4 7 17 21 3 12 20 1 11";

void reportMalformed(const char* name) {
    std::fprintf(stderr, "card settings: %s is malformed, built-in value used\n", name);
}

std::optional<std::vector<std::uint8_t>> fromHex(const std::string& text, size_t bytes) {
    if (text.size() != bytes * 2)
        return std::nullopt;
    std::vector<std::uint8_t> out(bytes);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            return std::nullopt;
        out[i / 2] = static_cast<std::uint8_t>(out[i / 2] << 4 | v);
    }
    return out;
}

std::vector<std::uint8_t> hexSetting(const char* name, const char* builtIn, size_t bytes) {
    if (auto v = fromHex(nsSettings::secret(name, builtIn), bytes))
        return *v;
    reportMalformed(name);
    return *fromHex(builtIn, bytes);
}

bool validAlphabet(const std::string& a) {
    if (a.size() != 32)
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const char c = a[i];
        const bool allowed = (c >= '2' && c <= '9') || (c >= 'a' && c <= 'z' && c != 'l' && c != 'o');
        if (!allowed || a.find(c) != i)
            return false;
    }
    return true;
}

std::optional<std::array<SwapRow, 6>> parseSwap(const std::string& text) {
    std::array<SwapRow, 6> rows;
    std::istringstream all(text);
    std::string rowText;
    int r = 0;
    while (std::getline(all, rowText, ';')) {
        if (r >= 6)
            return std::nullopt;
        std::istringstream in(rowText);
        std::vector<int> pos;
        std::string tok;
        bool seen[22] = {};
        while (in >> tok) {
            if (tok.size() > 2 || tok.find_first_not_of("0123456789") != std::string::npos)
                return std::nullopt;
            const int p = std::stoi(tok);
            if (p < 1 || p > 21 || seen[p])
                return std::nullopt;
            seen[p] = true;
            pos.push_back(p);
        }
        if (pos.size() % 2 != 0 || pos.size() > 22)
            return std::nullopt;
        rows[r].fill(-1);
        for (size_t i = 0; i < pos.size(); ++i)
            rows[r][i] = pos[i];
        ++r;
    }
    if (r != 6)
        return std::nullopt;
    return rows;
}

} // namespace

clDesKey sectionOneKey() {
    const auto b = hexSetting(kSectionOneKey, kBuiltInKey1, 7);
    clDesKey k;
    std::copy(b.begin(), b.end(), k.bytes.begin());
    return k;
}

clDesKey sectionTwoKey(unsigned n) {
    const auto b = hexSetting(kSectionTwoKeys, kBuiltInKeys2, 7 * 16);
    clDesKey k;
    std::copy_n(b.begin() + 7 * (n & 15), 7, k.bytes.begin());
    return k;
}

clMacKey macKey(unsigned n) {
    const auto b = hexSetting(kMacKeys, kBuiltInMacKeys, 8 * 16);
    clMacKey k;
    std::copy_n(b.begin() + 8 * (n & 15), 8, k.bytes.begin());
    return k;
}

std::string passAlphabet() {
    std::string a = nsSettings::secret(kPassAlphabet, kBuiltInAlphabet);
    if (validAlphabet(a))
        return a;
    reportMalformed(kPassAlphabet);
    return kBuiltInAlphabet;
}

SwapRow passSwapRow(unsigned n) {
    auto rows = parseSwap(nsSettings::secret(kPassSwap, kBuiltInSwap));
    if (!rows) {
        reportMalformed(kPassSwap);
        rows = parseSwap(kBuiltInSwap);
    }
    return (*rows)[n % 6];
}

} // namespace nsCardSecrets
