// Join cards and race packets.
#include "main/link/clNet.h"

#include "main/link/clNetPimpl.h"
#include "main/link/lan/clLanSession.h"
#include "main/util/system/FileHelpers.h"

#include <algorithm>
#include <cstring>

void clNet::sendJoinCard(const clK3V9Card& card) {
    clMutexLock lock(m_mutex);
    const int own = m_pimpl->pcbId.get();
    m_pimpl->cards[own] = card;
    m_pimpl->cardNew[own] = 1;
}

const clK3V9Card& clNet::getJoinCard(int j) const {
    clPimpl& p = *m_pimpl;
    j = std::clamp(j, 0, kCabinets - 1);
    if (j != p.pcbId.get()) {
        bool damaged = false;
        {
            clMutexLock lock(m_mutex);
            if (p.cardNew[j] != 0) {
                p.cardNew[j] = 0;
                p.cards[j].assign(reinterpret_cast<const char*>(p.cardImages[j].data()));
                if (!p.cards[j]) {
                    // An image that fails its checks is nobody's card.
                    p.cards[j] = clK3V9Card();
                    damaged = true;
                }
            }
        }
        if (damaged)
            const_cast<clNet*>(this)->logLine("[net] CARD FROM " + std::to_string(j) + " DAMAGED");
    }
    return p.cards[j];
}

unsigned char* clNet::getSendRacePacket() {
    return m_pimpl->raceMessage.payload();
}

bool clNet::sendRacePacket() {
    clLanSession& udp = getUdp();
    if (!udp.isRun())
        return false;
    return udp.write(m_pimpl->raceMessage);
}

void clNet::receiveRacePacket() {
    clMutexLock lock(m_mutex);
    m_pimpl->raceLatched = m_pimpl->raceReceive;
}

const unsigned char* clNet::getReceiveRacePacket(int j) const {
    return m_pimpl->raceLatched[static_cast<std::size_t>(std::clamp(j, 0, kCabinets - 1))].data();
}

void clNet::receiveJoinCard(const stFrom& from, const clLanBuffer& frame) {
    clPimpl& p = *m_pimpl;
    if (!from.server || from.sender == p.pcbId.get())
        return;
    std::memcpy(p.cardImages[from.sender].data(), frame.payload(), clK3V9Card::kImageSize);
    p.cardNew[from.sender] = 1;
}
