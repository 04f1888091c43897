#include "main/race/control/clCarDispManager.h"
#include "main/race/other/COtherGen.h"

#include "TrafficFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Vorq;
using traffictest::TwoAreas;

namespace {

std::vector<SOtherSeed> EveryFiftyMetres() {
    std::vector<SOtherSeed> s;
    for (int i = 0; i < 300; ++i)
        s.push_back({300000.0f + 50000.0f * float(i), i % 4, ECarType(ECarType_RC2 + i % 4), 0});
    return s;
}

// A processor that reports itself as a junction, so the pool hands out its branch processors.
class JunctionLike : public CAreaProcessorStraight {
public:
    EJctOperation GetJctOperation() const override { return EJctOperation_Junction; }
};

// A race leader that drives straight down the middle at a fixed speed; every entry of the
// leader lists carries it.
struct Harness {
    explicit Harness(std::vector<SOtherSeed> seeds = EveryFiftyMetres())
        : course(20000000.0f, 40000.0f, seeds) {}

    void Start(const SOtherDisposalConfig& config, int seed = 0x12345678, int lx = 0, int self = 0,
               CAreaProcessorList* processor = nullptr) {
        CAreaProcessorBase* proc = &course.proc;
        if (processor != nullptr) {
            processor->Init(course.list);
            proc = processor;
        }
        player.Init(*proc);
        player.SetFirst(&course.a1, fOdo, 0.0f, 0.0f);
        pace.fRateNorm = 1.0f;
        gen.Init(config, seed, *proc, lx, self);
        SAreaProcessorInfo info = player.AreaInfo;
        gen.SetFirst(info, player.fSigmaAZMax, player.GetAZ());
    }

