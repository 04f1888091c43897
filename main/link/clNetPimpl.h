#pragma once
// The link object's state. Fields marked "LAN" are written by the I/O
// threads; every access to them holds the link mutex. The latched copies are
// the main thread's.
#include "main/card/clK3V9Card.h"
#include "main/link/clNet.h"
#include "main/link/clProtocolData.h"
#include "main/link/lan/clLanClient.h"
#include "main/link/lan/clLanLogLimiter.h"
#include "main/link/lan/clLanServer.h"
#include "main/util/text/clLog.h"
#include "main/util/text/teBound.h"

#include <boost/thread/mutex.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

struct clNet::clPimpl {
    static constexpr std::uint32_t kNoAddress = 0xFFFFFFFFu;
    // Peers that misbehave: a stream closed after this many frames failing
    // their checks, or after this long without a frame (the peers' acks come
    // twice a second), and at most this many streams from one address.
    static constexpr int kStreamFaultLimit = 4;
    static constexpr int kStreamIdleMilliseconds = 10000;
    static constexpr int kStreamsPerAddress = 2;
    // A cabinet's stream that carried no frame for this long may be replaced
    // by a newer one from the same cabinet.
    static constexpr int kStreamQuietMilliseconds = 2000;
    // Datagram sequence numbers: how far back a late one is still taken once,
    // and how many in a row from far back mean that the sender started over.
    static constexpr int kSequenceWindow = 64;
    static constexpr int kSequenceRestart = 3;
    static constexpr int kStatusEntries = 256;
    static constexpr int kFramesPerStatus = 30;
    static constexpr int kMaxBeatMisses = 5;

    using tdFlag = teBound<unsigned char, 0, 1, 0, 1>;
    using tdMask = teBound<unsigned char, 0, 15, 0, 15>;
    using tdCabinet = teBound<unsigned char, 0, 4, 4, 4>;

    struct stPeer {
        std::uint32_t address = kNoAddress;
        tdFlag connected;                                  // LAN
        teBound<unsigned char, 0, 100, 0, 100> beatMisses; // LAN
    };

    // The last datagram sequence numbers taken from one address.
    struct stSequence {
        bool known = false;
        std::uint16_t highest = 0;
        std::uint64_t seen = 0; // bit b: highest - b was taken
        std::uint16_t farLast = 0;
        int farRun = 0; // far-behind numbers in a row, each after the one before
    };

    struct stTestModeSetting {
        std::uint8_t newFlag = 1;
        tdCabinet id;
        std::uint8_t winsAndRemains = 0;
    };

    clPimpl();

    // Interface and identity.
    std::uint8_t interfaceValue = 0;
    std::uint32_t address = 0;
    std::uint32_t mask = 0;
    bool linkDetect = false;
    teBound<unsigned char, 0, 3, 0, 3> pcbId;
    teBound<unsigned char, 0, 255, 0, 255> group;
    teBound<unsigned char, 0, 4, 0, 4> totalMachine;

    // Made with the link object and ended first when it goes (their I/O
    // threads call the link object).
    std::unique_ptr<clLanClient> client;
    std::unique_ptr<clLanServer> server;
    bool closing = false; // the link object is being destroyed: events are ignored

    int frameCounter = 0;
    // The status this cabinet sends (life, allow mask, session flags and link timer live here).
    clProtocolStatusData ownStatus;
    clProtocol<clProtocolStatusData> ownStatusMessage;
    std::array<clProtocolStatusData, kStatusEntries> liveStatus{};    // LAN
    std::array<clProtocolStatusData, kStatusEntries> latchedStatus{}; // life refreshed by LAN beats
    std::array<clProtocolStatusData, clNet::kCabinets> found{};
    std::array<std::uint32_t, clNet::kCabinets> foundAddress{};
    std::uint8_t reportedConflicts = 0;
    std::array<stPeer, clNet::kCabinets> peers{};
    // The server session each cabinet's stream arrived on (LAN): one per
    // cabinet, a newer stream from the same cabinet replaces the older.
    std::array<clLanSession*, clNet::kCabinets> serverSession{};
    std::array<std::chrono::steady_clock::time_point, clNet::kCabinets> serverHeard{}; // its last frame
    std::chrono::milliseconds streamQuiet{kStreamQuietMilliseconds};
    std::array<stSequence, kStatusEntries> sequences{}; // LAN, by last address octet
    teBound<int, 0, 4, 0, 4> connectCount;
    teBound<int, 0, 15, 0, 15> connectFlags;
    std::array<tdFlag, clNet::kCabinets> runFlags{};

    stTestModeSetting heldSetting; // LAN
    stTestModeSetting latchedSetting;
    clProtocolTimeSyncData receivedTime; // LAN
    clProtocolTimeSyncData latchedTime;
    teBound<int, 0, 2, 0, 2> titleSync;          // LAN
    teBound<int, 0, 255, 12, 255> demoLoopCount; // LAN

    clProtocolGameData ownGame; // LAN and main, always under the mutex
    clProtocol<clProtocolGameData> ownGameMessage;
    std::array<clProtocolGameData, clNet::kCabinets> receivedGame{}; // LAN
    std::array<clProtocolGameData, clNet::kCabinets> latchedGame{};
    tdMask receivedJoinRequest; // LAN
    tdMask latchedJoinRequest;
    std::array<teBound<unsigned char, 0, 3, 0, 3>, clNet::kCabinets> joinList{};
    teBound<unsigned char, 0, 4, 0, 4> joinCount;

    std::array<std::array<unsigned char, clK3V9Card::kImageSize>, clNet::kCabinets> cardImages{}; // LAN
    std::array<tdFlag, clNet::kCabinets> cardNew{};                                               // LAN
    std::array<clK3V9Card, clNet::kCabinets> cards;

    clProtocol<clProtocolRaceData> raceMessage;
    std::array<std::array<unsigned char, clNet::kRacePacketSize>, clNet::kCabinets> raceReceive{}; // LAN
    std::array<std::array<unsigned char, clNet::kRacePacketSize>, clNet::kCabinets> raceLatched{};

    tdFlag crownAnswer; // LAN
    // Crown holders announced by other cabinets, handed to the target store by
    // the next update on the main thread.
    std::vector<std::pair<int, clEffIdType>> crownHolders; // LAN

    // The application log; lines from the I/O threads and the main thread
    // are written whole under their own lock.
    boost::mutex logMutex;
    clLog log;
    clLanLogLimiter logLimiter;
};

// Where a received frame came from.
struct clNet::stFrom {
    clLanSession* session;
    bool udp;
    bool server;
    std::uint32_t address;
    std::uint16_t port;
    int sender; // the cabinet id of the address, -1 when it is none
};
