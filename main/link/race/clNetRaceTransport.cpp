#include "main/link/race/clNetRaceTransport.h"

#include "main/link/clNet.h"

#include <algorithm>
#include <cstring>

using Vorq::CLinx;
using Vorq::SLxPacket;

static_assert(SLxPacket::BYTES <= static_cast<std::size_t>(clNet::kRacePacketSize),
              "the race packet must fit the link's race message");

clNetRaceTransport::clNetRaceTransport(clNet& net) : m_net(net) {
    CLinx::nSelfPcbId = std::clamp(net.getPcbId(), 0, clNet::kCabinets - 1);
    // The payload's tail past the packet stays zero.
    std::memset(m_net.getSendRacePacket(), 0, clNet::kRacePacketSize);
    m_net.receiveRacePacket();
    for (int id = 0; id < clNet::kCabinets; ++id)
        std::memcpy(m_seen[id].data(), m_net.getReceiveRacePacket(id), SLxPacket::BYTES);
    CLinx::SetTransport(this);
}

clNetRaceTransport::~clNetRaceTransport() {
    if (CLinx::pTransport == this)
        CLinx::SetTransport(nullptr);
}

void clNetRaceTransport::Send(const std::uint8_t* bytes, std::size_t len) {
    if (bytes == nullptr || len > SLxPacket::BYTES) {
        ++m_lost;
        return;
    }
    unsigned char* payload = m_net.getSendRacePacket();
    std::memcpy(payload, bytes, len);
    std::memset(payload + len, 0, clNet::kRacePacketSize - len);
    if (!m_net.sendRacePacket())
        ++m_lost;
}

void clNetRaceTransport::Receive() {
    m_net.receiveRacePacket();
    for (int k = 0; k < CLinx::nLxNum && k < 3; ++k) {
        const int id = CLinx::LxPcb[k].nPcbId;
        if (id < 0 || id >= clNet::kCabinets)
            continue;
        const unsigned char* packet = m_net.getReceiveRacePacket(id);
        if (std::memcmp(m_seen[id].data(), packet, SLxPacket::BYTES) == 0)
            continue;
        std::memcpy(m_seen[id].data(), packet, SLxPacket::BYTES);
        CLinx::Deliver(id, packet, SLxPacket::BYTES);
    }
}
