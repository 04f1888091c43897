#pragma once
// A fixed set of LAN sessions, the one I/O thread that does all their network
// work, and a one-second timer. A server listens on a TCP port and hands each
// accepted connection to a free session; a client's sessions connect out or
// open the multicast channel, and it queues a beat frame once a second on its
// session 4.
//
// start() begins a run on a new I/O thread; stop() asks it to end (closing
// the listening socket and stopping every session, connecting ones included)
// and returns at once. An error on the I/O thread ends the run and leaves the
// controller failed: its setters, start() and stop() refuse from then on.
#include <chrono>
#include <iosfwd>
#include <memory>

namespace boost::asio {
class io_context;
}

class clLanBasicSessionHandler;
class clLanLogLimiter;
class clLanSession;

class clLanBasicSessionControler {
public:
    enum TYPE { CLIENT = 0, SERVER = 1 };
    enum { STOP = 0, RUN = 2, STOPPING = 3, FAILED = 4 };

    clLanBasicSessionControler(TYPE type, int count);
    // Stops the run and waits for its thread (a bounded wait: a failed run
    // has already ended, a run that does not end in time is interrupted),
    // then deletes the sessions.
    ~clLanBasicSessionControler();
    clLanBasicSessionControler(const clLanBasicSessionControler&) = delete;
    clLanBasicSessionControler& operator=(const clLanBasicSessionControler&) = delete;

    bool start();
    bool stop();
    bool isRun() const;
    bool isStop() const;
    int getStatus() const;
    bool setHandler(clLanBasicSessionHandler* handler);
    // Where a server listens (host-order address).
    bool setListenAddress(unsigned long address, unsigned short port);
    bool setListenAddress(const char* address, const char* port);

    // Limits on misbehaving peers, each taking effect from the next read or
    // accept (they may be changed while running). By default the transport
    // sets none beyond its fixed time-outs; the link object sets its own.
    //
    // How long a stream read may wait for the peer (180 s by default).
    void setReceiveTimeout(std::chrono::milliseconds timeout);
    std::chrono::milliseconds getReceiveTimeout() const;
    // Faults (frames failing their checks, reported by the transport or by
    // the handler through clLanSession::addFault) after which a stream
    // session is closed; 0, the default, closes none.
    void setFaultLimit(int faults);
    int getFaultLimit() const;
    // Server: streams accepted from one peer address at a time; one more is
    // refused. 0, the default, bounds only by the session count.
    void setSessionsPerAddress(int sessions);
    int getSessionsPerAddress() const;
    // Where the transport's lines about peers are held to a bounded rate.
    clLanLogLimiter& logLimiter();

    // The session at an index below the count; null for any other index.
    clLanSession* operator[](int index);
    boost::asio::io_context& getService();
    TYPE getType() const { return m_type; }
    int getCount() const { return m_count; }

    // I/O thread: a session's stop step hands it back (busy list to free
    // list); a server whose every session was busy listens again.
    void close(clLanSession* session);
    // I/O thread: a session in use (free list to busy list).
    void start(clLanSession* session);

    // "[lan] server" or "[lan] client".
    std::ostream& operator<<(std::ostream& os) const;

private:
    struct stImpl;
    void run();
    void armBeat();
    void onBeat();
    void openAcceptor();
    void startAccept();
    void onAccept(clLanSession* session, bool ok, bool aborted);
    void stopStep();

    const TYPE m_type;
    const int m_count;
    std::unique_ptr<stImpl> m_impl;
};

std::ostream& operator<<(std::ostream& os, const clLanBasicSessionControler& controler);
