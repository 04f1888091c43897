#include "main/race/link/CLinx.h"

#include "main/race/sys/VorqMessage.h"

#include <algorithm>
#include <cstring>

namespace Vorq {

void CLxPcb::Init(int pcbId) {
    nPcbId = pcbId;
    bRecv = false;
    Recv.Clear();
    nRawLen = 0;
    nRejected = 0;
}

void CLinx::Init(int playerNo, int rivalNum, const int32_t* pcbAry, const int32_t* noAry) {
    nLxNum = std::clamp(rivalNum, 0, 3);
    nPlayerNo = playerNo;
    nCnt = 0;
    nLxPacketOtherNum = nLxOtherNumPerPcb_Tbl[nLxNum];
    for (int k = 0; k < 3; ++k) {
        // cabinet ids outside 0..3 cannot be linked; such an entry is left out
        const int id = (k < nLxNum && pcbAry != nullptr) ? pcbAry[k] : -1;
        LxPcb[k].Init(id);
        nNoAry[k] = (k < nLxNum && noAry != nullptr) ? noAry[k] : 0;
        pLxPacketOtherAry[k] = LxPcb[k].Recv.OtherAry;
    }
    for (int k = 0; k < nLxNum; ++k)
        if (LxPcb[k].nPcbId < 0 || LxPcb[k].nPcbId > 3 || LxPcb[k].nPcbId == nSelfPcbId) {
            ErrPrint(" CLinx : cabinet id %d cannot be linked\n", LxPcb[k].nPcbId);
            LxPcb[k].nPcbId = -1;
        }
    Send.Clear();
    Send.nPcbId = nSelfPcbId;
}

void CLinx::End() {
    nLxNum = 0;
    for (CLxPcb& p : LxPcb)
        p.Init(-1);
}

bool CLinx::CheckAck() {
    for (int k = 0; k < nLxNum; ++k)
        if (!LxPcb[k].bRecv)
            return false;
    return true;
}

bool CLinx::Deliver(int pcbId, const uint8_t* bytes, size_t len) {
    if (bytes == nullptr || len != SLxPacket::BYTES)
        return false;
    for (int k = 0; k < nLxNum; ++k)
        if (LxPcb[k].nPcbId >= 0 && LxPcb[k].nPcbId == pcbId) {
            std::memcpy(LxPcb[k].Raw, bytes, len);
            LxPcb[k].nRawLen = len;
            return true;
        }
    return false;
}

void CLinx::ReqRecv() {
    for (int k = 0; k < nLxNum; ++k) {
        CLxPcb& p = LxPcb[k];
        if (p.nRawLen == 0)
            continue;
        SLxPacket packet;
        // a packet must be sound and come from the cabinet it claims to be
        if (SLxPacket::Decode(p.Raw, p.nRawLen, &packet) && packet.nPcbId == p.nPcbId) {
            p.Recv = packet;
            p.bRecv = true;
        } else {
            ++p.nRejected;
            ErrPrint(" CLinx : packet from cabinet %d refused\n", p.nPcbId);
        }
        p.nRawLen = 0;
    }
}

void CLinx::PrepSend() {
    Send.nPcbId = nSelfPcbId;
    Send.nCnt = nCnt;
    Send.Encode(SendBuf);
}

void CLinx::ReqSend() {
    if (pTransport != nullptr)
        pTransport->Send(SendBuf, sizeof SendBuf);
}

} // namespace Vorq