    void Frame(bool countDown = false) {
        fOdo += fSpeed / 60.0f;
        player.Consist(fOdo, 0.0f);
        const float odo[4] = {fOdo, fOdo, fOdo, fOdo};
        const float speed[4] = {fSpeed, fSpeed, fSpeed, fSpeed};
        const CPaceMaker* paces[4] = {&pace, &pace, &pace, &pace};
        const float scale[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        gen.AIDrive();
        gen.DriveLife(player, odo, speed, paces, scale);
        if (countDown)
            gen.ForceSweep();
        gen.CarPreDrive();
        gen.CarPrepHit();
        hit.nHit = 0;
        gen.CarRegistHit(&hit);
        hit.Drive();
        gen.CarHitReaction();
        gen.CarWallReaction();
        gen.CarPostDrive();
    }

    int Alive() const {
        int n = 0;
        for (bool a : gen.abAlive)
            n += a ? 1 : 0;
        return n;
    }

    int FirstAlive() const {
        for (int i = 0; i < COtherGen::SLOT_NUM; ++i)
            if (gen.abAlive[i])
                return i;
        return -1;
    }

    // Runs until a car is alive, at most a minute of race.
    bool RunToFirstCar() {
        for (int f = 0; f < 3600 && Alive() == 0; ++f)
            Frame();
        return Alive() > 0;
    }

    TwoAreas course;
    CSlitAdv player;
    CPaceMaker pace;
    COtherGen gen;
    CHitDriver hit{16};
    // Started two sections in: a course position needs a section behind it.
    float fOdo = 100000.0f;
    float fSpeed = 40000.0f;
};

// Every traffic test holds the car display manager the pool shows its cars through.
class TrafficRace : public ::testing::Test {
protected:
    void SetUp() override { clCarDispManager::create(0, 0, 0); }
    void TearDown() override { teSingleton<clCarDispManager>::destroy(); }
    clCarDispManager& Disp() { return *teSingleton<clCarDispManager>::getInstance(); }
};

SOtherDisposalConfig Seeds(float speed = 20000.0f) {
    SOtherDisposalConfig c = OtherDisposalConfigAry[4];
    c.fSpeed = speed;
    return c;
}

TEST_F(TrafficRace, CarsArePlacedAheadAndRetiredBehind) {
    Harness h;
    h.Start(Seeds());
    EXPECT_EQ(h.gen.nActiveNum, 12);
    EXPECT_EQ(h.gen.nSerialNext, 100);
    int maxAlive = 0;
    for (int f = 0; f < 60 * 60; ++f) {
        h.Frame();
        for (int i = 0; i < 12; ++i) {
            if (h.gen.abAlive[i]) {
                const float d = h.gen.aCar[i].Slit.fOdo;
                ASSERT_GT(d, h.fOdo - 70000.0f - 1000.0f) << "frame " << f;
                // placed 249.5 m ahead, then stepped twice in its first frame
                ASSERT_LT(d, h.fOdo + 250000.0f + 1000.0f) << "frame " << f;
                ASSERT_EQ(Disp().m_other_kind[i + 4], h.gen.aCar[i].eCarType);
                ASSERT_EQ(h.gen.aCar[i].nDispId, i + 4);
                ASSERT_GE(h.gen.aCar[i].nSerial, 100);
            } else {
                ASSERT_EQ(Disp().m_other_kind[i + 4], 0) << "a free slot holds no display car";
            }
        }
        maxAlive = std::max(maxAlive, h.Alive());
    }
    EXPECT_GT(h.gen.nSerialNext - 100, 30) << "cars placed in a minute";
    EXPECT_GT(maxAlive, 2);
    h.gen.End();
    for (int id = 4; id < 16; ++id)
        EXPECT_EQ(Disp().m_other_kind[id], 0);
}

TEST_F(TrafficRace, FixedSeedRepeatsFrameByFrame) {
    const auto run = [](int seed) {
        Harness h(std::vector<SOtherSeed>{});
        h.Start(OtherDisposalConfigAry[7], seed);
        std::vector<float> trace;
        for (int f = 0; f < 60 * 40; ++f) {
            h.Frame();
            for (int i = 0; i < 12; ++i) {
                trace.push_back(h.gen.abAlive[i] ? 1.0f : 0.0f);
                if (h.gen.abAlive[i]) {
                    trace.push_back(h.gen.aCar[i].Slit.fOdo);
                    trace.push_back(h.gen.aCar[i].Slit.fPX);
                    trace.push_back(float(h.gen.aCar[i].eCarType));
                }
            }
        }
        h.gen.End();
        return trace;
    };
    const std::vector<float> a = run(0x31);
    const std::vector<float> b = run(0x31);
    const std::vector<float> c = run(0x32);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_GT(a.size(), size_t(60 * 40 * 12 + 100)) << "random traffic placed cars";
}

TEST_F(TrafficRace, LinkedCabinetsShareTheSlots) {
    const struct { int lx, slots; } cases[] = {{0, 12}, {1, 6}, {2, 3}, {3, 2}};
    for (const auto& c : cases) {
        Harness h;
        h.Start(Seeds(), 1, c.lx, 0);
        EXPECT_EQ(h.gen.nActiveNum, c.slots);
        EXPECT_EQ(h.gen.nSerialNext, 100 + c.lx);
        EXPECT_EQ(h.gen.nSerialStep, c.lx + 1);
        for (int f = 0; f < 60 * 30; ++f) {
            h.Frame();
            for (int i = c.slots; i < 12; ++i)
                ASSERT_FALSE(h.gen.abAlive[i]);
            for (int id = 4 + c.slots; id < 16; ++id)
                ASSERT_EQ(Disp().m_other_kind[id], 0);
        }
        EXPECT_GT(h.gen.nSerialNext, 100 + c.lx + c.lx + 1) << "cars were placed";
        SLxPacketOther rec[12];
        for (SLxPacketOther& r : rec)
            r.nSerial = -7;
        h.gen.GetLxPacket(rec);
        for (int i = 0; i < 12; ++i) {
            const int32_t want = i >= c.slots ? -7 : (h.gen.abAlive[i] ? h.gen.aCar[i].nSerial : 0);
            EXPECT_EQ(rec[i].nSerial, want) << "slot " << i;
        }
        h.gen.End();
    }
}

TEST_F(TrafficRace, RetireWindowIsOpenAtBothEnds) {
    Harness h;
    h.Start(Seeds());
    ASSERT_TRUE(h.RunToFirstCar());
    const int slot = h.FirstAlive();
    const float d = h.gen.aCar[slot].Slit.fOdo;
    const CPaceMaker* none[4] = {};
    const float speed[4] = {}, scale[4] = {1, 1, 1, 1};
    const auto keep = [&](float a, float b) {
        const float odo[4] = {a, b, -1e10f, -1e10f};
        h.gen.abAlive[slot] = true;
        Disp().m_other_kind[slot + 4] = h.gen.aCar[slot].eCarType;
        h.gen.DriveLife(h.player, odo, speed, none, scale);
        return h.gen.abAlive[slot];
    };
    EXPECT_FALSE(keep(d - 250000.0f, -1e10f));
    EXPECT_EQ(Disp().m_other_kind[slot + 4], 0) << "the display car goes back";
    EXPECT_TRUE(keep(d - 249990.0f, -1e10f));
    EXPECT_FALSE(keep(d + 70000.0f, -1e10f));
    EXPECT_TRUE(keep(d + 69990.0f, -1e10f));
    // A car behind the leader survives while another entry is near it.
    EXPECT_TRUE(keep(d + 200000.0f, d + 1000.0f));
}

TEST_F(TrafficRace, RefusedDisplayKeepsSlotAndSerial) {
    Harness h;
    h.Start(Seeds());
    ASSERT_TRUE(Disp().setupOtherCar(4, ECarType_RC2)); // display 4 is taken elsewhere
    for (int f = 0; f < 60 * 20; ++f)
        h.Frame();
    EXPECT_EQ(h.Alive(), 0) << "slot 0 is the lowest free slot and cannot be shown";
    EXPECT_EQ(h.gen.nSerialNext, 100) << "no serial used up";
    Disp().freeOtherCar(4);
    ASSERT_TRUE(h.RunToFirstCar());
    EXPECT_EQ(h.FirstAlive(), 0);
    EXPECT_EQ(h.gen.aCar[0].nSerial, 100);
}

TEST_F(TrafficRace, FullPoolPlacesNothing) {
    Harness h;
    h.Start(Seeds(), 1, 3, 0); // two slots
    int fullFrames = 0;
    for (int f = 0; f < 60 * 60; ++f) {
        const bool full = h.Alive() == 2;
        const int32_t s0 = h.gen.aCar[0].nSerial, s1 = h.gen.aCar[1].nSerial;
        const int32_t next = h.gen.nSerialNext;
        const float seek = h.gen.Disposal.fSeek;
        h.Frame();
        if (full && h.Alive() == 2 && h.gen.aCar[0].nSerial == s0 && h.gen.aCar[1].nSerial == s1) {
            ++fullFrames;
            ASSERT_EQ(h.gen.nSerialNext, next) << "no car without a free slot";
            ASSERT_GT(h.gen.Disposal.fSeek, seek) << "the window moves on, passing its seeds";
        }
    }
    EXPECT_GT(fullFrames, 60);
}

TEST_F(TrafficRace, CountDownSweepsEveryCar) {
    Harness h;
    h.Start(Seeds());
    for (int f = 0; f < 60 * 10; ++f) {
        h.Frame(true);
        ASSERT_EQ(h.Alive(), 0);
        for (int id = 4; id < 16; ++id)
            ASSERT_EQ(Disp().m_other_kind[id], 0);
    }
    EXPECT_GT(h.gen.Disposal.fSeek, 100000.0f + 250000.0f + 100000.0f) << "the window advanced meanwhile";
    ASSERT_TRUE(h.RunToFirstCar());
    EXPECT_GT(h.gen.aCar[h.FirstAlive()].Slit.fOdo, h.fOdo + 200000.0f) << "placed ahead of the leader";
}

TEST_F(TrafficRace, DisplayRecordsByDisplayId) {
    Harness h;
    h.Start(Seeds());
    ASSERT_TRUE(h.RunToFirstCar());
    const int slot = h.FirstAlive();
    SInfoCarDisp d{};
    SInfoCarEffect e{};
    e.bFlag = true;
    e.fSpark = 3.0f;
    EXPECT_FALSE(h.gen.GetInfoOtherCarDisp(3, &d, &e));
    EXPECT_FALSE(h.gen.GetInfoOtherCarDisp(16, &d, &e));
    EXPECT_FALSE(h.gen.GetInfoOtherCarDisp(slot + 5, &d, &e));
    EXPECT_TRUE(e.bFlag) << "nothing written";
    EXPECT_TRUE(h.gen.GetInfoOtherCarDisp(slot + 4, &d, &e));
    EXPECT_TRUE(d.bDisp);
    EXPECT_FALSE(e.bFlag);
    EXPECT_FLOAT_EQ(e.fSpark, 0.0f);
    EXPECT_TRUE(h.gen.GetInfoOtherCarDisp(slot + 4, &d, nullptr));
}

TEST_F(TrafficRace, BranchProcessorsAtJunctions) {
    JunctionLike junction;
    Harness h;
    h.Start(Seeds(), 1, 0, 0, &junction);
    int lanes[4] = {};
    for (int f = 0; f < 60 * 60; ++f) {
        h.Frame();
        for (int i = 0; i < 12; ++i)
            if (h.gen.abAlive[i]) {
                const int lane = h.gen.aAI[i].nLane;
                const CAreaProcessorBase* want =
                    lane >= 2 ? static_cast<CAreaProcessorBase*>(&h.gen.AreaProcBranch1)
                              : &h.gen.AreaProcBranch0;
                ASSERT_EQ(h.gen.aCar[i].Slit.pAreaProc, want);
                ++lanes[lane];
            }
    }
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_GT(lanes[lane], 0) << "lane " << lane;
}

TEST_F(TrafficRace, SharedProcessorOnAStraightStage) {
    Harness h;
    h.Start(Seeds());
    ASSERT_TRUE(h.RunToFirstCar());
    for (int i = 0; i < 12; ++i) {
        if (h.gen.abAlive[i]) {
            EXPECT_EQ(h.gen.aCar[i].Slit.pAreaProc, &h.course.proc);
        }
    }
}

TEST_F(TrafficRace, NoTrafficWhenTheLeaderIsNotFasterOrTheConfigHasNone) {
    Harness slow;
    slow.fSpeed = 20000.0f + 9722.222f;
    slow.Start(Seeds());
    for (int f = 0; f < 60 * 30; ++f)
        slow.Frame();
    EXPECT_EQ(slow.gen.nSerialNext, 100);
    EXPECT_GT(slow.gen.Disposal.fSeek, 700000.0f) << "the window still advances";

    Harness none;
    none.Start(OtherDisposalConfigAry[6]);
    for (int f = 0; f < 60 * 60; ++f)
        none.Frame();
    EXPECT_EQ(none.gen.nSerialNext, 100);
}

} // namespace
