#include "main/util/text/crc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

TEST(crc, KnownValues) {
    EXPECT_EQ(crc("", 0), 0xFFFF);
    EXPECT_EQ(crc(nullptr, 0), 0xFFFF);
    EXPECT_EQ(crc("abc", 3), 0x514A);
    EXPECT_EQ(crc("123456789", 9), 0x29B1);
}

TEST(crc, ReadsExactlyLengthBytes) {
    const char data[] = "123456789XYZ";
    EXPECT_EQ(crc(data, 9), 0x29B1);
}

TEST(crc, HighBytesAreUnsignedBitPatterns) {
    // Against a straightforward table-free reference on unsigned bytes.
    std::vector<unsigned char> bytes;
    for (int i = 0; i < 256; ++i)
        bytes.push_back(static_cast<unsigned char>(255 - i));
    unsigned reg = 0xFFFF;
    for (unsigned char b : bytes) {
        reg ^= static_cast<unsigned>(b) << 8;
        for (int k = 0; k < 8; ++k)
            reg = (reg & 0x8000) ? ((reg << 1) ^ 0x1021) & 0xFFFF : (reg << 1) & 0xFFFF;
    }
    const int got = crc(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned>(bytes.size()));
    EXPECT_EQ(got, static_cast<int>(reg));
    EXPECT_GE(got, 0);
    EXPECT_LE(got, 0xFFFF);
    const char high[] = {static_cast<char>(0x80), static_cast<char>(0xFF)};
    const unsigned char uhigh[] = {0x80, 0xFF};
    EXPECT_EQ(crc(high, 2), crc(reinterpret_cast<const char*>(uhigh), 2));
}
