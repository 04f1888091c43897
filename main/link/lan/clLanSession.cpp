#include "main/link/lan/clLanSession.h"

#include "main/link/lan/clLanBasicSessionControler.h"
#include "main/link/lan/clLanBasicSessionHandler.h"
#include "main/link/lan/clLanLogLimiter.h"
#include "main/link/lan/clLanSessionPimpl.h"

#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string_view>

namespace {

constexpr long kConnectSeconds = 30;
constexpr long kSendSeconds = 30;

// Why a read ended with an error; null when the socket was closed here.
const char* readFailure(const boost::system::error_code& ec) {
    if (ec == boost::asio::error::operation_aborted || ec == boost::asio::error::bad_descriptor)
        return nullptr;
    if (ec == boost::asio::error::eof || ec == boost::asio::error::connection_reset)
        return "closed by the peer";
    return "read failed";
}

void emptyHeader(unsigned char* bytes) {
    std::memset(bytes, 0, nsLanFrame::kHeaderSize);
    nsLanFrame::put16(bytes + nsLanFrame::kOffInvertedSum, 0xFFFF);
}

bool parsePort(const char* text, std::uint16_t& port) {
    if (text == nullptr)
        return false;
    const std::string_view s(text);
    unsigned long value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty() || value > 0xFFFF)
        return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

bool parseAddress(const char* text, boost::asio::ip::address_v4& address) {
    if (text == nullptr)
        return false;
    boost::system::error_code ec;
    const auto parsed = boost::asio::ip::make_address_v4(text, ec);
    if (ec)
        return false;
    address = parsed;
    return true;
}

boost::asio::ip::address_v4 hostAddress(unsigned long address) {
    return boost::asio::ip::address_v4(static_cast<std::uint32_t>(address));
}

} // namespace

// ---------------------------------------------------------------- pimpl

clLanSessionPimpl::clLanSessionPimpl(clLanSession* owner, clLanBasicSessionControler& controler, int index)
    : m_owner(owner), m_controler(controler), m_service(controler.getService()), m_index(index),
      m_stream(m_service), m_datagram(m_service), m_ioTimer(m_service), m_sendTimer(m_service) {
    emptyHeader(m_area.data());
    for (auto& slot : m_queue)
        emptyHeader(slot.data());
}

clLanSessionPimpl::~clLanSessionPimpl() {
    boost::system::error_code ec;
    m_ioTimer.cancel(ec);
    m_sendTimer.cancel(ec);
    m_stream.close(ec);
    m_datagram.close(ec);
}

bool clLanSessionPimpl::isClient() const {
    return m_controler.getType() == clLanBasicSessionControler::CLIENT;
}

bool clLanSessionPimpl::beginRun(int fromStatus, int toStatus) {
    int expected = fromStatus;
    return m_status.compare_exchange_strong(expected, toStatus);
}

bool clLanSessionPimpl::connect() {
    if (!isClient() || !m_controler.isRun() || !beginRun(clLanSession::STOP, clLanSession::STARTING))
        return false;
    m_udp = false;
    m_faults = 0;
    m_reason = nullptr;
    {
        boost::unique_lock<boost::mutex> lock(m_lock);
        m_writeIndex = m_readIndex = 0;
        m_remote = tcp::endpoint(m_connectAddress, m_connectPort);
        m_source = udp::endpoint(boost::asio::ip::address_v4::any(), 0);
    }
    const std::uint32_t generation = ++m_generation;
    boost::asio::post(m_service, [this, generation] { connectStep(generation); });
    return true;
}

bool clLanSessionPimpl::startUdp() {
    if (!isClient() || !m_controler.isRun() || !beginRun(clLanSession::STOP, clLanSession::STARTING))
        return false;
    m_udp = true;
    m_faults = 0;
    m_reason = nullptr;
    {
        boost::unique_lock<boost::mutex> lock(m_lock);
        m_writeIndex = m_readIndex = 0;
        m_remote = tcp::endpoint(boost::asio::ip::address_v4::any(), 0);
        m_source = udp::endpoint(boost::asio::ip::address_v4::any(), 0);
    }
    const std::uint32_t generation = ++m_generation;
    boost::asio::post(m_service, [this, generation] { datagramStartStep(generation); });
    return true;
}

