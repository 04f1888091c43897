#pragma once
// The engine below the card cipher (CardCipher.h): single DES blocks with a cached key schedule, and
// a streaming SHA-1 whose whole state lives in a caller's context. Plain functions over byte arrays;
// DES and the SHA-1 compression come from nettle.
//
// The DES state (the loaded key and its schedule) is shared by every caller and unguarded: callers
// run on the main thread or on the cooperative sequence threads, one at a time.
#include <cstdint>

// Builds the tables and the schedule of the cached key (all zero at start). 0.
int GSC_des_init();

// The 8-byte DES key of the 7 key bytes (56 active bits, most significant first), seven bits per byte
// with an even-parity low bit.
void GSC_des_key_expand(const unsigned char* key56, unsigned char* key64);

// Loads the schedule of an 8-byte key into the cache (both directions).
void GSC_des_key_init(const unsigned char* key64);

// One block with the cached schedule: direction 0 enciphers, 1 deciphers.
void GSC_des_sub(const unsigned char* in, unsigned char* out, int direction);

// One 8-byte block: key 7 bytes; direction 0 encipher, 1 decipher; mode 0 ECB, 1 CBC with `chain`
// (8 bytes, updated). A key other than the cached one is loaded first. Any other mode does nothing.
// `in` and `out` may be the same buffer. Always 0.
int GSC_des(const unsigned char* key, const unsigned char* in, unsigned char* out, int direction, int mode,
            unsigned char* chain);

// The context of the streaming SHA-1: 88 words, all zero when fresh.
constexpr int kGscSha1ContextWords = 88;
constexpr int kGscSha1Schedule = 0;  // 80 words; the first 16 gather the block (big-endian)
constexpr int kGscSha1Chaining = 80; // 5 chaining words
constexpr int kGscSha1TotalBits = 85;
constexpr int kGscSha1PendingBits = 86; // bits of the call not yet absorbed
constexpr int kGscSha1BlockBits = 87;   // bit position within the block being gathered

// The results of GSC_sha1.
constexpr int kGscSha1Ok = 0;
constexpr int kGscSha1TooLong = 3;     // the bit count (or the total with it) reaches 2^32 - 65
constexpr int kGscSha1PartialByte = 6; // the bit count is not a multiple of 8

// Streaming SHA-1 of `bits` bits (whole bytes) of `message`. Mode 1 starts and absorbs, 0 absorbs,
// 2 absorbs and finishes, 3 starts, absorbs and finishes. After every call `digest` (20 bytes) holds
// the five chaining words, big-endian. A refused call (3, 6) leaves context and digest as they were.
int GSC_sha1(const unsigned char* message, unsigned int bits, unsigned char* digest, std::uint32_t* context,
             int mode);
