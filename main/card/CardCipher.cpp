#include "main/card/CardCipher.h"

#include <nettle/sha1.h>

#include <cstring>

#include "main/card/GscCipher.h"

std::array<std::uint8_t, 8> DesKeyExpand(const clDesKey& key) {
    std::array<std::uint8_t, 8> out{};
    GSC_des_key_expand(key.bytes.data(), out.data());
    return out;
}

namespace {

constexpr unsigned int kBlock = 8;

int desCbc(int direction, const clDesKey& key, const clDesIv& iv, unsigned char* data, unsigned int length) {
    if (length % kBlock != 0)
        return 1;
    static const bool built = GSC_des_init() == 0;
    (void)built;
    unsigned char chain[kBlock];
    std::memcpy(chain, iv.bytes.data(), sizeof chain);
    for (unsigned int at = 0; at < length; at += kBlock) {
        unsigned char block[kBlock];
        std::memcpy(block, data + at, sizeof block);
        if (const int result = GSC_des(key.bytes.data(), block, data + at, direction, 1, chain); result != 0)
            return result;
    }
    return 0;
}

} // namespace

int DesEncode(const clDesKey& key, const clDesIv& iv, unsigned char* data, unsigned int length) {
    return desCbc(0, key, iv, data, length);
}

int DesDecode(const clDesKey& key, const clDesIv& iv, unsigned char* data, unsigned int length) {
    return desCbc(1, key, iv, data, length);
}

std::array<std::uint8_t, 20> Sha1Digest(const unsigned char* data, size_t length) {
    sha1_ctx ctx;
    sha1_init(&ctx);
    sha1_update(&ctx, length, data);
    std::array<std::uint8_t, 20> out;
    sha1_digest(&ctx, out.size(), out.data());
    return out;
}

int Sha1(const unsigned char* data, unsigned int length, const clMacKey& key, clMac& mac) {
    std::uint32_t context[kGscSha1ContextWords] = {};
    unsigned char digest[20];
    // The bit count is 32 bits wide: a length it cannot hold is the engine's "too long".
    if (length >= 0x20000000u)
        return kGscSha1TooLong;
    int result = GSC_sha1(data, length * 8, digest, context, 1);
    if (result == 0)
        result = GSC_sha1(key.bytes.data(), 64, digest, context, 2);
    if (result != 0)
        return result;
    std::memcpy(mac.bytes.data(), digest, mac.bytes.size());
    return 0;
}