bool clLanSessionPimpl::startServer() {
    if (!m_controler.isRun() || !beginRun(clLanSession::STOP, clLanSession::RUN))
        return false;
    m_udp = false;
    m_faults = 0;
    m_reason = nullptr;
    {
        boost::unique_lock<boost::mutex> lock(m_lock);
        m_writeIndex = m_readIndex = 0;
        m_source = udp::endpoint(boost::asio::ip::address_v4::any(), 0);
    }
    const std::uint32_t generation = ++m_generation;
    boost::asio::post(m_service, [this, generation] {
        if (!isCurrent(generation))
            return;
        m_sending = false;
        m_received = 0;
        readLength(generation);
    });
    if (clLanBasicSessionHandler* handler = m_handler.load())
        handler->connect(*m_owner);
    return true;
}

bool clLanSessionPimpl::takeRemoteEndPoint() {
    boost::system::error_code ec;
    const tcp::endpoint peer = m_stream.remote_endpoint(ec);
    if (ec)
        return false;
    boost::unique_lock<boost::mutex> lock(m_lock);
    m_remote = peer;
    return true;
}

bool clLanSessionPimpl::stop() {
    requestStop(nullptr);
    return true;
}

bool clLanSessionPimpl::requestStop(const char* reason) {
    int status = m_status.load();
    do {
        if (status == clLanSession::STOP || status == clLanSession::STOPPING)
            return false;
    } while (!m_status.compare_exchange_weak(status, clLanSession::STOPPING));
    m_reason = reason;
    boost::asio::post(m_service, [this] { stopStep(); });
    return true;
}

bool clLanSessionPimpl::addFault() {
    const int faults = ++m_faults;
    const int limit = m_controler.getFaultLimit();
    if (m_udp.load() || limit <= 0 || faults < limit)
        return false;
    return requestStop("too many frames failing their checks");
}

std::uint32_t clLanSessionPimpl::peerAddress() const {
    if (m_udp.load()) {
        const auto source = sourceEndPoint();
        return source.address().is_v4() ? source.address().to_v4().to_uint() : 0;
    }
    const auto remote = remoteEndPoint();
    return remote.address().is_v4() ? remote.address().to_v4().to_uint() : 0;
}

bool clLanSessionPimpl::report(const char* reason, std::uint32_t sender, const std::string& detail) {
    std::uint64_t held = 0;
    if (!m_controler.logLimiter().admit(reason, sender, held))
        return false;
    std::clog << *this << reason << detail << clLanLogLimiter::heldNote(held) << std::endl;
    return true;
}

bool clLanSessionPimpl::write(const clLanBuffer& frame, bool withDestination, std::uint32_t address,
                              std::uint16_t port) {
    if (m_udp && !withDestination)
        return false;
    const int status = m_status.load();
    if (status == clLanSession::STOP || status == clLanSession::STOPPING)
        return false;
    if (frame.capacity() < nsLanFrame::kHeaderSize)
        return false;
    const std::size_t length = frame.getLength();
    if (length < nsLanFrame::kHeaderSize || length > frame.capacity())
        return false;
    const std::size_t n = std::min(length, nsLanFrame::kSendLimit);
    {
        boost::unique_lock<boost::mutex> lock(m_lock);
        const std::uint32_t next = (m_writeIndex + 1) % clLanSession::kQueueSlots;
        if (next == m_readIndex)
            return false;
        unsigned char* slot = m_queue[m_writeIndex].data();
        std::memcpy(slot, frame.data(), n);
        clLanBuffer copy(slot, nsLanFrame::kAreaSize);
        copy.setLength(static_cast<std::uint16_t>(n));
        copy.setAddress(withDestination ? address : 0);
        copy.setPort(withDestination ? port : 0);
        ++m_counter;
        copy.setSequence(static_cast<std::uint16_t>(m_counter));
        copy.setHopCount(static_cast<std::uint16_t>(copy.getHopCount() + 1));
        const std::uint16_t sum = nsLanFrame::sum(slot, n);
        copy.setSum(sum);
        copy.setInvertedSum(static_cast<std::uint16_t>(~sum));
        m_writeIndex = next;
    }
    boost::asio::post(m_service, [this] { sendNext(); });
    return true;
}

int clLanSessionPimpl::writeCount() {
    boost::unique_lock<boost::mutex> lock(m_lock);
    return static_cast<int>((m_writeIndex + clLanSession::kQueueSlots - m_readIndex) %
                            clLanSession::kQueueSlots);
}

