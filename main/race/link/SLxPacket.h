#pragma once

#include "main/race/car/SLxPacketRival.h"
#include "main/race/other/SLxPacketOther.h"

#include <cstddef>
#include <cstdint>

namespace Vorq {

// Junction agreement part of the race packet: what each cabinet saw when the leading car
// crossed the decision line. Indexed by cabinet id.
struct SLxPacketBranch {
    float fOdo[4];
    float fPX[4]; // -1 the left road edge, +1 the right

    void Reset();
    void Accumulate(const SLxPacketBranch& other);
    void Divide(int n);
    // the cabinet id of the largest odometer; the lower id on equal odometers
    int GetPcbId_OfMaxOdo() const;
};

// Finish part: each cabinet's player odometer by cabinet id, as the sender saw them when it
// finished, and whether it has finished.
struct SLxPacketFinish {
    float fOdo[4];
    bool bFinished;

    void Print() const {}
};

// The race packet one cabinet sends every frame.
struct SLxPacket {
    static constexpr int OTHER_NUM = 12; // traffic records carried (the most a cabinet owns)
    static constexpr uint16_t VERSION = 1;

    // wire layout, little-endian, field by field
    static constexpr size_t RIVAL_BYTES = 104;
    static constexpr size_t HEAD_BYTES = 8;
    static constexpr size_t OFS_RIVAL = HEAD_BYTES;
    static constexpr size_t OFS_OTHER = OFS_RIVAL + RIVAL_BYTES;
    static constexpr size_t OFS_STATE = OFS_OTHER + OTHER_NUM * SLxPacketOther::BYTES;
    static constexpr size_t OFS_BRANCH = OFS_STATE + 4;
    static constexpr size_t OFS_FINISH = OFS_BRANCH + 40;
    static constexpr size_t BYTES = OFS_FINISH + 20;

    int32_t nPcbId; // the sender's cabinet id, 0..3
    uint32_t nCnt;  // the sender's frame counter
    SLxPacketRival Rival;
    SLxPacketOther OtherAry[OTHER_NUM];
    int32_t eState; // the sender's race state
    SLxPacketBranch Branch;
    float fDecideOdo; // the decision line the branch part was frozen at
    int32_t eBranchState;
    SLxPacketFinish Finish;

    void Clear();
    void Encode(uint8_t out[BYTES]) const;
    // False, leaving *out alone, when the bytes are not a sound packet: wrong length or
    // version, a cabinet id outside 0..3, a non-finite float, an unknown area or rotation
    // order, a state outside its enumeration, or an unsound traffic record.
    static bool Decode(const uint8_t* in, size_t len, SLxPacket* out);
};

void EncodeRival(const SLxPacketRival& r, uint8_t out[SLxPacket::RIVAL_BYTES]);
bool DecodeRival(const uint8_t in[SLxPacket::RIVAL_BYTES], SLxPacketRival* out);

} // namespace Vorq
