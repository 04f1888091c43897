// The link object in a network of its own (a private network namespace),
// cabled to a second network made by the test where peer cabinets written
// here with raw sockets live: linking, the master, bad frames from a linked
// peer, time from the master, crown locks, cards and race packets, and a peer
// that drops out. Needs root; skipped otherwise.
#include "LinkTestSupport.h"
#include "NetProbe.h"

#include "main/card/clK3V9Card.h"
#include "main/link/clProtocolData.h"
#include "main/target_data/TargetPaths.h"
#include "main/target_data/clTargetDataManager.h"
#include "main/util/system/clSystemActions.h"
#include "main/util/text/clDateTime.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace nsLinkTest;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

constexpr std::uint16_t kPort = 50765;
const std::uint32_t kGroupAddress = (225u << 24) | 1u;

// A cabinet written by hand: announces its status and beats on the group,
// accepts the link's client session on its own server address, and opens a
// stream of its own to the link's server.
class PeerCabinet {
public:
    PeerCabinet(int id, int group, int total) : m_id(id), m_group(group), m_total(total) {
        m_address = clNet::cabinetAddress(group, id);
        EXPECT_TRUE(m_datagram.open(m_address, 0));
        EXPECT_TRUE(m_listener.listen(m_address, kPort));
    }
    std::uint32_t address() const { return m_address; }
    int id() const { return m_id; }

    void announce() {
        const tdBytes status{120,
                             static_cast<unsigned char>(m_group),
                             static_cast<unsigned char>(m_id),
                             static_cast<unsigned char>(m_total),
                             0x0F,
                             0,
                             0xFF,
                             0xFF};
        m_datagram.sendTo(kGroupAddress, kPort, frame(0x803, status));
        m_datagram.sendTo(kGroupAddress, kPort, frame(0, tdBytes(4)));
    }
    void sendDatagram(const tdBytes& bytes) { m_datagram.sendTo(kGroupAddress, kPort, bytes); }
    // Takes the link's client session when it has arrived.
    void service() {
        if (!inbound.isOpen())
            inbound = m_listener.accept(milliseconds(0));
    }
    bool connectOut(std::uint32_t cabinet) { return outbound.connect(cabinet, kPort, m_address); }

    clRawStream inbound;  // the link's client session to this cabinet
    clRawStream outbound; // this cabinet's session to the link's server

private:
    int m_id;
    int m_group;
    int m_total;
    std::uint32_t m_address;
    clRawDatagram m_datagram;
    clRawListener m_listener;
};

