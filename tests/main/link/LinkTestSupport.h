#pragma once
// Shared pieces of the link tests: a private network of this process,
// captured log lines, frames built by hand from the wire layout (not by the
// link's own writer), raw socket peers and bounded waits.
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace nsLinkTest {

using tdBytes = std::vector<unsigned char>;

// Moves this process (it must not have started any thread) into a network
// namespace of its own where only loopback exists: up, multicast on, the
// multicast routes through it. False, with the reason, when that cannot be
// done (not root, no namespaces).
bool enterPrivateNetwork(std::string& why);
// Makes every address of the /24 network of `address` local on loopback
// (inside the private network only).
bool addLoopbackNetwork(std::uint32_t address, std::string& why);

// A second network, made by the test and removed with this object, joined to
// the test's private network by a cable (a veth pair): `kLocalDevice` here,
// its other end there. Sockets opened by code given to run() belong to the
// far network and can be used from any thread afterwards.
class clPeerNetwork {
public:
    static constexpr const char* kLocalDevice = "link0";

    clPeerNetwork() = default;
    ~clPeerNetwork();
    clPeerNetwork(const clPeerNetwork&) = delete;
    clPeerNetwork& operator=(const clPeerNetwork&) = delete;

    // `local` on this end (its /24 routed through the cable, the multicast
    // group too), `far` on the other end.
    bool create(std::uint32_t local, const std::vector<std::uint32_t>& far, std::string& why);
    // Runs `code` on a thread inside the far network and waits for it.
    void run(const std::function<void()>& code);
    // Unplugs (or plugs back) the cable at the far end.
    bool setCable(bool plugged);

private:
    std::string m_name;
};

// "a.b.c.d" of a host-order address, and back.
std::string dotted(std::uint32_t address);
std::uint32_t parseDotted(const std::string& text);

// A port on 127.0.0.1 that was free a moment ago (for tests outside a private network).
std::uint16_t freePort(bool datagram);

// A frame as the wire layout gives it: length = 24 + payload padded to four +
// 4, the given sequence, address, port and hop count, the byte sum taken with
// the pair 0 / 0xFFFF in place and stored with its complement, the type, the
// payload, zero padding and the trailer 0xDEADBEEF. Without a sequence the
// frame takes the next number of one counter of the process, as the frames
// of a sending session do (the link refuses a datagram sequence it has seen).
inline constexpr int kNextSequence = -1;
tdBytes frame(std::uint32_t type, const tdBytes& payload, std::uint16_t hop = 1, int sequence = kNextSequence,
              std::uint32_t address = 0, std::uint16_t port = 0);
// Replaces the sum pair after the bytes were changed.
void reseal(tdBytes& bytes);
std::uint16_t le16(const unsigned char* p);
std::uint32_t le32(const unsigned char* p);

// Waits until `done` holds, calling `step` between looks; false when `limit` passes first.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit,
             const std::function<void()>& step = {});

// Every line the application log writes while it lives.
class clLogCapture {
public:
    clLogCapture();
    ~clLogCapture();
    std::vector<std::string> lines() const;
    bool contains(const std::string& text) const;
};

// What is written to std::clog while it lives (any thread).
class clClogCapture : public std::streambuf {
public:
    clClogCapture();
    ~clClogCapture() override;
    std::string text() const;
    bool contains(const std::string& text) const;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;

private:
    mutable std::mutex m_mutex;
    std::string m_text;
    std::streambuf* m_previous;
};

// A TCP endpoint written by hand: connects or accepts, sends bytes, reads
// whole frames (length word, then the rest).
class clRawStream {
public:
    clRawStream() = default;
    explicit clRawStream(int fd) : m_fd(fd) {}
    ~clRawStream();
    clRawStream(clRawStream&& other) noexcept : m_fd(other.m_fd), m_pending(std::move(other.m_pending)) {
        other.m_fd = -1;
    }
    clRawStream& operator=(clRawStream&& other) noexcept;

    // Connects from `from` (0: any) to the address and port; false when refused.
    bool connect(std::uint32_t to, std::uint16_t port, std::uint32_t from = 0);
    bool send(const tdBytes& bytes);
    // The next frame, or empty when nothing whole arrives within `limit` or the stream ends. Part of a
    // frame that has arrived is kept for the next call.
    tdBytes readFrame(std::chrono::milliseconds limit = std::chrono::milliseconds(3000));
    // True when the peer closed the stream within `limit`.
    bool waitClosed(std::chrono::milliseconds limit);
    bool isOpen() const { return m_fd >= 0; }
    void close();
    int fd() const { return m_fd; }

private:
    int m_fd = -1;
    tdBytes m_pending; // received bytes not yet returned as a frame
};

class clRawListener {
public:
    clRawListener() = default;
    ~clRawListener();
    bool listen(std::uint32_t address, std::uint16_t port, int backlog = 16);
    std::uint16_t port() const { return m_port; }
    // A connection accepted within `limit` (not open when none).
    clRawStream accept(std::chrono::milliseconds limit);
    int fd() const { return m_fd; }

private:
    int m_fd = -1;
    std::uint16_t m_port = 0;
};

class clRawDatagram {
public:
    clRawDatagram() = default;
    ~clRawDatagram();
    // Binds (address, port); with `group` also joins it.
    bool open(std::uint32_t address, std::uint16_t port, std::uint32_t group = 0);
    bool sendTo(std::uint32_t address, std::uint16_t port, const tdBytes& bytes);
    // The next datagram (and its source), empty when none within `limit`.
    tdBytes receive(std::chrono::milliseconds limit, std::uint32_t* from = nullptr);
    std::uint16_t port() const { return m_port; }

private:
    int m_fd = -1;
    std::uint16_t m_port = 0;
};

} // namespace nsLinkTest
