// The engine below the card cipher: single DES blocks (ECB and CBC) with the cached key schedule,
// and the streaming SHA-1 with its modes and refusals, against published vectors.
#include "main/card/GscCipher.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> hex(const std::string& h) {
    std::vector<unsigned char> out;
    for (size_t i = 0; i + 1 < h.size(); i += 2)
        out.push_back(static_cast<unsigned char>(std::stoi(h.substr(i, 2), nullptr, 16)));
    return out;
}

std::string hexOf(const unsigned char* bytes, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[bytes[i] >> 4];
        s += digits[bytes[i] & 15];
    }
    return s;
}

// Published DES blocks, each key given as its 56 active bits.
struct EcbVector {
    const char* name;
    std::array<unsigned char, 7> key;
    const char* plain;
    const char* cipher;
};

const EcbVector kEcb[] = {
    // key 133457799bbcdff1 (the textbook walk-through)
    {"textbook", {0x12, 0x69, 0x5b, 0xc9, 0xb7, 0xb7, 0xf8}, "0123456789abcdef", "85e813540f0ab405"},
    // key 0101010101010101, variable plaintext
    {"zero-key", {0, 0, 0, 0, 0, 0, 0}, "8000000000000000", "95f8a5e5dd31d900"},
    // key 1046913489980131, permutation test
    {"permutation", {0x10, 0x8e, 0x41, 0xa8, 0x93, 0x00, 0x18}, "0000000000000000", "88d55e54f54c97b4"},
    // key 7ca110454a1a6e57
    {"sample", {0x7d, 0x40, 0x42, 0x24, 0xa3, 0x5b, 0xab}, "01a1d6d039776742", "690f5b0d9a26939b"},
};

TEST(GscDes, EcbBlocksMatchPublishedVectorsInPlaceAndAcrossKeys) {
    ASSERT_EQ(GSC_des_init(), 0);
    unsigned char unused[8] = {};
    // Twice over, so each vector meets the schedule of another key cached before it.
    for (int round = 0; round < 2; ++round)
        for (const auto& v : kEcb) {
            SCOPED_TRACE(v.name);
            const auto plain = hex(v.plain);
            unsigned char out[8] = {};
            ASSERT_EQ(GSC_des(v.key.data(), plain.data(), out, 0, 0, unused), 0);
            EXPECT_EQ(hexOf(out, 8), v.cipher);
            // In place, the other way.
            ASSERT_EQ(GSC_des(v.key.data(), out, out, 1, 0, unused), 0);
            EXPECT_EQ(hexOf(out, 8), v.plain);
        }
    EXPECT_EQ(hexOf(unused, 8), "0000000000000000"); // ECB leaves the chain alone
}

TEST(GscDes, KeyExpansionSpreadsSevenBitsPerByteWithEvenParity) {
    const unsigned char key56[7] = {0x12, 0x69, 0x5b, 0xc9, 0xb7, 0xb7, 0xf8};
    unsigned char key64[8];
    GSC_des_key_expand(key56, key64);
    // 133457799bbcdff1 with each byte's low bit set for an even count of one bits.
    EXPECT_EQ(hexOf(key64, 8), "123556789abddef0");
}

