// Credits from the board's counters, and the force-feedback board's command
// blocks and replies on a line the test plays the board on.
#include "RawPty.h"

#include "main/frame/clHandleError.h"
#include "main/io/clCoin.h"
#include "main/io/clInputDevice.h"
#include "main/io/clKickback.h"
#include "main/io/clSystemZub.h"
#include "main/io/zubjvio.h"
#include "main/race/control/CSeq.h"
#include "main/race/control/clGameInput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

int g_sounds = 0;

// What the credits reported through their events.
struct stSeen {
    int coins = 0;
    int services = 0;
    std::vector<clCoin::COIN_COST> spent;
};
stSeen g_seen;

class Coins : public ::testing::Test {
protected:
    void SetUp() override {
        clSystemZub::sm_jamma_flag = true;
        zubjvio[1] = stZubJvioPublic{};
        g_sounds = 0;
        clCoin::setSoundHook([] { ++g_sounds; });
        g_seen = stSeen{};
        clCoin::stEvents events;
        events.m_coins = [](int n) { g_seen.coins += n; };
        events.m_services = [](int n) { g_seen.services += n; };
        events.m_spent = [](clCoin::COIN_COST kind) { g_seen.spent.push_back(kind); };
        clCoin::setEvents(events);
    }
    void TearDown() override {
        delete teSingleton<clCoin>::sm_instance;
        clCoin::setEvents(clCoin::stEvents{});
        clCoin::setSoundHook(nullptr);
        clSystemZub::sm_jamma_flag = false;
    }
    void coins(int n) { zubjvio[1].coin_ch[0].coin = static_cast<std::uint16_t>(n); }
};

TEST_F(Coins, SpendingByKind) {
    clCoin* c = clCoin::getInstance();
    c->addCoin(0, 1);
    EXPECT_FALSE(c->checkCoin(0, clCoin::GAME_START));
    EXPECT_FALSE(c->enoughCoin(0, clCoin::GAME_START));
    EXPECT_EQ(c->getCoin(0), 1);
    c->addCoin(0, 1);
    EXPECT_TRUE(c->enoughCoin(0, clCoin::GAME_START));
    EXPECT_EQ(c->getCoin(0), 0);
    // A refused start reports nothing; the start paid for does.
    EXPECT_EQ(g_seen.spent, (std::vector<clCoin::COIN_COST>{clCoin::GAME_START}));
    EXPECT_FALSE(c->addCoin(0, -3));
    c->addCoin(0, 9997);
    c->addCoin(0, 5);
    EXPECT_EQ(c->getCoin(0), 9998);
    c->setFreePlay(true);
    EXPECT_EQ(c->getCoin(0), -1);
    EXPECT_TRUE(c->enoughCoin(0, clCoin::CONTINUE));
    // Free play spends nothing but still reports the continue.
    EXPECT_EQ(g_seen.spent, (std::vector<clCoin::COIN_COST>{clCoin::GAME_START, clCoin::CONTINUE}));
}

TEST_F(Coins, ThreeCoinsInOneFrameGiveThreeSoundsTwentyFramesApart) {
    coins(4);
    clCoin* c = clCoin::getInstance();
    c->update(); // first sight of the counter: a baseline
    coins(7);
    std::vector<int> at;
    for (int f = 0; f < 60; ++f) {
        const int before = g_sounds;
        c->update();
        if (g_sounds != before)
            at.push_back(f);
    }
    EXPECT_EQ(c->getCoin(0), 3);
    EXPECT_EQ(g_seen.coins, 3);
    EXPECT_EQ(g_seen.services, 0);
    EXPECT_EQ(at, (std::vector<int>{0, 20, 40}));
}

TEST_F(Coins, FirstUpdateGivesOneSoundForTheWholeDifference) {
    clCoin* c = clCoin::getInstance(); // counter invalid at creation (0 coins but read as 0)
    c->m_record->m_last_coin = 2;
    coins(5);
    for (int f = 0; f < 60; ++f)
        c->update();
    EXPECT_EQ(c->getCoin(0), 3);
    EXPECT_EQ(g_sounds, 1);
}

TEST_F(Coins, BusySlotAndCoinTest) {
    clCoin* c = clCoin::getInstance();
    c->update();
    zubjvio[1].coin_ch[0].inc = 1; // the board is adding: not valid
    coins(2);
    c->update();
    EXPECT_EQ(c->getCoin(0), 0);
    EXPECT_EQ(c->getDeviceCoin(0), -1);
    zubjvio[1].coin_ch[0].inc = 0;
    c->update();
    EXPECT_EQ(c->getCoin(0), 2);

    c->setTestMode(true, 0);
    coins(4);
    c->update();
    c->setTestMode(false, 0);
    c->update();
    EXPECT_EQ(c->getCoin(0), 0); // not credited, and leaving the coin test clears the credits
    coins(1);                    // a counter reset credits nothing
    c->update();
    EXPECT_EQ(c->getCoin(0), 0);
}

class Kickback : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("ARCADE_TTY_FFB", pty.path.c_str(), 1);
        unsetenv("ARCADE_TTY_EXAR");
        clKickback::setFrameWait([] {});
        clKickback::create();
        k = clKickback::getInstance();
    }
    void TearDown() override {
        k->m_error = true; // no power-off wait at the end
        clKickback::destroy();
        clKickback::setFrameWait(nullptr);
        clKickback::setClock(nullptr);
    }
    // The blocks written since the last call.
    std::vector<std::vector<std::uint8_t>> blocks() {
        std::vector<std::vector<std::uint8_t>> out;
        const auto bytes = pty.readAll(20, 5);
        for (std::size_t i = 0; i + 10 <= bytes.size(); i += 10)
            out.emplace_back(bytes.begin() + static_cast<long>(i), bytes.begin() + static_cast<long>(i) + 10);
        return out;
    }
    void answer(const std::string& s) {
        pty.write(std::vector<std::uint8_t>(s.begin(), s.end()));
        pollfd p{pty.slave, POLLIN, 0};
        poll(&p, 1, 1000);
    }
    RawPty pty;
    clKickback* k = nullptr;
};

