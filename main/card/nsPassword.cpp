#include "main/card/nsPassword.h"

#include <cstdio>
#include <cstring>

#include "main/card/PassCodec.h"
#include "main/card/nsCardSecrets.h"

using nsPassCodec::kBits;
using nsPassCodec::kSymbols;
using nsPassCodec::kTextSize;

namespace {

enum : int {
    eName = 0,
    eCarType = 5,
    eCls = 6,
    eTitle = 7,
    eOdo = 9,
    eId = 12,
    eLng = 15,
    eFlag = 16,
    eKey = 17,
    eSwapKey = 18,
    eDummy1 = 19,
    eDummy2 = 20,
    eEntries = 21,
};

static_assert(nsPassCodec::coversBits2To127(nsPassword::DATA_OFFSET_TABLE, nsPassword::DATA_SIZE_TABLE,
                                            eEntries));

constexpr nsPassCodec::Kind kOdo{
    nsPassword::DATA_OFFSET_TABLE, nsPassword::DATA_SIZE_TABLE, eEntries, eKey, eSwapKey, false, false};

nsPassCodec::State gState;

} // namespace

namespace nsPassword {

void create(const unsigned char* name, teBound<unsigned char, 0, 36, 0, 36> car_type,
            teBound<unsigned char, 0, 46, 0, 46> cls, teBound<unsigned short, 0, 65535, 0, 65535> title,
            teBound<unsigned long, 0, 16777215, 0, 16777215> odo,
            teBound<unsigned long, 0, 999999, 0, 999999> id, teBound<unsigned char, 0, 3, 0, 3> lng) {
    unsigned long v[eEntries] = {};
    for (int i = 0; i < 5; ++i)
        v[eName + i] = name[i];
    v[eCarType] = car_type;
    v[eCls] = cls;
    nsPassCodec::split(kOdo, title, eTitle, 2, v);
    nsPassCodec::split(kOdo, odo, eOdo, 3, v);
    nsPassCodec::split(kOdo, id, eId, 3, v);
    v[eLng] = static_cast<unsigned long>(lng.get() - 1) & 3;
    v[eFlag] = 1;
    v[eKey] = id.get() % 5;
    v[eSwapKey] = id.get() % 6;
    v[eDummy1] = 0;
    v[eDummy2] = 1;
    nsPassCodec::build(gState, kOdo, v);
}

const char* get() {
    return gState.get();
}

void clear() {
    gState.clear();
}

bool check(const char* text) {
    return nsPassCodec::checkText(text, false);
}

void lSwapData(unsigned char* dat, int swapkey) {
    if (!dat || swapkey < 0 || swapkey > 5)
        return;
    const auto row = nsCardSecrets::passSwapRow(static_cast<unsigned>(swapkey));
    for (size_t i = 0; i + 1 < row.size() && row[i] >= 0 && row[i + 1] >= 0; i += 2)
        lSwap(&dat[row[i]], &dat[row[i + 1]]);
}

void lSwap(unsigned char* a, unsigned char* b) {
    if (!a || !b)
        return;
    const unsigned char t = *a;
    *a = *b;
    *b = t;
}

int getName(int* codes) {
    return nsPassCodec::readName(gState, kOdo, codes);
}
int getcarType() {
    return nsPassCodec::readField(gState, kOdo, eCarType, 1);
}
int getCls() {
    return nsPassCodec::readField(gState, kOdo, eCls, 1);
}
int getTitle() {
    return nsPassCodec::readField(gState, kOdo, eTitle, 2);
}
int getOdocount() {
    return nsPassCodec::readField(gState, kOdo, eOdo, 3);
}
int getLng() {
    return nsPassCodec::readField(gState, kOdo, eLng, 1);
}
int getId() {
    return 0;
}
int pwGetNameStr() {
    return 0;
}
int pwGetNameID() {
    return 0;
}

} // namespace nsPassword

bool pwCheck(const unsigned char* dat) {
    if (!dat)
        return false;
    unsigned char bare[kSymbols];
    pwCopyDat(bare, dat);
    const auto c = static_cast<int>(pwGetData(bare, 0, 2) << 2 | pwGetData(bare, 128, 2));
    pwSetData(bare, 0, 2, 0);
    pwSetData(bare, 128, 2, 0);
    return pwGetSum(bare) == c;
}

