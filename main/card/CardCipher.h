#pragma once
// DES-CBC over whole 8-byte blocks and the keyed SHA-1 code of the card image.
#include <array>
#include <cstddef>
#include <cstdint>

#include "main/card/clDesIv.h"
#include "main/card/clMac.h"

// The 56 active bits of a DES key, most significant bit of the first byte first.
struct clDesKey {
    std::array<std::uint8_t, 7> bytes{};
    bool operator==(const clDesKey&) const = default;
};

// Appended to the message as it stands.
struct clMacKey {
    std::array<std::uint8_t, 8> bytes{};
    bool operator==(const clMacKey&) const = default;
};

// The 8-byte key of the DES standard for these 56 bits, each byte's low bit
// set for an even count of one bits (DES ignores it).
std::array<std::uint8_t, 8> DesKeyExpand(const clDesKey& key);

// 0 on success, 1 when length is not a multiple of 8 (data untouched).
int DesEncode(const clDesKey& key, const clDesIv& iv, unsigned char* data, unsigned int length);
int DesDecode(const clDesKey& key, const clDesIv& iv, unsigned char* data, unsigned int length);

// Plain SHA-1 digest, the layer the keyed code is made of.
std::array<std::uint8_t, 20> Sha1Digest(const unsigned char* data, size_t length);

// mac = first 8 bytes of SHA-1(data || key). 0 on success.
int Sha1(const unsigned char* data, unsigned int length, const clMacKey& key, clMac& mac);
