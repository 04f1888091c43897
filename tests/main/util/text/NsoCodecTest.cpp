#include "main/util/text/NsoCodec.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Encodes and decodes; checks the round trip and that decoding consumes exactly the stream.
void roundTrip(const Bytes& src) {
    const int cap = static_cast<int>(src.size() * 2 + 1024);
    Bytes packed(static_cast<std::size_t>(cap));
    int packedLength = -1;
    ASSERT_EQ(encode_NSO(src.data(), static_cast<int>(src.size()), packed.data(), cap, &packedLength), 0);
    ASSERT_GT(packedLength, 0);
    Bytes withTail(packed.begin(), packed.begin() + packedLength);
    withTail.insert(withTail.end(), {0xAB, 0xCD, 0xEF});
    Bytes back(src.size() + 1);
    int inLength = static_cast<int>(withTail.size());
    int outLength = -1;
    ASSERT_EQ(decode_NSO(withTail.data(), &inLength, back.data(), static_cast<int>(back.size()), &outLength),
              0);
    EXPECT_EQ(inLength, packedLength);
    ASSERT_EQ(outLength, static_cast<int>(src.size()));
    back.resize(src.size());
    EXPECT_EQ(back, src);
}

} // namespace

TEST(NsoCodec, RunLengthSymbols) {
    const Bytes zeros(250, 0x00);
    EXPECT_EQ(NsoSymbols(zeros.data(), 250), (std::vector<int>{356, 356, 306, 256}));
    const Bytes ffs(90, 0xFF);
    EXPECT_EQ(NsoSymbols(ffs.data(), 90), (std::vector<int>{396, 396, 366, 256}));
    const Bytes mixed{0x00, 0x41, 0xFF, 0x00};
    EXPECT_EQ(NsoSymbols(mixed.data(), 4), (std::vector<int>{257, 65, 357, 257, 256}));
    EXPECT_EQ(NsoSymbols(nullptr, 0), (std::vector<int>{256}));
}

TEST(NsoCodec, EdgeInputsRoundTrip) {
    roundTrip({});
    roundTrip({0x41});
    roundTrip({0x00});
    roundTrip({0xFF});
    roundTrip(Bytes(1000, 0x41));
    roundTrip(Bytes(1000, 0x00));
    roundTrip(Bytes(1000, 0xFF));
    Bytes distinct;
    for (int i = 0; i < 256; ++i)
        distinct.push_back(static_cast<unsigned char>(i));
    roundTrip(distinct);
    Bytes alternating;
    for (int i = 0; i < 500; ++i)
        alternating.push_back(i % 2 ? 0x00 : 0xFF);
    roundTrip(alternating);
}

TEST(NsoCodec, RandomInputsRoundTrip) {
    std::mt19937 rng(12345);
    for (int k = 0; k < 300; ++k) {
        const std::size_t n = rng() % 3000;
        Bytes b(n);
        const int mode = k % 3;
        for (auto& c : b) {
            const unsigned r = rng();
            c = mode == 0 ? static_cast<unsigned char>(r)
                          : (r % 4 == 0 ? static_cast<unsigned char>(r >> 8) : (r % 4 == 1 ? 0xFF : 0x00));
        }
        roundTrip(b);
    }
}

TEST(NsoCodec, OneRepeatedByteHasOneBitCodes) {
    const Bytes src(64, 0x41);
    Bytes packed(256);
    int len = 0;
    ASSERT_EQ(encode_NSO(src.data(), 64, packed.data(), 256, &len), 0);
    // Tree: 1, leaf 0x41 (10 bits), leaf 256 (10 bits) = 21 bits; 65 one-bit codes; 86 bits -> 11 bytes.
    EXPECT_EQ(len, 11);
    EXPECT_EQ(packed[0] >> 7, 1);
}

TEST(NsoCodec, CapacityIsRespected) {
    const Bytes src(1000, 0x41);
    Bytes packed(4);
    int len = 0;
    EXPECT_EQ(encode_NSO(src.data(), 1000, packed.data(), 4, &len), 2);
    Bytes big(512);
    ASSERT_EQ(encode_NSO(src.data(), 1000, big.data(), 512, &len), 0);
    Bytes out(999);
    int in = len;
    int outLen = 0;
    EXPECT_EQ(decode_NSO(big.data(), &in, out.data(), 999, &outLen), 2);
}

TEST(NsoCodec, BadStreamsAreRefused) {
    Bytes out(100000);
    int outLen = 0;
    const std::vector<Bytes> bad = {{}, {0x00}, {0xFF, 0xFF, 0xFF, 0xFF}, {0x80}, {0x00, 0x00, 0x00}};
    for (const auto& b : bad) {
        int in = static_cast<int>(b.size());
        EXPECT_NE(decode_NSO(b.data(), &in, out.data(), static_cast<int>(out.size()), &outLen), 0);
    }
    // A truncated stream.
    const Bytes src(500, 0x37);
    Bytes packed(1024);
    int len = 0;
    ASSERT_EQ(encode_NSO(src.data(), 500, packed.data(), 1024, &len), 0);
    int in = len - 1;
    EXPECT_NE(decode_NSO(packed.data(), &in, out.data(), static_cast<int>(out.size()), &outLen), 0);
}

TEST(NsoCodec, SelfTest) {
    std::srand(7);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(huffman_test(), 0);
}