// One cabinet under test in a private network, stepped by the test.
class LinkNetwork : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!enterPrivateNetwork(why))
            GTEST_SKIP() << "link network tests skipped: " << why;
        ::setenv("ARCADE_NET_IF", clPeerNetwork::kLocalDevice, 1);
        ::unsetenv("ARCADE_NET_SET_CLOCK");
        auto recorder = std::make_unique<clRecordingSystemActions>();
        m_actions = recorder.get();
        clSystemActions::install(std::move(recorder));
    }

    // Starts a link object with `id` in `group` of `total` machines, cabled
    // to the far network where the other cabinet addresses of the group (and
    // one address that is no cabinet's) live.
    void startCabinet(int id, int group, int total) {
        std::string why;
        std::vector<std::uint32_t> far{strangerAddress(group)};
        for (int other = 0; other < clNet::kCabinets; ++other)
            if (other != id)
                far.push_back(clNet::cabinetAddress(group, other));
        ASSERT_TRUE(m_far.create(clNet::cabinetAddress(group, id), far, why)) << why;
        m_group = group;
        net = std::make_unique<clNet>();
        net->setGroup(group);
        net->setPcbId(id);
        net->setTotalMachine(total);
        net->setInterfaceAddress();
        EXPECT_EQ(net->start(), id);
        ASSERT_TRUE(waitFor([&] { return net->isRun(); }, seconds(5)));
    }

    // An address of the link network that belongs to no cabinet id.
    static std::uint32_t strangerAddress(int group) { return clNet::cabinetAddress(group, 0) + 76; }

    PeerCabinet& addPeer(int id, int total) {
        far([&] { peers.push_back(std::make_unique<PeerCabinet>(id, m_group, total)); });
        return *peers.back();
    }
    // Code whose sockets belong to the far network.
    void far(const std::function<void()>& code) { m_far.run(code); }

    // One frame of the link and of the peers. The link counts a peer's status down once per update
    // and the test updates far faster than a cabinet's frame rate, so on a busy machine a handful of
    // late datagrams would outlive the status: after each announcement the link is not updated again
    // until it has taken the peers' statuses (or a generous limit has passed, for a status it refuses).
    void step() {
        net->update();
        if (++m_tick % 10 == 1) {
            for (auto& peer : peers)
                peer->announce();
            for (auto& peer : peers)
                waitFor(
                    [&] {
                        return clNetProbe::statusLife(*net, peer->address()) == clProtocolStatusData::kLife;
                    },
                    milliseconds(2000));
        }
        for (auto& peer : peers)
            peer->service();
    }
    bool pumpUntil(const std::function<bool()>& done, milliseconds limit = milliseconds(10000)) {
        return waitFor(done, limit, [this] { step(); });
    }
    // Every peer linked both ways: its session accepted ours, ours reached it.
    void linkPeers(int expectedCount) {
        ASSERT_TRUE(pumpUntil([&] {
            if (net->getConnectCount() != expectedCount)
                return false;
            for (auto& peer : peers)
                if (!peer->inbound.isOpen())
                    return false;
            return true;
        })) << "connect count "
            << net->getConnectCount();
        for (auto& peer : peers) {
            bool connected = false;
            far([&] { connected = peer->connectOut(net->getAddress()); });
            ASSERT_TRUE(connected);
        }
        // The link's server has taken the peers' streams when the acks come back.
        for (auto& peer : peers) {
            ASSERT_TRUE(peer->outbound.send(frame(0x801, tdBytes(4))));
            bool answered = false;
            ASSERT_TRUE(pumpUntil([&] {
                if (!answered)
                    answered = !peer->outbound.readFrame(milliseconds(1)).empty();
                return answered;
            }));
        }
    }
    tdBytes readType(clRawStream& stream, std::uint32_t type, milliseconds limit = milliseconds(5000)) {
        tdBytes got;
        pumpUntil(
            [&] {
                const tdBytes f = stream.readFrame(milliseconds(1));
                if (!f.empty() && f.size() >= 24 && le32(&f[20]) == type)
                    got = f;
                return !got.empty();
            },
            limit);
        return got;
    }

    clPeerNetwork m_far;
    std::unique_ptr<clNet> net;
    std::vector<std::unique_ptr<PeerCabinet>> peers;
    clRecordingSystemActions* m_actions = nullptr;
    int m_group = 0;
    int m_tick = 0;

    void TearDown() override {
        net.reset();
        peers.clear();
    }
};

clK3V9Card makeCard(unsigned long id1, unsigned long id2, int power, int handling) {
    clK3V9Card card;
    card.id_.id1_ = id1;
    card.id_.id2_ = id2;
    card.id_.id_devel_ = false;
    card.car_.tune_power_ = static_cast<signed char>(power);
    card.car_.tune_handling_ = static_cast<signed char>(handling);
    return card;
}

} // namespace

