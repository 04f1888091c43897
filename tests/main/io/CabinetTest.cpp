// The cabinet's I/O against the simulated JVS and force-feedback boards on
// pseudo-terminals: bring-up, the JVS thread, inputs, coins, lamps and the
// steering motor.
#include "main/frame/clHandleError.h"
#include "main/io/clCoin.h"
#include "main/io/clInputDevice.h"
#include "main/io/clKickback.h"
#include "main/io/clSystemZub.h"
#include "main/io/zubjvio.h"
#include "tools/sim/clSimJvsBoard.h"
#include "tools/sim/clSimKickbackBoard.h"

#include <gtest/gtest.h>

#include "tests/support/TempFolder.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// The driver gives a board 20 ms to answer. The simulated board is a thread of this process, which a
// loaded machine can hold up for longer: while the board is meant to answer, the driver's read first
// waits for the reply (a guard of seconds), so a late simulator is not taken for a faulty board.
// While the board is silenced, the read does not wait and the driver's own time-out runs.
std::atomic<bool> g_boardSilent{false};
long patientRead(int fd, void* buf, std::size_t n) {
    if (!g_boardSilent) {
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, 5000);
    }
    return static_cast<long>(::read(fd, buf, n));
}

class Cabinet : public ::testing::Test {
protected:
    void SetUp() override {
        g_boardSilent = false;
        zubJvioSetReadHook(patientRead);
        jvs = std::make_unique<clSimJvsBoard>();
        ffb = std::make_unique<clSimKickbackBoard>(jvs.get());
        setenv("ARCADE_TTY_JVS", jvs->path().c_str(), 1);
        setenv("ARCADE_TTY_FFB", ffb->path().c_str(), 1);
        unsetenv("ARCADE_TTY_EXAR");
        // Whatever the services keep goes to a store of the test's own.
        m_store = m_scratch.path();
        setenv("ARCADE_STORE_ROOT", m_store.c_str(), 1);
        jvs->start();
        ffb->start();
    }
    void TearDown() override {
        clInputDevice::destroy();
        clKickback::destroy();
        clSystemZub::final();
        delete teSingleton<clCoin>::sm_instance;
        clCoin::setEvents(clCoin::stEvents{});
        clCoin::setSoundHook(nullptr);
        clKickback::setFrameWait(nullptr);
        ffb->stop();
        jvs->stop();
        zubJvioSetReadHook(nullptr);
    }
    void silence(bool on) {
        g_boardSilent = on;
        jvs->setSilent(on);
    }

    zz::test::TempFolder m_scratch{"cabinet-store"};
    std::string m_store;

