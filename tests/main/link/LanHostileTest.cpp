// The LAN transport against misbehaving peers on loopback, with the limits
// the link object sets: a stream of garbage is closed after a few faults, a
// silent stream after the receive time-out while one that keeps sending stays,
// one address holds at most its share of the server, a datagram flood leaves a
// bounded log naming its source, and a full server, a refused connect and a
// closed session are reported.
#include "LinkTestSupport.h"

#include "main/link/lan/clLanBasicSessionControler.h"
#include "main/link/lan/clLanBasicSessionHandler.h"
#include "main/link/lan/clLanBuffer.h"
#include "main/link/lan/clLanClient.h"
#include "main/link/lan/clLanServer.h"
#include "main/link/lan/clLanSession.h"
#include "tests/support/Threads.h"

#include <gtest/gtest.h>

#include <netinet/in.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>

using namespace nsLinkTest;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

constexpr std::uint32_t kLoopback2 = INADDR_LOOPBACK + 1; // 127.0.0.2, also on loopback

// Counts what the transport reports, for the test thread to wait on.
class clCounter : public clLanBasicSessionHandler {
public:
    void connect(clLanSession&) override { bump(m_connects); }
    void disconnect(clLanSession&, int) override { bump(m_disconnects); }
    void receive(clLanSession&, clLanBuffer&) override { bump(m_frames); }

    bool wait(const int& counter, int n, milliseconds limit = milliseconds(5000)) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, limit, [&] { return counter >= n; });
    }
    int get(const int& counter) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return counter;
    }

    int m_connects = 0;
    int m_disconnects = 0;
    int m_frames = 0;

private:
    void bump(int& counter) {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++counter;
        m_changed.notify_all();
    }
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

struct Server {
    clCounter events;
    clLanServer server;
    std::uint16_t port = freePort(false);

    explicit Server(int sessions) : server(sessions) {
        EXPECT_TRUE(server.setHandler(&events));
        EXPECT_TRUE(server.setListenAddress(INADDR_LOOPBACK, port));
        clLanBasicSessionControler& c = server.getControler();
        c.setFaultLimit(4);
        c.setSessionsPerAddress(2);
        EXPECT_TRUE(server.start());
    }
    // A raw stream from `from`, connected and taken by the server as its n-th connection.
    clRawStream connect(int n, std::uint32_t from = INADDR_LOOPBACK) {
        clRawStream raw;
        EXPECT_TRUE(waitFor([&] { return raw.connect(INADDR_LOOPBACK, port, from); }, seconds(5)));
        EXPECT_TRUE(events.wait(events.m_connects, n));
        return raw;
    }
};

} // namespace

TEST(LanHostile, AStreamOfGarbageIsClosedAfterAFewFaultsWithABoundedLog) {
    const std::vector<pid_t> before = zz::test::threadIds();
    Server s(8);
    clRawStream raw = s.connect(1);
    clClogCapture clog;
    // Garbage as fast as the stream takes it, until the server closes it (10 s at most).
    std::atomic<bool> refused{false};
    std::atomic<std::size_t> sent{0};
    std::thread sender([&] {
        std::mt19937 random(59);
        tdBytes chunk(4096);
        const auto until = std::chrono::steady_clock::now() + seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            for (auto& b : chunk)
                b = static_cast<unsigned char>(random());
            if (!raw.send(chunk)) {
                refused = true;
                return;
            }
            sent += chunk.size();
        }
    });
    EXPECT_TRUE(s.events.wait(s.events.m_disconnects, 1));
    sender.join();
    EXPECT_TRUE(refused) << "the peer could send " << sent << " bytes of garbage";
    // Nothing is left to read: the server's I/O thread goes back to waiting.
    EXPECT_TRUE(zz::test::waitUntilNewThreadsBlocked(before, seconds(5)));
    EXPECT_EQ(s.events.get(s.events.m_frames), 0);
    const std::string text = clog.text();
    EXPECT_NE(text.find("too many frames failing their checks: session closed"), std::string::npos) << text;
    EXPECT_LT(text.size(), 16384u) << "for " << sent << " bytes of garbage";

    // The server is free for the next peer at once.
    clRawStream next = s.connect(2);
    ASSERT_TRUE(next.send(frame(0x801, tdBytes(4))));
    EXPECT_TRUE(s.events.wait(s.events.m_frames, 1));
}

TEST(LanHostile, OneAddressHoldsOnlyItsShareOfTheServer) {
    Server s(8);
    clClogCapture clog;
    std::vector<clRawStream> held;
    held.push_back(s.connect(1));
    held.push_back(s.connect(2));
    // A third stream from 127.0.0.1 is closed without a connect event; its refusal is reported once
    // however often it is tried.
    for (int attempt = 0; attempt < 5; ++attempt) {
        clRawStream third;
        ASSERT_TRUE(third.connect(INADDR_LOOPBACK, s.port));
        EXPECT_TRUE(third.waitClosed(seconds(5))) << attempt;
    }
    EXPECT_EQ(s.events.get(s.events.m_connects), 2);
    EXPECT_EQ(occurrences(clog.text(), "refused 127.0.0.1:"), 1u) << clog.text();
    EXPECT_NE(clog.text().find("2 sessions from that address already"), std::string::npos);
    // Another address is taken; a stream of the first address is again once one of its two ends.
    clRawStream other = s.connect(3, kLoopback2);
    ASSERT_TRUE(other.send(frame(0x801, tdBytes(4))));
    EXPECT_TRUE(s.events.wait(s.events.m_frames, 1));
    held[0].close();
    ASSERT_TRUE(s.events.wait(s.events.m_disconnects, 1));
    clRawStream again = s.connect(4);
    ASSERT_TRUE(again.send(frame(0x801, tdBytes(4))));
    EXPECT_TRUE(s.events.wait(s.events.m_frames, 2));
}

