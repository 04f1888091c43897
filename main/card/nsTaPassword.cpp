#include "main/card/nsTaPassword.h"

#include <cstdio>

#include "main/card/PassCodec.h"
#include "main/card/nsPassword.h"

namespace {

enum : int {
    eName = 0,
    eCarType = 5,
    eCls = 6,
    eTitle = 7,
    eTime = 9,
    eOfficial = 12,
    eCourse = 13,
    ePower = 14,
    eId = 15,
    eLng = 18,
    eFlag = 19,
    eKey = 20,
    eSwapKey = 21,
    eEntries = 22,
};

static_assert(nsPassCodec::coversBits2To127(nsTaPassword::DATA_OFFSET_TABLE, nsTaPassword::DATA_SIZE_TABLE,
                                            eEntries));

constexpr nsPassCodec::Kind kTa{
    nsTaPassword::DATA_OFFSET_TABLE, nsTaPassword::DATA_SIZE_TABLE, eEntries, eKey, eSwapKey, true, true};

nsPassCodec::State gState;

} // namespace

namespace nsTaPassword {

void create(const unsigned char* name, teBound<unsigned char, 0, 36, 0, 36> car_type,
            teBound<unsigned char, 0, 46, 0, 46> cls, teBound<unsigned short, 0, 65535, 0, 65535> title,
            teBound<unsigned long, 0, 1048575, 0, 1048575> time, teBound<unsigned char, 0, 1, 0, 1> official,
            teBound<unsigned char, 0, 14, 0, 14> course, teBound<unsigned char, 0, 23, 0, 23> power,
            teBound<unsigned long, 0, 999999, 0, 999999> id, teBound<unsigned char, 0, 3, 0, 3> lng) {
    unsigned long v[eEntries] = {};
    for (int i = 0; i < 5; ++i)
        v[eName + i] = name[i];
    v[eCarType] = car_type;
    v[eCls] = cls;
    nsPassCodec::split(kTa, title, eTitle, 2, v);
    nsPassCodec::split(kTa, time, eTime, 3, v);
    v[eOfficial] = official;
    v[eCourse] = course;
    v[ePower] = power;
    nsPassCodec::split(kTa, id, eId, 3, v);
    v[eLng] = static_cast<unsigned long>(lng.get() - 1) & 3;
    v[eFlag] = 0;
    v[eKey] = id.get() % 5;
    v[eSwapKey] = id.get() % 4;
    nsPassCodec::build(gState, kTa, v);
}

const char* get() {
    return gState.get();
}

void clear() {
    gState.clear();
}

bool check(const char* text) {
    return nsPassCodec::checkText(text, true);
}

int pwdec(const char* text) {
    unsigned long v[eEntries];
    if (!nsPassCodec::decode(text, kTa, v)) {
        std::fflush(stdout);
        return -1;
    }
    nsPassCodec::printName(v);
    std::printf("car_type:[%d]\n", static_cast<int>(v[eCarType]));
    std::printf("     cls:[%d]\n", static_cast<int>(v[eCls]));
    std::printf("   title:[%d]\n", static_cast<int>(nsPassCodec::join(kTa, v, eTitle, 2)));
    std::printf("\ttime:[%ld]\n", static_cast<long>(nsPassCodec::join(kTa, v, eTime, 3)));
    std::printf("official:[%ld]\n", static_cast<long>(v[eOfficial]));
    std::printf("   corse:[%d]\n", static_cast<int>(v[eCourse]));
    std::printf("   power:[%d]\n", static_cast<int>(v[ePower]));
    std::printf("      ID:[○○○○○○-%ld]\n", static_cast<long>(nsPassCodec::join(kTa, v, eId, 3)));
    std::printf("\t Lng:[%d]\n", static_cast<int>(v[eLng]) + 1);
    std::printf(" passflg:[%d]\n", static_cast<int>(v[eFlag]));
    std::fflush(stdout);
    return 0;
}

bool pwCheck(const unsigned char* dat) {
    return ::pwCheck(dat);
}
bool pwStrToDat(const char* str, unsigned char* dat) {
    return nsPassCodec::strToDat(str, dat, true);
}
void pwDatToStr(const unsigned char* dat, char* str) {
    nsPassCodec::datToStr(dat, str, true);
}
void pwSwap(unsigned char* dat, int swapkey) {
    nsPassword::lSwapData(dat, swapkey);
}
void lSwapData(unsigned char* dat, int swapkey) {
    nsPassword::lSwapData(dat, swapkey);
}
int pwGetSum(const unsigned char* dat) {
    return ::pwGetSum(dat);
}
void pwSetData(unsigned char* dat, int offset, int width, unsigned long value) {
    ::pwSetData(dat, offset, width, value);
}
unsigned long pwGetData(const unsigned char* dat, int offset, int width) {
    return ::pwGetData(dat, offset, width);
}
void pwClearDat(unsigned char* dat) {
    ::pwClearDat(dat);
}
void pwClearStr(char* str) {
    ::pwClearStr(str);
}
void pwCopyDat(unsigned char* to, const unsigned char* from) {
    ::pwCopyDat(to, from);
}
void pwCopyStr(char* to, const char* from) {
    ::pwCopyStr(to, from);
}
void lpwSwap(unsigned char* a, unsigned char* b) {
    nsPassword::lSwap(a, b);
}
void lSwap(unsigned char* a, unsigned char* b) {
    nsPassword::lSwap(a, b);
}

int getName(int* codes) {
    return nsPassCodec::readName(gState, kTa, codes);
}
int getcarType() {
    return nsPassCodec::readField(gState, kTa, eCarType, 1);
}
int getCls() {
    return nsPassCodec::readField(gState, kTa, eCls, 1);
}
int getTitle() {
    return nsPassCodec::readField(gState, kTa, eTitle, 2);
}
int getOdocount() {
    return 0;
}
int getLng() {
    return nsPassCodec::readField(gState, kTa, eLng, 1);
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

} // namespace nsTaPassword
