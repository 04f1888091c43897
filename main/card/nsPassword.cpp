#include "main/card/nsPassword.h"

#include <cstdio>
#include <cstring>

#include "main/card/PassCodec.h"
#include "main/card/nsTaPassword.h"

using nsPassCodec::Field;
using nsPassCodec::Symbols;

namespace {

constexpr Field kName[5] = {{2, 8}, {10, 8}, {18, 8}, {26, 8}, {34, 8}};
constexpr Field kCarType{42, 6}, kCls{48, 6}, kTitleHi{54, 8}, kTitleLo{62, 8};

namespace odo {
constexpr Field kOdo[3] = {{70, 8}, {78, 8}, {86, 8}};
constexpr Field kId[3] = {{94, 4}, {98, 8}, {106, 8}};
constexpr Field kLng{114, 2}, kFlag{116, 1}, kKey{117, 3}, kSwapKey{120, 3}, kDummy1{123, 2}, kDummy2{125, 3};
} // namespace odo

namespace ta {
constexpr Field kTime[3] = {{70, 4}, {74, 8}, {82, 8}};
constexpr Field kOfficial{90, 1}, kCourse{91, 4}, kPower{95, 5};
constexpr Field kId[3] = {{100, 4}, {104, 8}, {112, 8}};
constexpr Field kLng{120, 2}, kFlag{122, 1}, kKey{123, 3}, kSwapKey{126, 2};
} // namespace ta

// One kind's last pass.
struct PassState {
    Symbols packed{};
    char text[27] = {};
    bool valid = false;

    void clear() {
        packed.fill(0);
        std::memset(text, 0, sizeof text);
        valid = false;
    }
    const char* get() const { return valid ? text : nullptr; }
};

PassState gOdo, gTa;

void putSplit(Symbols& s, const Field (&parts)[3], std::uint32_t v) {
    int shift = 0;
    for (int i = 2; i >= 0; --i) {
        nsPassCodec::put(s, parts[i], (v >> shift) & ((1u << parts[i].width) - 1));
        shift += parts[i].width;
    }
}

std::uint32_t getSplit(const Symbols& s, const Field (&parts)[3]) {
    std::uint32_t v = 0;
    for (const auto& f : parts)
        v = v << f.width | nsPassCodec::get(s, f);
    return v;
}

void putCommon(Symbols& s, const unsigned char* name, unsigned carType, unsigned cls, unsigned title) {
    for (int i = 0; i < 5; ++i)
        nsPassCodec::put(s, kName[i], name[i]);
    nsPassCodec::put(s, kCarType, carType);
    nsPassCodec::put(s, kCls, cls);
    nsPassCodec::put(s, kTitleHi, title >> 8);
    nsPassCodec::put(s, kTitleLo, title & 0xFF);
}

void finish(PassState& st, Symbols& s, Field keyField, Field swapField, int key, int swapKey, bool upper) {
    nsPassCodec::swap(s, swapKey);
    nsPassCodec::rotate(s, key, true);
    nsPassCodec::put(s, keyField, static_cast<std::uint32_t>(key));
    nsPassCodec::put(s, swapField, static_cast<std::uint32_t>(swapKey));
    nsPassCodec::putCheck(s, nsPassCodec::checkValue(s));
    st.packed = s;
    const std::string text = nsPassCodec::toText(s, upper);
    std::memcpy(st.text, text.c_str(), 27);
    st.valid = true;
}

bool checkText(const char* text, bool upper) {
    Symbols s;
    if (!nsPassCodec::fromText(text, upper, s))
        return false;
    const int c = nsPassCodec::takeCheck(s);
    return c == nsPassCodec::checkValue(s);
}

// Both kinds share the layout up to the title; the flag bit tells them apart.
int decodeAndPrint(const char* text, bool upper) {
    Symbols s;
    if (!nsPassCodec::fromText(text, upper, s)) {
        std::printf("ERRORCODE:[%s]\n", "length");
        return -1;
    }
    const int c = nsPassCodec::takeCheck(s);
    if (c != nsPassCodec::checkValue(s)) {
        std::printf("ERRORCODE:[%s]\n", "check");
        return -1;
    }
    const bool isOdo = !upper;
    const int key = static_cast<int>(nsPassCodec::get(s, isOdo ? odo::kKey : ta::kKey));
    const int swapKey = static_cast<int>(nsPassCodec::get(s, isOdo ? odo::kSwapKey : ta::kSwapKey));
    nsPassCodec::rotate(s, key, false);
    nsPassCodec::swap(s, swapKey);
    std::printf("name:[");
    for (const auto& f : kName)
        std::printf(" %u", nsPassCodec::get(s, f));
    std::printf("]\n");
    for (const auto& f : kName)
        std::printf("name_num[%d]\n", static_cast<int>(nsPassCodec::get(s, f)));
    std::printf("car_type:[%d]\n", static_cast<int>(nsPassCodec::get(s, kCarType)));
    std::printf("     cls:[%d]\n", static_cast<int>(nsPassCodec::get(s, kCls)));
    std::printf("   title:[%d]\n",
                static_cast<int>(nsPassCodec::get(s, kTitleHi) << 8 | nsPassCodec::get(s, kTitleLo)));
    if (isOdo) {
        std::printf("\t Odo:[%ld]\n", static_cast<long>(getSplit(s, odo::kOdo)));
        std::printf("      ID:[○○○○○○-%ld]\n", static_cast<long>(getSplit(s, odo::kId)));
        std::printf("\t Lng:[%d]\n", static_cast<int>(nsPassCodec::get(s, odo::kLng)) + 1);
        std::printf(" passflg:[%d]\n", static_cast<int>(nsPassCodec::get(s, odo::kFlag)));
        std::printf(" dummy:[%d]\n", static_cast<int>(nsPassCodec::get(s, odo::kDummy1)));
        std::printf(" dummy:[%d]\n", static_cast<int>(nsPassCodec::get(s, odo::kDummy2)));
    } else {
        std::printf("\ttime:[%ld]\n", static_cast<long>(getSplit(s, ta::kTime)));
        std::printf("official:[%ld]\n", static_cast<long>(nsPassCodec::get(s, ta::kOfficial)));
        std::printf("   corse:[%d]\n", static_cast<int>(nsPassCodec::get(s, ta::kCourse)));
        std::printf("   power:[%d]\n", static_cast<int>(nsPassCodec::get(s, ta::kPower)));
        std::printf("      ID:[○○○○○○-%ld]\n", static_cast<long>(getSplit(s, ta::kId)));
        std::printf("\t Lng:[%d]\n", static_cast<int>(nsPassCodec::get(s, ta::kLng)) + 1);
        std::printf(" passflg:[%d]\n", static_cast<int>(nsPassCodec::get(s, ta::kFlag)));
    }
    std::fflush(stdout);
    return 0;
}

} // namespace

