// The link's agreement rules and receive checks on a link object whose
// latched state the test sets: the worked values of the race parameters,
// the member order, the playable indication, bounded setters, join records,
// the selection right, crown locks when alone, and frames that must be
// dropped before any field is used.
#include "LinkTestSupport.h"
#include "NetProbe.h"

#include "main/card/clK3V9Card.h"
#include "main/link/clProtocolData.h"

#include <gtest/gtest.h>

#include <array>

using namespace nsLinkTest;
using Game = clProtocolGameData;

namespace {

constexpr int kGroup = 10;

struct Members {
    clNet net;
    clNet::clPimpl& p = clNetProbe::pimpl(net);

    Members() {
        net.setGroup(kGroup);
        net.setPcbId(0);
        p.address = clNet::cabinetAddress(kGroup, 0);
        p.mask = 0xFFFFFF00u;
        for (int i = 1; i < clNet::kCabinets; ++i)
            p.peers[i].address = clNet::cabinetAddress(kGroup, i);
        p.ownStatus.allow = 0x0F;
    }
    void join(std::vector<int> members) { net.setJoinList(members); }
    Game& record(int j) { return p.latchedGame[j]; }
    void chooseArea(int j, int area) {
        record(j).area = static_cast<signed char>(area);
        record(j).setChoice(Game::kAreaChosen, true);
    }
    void chooseRamp(int j, int ramp) {
        record(j).ramp = static_cast<signed char>(ramp);
        record(j).setChoice(Game::kRampChosen, true);
    }
    void chooseDayTime(int j, int v) {
        record(j).dayTime = static_cast<std::uint8_t>(v);
        record(j).setChoice(Game::kDayTimeChosen, true);
    }
    // A frame from cabinet `from`, as the transport hands it over.
    tdBytes from(int cabinet, std::uint32_t type, const tdBytes& payload, std::uint16_t hop = 1) {
        return frame(type, payload, hop, kNextSequence, clNet::cabinetAddress(kGroup, cabinet), 50765);
    }
    void receive(tdBytes bytes, bool udp, bool server = true) {
        std::array<unsigned char, 1400> area{};
        std::copy(bytes.begin(), bytes.end(), area.begin());
        clLanBuffer buffer(area.data(), area.size());
        clNetProbe::receive(net, buffer, udp, server);
    }
};

clK3V9Card cardWithTune(int power, int handling) {
    clK3V9Card card;
    card.id_.id1_ = 1234;
    card.id_.id2_ = 5678;
    card.id_.id_devel_ = false;
    card.car_.tune_power_ = static_cast<decltype(card.car_.tune_power_)::value_type>(power);
    card.car_.tune_handling_ = static_cast<decltype(card.car_.tune_handling_)::value_type>(handling);
    return card;
}

} // namespace

TEST(NetAgreement, AreaRampAndDayTimeTable) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> areas; // member, chosen area
        std::vector<std::pair<int, int>> ramps; // member, chosen ramp
        int pick;                               // the leader's pick random
        int area;
        int ramp;
    };
    const Case cases[] = {
        {"both chose area 2", {{0, 2}, {1, 2}}, {}, 57, 2, 57 % 17},
        {"tie of 1 and 3, pick 57", {{0, 1}, {1, 3}}, {}, 57, 3, 57 % 17},
        {"tie of 1 and 3, pick 56", {{0, 1}, {1, 3}}, {}, 56, 1, 56 % 17},
        {"nobody chose an area", {}, {{0, 5}, {1, 5}}, 3, 0, 5},
        {"area 4 fixes ramp 14", {{0, 4}, {1, 4}}, {{0, 2}, {1, 2}}, 0, 4, 14},
        {"ramp tie of 2 and 9, pick 7", {}, {{0, 9}, {1, 2}}, 7, 0, 9},
    };
    for (const Case& c : cases) {
        Members m;
        m.join({0, 1});
        for (const auto& [j, area] : c.areas)
            m.chooseArea(j, area);
        for (const auto& [j, ramp] : c.ramps)
            m.chooseRamp(j, ramp);
        m.record(0).pickRandom = static_cast<signed char>(c.pick);
        EXPECT_EQ(m.net.getJoinArea(), c.area) << c.name;
        EXPECT_EQ(m.net.getJoinRamp(), c.ramp) << c.name;
    }

    Members m;
    m.join({0, 1, 2});
    EXPECT_EQ(m.net.getJoinDayTime(), 0);
    m.chooseDayTime(0, 0);
    m.chooseDayTime(1, 1);
    EXPECT_EQ(m.net.getJoinDayTime(), 0); // a tie is day time 0
    m.chooseDayTime(2, 1);
    EXPECT_EQ(m.net.getJoinDayTime(), 1);
}

