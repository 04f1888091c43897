#include "tests/support/TempFolder.h"
// The sequence record and its driver, the frame loop's test switch, the
// watcher threads and the configuration, with the application object built in
// this process.
#include "FrameFixture.h"
#include "tests/main/link/LinkTestSupport.h"
#include "tests/main/link/NetProbe.h"

#include "main/frame/ChainSupport.h"
#include "main/frame/clWatchThreads.h"
#include "main/io/clCoin.h"
#include "main/io/clInputDevice.h"
#include "main/link/clNet.h"
#include "main/link/clProtocolData.h"
#include "main/link/lan/clLanBuffer.h"
#include "main/link/lan/clLanSession.h"
#include "main/render/clGraphics.h"
#include "main/sprite/clFader.h"
#include "main/workspace/clWorkSpace.h"

#include <array>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST_F(FrameTest, ACodeEndsTheScreenAfterExactlyItsDelay) {
    struct stCase {
        int setAt;
        int delay;
    };
    for (const stCase c : {stCase{0, 0}, stCase{3, 0}, stCase{2, 60}, stCase{0, 1}}) {
        int turns = 0;
        const int code = runScreen([&](int n) {
            turns = n + 1;
            if (n == c.setAt)
                seq()->exit(5, c.delay);
        });
        EXPECT_EQ(code, 5);
        // The frame that set the code, then `delay` more.
        EXPECT_EQ(seq()->m_seq_frame_count, c.setAt + 1 + c.delay) << c.setAt << " " << c.delay;
        EXPECT_EQ(turns, c.setAt + 1 + c.delay);
    }
}

TEST_F(FrameTest, TheFirstCodeSetWinsAndTheFramesAreCounted) {
    const int before = seq()->m_frame_count;
    const int code = runScreen([&](int n) {
        if (n == 1) {
            seq()->exit(7, 0);
            seq()->exit(9, 30);
        }
    });
    EXPECT_EQ(code, 7);
    EXPECT_EQ(seq()->m_frame_count, before + 2);
    // The next screen starts with no code and counts from zero.
    int first = -2;
    runScreen([&](int n) {
        if (n == 0)
            first = seq()->m_exit_code;
        seq()->exit(0);
    });
    EXPECT_EQ(first, -1);
    EXPECT_EQ(seq()->m_seq_frame_count, 1);
}

