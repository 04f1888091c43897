#pragma once
// One channel of the cabinet link: a TCP stream to or from another cabinet, or
// the UDP multicast channel of the group. Made and owned by a controller,
// whose I/O thread does all its socket and timer work.
//
// Setters work only while the session is stopped (false otherwise). Writes
// stamp a copy of the frame into the session's send queue (64 slots, one
// always free) and return false when the frame was not queued: the queue is
// full, a UDP write has no destination, or the session is stopped or
// stopping (a stopped session would never send it).
#include "main/link/lan/clLanEndPoint.h"

#include <iosfwd>

class clLanBasicSessionControler;
class clLanBasicSessionHandler;
class clLanBuffer;
class clLanSessionPimpl;

class clLanSession {
public:
    enum { STOP = 0, STARTING = 1, RUN = 2, STOPPING = 3 };
    static constexpr int kQueueSlots = 64;

    clLanSession(clLanBasicSessionControler& controler, int index);
    ~clLanSession();
    clLanSession(const clLanSession&) = delete;
    clLanSession& operator=(const clLanSession&) = delete;

    bool setHandler(clLanBasicSessionHandler* handler);
    bool setConnectAddress(unsigned long address, unsigned short port);
    bool setConnectAddress(const clLanEndPoint& endPoint);
    bool setConnectAddress(const char* address, const char* port);
    bool setListenAddress(unsigned long address, unsigned short port);
    bool setListenAddress(const char* address, const char* port);
    bool setJoinAddress(unsigned long address);
    bool setJoinAddress(const char* address);

    // Client controller: connect(). Server controller: starts the session on
    // its already connected stream.
    bool start();
    // Client controller only: a TCP connection to the connect address.
    bool connect();
    // Client controller only: the datagram channel (bind the listen address,
    // join the group when it is a multicast address).
    bool startUdp();
    // Requests a stop; always true.
    bool stop();
    // The handler found a frame of this stream failing its checks. Counts
    // towards the controller's fault limit; true when the session is closed
    // for it. Datagram sessions count nothing (their senders are not bound to
    // them).
    bool addFault();

    // A stream carries the destination in the header only; a UDP session
    // sends to it (write(frame) sends to the connect address).
    bool write(const clLanBuffer& frame);
    bool write(const clLanEndPoint& to, const clLanBuffer& frame);
    bool write(unsigned long address, unsigned short port, const clLanBuffer& frame);
    bool write(const char* address, const char* port, const clLanBuffer& frame);

    clLanEndPoint getConnectAddress() const;
    clLanEndPoint getRemoteEndPoint() const;
    int getIndex() const;
    int getStatus() const;
    bool isRun() const { return getStatus() == RUN; }
    bool isStop() const { return getStatus() == STOP; }
    bool isUdp() const;
    bool isClient() const;
    bool isServer() const;
    // Frames in the send queue, the one being written included.
    int getWriteCount();

    clLanSessionPimpl& pimpl() { return *m_pimpl; }
    const clLanSessionPimpl& pimpl() const { return *m_pimpl; }

private:
    clLanSessionPimpl* m_pimpl;
};

// "[lan] client session <index> <address> <port> " for a client controller's
// session; "[lan] server session <index> <address>:<port> " for a server's.
std::ostream& operator<<(std::ostream& os, const clLanSessionPimpl& session);
std::ostream& operator<<(std::ostream& os, const clLanSession& session);
