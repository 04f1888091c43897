#include "main/race/boundary/VorqConv.h"
#include "main/race/control/SConfigPlay.h"
#include "main/race/control/clCarDispManager.h"
#include "main/race/course/StageData.h"
#include "main/race/oncomer/COnComerManager.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Vorq;

namespace {

// The longest stage of the course, for oncoming carriageways longer than the 1 km loop.
EStage LongStage() {
    EStage best = EStage(1);
    for (int s = 1; s < EStage_TERMINAL; ++s)
        if (GetStageLength(EStage(s)) > GetStageLength(best))
            best = EStage(s);
    return best;
}

class OnComer : public ::testing::Test {
protected:
    void SetUp() override {
        Init_AllArea();
        clCarDispManager::create(0, 0, 0);
        m.Init();
    }
    void TearDown() override {
        m.End();
        teSingleton<clCarDispManager>::destroy();
    }
    clCarDispManager& Disp() { return *teSingleton<clCarDispManager>::getInstance(); }
    int Shown() const {
        int n = 0;
        for (int i = 0; i < m.nNum; ++i)
            n += m.pDispId[i] >= 0 ? 1 : 0;
        return n;
    }

    COnComerManager m;
    const EStage stage = LongStage();
};

TEST_F(OnComer, FirstFrameShowsTheFirstFourCars) {
    EXPECT_EQ(m.nNum, 13);
    EXPECT_FLOAT_EQ(m.fStageLength, 1.0f);
    ASSERT_GT(GetStageLength(stage), 2000000.0f);
    m.Drive({stage, 0.0f});
    EXPECT_FLOAT_EQ(m.fScroll, 999351.875f);
    EXPECT_FLOAT_EQ(m.fPZ, 999351.875f);
    EXPECT_FLOAT_EQ(m.WindowOffset(OnComerPattern[0].fPZ), 30000.0f + 648.125f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m.pDispId[i], i) << i;
    for (int i = 4; i < 13; ++i)
        EXPECT_EQ(m.pDispId[i], -1) << i;
    EXPECT_EQ(Disp().m_oncomer_type[1], ECarType_TRUCK);
    EXPECT_EQ(Disp().m_oncomer_type[2], ECarType_KZH100G);
    EXPECT_EQ(Disp().m_oncomer_type[4], 0);
    EXPECT_FLOAT_EQ(m.fStageLength, GetStageLength(stage));
    m.Drive({stage, 0.0f});
    EXPECT_FLOAT_EQ(m.fScroll, 999351.875f - 648.14813f);
}

TEST_F(OnComer, NoCarriagewayFreesEverySlot) {
    m.Drive({stage, 0.0f});
    ASSERT_EQ(Shown(), 4);
    m.Drive({0, 5000.0f});
    EXPECT_EQ(Shown(), 0);
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(m.abDispUse[k], 0);
        EXPECT_EQ(Disp().m_oncomer_type[k], 0);
    }
    SInfoOnComerDisp d{};
    EXPECT_FALSE(m.GetInfoDisp(0, &d));
    m.Drive({EStage(99999), 5000.0f}); // not a stage: as none
    EXPECT_EQ(Shown(), 0);
}

TEST_F(OnComer, WindowScrollsAndSlotsPassOn) {
    // Every frame the window holds exactly the cars inside it, each with its own slot.
    for (int f = 0; f < 60 * 60; ++f) {
        m.Drive({stage, 20000.0f + 800.0f * float(f)});
        bool used[6] = {};
        for (int i = 0; i < m.nNum; ++i) {
            const int slot = m.pDispId[i];
            ASSERT_EQ(slot >= 0, m.IsInDispArea(OnComerPattern[i].fPZ)) << "frame " << f << " entry " << i;
            if (slot >= 0) {
                ASSERT_FALSE(used[slot]);
                used[slot] = true;
                ASSERT_EQ(m.abDispUse[slot], 1);
                ASSERT_EQ(Disp().m_oncomer_type[slot], OnComerPattern[i].eCarType);
                ASSERT_EQ(m.Cur_FromId(slot), i);
            }
        }
        for (int k = 0; k < 6; ++k)
            ASSERT_EQ(used[k], m.abDispUse[k] != 0);
    }
}

TEST_F(OnComer, LeavingCarsHandTheirSlotsToLaterCars) {
    m.Drive({stage, 0.0f});              // entries 0 to 3 in slots 0 to 3
    m.abDispUse[4] = m.abDispUse[5] = 1; // the other two slots held
    // The player jumps ahead: the window's front edge goes to 500000, so entries 0 to 3 leave
    // and 8 to 11, later in table order, enter in the same step.
    m.Drive({stage, 500000.0f - (999351.875f - 648.14813f) + 1000000.0f});
    EXPECT_NEAR(m.fPZ, 500000.0f, 0.1f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m.pDispId[i], -1) << i;
    for (int i = 8; i < 12; ++i)
        EXPECT_EQ(m.pDispId[i], i - 8) << i;
    EXPECT_EQ(m.pDispIdPrev[0], 0);
    EXPECT_EQ(m.pDispIdPrev[8], -1);
}

