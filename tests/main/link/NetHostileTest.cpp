// The link object against misbehaving peers, in a network of its own cabled
// to a second network where raw peers live: idle streams from a cabinet's
// address do not keep a restarted cabinet out, streams that break the protocol
// are closed with a bounded log, floods of datagrams leave the link as it was
// and the log short, test frames are logged escaped and echoed only to linked
// cabinets, and replayed datagrams are dropped. Needs root; skipped otherwise.
#include "LinkTestSupport.h"
#include "NetProbe.h"

#include "main/link/clProtocolData.h"
#include "main/util/system/clSystemActions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

using namespace nsLinkTest;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

constexpr std::uint16_t kPort = 50765;
const std::uint32_t kGroupAddress = (225u << 24) | 1u;

std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

std::size_t countLines(const std::vector<std::string>& lines, const std::string& what) {
    std::size_t n = 0;
    for (const std::string& line : lines)
        n += line.find(what) != std::string::npos ? 1 : 0;
    return n;
}

// A cabinet written by hand at a cabinet address of the far network: its
// status and beats on the group, a listener for the link's client session,
// and streams of its own to the link's server.
class Peer {
public:
    Peer(int id, int group, int total) : m_id(id), m_group(group), m_total(total) {
        m_address = clNet::cabinetAddress(group, id);
        EXPECT_TRUE(m_datagram.open(m_address, 0));
        EXPECT_TRUE(m_listener.listen(m_address, kPort));
    }
    std::uint32_t address() const { return m_address; }
    void announce() {
        const tdBytes status{120,
                             static_cast<unsigned char>(m_group),
                             static_cast<unsigned char>(m_id),
                             static_cast<unsigned char>(m_total),
                             0x0F,
                             0,
                             0xFF,
                             0xFF};
        send(frame(0x803, status));
        send(frame(0, tdBytes(4)));
    }
    void send(const tdBytes& bytes) { m_datagram.sendTo(kGroupAddress, kPort, bytes); }
    tdBytes receive(milliseconds limit) { return m_datagram.receive(limit); }
    void service() {
        if (!inbound.isOpen())
            inbound = m_listener.accept(milliseconds(0));
    }

    clRawStream inbound;  // the link's client session to this cabinet
    clRawStream outbound; // this cabinet's stream to the link's server

private:
    int m_id;
    int m_group;
    int m_total;
    std::uint32_t m_address;
    clRawDatagram m_datagram;
    clRawListener m_listener;
};

class LinkHostile : public ::testing::Test {
protected:
    void SetUp() override {
        // A group of its own for each test: the interface is set up once per group, id and total
        // machine in a process.
        static int next = 41;
        m_group = next++;
        std::string why;
        if (!enterPrivateNetwork(why))
            GTEST_SKIP() << "link network tests skipped: " << why;
        ::setenv("ARCADE_NET_IF", clPeerNetwork::kLocalDevice, 1);
        clSystemActions::install(std::make_unique<clRecordingSystemActions>());
        std::vector<std::uint32_t> addresses{stranger()};
        for (int id = 1; id < clNet::kCabinets; ++id)
            addresses.push_back(clNet::cabinetAddress(m_group, id));
        ASSERT_TRUE(m_far.create(clNet::cabinetAddress(m_group, 0), addresses, why)) << why;
        net = std::make_unique<clNet>();
        net->setGroup(m_group);
        net->setPcbId(0);
        net->setTotalMachine(2);
        net->setInterfaceAddress();
        net->start();
        ASSERT_TRUE(waitFor([&] { return net->isRun(); }, seconds(5)));
        far([&] { peer = std::make_unique<Peer>(1, m_group, 2); });
        linkPeer();
    }
    void TearDown() override {
        net.reset();
        peer.reset();
    }

    // An address of the link network that is no cabinet's.
    std::uint32_t stranger() const { return clNet::cabinetAddress(m_group, 0) + 76; }
    void far(const std::function<void()>& code) { m_far.run(code); }

