#include "main/link/lan/clLanBasicSessionControler.h"

#include "main/link/lan/clLanBasicSessionHandler.h"
#include "main/link/lan/clLanLogLimiter.h"
#include "main/link/lan/clLanSession.h"
#include "main/link/lan/clLanSessionPimpl.h"
#include "main/link/lan/clProtocol.h"

#include <boost/asio/post.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/thread.hpp>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <deque>
#include <exception>
#include <iostream>
#include <string_view>
#include <vector>

namespace {

constexpr int kBacklog = 128;
constexpr int kBeatSession = 4;
// How long destruction waits for a run to end after asking it to stop.
constexpr long kStopWaitMilliseconds = 5000;

} // namespace

struct clLanBasicSessionControler::stImpl {
    using tcp = boost::asio::ip::tcp;

    boost::asio::io_context service;
    boost::thread thread;
    mutable boost::mutex mutex; // status, handler, listening endpoint
    boost::condition_variable condition;
    int status = STOP;
    tcp::endpoint listening{boost::asio::ip::address_v4::any(), 0};
    clLanBasicSessionHandler* handler = nullptr;

    std::atomic<long long> receiveTimeoutMs{180000};
    std::atomic<int> faultLimit{0};
    std::atomic<int> perAddress{0};
    clLanLogLimiter limiter;

    // I/O thread only.
    boost::asio::deadline_timer beat{service};
    std::uint32_t beatArm = 0;
    tcp::acceptor acceptor{service};
    std::vector<clLanSession*> sessions;
    std::deque<clLanSession*> freeList;
    std::deque<clLanSession*> busyList;
};

clLanBasicSessionControler::clLanBasicSessionControler(TYPE type, int count)
    : m_type(type), m_count(std::max(0, count)), m_impl(std::make_unique<stImpl>()) {
    for (int i = 0; i < m_count; ++i) {
        clLanSession* session = new clLanSession(*this, i);
        m_impl->sessions.push_back(session);
        m_impl->freeList.push_back(session);
    }
}

clLanBasicSessionControler::~clLanBasicSessionControler() {
    stop();
    {
        boost::unique_lock<boost::mutex> lock(m_impl->mutex);
        const bool ended =
            m_impl->condition.wait_for(lock, boost::chrono::milliseconds(kStopWaitMilliseconds),
                                       [this] { return m_impl->status == STOP || m_impl->status == FAILED; });
        if (!ended) {
            std::clog << *this << " run did not end in time: interrupted" << std::endl;
            m_impl->service.stop();
        }
    }
    if (m_impl->thread.joinable())
        m_impl->thread.join();
    for (clLanSession* session : m_impl->sessions)
        delete session;
    m_impl->sessions.clear();
}

bool clLanBasicSessionControler::start() {
    boost::unique_lock<boost::mutex> lock(m_impl->mutex);
    if (m_impl->status != STOP)
        return false;
    for (clLanSession* session : m_impl->sessions)
        if (session->isStop())
            session->pimpl().giveHandler(m_impl->handler);
    m_impl->status = RUN;
    // The previous run has ended (status STOP is its last act); release its thread.
    if (m_impl->thread.joinable())
        m_impl->thread.join();
    m_impl->thread = boost::thread([this] { run(); });
    return true;
}

bool clLanBasicSessionControler::stop() {
    boost::unique_lock<boost::mutex> lock(m_impl->mutex);
    if (m_impl->status != RUN)
        return false;
    m_impl->status = STOPPING;
    boost::asio::post(m_impl->service, [this] { stopStep(); });
    return true;
}

bool clLanBasicSessionControler::isRun() const {
    return getStatus() == RUN;
}
bool clLanBasicSessionControler::isStop() const {
    return getStatus() == STOP;
}

int clLanBasicSessionControler::getStatus() const {
    boost::unique_lock<boost::mutex> lock(m_impl->mutex);
    return m_impl->status;
}

bool clLanBasicSessionControler::setHandler(clLanBasicSessionHandler* handler) {
    boost::unique_lock<boost::mutex> lock(m_impl->mutex);
    if (m_impl->status != STOP)
        return false;
    m_impl->handler = handler;
    return true;
}

bool clLanBasicSessionControler::setListenAddress(unsigned long address, unsigned short port) {
    boost::unique_lock<boost::mutex> lock(m_impl->mutex);
    if (m_impl->status != STOP)
        return false;
    m_impl->listening =
        stImpl::tcp::endpoint(boost::asio::ip::address_v4(static_cast<std::uint32_t>(address)), port);
    return true;
}

