// The LAN transport against raw peers on loopback: stream and datagram
// receive checks, the send queue, the server's session limit, controller
// states and failures, and the beat.
#include "LinkTestSupport.h"

#include "main/link/lan/clLanBasicSessionControler.h"
#include "main/link/lan/clLanBasicSessionHandler.h"
#include "main/link/lan/clLanBuffer.h"
#include "main/link/lan/clLanClient.h"
#include "main/link/lan/clLanServer.h"
#include "main/link/lan/clLanSession.h"
#include "main/link/lan/clProtocol.h"

#include <gtest/gtest.h>

#include <netinet/in.h>

#include <condition_variable>
#include <mutex>

using namespace nsLinkTest;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

// Records what the transport reports, for the test thread to wait on.
class clRecorder : public clLanBasicSessionHandler {
public:
    struct stEvent {
        char kind; // 'c' connect, 'd' disconnect, 'r' receive
        clLanSession* session;
        tdBytes frame;
    };

    void connect(clLanSession& s) override { push({'c', &s, {}}); }
    void disconnect(clLanSession& s, int) override { push({'d', &s, {}}); }
    void receive(clLanSession& s, clLanBuffer& frame) override {
        push({'r', &s, tdBytes(frame.data(), frame.data() + frame.getLength())});
    }

    int count(char kind) const {
        std::lock_guard<std::mutex> lock(m_mutex);
        int n = 0;
        for (const auto& e : m_events)
            n += e.kind == kind;
        return n;
    }
    bool waitCount(char kind, int n, milliseconds limit = milliseconds(5000)) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, limit, [&] {
            int got = 0;
            for (const auto& e : m_events)
                got += e.kind == kind;
            return got >= n;
        });
    }
    std::vector<tdBytes> frames() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<tdBytes> out;
        for (const auto& e : m_events)
            if (e.kind == 'r')
                out.push_back(e.frame);
        return out;
    }
    std::vector<clLanSession*> sessions(char kind) const {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<clLanSession*> out;
        for (const auto& e : m_events)
            if (e.kind == kind)
                out.push_back(e.session);
        return out;
    }

private:
    void push(stEvent e) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(std::move(e));
        m_changed.notify_all();
    }
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<stEvent> m_events;
};

tdBytes ackWithMark(unsigned char mark) {
    return frame(0x801, {mark, 0, 0, 0});
}

struct ServerFixture {
    clRecorder recorder;
    clLanServer server;
    std::uint16_t port = freePort(false);

    explicit ServerFixture(int sessions) : server(sessions) {
        EXPECT_TRUE(server.setHandler(&recorder));
        EXPECT_TRUE(server.setListenAddress(INADDR_LOOPBACK, port));
        EXPECT_TRUE(server.start());
    }
    // A raw client connected and accepted as the n-th connection.
    clRawStream connect(int n) {
        clRawStream raw;
        EXPECT_TRUE(waitFor([&] { return raw.connect(INADDR_LOOPBACK, port); }, seconds(5)));
        EXPECT_TRUE(recorder.waitCount('c', n));
        return raw;
    }
};

} // namespace

TEST(LanTransport, StreamDropsBadFramesAndKeepsReading) {
    ServerFixture f(1);
    clRawStream raw = f.connect(1);
    clClogCapture clog;

    // Length words 19 and 1401 are skipped two bytes at a time.
    ASSERT_TRUE(raw.send({0x13, 0x00}));
    ASSERT_TRUE(raw.send(ackWithMark(1)));
    ASSERT_TRUE(raw.send({0x79, 0x05}));
    ASSERT_TRUE(raw.send(ackWithMark(2)));
    // A frame of 20 bytes has no whole header: dropped.
    tdBytes twenty = frame(0x801, {});
    twenty.resize(20);
    twenty[0] = 20;
    reseal(twenty);
    ASSERT_TRUE(raw.send(twenty));
    ASSERT_TRUE(raw.send(ackWithMark(3)));
    // A bad sum: dumped to the log stream, dropped.
    tdBytes bad = ackWithMark(9);
    bad[24] = 10;
    ASSERT_TRUE(raw.send(bad));
    ASSERT_TRUE(raw.send(ackWithMark(4)));
    // A frame in three parts, the first ending inside the length word.
    const tdBytes whole = ackWithMark(5);
    ASSERT_TRUE(raw.send(tdBytes(whole.begin(), whole.begin() + 1)));
    ASSERT_TRUE(raw.send(tdBytes(whole.begin() + 1, whole.begin() + 13)));
    ASSERT_TRUE(raw.send(tdBytes(whole.begin() + 13, whole.end())));

    ASSERT_TRUE(f.recorder.waitCount('r', 5));
    const auto frames = f.recorder.frames();
    ASSERT_EQ(frames.size(), 5u);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i][24], i + 1) << i;
        // The sender's address replaces the address field: 127.0.0.1 as 01 00 00 7f.
        EXPECT_EQ((tdBytes(frames[i].begin() + 8, frames[i].begin() + 12)), (tdBytes{1, 0, 0, 0x7f}));
    }
    EXPECT_TRUE(clog.contains("shorter than a header"));
    EXPECT_TRUE(clog.contains("0x20, 0x00, "));
    EXPECT_TRUE(clog.contains("0x0a, 0x00, 0x00, 0x00, 0xef, 0xbe, 0xad, 0xde, \n\n"));
}

