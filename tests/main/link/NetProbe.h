#pragma once
// White-box access to the link object for tests that set its latched state
// directly (the agreement rules, the receive checks) without a network.
#include "main/link/clNet.h"
#include "main/link/clNetPimpl.h"
#include "main/link/lan/clLanClient.h"
#include "main/link/lan/clLanSession.h"
#include "main/util/system/FileHelpers.h"

struct clNetProbe {
    static clNet::clPimpl& pimpl(clNet& net) { return *net.m_pimpl; }

    // Hands a frame to the receive path as the transport would: `udp` on the
    // multicast session, else on a server or a client session.
    static void receive(clNet& net, clLanBuffer& frame, bool udp, bool server) {
        clLanSession& session = *net.getClient()[udp ? clNet::kUdpSession : 0];
        clNet::stFrom from{&session, udp, server, frame.getAddress(), frame.getPort(), -1};
        clMutexLock lock(net.m_mutex);
        from.sender = net.senderId(from.address);
        net.handleFrame(from, frame);
    }

    static void updateGame(clNet& net) {
        clMutexLock lock(net.m_mutex);
        net.updateGame();
    }

    // The main thread's share of the target exchange.
    static void updateTarget(clNet& net) { net.updateTarget(); }

    // The link's I/O thread has seen the session to that cabinet connect.
    static bool peerConnected(clNet& net, int cabinet) {
        clMutexLock lock(net.m_mutex);
        return net.m_pimpl->peers[cabinet].connected != 0;
    }

    // Frames left before the status last heard from that address of the link network runs out
    // (kLife right after a status arrived, counted down by every update).
    static int statusLife(clNet& net, std::uint32_t address) {
        clMutexLock lock(net.m_mutex);
        return net.m_pimpl->liveStatus[address & 0xFF].life;
    }

    // How long a cabinet's stream must have been quiet before a newer one replaces it.
    static void setStreamQuiet(clNet& net, std::chrono::milliseconds quiet) {
        clMutexLock lock(net.m_mutex);
        net.m_pimpl->streamQuiet = quiet;
    }

    // The datagram sequence check for a sender address.
    static bool acceptSequence(clNet& net, std::uint32_t address, std::uint16_t sequence) {
        clMutexLock lock(net.m_mutex);
        return net.acceptSequence(address, sequence);
    }

    static void endSelection(clNet& net, int cabinet) {
        clMutexLock lock(net.m_mutex);
        net.endSelection(cabinet);
    }
};