// FIPS 81's CBC example block by block: the chain carries the last cipher block forwards when
// enciphering and the last input block when deciphering.
TEST(GscDes, CbcModeChainsBothDirections) {
    const unsigned char key[7] = {0x00, 0x45, 0x13, 0x38, 0x95, 0x73, 0x77}; // 0123456789abcdef
    const std::string text = "Now is the time for all ";
    const auto expected = hex("e5c7cdde872bf27c43e934008c389c0f683788499a7c05f6");
    std::vector<unsigned char> data(text.begin(), text.end());
    auto chain = hex("1234567890abcdef");
    for (size_t at = 0; at < data.size(); at += 8) {
        ASSERT_EQ(GSC_des(key, &data[at], &data[at], 0, 1, chain.data()), 0);
        EXPECT_EQ(std::vector<unsigned char>(chain.begin(), chain.end()),
                  std::vector<unsigned char>(data.begin() + long(at), data.begin() + long(at) + 8));
    }
    EXPECT_EQ(data, expected);
    chain = hex("1234567890abcdef");
    for (size_t at = 0; at < data.size(); at += 8) {
        const std::vector<unsigned char> input(data.begin() + long(at), data.begin() + long(at) + 8);
        ASSERT_EQ(GSC_des(key, &data[at], &data[at], 1, 1, chain.data()), 0);
        EXPECT_EQ(std::vector<unsigned char>(chain.begin(), chain.end()), input);
    }
    EXPECT_EQ(std::string(data.begin(), data.end()), text);

    // Any other mode touches nothing.
    unsigned char out[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const unsigned char in[8] = {};
    EXPECT_EQ(GSC_des(key, in, out, 0, 2, chain.data()), 0);
    EXPECT_EQ(hexOf(out, 8), "0102030405060708");
}

struct Sha1Run {
    std::uint32_t context[kGscSha1ContextWords] = {};
    unsigned char digest[20] = {};
    int feed(const std::string& part, int mode) {
        return GSC_sha1(reinterpret_cast<const unsigned char*>(part.data()), unsigned(part.size() * 8),
                        digest, context, mode);
    }
    std::string hexDigest() const { return hexOf(digest, 20); }
};

// Published digests, the message given whole (mode 3) and cut into pieces of every size around
// the block and padding boundaries (mode 1, then 0, then 2 with the tail).
TEST(GscSha1, StreamedPiecesGiveThePublishedDigests) {
    struct Case {
        std::string message;
        const char* digest;
    };
    const Case cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(55, 'a'), "c1c8bbdc22796e28c0e15163d20899b65621d65a"},
        {std::string(63, 'a'), "03f09f5b158a7a8cdad920bddc29b81c18a551f5"},
        {std::string(64, 'a'), "0098ba824b5c16427bd7a1122a5a442a25ec644d"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.message.size()) + " bytes");
        Sha1Run whole;
        ASSERT_EQ(whole.feed(c.message, 3), 0);
        EXPECT_EQ(whole.hexDigest(), c.digest);
        for (size_t piece : {1, 7, 55, 56, 63, 64, 65, 4096}) {
            if (c.message.size() > 100000 && piece < 4096)
                continue;
            Sha1Run run;
            size_t at = 0;
            int mode = 1;
            while (c.message.size() - at > piece) {
                ASSERT_EQ(run.feed(c.message.substr(at, piece), mode), 0);
                at += piece;
                mode = 0;
            }
            ASSERT_EQ(run.feed(c.message.substr(at), mode == 1 ? 3 : 2), 0);
            EXPECT_EQ(run.hexDigest(), c.digest) << "pieces of " << piece;
        }
    }
}

TEST(GscSha1, DigestHoldsTheChainingWordsAfterEveryCall) {
    Sha1Run run;
    ASSERT_EQ(run.feed("abc", 1), 0); // gathered, not yet compressed
    EXPECT_EQ(run.hexDigest(), "67452301efcdab8998badcfe10325476c3d2e1f0");
    EXPECT_EQ(run.context[kGscSha1TotalBits], 24u);
    EXPECT_EQ(run.context[kGscSha1BlockBits], 24u);
    EXPECT_EQ(run.context[kGscSha1Schedule], 0x61626300u); // the tail, big-endian
    ASSERT_EQ(run.feed(std::string(61, 'x'), 0), 0);       // a whole block: compressed
    EXPECT_NE(run.hexDigest(), "67452301efcdab8998badcfe10325476c3d2e1f0");
    EXPECT_EQ(run.context[kGscSha1BlockBits], 0u);
    // Starting again forgets what was absorbed.
    ASSERT_EQ(run.feed("ab", 1), 0);
    ASSERT_EQ(run.feed("c", 2), 0);
    EXPECT_EQ(run.hexDigest(), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST(GscSha1, RefusedCountsLeaveContextAndDigestAlone) {
    Sha1Run run;
    ASSERT_EQ(run.feed("abc", 1), 0);
    Sha1Run before = run;
    const unsigned char byte = 'd';
    struct Case {
        unsigned int bits;
        int result;
    };
    for (const Case c :
         {Case{1, 6}, Case{12, 6}, Case{0xFFFFFFBFu, 6}, Case{0xFFFFFFC0u, 3}, Case{0xFFFFFFF8u, 3}}) {
        SCOPED_TRACE(c.bits);
        EXPECT_EQ(GSC_sha1(&byte, c.bits, run.digest, run.context, 0), c.result);
        EXPECT_EQ(std::memcmp(run.context, before.context, sizeof run.context), 0);
        EXPECT_EQ(run.hexDigest(), before.hexDigest());
    }
    // The total with the call's count must stay inside the range too.
    run.context[kGscSha1TotalBits] = 0xFFFFFF00u;
    before = run;
    EXPECT_EQ(GSC_sha1(&byte, 0xC0, run.digest, run.context, 0), 3);
    EXPECT_EQ(std::memcmp(run.context, before.context, sizeof run.context), 0);
}

} // namespace