TEST_F(OnComer, SevenCarsWaitForASlot) {
    m.Drive({stage, 0.0f});
    for (int k = 4; k < 6; ++k)
        m.abDispUse[k] = 1; // held, as though by cars that have not left yet
    m.abDispUse[3] = 0;
    m.pDispId[3] = -1; // entry 3 left its slot
    m.Drive({stage, 0.0f});
    EXPECT_EQ(m.pDispId[3], 3);
    m.Sweep();
    for (int k = 0; k < 6; ++k)
        m.abDispUse[k] = 1;
    m.Drive({stage, 0.0f});
    EXPECT_EQ(Shown(), 0) << "all six slots held: the cars stay undrawn";
}

TEST_F(OnComer, OdometerOfALoopPosition) {
    m.Drive({stage, 100000.0f});
    const float len = m.fStageLength;
    EXPECT_NEAR(m.Odo_FromPZ(m.fPZ), len - 150000.0f, 0.5f);
    EXPECT_NEAR(m.Odo_FromPZ(m.fPZ + 300000.0f), 150000.0f, 0.5f);
    m.Drive({stage, len - 10000.0f});
    EXPECT_NEAR(m.Odo_FromPZ(m.fPZ + 300000.0f), 40000.0f, 2.0f) << "wraps at the stage length";
    // Areas of the stage by odometer.
    const SPathInfo p0 = m.PathInfo_FromOdo(1000.0f);
    ASSERT_NE(p0.pArea, nullptr);
    EXPECT_EQ(p0.pArea, StageAry[stage].ppArea[0]);
    EXPECT_FLOAT_EQ(p0.fAZ, 1000.0f);
    const float first = StageAry[stage].ppArea[0]->fLength;
    if (StageAry[stage].ppArea[1] != nullptr) {
        const SPathInfo p1 = m.PathInfo_FromOdo(first + 500.0f);
        EXPECT_EQ(p1.pArea, StageAry[stage].ppArea[1]);
        EXPECT_NEAR(p1.fAZ, 500.0f, 0.1f);
    }
    const SPathInfo beyond = m.PathInfo_FromOdo(len + 5.0f);
    EXPECT_EQ(beyond.pArea, StageAry[stage].ppArea[0]);
    EXPECT_FLOAT_EQ(beyond.fAZ, 0.0f);
}

TEST_F(OnComer, PostureOnItsLane) {
    m.Drive({stage, 300000.0f});
    const SPathInfo path = m.PathInfo_FromOdo(250000.0f);
    for (int lane = 0; lane < 4; ++lane) {
        const geo::CMatrix r = m.GetMatrix_FromPathInfo(path, lane);
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(r.Row(a).Length(), 1.0f, 1e-4f);
            for (int b = a + 1; b < 3; ++b)
                EXPECT_NEAR(r.Row(a).Dot(r.Row(b)), 0.0f, 1e-3f);
        }
        EXPECT_GT(r.Row(1).y, 0.8f) << "up is up";
        // The car sits at its lane's lateral offset from the road's centre line.
        const SAreaData& area = *path.pArea;
        const int i = area.SearchSectionCur(path.fAZ);
        const SSectionData& s = area.pSection[i];
        const float lat = area.GetLaneData(path.fAZ).fLanePX[lane];
        const geo::CVector3 c = s.GetV3At(0.0f);
        const geo::CVector3 off = r.GetPos() - c;
        const float along = off.Dot(geo::CVector3{s.fSideX, s.fSideY, s.fSideZ});
        EXPECT_NEAR(along, lat, 200.0f) << lane;
    }
    SInfoOnComerDisp d{};
    int slot = -1;
    for (int k = 0; k < 6 && slot < 0; ++k)
        if (m.abDispUse[k])
            slot = k;
    ASSERT_GE(slot, 0);
    ASSERT_TRUE(m.GetInfoDisp(slot, &d));
    const geo::CMatrix pose = ConvMat(d.mPose);
    EXPECT_TRUE(std::isfinite(pose.m[3][0]) && std::isfinite(pose.m[3][2]));
    EXPECT_FALSE(m.GetInfoDisp(6, &d));
    EXPECT_FALSE(m.GetInfoDisp(-1, &d));
}

} // namespace
