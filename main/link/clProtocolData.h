#pragma once
// The payloads of the link's messages, each written and read field by field
// in little-endian order. Reading clamps every field into its range, so what
// a peer sends can never index past a table.
#include "main/car/clEffIdType.h"
#include "main/link/lan/clLanBuffer.h"
#include "main/link/lan/clProtocol.h"
#include "main/util/text/teBound.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace nsNetType {
inline constexpr std::uint32_t kBeat = 0;
inline constexpr std::uint32_t kAck = 0x801;
inline constexpr std::uint32_t kTest = 0x802;
inline constexpr std::uint32_t kStatus = 0x803;
inline constexpr std::uint32_t kTimeSync = 0x804;
inline constexpr std::uint32_t kTitleSync = 0x805;
inline constexpr std::uint32_t kTestMode = 0x806;
inline constexpr std::uint32_t kGame = 0x807;
inline constexpr std::uint32_t kRace = 0x808;
inline constexpr std::uint32_t kCrownLockListRequest = 0x809;
inline constexpr std::uint32_t kCrownUnlock = 0x80A;
inline constexpr std::uint32_t kTarget = 0x80C;
inline constexpr std::uint32_t kTargetListRequest = 0x80D;
inline constexpr std::uint32_t kTargetList = 0x80E;
inline constexpr std::uint32_t kJoinSelectRequest = 0x811;
inline constexpr std::uint32_t kJoinSelectEnd = 0x812;
inline constexpr std::uint32_t kJoinCard = 0x813;
inline constexpr std::uint32_t kJoinRequest = 0x814;
} // namespace nsNetType

// A payload of four bytes without content (nobody reads them).
template <std::uint32_t Type> struct teProtocolEmptyData {
    static constexpr std::uint32_t kType = Type;
    static constexpr std::size_t kWireSize = 4;
    void write(unsigned char* p) const { std::memset(p, 0, kWireSize); }
    void read(const unsigned char*) {}
};

using clProtocolAckData = teProtocolEmptyData<nsNetType::kAck>;
using clProtocolJoinSelectRequestData = teProtocolEmptyData<nsNetType::kJoinSelectRequest>;
using clProtocolJoinSelectEndData = teProtocolEmptyData<nsNetType::kJoinSelectEnd>;

// A payload carried as bytes the link does not look into.
template <std::uint32_t Type, std::size_t Size> struct teProtocolBytesData {
    static constexpr std::uint32_t kType = Type;
    static constexpr std::size_t kWireSize = Size;
    std::array<unsigned char, Size> bytes{};
    void write(unsigned char* p) const { std::memcpy(p, bytes.data(), Size); }
    void read(const unsigned char* p) { std::memcpy(bytes.data(), p, Size); }
};

// A NUL-terminated text, printed and echoed by its receiver.
using clProtocolTestData = teProtocolBytesData<nsNetType::kTest, 256>;
// The race link's packet.
using clProtocolRaceData = teProtocolBytesData<nsNetType::kRace, 1024>;
// A player card's 207-byte image.
using clProtocolJoinCardData = teProtocolBytesData<nsNetType::kJoinCard, 207>;

struct clProtocolStatusData {
    static constexpr std::uint32_t kType = nsNetType::kStatus;
    static constexpr std::size_t kWireSize = 8;
    static constexpr std::uint8_t kLife = 120;
    static constexpr std::uint8_t kLinkCheckFinished = 0x10;

    std::uint8_t life = 0;
    std::uint8_t group = 0;
    std::uint8_t id = 0;
    std::uint8_t totalMachine = 0;
    std::uint8_t allow = 0;
    std::uint8_t sessionFlags = 0;
    std::uint16_t linkTimer = 0xFFFF;

    void write(unsigned char* p) const;
    void read(const unsigned char* p);
    bool operator==(const clProtocolStatusData&) const = default;
};

struct clProtocolTimeSyncData {
    static constexpr std::uint32_t kType = nsNetType::kTimeSync;
    static constexpr std::size_t kWireSize = 28;

    std::uint8_t flag = 0;
    teBound<int, 2000, 2037, 2000, 2037> year;
    teBound<int, 1, 12, 1, 12> month;
    teBound<int, 1, 31, 1, 31> day;
    teBound<int, 0, 23, 0, 23> hour;
    teBound<int, 0, 59, 0, 59> minute;
    teBound<int, 0, 59, 0, 59> second;
    teBound<int, 0, 999, 0, 999> millisecond;
    double firstArrival = 0.0;
    double roundTrip = 0.0;

    void write(unsigned char* p) const;
    void read(const unsigned char* p);
};

struct clProtocolTitleSyncData {
    static constexpr std::uint32_t kType = nsNetType::kTitleSync;
    static constexpr std::size_t kWireSize = 4;
    std::int32_t demoLoopCount = 0;
    void write(unsigned char* p) const { nsLanFrame::put32(p, static_cast<std::uint32_t>(demoLoopCount)); }
    void read(const unsigned char* p) { demoLoopCount = static_cast<std::int32_t>(nsLanFrame::get32(p)); }
};