// ---------------------------------------------------------------- I/O thread

void clLanSessionPimpl::armIoTimer(boost::posix_time::time_duration length, const char* reason) {
    const std::uint32_t arm = ++m_ioArm;
    m_ioTimer.expires_from_now(length);
    m_ioTimer.async_wait([this, arm, reason](const boost::system::error_code& ec) {
        if (ec || arm != m_ioArm)
            return;
        // The connect, the read or the write in progress completes with an error.
        requestStop(reason);
        boost::system::error_code ignored;
        m_stream.close(ignored);
    });
}

void clLanSessionPimpl::armReceiveTimer() {
    armIoTimer(boost::posix_time::milliseconds(m_controler.getReceiveTimeout().count()),
               "time-out: nothing received from the peer");
}

void clLanSessionPimpl::cancelIoTimer() {
    ++m_ioArm;
    boost::system::error_code ec;
    m_ioTimer.cancel(ec);
}

void clLanSessionPimpl::connectStep(std::uint32_t generation) {
    if (!isCurrent(generation))
        return;
    m_sending = false;
    m_received = 0;
    boost::system::error_code ec;
    if (!m_stream.is_open())
        m_stream.open(tcp::v4(), ec);
    if (ec) {
        boost::asio::post(m_service, [this, generation, ec] { onConnect(generation, ec); });
        return;
    }
    tcp::endpoint to;
    {
        boost::unique_lock<boost::mutex> lock(m_lock);
        to = m_remote;
    }
    m_stream.async_connect(
        to, [this, generation](const boost::system::error_code& e) { onConnect(generation, e); });
    armIoTimer(boost::posix_time::seconds(kConnectSeconds), "time-out: no answer to the connect");
}

void clLanSessionPimpl::onConnect(std::uint32_t generation, const boost::system::error_code& ec) {
    if (!isCurrent(generation))
        return;
    cancelIoTimer();
    if (ec || !m_controler.isRun()) {
        requestStop(!ec                                            ? nullptr
                    : ec == boost::asio::error::connection_refused ? "connect refused"
                    : ec == boost::asio::error::operation_aborted  ? nullptr
                                                                   : "connect failed");
        return;
    }
    if (!beginRun(clLanSession::STARTING, clLanSession::RUN))
        return; // a stop was asked for meanwhile; its stop step follows
    m_controler.start(m_owner);
    if (!takeRemoteEndPoint()) {
        stop();
        return;
    }
    readLength(generation);
    if (clLanBasicSessionHandler* handler = m_handler.load())
        handler->connect(*m_owner);
    sendNext();
}

void clLanSessionPimpl::datagramStartStep(std::uint32_t generation) {
    if (!isCurrent(generation) || m_status.load() != clLanSession::STARTING)
        return;
    m_sending = false;
    // The session runs once its socket is bound and in the group, so that
    // nothing sent to it after isRun() is lost. Failures here end the I/O
    // thread (the controller fails).
    m_datagram.open(udp::v4());
    m_datagram.set_option(boost::asio::socket_base::reuse_address(true));
    m_datagram.bind(udp::endpoint(m_listenAddress, m_listenPort));
    if (m_joinAddress.is_multicast())
        m_datagram.set_option(boost::asio::ip::multicast::join_group(m_joinAddress));
    if (!beginRun(clLanSession::STARTING, clLanSession::RUN))
        return; // a stop was asked for meanwhile; its stop step closes the socket
    readDatagram(generation);
    sendNext();
}

void clLanSessionPimpl::readLength(std::uint32_t generation) {
    if (m_status.load() != clLanSession::RUN)
        return;
    m_received = 0;
    armReceiveTimer();
    // Both bytes of the length word, however the stream splits them.
    boost::asio::async_read(m_stream, boost::asio::buffer(m_area.data(), 2),
                            [this, generation](const boost::system::error_code& ec, std::size_t n) {
                                onLength(generation, ec, n);
                            });
}

