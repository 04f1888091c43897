#include "LinkTestSupport.h"

#include "main/util/system/nsProcess.h"
#include "main/util/text/clLog.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <thread>

namespace nsLinkTest {

namespace {

std::mutex g_logMutex;
std::vector<std::string> g_logLines;

void collect(int, const char* text) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_logLines.emplace_back(text);
}

bool ip(const std::vector<std::string>& args, std::string& why) {
    std::vector<std::string> argv{"ip"};
    argv.insert(argv.end(), args.begin(), args.end());
    nsProcess::stOptions options;
    options.quiet = true;
    if (nsProcess::run(argv, options).ok())
        return true;
    why = "\"" + nsProcess::describe(argv) + "\" failed";
    return false;
}

sockaddr_in socketAddress(std::uint32_t address, std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(address);
    a.sin_port = htons(port);
    return a;
}

int remainingMs(std::chrono::steady_clock::time_point until) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

} // namespace

bool enterPrivateNetwork(std::string& why) {
    if (::geteuid() != 0) {
        why = "needs root to make a network namespace";
        return false;
    }
    if (::unshare(CLONE_NEWNET) != 0) {
        why = std::string("no network namespace: ") + std::strerror(errno);
        return false;
    }
    return ip({"link", "set", "lo", "up", "multicast", "on"}, why) &&
           ip({"route", "add", "224.0.0.0/4", "dev", "lo"}, why);
}

bool addLoopbackNetwork(std::uint32_t address, std::string& why) {
    return ip({"addr", "add", dotted(address) + "/24", "dev", "lo"}, why);
}

clPeerNetwork::~clPeerNetwork() {
    if (m_name.empty())
        return;
    std::string why;
    ip({"netns", "del", m_name}, why);
}

bool clPeerNetwork::create(std::uint32_t local, const std::vector<std::uint32_t>& far, std::string& why) {
    static int serial = 0;
    m_name = "zlink" + std::to_string(::getpid()) + "n" + std::to_string(serial++);
    if (!ip({"netns", "add", m_name}, why)) {
        m_name.clear();
        return false;
    }
    const std::string device = kLocalDevice;
    const bool made =
        ip({"link", "add", device, "type", "veth", "peer", "name", "far0", "netns", m_name}, why) &&
        ip({"addr", "add", dotted(local) + "/24", "dev", device}, why) &&
        ip({"link", "set", device, "up", "multicast", "on"}, why) &&
        ip({"route", "replace", "224.0.0.0/4", "dev", device}, why) &&
        ip({"-n", m_name, "link", "set", "lo", "up"}, why) &&
        ip({"-n", m_name, "link", "set", "far0", "up", "multicast", "on"}, why) &&
        ip({"-n", m_name, "route", "add", "224.0.0.0/4", "dev", "far0"}, why);
    if (!made)
        return false;
    for (const std::uint32_t address : far)
        if (!ip({"-n", m_name, "addr", "add", dotted(address) + "/24", "dev", "far0"}, why))
            return false;
    return true;
}

void clPeerNetwork::run(const std::function<void()>& code) {
    std::thread worker([&] {
        const std::string path = "/var/run/netns/" + m_name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::setns(fd, CLONE_NEWNET) != 0) {
            std::cerr << "cannot enter " << path << ": " << std::strerror(errno) << std::endl;
            if (fd >= 0)
                ::close(fd);
            return;
        }
        ::close(fd);
        code();
    });
    worker.join();
}

bool clPeerNetwork::setCable(bool plugged) {
    std::string why;
    return ip({"-n", m_name, "link", "set", "far0", plugged ? "up" : "down"}, why);
}

std::string dotted(std::uint32_t a) {
    return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 0xFF) + "." +
           std::to_string((a >> 8) & 0xFF) + "." + std::to_string(a & 0xFF);
}

std::uint32_t parseDotted(const std::string& text) {
    in_addr a{};
    ::inet_pton(AF_INET, text.c_str(), &a);
    return ntohl(a.s_addr);
}

std::uint16_t freePort(bool datagram) {
    const int fd = ::socket(AF_INET, datagram ? SOCK_DGRAM : SOCK_STREAM, 0);
    sockaddr_in a = socketAddress(INADDR_LOOPBACK, 0);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t size = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    ::close(fd);
    return ntohs(a.sin_port);
}

std::uint16_t le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

namespace {
void put16(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
void put32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}
} // namespace

tdBytes frame(std::uint32_t type, const tdBytes& payload, std::uint16_t hop, int sequence,
              std::uint32_t address, std::uint16_t port) {
    static std::atomic<std::uint32_t> counter{0};
    if (sequence < 0)
        sequence = static_cast<int>(++counter & 0xFFFF);
    const std::size_t padded = (payload.size() + 3) / 4 * 4;
    tdBytes b(24 + padded + 4, 0);
    put16(&b[0], static_cast<std::uint32_t>(b.size()));
    put16(&b[2], static_cast<std::uint32_t>(sequence));
    put32(&b[8], address);
    put16(&b[12], port);
    put16(&b[16], hop);
    put32(&b[20], type);
    std::copy(payload.begin(), payload.end(), b.begin() + 24);
    put32(&b[b.size() - 4], 0xDEADBEEFu);
    reseal(b);
    return b;
}