struct clProtocolTestModeData {
    static constexpr std::uint32_t kType = nsNetType::kTestMode;
    static constexpr std::size_t kWireSize = 3;
    std::uint8_t flag = 0;
    std::uint8_t id = 4;
    std::uint8_t winsAndRemains = 0;
    void write(unsigned char* p) const {
        p[0] = flag;
        p[1] = id;
        p[2] = winsAndRemains;
    }
    void read(const unsigned char* p) {
        flag = p[0];
        id = p[1];
        winsAndRemains = p[2];
    }
};

// The join record every linked cabinet publishes: its play and versus state,
// its race choices and, in the master's record, the selection right and the
// crown locks.
struct clProtocolGameData {
    static constexpr std::uint32_t kType = nsNetType::kGame;
    static constexpr std::size_t kWireSize = 40;
    // Bytes a receiver takes from the payload.
    static constexpr std::size_t kUsedSize = 38;

    // flags
    static constexpr std::uint8_t kDirty = 0x0F;
    static constexpr std::uint8_t kPlay = 0x10;
    static constexpr std::uint8_t kUnlink = 0x20;
    static constexpr std::uint8_t kJoinEnable = 0x40;
    // choice flags
    static constexpr std::uint8_t kNoRubberBand = 0x01;
    static constexpr std::uint8_t kNoJoin = 0x02;
    static constexpr std::uint8_t kContinue = 0x04;
    static constexpr std::uint8_t kDayTimeChosen = 0x08;
    static constexpr std::uint8_t kAreaChosen = 0x10;
    static constexpr std::uint8_t kRampChosen = 0x20;
    static constexpr std::uint8_t kContinueDecided = 0x40;

    using tdCabinet = teBound<unsigned char, 0, 4, 4, 4>;
    using tdMask = teBound<unsigned char, 0, 15, 0, 15>;
    using tdCount = teBound<int, 0, 2147483647, 0, 2147483647>;

    std::uint8_t flags = kUnlink;
    tdMask playFlag;
    std::uint16_t joinState = 0;
    std::uint16_t joinStateSync = 0;
    teBound<unsigned char, 0, 255, 255, 255> priority;
    tdCount raceRandom;
    teBound<signed char, 0, 99, 0, 99> pickRandom;
    teBound<unsigned char, 0, 255, 0, 255> bgm;
    teBound<signed char, 0, 15, 0, 15> distBonus;
    std::uint8_t dayTime = 0; // bit 0
    teBound<signed char, 0, 5, 0, 5> area;
    teBound<signed char, 0, 16, 0, 16> ramp;
    std::uint8_t choiceFlags = 0;
    teBound<signed char, 0, 99, 0, 99> winCount;
    tdCount targetSendCount;
    tdCount targetRecvCount;
    tdCabinet master;
    tdCabinet selectHolder;
    tdMask selectable;
    tdMask selectPending;
    std::array<tdCabinet, 6> crownLock{};

    bool has(std::uint8_t bit) const { return (flags & bit) != 0; }
    bool hasChoice(std::uint8_t bit) const { return (choiceFlags & bit) != 0; }
    void setFlag(std::uint8_t bit, bool on) { flags = on ? (flags | bit) : (flags & ~bit); }
    void setChoice(std::uint8_t bit, bool on) {
        choiceFlags = on ? (choiceFlags | bit) : (choiceFlags & ~bit);
    }
    // Play, join enable and unlink clear.
    bool isJoinable() const { return has(kPlay) && has(kJoinEnable) && !has(kUnlink); }

    void write(unsigned char* p) const;
    void read(const unsigned char* p);
};

struct clProtocolCrownLockListRequestData {
    static constexpr std::uint32_t kType = nsNetType::kCrownLockListRequest;
    static constexpr std::size_t kWireSize = 1;
    // 0..5 an area, 6 asks without locking.
    std::uint8_t area = 0;
    void write(unsigned char* p) const { p[0] = area; }
    void read(const unsigned char* p) { area = p[0]; }
};

struct clProtocolCrownUnlockData {
    static constexpr std::uint32_t kType = nsNetType::kCrownUnlock;
    static constexpr std::size_t kWireSize = 16;
    std::int32_t area = -1;
    clEffIdType id;
    void write(unsigned char* p) const;
    void read(const unsigned char* p);
};

struct clProtocolJoinRequestData {
    static constexpr std::uint32_t kType = nsNetType::kJoinRequest;
    static constexpr std::size_t kWireSize = 1;
    std::uint8_t members = 0;
    void write(unsigned char* p) const { p[0] = members; }
    void read(const unsigned char* p) { members = p[0]; }
};