void clLanSessionPimpl::onLength(std::uint32_t generation, const boost::system::error_code& ec,
                                 std::size_t n) {
    if (!isCurrent(generation))
        return;
    cancelIoTimer();
    if (ec || n != 2) {
        requestStop(ec ? readFailure(ec) : "read failed");
        return;
    }
    const std::size_t length = nsLanFrame::get16(m_area.data());
    if (length < nsLanFrame::kStreamMinLength || length > nsLanFrame::kStreamMaxLength) {
        // The stream is out of step; only the next two bytes are tried, and a
        // peer that keeps doing this is closed.
        report("bad length word", peerAddress(), ": " + std::to_string(length) + " bytes is out of range");
        addFault();
        readLength(generation);
        return;
    }
    m_received = 2;
    armReceiveTimer();
    boost::asio::async_read(m_stream, boost::asio::buffer(m_area.data() + 2, length - 2),
                            [this, generation](const boost::system::error_code& e, std::size_t got) {
                                onBody(generation, e, got);
                            });
}

void clLanSessionPimpl::onBody(std::uint32_t generation, const boost::system::error_code& ec, std::size_t n) {
    if (!isCurrent(generation))
        return;
    cancelIoTimer();
    if (ec) {
        requestStop(readFailure(ec));
        return;
    }
    m_received += static_cast<std::uint32_t>(n);
    const std::size_t length = nsLanFrame::get16(m_area.data());
    clLanBuffer frame(m_area.data(), m_area.size());
    switch (nsLanFrame::checkStream(m_area.data(), length)) {
    case nsLanFrame::RECEIPT_OK: {
        const tcp::endpoint peer = remoteEndPoint();
        frame.setAddress(peer.address().is_v4() ? peer.address().to_v4().to_uint() : 0);
        frame.setPort(peer.port());
        deliver();
        break;
    }
    case nsLanFrame::RECEIPT_BAD_SUM:
        if (report("bad sum", peerAddress(), ": frame of " + std::to_string(length) + " bytes dropped")) {
            frame.operator<<(std::clog);
            std::clog << std::endl;
        }
        addFault();
        break;
    default:
        report("frame shorter than a header", peerAddress(),
               ": " + std::to_string(length) + " bytes dropped");
        addFault();
        break;
    }
    readLength(generation);
}

void clLanSessionPimpl::readDatagram(std::uint32_t generation) {
    if (m_status.load() != clLanSession::RUN)
        return;
    m_datagram.async_receive_from(boost::asio::buffer(m_area), m_from,
                                  [this, generation](const boost::system::error_code& ec, std::size_t n) {
                                      onDatagram(generation, ec, n);
                                  });
}

void clLanSessionPimpl::onDatagram(std::uint32_t generation, const boost::system::error_code& ec,
                                   std::size_t n) {
    if (!isCurrent(generation))
        return;
    if (ec) {
        requestStop(readFailure(ec));
        return;
    }
    {
        boost::unique_lock<boost::mutex> lock(m_lock);
        m_source = m_from;
    }
    clLanBuffer frame(m_area.data(), m_area.size());
    const std::uint32_t source = m_from.address().is_v4() ? m_from.address().to_v4().to_uint() : 0;
    // Drops name the datagram's source, not the group it was sent to.
    std::ostringstream from;
    const auto origin = [&]() -> std::string {
        from.str("");
        from << " from " << m_from.address().to_string() << ':' << m_from.port();
        return from.str();
    };
    const std::string size = std::to_string(n);
    switch (nsLanFrame::checkDatagram(m_area.data(), n)) {
    case nsLanFrame::RECEIPT_OK:
        frame.setAddress(source);
        frame.setPort(m_from.port());
        deliver();
        break;
    case nsLanFrame::RECEIPT_BAD_SUM:
        if (report("bad sum", source, origin() + ": datagram of " + size + " bytes dropped")) {
            frame.operator<<(std::clog);
            std::clog << std::endl;
        }
        break;
    case nsLanFrame::RECEIPT_SHORTER_THAN_HEADER:
        report("datagram shorter than a header", source, origin() + ": " + size + " bytes dropped");
        break;
    case nsLanFrame::RECEIPT_SHORTER_THAN_LENGTH:
        report("datagram shorter than its length", source,
               origin() + ": " + size + " bytes, length " + std::to_string(frame.getLength()) + ", dropped");
        break;
    case nsLanFrame::RECEIPT_LONGER_THAN_LENGTH:
        report("datagram longer than its length", source,
               origin() + ": " + size + " bytes, length " + std::to_string(frame.getLength()) + ", dropped");
        break;
    }
    readDatagram(generation);
}