namespace nsPassword {

void create(const unsigned char* name, teBound<unsigned char, 0, 36, 0, 36> car_type,
            teBound<unsigned char, 0, 46, 0, 46> cls, teBound<unsigned short, 0, 65535, 0, 65535> title,
            teBound<unsigned long, 0, 16777215, 0, 16777215> odometer,
            teBound<unsigned long, 0, 999999, 0, 999999> id, teBound<unsigned char, 0, 3, 0, 3> lng) {
    Symbols s{};
    putCommon(s, name, car_type, cls, title);
    putSplit(s, odo::kOdo, static_cast<std::uint32_t>(odometer.get()));
    putSplit(s, odo::kId, static_cast<std::uint32_t>(id.get()));
    nsPassCodec::put(s, odo::kLng, static_cast<std::uint32_t>(lng.get() - 1) & 3);
    nsPassCodec::put(s, odo::kFlag, 1);
    nsPassCodec::put(s, odo::kDummy1, 0);
    nsPassCodec::put(s, odo::kDummy2, 1);
    finish(gOdo, s, odo::kKey, odo::kSwapKey, static_cast<int>(id.get() % 5), static_cast<int>(id.get() % 6),
           false);
}

const char* get() {
    return gOdo.get();
}
void clear() {
    gOdo.clear();
}
bool check(const char* text) {
    return checkText(text, false);
}

} // namespace nsPassword

int pwdec(const char* text) {
    return decodeAndPrint(text, false);
}

namespace nsTaPassword {

void create(const unsigned char* name, teBound<unsigned char, 0, 36, 0, 36> car_type,
            teBound<unsigned char, 0, 46, 0, 46> cls, teBound<unsigned short, 0, 65535, 0, 65535> title,
            teBound<unsigned long, 0, 1048575, 0, 1048575> time, teBound<unsigned char, 0, 1, 0, 1> official,
            teBound<unsigned char, 0, 14, 0, 14> course, teBound<unsigned char, 0, 23, 0, 23> power,
            teBound<unsigned long, 0, 999999, 0, 999999> id, teBound<unsigned char, 0, 3, 0, 3> lng) {
    Symbols s{};
    putCommon(s, name, car_type, cls, title);
    putSplit(s, ta::kTime, static_cast<std::uint32_t>(time.get()));
    nsPassCodec::put(s, ta::kOfficial, official);
    nsPassCodec::put(s, ta::kCourse, course);
    nsPassCodec::put(s, ta::kPower, power);
    putSplit(s, ta::kId, static_cast<std::uint32_t>(id.get()));
    nsPassCodec::put(s, ta::kLng, static_cast<std::uint32_t>(lng.get() - 1) & 3);
    nsPassCodec::put(s, ta::kFlag, 0);
    const int key = static_cast<int>(id.get() % 5), swapKey = static_cast<int>(id.get() % 4);
    std::printf("key[%d] swapkey[%d]\n", key, swapKey);
    std::fflush(stdout);
    finish(gTa, s, ta::kKey, ta::kSwapKey, key, swapKey, true);
}

const char* get() {
    return gTa.get();
}
void clear() {
    gTa.clear();
}
bool check(const char* text) {
    return checkText(text, true);
}
int pwdec(const char* text) {
    return decodeAndPrint(text, true);
}

} // namespace nsTaPassword
