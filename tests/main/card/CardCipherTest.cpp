#include "main/card/CardCipher.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> hex(const std::string& h) {
    std::vector<unsigned char> out;
    for (size_t i = 0; i + 1 < h.size(); i += 2)
        out.push_back(static_cast<unsigned char>(std::stoi(h.substr(i, 2), nullptr, 16)));
    return out;
}

clDesKey key7(std::array<std::uint8_t, 7> b) {
    return clDesKey{b};
}

clDesIv ivOf(const std::string& h) {
    clDesIv iv;
    const auto b = hex(h);
    std::copy(b.begin(), b.end(), iv.bytes.begin());
    return iv;
}

// Published single-block vectors; a zero vector makes CBC of one block plain DES.
struct BlockVector {
    const char* name;
    std::array<std::uint8_t, 7> key; // the 56 active bits of the published 8-byte key
    const char* plain;
    const char* cipher;
};

const BlockVector kBlocks[] = {
    // key 0101010101010101 (all active bits zero), variable plaintext
    {"zero-key", {0, 0, 0, 0, 0, 0, 0}, "8000000000000000", "95f8a5e5dd31d900"},
    // key 1046913489980131, permutation test
    {"permutation", {0x10, 0x8e, 0x41, 0xa8, 0x93, 0x00, 0x18}, "0000000000000000", "88d55e54f54c97b4"},
    // key 7ca110454a1a6e57
    {"sample", {0x7d, 0x40, 0x42, 0x24, 0xa3, 0x5b, 0xab}, "01a1d6d039776742", "690f5b0d9a26939b"},
};

TEST(CardCipher, PublishedDesBlocksBothWays) {
    for (const auto& v : kBlocks) {
        SCOPED_TRACE(v.name);
        auto data = hex(v.plain);
        ASSERT_EQ(0, DesEncode(key7(v.key), clDesIv{}, data.data(), 8));
        EXPECT_EQ(hex(v.cipher), data);
        ASSERT_EQ(0, DesDecode(key7(v.key), clDesIv{}, data.data(), 8));
        EXPECT_EQ(hex(v.plain), data);
    }
}

// FIPS 81 CBC example: key 0123456789abcdef, IV 1234567890abcdef, "Now is the time for all ".
TEST(CardCipher, Fips81CbcExample) {
    const clDesKey key = key7({0x00, 0x45, 0x13, 0x38, 0x95, 0x73, 0x77});
    const clDesIv iv = ivOf("1234567890abcdef");
    std::string text = "Now is the time for all ";
    std::vector<unsigned char> data(text.begin(), text.end());
    ASSERT_EQ(0, DesEncode(key, iv, data.data(), 24));
    EXPECT_EQ(hex("e5c7cdde872bf27c43e934008c389c0f683788499a7c05f6"), data);
    EXPECT_EQ(ivOf("1234567890abcdef"), iv);
    ASSERT_EQ(0, DesDecode(key, iv, data.data(), 24));
    EXPECT_EQ(std::string(data.begin(), data.end()), text);
}

