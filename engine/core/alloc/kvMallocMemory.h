#pragma once

// The packed block header in front of every arena chunk and malloc-pool block. Word 0 holds
// previousInUse (bit 0), slackWords (1-4), the low 16 bits of the recorded size (5-20), the low
// 8 bits of the pool index (21-28), gangMember (29), longGangLink (30) and extendedHeader (31).
// An extended header adds word 1 (unused) and word 2: size bits 16-30 (0-14), pool index bits
// 8-16 (15-23), mappedFlag (24), systemBlockFlag (25) and a constant 1 in bit 31. The chunk
// size is derived: 4 + recorded size rounded up to 4 + 4 * slackWords.

#include <cstdint>
#include <cstring>

namespace Zuz::Core {

class kvMallocMemory {
public:
    static constexpr uint32_t kPrevInUse = 1u;
    static constexpr uint32_t kGangMember = 1u << 29;
    static constexpr uint32_t kLongGangLink = 1u << 30;
    static constexpr uint32_t kExtended = 1u << 31;
    static constexpr uint32_t kMapped = 1u << 24;
    static constexpr uint32_t kSystemBlock = 1u << 25;
    static constexpr uint32_t kWord2Marker = 1u << 31;
    static constexpr uint32_t kFreeForm = 0xFFFFFFFFu;

    static uint32_t& word0(uint8_t* c) { return *reinterpret_cast<uint32_t*>(c); }
    static uint32_t word0(const uint8_t* c) { return *reinterpret_cast<const uint32_t*>(c); }
    static uint32_t& word2(uint8_t* c) { return *reinterpret_cast<uint32_t*>(c + 8); }
    static uint32_t word2(const uint8_t* c) { return *reinterpret_cast<const uint32_t*>(c + 8); }

    static bool isExtended(const uint8_t* c) { return (word0(c) & kExtended) != 0; }
    static uint32_t headerLength(const uint8_t* c) { return isExtended(c) ? 12u : 4u; }
    static bool previousInUse(const uint8_t* c) { return (word0(c) & kPrevInUse) != 0; }
    static void setPreviousInUse(uint8_t* c) { word0(c) |= kPrevInUse; }
    static void clearPreviousInUse(uint8_t* c) { word0(c) &= ~kPrevInUse; }
    static uint32_t slackWords(const uint8_t* c) { return (word0(c) >> 1) & 0xFu; }
    static uint32_t recordedSize(const uint8_t* c) {
        uint32_t s = (word0(c) >> 5) & 0xFFFFu;
        if (isExtended(c))
            s |= (word2(c) & 0x7FFFu) << 16;
        return s;
    }
    static uint32_t poolIndex(const uint8_t* c) {
        uint32_t i = (word0(c) >> 21) & 0xFFu;
        if (isExtended(c))
            i |= ((word2(c) >> 15) & 0x1FFu) << 8;
        return i;
    }
    // The recorded and chunk sizes of a one-word header, from its word.
    static uint32_t shortRecordedSize(uint32_t w) { return (w >> 5) & 0xFFFFu; }
    static uint32_t shortChunkSize(uint32_t w) {
        return 4u + ((shortRecordedSize(w) + 3u) & ~3u) + 4u * ((w >> 1) & 0xFu);
    }
    static uint32_t chunkSize(const uint8_t* c) {
        return 4u + ((recordedSize(c) + 3u) & ~3u) + 4u * slackWords(c);
    }
    static bool isGangMember(const uint8_t* c) { return (word0(c) & kGangMember) != 0; }
    static bool isLongGangLink(const uint8_t* c) { return (word0(c) & kLongGangLink) != 0; }
    static bool isMapped(const uint8_t* c) { return isExtended(c) && (word2(c) & kMapped); }
    static bool isSystemBlock(const uint8_t* c) { return isExtended(c) && (word2(c) & kSystemBlock); }

    // The header in front of a user block: the top bit of the byte just before it tells the forms apart.
    static uint8_t* headerOf(void* user) {
        auto* u = static_cast<uint8_t*>(user);
        return (u[-1] & 0x80) ? u - 12 : u - 4;
    }
    static const uint8_t* headerOf(const void* user) { return headerOf(const_cast<void*>(user)); }
    static uint8_t* userOf(uint8_t* c) { return c + headerLength(c); }

    // Writes a whole header; previousInUse is cleared. size kFreeForm writes the free form for
    // chunkSize. forceExtended keeps an extended header for a size that would not need one.
    static void setHeader(uint8_t* c, uint32_t index, uint32_t size, uint32_t chunk, bool aligned, bool gang,
                          bool mapped, bool systemBlock, bool forceExtended = false) {
        uint32_t recorded, slack;
        bool ext;
        if (size == kFreeForm) {
            ext = chunk > 65539u || index > 255u || mapped || systemBlock || forceExtended;
            recorded = ext ? chunk - 12u : chunk - 4u;
            slack = ext ? 2u : 0u;
        } else {
            ext = size > 65535u || index > 255u || mapped || systemBlock || forceExtended;
            const uint32_t rounded = (size + 3u) & ~3u;
            if (chunk == 0)
                chunk = rounded + (ext ? 12u : 4u);
            recorded = size;
            slack = ((chunk - 4u - rounded) / 4u) & 0xFu;
        }
        uint32_t w = (slack << 1) | ((recorded & 0xFFFFu) << 5) | ((index & 0xFFu) << 21);
        if (gang)
            w |= kGangMember;
        if (aligned)
            w |= kLongGangLink;
        if (ext) {
            w |= kExtended;
            uint32_t w2 = ((recorded >> 16) & 0x7FFFu) | (((index >> 8) & 0x1FFu) << 15) | kWord2Marker;
            if (mapped)
                w2 |= kMapped;
            if (systemBlock)
                w2 |= kSystemBlock;
            *reinterpret_cast<uint32_t*>(c + 4) = 0;
            word2(c) = w2;
        }
        word0(c) = w;
    }

    // Rewrites the recorded size and slack only, keeping every flag and the pool index.
    static void setSize(uint8_t* c, uint32_t size, uint32_t chunk) {
        const uint32_t index = poolIndex(c);
        const uint32_t w = word0(c);
        const bool mapped = isMapped(c), systemBlock = isSystemBlock(c);
        const bool ext = isExtended(c);
        setHeader(c, index, size, chunk, (w & kLongGangLink) != 0, (w & kGangMember) != 0, mapped,
                  systemBlock, ext && size <= 65535u && (index > 255u || mapped || systemBlock));
        word0(c) |= (w & kPrevInUse);
    }

    // Free-form size, keeping the pool index and flags.
    static void setChunkSize(uint8_t* c, uint32_t chunk) {
        const uint32_t w = word0(c);
        const uint32_t index = poolIndex(c);
        setHeader(c, index, kFreeForm, chunk, (w & kLongGangLink) != 0, (w & kGangMember) != 0, isMapped(c),
                  isSystemBlock(c));
        word0(c) |= (w & kPrevInUse);
    }

    // Rewrites the pool index: the low 8 bits always, the high bits only in an extended header.
    static void setPoolIndex(uint8_t* c, uint32_t index) {
        word0(c) = (word0(c) & ~(0xFFu << 21)) | ((index & 0xFFu) << 21);
        if (isExtended(c))
            word2(c) = (word2(c) & ~(0x1FFu << 15)) | (((index >> 8) & 0x1FFu) << 15);
    }
};

} // namespace Zuz::Core
