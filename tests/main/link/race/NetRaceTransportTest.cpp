// Two cabinets, each with its own link and its own race link, exchange race
// packets over the cabinet link: this process is cabinet 0 in a private
// network, a child process is cabinet 1 in a second network cabled to it.
// Needs root; skipped otherwise.
#include "main/link/race/clNetRaceTransport.h"

#include "main/link/clNet.h"
#include "main/util/system/clSystemActions.h"
#include "tests/main/link/LinkTestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace nsLinkTest;
using std::chrono::milliseconds;
using std::chrono::seconds;
using Vorq::CLinx;

namespace {

constexpr int kGroup = 31;

// The odometer each cabinet reports, so the receiver can tell whose packet it holds.
float odometerOf(int id) {
    return 1000.0f * static_cast<float>(id + 1) + 0.5f;
}

// One cabinet of a two-cabinet versus race: its link and race link.
class RaceCabinet {
public:
    explicit RaceCabinet(int id) : m_id(id) {
        net.setGroup(kGroup);
        net.setPcbId(id);
        net.setTotalMachine(2);
        net.setInterfaceAddress();
    }
    bool start() {
        net.start();
        return waitFor([&] { return net.isRun(); }, seconds(5));
    }
    // The race set-up: the transport first (it gives the race link its id).
    void beginRace() {
        transport = std::make_unique<clNetRaceTransport>(net);
        const std::int32_t pcb[3] = {1 - m_id, -1, -1};
        const std::int32_t no[3] = {1, 0, 0};
        CLinx::Init(0, 1, pcb, no);
    }
    void endRace() {
        CLinx::End();
        transport.reset();
    }
    // One frame: the link, then the race link's receive and send.
    void step() {
        net.update();
        CLinx::ReqRecv();
        CLinx::GetSend().Rival.fOdo = odometerOf(m_id);
        CLinx::GetSend().Finish.bFinished = heardOther();
        ++CLinx::nCnt;
        CLinx::PrepSend();
        CLinx::ReqSend();
    }
    // The other cabinet's packet has been latched and is its own.
    bool heardOther() const {
        const Vorq::CLxPcb& other = CLinx::LxPcb[0];
        return other.bRecv && other.GetRecv().nPcbId == 1 - m_id &&
               other.GetRecv().Rival.fOdo == odometerOf(1 - m_id);
    }
    // The other cabinet has latched a packet of this one.
    bool otherHeardUs() const { return heardOther() && CLinx::LxPcb[0].GetRecv().Finish.bFinished; }

    clNet net;
    std::unique_ptr<clNetRaceTransport> transport;

private:
    int m_id;
};

class RaceOverTheLink : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!enterPrivateNetwork(why))
            GTEST_SKIP() << "race link network tests skipped: " << why;
        ::unsetenv("ARCADE_NET_SET_CLOCK");
        clSystemActions::install(std::make_unique<clRecordingSystemActions>());
        ASSERT_TRUE(m_far.create(clNet::cabinetAddress(kGroup, 0), {clNet::cabinetAddress(kGroup, 1)}, why))
            << why;
    }
    void TearDown() override {
        if (m_child > 0) {
            ::kill(m_child, SIGKILL);
            ::waitpid(m_child, nullptr, 0);
        }
    }

    // Cabinet 1 in the far network, in a process of its own (the race link is
    // one per process): races until it has heard cabinet 0 and cabinet 0 has
    // heard it; exit code 0 then, 1 when that does not happen in time.
    void startOtherCabinet() {
        m_child = ::fork();
        ASSERT_GE(m_child, 0);
        if (m_child != 0)
            return;
        int code = 2;
        ::setenv("ARCADE_NET_IF", "far0", 1);
        m_far.run([&] {
            RaceCabinet cabinet(1);
            if (!cabinet.start()) {
                std::fprintf(stderr, "cabinet 1: link did not start\n");
                return;
            }
            cabinet.beginRace();
            const bool done =
                waitFor([&] { return cabinet.otherHeardUs(); }, seconds(20), [&] { cabinet.step(); });
            if (!done)
                std::fprintf(stderr, "cabinet 1: heard 0: %d, lost %u\n", cabinet.heardOther() ? 1 : 0,
                             cabinet.transport->getLost());
            code = done ? 0 : 1;
            cabinet.endRace();
            cabinet.net.stop();
        });
        std::fflush(stderr);
        ::_exit(code);
    }
    // Waits for cabinet 1 to end; its exit code, or -1 when it has not ended in time.
    int waitOtherCabinet(const std::function<void()>& step) {
        int status = 0;
        const bool ended = waitFor(
            [&] {
                const pid_t got = ::waitpid(m_child, &status, WNOHANG);
                return got == m_child;
            },
            seconds(20), step);
        if (!ended)
            return -1;
        m_child = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    clPeerNetwork m_far;
    pid_t m_child = 0;
};

TEST_F(RaceOverTheLink, TwoCabinetsExchangeRacePackets) {
    startOtherCabinet(); // before any thread of this process starts
    ::setenv("ARCADE_NET_IF", clPeerNetwork::kLocalDevice, 1);
    RaceCabinet cabinet(0);
    ASSERT_TRUE(cabinet.start());
    cabinet.beginRace();
    EXPECT_EQ(CLinx::nSelfPcbId, 0);
    EXPECT_FALSE(CLinx::CheckAck());

    ASSERT_TRUE(waitFor([&] { return cabinet.heardOther(); }, seconds(20), [&] { cabinet.step(); }))
        << "cabinet 0 never latched a packet of cabinet 1";
    EXPECT_TRUE(CLinx::CheckAck());
    EXPECT_EQ(CLinx::LxPcb[0].nRejected, 0u);
    // The other cabinet's frame counter runs on: every frame a new packet.
    const std::uint32_t first = CLinx::LxPcb[0].GetRecv().nCnt;
    ASSERT_TRUE(waitFor([&] { return CLinx::LxPcb[0].GetRecv().nCnt > first; }, seconds(10),
                        [&] { cabinet.step(); }));

    // Cabinet 1 ends once it has heard this cabinet say it heard it.
    EXPECT_EQ(waitOtherCabinet([&] { cabinet.step(); }), 0);
    EXPECT_EQ(cabinet.transport->getLost(), 0u);

    // A new race: the last packet of the earlier one, still in the link, is
    // not taken for an answer of the new race.
    cabinet.endRace();
    cabinet.beginRace();
    for (int frame = 0; frame < 10; ++frame)
        cabinet.step();
    EXPECT_FALSE(CLinx::CheckAck());
    EXPECT_FALSE(CLinx::LxPcb[0].bRecv);

    // With the link stopped the packet cannot go out: counted as lost.
    cabinet.net.stop();
    ASSERT_TRUE(waitFor([&] { return !cabinet.net.isRun(); }, seconds(5)));
    CLinx::PrepSend();
    CLinx::ReqSend();
    EXPECT_EQ(cabinet.transport->getLost(), 1u);
    cabinet.endRace();
    EXPECT_EQ(CLinx::pTransport, nullptr);
}

} // namespace