TEST_F(LinkNetwork, AloneTheCabinetLinksToItselfAndIsMaster) {
    startCabinet(0, 21, 1);
    using Strings = std::vector<std::string>;
    const std::string address = dotted(clNet::cabinetAddress(21, 0));
    const std::string broadcast = dotted(clNet::cabinetAddress(21, 0) | 0xFF);
    const auto& recorded = m_actions->commands();
    ASSERT_EQ(recorded.size(), 4u);
    const std::string dev = clPeerNetwork::kLocalDevice;
    EXPECT_EQ(recorded[0].argv, (Strings{"ip", "addr", "flush", "dev", dev}));
    EXPECT_EQ(recorded[1].argv,
              (Strings{"ip", "addr", "add", address + "/24", "broadcast", broadcast, "dev", dev}));
    EXPECT_EQ(recorded[2].argv, (Strings{"ip", "link", "set", dev, "up", "multicast", "on"}));
    EXPECT_EQ(recorded[3].argv, (Strings{"ip", "route", "replace", "default", "dev", dev}));
    EXPECT_TRUE(recorded[1].privileged);
    net->setInterfaceAddress(); // unchanged group, id and total: nothing runs
    EXPECT_EQ(m_actions->commands().size(), 4u);
    EXPECT_EQ(net->getMask(), 0xFFFFFF00ul);
    EXPECT_TRUE(net->getLinkDetect());
    EXPECT_GT(net->getInterface(), 0);

    ASSERT_TRUE(pumpUntil([&] { return net->getConnectCount() == 1; }));
    EXPECT_EQ(net->getConnectFlag(), 0x01);
    EXPECT_EQ(net->getFoundCount(), 1);
    EXPECT_EQ(net->getMaster(), 0);
    EXPECT_FALSE(net->isConflict(21, 0));
    EXPECT_EQ(net->getPcbId(net->getAddress()), 0);

    // The own join record comes back over the own session.
    net->setJoinState(77);
    ASSERT_TRUE(pumpUntil([&] { return net->isJoinState(0, 77); }));

    // The crown lock goes to the master (this cabinet) and is answered.
    net->sendCrownLockListRequest(2);
    ASSERT_TRUE(pumpUntil([&] { return net->hasCrownLockListRequestAnswer(); }));
    EXPECT_TRUE(net->isCrownLock(2, 0));
    net->sendCrownUnlock();
    ASSERT_TRUE(pumpUntil([&] { return !net->isCrownLock(2, 4); }));

    // The race packet goes round the group and back.
    std::memset(net->getSendRacePacket(), 0x5A, clNet::kRacePacketSize);
    ASSERT_TRUE(net->sendRacePacket());
    ASSERT_TRUE(pumpUntil([&] {
        net->receiveRacePacket();
        return net->getReceiveRacePacket(0)[1023] == 0x5A;
    }));

    // The own announcement of the operator setting comes back and is taken.
    clLogCapture log;
    net->sendTestModeSetting();
    ASSERT_TRUE(pumpUntil([&] { return clNetProbe::pimpl(*net).latchedSetting.id.get() == 0; }));
    EXPECT_TRUE(log.contains("[net] SEND TESTMODE SETTING 1"));
    EXPECT_TRUE(net->isWinsAndRemains());

    // Title sync and time go to the others only: there are none.
    net->sendTitleSync(true);
    EXPECT_EQ(net->getDemoLoopCount(), 13);
    net->sendSyncTime(clDateTime(2030, 1, 2, 3, 4, 5, 0));
    EXPECT_TRUE(log.contains("[net] SEND DATE "));
}

