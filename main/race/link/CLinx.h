#pragma once

#include "main/race/link/SLxPacket.h"

#include <cstddef>
#include <cstdint>

namespace Vorq {

// One linked cabinet as the race sees it: its id and the last sound packet it sent.
class CLxPcb {
public:
    void Init(int pcbId);
    // a zero-cleared packet until one has arrived
    const SLxPacket& GetRecv() const { return Recv; }

    int32_t nPcbId = 0;
    bool bRecv = false;  // a sound packet has been latched
    SLxPacket Recv = {}; // the latched packet
    uint8_t Raw[SLxPacket::BYTES] = {};
    size_t nRawLen = 0; // bytes delivered since the last latch, 0 for none
    uint32_t nRejected = 0;
};

// Where the race packet goes out: the cabinet link's transport. Without one the packet is
// only prepared.
class ILxTransport {
public:
    virtual ~ILxTransport() = default;
    virtual void Send(const uint8_t* bytes, size_t len) = 0;
    // Called at the start of every ReqRecv: hand what arrived since the last frame to Deliver.
    virtual void Receive() {}
};

// The race link between cabinets, all static. The transport hands in what arrives with
// Deliver; ReqRecv latches it once per frame, so a frame sees one consistent set of packets.
class CLinx {
public:
    static void Init(int playerNo, int rivalNum, const int32_t* pcbAry, const int32_t* noAry);
    static void End();
    static bool CheckAck();
    static void ReqRecv();
    static void DriveAck() {}
    static void Compensate() {}
    static SLxPacket& GetSend() { return Send; }
    static void PrepSend();
    static void ReqSend();

    // From the transport: one packet's bytes from cabinet pcbId. False when no linked cabinet
    // of this race has that id or the length is wrong; the bytes are checked when latched.
    static bool Deliver(int pcbId, const uint8_t* bytes, size_t len);
    static void SetTransport(ILxTransport* transport) { pTransport = transport; }

    // linked cabinets in this race besides this one (0 without a link)
    static inline int32_t nLxNum = 0;
    // traffic slots each cabinet simulates, by the number of other linked cabinets
    static constexpr const int32_t (&nLxOtherNumPerPcb_Tbl)[4] = kLxOtherNumPerPcb;
    static inline int32_t nSelfPcbId = 0;
    static inline int32_t nLxPacketOtherNum = 12;
    static inline int32_t nPlayerNo = 0;
    static inline int32_t nNoAry[3] = {};
    static inline uint32_t nCnt = 0;
    static inline CLxPcb LxPcb[3];
    static inline SLxPacketOther* pLxPacketOtherAry[3] = {};
    static inline SLxPacket Send = {};
    static inline uint8_t SendBuf[SLxPacket::BYTES] = {};
    static inline ILxTransport* pTransport = nullptr;
};

} // namespace Vorq