    // One 1/60 s frame of the game's loop for the cabinet I/O.
    void frame() {
        next.tv_nsec += 16666667L;
        if (next.tv_nsec >= 1000000000L) {
            next.tv_nsec -= 1000000000L;
            ++next.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        clSystemZub::execSystemZubStep1();
        clSystemZub::execSystemZubStep2(true);
        zubJvioClearTestSwitch();
        clInputDevice::update();
        if (teSingleton<clCoin>::sm_instance)
            clCoin::getInstance()->update();
        ++frames;
    }
    void startFrames() { clock_gettime(CLOCK_MONOTONIC, &next); }

    std::unique_ptr<clSimJvsBoard> jvs;
    std::unique_ptr<clSimKickbackBoard> ffb;
    timespec next{};
    int frames = 0;
};

TEST_F(Cabinet, BringUpFindsTheBoardAndReadsItsInputs) {
    ASSERT_TRUE(clSystemZub::init(true));
    EXPECT_EQ(zubjvio_info.node_n, 1);
    EXPECT_EQ(clSystemZub::getPCBReport(clSystemZub::REPORT_NODE1_ID),
              "Quorvo ltd.;I/O Brenmark;Ver2.10;Driving cabinet");
    EXPECT_EQ(clSystemZub::getPCBReport(clSystemZub::REPORT_MONITOR_NODE0), "I/O Board 1:  Link OK");
    const auto s = jvs->seen();
    EXPECT_GE(s.resets, 2);
    EXPECT_EQ(s.addresses, 1);
    EXPECT_EQ(s.masterId, "Quorvo ltd.;Zub;Ver0.50;JPN");
    EXPECT_GE(s.plCommands, 1);
    EXPECT_EQ(zubjvio_data[1].pck_button, 24);
    EXPECT_EQ(zubjvio_data[1].pck_analogue_in, 8);

    jvs->setAnalogue(0, 40000);
    const int ticks = jvs->seen().ticks;
    ASSERT_TRUE(jvs->waitFor([&] { return jvs->seenLocked().ticks >= ticks + 2; }, 2000));
    // The frame takes every finished tick; the copy brings the reading across.
    for (int i = 0; i < 4 && zubjvio[1].analogue_in[0] != 40000; ++i)
        clSystemZub::execSystemZubStep2(true);
    EXPECT_EQ(zubjvio[1].analogue_in[0], 40000);
    // A second start while running changes nothing.
    EXPECT_TRUE(clSystemZub::init(true));
}

TEST_F(Cabinet, NoBoardFailsTheBringUpAndLeavesTheCabinetOff) {
    silence(true);
    EXPECT_FALSE(clSystemZub::init(true));
    EXPECT_FALSE(clSystemZub::sm_jamma_flag);
    EXPECT_TRUE(clSystemZub::isError());
    EXPECT_EQ(clSystemZub::getPCBReport(clSystemZub::REPORT_NODE1_ID), "");
    EXPECT_TRUE(clSystemZub::init(false));
    EXPECT_TRUE(clSystemZub::exec());
}

// The thread's rules, one tick at a time: an error after 181 failed ticks in a
// row, cleared by the next good one; early timer expiries are dropped.
TEST_F(Cabinet, TickCountsFailuresUpToTheError) {
    char log[1024];
    ASSERT_EQ(zubJvioInit("R", log, sizeof log), 1);
    int r = 1;
    for (int i = 0; i < 200 && r != 0; ++i)
        r = zubJvioConnection(log, sizeof log);
    ASSERT_EQ(r, 0);
    zubJvioSetFuncIo(1, "P", 2);
    zubJvioSetFuncIo(1, "B", 24);
    zubJvioSetFuncIo(1, "A", 8);
    sem_init(&clSystemZub::sm_tick_sem, 0, 0);
    clSystemZub::sm_error = false;
    clSystemZub::sm_error_ct = 0;
    clSystemZub::sm_tick_ct = 1;

    clSystemZub::tickSystemZub(5000);
    EXPECT_EQ(clSystemZub::sm_tick_ct, 1u);
    clSystemZub::tickSystemZub(20000);
    EXPECT_EQ(clSystemZub::sm_tick_ct, 2u);
    EXPECT_EQ(sem_trywait(&clSystemZub::sm_tick_sem), 0);

    silence(true);
    for (int i = 0; i < 180; ++i)
        clSystemZub::tickSystemZub(20000);
    EXPECT_FALSE(clSystemZub::isError());
    clSystemZub::tickSystemZub(20000);
    EXPECT_TRUE(clSystemZub::isError());
    EXPECT_EQ(sem_trywait(&clSystemZub::sm_tick_sem), -1);
    silence(false);
    clSystemZub::tickSystemZub(20000);
    EXPECT_FALSE(clSystemZub::isError());
    EXPECT_EQ(clSystemZub::sm_error_ct, 0);
    sem_destroy(&clSystemZub::sm_tick_sem);
    zubJvioEnd();
}

TEST_F(Cabinet, SilentBoardRaisesTheErrorAndRecovers) {
    ASSERT_TRUE(clSystemZub::init(true));
    timespec a{}, b{};
    silence(true);
    clock_gettime(CLOCK_MONOTONIC, &a);
    bool raised = false;
    for (int i = 0; i < 6000 && !raised; ++i) {
        timespec t{0, 10000000L};
        nanosleep(&t, nullptr);
        raised = clSystemZub::isError();
    }
    clock_gettime(CLOCK_MONOTONIC, &b);
    silence(false);
    ASSERT_TRUE(raised);
    // 181 failed ticks, never closer than the 20 ms timer allows (3.6 s); a loaded machine's late
    // and merged wake-ups only make it later.
    const double seconds = static_cast<double>(b.tv_sec - a.tv_sec) + (b.tv_nsec - a.tv_nsec) * 1e-9;
    EXPECT_GE(seconds, 3.0);
    EXPECT_FALSE(clSystemZub::exec());
    bool back = false;
    for (int i = 0; i < 6000 && !back; ++i) {
        timespec t{0, 10000000L};
        nanosleep(&t, nullptr);
        back = !clSystemZub::isError();
    }
    EXPECT_TRUE(back);
}

// The timer the JVS thread waits on, as the kernel reports it (/proc/self/fdinfo): its clock and its
// period.
struct TickTimer {
    bool found = false;
    int clock = -1;
    long long intervalNs = 0;
};
TickTimer tickTimer() {
    TickTimer t;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(fd.path(), error).string() != "anon_inode:[timerfd]")
            continue;
        std::ifstream info("/proc/self/fdinfo/" + fd.path().filename().string());
        for (std::string line; std::getline(info, line);) {
            long long seconds = 0, nanoseconds = 0;
            if (std::sscanf(line.c_str(), "clockid: %d", &t.clock) == 1)
                t.found = true;
            else if (std::sscanf(line.c_str(), "it_interval: (%lld, %lld)", &seconds, &nanoseconds) == 2)
                t.intervalNs = seconds * 1000000000LL + nanoseconds;
        }
    }
    return t;
}