TEST_F(LinkNetwork, LinkedPeerBadFramesAreDroppedAndTheNextGoodFrameIsAnswered) {
    startCabinet(0, 22, 2);
    PeerCabinet& peer = addPeer(1, 2);
    linkPeers(2);
    EXPECT_EQ(net->getConnectFlag(), 0x03);
    EXPECT_EQ(net->getMaster(), 0);
    EXPECT_TRUE(net->isConnect(1));

    clLogCapture log;
    clClogCapture clog;
    // Every drop is logged here (lines of one reason and sender are otherwise held to one an interval).
    clNetProbe::pimpl(*net).logLimiter.setInterval(milliseconds(0));
    const auto goodAckAnswered = [&](unsigned char mark) {
        EXPECT_TRUE(peer.outbound.send(frame(0x801, {mark, 0, 0, 0})));
        const tdBytes back = readType(peer.outbound, 0x801);
        return back.size() == 32 && back[24] == mark;
    };
    // A bad sum: dumped by the transport, dropped.
    tdBytes badSum = frame(0x801, {1, 0, 0, 0});
    badSum[25] = 0x55;
    ASSERT_TRUE(peer.outbound.send(badSum));
    EXPECT_TRUE(goodAckAnswered(2));
    EXPECT_TRUE(clog.contains("0x01, 0x55, 0x00, 0x00, 0xef, 0xbe, 0xad, 0xde, \n\n"));
    // A join record cut inside its payload: no trailer where its length ends.
    tdBytes truncated = frame(0x807, tdBytes(40, 0));
    truncated.resize(44);
    truncated[0] = 44;
    reseal(truncated);
    ASSERT_TRUE(peer.outbound.send(truncated));
    EXPECT_TRUE(goodAckAnswered(3));
    EXPECT_TRUE(log.contains("does not end in its trailer"));
    // An over-long frame as a sender cuts it: 1380 bytes and no trailer.
    tdBytes overLong = frame(0x808, tdBytes(1500 - 28, 0x11));
    overLong.resize(1380);
    overLong[0] = 1380 & 0xFF;
    overLong[1] = 1380 >> 8;
    reseal(overLong);
    const int dropsBefore = static_cast<int>(log.lines().size());
    ASSERT_TRUE(peer.outbound.send(overLong));
    EXPECT_TRUE(goodAckAnswered(4));
    EXPECT_GT(static_cast<int>(log.lines().size()), dropsBefore);
    // A spoofed operator setting: cabinet 1 speaking for cabinet 3.
    peer.sendDatagram(frame(0x806, {1, 3, 0}));
    ASSERT_TRUE(pumpUntil([&] { return log.contains("does not come from the cabinet"); }));
    EXPECT_EQ(clNetProbe::pimpl(*net).heldSetting.id.get(), 0);
    // A sender whose address is no cabinet id: its status is dropped, its stream refused.
    const std::uint32_t stranger = strangerAddress(22);
    clRawDatagram strangerDatagram;
    clRawStream strangerStream;
    bool opened = false;
    bool connected = false;
    far([&] {
        opened = strangerDatagram.open(stranger, 0);
        connected = strangerStream.connect(net->getAddress(), kPort, stranger);
    });
    ASSERT_TRUE(opened);
    ASSERT_TRUE(connected);
    strangerDatagram.sendTo(kGroupAddress, kPort, frame(0x803, {120, 22, 2, 2, 15, 0, 0xFF, 0xFF}));
    ASSERT_TRUE(pumpUntil([&] { return log.contains("not from a cabinet address"); }));
    bool closed = false;
    ASSERT_TRUE(pumpUntil([&] {
        closed = closed || strangerStream.waitClosed(milliseconds(1));
        return closed;
    }));
    EXPECT_TRUE(log.contains("[net] REFUSE "));
    EXPECT_TRUE(goodAckAnswered(5));
    EXPECT_EQ(net->getConnectCount(), 2);
}

TEST_F(LinkNetwork, TimeFromTheMasterIsRecordedNeverSet) {
    startCabinet(1, 23, 2);
    PeerCabinet& master = addPeer(0, 2);
    linkPeers(2);
    ASSERT_EQ(net->getMaster(), 0);

    clProtocolTimeSyncData date;
    date.flag = 1;
    date.year = 2031;
    date.month = 5;
    date.day = 6;
    date.hour = 7;
    date.minute = 8;
    date.second = 9;
    tdBytes payload(28);
    date.write(payload.data());
    ASSERT_TRUE(master.outbound.send(frame(0x804, payload, 1)));
    tdBytes leg2 = readType(master.outbound, 0x804);
    ASSERT_EQ(leg2.size(), 56u);
    EXPECT_EQ(le16(&leg2[16]), 2);
    EXPECT_GT(nsLanFrame::getF64(&leg2[24 + 12]), 0.0); // the first-arrival time
    leg2[16] = 3;
    reseal(leg2);
    ASSERT_TRUE(master.outbound.send(leg2));
    ASSERT_TRUE(pumpUntil([&] { return net->hasSyncTime(); }));
    clLogCapture log;
    net->setSyncTime();
    EXPECT_FALSE(net->hasSyncTime());
    const auto& recorded = m_actions->commands();
    ASSERT_GE(recorded.size(), 2u);
    EXPECT_EQ(recorded[recorded.size() - 2].argv, (std::vector<std::string>{"date", "050607082031.09"}));
    EXPECT_EQ(recorded.back().argv, (std::vector<std::string>{"hwclock", "--systohc"}));
    EXPECT_TRUE(log.contains("[net] SET DATE "));
    EXPECT_TRUE(log.contains(" LATE "));

    // The operator setting that leaves the clock alone.
    ::setenv("ARCADE_NET_SET_CLOCK", "0", 1);
    const std::size_t before = m_actions->commands().size();
    tdBytes again = frame(0x804, payload, 1);
    ASSERT_TRUE(master.outbound.send(again));
    tdBytes back = readType(master.outbound, 0x804);
    back[16] = 3;
    reseal(back);
    ASSERT_TRUE(master.outbound.send(back));
    ASSERT_TRUE(pumpUntil([&] { return net->hasSyncTime(); }));
    net->setSyncTime();
    EXPECT_EQ(m_actions->commands().size(), before);
    EXPECT_TRUE(log.contains("clock setting off"));
}