TEST(NetAgreement, RaceDistanceFromCardsRampAndLeaderBonus) {
    struct Case {
        const char* name;
        std::vector<int> members;
        std::vector<std::pair<int, clK3V9Card>> cards;
        int ramp; // -1: none chosen
        int bonusIndex;
        float base, players, bonus;
    };
    const Case cases[] = {
        {"three members without cards", {0, 1, 2}, {}, -1, 10, 8.0f, 3.0f, 1.0f},
        {"tune 12 + 9 is over 20", {0, 1}, {{1, cardWithTune(12, 9)}}, -1, 9, 13.0f, 2.0f, 1.1f},
        {"tune 11 + 9 is mild",
         {0, 1},
         {{1, cardWithTune(11, 9)}, {0, cardWithTune(0, 0)}},
         -1,
         0,
         10.0f,
         2.0f,
         0.1f},
        {"ramp 15 is a short race", {0, 1}, {{1, cardWithTune(12, 9)}}, 15, 15, 8.5f, 0.0f, 0.0f},
        {"ramp 16 is a short race", {0, 1}, {}, 16, 3, 8.5f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        Members m;
        m.join(c.members);
        for (const auto& [j, card] : c.cards)
            m.p.cards[j] = card;
        if (c.ramp >= 0)
            for (const int j : c.members)
                m.chooseRamp(j, c.ramp);
        m.record(c.members.front()).distBonus = static_cast<signed char>(c.bonusIndex);
        EXPECT_FLOAT_EQ(m.net.getJoinDistBase(), c.base) << c.name;
        EXPECT_FLOAT_EQ(m.net.getJoinDistPlayers(), c.players) << c.name;
        EXPECT_FLOAT_EQ(m.net.getJoinDistBonus(), c.bonus) << c.name;
        EXPECT_FLOAT_EQ(m.net.getJoinDist(), c.base + c.players + c.bonus) << c.name;
    }
}

TEST(NetAgreement, LeaderValuesAndUnanimousFlags) {
    Members m;
    m.join({2, 0});
    m.record(2).bgm = 7;
    m.record(2).raceRandom = 123456;
    m.record(0).bgm = 9;
    EXPECT_EQ(m.net.getJoinLeader(), 2);
    EXPECT_EQ(m.net.getJoinBgm(), 7);
    EXPECT_EQ(m.net.getJoinRaceRandom(), 123456);
    m.record(2).setChoice(Game::kNoRubberBand, true);
    EXPECT_FALSE(m.net.isJoinNoRubberBand());
    m.record(0).setChoice(Game::kNoRubberBand, true);
    EXPECT_TRUE(m.net.isJoinNoRubberBand());
    EXPECT_FALSE(m.net.isJoinNoJoin());
}

TEST(NetAgreement, RaceReceiveBufferIndexIsClamped) {
    Members m;
    for (int j = 0; j < 4; ++j)
        m.p.raceReceive[j].fill(static_cast<unsigned char>(0x10 + j));
    m.net.receiveRacePacket();
    const struct {
        int asked;
        unsigned char buffer;
    } cases[] = {{7, 0x13}, {-1, 0x10}, {2, 0x12}, {3, 0x13}};
    for (const auto& c : cases)
        EXPECT_EQ(m.net.getReceiveRacePacket(c.asked)[0], c.buffer) << c.asked;
}

TEST(NetJoin, MembersOrderedByPriorityThenId) {
    struct Case {
        int priority0, priority2;
        std::vector<int> list;
    };
    for (const Case& c : {Case{200, 100, {2, 0}}, Case{150, 150, {0, 2}}, Case{10, 11, {0, 2}}}) {
        Members m;
        clLogCapture log;
        m.record(0).priority = static_cast<unsigned char>(c.priority0);
        m.record(2).priority = static_cast<unsigned char>(c.priority2);
        m.p.latchedJoinRequest = 0x05;
        m.net.startJoinPlay();
        EXPECT_EQ(m.net.getJoinList(), c.list);
        EXPECT_EQ(m.net.getJoinLeader(), c.list.front());
        EXPECT_EQ(m.net.getJoinListFlag(), 0x05);
        EXPECT_EQ(m.p.ownGame.playFlag.get(), 0x05);
        EXPECT_EQ(m.p.latchedJoinRequest.get(), 0);
        EXPECT_TRUE(log.contains("[JoinCheck] START JOIN 2 MACHINES " + std::to_string(c.list[0]) + " " +
                                 std::to_string(c.list[1]) + " "));
    }
}

TEST(NetJoin, JoinStatesAndRequests) {
    Members m;
    EXPECT_TRUE(m.net.isJoinState(5)); // no members
    EXPECT_TRUE(m.net.isJoinStateSync(5));
    m.join({0, 1});
    m.record(0).joinState = 5;
    m.record(1).joinState = 4;
    EXPECT_FALSE(m.net.isJoinState(5));
    m.record(1).joinState = 5;
    EXPECT_TRUE(m.net.isJoinState(5));

    m.p.latchedJoinRequest = 0x02; // one cabinet only: discarded
    EXPECT_FALSE(m.net.isJoinRequest());
    EXPECT_EQ(m.p.latchedJoinRequest.get(), 0);
    m.p.latchedJoinRequest = 0x06; // not this cabinet
    EXPECT_FALSE(m.net.isJoinRequest());
    m.p.latchedJoinRequest = 0x03;
    EXPECT_TRUE(m.net.isJoinRequest());
}

TEST(NetJoin, ContinueEndRestartsWithThoseWhoContinue) {
    Members m;
    m.p.ownGame.playFlag = 0x07;
    m.net.setJoinContinue(true, true);
    m.record(1).setChoice(Game::kContinue, true);
    m.record(1).setChoice(Game::kContinueDecided, true);
    m.record(2).setChoice(Game::kContinue, true); // not decided
    m.net.setJoinContinueEnd(true);
    EXPECT_EQ(m.net.getJoinList(), (std::vector<int>{0, 1}));
    EXPECT_EQ(m.p.ownGame.playFlag.get(), 0x03);

    m.record(1).setChoice(Game::kContinue, false);
    m.net.setJoinContinueEnd(true); // fewer than two continue
    EXPECT_EQ(m.net.getJoinCount(), 0);
    EXPECT_EQ(m.p.ownGame.playFlag.get(), 0);
}

TEST(NetJoin, PlayableIndication) {
    struct Case {
        const char* name;
        std::array<std::uint8_t, 4> flags; // join record flags by cabinet
        int linked;
        int expected;
    };
    const std::uint8_t idle = 0;
    const std::uint8_t joinable = Game::kPlay | Game::kJoinEnable;
    const Case cases[] = {
        {"two idle, nobody playing", {idle, idle, Game::kUnlink, Game::kUnlink}, 0x03, 3},
        {"one joinable, one idle", {joinable, idle, Game::kUnlink, Game::kUnlink}, 0x03, 3},
        {"three idle", {idle, idle, idle, Game::kUnlink}, 0x07, 7},
        {"own record unlinked and idle", {Game::kUnlink, idle, idle, idle}, 0x0F, 1},
        {"own record unlinked and playing", {Game::kUnlink | Game::kPlay, idle, idle, idle}, 0x0F, 0},
    };
    for (const Case& c : cases) {
        Members m;
        for (int j = 0; j < 4; ++j)
            m.record(j).flags = c.flags[j];
        m.p.connectFlags = c.linked;
        EXPECT_EQ(m.net.getPlayableFlag(), c.expected) << c.name;
    }
}

TEST(NetLink, BoundedSetters) {
    Members m;
    m.net.setTotalMachine(7);
    EXPECT_EQ(m.net.getTotalMachine(), 4);
    m.net.setPcbId(5);
    EXPECT_EQ(m.net.getPcbId(), 3);
    m.net.setPcbId(-1); // the low byte 255, clamped
    EXPECT_EQ(m.net.getPcbId(), 3);
    m.net.setGroup(300);
    EXPECT_EQ(m.net.getGroup(), 44);
    m.net.setPcbId(0);
    m.net.setJoinWinCount(120);
    EXPECT_EQ(m.net.getJoinWinCount(0), 99);
    m.net.setJoinArea(9, true);
    EXPECT_EQ(m.p.ownGame.area.get(), 5);
    m.net.setDemoLoopCount(300);
    EXPECT_EQ(m.net.getDemoLoopCount(), 255);
    m.net.setTargetSendCount(3);
    m.p.ownGame.flags &= static_cast<std::uint8_t>(~Game::kDirty);
    m.net.setTargetSendCount(3); // unchanged: nothing to send
    EXPECT_EQ(m.p.ownGame.flags & Game::kDirty, 0);
}

TEST(NetLink, ChangingTheIdForgetsBothStatusEntries) {
    Members m;
    m.p.liveStatus[1].life = 120;
    m.p.latchedStatus[3].life = 120;
    m.p.latchedStatus[2].life = 120;
    m.net.setPcbId(2);
    EXPECT_EQ(m.p.liveStatus[1].life, 0);
    EXPECT_EQ(m.p.latchedStatus[3].life, 0);
    EXPECT_EQ(m.p.latchedStatus[2].life, 120);
}

TEST(NetLink, JoinRecordIsLatchedOnceAndDirtyBitsCleared) {
    Members m;
    m.p.connectFlags = 0x05;
    clProtocolGameData sent;
    sent.flags = 0x1F;
    sent.priority = 77;
    sent.area = 3;
    tdBytes payload(40);
    sent.write(payload.data());
    m.receive(m.from(2, 0x807, payload), true);
    clNetProbe::updateGame(m.net);
    EXPECT_EQ(m.record(2).priority.get(), 77);
    EXPECT_EQ(m.p.receivedGame[2].flags & Game::kDirty, 0);
    m.record(2).priority = 5; // a frame without a new record changes nothing
    clNetProbe::updateGame(m.net);
    EXPECT_EQ(m.record(2).priority.get(), 5);
}

TEST(NetLink, OutOfRangeFieldsOfAJoinRecordAreClamped) {
    Members m;
    tdBytes payload(40, 0xFF);
    payload[0] = 0x01;
    m.receive(m.from(1, 0x807, payload), true);
    const Game& got = m.p.receivedGame[1];
    EXPECT_EQ(got.area.get(), 0); // a signed byte of -1
    EXPECT_EQ(got.master.get(), 4);
    for (const auto& lock : got.crownLock)
        EXPECT_EQ(lock.get(), 4);
    EXPECT_EQ(got.playFlag.get(), 15);
    EXPECT_EQ(got.raceRandom.get(), 0);
}

TEST(NetLink, SelectionRightGoesToTheFirstRequesterThenTheLowestPending) {
    Members m;
    m.p.connectFlags = 0x07;
    for (int j = 1; j <= 2; ++j)
        m.p.receivedGame[j].flags = Game::kPlay | Game::kJoinEnable;
    m.receive(m.from(2, 0x811, tdBytes(4)), false);
    m.receive(m.from(1, 0x811, tdBytes(4)), false);
    EXPECT_EQ(m.p.ownGame.selectHolder.get(), 2);
    EXPECT_EQ(m.p.ownGame.selectPending.get(), 0x02);
    EXPECT_EQ(m.p.ownGame.selectable.get(), 0x06);
    m.receive(m.from(1, 0x812, tdBytes(4)), true); // not on a server session: ignored
    m.receive(m.from(2, 0x812, tdBytes(4)), false);
    EXPECT_EQ(m.p.ownGame.selectHolder.get(), 1);
    EXPECT_EQ(m.p.ownGame.selectPending.get(), 0);
    clNetProbe::endSelection(m.net, 1); // its server session dropped
    EXPECT_EQ(m.p.ownGame.selectHolder.get(), 4);
    EXPECT_EQ(m.p.ownGame.selectable.get(), 0);
}

TEST(NetCrown, AloneTheLockIsTakenAndFreedAtOnce) {
    Members m;
    ASSERT_EQ(m.net.getConnectCount(), 0);
    EXPECT_FALSE(m.net.isCrownLock(3, 0));
    m.net.sendCrownLockListRequest(3);
    EXPECT_TRUE(m.net.hasCrownLockListRequestAnswer());
    EXPECT_TRUE(m.net.isCrownLock(3, 0));
    EXPECT_TRUE(m.net.isCrownLock(3, 4));
    EXPECT_FALSE(m.net.isCrownLock(3, 1));
    EXPECT_FALSE(m.net.isCrownLock(9, 0)); // area 5
    m.net.sendCrownLockListRequest(6);     // asks without locking
    EXPECT_FALSE(m.net.isCrownLock(5, 4));
    m.net.sendCrownUnlock();
    EXPECT_FALSE(m.net.isCrownLock(3, 4));
}

TEST(NetReceive, FramesThatFailTheLinkChecksAreDroppedAndLogged) {
    struct Case {
        const char* name;
        tdBytes bytes;
        bool udp;
        const char* logged;
    };
    Members m;
    tdBytes truncated = m.from(1, 0x807, tdBytes(40));
    truncated.resize(40); // cut inside the payload, no trailer
    truncated[0] = 40;
    reseal(truncated);
    tdBytes shortCard = m.from(1, 0x813, tdBytes(20)); // a whole frame, too short for a card
    tdBytes status = frame(0x803, {120, kGroup, 7, 2, 15, 0, 0xFF, 0xFF}, 1, kNextSequence,
                           clNet::cabinetAddress(kGroup, 1), 1);
    tdBytes stranger = frame(0x803, {120, kGroup, 1, 2, 15, 0, 0xFF, 0xFF}, 1, kNextSequence,
                             clNet::cabinetAddress(kGroup, 0) + 76, 50765); // octet 77: no cabinet id
    tdBytes spoofed = m.from(1, 0x806, {1, 3, 0}); // cabinet 1 speaking for cabinet 3
    tdBytes unlock = m.from(1, 0x80A, tdBytes(16, 0));
    unlock[24] = 9; // area 9
    reseal(unlock);
    const Case cases[] = {
        {"truncated join record", truncated, true, "does not end in its trailer"},
        {"card frame of the wrong length", shortCard, false, "wrong length"},
        {"status naming id 7", status, true, "out of range"},
        {"status from an address that is no cabinet", stranger, true, "not from a cabinet address"},
        {"setting spoofed for another cabinet", spoofed, true, "does not come from the cabinet"},
        {"unlock of area 9", unlock, false, "area out of range"},
    };
    for (const Case& c : cases) {
        clLogCapture log;
        m.receive(c.bytes, c.udp);
        EXPECT_TRUE(log.contains("[net] DROP")) << c.name;
        EXPECT_TRUE(log.contains(c.logged)) << c.name;
    }
    EXPECT_EQ(m.p.receivedGame[1].priority.get(), 255);
    EXPECT_EQ(m.p.liveStatus[2].life, 0);
    EXPECT_EQ(m.p.liveStatus[77].life, 0);
    EXPECT_EQ(m.p.heldSetting.id.get(), 4);
    EXPECT_EQ(m.p.cardNew[1].get(), 0);

    // A good status afterwards is taken.
    m.receive(frame(0x803, {120, kGroup, 1, 2, 15, 0, 0xFF, 0xFF}, 1, kNextSequence,
                    clNet::cabinetAddress(kGroup, 1), 1),
              true);
    EXPECT_EQ(m.p.liveStatus[2].life, 120);
    EXPECT_EQ(m.p.liveStatus[2].id, 1);
}