// Eleven seconds of the whole cabinet: ticks, lamps, inputs, coins and the
// steering motor's power-on.
std::vector<int> g_soundFrames;
int* g_frame = nullptr;
int g_coinsSeen = 0;
void recordSound() {
    g_soundFrames.push_back(*g_frame);
}

TEST_F(Cabinet, ElevenSecondsWithBothBoards) {
    ASSERT_TRUE(clSystemZub::init(true));
    clKickback::create();
    ASSERT_NE(clKickback::getInstance(), nullptr);
    clInputDevice::create(nullptr, INPUT_DEVICE_BOTH);
    clInputDevice::create(nullptr, INPUT_DEVICE_JAMMA);
    g_coinsSeen = 0;
    clCoin::stEvents events;
    events.m_coins = [](int n) { g_coinsSeen += n; };
    clCoin::setEvents(events);
    g_soundFrames.clear();
    g_frame = &frames;
    clCoin::setSoundHook(recordSound);
    clCoin* coin = clCoin::getInstance();
    clKickback* k = clKickback::getInstance();
    k->setLampView(1);
    k->onPower();

    // Steering a quarter to the right, gas fully down, brake released.
    jvs->setAnalogue(0, static_cast<std::uint16_t>(31100 + 24576 / 4));
    jvs->setAnalogue(1, 35000 + 20480);
    jvs->setAnalogue(2, 29000);
    const int ticks0 = jvs->seen().ticks;
    // The JVS thread ticks on its own timer of 20 ms, whatever the frames do. Its timer is set once
    // a tick has come.
    for (int waited = 0; jvs->seen().ticks == ticks0 && waited < 10000; ++waited) {
        timespec t{0, 1000000L};
        nanosleep(&t, nullptr);
    }
    const auto timer = tickTimer();
    ASSERT_TRUE(timer.found);
    EXPECT_EQ(timer.clock, CLOCK_MONOTONIC);
    EXPECT_EQ(timer.intervalNs, 20000000LL);
    startFrames();
    const timespec started = next;
    int coinFrame = -1;
    int runningAt = -1, springAt = -1;
    int updates = 0;
    // Eleven seconds of frames, and on a loaded machine (where the thread's wake-ups come late and
    // merge) on until the 500th tick has sent its force command; the guard only stops a hang.
    while (frames < 660 || (jvs->seen().ticks - ticks0 <= 501 && frames < 660 * 10)) {
        const int before = k->m_lamp_count;
        frame();
        updates += k->m_lamp_count - before > 0 ? k->m_lamp_count - before : 0;
        if (frames == 120) {
            jvs->addCoins(1, 3);
            coinFrame = frames;
        }
        if (runningAt < 0 && k->chkStatus(0))
            runningAt = updates;
        if (springAt < 0 && runningAt >= 0 && clKickback::sm_block[4] == 31)
            springAt = updates;
    }
    timespec ended{};
    clock_gettime(CLOCK_MONOTONIC, &ended);
    const auto s = jvs->seen();
    const int ticks = s.ticks - ticks0;
    // At most one tick per expiry of the timer over the time the frames ran (ticks tied to the
    // 60 Hz frames would give some 660), and the 500th tick reached.
    const long long elapsedNs =
        (ended.tv_sec - started.tv_sec) * 1000000000LL + (ended.tv_nsec - started.tv_nsec);
    EXPECT_LE(ticks, elapsedNs / 20000000LL + 2);
    EXPECT_GT(ticks, 501);
    EXPECT_GE(s.lampFrames, 1);
    EXPECT_GE(s.motorFrames, 1);
    EXPECT_GE(s.plCommands, 2); // bring-up, then the 500th tick

    const clInputDevice* d0 = clInputDevice::getInstance(0);
    ASSERT_NE(d0, nullptr);
    EXPECT_FLOAT_EQ(d0->m_axis[0], 0.25f);
    EXPECT_FLOAT_EQ(d0->m_axis[4], 1.0f);
    EXPECT_FLOAT_EQ(d0->m_axis[5], 0.0f);
    EXPECT_EQ(d0->m_sw & 0x30, 0x10u);

    EXPECT_EQ(coin->getCoin(0), 3);
    EXPECT_EQ(g_coinsSeen, 3);
    ASSERT_EQ(g_soundFrames.size(), 3u);
    EXPECT_GE(g_soundFrames[0], coinFrame);
    EXPECT_EQ(g_soundFrames[1] - g_soundFrames[0], 20);
    EXPECT_EQ(g_soundFrames[2] - g_soundFrames[1], 20);

    // The board said C01 when its motor power came on; the spring reaches
    // 63 x 0.5 = 31 within 60 updates of running.
    const auto f = ffb->seen();
    EXPECT_GE(f.startupReplies, 1);
    ASSERT_FALSE(f.replies.empty());
    EXPECT_GE(runningAt, 0);
    ASSERT_GE(springAt, 0);
    EXPECT_LE(springAt - runningAt, 60);
    EXPECT_EQ(f.maxSpring, 31);
    EXPECT_GE(f.blocks, 100);
}

