#include "main/card/CardFill.h"
#include "main/card/clBitsCounter.h"
#include "main/card/clBitsReader.h"
#include "main/card/clBitsWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>

namespace {

using te23 = teBound<signed char, 0, 23, 0, 23>;
using teId = teBound<unsigned long, 0, 999999, 0, 999999>;
using teMonth = teBound<unsigned char, 1, 12, 1, 12>;

TEST(BitArchives, FieldCrossesByteBoundaryLowBitsFirst) {
    std::array<unsigned char, 4> buf{};
    clBitsWriter w(buf.data());
    teBound<unsigned char, 0, 63, 0, 63> six = 0;
    w(six, "lead"); // position 6
    te23 v = 23;    // 10111
    w(v, "v");
    EXPECT_EQ(0xC0, buf[0]);        // bits 6, 7 = low two bits 1, 1
    EXPECT_EQ(0x05, buf[1] & 0x07); // then 1, 0, 1
    EXPECT_EQ(3, w.position());
    EXPECT_EQ(11, w.bits());
}

TEST(BitArchives, ResultDoesNotDependOnBufferContents) {
    std::array<unsigned char, 8> zeros{}, ones;
    ones.fill(0xFF);
    for (auto* buf : {zeros.data(), ones.data()}) {
        clBitsWriter w(buf);
        te23 a = 5;
        teId b = 123456;
        bool c = false;
        signed char d = -2;
        w(a, "a");
        w(b, "b");
        w(c, "c");
        w(d, "d");
    }
    // 34 bits, completed to 5 bytes; the rest of the buffer is not the writer's.
    EXPECT_TRUE(std::equal(zeros.begin(), zeros.begin() + 5, ones.begin()));
}

TEST(BitArchives, ReaderClampsIntoRangeAndKeepsRawValues) {
    std::array<unsigned char, 8> buf;
    buf.fill(0xFF);
    clBitsReader r(buf.data());
    te23 a;
    teId b;
    r(a, "a");
    r(b, "b");
    EXPECT_EQ(23, a.get());
    EXPECT_EQ(999999ul, b.get());
    EXPECT_EQ(25, r.bits());

    // A lower bound of 1: 0 reads as 1, and 12 is stored as 1100, not 12 - 1.
    std::array<unsigned char, 2> month{};
    {
        clBitsWriter w(month.data());
        teMonth m = 12;
        w(m, "month");
    }
    EXPECT_EQ(0x0C, month[0]);
    std::array<unsigned char, 2> zero{};
    clBitsReader rz(zero.data());
    teMonth m;
    rz(m, "month");
    EXPECT_EQ(1, m.get());
}

TEST(BitArchives, PlainKindsRoundTrip) {
    std::array<unsigned char, 4> buf{};
    {
        clBitsWriter w(buf.data());
        signed char b = -128;
        char16_t c = 0xFF27;
        bool f = true;
        w(b, "b");
        w(c, "c");
        w(f, "f");
    }
    EXPECT_EQ(0x80, buf[0]);
    EXPECT_EQ(0x27, buf[1]);
    EXPECT_EQ(0xFF, buf[2]);
    EXPECT_EQ(0x01, buf[3]);
    clBitsReader r(buf.data());
    signed char b = 0;
    char16_t c = 0;
    bool f = false;
    r(b, "b");
    r(c, "c");
    r(f, "f");
    EXPECT_EQ(-128, b);
    EXPECT_EQ(0xFF27, c);
    EXPECT_TRUE(f);
}

TEST(BitArchives, WriterCompletesItsLastByte) {
    std::array<unsigned char, 2> buf;
    buf.fill(0xFF);
    {
        clBitsWriter w(buf.data());
        teBound<unsigned char, 0, 7, 0, 7> v = 5;
        w(v, "v");
        w.complete();
        EXPECT_EQ(8, w.bits());
        EXPECT_EQ(0, w.position());
        w.complete();
        EXPECT_EQ(8, w.bits());
    }
    EXPECT_EQ(0x05, buf[0]);
    EXPECT_EQ(0xFF, buf[1]);
}

TEST(BitArchives, CounterCountsAndListsLayout) {
    clBitsCounter silent;
    teBound<unsigned short, 0, 65535, 0, 65535> s;
    teBound<unsigned char, 0, 255, 0, 255> c;
    silent(s, "s");
    silent(c, "c");
    EXPECT_EQ(24, silent.bits());

    std::ostringstream out;
    clBitsCounter listing(&out);
    listing(s, "mark_");
    listing.push("iv1_");
    listing(c, "data0_");
    listing.pop();
    const std::string expected = "mark_                          16bits, total   16bits,   2bytes\n"
                                 "iv1_data0_                      8bits, total   24bits,   3bytes\n";
    EXPECT_EQ(expected, out.str());
}

// Count generator outputs by replaying the same seed.
TEST(BitArchives, FillTakesBytesThenBitsFromTheSeededGenerator) {
    struct Case {
        int remaining, bytes, bitsLeft;
    };
    for (const Case c : {Case{69, 8, 5}, Case{64, 8, 0}, Case{31, 3, 7}}) {
        std::array<unsigned char, 16> buf{};
        clBitsWriter w(buf.data());
        CardFill(w, 0x42, c.remaining, "-- pad", "b", "t");
        EXPECT_EQ(c.remaining, w.bits());
        std::mt19937 gen(0x42);
        for (int k = 0; k < c.bytes; ++k)
            EXPECT_EQ((gen() >> 23) & 0xFF, buf[k]) << k;
        if (c.bitsLeft) {
            const auto v = (gen() >> 23) & 0xFF;
            EXPECT_EQ(v & ((1u << c.bitsLeft) - 1), buf[c.bytes]);
        }
    }
}

TEST(BitArchives, FillSeedIsSignExtended) {
    EXPECT_EQ(0xFFFFFFFFu, CardFillSeed(0xFF));
    EXPECT_EQ(0xFFFFFF80u, CardFillSeed(0x80));
    EXPECT_EQ(0x7Fu, CardFillSeed(0x7F));
}

} // namespace