TEST(LanHostile, ASilentStreamTimesOutWhileOneThatKeepsSendingStays) {
    Server s(8);
    clLanBasicSessionControler& c = s.server.getControler();
    c.setReceiveTimeout(milliseconds(300));
    EXPECT_EQ(c.getReceiveTimeout(), milliseconds(300));
    clClogCapture clog;
    clRawStream alive = s.connect(1, kLoopback2);
    clRawStream silent = s.connect(2);
    // Time itself is under test: the live peer sends three times per time-out, for several time-outs.
    const auto start = std::chrono::steady_clock::now();
    int sentFrames = 0;
    while (std::chrono::steady_clock::now() - start < milliseconds(1500)) {
        ASSERT_TRUE(alive.send(frame(0x801, tdBytes(4))));
        ++sentFrames;
        std::this_thread::sleep_for(milliseconds(100));
    }
    EXPECT_TRUE(silent.waitClosed(seconds(5)));
    ASSERT_TRUE(s.events.wait(s.events.m_frames, sentFrames));
    EXPECT_EQ(s.events.get(s.events.m_disconnects), 1);
    EXPECT_NE(clog.text().find("127.0.0.1:"), std::string::npos);
    EXPECT_NE(clog.text().find("time-out: nothing received from the peer: session closed"), std::string::npos)
        << clog.text();
    ASSERT_TRUE(alive.send(frame(0x801, tdBytes(4))));
    EXPECT_TRUE(s.events.wait(s.events.m_frames, sentFrames + 1));
}

TEST(LanHostile, AFullServerAndARefusedConnectAreReported) {
    clClogCapture clog;
    {
        Server s(2);
        s.server.getControler().setSessionsPerAddress(0);
        clRawStream a = s.connect(1);
        clRawStream b = s.connect(2);
        ASSERT_TRUE(
            waitFor([&] { return clog.contains("[lan] server full: all 2 sessions busy"); }, seconds(5)));
        a.close();
        ASSERT_TRUE(waitFor([&] { return clog.contains("[lan] server accepting again"); }, seconds(5)));
    }
    clCounter events;
    clLanClient client(1);
    ASSERT_TRUE(client.setHandler(&events));
    ASSERT_TRUE(client.start());
    clLanSession& session = *client[0];
    ASSERT_TRUE(session.setConnectAddress(INADDR_LOOPBACK, freePort(false)));
    ASSERT_TRUE(session.connect());
    ASSERT_TRUE(events.wait(events.m_disconnects, 1));
    EXPECT_TRUE(clog.contains("[lan] client session 0 127.0.0.1 ")) << clog.text();
    EXPECT_TRUE(clog.contains("connect refused: session closed")) << clog.text();
}

TEST(LanHostile, ADatagramFloodLeavesABoundedLogNamingTheSource) {
    clCounter events;
    clLanClient client(1);
    ASSERT_TRUE(client.setHandler(&events));
    ASSERT_TRUE(client.start());
    clLanSession& udp = *client[0];
    const std::uint16_t port = freePort(true);
    ASSERT_TRUE(udp.setListenAddress(INADDR_LOOPBACK, port));
    ASSERT_TRUE(udp.setConnectAddress(INADDR_LOOPBACK, port));
    ASSERT_TRUE(udp.startUdp());
    ASSERT_TRUE(waitFor([&] { return udp.isRun(); }, seconds(5)));
    clRawDatagram raw;
    ASSERT_TRUE(raw.open(INADDR_LOOPBACK, 0));
    clClogCapture clog;
    tdBytes bad = frame(0x801, {1, 2, 3, 4});
    bad[24] ^= 0xFF;
    tdBytes shortOne = frame(0x801, {1, 2, 3, 4});
    shortOne.pop_back();
    for (int i = 0; i < 10000; ++i)
        raw.sendTo(INADDR_LOOPBACK, port, i % 2 ? bad : shortOne);
    // A good frame behind the flood (again if the flood overran the socket) arrives.
    ASSERT_TRUE(waitFor(
        [&] {
            raw.sendTo(INADDR_LOOPBACK, port, frame(0x801, tdBytes(4)));
            return events.wait(events.m_frames, 1, milliseconds(200));
        },
        seconds(10)));
    const std::string text = clog.text();
    const std::string source = "from 127.0.0.1:" + std::to_string(raw.port());
    EXPECT_EQ(occurrences(text, "bad sum " + source + ": datagram of 32 bytes dropped"), 1u) << text;
    EXPECT_EQ(occurrences(text, "datagram shorter than its length " + source), 1u) << text;
    EXPECT_EQ(occurrences(text, "0xef, 0xbe, 0xad, 0xde"), 1u); // one dump of the bad frame
    EXPECT_LT(text.size(), 2048u);
    EXPECT_TRUE(udp.isRun());
}