TEST_F(LinkNetwork, TheMasterSendsItsTimeInThreeLegs) {
    startCabinet(0, 24, 2);
    PeerCabinet& peer = addPeer(1, 2);
    linkPeers(2);
    net->sendSyncTime(clDateTime(2045, 12, 31, 23, 59, 58, 0));
    tdBytes leg1 = readType(peer.inbound, 0x804);
    ASSERT_EQ(leg1.size(), 56u);
    EXPECT_EQ(le16(&leg1[16]), 1);
    EXPECT_EQ(le16(&leg1[24 + 2]), 2037); // the year is kept within 2000..2037
    leg1[16] = 2;
    reseal(leg1);
    ASSERT_TRUE(peer.inbound.send(leg1));
    const tdBytes leg3 = readType(peer.inbound, 0x804);
    ASSERT_EQ(leg3.size(), 56u);
    EXPECT_EQ(le16(&leg3[16]), 3);
    EXPECT_EQ(tdBytes(leg3.begin() + 24, leg3.end()), tdBytes(leg1.begin() + 24, leg1.end()));
}

TEST_F(LinkNetwork, SimultaneousCrownRequestsGiveOneHolderFreedWhenItsSessionDrops) {
    startCabinet(0, 25, 3);
    PeerCabinet& a = addPeer(1, 3);
    PeerCabinet& b = addPeer(2, 3);
    linkPeers(3);
    const tdBytes request = frame(0x809, {3, 0, 0, 0});
    ASSERT_TRUE(a.outbound.send(request));
    ASSERT_TRUE(b.outbound.send(request));
    // Each peer gets the master's join record, then its request back.
    const tdBytes recordA = readType(a.outbound, 0x807);
    const tdBytes recordB = readType(b.outbound, 0x807);
    ASSERT_EQ(recordA.size(), 68u);
    ASSERT_EQ(recordB.size(), 68u);
    EXPECT_EQ(readType(a.outbound, 0x809).size(), 32u);
    EXPECT_EQ(readType(b.outbound, 0x809).size(), 32u);
    // The first request handled takes the lock; the second is answered with it.
    const int holder = clNetProbe::pimpl(*net).ownGame.crownLock[3].get();
    ASSERT_TRUE(holder == 1 || holder == 2) << holder;
    EXPECT_EQ(recordA[24 + 32 + 3], holder);
    EXPECT_EQ(recordB[24 + 32 + 3], holder);

    // An unlock naming a new crown holder reaches the target store.
    clEffIdType champion;
    champion.id1_ = 4242;
    champion.id2_ = 17;
    clProtocolCrownUnlockData unlock;
    unlock.area = 2;
    unlock.id = champion;
    tdBytes payload(16);
    unlock.write(payload.data());
    PeerCabinet& other = holder == 1 ? b : a;
    ASSERT_TRUE(other.outbound.send(frame(0x80A, payload)));
    ASSERT_TRUE(pumpUntil([&] {
        return clTargetDataManager::getInstance()->get(10, clEffAreaType(0), false)[2]->getId() == champion;
    }));
    EXPECT_EQ(clNetProbe::pimpl(*net).ownGame.crownLock[3].get(), holder); // not the other's to free

    // The holder's stream to the master drops: its lock is freed.
    (holder == 1 ? a : b).outbound.close();
    ASSERT_TRUE(pumpUntil([&] { return clNetProbe::pimpl(*net).ownGame.crownLock[3].get() == 4; }));
}