TEST(LanTransport, DatagramChecks) {
    clRecorder recorder;
    clLanClient client(1);
    ASSERT_TRUE(client.setHandler(&recorder));
    ASSERT_TRUE(client.start());
    clLanSession& udp = *client[0];
    const std::uint16_t port = freePort(true);
    ASSERT_TRUE(udp.setListenAddress("127.0.0.1", std::to_string(port).c_str()));
    ASSERT_TRUE(udp.setConnectAddress(INADDR_LOOPBACK, port));
    ASSERT_TRUE(udp.startUdp());
    ASSERT_TRUE(waitFor([&] { return udp.isRun(); }, seconds(5)));
    EXPECT_TRUE(udp.isUdp());

    clRawDatagram raw;
    ASSERT_TRUE(raw.open(INADDR_LOOPBACK, 0));
    clClogCapture clog;
    const tdBytes good = ackWithMark(7);
    tdBytes longer = ackWithMark(1);
    longer.push_back(0);
    ASSERT_TRUE(raw.sendTo(INADDR_LOOPBACK, port, tdBytes(good.begin(), good.begin() + 10)));
    ASSERT_TRUE(raw.sendTo(INADDR_LOOPBACK, port, tdBytes(good.begin(), good.end() - 1)));
    ASSERT_TRUE(raw.sendTo(INADDR_LOOPBACK, port, longer));
    ASSERT_TRUE(raw.sendTo(INADDR_LOOPBACK, port, good));
    ASSERT_TRUE(recorder.waitCount('r', 1));
    ASSERT_TRUE(waitFor([&] { return clog.contains("longer than its length"); }, seconds(5)));
    const auto frames = recorder.frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0][24], 7);
    EXPECT_EQ(le32(&frames[0][8]), static_cast<std::uint32_t>(INADDR_LOOPBACK));
    EXPECT_EQ(le16(&frames[0][12]), raw.port());
    EXPECT_TRUE(clog.contains("shorter than a header"));
    EXPECT_TRUE(clog.contains("shorter than its length"));

    // write(frame) on the datagram session goes to its connect address.
    clRawDatagram listener;
    ASSERT_TRUE(listener.open(INADDR_LOOPBACK, 0));
    udp.stop();
    ASSERT_TRUE(recorder.waitCount('d', 1));
    EXPECT_FALSE(udp.write(clProtocol<clProtocolBeatData>())); // stopped: not queued
    ASSERT_TRUE(udp.setConnectAddress(INADDR_LOOPBACK, listener.port()));
    ASSERT_TRUE(udp.startUdp());
    ASSERT_TRUE(udp.write(clProtocol<clProtocolBeatData>()));
    std::uint32_t from = 0;
    const tdBytes sent = listener.receive(milliseconds(5000), &from);
    ASSERT_EQ(sent.size(), 32u);
    EXPECT_EQ(le32(&sent[8]), static_cast<std::uint32_t>(INADDR_LOOPBACK));
    EXPECT_EQ(le16(&sent[12]), listener.port());
}

TEST(LanTransport, SendQueueHolds63AndStoppedSessionsRefuse) {
    // A listener whose accept queue is full leaves the connect unanswered.
    clRawListener full;
    ASSERT_TRUE(full.listen(INADDR_LOOPBACK, 0, 0));
    clRawStream queued;
    ASSERT_TRUE(queued.connect(INADDR_LOOPBACK, full.port()));

    clRecorder recorder;
    clLanClient client(1);
    ASSERT_TRUE(client.setHandler(&recorder));
    ASSERT_TRUE(client.start());
    clLanSession& session = *client[0];
    const clProtocol<clProtocolBeatData> beat;
    EXPECT_FALSE(session.write(beat)); // stopped: the frame would never leave
    EXPECT_EQ(session.getWriteCount(), 0);

    ASSERT_TRUE(session.setConnectAddress(INADDR_LOOPBACK, full.port()));
    ASSERT_TRUE(session.connect());
    EXPECT_EQ(session.getStatus(), clLanSession::STARTING);
    EXPECT_FALSE(session.setConnectAddress(INADDR_LOOPBACK, 1)); // not stopped: unchanged
    EXPECT_EQ(session.getConnectAddress(), clLanEndPoint(INADDR_LOOPBACK, full.port()));
    for (int i = 0; i < 63; ++i)
        EXPECT_TRUE(session.write(beat)) << i;
    EXPECT_FALSE(session.write(beat));
    EXPECT_EQ(session.getWriteCount(), 63);

    EXPECT_TRUE(session.stop());
    EXPECT_TRUE(session.stop());
    ASSERT_TRUE(recorder.waitCount('d', 1));
    EXPECT_EQ(recorder.count('c'), 0);
    EXPECT_FALSE(session.write(beat));
    ASSERT_TRUE(session.connect());
    EXPECT_EQ(session.getWriteCount(), 0);
    session.stop();
    ASSERT_TRUE(recorder.waitCount('d', 2));
    EXPECT_EQ(recorder.count('d'), 2); // each stop posted one stop step
}

