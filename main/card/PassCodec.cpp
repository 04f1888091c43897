#include "main/card/PassCodec.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "main/car/clEffNameType.h"
#include "main/card/nsCardSecrets.h"
#include "main/card/nsPassword.h"
#include "main/util/text/TextConvert.h"

namespace nsPassCodec {
namespace {

std::string alphabet(bool upper) {
    std::string a = nsCardSecrets::passAlphabet();
    if (upper)
        for (auto& c : a)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return a;
}

void putCheck(unsigned char* dat, int c) {
    pwSetData(dat, 0, 2, static_cast<unsigned long>(c >> 2));
    pwSetData(dat, 128, 2, static_cast<unsigned long>(c & 3));
}

unsigned long entry(const unsigned char* dat, const Kind& k, int e) {
    return pwGetData(dat, k.offsets[e], k.sizes[e]);
}

} // namespace

void State::clear() {
    pwClearDat(packed);
    pwClearStr(text);
    valid = false;
}

bool strToDat(const char* str, unsigned char* dat, bool upper) {
    if (!dat)
        return false;
    pwClearDat(dat);
    if (!str)
        return false;
    const std::string a = alphabet(upper);
    int n = 0;
    for (; n < kSymbols && str[n] != '\0'; ++n) {
        const auto at = a.find(str[n]);
        dat[n] = at == std::string::npos ? 0 : static_cast<unsigned char>(at);
    }
    return n == kSymbols;
}

void datToStr(const unsigned char* dat, char* str, bool upper) {
    if (!dat || !str)
        return;
    const std::string a = alphabet(upper);
    for (int i = 0; i < kSymbols; ++i)
        str[i] = a[dat[i] & 31];
    str[kSymbols] = '\0';
}

bool checkText(const char* text, bool upper) {
    unsigned char dat[kSymbols];
    return text && strToDat(text, dat, upper) && text[kSymbols] == '\0' && pwCheck(dat);
}

void rotate(unsigned char* dat, int key, bool left) {
    key %= 5;
    if (key < 0)
        key += 5;
    if (key == 0)
        return;
    const int by = left ? key : 5 - key;
    for (int i = 1; i <= 21; ++i) {
        const unsigned s = dat[i] & 31u;
        dat[i] = static_cast<unsigned char>(((s << by) | (s >> (5 - by))) & 31u);
    }
}

void build(State& st, const Kind& k, const unsigned long* values) {
    unsigned char dat[kSymbols];
    pwClearDat(dat);
    for (int e = 0; e < k.entries; ++e)
        if (e != k.keyEntry && e != k.swapKeyEntry)
            pwSetData(dat, k.offsets[e], k.sizes[e], values[e]);
    const int key = static_cast<int>(values[k.keyEntry]);
    const int swapKey = static_cast<int>(values[k.swapKeyEntry]);
    nsPassword::lSwapData(dat, swapKey);
    if (k.announceKeys) {
        std::printf("key[%d] swapkey[%d]\n", key, swapKey);
        std::fflush(stdout);
    }
    rotate(dat, key, true);
    pwSetData(dat, k.offsets[k.keyEntry], k.sizes[k.keyEntry], values[k.keyEntry]);
    pwSetData(dat, k.offsets[k.swapKeyEntry], k.sizes[k.swapKeyEntry], values[k.swapKeyEntry]);
    putCheck(dat, pwGetSum(dat));
    pwCopyDat(st.packed, dat);
    datToStr(dat, st.text, k.upper);
    st.valid = true;
}

bool decode(const char* text, const Kind& k, unsigned long* values) {
    unsigned char dat[kSymbols];
    if (!strToDat(text, dat, k.upper) || text[kSymbols] != '\0') {
        std::printf("ERRORCODE:[%s]\n", "length");
        return false;
    }
    if (!pwCheck(dat)) {
        std::printf("ERRORCODE:[%s]\n", "check");
        return false;
    }
    putCheck(dat, 0);
    rotate(dat, static_cast<int>(entry(dat, k, k.keyEntry)), false);
    nsPassword::lSwapData(dat, static_cast<int>(entry(dat, k, k.swapKeyEntry)));
    for (int e = 0; e < k.entries; ++e)
        values[e] = entry(dat, k, e);
    return true;
}

unsigned long join(const Kind& k, const unsigned long* values, int first, int count) {
    unsigned long v = 0;
    for (int e = first; e < first + count; ++e)
        v = v << k.sizes[e] | values[e];
    return v;
}

void split(const Kind& k, unsigned long value, int first, int count, unsigned long* values) {
    for (int e = first + count - 1; e >= first; --e) {
        values[e] = value & ((1ul << k.sizes[e]) - 1);
        value >>= k.sizes[e];
    }
}

int readField(const State& st, const Kind& k, int first, int count) {
    if (!st.valid)
        return -1;
    unsigned long values[kMaxEntries] = {};
    for (int e = first; e < first + count; ++e)
        values[e] = entry(st.packed, k, e);
    return static_cast<int>(join(k, values, first, count));
}

int readName(const State& st, const Kind& k, int* codes) {
    if (!st.valid || !codes)
        return -1;
    for (int i = 0; i < 5; ++i)
        codes[i] = static_cast<int>(entry(st.packed, k, i));
    return 0;
}

void printName(const unsigned long* values) {
    std::wstring name;
    for (int i = 0; i < 5; ++i)
        if (const wchar_t c = GetCardNameChar(static_cast<unsigned char>(values[i])); c != 0)
            name += c;
    std::printf("name:[%s]\n", Unicode2Utf8(name).c_str());
    for (int i = 0; i < 5; ++i)
        std::printf("name_num[%d]\n", static_cast<int>(values[i]));
}

} // namespace nsPassCodec