bool clLanBasicSessionControler::setListenAddress(const char* address, const char* port) {
    if (address == nullptr || port == nullptr)
        return false;
    boost::system::error_code ec;
    const auto parsed = boost::asio::ip::make_address_v4(address, ec);
    const std::string_view text(port);
    unsigned long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec || text.empty() || error != std::errc() || end != text.data() + text.size() || value > 0xFFFF)
        return false;
    return setListenAddress(parsed.to_uint(), static_cast<unsigned short>(value));
}

void clLanBasicSessionControler::setReceiveTimeout(std::chrono::milliseconds timeout) {
    m_impl->receiveTimeoutMs = std::max<long long>(1, timeout.count());
}
std::chrono::milliseconds clLanBasicSessionControler::getReceiveTimeout() const {
    return std::chrono::milliseconds(m_impl->receiveTimeoutMs.load());
}
void clLanBasicSessionControler::setFaultLimit(int faults) {
    m_impl->faultLimit = std::max(0, faults);
}
int clLanBasicSessionControler::getFaultLimit() const {
    return m_impl->faultLimit.load();
}
void clLanBasicSessionControler::setSessionsPerAddress(int sessions) {
    m_impl->perAddress = std::max(0, sessions);
}
int clLanBasicSessionControler::getSessionsPerAddress() const {
    return m_impl->perAddress.load();
}
clLanLogLimiter& clLanBasicSessionControler::logLimiter() {
    return m_impl->limiter;
}

clLanSession* clLanBasicSessionControler::operator[](int index) {
    if (index < 0 || index >= m_count)
        return nullptr;
    return m_impl->sessions[static_cast<std::size_t>(index)];
}

boost::asio::io_context& clLanBasicSessionControler::getService() {
    return m_impl->service;
}

void clLanBasicSessionControler::run() {
    try {
        if (m_type == SERVER) {
            openAcceptor();
            startAccept();
        }
        armBeat();
        m_impl->service.run();
        m_impl->service.restart();
        boost::unique_lock<boost::mutex> lock(m_impl->mutex);
        m_impl->status = STOP;
        m_impl->condition.notify_all();
    } catch (const std::exception& e) {
        std::clog << *this << " failed: " << e.what() << std::endl;
        boost::unique_lock<boost::mutex> lock(m_impl->mutex);
        m_impl->status = FAILED;
        m_impl->condition.notify_all();
    }
}

void clLanBasicSessionControler::openAcceptor() {
    stImpl::tcp::endpoint listening;
    {
        boost::unique_lock<boost::mutex> lock(m_impl->mutex);
        listening = m_impl->listening;
    }
    auto& acceptor = m_impl->acceptor;
    acceptor.open(listening.protocol());
    acceptor.set_option(boost::asio::socket_base::reuse_address(true));
    acceptor.bind(listening);
    acceptor.listen(kBacklog);
}

void clLanBasicSessionControler::startAccept() {
    if (!m_impl->acceptor.is_open() || m_impl->freeList.empty())
        return;
    clLanSession* session = m_impl->freeList.front();
    m_impl->acceptor.async_accept(session->pimpl().streamSocket(),
                                  [this, session](const boost::system::error_code& ec) {
                                      onAccept(session, !ec, ec == boost::asio::error::connection_aborted);
                                  });
}