TEST(LanTransport, ConnectWhereNothingListensEndsInDisconnectOnly) {
    clRecorder recorder;
    clLanClient client(1);
    ASSERT_TRUE(client.setHandler(&recorder));
    ASSERT_TRUE(client.start());
    clLanSession& session = *client[0];
    ASSERT_TRUE(session.setConnectAddress("127.0.0.1", std::to_string(freePort(false)).c_str()));
    ASSERT_TRUE(session.connect());
    ASSERT_TRUE(recorder.waitCount('d', 1));
    EXPECT_EQ(recorder.count('c'), 0);
    EXPECT_TRUE(session.isStop());
}

TEST(LanTransport, ServerTakesEightStreamsRefusesTheNinthAndTakesOneAgainWhenFreed) {
    ServerFixture f(8);
    std::vector<clRawStream> streams;
    for (int i = 1; i <= 8; ++i)
        streams.push_back(f.connect(i));
    for (clLanSession* session : f.recorder.sessions('c')) {
        EXPECT_TRUE(session->isServer());
        // An accepted session takes index 0 right after it has started.
        EXPECT_TRUE(waitFor([&] { return session->getIndex() == 0; }, seconds(5)));
        EXPECT_EQ(session->getRemoteEndPoint().getAddress(), static_cast<std::uint32_t>(INADDR_LOOPBACK));
    }
    // The ninth is refused, or reset at once when it slipped into the queue
    // as the listening socket closed.
    clRawStream ninth;
    if (ninth.connect(INADDR_LOOPBACK, f.port)) {
        EXPECT_TRUE(ninth.waitClosed(seconds(5)));
    }
    EXPECT_EQ(f.recorder.count('c'), 8);

    streams[3].close();
    ASSERT_TRUE(f.recorder.waitCount('d', 1));
    clRawStream again = f.connect(9);
    EXPECT_TRUE(again.send(ackWithMark(1)));
    EXPECT_TRUE(f.recorder.waitCount('r', 1));
}

TEST(LanTransport, ControllerStatesAndAFailedBind) {
    clLanServer server(2);
    clRawListener occupant;
    ASSERT_TRUE(occupant.listen(INADDR_LOOPBACK, 0));
    EXPECT_FALSE(server.stop()); // not running
    ASSERT_TRUE(server.setListenAddress("127.0.0.1", std::to_string(occupant.port()).c_str()));
    EXPECT_FALSE(server.setListenAddress("no address", "1"));
    EXPECT_FALSE(server.setListenAddress("127.0.0.1", "65536"));
    ASSERT_TRUE(server.start());
    clLanBasicSessionControler& controler = server.getControler();
    ASSERT_TRUE(
        waitFor([&] { return controler.getStatus() == clLanBasicSessionControler::FAILED; }, seconds(5)));
    EXPECT_FALSE(server.isRun());
    EXPECT_FALSE(server.isStop());
    EXPECT_FALSE(server.start());
    EXPECT_FALSE(server.stop());
    EXPECT_FALSE(server.setListenAddress(INADDR_LOOPBACK, 1));
    // Leaving the scope destroys the failed controller without hanging.
}

TEST(LanTransport, StartStopAndRestart) {
    clLanServer server(2);
    ASSERT_TRUE(server.setListenAddress(INADDR_LOOPBACK, freePort(false)));
    ASSERT_TRUE(server.start());
    EXPECT_FALSE(server.start());
    EXPECT_TRUE(server.isRun());
    ASSERT_TRUE(server.stop());
    EXPECT_FALSE(server.isRun());
    ASSERT_TRUE(waitFor([&] { return server.isStop(); }, seconds(5)));
    ASSERT_TRUE(server.start());
    EXPECT_TRUE(server.isRun());
}

TEST(LanTransport, ClientBeatsOnceASecondOnItsDatagramSession) {
    clRawDatagram listener;
    ASSERT_TRUE(listener.open(INADDR_LOOPBACK, 0));
    clLanClient client(5);
    ASSERT_TRUE(client.start());
    clLanSession& udp = *client[4];
    ASSERT_TRUE(udp.setListenAddress(INADDR_LOOPBACK, freePort(true)));
    ASSERT_TRUE(udp.setConnectAddress(INADDR_LOOPBACK, listener.port()));
    ASSERT_TRUE(udp.startUdp());
    const auto start = std::chrono::steady_clock::now();
    const tdBytes first = listener.receive(milliseconds(3000));
    const tdBytes second = listener.receive(milliseconds(3000));
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(first.size(), 32u);
    ASSERT_EQ(second.size(), 32u);
    EXPECT_EQ(le32(&first[20]), 0u);
    EXPECT_EQ(le16(&second[2]), le16(&first[2]) + 1);
    EXPECT_EQ(le16(&first[12]), listener.port());
    EXPECT_GE(took, milliseconds(900));
}