    // One frame of the link; the peer announces itself every tenth and the
    // link is stepped on only once it has taken the status.
    void step() {
        net->update();
        if (++m_tick % 10 == 1) {
            peer->announce();
            waitFor(
                [&] { return clNetProbe::statusLife(*net, peer->address()) == clProtocolStatusData::kLife; },
                milliseconds(2000));
        }
        peer->service();
    }
    bool pumpUntil(const std::function<bool()>& done, milliseconds limit = milliseconds(10000)) {
        return waitFor(done, limit, [this] { step(); });
    }
    // A new stream from the peer to the link's server that the link answers.
    bool connectPeer(clRawStream& stream) {
        bool connected = false;
        far([&] { connected = stream.connect(net->getAddress(), kPort, peer->address()); });
        return connected && answered(stream);
    }
    // An ack on the stream comes back.
    bool answered(clRawStream& stream) {
        if (!stream.send(frame(0x801, tdBytes(4))))
            return false;
        tdBytes back;
        pumpUntil(
            [&] {
                back = stream.readFrame(milliseconds(1));
                return !back.empty() || !stream.isOpen();
            },
            milliseconds(3000));
        return back.size() == 32 && le32(&back[20]) == 0x801;
    }
    void linkPeer() {
        ASSERT_TRUE(pumpUntil([&] { return net->getConnectCount() == 2 && peer->inbound.isOpen(); }))
            << "connect count " << net->getConnectCount();
        ASSERT_TRUE(connectPeer(peer->outbound));
        EXPECT_EQ(net->getMaster(), 0);
    }
    bool closed(clRawStream& stream) {
        return pumpUntil([&] { return stream.waitClosed(milliseconds(1)); });
    }

    int m_group = 0;
    clPeerNetwork m_far;
    std::unique_ptr<clNet> net;
    std::unique_ptr<Peer> peer;
    int m_tick = 0;
};

} // namespace

TEST_F(LinkHostile, IdleStreamsFromACabinetAddressDoNotKeepItsRestartOut) {
    clLogCapture log;
    // Six streams from the peer's address that say nothing, while its own stream is live (here: has
    // carried a frame within the last minute): the link refuses each (and the transport would take
    // no more than two at a time from the address).
    clNetProbe::setStreamQuiet(*net, std::chrono::minutes(1));
    ASSERT_TRUE(answered(peer->outbound));
    std::vector<clRawStream> idle(6);
    for (auto& stream : idle) {
        bool connected = false;
        far([&] { connected = stream.connect(net->getAddress(), kPort, peer->address()); });
        EXPECT_TRUE(connected);
    }
    for (auto& stream : idle)
        EXPECT_TRUE(closed(stream));
    EXPECT_TRUE(log.contains("has a live stream"));
    EXPECT_TRUE(answered(peer->outbound));
    EXPECT_EQ(net->getConnectCount(), 2);
    EXPECT_EQ(net->getMaster(), 0);

    // The peer restarts without its old stream ending (left half open): a new one is refused while
    // the old one counts as live, and takes its place once that counts as quiet (here: at once).
    clRawStream abandoned = std::move(peer->outbound);
    clRawStream early;
    bool connected = false;
    far([&] { connected = early.connect(net->getAddress(), kPort, peer->address()); });
    ASSERT_TRUE(connected);
    EXPECT_TRUE(closed(early));
    clNetProbe::setStreamQuiet(*net, milliseconds(0));
    clRawStream fresh;
    ASSERT_TRUE(pumpUntil([&] { return connectPeer(fresh); }));
    EXPECT_TRUE(log.contains("[net] REPLACE quiet stream of cabinet 1"));
    EXPECT_TRUE(closed(abandoned));
    ASSERT_TRUE(pumpUntil([&] { return net->getConnectCount() == 2; }));
    EXPECT_EQ(net->getMaster(), 0);
    EXPECT_TRUE(answered(fresh));
}

