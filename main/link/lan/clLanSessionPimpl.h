#pragma once
// The inside of a LAN session, shared by the session and its controller.
// Everything named "I/O thread" below runs on the controller's I/O thread.
#include "main/link/lan/clLanBuffer.h"
#include "main/link/lan/clLanEndPoint.h"
#include "main/link/lan/clLanSession.h"

#include <boost/asio/deadline_timer.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/multicast.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/thread/mutex.hpp>

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

class clLanBasicSessionControler;
class clLanBasicSessionHandler;

class clLanSessionPimpl {
public:
    using tcp = boost::asio::ip::tcp;
    using udp = boost::asio::ip::udp;

    clLanSessionPimpl(clLanSession* owner, clLanBasicSessionControler& controler, int index);
    ~clLanSessionPimpl();

    bool isClient() const;
    bool isServer() const { return !isClient(); }

    // Caller's thread.
    bool connect();
    bool startUdp();
    bool stop();
    // Asks for a stop and gives the reason the stop step reports (null: the
    // owner's stop, not reported). False when a stop was under way already.
    bool requestStop(const char* reason);
    // A frame on this stream failed its checks; true when that closes it.
    bool addFault();
    bool write(const clLanBuffer& frame, bool withDestination, std::uint32_t address, std::uint16_t port);
    int writeCount();

    // Starts a server session on its connected stream (accept path on the
    // I/O thread, or start() on the caller's thread).
    bool startServer();
    // I/O thread, accept path: the stream socket that accepts, and taking
    // the peer's endpoint once accepted (false when the socket lost it).
    tcp::socket& streamSocket() { return m_stream; }
    bool takeRemoteEndPoint();
    void setIndex(int index) { m_index = index; }
    void giveHandler(clLanBasicSessionHandler* handler) { m_handler = handler; }

    clLanSession* const m_owner;
    clLanBasicSessionControler& m_controler;
    boost::asio::io_context& m_service;
    std::atomic<int> m_index;
    std::atomic<bool> m_udp{false};
    std::atomic<int> m_status{clLanSession::STOP};
    std::atomic<clLanBasicSessionHandler*> m_handler{nullptr};

    // Set while stopped, read by the I/O thread after a start is posted.
    boost::asio::ip::address_v4 m_connectAddress;
    std::uint16_t m_connectPort = 0;
    boost::asio::ip::address_v4 m_listenAddress;
    std::uint16_t m_listenPort = 0;
    boost::asio::ip::address_v4 m_joinAddress;

    // The stream's peer and the last datagram's source (written by the I/O
    // thread, read by callers).
    tcp::endpoint remoteEndPoint() const {
        boost::unique_lock<boost::mutex> lock(m_lock);
        return m_remote;
    }
    udp::endpoint sourceEndPoint() const {
        boost::unique_lock<boost::mutex> lock(m_lock);
        return m_source;
    }

private:
    void connectStep(std::uint32_t generation);
    void onConnect(std::uint32_t generation, const boost::system::error_code& ec);
    void datagramStartStep(std::uint32_t generation);
    void readLength(std::uint32_t generation);
    void onLength(std::uint32_t generation, const boost::system::error_code& ec, std::size_t n);
    void onBody(std::uint32_t generation, const boost::system::error_code& ec, std::size_t n);
    void readDatagram(std::uint32_t generation);
    void onDatagram(std::uint32_t generation, const boost::system::error_code& ec, std::size_t n);
    void deliver();
    void sendNext();
    void onWritten(std::uint32_t generation, const boost::system::error_code& ec);
    void armIoTimer(boost::posix_time::time_duration length, const char* reason);
    void armReceiveTimer();
    // Writes one line about the peer when the controller's limiter lets it;
    // true when it was written (so that a dump may follow).
    bool report(const char* reason, std::uint32_t sender, const std::string& detail);
    std::uint32_t peerAddress() const;
    void cancelIoTimer();
    void stopStep();
    void closeSockets();
    bool isCurrent(std::uint32_t generation) const { return generation == m_generation.load(); }
    bool beginRun(int fromStatus, int toStatus);

    tcp::socket m_stream;
    udp::socket m_datagram;
    udp::endpoint m_from; // I/O thread: where the datagram being received comes from
    boost::asio::deadline_timer m_ioTimer;
    std::uint32_t m_ioArm = 0;
    std::uint32_t m_received = 0;
    std::atomic<int> m_faults{0};               // faults of the current run
    std::atomic<const char*> m_reason{nullptr}; // why the pending stop was asked for
    std::array<unsigned char, nsLanFrame::kAreaSize> m_area{};
    boost::asio::deadline_timer m_sendTimer;
    std::uint32_t m_sendArm = 0;
    bool m_sending = false;
    // Each start begins a new generation; completions of an earlier one are ignored.
    std::atomic<std::uint32_t> m_generation{0};

    mutable boost::mutex m_lock; // the send queue, its indices, the frame counter and the endpoints
    tcp::endpoint m_remote;
    udp::endpoint m_source;
    std::uint32_t m_counter = 0;
    std::uint32_t m_writeIndex = 0;
    std::uint32_t m_readIndex = 0;
    std::array<std::array<unsigned char, nsLanFrame::kAreaSize>, clLanSession::kQueueSlots> m_queue{};
};