void clLanSessionPimpl::deliver() {
    if (m_status.load() != clLanSession::RUN)
        return;
    clLanBuffer frame(m_area.data(), m_area.size());
    if (clLanBasicSessionHandler* handler = m_handler.load())
        handler->receive(*m_owner, frame);
}

void clLanSessionPimpl::sendNext() {
    if (m_sending || m_status.load() != clLanSession::RUN)
        return;
    unsigned char* slot;
    {
        boost::unique_lock<boost::mutex> lock(m_lock);
        if (m_readIndex == m_writeIndex)
            return;
        slot = m_queue[m_readIndex].data();
    }
    const std::size_t length = nsLanFrame::get16(slot);
    const std::uint32_t generation = m_generation.load();
    m_sending = true;
    if (m_udp.load()) {
        const udp::endpoint to(boost::asio::ip::address_v4(nsLanFrame::get32(slot + nsLanFrame::kOffAddress)),
                               nsLanFrame::get16(slot + nsLanFrame::kOffPort));
        m_datagram.async_send_to(boost::asio::buffer(slot, length), to,
                                 [this, generation](const boost::system::error_code& ec, std::size_t) {
                                     onWritten(generation, ec);
                                 });
        return;
    }
    const std::uint32_t arm = ++m_sendArm;
    m_sendTimer.expires_from_now(boost::posix_time::seconds(kSendSeconds));
    m_sendTimer.async_wait([this, arm](const boost::system::error_code& ec) {
        if (ec || arm != m_sendArm)
            return;
        requestStop("time-out: a write to the peer did not finish");
        boost::system::error_code ignored;
        m_stream.close(ignored);
    });
    boost::asio::async_write(
        m_stream, boost::asio::buffer(slot, length),
        [this, generation](const boost::system::error_code& ec, std::size_t) { onWritten(generation, ec); });
}

void clLanSessionPimpl::onWritten(std::uint32_t generation, const boost::system::error_code& ec) {
    if (!isCurrent(generation))
        return;
    m_sending = false;
    if (!m_udp.load()) {
        ++m_sendArm;
        boost::system::error_code ignored;
        m_sendTimer.cancel(ignored);
        if (ec) {
            // The frame stays queued; the next start discards it.
            requestStop(readFailure(ec) != nullptr ? "write failed" : nullptr);
            return;
        }
    }
    {
        boost::unique_lock<boost::mutex> lock(m_lock);
        m_readIndex = (m_readIndex + 1) % clLanSession::kQueueSlots;
    }
    sendNext();
}

void clLanSessionPimpl::closeSockets() {
    boost::system::error_code ec;
    m_stream.close(ec);
    m_datagram.close(ec);
}

void clLanSessionPimpl::stopStep() {
    if (const char* reason = m_reason.exchange(nullptr))
        report(reason, peerAddress(), ": session closed");
    m_status = clLanSession::STOP;
    cancelIoTimer();
    ++m_sendArm;
    boost::system::error_code ec;
    m_sendTimer.cancel(ec);
    closeSockets();
    m_controler.close(m_owner);
    if (clLanBasicSessionHandler* handler = m_handler.load())
        handler->disconnect(*m_owner, 0);
}

std::ostream& operator<<(std::ostream& os, const clLanSessionPimpl& session) {
    const auto printAddress = [&os](const boost::asio::ip::address& address) {
        if (address.is_v6())
            os << '[' << address.to_string() << ']';
        else
            os << address.to_string();
    };
    const int index = session.m_index.load();
    if (session.isClient()) {
        os << "[lan] client session " << index << ' ' << session.m_connectAddress.to_string() << ' '
           << session.m_connectPort << ' ';
        return os;
    }
    os << "[lan] server session " << index << ' ';
    if (session.m_udp.load()) {
        const auto source = session.sourceEndPoint();
        printAddress(source.address());
        os << ':' << source.port() << ' ';
    } else {
        const auto remote = session.remoteEndPoint();
        printAddress(remote.address());
        os << ':' << remote.port() << ' ';
    }
    return os;
}

// ---------------------------------------------------------------- public

clLanSession::clLanSession(clLanBasicSessionControler& controler, int index)
    : m_pimpl(new clLanSessionPimpl(this, controler, index)) {}

clLanSession::~clLanSession() {
    delete m_pimpl;
}

bool clLanSession::setHandler(clLanBasicSessionHandler* handler) {
    if (!isStop())
        return false;
    m_pimpl->m_handler = handler;
    return true;
}