TEST_F(LinkNetwork, JoinCardsAndRacePacketsTravel) {
    startCabinet(0, 26, 2);
    PeerCabinet& peer = addPeer(1, 2);
    linkPeers(2);

    // The own card goes to every linked cabinet (after the one every new
    // session gets, here the empty card).
    net->sendJoinCard(makeCard(1111, 2222, 5, 6));
    EXPECT_EQ(net->getJoinCard(0).id_.id1_.get(), 1111u);
    clK3V9Card decoded;
    for (int i = 0; i < 8 && decoded.id_.id1_.get() != 1111u; ++i) {
        const tdBytes cardFrame = readType(peer.inbound, 0x813);
        ASSERT_EQ(cardFrame.size(), 236u);
        decoded.assign(reinterpret_cast<const char*>(&cardFrame[24]));
        EXPECT_TRUE(static_cast<bool>(decoded));
    }
    EXPECT_EQ(decoded.id_.id1_.get(), 1111u);
    EXPECT_EQ(decoded.id_.id2_.get(), 2222u);

    // A card from the peer is decoded when asked for; a damaged one is nobody's.
    clK3V9Card theirs = makeCard(3333, 4444, 12, 9);
    tdBytes image(theirs.data(false), theirs.data(false) + clK3V9Card::kImageSize);
    ASSERT_TRUE(peer.outbound.send(frame(0x813, image)));
    ASSERT_TRUE(pumpUntil([&] { return net->getJoinCard(1).hasCard(); }));
    EXPECT_EQ(net->getJoinCard(1).id_.id2_.get(), 4444u);
    clLogCapture log;
    image[100] ^= 0xFF;
    ASSERT_TRUE(peer.outbound.send(frame(0x813, image)));
    ASSERT_TRUE(pumpUntil([&] { return !net->getJoinCard(1).hasCard(); }));
    EXPECT_TRUE(log.contains("[net] CARD FROM 1 DAMAGED"));

    // Race packets both ways on the group.
    clRawDatagram group;
    bool joined = false;
    far([&] { joined = group.open(0, kPort, kGroupAddress); });
    ASSERT_TRUE(joined);
    std::memset(net->getSendRacePacket(), 0x42, clNet::kRacePacketSize);
    ASSERT_TRUE(net->sendRacePacket());
    tdBytes seen;
    ASSERT_TRUE(pumpUntil([&] {
        const tdBytes d = group.receive(milliseconds(1));
        if (d.size() == 1052 && le32(&d[20]) == 0x808)
            seen = d;
        return !seen.empty();
    }));
    EXPECT_EQ(seen[24 + 1023], 0x42);
    peer.sendDatagram(frame(0x808, tdBytes(1024, 0x24)));
    ASSERT_TRUE(pumpUntil([&] {
        net->receiveRacePacket();
        return net->getReceiveRacePacket(1)[0] == 0x24;
    }));
}

TEST_F(LinkNetwork, APeerThatDropsOutIsNoLongerCounted) {
    startCabinet(0, 27, 2);
    PeerCabinet& peer = addPeer(1, 2);
    linkPeers(2);
    clProtocolGameData record;
    record.flags = 0x1F;
    record.priority = 9;
    tdBytes payload(40);
    record.write(payload.data());
    ASSERT_TRUE(peer.outbound.send(frame(0x807, payload)));
    ASSERT_TRUE(pumpUntil([&] { return net->getJoinPriority(1) == 9 && net->isPlay(1); }));

    peers.clear(); // its sockets close
    ASSERT_TRUE(pumpUntil([&] { return net->getConnectCount() == 1; }));
    EXPECT_FALSE(net->isConnect(1));
    net->update();
    EXPECT_FALSE(net->isPlay(1));
    EXPECT_TRUE(net->isJoinUnlink(1));
    EXPECT_EQ(net->getJoinPriority(1), 255);
}