void reseal(tdBytes& b) {
    put16(&b[4], 0);
    put16(&b[6], 0xFFFF);
    std::uint32_t sum = 0;
    const std::size_t length = std::min<std::size_t>(le16(&b[0]), b.size());
    for (std::size_t i = 0; i < length; ++i)
        sum += b[i];
    put16(&b[4], sum & 0xFFFF);
    put16(&b[6], ~sum & 0xFFFF);
}

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit,
             const std::function<void()>& step) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        if (step)
            step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// ------------------------------------------------------------------ captures

clLogCapture::clLogCapture() {
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_logLines.clear();
    clLogBuf::setSink(&collect);
}

clLogCapture::~clLogCapture() {
    clLogBuf::setSink(nullptr);
}

std::vector<std::string> clLogCapture::lines() const {
    std::lock_guard<std::mutex> lock(g_logMutex);
    return g_logLines;
}

bool clLogCapture::contains(const std::string& text) const {
    for (const auto& line : lines())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

clClogCapture::clClogCapture() : m_previous(std::clog.rdbuf(this)) {}
clClogCapture::~clClogCapture() {
    std::clog.rdbuf(m_previous);
}

std::string clClogCapture::text() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_text;
}

bool clClogCapture::contains(const std::string& text) const {
    return this->text().find(text) != std::string::npos;
}

clClogCapture::int_type clClogCapture::overflow(int_type c) {
    if (c != traits_type::eof()) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_text.push_back(static_cast<char>(c));
    }
    return c;
}

std::streamsize clClogCapture::xsputn(const char* s, std::streamsize n) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_text.append(s, static_cast<std::size_t>(n));
    return n;
}

// ------------------------------------------------------------------ raw peers

clRawStream::~clRawStream() {
    close();
}

clRawStream& clRawStream::operator=(clRawStream&& other) noexcept {
    if (this != &other) {
        close();
        m_fd = other.m_fd;
        m_pending = std::move(other.m_pending);
        other.m_fd = -1;
    }
    return *this;
}

void clRawStream::close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_pending.clear();
}

bool clRawStream::connect(std::uint32_t to, std::uint16_t port, std::uint32_t from) {
    close();
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (from != 0) {
        sockaddr_in local = socketAddress(from, 0);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    }
    sockaddr_in remote = socketAddress(to, port);
    if (::connect(m_fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
        close();
        return false;
    }
    return true;
}

bool clRawStream::send(const tdBytes& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Bytes that have arrived are kept until they make a whole frame: a frame cut by the time limit
// stays for the next call, so the stream never loses its place between frames.
tdBytes clRawStream::readFrame(std::chrono::milliseconds limit) {
    if (m_fd < 0)
        return {};
    const auto until = std::chrono::steady_clock::now() + limit;
    while (true) {
        if (m_pending.size() >= 2) {
            const std::size_t length = le16(m_pending.data());
            if (length < 2) {
                // No frame is this short: the stream cannot be followed any further.
                m_pending.clear();
                return {};
            }
            if (m_pending.size() >= length) {
                tdBytes frame(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(length));
                m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(length));
                return frame;
            }
        }
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, remainingMs(until)) <= 0)
            return {};
        unsigned char buffer[4096];
        const ssize_t r = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (r <= 0)
            return {};
        m_pending.insert(m_pending.end(), buffer, buffer + r);
    }
}

bool clRawStream::waitClosed(std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    unsigned char sink[256];
    while (true) {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, remainingMs(until)) <= 0)
            return false;
        const ssize_t r = ::recv(m_fd, sink, sizeof sink, 0);
        if (r <= 0)
            return true;
    }
}

clRawListener::~clRawListener() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool clRawListener::listen(std::uint32_t address, std::uint16_t port, int backlog) {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a = socketAddress(address, port);
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_fd, backlog) != 0)
        return false;
    socklen_t size = sizeof a;
    ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &size);
    m_port = ntohs(a.sin_port);
    return true;
}

clRawStream clRawListener::accept(std::chrono::milliseconds limit) {
    pollfd p{m_fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(limit.count())) <= 0)
        return clRawStream();
    const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return clRawStream();
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return clRawStream(fd);
}

clRawDatagram::~clRawDatagram() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool clRawDatagram::open(std::uint32_t address, std::uint16_t port, std::uint32_t group) {
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a = socketAddress(address, port);
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
        return false;
    socklen_t size = sizeof a;
    ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &size);
    m_port = ntohs(a.sin_port);
    if (group != 0) {
        ip_mreq request{};
        request.imr_multiaddr.s_addr = htonl(group);
        request.imr_interface.s_addr = htonl(INADDR_ANY);
        if (::setsockopt(m_fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request) != 0)
            return false;
    }
    return true;
}

bool clRawDatagram::sendTo(std::uint32_t address, std::uint16_t port, const tdBytes& bytes) {
    sockaddr_in to = socketAddress(address, port);
    return ::sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
           static_cast<ssize_t>(bytes.size());
}

tdBytes clRawDatagram::receive(std::chrono::milliseconds limit, std::uint32_t* from) {
    pollfd p{m_fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(limit.count())) <= 0)
        return {};
    tdBytes b(2048);
    sockaddr_in source{};
    socklen_t size = sizeof source;
    const ssize_t n = ::recvfrom(m_fd, b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&source), &size);
    if (n < 0)
        return {};
    b.resize(static_cast<std::size_t>(n));
    if (from != nullptr)
        *from = ntohl(source.sin_addr.s_addr);
    return b;
}

} // namespace nsLinkTest