TEST_F(Cabinet, BoardErrorReachesTheErrorScreen) {
    ASSERT_TRUE(clSystemZub::init(true));
    clKickback::setFrameWait([] {
        timespec t{0, 2000000L};
        nanosleep(&t, nullptr);
    });
    clKickback::create();
    clKickback* k = clKickback::getInstance();
    ASSERT_TRUE(k->waitOnPower());
    ffb->setErrorReply("E13");
    k->setSpring(40); // the next block gets E13 back
    startFrames();
    for (int i = 0; i < 300 && !k->getPCBError(); ++i)
        clSystemZub::exec(), frame();
    ASSERT_TRUE(k->getPCBError()) << "state " << k->m_state << " blocks " << ffb->seen().blocks << " replies "
                                  << ffb->seen().replies.size() << " ready " << k->m_ready << " changed "
                                  << k->m_changed;
    EXPECT_TRUE(k->chkStatus(4));
    EXPECT_STREQ(k->getErrorString(), "E13");
    clHandleError box;
    box.setError(k->getErrorString());
    EXPECT_EQ(box.m_text[0]->getString(), "E13");
    EXPECT_EQ(box.m_text[1]->getString(), "ハンドルにエラーが発生しました");
    // With the board failed the motor power bit goes out cleared.
    frame();
    frame();
    EXPECT_EQ(zubjvio[1].gout[0] & 0x80, 0);
}

} // namespace