TEST_F(FrameTest, TheTestSwitchEndsTheScreenWith24OnTheNextFrameUnlessBlocked) {
    script("3 switch test\n20 switch test\n");
    seq()->m_test_sw_enable = 1;
    int code = runScreen([&](int n) {
        if (n > 10)
            seq()->exit(0);
    });
    // Pressed in frame 3, latched by the driver before frame 4, which sets 24
    // with no delay: the screen ends after frame 4.
    EXPECT_EQ(code, 24);
    EXPECT_EQ(seq()->m_seq_frame_count, 5);
    seq()->m_test_mode_request = 0;

    // Blocked while the test mode runs: the press of frame 20 does nothing.
    seq()->m_test_sw_block = 1;
    code = runScreen([&](int n) {
        if (n == 20)
            seq()->exit(0);
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(seq()->m_test_mode_request, 0);
}

TEST_F(FrameTest, TheEndOfAScreenTurnsTheFrameClearsBackOn) {
    clGraphics* const g =
        clGraphics::getInstance() ? clGraphics::getInstance() : (seq(), clGraphics::getInstance());
    runScreen([&](int n) {
        if (n == 1) {
            g->setClearColor(false);
            g->setClearDepth(false);
            seq()->exit(0);
        }
    });
    EXPECT_TRUE(g->isClearColor());
    EXPECT_TRUE(g->isClearDepth());
}

TEST_F(FrameTest, AClosedWindowEndsTheScreenWithSystemQuit) {
    const int code = runScreen([&](int n) {
        if (n == 2)
            clGraphics::getInstance()->m_close = true;
    });
    EXPECT_EQ(code, 1);
    clGraphics::getInstance()->m_close = false;
}

// ---- watcher threads --------------------------------------------------------------

constexpr std::uint32_t kTitleSyncType = 0x805;
constexpr std::uint32_t kJoinRequestType = 0x814;
constexpr std::uint16_t kLinkPort = 50765;

class WatchTest : public FrameTest {
protected:
    // A screen with the play-check thread that runs until the test ends it.
    int attractScreen(clTestScreenThread::Turn turn, void* data = nullptr) {
        pool().createThread<clPlayCheckThread>(nullptr, data);
        return runScreen(std::move(turn), "attract");
    }

    // The link takes this cabinet's address on its link network and allows
    // every cabinet of it, as after the boot link check.
    void joinLinkNetwork() {
        clNet& net = *app().getNet();
        clNet::clPimpl& p = clNetProbe::pimpl(net);
        p.address = clNet::cabinetAddress(net.getGroup(), net.getPcbId());
        p.mask = 0xFFFFFF00u;
        p.ownStatus.allow = 0x0F;
    }
    // A frame from another cabinet's session to this one's server, built from
    // the wire layout, handed over as the transport does. The cabinet is known
    // by its address, as after its status was seen on the link network.
    void receiveFrom(int cabinet, std::uint32_t type, const nsLinkTest::tdBytes& payload) {
        clNet& net = *app().getNet();
        clNetProbe::pimpl(net).peers[cabinet].address = clNet::cabinetAddress(net.getGroup(), cabinet);
        const nsLinkTest::tdBytes bytes =
            nsLinkTest::frame(type, payload, 1, 1, clNet::cabinetAddress(net.getGroup(), cabinet), kLinkPort);
        std::array<unsigned char, 1400> area{};
        std::copy(bytes.begin(), bytes.end(), area.begin());
        clLanBuffer buffer(area.data(), area.size());
        clNetProbe::receive(net, buffer, false, true);
    }
    const clProtocolGameData& ownGame() { return clNetProbe::pimpl(*app().getNet()).ownGame; }
};

// The link in a network of this test process's own, where every address of
// the link network is local: a linked cabinet is a listener on its address
// that the link's client session reaches, and it drops when that listener
// closes. Needs root (skipped otherwise).
class LinkedWatchTest : public WatchTest {
protected:
    void SetUp() override {
        std::string why;
        if (!nsLinkTest::enterPrivateNetwork(why))
            GTEST_SKIP() << "linked watcher tests skipped: " << why;
        WatchTest::SetUp();
    }

    void linkCabinet(int id) {
        clNet& net = *app().getNet();
        if (!m_network) {
            std::string why;
            ASSERT_TRUE(nsLinkTest::addLoopbackNetwork(clNet::cabinetAddress(net.getGroup(), 0), why)) << why;
            joinLinkNetwork();
            ASSERT_TRUE(net.getClient().start());
            m_network = true;
        }
        const std::uint32_t address = clNet::cabinetAddress(net.getGroup(), id);
        m_listeners[id] = std::make_unique<nsLinkTest::clRawListener>();
        ASSERT_TRUE(m_listeners[id]->listen(address, kLinkPort));
        // As the link does for a cabinet whose status it found.
        clNetProbe::pimpl(net).peers[id].address = address;
        clLanSession& session = *net.getClient()[id];
        session.setConnectAddress(address, kLinkPort);
        ASSERT_TRUE(session.connect());
        m_streams[id] = m_listeners[id]->accept(std::chrono::seconds(5));
        ASSERT_TRUE(m_streams[id].isOpen());
        // Linked once the connect event has come and a link step has seen it. No link frames are
        // stepped before the event: every frame's own beat counts against a cabinet that sends none.
        ASSERT_TRUE(
            nsLinkTest::waitFor([&] { return clNetProbe::peerConnected(net, id); }, std::chrono::seconds(5)));
        net.update();
        ASSERT_TRUE(net.isConnect(id));
    }
    // The cabinet goes: it stops listening and closes its end; returns when
    // the link's session has seen it.
    void unlinkCabinet(int id) {
        m_listeners[id].reset();
        m_streams[id].close();
        clLanSession& session = *app().getNet()->getClient()[id];
        ASSERT_TRUE(nsLinkTest::waitFor([&] { return !session.isRun(); }, std::chrono::seconds(5)));
    }

    bool m_network = false;
    std::unique_ptr<nsLinkTest::clRawListener> m_listeners[clNet::kCabinets];
    nsLinkTest::clRawStream m_streams[clNet::kCabinets];
};

TEST_F(WatchTest, ACompletedCreditStartsThePlaySixtyFramesLater) {
    seq();
    clCoin* coin = clCoin::getInstance();
    coin->setFreePlay(false);
    coin->setCost(clCoin::GAME_START, 2);
    int codeAt = -1;
    const int code = attractScreen([&](int n) {
        if (n == 2)
            coin->addCoin(0, 1); // below the cost: nothing
        if (n == 4)
            coin->addCoin(0, 1); // the credit completes
        if (codeAt < 0 && seq()->m_exit_code == 31)
            codeAt = n;
        if (n > 200)
            seq()->exit(99);
    });
    EXPECT_EQ(code, 31);
    EXPECT_EQ(coin->getCoin(0), 0) << "the play cost was taken";
    // Coins added in frame 4 are seen by the check in frame 5 (it runs before the
    // test's thread became ready), and the screen ends 60 frames after the code.
    EXPECT_EQ(codeAt, 5);
    EXPECT_EQ(seq()->m_seq_frame_count, 6 + 60);
}

TEST_F(WatchTest, InFreePlayACoinStartsNothingButTheStartButtonDoes) {
    script("20 switch start\n");
    seq(); // the settings hand-over sets free play off
    clCoin* coin = clCoin::getInstance();
    coin->setFreePlay(true);
    const int code = attractScreen([&](int n) {
        if (n == 2)
            coin->addCoin(0, 5);
        if (n > 200)
            seq()->exit(99);
    });
    EXPECT_EQ(code, 31);
    EXPECT_EQ(seq()->m_seq_frame_count, 21 + 60);
}

TEST_F(WatchTest, ATitleSyncFromAnotherCabinetGoesToTheTitleAndIsAnswered) {
    joinLinkNetwork();
    clNet& net = *app().getNet();
    int code = attractScreen([&](int n) {
        if (n == 3)
            receiveFrom(1, kTitleSyncType, {7, 0, 0, 0});
        if (n > 50)
            seq()->exit(99);
    });
    EXPECT_EQ(code, 30);
    EXPECT_LE(seq()->m_seq_frame_count, 6) << "seen within two frames of its arrival";
    EXPECT_FALSE(net.isTitleSync()) << "the sync was answered";
    EXPECT_EQ(net.getDemoLoopCount(), 7);

    // A loop count out of range is dropped: the attract screen runs on.
    code = attractScreen([&](int n) {
        if (n == 3)
            receiveFrom(1, kTitleSyncType, {0, 1, 0, 0});
        if (n > 20)
            seq()->exit(99);
    });
    EXPECT_EQ(code, 99);
}

TEST_F(WatchTest, AJoinRequestEndsTheScreenAndKeepsThePictureUnderTheStore) {
    joinLinkNetwork();
    clNet& net = *app().getNet();
    for (int round = 0; round < 2; ++round) {
        const int code = runScreen([&](int n) {
            if (n == 2)
                receiveFrom(1, kJoinRequestType, {0x03}); // cabinets 0 (this one) and 1
            if (n > 20)
                seq()->exit(99);
        });
        EXPECT_EQ(code, 53);
        EXPECT_EQ(net.getJoinList(), (std::vector<int>{0, 1})) << "the join play started";
    }
    std::vector<fs::path> pictures;
    for (const auto& entry : fs::directory_iterator(m_dir / "store"))
        if (entry.path().filename().string().rfind("joinshot-", 0) == 0)
            pictures.push_back(entry.path());
    ASSERT_EQ(pictures.size(), 2u) << "a name of its own for each picture";
    for (const fs::path& p : pictures) {
        EXPECT_EQ(p.extension(), ".png");
        std::ifstream in(p, std::ios::binary);
        char magic[8] = {};
        in.read(magic, 8);
        EXPECT_EQ(std::string(magic + 1, 3), "PNG") << p;
    }
    EXPECT_FALSE(fs::exists("/tmp/joinshot.png.tmp"));

    // A request naming this cabinet alone, or not naming it, starts nothing.
    for (const unsigned char members : {0x01, 0x06}) {
        const int code = runScreen([&](int n) {
            if (n == 2)
                receiveFrom(1, kJoinRequestType, {members});
            if (n > 10)
                seq()->exit(99);
        });
        EXPECT_EQ(code, 99) << int(members);
    }
}

TEST_F(LinkedWatchTest, ALinkThatDropsRestartsTheAttractCycle) {
    linkCabinet(2);
    clNet& net = *app().getNet();
    bool seenLinked = false;
    int code = attractScreen([&](int n) {
        if (n == 3) {
            seenLinked = net.isConnect(2);
            unlinkCabinet(2);
        }
        if (n > 50)
            seq()->exit(99);
    });
    EXPECT_TRUE(seenLinked);
    EXPECT_EQ(code, 29);
    EXPECT_LE(seq()->m_seq_frame_count, 6);
    // The lost cabinet ends only the screen that saw it go.
    code = attractScreen([&](int n) {
        if (n > 20)
            seq()->exit(99);
    });
    EXPECT_EQ(code, 99);

    // A cabinet seen by one attract screen that drops while a screen without
    // the check runs ends the next attract screen in its first frame.
    linkCabinet(3);
    code = attractScreen([&](int n) {
        if (n > 5)
            seq()->exit(99);
    });
    EXPECT_EQ(code, 99);
    unlinkCabinet(3);
    runScreen([&](int n) {
        if (n == 2)
            seq()->exit(0);
    });
    code = attractScreen([&](int n) {
        if (n > 20)
            seq()->exit(99);
    });
    EXPECT_EQ(code, 29);
    EXPECT_EQ(seq()->m_seq_frame_count, 1);
}

TEST_F(LinkedWatchTest, TheJoinStateKeeperClearsTheUnlinkMarkOnlyWhenNoCabinetPlaysWithThisOne) {
    // This cabinet's own record comes back over its own session (cabinet 0);
    // cabinet 1 either still counts this one among its players or not.
    linkCabinet(0);
    linkCabinet(1);
    clNet& net = *app().getNet();
    clNet::clPimpl& p = clNetProbe::pimpl(net);
    static int keeper = 1;
    for (const bool partnerPlaysWithUs : {true, false}) {
        net.setJoinUnlink(true);
        p.latchedGame[0].setFlag(clProtocolGameData::kUnlink, true);
        p.latchedGame[1].playFlag = partnerPlaysWithUs ? 0x03 : 0x02;
        const int code = attractScreen(
            [&](int n) {
                if (n == 3)
                    seq()->exit(0);
            },
            &keeper);
        EXPECT_EQ(code, 0);
        EXPECT_EQ(ownGame().has(clProtocolGameData::kUnlink), partnerPlaysWithUs) << partnerPlaysWithUs;
    }
}

TEST_F(LinkedWatchTest, AVersusPartnerThatStopsContinuingEndsTheScreenFiveFramesLater) {
    linkCabinet(0);
    linkCabinet(1);
    clNet& net = *app().getNet();
    clNet::clPimpl& p = clNetProbe::pimpl(net);
    app().getWorkSpace()->setModeSelect(53);
    net.setJoinList({0, 1});
    net.setPlay(true);
    net.setJoinContinue(true, false);
    net.setJoinUnlink(false);
    for (int j : {0, 1}) {
        p.latchedGame[j].setFlag(clProtocolGameData::kUnlink, false);
        p.latchedGame[j].setFlag(clProtocolGameData::kPlay, true);
        p.latchedGame[j].setChoice(clProtocolGameData::kContinue, true);
    }
    int codeAt = -1;
    const int code = runScreen([&](int n) {
        if (n == 4) { // cabinet 1 answered "no"
            p.latchedGame[1].setChoice(clProtocolGameData::kContinue, false);
            p.latchedGame[1].setChoice(clProtocolGameData::kContinueDecided, true);
        }
        if (codeAt < 0 && seq()->m_exit_code == 32)
            codeAt = n;
        if (n > 50)
            seq()->exit(99);
    });
    EXPECT_EQ(code, 32);
    // The check runs after the screen's turn: it sees the answer in the same
    // frame (4), and the screen ends five frames after that one.
    EXPECT_EQ(codeAt, 5);
    EXPECT_EQ(seq()->m_seq_frame_count, 4 + 1 + 5);
    EXPECT_TRUE(ownGame().has(clProtocolGameData::kUnlink));
    EXPECT_EQ(ownGame().playFlag.get(), 0) << "the join play ended";
    EXPECT_TRUE(net.getJoinList().empty());
    EXPECT_LT(clFader::screen()->getFade(), 1.0f) << "the white cover is coming";
}

TEST_F(WatchTest, SeqWaitWaitsItsFrames) {
    for (int frames : {0, 1, 7}) {
        EXPECT_EQ(seqWait(frames), 0);
        EXPECT_EQ(seq()->m_seq_frame_count, frames + 1) << frames;
    }
}

// ---- the configuration --------------------------------------------------------------------

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override { m_dir = m_scratch.path(); }
    stGameConfig read(const std::string& text) {
        std::ofstream(m_dir / "config.lua") << text;
        testing::internal::CaptureStderr();
        const stGameConfig c = clMain::readConfig((m_dir / "config.lua").string());
        m_err = testing::internal::GetCapturedStderr();
        return c;
    }
    zz::test::TempFolder m_scratch{"config"};
    fs::path m_dir;
    std::string m_err;
};

TEST_F(ConfigTest, AMissingOrRefusedFileGivesTheDefaultsWithAWarning) {
    testing::internal::CaptureStderr();
    const stGameConfig missing = clMain::readConfig((m_dir / "none.lua").string());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(missing.failed);
    EXPECT_EQ(missing.xsize, 640.0);
    EXPECT_EQ(missing.ysize, 480.0);
    EXPECT_FALSE(missing.vsync);
    EXPECT_NE(err.find("is missing"), std::string::npos) << err;

    for (const char* code : {"SCREEN_XSIZE = 800 VARIABLE = {VSYNC = 1} os.exit(3)",
                             "SCREEN_XSIZE = 800\nfunction VariableGet(n) return 1 end\n",
                             "SCREEN_XSIZE = (function() return 800 end)()", "SCREEN_XSIZE = = 800"}) {
        const stGameConfig c = read(code);
        EXPECT_TRUE(c.failed) << code;
        EXPECT_EQ(c.xsize, 640.0) << code;
        EXPECT_FALSE(c.vsync) << code;
        EXPECT_FALSE(c.screenShot) << code;
        EXPECT_NE(m_err.find("not a readable configuration"), std::string::npos) << m_err;
    }
}

TEST_F(ConfigTest, ValuesAndSwitchesReadAsThePartSays) {
    struct stCase {
        const char* text;
        double x, y;
        int invisible;
        bool vsync, shot;
    };
    const stCase cases[] = {
        {"SCREEN_XSIZE = -5 SCREEN_YSIZE = 0", 640, 480, 0, false, false},
        {"SCREEN_XSIZE = 800 SCREEN_YSIZE = 600.5 INVISIBLE_CAR = 2.9", 800, 600.5, 2, false, false},
        {"INVISIBLE_CAR = -2.9 SCREEN_XSIZE = 'wide'", 640, 480, -2, false, false},
        {"VARIABLE = { VSYNC = 1, ['SCREEN-SHOT'] = 0 }", 640, 480, 0, true, false},
        {"VARIABLE = { VSYNC = 0, ['SCREEN-SHOT'] = 2 }", 640, 480, 0, false, true},
        {"VARIABLE = { VSYNC = 'yes' }", 640, 480, 0, false, false},
        {"VARIABLE = 5", 640, 480, 0, false, false},
    };
    for (const stCase& c : cases) {
        const stGameConfig cfg = read(c.text);
        EXPECT_FALSE(cfg.failed) << c.text;
        EXPECT_EQ(cfg.xsize, c.x) << c.text;
        EXPECT_EQ(cfg.ysize, c.y) << c.text;
        EXPECT_EQ(cfg.invisibleCar, c.invisible) << c.text;
        EXPECT_EQ(cfg.vsync, c.vsync) << c.text;
        EXPECT_EQ(cfg.screenShot, c.shot) << c.text;
    }
}

TEST_F(ConfigTest, TheShippedConfigurationReads) {
    const stGameConfig cfg = clMain::readConfig(std::string(ZZ_SOURCE_DIR) + "/data/config.lua");
    EXPECT_FALSE(cfg.failed);
    EXPECT_EQ(cfg.xsize, 640.0);
    EXPECT_EQ(cfg.ysize, 480.0);
    EXPECT_TRUE(cfg.vsync);
    EXPECT_FALSE(cfg.jamma);
}

TEST(ChainIndex, ANegativeDemoCountGivesTheFirstMovieAndPage) {
    EXPECT_EQ(nsChain::loopIndex(5, 2), 1);
    EXPECT_EQ(nsChain::loopIndex(27, 13), 1);
    EXPECT_EQ(nsChain::loopIndex(-3, 13), 0);
    EXPECT_EQ(nsChain::loopIndex(-1, 2), 0);
    EXPECT_EQ(nsChain::loopIndex(-2147483647 - 1, 13), 0);
}

} // namespace