TEST(CardCipher, KeyExpansionPutsSevenBitsPerByteWithEvenParity) {
    const auto full = DesKeyExpand(key7({0x00, 0x45, 0x13, 0x38, 0x95, 0x73, 0x77}));
    for (size_t i = 0; i < 8; ++i) {
        const int published[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
        EXPECT_EQ(published[i] & 0xfe, full[i] & 0xfe);
        EXPECT_EQ(0, __builtin_parity(full[i])) << i;
    }
}

TEST(CardCipher, RoundTripsAnyBlockCount) {
    const clDesKey key = key7({1, 2, 3, 4, 5, 6, 7});
    const clDesIv iv = ivOf("0102030405060708");
    for (unsigned blocks = 1; blocks <= 15; ++blocks) {
        std::vector<unsigned char> data(blocks * 8);
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<unsigned char>(i * 37 + blocks);
        const auto original = data;
        ASSERT_EQ(0, DesEncode(key, iv, data.data(), blocks * 8));
        EXPECT_NE(original, data);
        ASSERT_EQ(0, DesDecode(key, iv, data.data(), blocks * 8));
        EXPECT_EQ(original, data) << blocks;
    }
}

TEST(CardCipher, RefusesPartialBlocksWithoutTouchingData) {
    std::vector<unsigned char> data(16, 0xAA);
    EXPECT_EQ(1, DesEncode(clDesKey{}, clDesIv{}, data.data(), 12));
    EXPECT_EQ(1, DesDecode(clDesKey{}, clDesIv{}, data.data(), 7));
    EXPECT_EQ(std::vector<unsigned char>(16, 0xAA), data);
    EXPECT_EQ(0, DesEncode(clDesKey{}, clDesIv{}, data.data(), 0));
    EXPECT_EQ(std::vector<unsigned char>(16, 0xAA), data);
}

TEST(CardCipher, AlternatingKeysMatchSingleKeyResults) {
    const clDesKey a = key7({1, 2, 3, 4, 5, 6, 7}), b = key7({9, 8, 7, 6, 5, 4, 3});
    std::vector<unsigned char> alone(32, 0x5C), mixedA(32, 0x5C), mixedB(32, 0x5C), aloneB(32, 0x5C);
    DesEncode(a, clDesIv{}, alone.data(), 32);
    DesEncode(b, clDesIv{}, aloneB.data(), 32);
    DesEncode(a, clDesIv{}, mixedA.data(), 32);
    DesEncode(b, clDesIv{}, mixedB.data(), 32);
    EXPECT_EQ(alone, mixedA);
    EXPECT_EQ(aloneB, mixedB);
    EXPECT_NE(alone, aloneB);
}

std::string macHex(const clMac& m) {
    std::string s;
    char buf[3];
    for (auto b : m.bytes) {
        std::snprintf(buf, sizeof buf, "%02x", b);
        s += buf;
    }
    return s;
}

TEST(CardCipher, KeyedCodeIsSha1OfMessageThenKey) {
    clMacKey key{{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}};
    clMac mac;
    ASSERT_EQ(0, Sha1(nullptr, 0, key, mac));
    // SHA-1("abcdefgh") = 425af12a0743502b322e93a015bcf868e324d56a
    EXPECT_EQ("425af12a0743502b", macHex(mac));

    // The published two-block message, its last 8 bytes given as the key.
    const std::string msg = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"; // 56 bytes
    clMacKey none{};
    const std::string head = msg.substr(0, 48);
    std::copy(msg.begin() + 48, msg.end(), none.bytes.begin());
    ASSERT_EQ(0, Sha1(reinterpret_cast<const unsigned char*>(head.data()), head.size(), none, mac));
    // FIPS 180 two-block example: 84983e441c3bd26ebaae4aa1f95129e5e54670f1
    EXPECT_EQ("84983e441c3bd26e", macHex(mac));
}

TEST(CardCipher, PlainDigestMatchesPublishedAbc) {
    const auto d = Sha1Digest(reinterpret_cast<const unsigned char*>("abc"), 3);
    EXPECT_EQ((std::array<std::uint8_t, 4>{0xa9, 0x99, 0x3e, 0x36}),
              (std::array<std::uint8_t, 4>{d[0], d[1], d[2], d[3]}));
    EXPECT_EQ(0x9d, d[19]); // a9993e364706816aba3e25717850c26c9cd0d89d
}

TEST(CardCipher, KeyedCodeAroundBlockBoundaries) {
    const clMacKey key{{0x10, 0x32, 0x54, 0x76, 0x98, 0xba, 0xdc, 0xfe}};
    for (size_t len : {0, 1, 47, 48, 54, 55, 56, 57, 62, 63, 64, 65, 119, 120, 197}) {
        std::vector<unsigned char> msg(len);
        for (size_t i = 0; i < len; ++i)
            msg[i] = static_cast<unsigned char>(i * 7 + 3);
        clMac mac;
        ASSERT_EQ(0, Sha1(msg.data(), len, key, mac));
        auto joined = msg;
        joined.insert(joined.end(), key.bytes.begin(), key.bytes.end());
        const auto full = Sha1Digest(joined.data(), joined.size());
        EXPECT_TRUE(std::equal(mac.bytes.begin(), mac.bytes.end(), full.begin())) << len;
    }
}

} // namespace
