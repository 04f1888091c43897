#include "main/card/GscCipher.h"

#include <nettle/des.h>
#include <nettle/sha1.h>

#include <cstring>

namespace {

// The engine's shared state: whether it is set up, the 7-byte key whose schedule is loaded, and that
// schedule (nettle keeps one for both directions).
bool g_built = false;
unsigned char key56_old[7] = {};
des_ctx key_rotate_6m;

constexpr std::uint32_t kSha1Initial[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
// Counts are kept in 32 bits; the padding needs 65 bits of room.
constexpr std::uint64_t kMostBits = 0xFFFFFFFFull - 65 + 1;

// The 16 gathered words as the 64 bytes the compression takes, then the block cleared.
void compressBlock(std::uint32_t* context) {
    unsigned char block[64];
    for (int w = 0; w < 16; ++w)
        for (int b = 0; b < 4; ++b)
            block[4 * w + b] = static_cast<unsigned char>(context[kGscSha1Schedule + w] >> (24 - 8 * b));
    nettle_sha1_compress(context + kGscSha1Chaining, block);
    std::memset(context + kGscSha1Schedule, 0, 16 * sizeof(std::uint32_t));
    context[kGscSha1BlockBits] = 0;
}

void putByte(std::uint32_t* context, unsigned char byte) {
    const std::uint32_t at = context[kGscSha1BlockBits];
    context[kGscSha1Schedule + at / 32] |= std::uint32_t(byte) << (24 - at % 32);
    context[kGscSha1BlockBits] = at + 8;
    if (at + 8 == 512)
        compressBlock(context);
}

} // namespace

void GSC_des_key_expand(const unsigned char* key56, unsigned char* key64) {
    std::memset(key64, 0, 8);
    for (int i = 0; i < 56; ++i) {
        const int bit = (key56[i / 8] >> (7 - i % 8)) & 1;
        key64[i / 7] = static_cast<unsigned char>(key64[i / 7] | bit << (7 - i % 7));
    }
    for (int i = 0; i < 8; ++i)
        key64[i] = static_cast<unsigned char>(key64[i] | __builtin_parity(key64[i]));
}

void GSC_des_key_init(const unsigned char* key64) {
    // nettle answers 0 for the weak keys but builds their schedule all the same, which is what a
    // card needs: the key is not ours to choose.
    (void)des_set_key(&key_rotate_6m, key64);
}

void GSC_des_sub(const unsigned char* in, unsigned char* out, int direction) {
    if (direction == 0)
        des_encrypt(&key_rotate_6m, DES_BLOCK_SIZE, out, in);
    else
        des_decrypt(&key_rotate_6m, DES_BLOCK_SIZE, out, in);
}

int GSC_des_init() {
    unsigned char key64[8];
    GSC_des_key_expand(key56_old, key64);
    GSC_des_key_init(key64);
    g_built = true;
    return 0;
}

int GSC_des(const unsigned char* key, const unsigned char* in, unsigned char* out, int direction, int mode,
            unsigned char* chain) {
    if (mode != 0 && mode != 1)
        return 0;
    if (!g_built)
        GSC_des_init();
    if (std::memcmp(key, key56_old, sizeof key56_old) != 0) {
        unsigned char key64[8];
        GSC_des_key_expand(key, key64);
        std::memcpy(key56_old, key, sizeof key56_old);
        GSC_des_key_init(key64);
    }
    unsigned char block[8];
    std::memcpy(block, in, 8);
    if (mode == 0) {
        GSC_des_sub(block, out, direction);
        return 0;
    }
    if (direction == 0) {
        for (int i = 0; i < 8; ++i)
            block[i] = static_cast<unsigned char>(block[i] ^ chain[i]);
        GSC_des_sub(block, out, 0);
        std::memcpy(chain, out, 8);
    } else {
        GSC_des_sub(block, out, 1);
        for (int i = 0; i < 8; ++i)
            out[i] = static_cast<unsigned char>(out[i] ^ chain[i]);
        std::memcpy(chain, block, 8);
    }
    return 0;
}

int GSC_sha1(const unsigned char* message, unsigned int bits, unsigned char* digest, std::uint32_t* context,
             int mode) {
    if (bits % 8 != 0)
        return kGscSha1PartialByte;
    if (mode < 0 || mode > 3)
        return kGscSha1Ok;
    const bool start = mode == 1 || mode == 3;
    const bool finish = mode == 2 || mode == 3;
    const std::uint64_t before = start ? 0 : context[kGscSha1TotalBits];
    if (bits >= kMostBits || before + bits >= kMostBits)
        return kGscSha1TooLong;

    if (start) {
        std::memset(context, 0, kGscSha1ContextWords * sizeof(std::uint32_t));
        std::memcpy(context + kGscSha1Chaining, kSha1Initial, sizeof kSha1Initial);
    }
    context[kGscSha1PendingBits] = bits;
    for (unsigned int i = 0; i < bits / 8; ++i) {
        putByte(context, message[i]);
        context[kGscSha1PendingBits] -= 8;
    }
    context[kGscSha1TotalBits] = static_cast<std::uint32_t>(before + bits);

    if (finish) {
        const std::uint32_t total = context[kGscSha1TotalBits];
        putByte(context, 0x80);
        // Room for the two count words: else this block is closed with zeros and one more follows.
        while (context[kGscSha1BlockBits] != 448)
            putByte(context, 0);
        context[kGscSha1Schedule + 14] = 0;
        context[kGscSha1Schedule + 15] = total;
        compressBlock(context);
    }
    for (int w = 0; w < 5; ++w)
        for (int b = 0; b < 4; ++b)
            digest[4 * w + b] = static_cast<unsigned char>(context[kGscSha1Chaining + w] >> (24 - 8 * b));
    return kGscSha1Ok;
}
