#include "main/card/CardCipher.h"

#include <nettle/cbc.h>
#include <nettle/des.h>
#include <nettle/sha1.h>

#include <cstring>

std::array<std::uint8_t, 8> DesKeyExpand(const clDesKey& key) {
    std::array<std::uint8_t, 8> out{};
    for (int i = 0; i < 56; ++i) {
        const int bit = (key.bytes[i / 8] >> (7 - i % 8)) & 1;
        out[i / 7] |= static_cast<std::uint8_t>(bit << (7 - i % 7));
    }
    for (auto& b : out)
        b |= static_cast<std::uint8_t>(__builtin_parity(b));
    return out;
}

namespace {

void desEncryptBlocks(const void* ctx, size_t length, std::uint8_t* dst, const std::uint8_t* src) {
    des_encrypt(static_cast<const des_ctx*>(ctx), length, dst, src);
}

void desDecryptBlocks(const void* ctx, size_t length, std::uint8_t* dst, const std::uint8_t* src) {
    des_decrypt(static_cast<const des_ctx*>(ctx), length, dst, src);
}

des_ctx scheduleFor(const clDesKey& key) {
    des_ctx ctx;
    const auto full = DesKeyExpand(key);
    // Weak keys are refused by nettle's return value only; the schedule is
    // built all the same, which is what the card format needs.
    (void)des_set_key(&ctx, full.data());
    return ctx;
}

int desCbc(bool encipher, const clDesKey& key, const clDesIv& iv, unsigned char* data, unsigned int length) {
    if (length % DES_BLOCK_SIZE != 0)
        return 1;
    if (length == 0)
        return 0;
    des_ctx ctx = scheduleFor(key);
    std::uint8_t chain[DES_BLOCK_SIZE];
    std::memcpy(chain, iv.bytes.data(), sizeof chain);
    if (encipher)
        cbc_encrypt(&ctx, desEncryptBlocks, DES_BLOCK_SIZE, chain, length, data, data);
    else
        cbc_decrypt(&ctx, desDecryptBlocks, DES_BLOCK_SIZE, chain, length, data, data);
    std::memset(&ctx, 0, sizeof ctx);
    return 0;
}

} // namespace

int DesEncode(const clDesKey& key, const clDesIv& iv, unsigned char* data, unsigned int length) {
    return desCbc(true, key, iv, data, length);
}

int DesDecode(const clDesKey& key, const clDesIv& iv, unsigned char* data, unsigned int length) {
    return desCbc(false, key, iv, data, length);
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
    sha1_ctx ctx;
    sha1_init(&ctx);
    sha1_update(&ctx, length, data);
    sha1_update(&ctx, key.bytes.size(), key.bytes.data());
    sha1_digest(&ctx, mac.bytes.size(), mac.bytes.data());
    return 0;
}