bool clLanSession::setConnectAddress(unsigned long address, unsigned short port) {
    if (!isStop())
        return false;
    m_pimpl->m_connectAddress = hostAddress(address);
    m_pimpl->m_connectPort = port;
    return true;
}

bool clLanSession::setConnectAddress(const clLanEndPoint& endPoint) {
    return setConnectAddress(endPoint.getAddress(), endPoint.getPort());
}

bool clLanSession::setConnectAddress(const char* address, const char* port) {
    boost::asio::ip::address_v4 a;
    std::uint16_t p = 0;
    if (!isStop() || !parseAddress(address, a) || !parsePort(port, p))
        return false;
    m_pimpl->m_connectAddress = a;
    m_pimpl->m_connectPort = p;
    return true;
}

bool clLanSession::setListenAddress(unsigned long address, unsigned short port) {
    if (!isStop())
        return false;
    m_pimpl->m_listenAddress = hostAddress(address);
    m_pimpl->m_listenPort = port;
    return true;
}

bool clLanSession::setListenAddress(const char* address, const char* port) {
    boost::asio::ip::address_v4 a;
    std::uint16_t p = 0;
    if (!isStop() || !parseAddress(address, a) || !parsePort(port, p))
        return false;
    m_pimpl->m_listenAddress = a;
    m_pimpl->m_listenPort = p;
    return true;
}

bool clLanSession::setJoinAddress(unsigned long address) {
    if (!isStop())
        return false;
    m_pimpl->m_joinAddress = hostAddress(address);
    return true;
}

bool clLanSession::setJoinAddress(const char* address) {
    boost::asio::ip::address_v4 a;
    if (!isStop() || !parseAddress(address, a))
        return false;
    m_pimpl->m_joinAddress = a;
    return true;
}

bool clLanSession::start() {
    return m_pimpl->isClient() ? m_pimpl->connect() : m_pimpl->startServer();
}
bool clLanSession::connect() {
    return m_pimpl->connect();
}
bool clLanSession::startUdp() {
    return m_pimpl->startUdp();
}
bool clLanSession::stop() {
    return m_pimpl->stop();
}
bool clLanSession::addFault() {
    return m_pimpl->addFault();
}

bool clLanSession::write(const clLanBuffer& frame) {
    if (m_pimpl->m_udp.load())
        return m_pimpl->write(frame, true, m_pimpl->m_connectAddress.to_uint(), m_pimpl->m_connectPort);
    return m_pimpl->write(frame, false, 0, 0);
}

bool clLanSession::write(const clLanEndPoint& to, const clLanBuffer& frame) {
    return m_pimpl->write(frame, true, to.getAddress(), to.getPort());
}

bool clLanSession::write(unsigned long address, unsigned short port, const clLanBuffer& frame) {
    return m_pimpl->write(frame, true, static_cast<std::uint32_t>(address), port);
}

bool clLanSession::write(const char* address, const char* port, const clLanBuffer& frame) {
    boost::asio::ip::address_v4 a;
    std::uint16_t p = 0;
    if (!parseAddress(address, a) || !parsePort(port, p))
        return false;
    return m_pimpl->write(frame, true, a.to_uint(), p);
}

clLanEndPoint clLanSession::getConnectAddress() const {
    return clLanEndPoint(m_pimpl->m_connectAddress.to_uint(), m_pimpl->m_connectPort);
}

clLanEndPoint clLanSession::getRemoteEndPoint() const {
    const boost::asio::ip::tcp::endpoint remote = m_pimpl->remoteEndPoint();
    const std::uint32_t address = remote.address().is_v4() ? remote.address().to_v4().to_uint() : 0;
    return clLanEndPoint(address, remote.port());
}

int clLanSession::getIndex() const {
    return m_pimpl->m_index.load();
}
int clLanSession::getStatus() const {
    return m_pimpl->m_status.load();
}
bool clLanSession::isUdp() const {
    return m_pimpl->m_udp.load();
}
bool clLanSession::isClient() const {
    return m_pimpl->isClient();
}
bool clLanSession::isServer() const {
    return m_pimpl->isServer();
}
int clLanSession::getWriteCount() {
    return m_pimpl->writeCount();
}

std::ostream& operator<<(std::ostream& os, const clLanSession& session) {
    return os << session.pimpl();
}