void clLanBasicSessionControler::onAccept(clLanSession* session, bool ok, bool aborted) {
    if (!ok) {
        // A peer that gave up during the accept is ignored; any other error
        // (the listening socket was closed) ends accepting for this run.
        if (aborted)
            startAccept();
        return;
    }
    auto& freeList = m_impl->freeList;
    auto& busyList = m_impl->busyList;
    const auto it = std::find(freeList.begin(), freeList.end(), session);
    if (it != freeList.end())
        freeList.erase(it);
    busyList.push_back(session);
    clLanSessionPimpl& pimpl = session->pimpl();
    const auto giveBack = [&] {
        boost::system::error_code ec;
        pimpl.streamSocket().close(ec);
        busyList.erase(std::find(busyList.begin(), busyList.end(), session));
        freeList.push_back(session);
    };
    if (!pimpl.takeRemoteEndPoint()) {
        // The peer left before its address could be read: drop this connection only.
        std::clog << *this << " a connection closed while being accepted" << std::endl;
        giveBack();
        startAccept();
        return;
    }
    const auto peer = pimpl.remoteEndPoint();
    const int perAddress = m_impl->perAddress.load();
    if (perAddress > 0) {
        const auto others = std::count_if(busyList.begin(), busyList.end(), [&](clLanSession* other) {
            return other != session && other->pimpl().remoteEndPoint().address() == peer.address();
        });
        if (others >= perAddress) {
            // One peer address cannot take the sessions the other cabinets need.
            const std::uint32_t from = peer.address().is_v4() ? peer.address().to_v4().to_uint() : 0;
            std::uint64_t held = 0;
            if (m_impl->limiter.admit("too many sessions from one address", from, held))
                std::clog << *this << " refused " << peer.address().to_string() << ':' << peer.port() << ": "
                          << others << " sessions from that address already"
                          << clLanLogLimiter::heldNote(held) << std::endl;
            giveBack();
            startAccept();
            return;
        }
    }
    clLanBasicSessionHandler* handler;
    {
        boost::unique_lock<boost::mutex> lock(m_impl->mutex);
        handler = m_impl->handler;
    }
    if (session->isStop())
        pimpl.giveHandler(handler);
    if (!pimpl.startServer()) {
        giveBack();
        return;
    }
    pimpl.setIndex(0);
    if (busyList.size() == static_cast<std::size_t>(m_count)) {
        // Every session is busy: further connections are refused until one is free.
        boost::system::error_code ec;
        m_impl->acceptor.close(ec);
        std::uint64_t held = 0;
        if (m_impl->limiter.admit("server full", 0, held))
            std::clog << *this << " full: all " << m_count
                      << " sessions busy, new connections are refused until one is free"
                      << clLanLogLimiter::heldNote(held) << std::endl;
    } else {
        startAccept();
    }
}

void clLanBasicSessionControler::close(clLanSession* session) {
    auto& freeList = m_impl->freeList;
    auto& busyList = m_impl->busyList;
    const bool wasEmpty = freeList.empty();
    const auto it = std::find(busyList.begin(), busyList.end(), session);
    if (it != busyList.end()) {
        busyList.erase(it);
        freeList.push_back(session);
    }
    if (m_type == CLIENT || !wasEmpty || !isRun())
        return;
    if (!m_impl->acceptor.is_open()) {
        openAcceptor();
        std::uint64_t held = 0;
        if (m_impl->limiter.admit("server accepting again", 0, held))
            std::clog << *this << " accepting again: a session is free" << clLanLogLimiter::heldNote(held)
                      << std::endl;
    }
    startAccept();
}

void clLanBasicSessionControler::start(clLanSession* session) {
    auto& freeList = m_impl->freeList;
    const auto it = std::find(freeList.begin(), freeList.end(), session);
    if (it == freeList.end())
        return;
    freeList.erase(it);
    m_impl->busyList.push_back(session);
}

void clLanBasicSessionControler::armBeat() {
    const std::uint32_t arm = ++m_impl->beatArm;
    m_impl->beat.expires_from_now(boost::posix_time::seconds(1));
    m_impl->beat.async_wait([this, arm](const boost::system::error_code& ec) {
        if (ec || arm != m_impl->beatArm)
            return;
        onBeat();
    });
}

void clLanBasicSessionControler::onBeat() {
    if (!isRun())
        return; // a stop is under way: the beat ends with it
    if (m_type == CLIENT && m_count > kBeatSession) {
        const clProtocol<clProtocolBeatData> beat;
        m_impl->sessions[kBeatSession]->write(beat);
    }
    armBeat();
}

void clLanBasicSessionControler::stopStep() {
    boost::system::error_code ec;
    m_impl->acceptor.close(ec);
    ++m_impl->beatArm;
    m_impl->beat.cancel(ec);
    // Connecting sessions end too, so that the run ends now.
    for (clLanSession* session : m_impl->sessions) {
        const int status = session->getStatus();
        if (status == clLanSession::RUN || status == clLanSession::STARTING)
            session->stop();
    }
}

std::ostream& clLanBasicSessionControler::operator<<(std::ostream& os) const {
    return os << (m_type == SERVER ? "[lan] server" : "[lan] client");
}

std::ostream& operator<<(std::ostream& os, const clLanBasicSessionControler& controler) {
    return controler.operator<<(os);
}