TEST_F(Kickback, NothingIsSentUntilTheBoardRuns) {
    k->setSpring(10);
    k->exec();
    EXPECT_TRUE(blocks().empty());
    k->onPower();
    EXPECT_EQ(zubjvio[1].gout[0] & 0x80, 0); // set at the next exec
    k->exec();
    EXPECT_EQ(zubjvio[1].gout[0] & 0x80, 0x80);
    EXPECT_TRUE(blocks().empty());
    answer("C01");
    k->exec();
    EXPECT_TRUE(k->chkStatus(0));
}

TEST_F(Kickback, PowerRampsTheSpringAndTheCentreSlews) {
    k->setTRQPowerType(2);
    k->onPower();
    answer("C01");
    k->exec();
    int updates = 0; // updates since the board said it runs
    while (clKickback::sm_block[4] < 63 && updates < 100) {
        answer("H\x01\xFF");
        k->exec();
        ++updates;
    }
    EXPECT_EQ(blocks().back()[4], 63);
    EXPECT_LE(updates, 61); // 60 steps of 1/60 (the float sum may need one more)
    // Centre 811 at full power: 96 per position reply.
    k->setCenter(811);
    std::vector<int> centres;
    for (int i = 0; i < 5; ++i) {
        answer(std::string("H\x02\x00", 3));
        k->exec();
        const auto b = blocks();
        ASSERT_FALSE(b.empty());
        centres.push_back(b.back()[2] | (b.back()[3] << 8));
    }
    EXPECT_EQ(centres, (std::vector<int>{607, 703, 799, 811, 811}));
}

TEST_F(Kickback, RepliesTable) {
    struct stCase {
        const char* reply;
        int state;
        bool pcbError;
        const char* text;
    };
    const stCase cases[] = {
        {"xC01", 0, false, ""}, // a stray byte is dropped, then C01 (three bytes a read)
        {"E06", 3, true, ""},   // stored, not accepted, no error state
        {"E13", 4, true, "E13"},
    };
    for (const auto& c : cases) {
        k->init(511);
        k->onPower();
        k->exec();
        answer(c.reply);
        k->exec();
        k->exec();
        EXPECT_EQ(k->m_state, c.state) << c.reply;
        EXPECT_EQ(k->getPCBError(), c.pcbError) << c.reply;
        EXPECT_STREQ(k->getErrorString(), c.text) << c.reply;
    }
    clHandleError box;
    box.setError("E02 and more");
    EXPECT_EQ(box.m_text[0]->getString(), "E2");
    box.setError("E20");
    EXPECT_EQ(box.m_text[0]->getString(), "E20");
}

TEST_F(Kickback, VibrationFlipsAndEnds) {
    k->onPower();
    answer("C01");
    k->exec();
    k->setVibrate(0.5f, 10, 2);
    std::vector<int> reflect;
    for (int i = 0; i < 10; ++i) {
        k->exec();
        reflect.push_back(k->m_reflect);
    }
    EXPECT_EQ(reflect, (std::vector<int>{63, -63, -63, 63, 63, -63, -63, 63, 63, 0}));
}

TEST_F(Kickback, LampsBlinkAfterTwoDarkUpdates) {
    k->setLampView(1);
    std::vector<int> lit;
    for (int i = 0; i < 70; ++i) {
        k->exec();
        lit.push_back((zubjvio[1].gout[0] & 0x08) ? 1 : 0);
    }
    EXPECT_EQ(lit[0], 0);
    EXPECT_EQ(lit[1], 0);
    EXPECT_EQ(lit[2], 1);
    EXPECT_EQ(lit[33], 1);
    EXPECT_EQ(lit[34], 0);
    EXPECT_EQ(lit[66], 1);
}

long long g_now = 0;
TEST_F(Kickback, OffWaitGivesUpAfterSixtyOneSeconds) {
    k->onPower();
    answer("C01");
    k->exec();
    g_now = 0;
    clKickback::setClock([] { return g_now; });
    clKickback::setFrameWait([] { g_now += 16666667LL; });
    EXPECT_FALSE(k->waitOffPower()); // nothing runs the board: no C06 ever comes
    EXPECT_TRUE(k->chkStatus(4));
    EXPECT_STREQ(k->getErrorString(), "E20");
    EXPECT_GE(g_now, 61LL * 1000000000LL);
}

TEST_F(Kickback, DrivingInputCarriesTheReactionForce) {
    clInputDevice::sm_device_list.push_back(std::make_unique<clInputDevice>());
    clGameInput in;
    in.update();
    EXPECT_FALSE(k->m_changed); // no race: nothing reaches the board
    const SReactiveParam p{0.5f, 1.0f, 0.25f, -0.5f};
    Vorq::CSeq::SetReactiveSource(&p);
    in.update();
    Vorq::CSeq::SetReactiveSource(nullptr);
    clInputDevice::destroy();
    EXPECT_EQ(k->m_center_offset, 255);
    EXPECT_EQ(k->m_spring, 127);
    EXPECT_EQ(k->m_viscosity, 31);
    EXPECT_EQ(k->m_reflect, -63);
}

} // namespace
