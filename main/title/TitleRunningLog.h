#pragma once
// The per-race flags and counts the title judgement reads, as the race
// simulation fills them after a race (32 bytes; the byte positions are fixed).
#include <cstddef>
#include <cstdint>

namespace WixTitle {

struct _TitleRunningLog_ {
    std::uint8_t timeUp;        // [0] the race ended by time-up
    std::uint8_t heavyHit;      // [1] a very hard impact (a race car pushing straight back, last frame)
    std::uint8_t hardContact;   // [2] a hard contact with traffic (pushing straight back, last frame)
    std::uint8_t unused3;       // [3] never set
    std::uint8_t unused4;       // [4] always 0
    std::uint8_t unused5;       // [5] always 0
    std::uint8_t logFlag6;      // [6] a wall was hit
    std::uint8_t allNotices;    // [7] every notice zone of the stage was passed
    std::uint8_t watchPassFast; // [8] a watch zone was passed, never wide
    std::uint8_t longSurface;   // [9] more than 480 frames fast on a special road surface
    std::uint8_t unused10;      // [10] never set by the simulation
    std::uint8_t manyContacts;  // [11] 961 or more frames in contact
    std::int32_t fastCount;     // [12] frames with a very hard wall impact
    std::uint8_t unused16;      // [16] always 0
    std::uint8_t manyPushes;    // [17] more than 10 glancing pushes of traffic
    std::uint8_t unused18[2];
    std::int32_t lastArea;   // [20] course area at the end
    float logDistance;       // [24] distance into lastArea x 0.001
    std::uint8_t retired;    // [28] the race ended by retirement
    std::uint8_t anyContact; // [29] at least one frame in contact
    std::uint8_t spare[2];
};
static_assert(sizeof(_TitleRunningLog_) == 32);
static_assert(offsetof(_TitleRunningLog_, fastCount) == 12 && offsetof(_TitleRunningLog_, manyPushes) == 17 &&
              offsetof(_TitleRunningLog_, lastArea) == 20 && offsetof(_TitleRunningLog_, logDistance) == 24 &&
              offsetof(_TitleRunningLog_, retired) == 28 && offsetof(_TitleRunningLog_, anyContact) == 29);

} // namespace WixTitle