int pwdec(const char* text) {
    unsigned long v[eEntries];
    if (!nsPassCodec::decode(text, kOdo, v)) {
        std::fflush(stdout);
        return -1;
    }
    nsPassCodec::printName(v);
    std::printf("car_type:[%d]\n", static_cast<int>(v[eCarType]));
    std::printf("     cls:[%d]\n", static_cast<int>(v[eCls]));
    std::printf("   title:[%d]\n", static_cast<int>(nsPassCodec::join(kOdo, v, eTitle, 2)));
    std::printf("\t Odo:[%ld]\n", static_cast<long>(nsPassCodec::join(kOdo, v, eOdo, 3)));
    std::printf("      ID:[○○○○○○-%ld]\n", static_cast<long>(nsPassCodec::join(kOdo, v, eId, 3)));
    std::printf("\t Lng:[%d]\n", static_cast<int>(v[eLng]) + 1);
    std::printf(" passflg:[%d]\n", static_cast<int>(v[eFlag]));
    std::printf(" dummy:[%d]\n", static_cast<int>(v[eDummy1]));
    std::printf(" dummy:[%d]\n", static_cast<int>(v[eDummy2]));
    std::fflush(stdout);
    return 0;
}

bool pwStrToDat(const char* str, unsigned char* dat) {
    return nsPassCodec::strToDat(str, dat, false);
}

void pwDatToStr(const unsigned char* dat, char* str) {
    nsPassCodec::datToStr(dat, str, false);
}

void pwSwap(unsigned char* dat, int swapkey) {
    nsPassword::lSwapData(dat, swapkey);
}

int pwGetSum(const unsigned char* dat) {
    if (!dat)
        return 0;
    int sum = 0;
    // The last group holds only bits 128 and 129, as its top two bits.
    for (int k = 0; k < 33; ++k)
        sum += static_cast<int>(pwGetData(dat, 4 * k, 4) << (4 * k + 4 > kBits ? 4 * k + 4 - kBits : 0));
    while (sum > 15)
        sum = (sum >> 4) + (sum & 15);
    return sum;
}

namespace {
// The bit range [from, to) of a field that lies inside the buffer, as positions within the field.
struct Span {
    long long from, to;
};
Span inside(int offset, int width) {
    const long long lo = offset < 0 ? -static_cast<long long>(offset) : 0;
    const long long hi = static_cast<long long>(kBits) - offset;
    return {lo, width < hi ? width : hi};
}
} // namespace

void pwSetData(unsigned char* dat, int offset, int width, unsigned long value) {
    if (!dat)
        return;
    const Span s = inside(offset, width);
    for (long long j = s.from; j < s.to; ++j) {
        const long long bit = offset + j;
        const long long shift = width - 1 - j;
        const unsigned on = shift < 64 ? (value >> shift) & 1u : 0u;
        const auto mask = static_cast<unsigned char>(1u << (4 - bit % 5));
        unsigned char& sym = dat[bit / 5];
        sym = static_cast<unsigned char>(on ? sym | mask : sym & ~mask);
    }
}

unsigned long pwGetData(const unsigned char* dat, int offset, int width) {
    if (!dat)
        return 0;
    const Span s = inside(offset, width);
    unsigned long v = 0; // bits before bit 0 would only be leading zeros
    for (long long j = s.from; j < s.to; ++j) {
        const long long bit = offset + j;
        v = v << 1 | ((dat[bit / 5] >> (4 - bit % 5)) & 1u);
    }
    return v;
}

void pwClearDat(unsigned char* dat) {
    if (dat)
        std::memset(dat, 0, kSymbols);
}

void pwClearStr(char* str) {
    if (str)
        std::memset(str, 0, kTextSize);
}

void pwCopyDat(unsigned char* to, const unsigned char* from) {
    if (to && from && to != from)
        std::memmove(to, from, kSymbols);
}

void pwCopyStr(char* to, const char* from) {
    if (!to || !from || to == from)
        return;
    char copy[kTextSize] = {};
    for (int i = 0; i < kSymbols && from[i] != '\0'; ++i)
        copy[i] = from[i];
    std::memcpy(to, copy, kTextSize);
}

void lpwSwap(unsigned char* a, unsigned char* b) {
    nsPassword::lSwap(a, b);
}