TEST_F(LinkHostile, StreamsThatBreakTheProtocolAreClosedWithABoundedLog) {
    std::mt19937 random(59);
    tdBytes garbage(1 << 16);
    for (auto& b : garbage)
        b = static_cast<unsigned char>(random());
    tdBytes badSum = frame(0x801, {1, 2, 3, 4});
    badSum[24] ^= 0xFF;
    const tdBytes unknownType = frame(0x80B, tdBytes(4));
    tdBytes noTrailer = frame(0x807, tdBytes(40));
    noTrailer[noTrailer.size() - 1] = 0;
    reseal(noTrailer);
    struct Case {
        const char* name;
        tdBytes bytes;
        const char* logged;
    };
    // Each case's line is one not written before (lines of one reason and sender are held to one an
    // interval).
    const std::vector<Case> cases = {
        {"garbage", garbage, "too many frames failing their checks: session closed"},
        {"bad sums", badSum, "bad sum: frame of 32 bytes dropped"},
        {"unknown type", unknownType, "[net] CLOSE "},
        {"no trailer", noTrailer, "does not end in its trailer"},
    };
    // Each case's stream takes the place of the one before at once.
    clNetProbe::setStreamQuiet(*net, milliseconds(0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clRawStream stream;
        ASSERT_TRUE(pumpUntil([&] { return connectPeer(stream); }));
        clLogCapture log;
        clClogCapture clog;
        // One bad frame is dropped and the stream goes on.
        if (c.bytes.size() < 1000) {
            ASSERT_TRUE(stream.send(c.bytes));
            EXPECT_TRUE(answered(stream));
        }
        // Sent without end, it closes the stream at once; the log stays short.
        std::size_t sent = 0;
        while (sent < (1u << 24) && stream.send(c.bytes) && !stream.waitClosed(milliseconds(0)))
            sent += c.bytes.size();
        EXPECT_TRUE(closed(stream));
        EXPECT_LT(sent, 1u << 24);
        EXPECT_TRUE(log.contains(c.logged) || clog.contains(c.logged)) << clog.text();
        EXPECT_LT(clog.text().size(), 16384u);
        EXPECT_LT(log.lines().size(), 20u);
        peer->outbound.close();
    }
}

TEST_F(LinkHostile, DatagramFloodsLeaveTheLinkAsItWasAndTheLogShort) {
    clLogCapture log;
    clClogCapture clog;
    clRawDatagram outsider;
    bool opened = false;
    far([&] { opened = outsider.open(stranger(), 0); });
    ASSERT_TRUE(opened);
    const tdBytes status = frame(0x803, {120, static_cast<unsigned char>(m_group), 1, 2, 15, 0, 0xFF, 0xFF});
    tdBytes badSum = frame(0x803, {120, static_cast<unsigned char>(m_group), 1, 2, 15, 0, 0xFF, 0xFF});
    badSum[24] ^= 0x01;
    for (int i = 0; i < 10000; ++i) {
        outsider.sendTo(kGroupAddress, kPort, status);
        peer->send(badSum);
    }
    // A test frame behind the floods shows that the link has read past them.
    ASSERT_TRUE(pumpUntil([&] {
        if (m_tick % 10 == 0)
            peer->send(frame(0x802, {'e', 'n', 'd', 0}, 2));
        return clog.contains("\"end\"");
    }));
    const std::string outsiderAt = "from " + dotted(stranger()) + ":";
    EXPECT_EQ(countLines(log.lines(), "not from a cabinet address of the link network"), 1u);
    EXPECT_EQ(countLines(log.lines(), outsiderAt), 1u);
    EXPECT_EQ(occurrences(clog.text(), "bad sum from " + dotted(peer->address())), 1u) << clog.text();
    EXPECT_LT(clog.text().size(), 4096u);
    EXPECT_LT(log.lines().size(), 10u);
    EXPECT_EQ(net->getConnectCount(), 2);
    EXPECT_EQ(net->getConnectFlag(), 0x03);
    EXPECT_EQ(net->getMaster(), 0);
    EXPECT_EQ(clNetProbe::statusLife(*net, stranger()), 0);
    EXPECT_TRUE(answered(peer->outbound));
}

TEST_F(LinkHostile, TestFramesAreLoggedEscapedAndEchoedOnlyToLinkedCabinets) {
    clClogCapture clog;
    const tdBytes text{'t', 'w', 'o', '\n', 'l', 'i', 'n', 'e', 's', 0x01, '"', 0};
    const std::string logged = "\"two\\nlines\\x01\\\"\"";
    // From a cabinet that is not linked (an address of the link network that no cabinet here
    // uses) and from an address that is no cabinet's: logged, not answered.
    clRawDatagram unlinked;
    clRawDatagram outsider;
    bool opened = false;
    far([&] {
        opened = unlinked.open(clNet::cabinetAddress(m_group, 3), 0) && outsider.open(stranger(), 0);
    });
    ASSERT_TRUE(opened);
    unlinked.sendTo(kGroupAddress, kPort, frame(0x802, text));
    ASSERT_TRUE(pumpUntil([&] { return clog.contains("(not answered: not a linked cabinet)"); }));
    // The linked peer's frame is answered; by then any answer to the one before has left too.
    peer->send(frame(0x802, text));
    tdBytes echo;
    ASSERT_TRUE(pumpUntil([&] {
        echo = peer->receive(milliseconds(1));
        return !echo.empty() && le32(&echo[20]) == 0x802;
    }));
    EXPECT_EQ(le16(&echo[16]), 2);
    EXPECT_TRUE(unlinked.receive(milliseconds(0)).empty());
    EXPECT_TRUE(clog.contains("s.recv " + dotted(peer->address()) + ":")) << clog.text();
    EXPECT_EQ(occurrences(clog.text(), logged), 2u) << clog.text();
    EXPECT_EQ(clog.text().find("two\nlines"), std::string::npos);
    // The outsider's frame is dropped before it is read at all.
    clLogCapture log;
    outsider.sendTo(kGroupAddress, kPort, frame(0x802, text));
    ASSERT_TRUE(pumpUntil([&] { return log.contains("not from a cabinet address"); }));
    EXPECT_TRUE(outsider.receive(milliseconds(0)).empty());
}

TEST_F(LinkHostile, ReplayedDatagramsAreDropped) {
    const auto record = [](int priority) {
        clProtocolGameData game;
        game.flags = 0x0F;
        game.priority = static_cast<unsigned char>(priority);
        tdBytes payload(40);
        game.write(payload.data());
        return frame(0x807, payload);
    };
    const tdBytes first = record(9);
    peer->send(first);
    ASSERT_TRUE(pumpUntil([&] { return net->getJoinPriority(1) == 9; }));
    peer->send(record(7));
    ASSERT_TRUE(pumpUntil([&] { return net->getJoinPriority(1) == 7; }));
    clLogCapture log;
    peer->send(first);
    ASSERT_TRUE(pumpUntil([&] { return log.contains("replayed or stale sequence number"); }));
    for (int i = 0; i < 5; ++i)
        step();
    EXPECT_EQ(net->getJoinPriority(1), 7);
    EXPECT_EQ(net->getConnectCount(), 2);
}

TEST(NetSequence, ReplaysAndStaleNumbersAreRefusedAndAFreshStartIsTaken) {
    clNet net;
    const std::uint32_t sender = clNet::cabinetAddress(5, 2);
    struct Step {
        int sequence;
        bool taken;
    };
    const std::vector<Step> steps = {
        {1, true},     {2, true},      {3, true},     {2, false}, // a duplicate
        {5, true},     {4, true},      {4, false},    {5, false}, // a late one once, then not again
        {100, true},   {40, true},                                // 60 behind: late but new
        {30, false},   {31, false},    {32, true},    {33, true}, // far behind three in a row: a new start
        {500, true},   {100, false},   {100, false},  {100, false},
        {100, false}, // one stale frame again and again
        {33000, true}, {65000, true},  {65535, true}, {0, true},
        {1, true},     {65535, false}, // past the wrap
    };
    for (std::size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(clNetProbe::acceptSequence(net, sender, static_cast<std::uint16_t>(steps[i].sequence)),
                  steps[i].taken)
            << "step " << i << ": " << steps[i].sequence;
    // Each address counts for itself.
    EXPECT_TRUE(clNetProbe::acceptSequence(net, sender + 1, 1));
}