TEST_F(LinkNetwork, TargetRecordsTravelInFrameSizedChunksBothWays) {
    // A store of its own, and a recorded drive that does not compress, so
    // the record's file needs many frames and more than a send queue holds.
    const zz::test::TempFolder folder("link-target");
    const std::string root = folder.path();
    ::setenv("ARCADE_STORE_ROOT", root.c_str(), 1);
    ::setenv("ARCADE_REC_CAR0_TRAIL", (root + "/rec-car0.trail").c_str(), 1);
    clTargetDataManager::destroy();
    std::filesystem::create_directories(nsTargetPaths::targetFolder());
    std::string drive(120000, '\0');
    std::uint32_t x = 12345;
    for (char& c : drive)
        c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    std::ofstream(root + "/rec-car0.trail", std::ios::binary)
        .write(drive.data(), static_cast<std::streamsize>(drive.size()));

    startCabinet(0, 28, 2);
    PeerCabinet& peer = addPeer(1, 2);
    linkPeers(2);

    clTargetData record;
    clEffIdType sent;
    sent.id1_ = 4321;
    sent.id2_ = 8765;
    sent.id_devel_ = false;
    record.setId(sent);
    record.setTrail(clEffAreaType(1));
    std::ostringstream file;
    ASSERT_TRUE(record.save(file, true));
    const std::string expected = file.str();
    ASSERT_GT(expected.size(), 100000u);

    // The peer reads the chunks after their layout and joins them.
    net->sendTarget(record, 1 << 1, true);
    std::string joined;
    while (joined.size() < expected.size()) {
        const tdBytes f = readType(peer.inbound, 0x80C);
        ASSERT_FALSE(f.empty()) << "after " << joined.size() << " bytes";
        ASSERT_LE(f.size(), 1380u);
        const unsigned char* p = &f[24];
        const std::size_t n = le16(p + 10);
        EXPECT_EQ(le32(p), 4321u);
        EXPECT_EQ(le32(p + 4), 8765u);
        EXPECT_EQ(p[8], 0);
        EXPECT_EQ(p[9], 0);
        EXPECT_EQ(le32(p + 12), expected.size());
        ASSERT_EQ(le32(p + 16), joined.size());
        EXPECT_EQ(le32(p + 20), 0u);
        ASSERT_EQ(f.size(), 24 + ((24 + n + 3) & ~std::size_t(3)) + 4);
        joined.append(reinterpret_cast<const char*>(p + 24), n);
    }
    EXPECT_EQ(joined, expected);

    // The peer sends it back in chunks of its own size; the link queues the
    // whole file for the store's merge.
    clTargetDataManager& store = *clTargetDataManager::getInstance();
    for (std::size_t at = 0; at < expected.size(); at += 1000) {
        const std::size_t n = std::min<std::size_t>(1000, expected.size() - at);
        tdBytes payload(24 + n);
        nsLanFrame::put32(&payload[0], 4321);
        nsLanFrame::put32(&payload[4], 8765);
        nsLanFrame::put16(&payload[10], static_cast<std::uint16_t>(n));
        nsLanFrame::put32(&payload[12], static_cast<std::uint32_t>(expected.size()));
        nsLanFrame::put32(&payload[16], static_cast<std::uint32_t>(at));
        std::memcpy(&payload[24], expected.data() + at, n);
        ASSERT_TRUE(peer.outbound.send(frame(0x80C, payload)));
    }
    ASSERT_TRUE(pumpUntil([&] { return store.getMergeCount() == 1; }));
    store.merge(0);
    EXPECT_TRUE(store.has(sent));
    EXPECT_EQ(store[sent].getTrailSize(clEffAreaType(1)), drive.size());

    clTargetDataManager::destroy();
    ::unsetenv("ARCADE_STORE_ROOT");
    ::unsetenv("ARCADE_REC_CAR0_TRAIL");
}
