#include "main/race/other/COtherDisposal.h"

#include "TrafficFixture.h"

#include <gtest/gtest.h>

using namespace Vorq;
using traffictest::TwoAreas;

namespace {

SOtherDisposalConfig SeedMode(float threshold = 1.0f) {
    SOtherDisposalConfig c = OtherDisposalConfigAry[4];
    c.fSeedThreshold = threshold;
    return c;
}

TEST(TrafficSeeker, OffersTheOneSeedEachStepPassed) {
    TwoAreas course(2000000.0f, 20000.0f,
                    {{100000, 1, ECarType_TRUCK, 0},
                     {200000, 2, ECarType_RC2, 0},
                     {210000, 0, ECarType_NZE121, 0},
                     {300000, 3, ECarType_KZH100G, 0}});
    COtherSeeker s;
    s.Init(SeedMode(), 1, course.proc, 0, 0);
    SAreaProcessorInfo info = course.Start();
    s.SetFirst(info, 0.0f, 0.0f, 50000.0f);
    EXPECT_FLOAT_EQ(s.fSeek, 50000.0f);

    const SOtherSeed* a = s.SeekSeed(150000.0f);
    ASSERT_NE(a, nullptr);
    EXPECT_FLOAT_EQ(a->fAZ, 100000.0f);
    EXPECT_EQ(s.SeekSeed(150000.0f), nullptr) << "no step backwards or in place";
    // Two seeds in one step: only the later one is offered.
    const SOtherSeed* b = s.SeekSeed(220000.0f);
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->fAZ, 210000.0f);
    // A seed exactly at a seek position is never offered.
    EXPECT_EQ(s.SeekSeed(300000.0f), nullptr);
    EXPECT_EQ(s.SeekSeed(310000.0f), nullptr);
    EXPECT_FLOAT_EQ(s.fSeek, 310000.0f);
}

TEST(TrafficSeeker, FiltersByHashAndCabinet) {
    std::vector<SOtherSeed> seeds;
    for (int i = 0; i < 20; ++i)
        seeds.push_back({100000.0f + 20000.0f * float(i), i % 4, ECarType_RC2, 0});
    TwoAreas course(2000000.0f, 20000.0f, seeds);
    const auto offered = [&](const SOtherDisposalConfig& config, int lx, int self) {
        COtherSeeker s;
        s.Init(config, 1, course.proc, lx, self);
        SAreaProcessorInfo info = course.Start();
        s.SetFirst(info, 0.0f, 0.0f, 0.0f);
        std::vector<int> got;
        for (int i = 0; i < 20; ++i)
            if (const SOtherSeed* seed = s.SeekSeed(100000.0f + 20000.0f * float(i) + 10000.0f))
                got.push_back(int((seed->fAZ - 100000.0f) / 20000.0f));
        return got;
    };
    EXPECT_EQ(offered(SeedMode(), 0, 0).size(), 20u);
    EXPECT_TRUE(offered(SeedMode(0.0f), 0, 0).empty()) << "threshold 0: a race without traffic";
    EXPECT_TRUE(offered(OtherDisposalConfigAry[6], 0, 0).empty());
    const std::vector<int> even = offered(SeedMode(), 1, 0);
    const std::vector<int> odd = offered(SeedMode(), 1, 1);
    EXPECT_EQ(even, (std::vector<int>{0, 2, 4, 6, 8, 10, 12, 14, 16, 18}));
    EXPECT_EQ(odd, (std::vector<int>{1, 3, 5, 7, 9, 11, 13, 15, 17, 19}));
    // Hash values of these seeds: az / 13270 + lane, nibbles swapped; threshold 0.5 keeps those below.
    for (int i : offered(SeedMode(0.5f), 0, 0))
        EXPECT_LT(COtherSeeker::GetRandomLike_FromSeed(seeds[size_t(i)]), 0.5f);
}

TEST(TrafficSeeker, StartWindowAndAreaChange) {
    TwoAreas course(1000000.0f);
    COtherSeeker s;
    s.Init(SeedMode(), 1, course.proc, 0, 0);
    SAreaProcessorInfo info = course.Start();
    // The look-ahead reaches into the second area: the cursor moves there.
    s.SetFirst(info, 0.0f, 900000.0f, 250000.0f);
    EXPECT_FLOAT_EQ(s.fSeek, 1150000.0f);
    EXPECT_EQ(s.Cursor.pArea, &course.a2);
    EXPECT_FLOAT_EQ(s.fCursorStart, 1000000.0f);
    // Beyond the last area the window falls back to the start point.
    SAreaProcessorInfo second = info;
    course.proc.MoveToNext(second);
    s.SetFirst(second, 1000000.0f, 900000.0f, 250000.0f);
    EXPECT_FLOAT_EQ(s.fSeek, 1900000.0f);
    EXPECT_EQ(s.Cursor.pArea, &course.a2);

    // Placement behind the cursor's area start lies in the area before it.
    COtherSeeker p;
    std::vector<SOtherSeed> none;
    p.Init(SeedMode(), 1, course.proc, 0, 0);
    SAreaProcessorInfo i2 = course.Start();
    p.SetFirst(i2, 0.0f, 990000.0f, 0.0f);
    EXPECT_EQ(p.SeekSeed(1010000.0f), nullptr); // moves the cursor on
    EXPECT_EQ(p.Cursor.pArea, &course.a2);
    EXPECT_EQ(p.GetPathInfo(995000.0f).pArea, &course.a1);
    EXPECT_FLOAT_EQ(p.GetPathInfo(995000.0f).fAZ, 995000.0f);
    EXPECT_EQ(p.GetPathInfo(1005000.0f).pArea, &course.a2);
    EXPECT_EQ(p.GetPathInfo(-5.0f).pArea, nullptr);
    EXPECT_EQ(p.GetPathInfo(2000000.0f).pArea, nullptr);
}

TEST(TrafficSeeker, PlacementPointBeforeTheCursor) {
    TwoAreas course(1000000.0f, 20000.0f);
    course.t2.other = {{20000, 2, ECarType_TRUCK, 7}};
    fixture::Bind(course.a2, course.t2);
    course.a2.pPrev[0] = &course.a1;
    COtherSeeker s;
    s.Init(SeedMode(), 1, course.proc, 0, 0);
    SAreaProcessorInfo info = course.Start();
    s.SetFirst(info, 0.0f, 990000.0f, 0.0f);
    // Seek to 1030000 passes the seed at 1020000; the car goes to 980000, in the first area.
    const SOtherDisposalInfo d = s.Seek(980000.0f, 0.0f, 50000.0f);
    ASSERT_EQ(d.pArea, &course.a1);
    EXPECT_FLOAT_EQ(d.fAZ, 980000.0f);
    EXPECT_FLOAT_EQ(d.fSigma, 0.0f);
    EXPECT_EQ(d.nLane, 2);
    EXPECT_EQ(d.eType, ECarType_TRUCK);
    EXPECT_EQ(d.nSw, 7);

    // Further back than the previous area reaches: nothing.
    COtherSeeker far;
    far.Init(SeedMode(), 1, course.proc, 0, 0);
    SAreaProcessorInfo i2 = course.Start();
    far.SetFirst(i2, 0.0f, 990000.0f, 0.0f);
    const SOtherDisposalInfo none = far.Seek(-20000.0f, 0.0f, 1050000.0f);
    EXPECT_EQ(none.pArea, nullptr);
    EXPECT_EQ(none.nLane, -1);
    EXPECT_FLOAT_EQ(far.fSeek, 1030000.0f) << "the seek moved all the same";
}

CPaceMaker Norm() {
    CPaceMaker p;
    p.fRateNorm = 1.0f;
    return p;
}

TEST(TrafficDisposal, ShiftFromThePaceModel) {
    TwoAreas course(3000000.0f, 20000.0f);
    const CPaceMaker pace = Norm();
    const struct {
        float traffic, shift;
    } cases[] = {{20000.0f, 748500.0f}, {10000.0f, 124750.0f + 62375.0f + 31187.5f}};
    for (const auto& c : cases) {
        COtherDisposal d;
        SOtherDisposalConfig config = SeedMode();
        config.fSpeed = c.traffic;
        d.Init(config, 1, course.proc, 0, 0);
        SAreaProcessorInfo info = course.Start();
        d.SetFirst(info, 0.0f, 0.0f);
        EXPECT_FLOAT_EQ(d.fSeek, 250000.0f);
        // The leader 1 m into the course: its pace speed is read there (at the very start
        // there is no area behind the point to read it from).
        EXPECT_NEAR(d.GetShiftDist(1000.0f, 249500.0f, pace, 1.0f), c.shift, c.shift * 1e-5f);
        d.GetDisposalInfo(1000.0f, pace, 1.0f);
        EXPECT_NEAR(d.fSeek, 1000.0f + 249500.0f + c.shift, c.shift * 1e-5f);
    }
    COtherDisposal d;
    d.Init(SeedMode(), 1, course.proc, 0, 0);
    SAreaProcessorInfo info = course.Start();
    d.SetFirst(info, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(d.GetShiftDistSub_GetPaceV(1000.0f, pace, 1.5f), 30000.0f);
    EXPECT_FLOAT_EQ(d.GetShiftDistSub_GetT(10.0f, 200010.0f, pace, 1.0f), 10.0f);
    EXPECT_FLOAT_EQ(d.GetShiftDistSub_GetT(0.0f, 200000.0f, pace, 1.0f), -1.0f) << "no area behind 0";
    EXPECT_FLOAT_EQ(d.GetShiftDistSub_GetPaceV(3000000.0f, pace, 1.0f), -1.0f) << "beyond the cursor's area";
    EXPECT_FLOAT_EQ(d.GetShiftDistSub_GetPaceV(-1.0f, pace, 1.0f), -1.0f) << "before the first area";
}

TEST(TrafficDisposal, FailedShiftSeeksToThePlacementPoint) {
    TwoAreas course(3000000.0f, 0.0f); // a pace speed of 0 everywhere
    COtherDisposal d;
    d.Init(SeedMode(), 1, course.proc, 0, 0);
    SAreaProcessorInfo info = course.Start();
    d.SetFirst(info, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(d.GetShiftDist(0.0f, 249500.0f, Norm(), 1.0f), -1.0f);
    d.GetDisposalInfo(10000.0f, Norm(), 1.0f);
    EXPECT_FLOAT_EQ(d.fSeek, 259499.0f);
}

} // namespace

namespace {

// Every random-mode seed drawn while the seek runs 18 km in 100 m steps.
std::vector<SOtherSeed> DrawRandom(TwoAreas& course, const SOtherDisposalConfig& config, int seed) {
    COtherSeeker s;
    s.Init(config, seed, course.proc, 0, 0);
    SAreaProcessorInfo info = course.Start();
    s.SetFirst(info, 0.0f, 0.0f, 0.0f);
    std::vector<SOtherSeed> got;
    for (float p = 100000.0f; p <= 18000000.0f; p += 100000.0f)
        if (const SOtherSeed* x = s.SeekSeed(p))
            got.push_back(*x);
    return got;
}

TEST(TrafficSeeker, RandomModeFollowsLanesAndZones) {
    SOtherDisposalConfig config = OtherDisposalConfigAry[0];
    config.fDensity[3] = config.fDensity[1] = 1.0f; // every entry passes the density test
    TwoAreas four(20000000.0f);
    const std::vector<SOtherSeed> a = DrawRandom(four, config, 0x5A);
    ASSERT_GT(a.size(), 20u);
    bool outer = false;
    for (const SOtherSeed& s : a) {
        EXPECT_GE(s.nCode, ECarType_RC2);
        outer = outer || s.nSeed > 1;
    }
    EXPECT_TRUE(outer);
    // The same seed draws the same traffic.
    const std::vector<SOtherSeed> again = DrawRandom(four, config, 0x5A);
    ASSERT_EQ(a.size(), again.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].fAZ, again[i].fAZ);
        EXPECT_EQ(a[i].nSeed, again[i].nSeed);
    }

    // A two-lane road drops entries of lanes 2 and 3.
    TwoAreas two(20000000.0f);
    for (fixture::Tables* t : {&two.t1})
        for (SLaneData& l : t->lane)
            l.nLaneMax = 1;
    for (const SOtherSeed& s : DrawRandom(two, config, 0x5A))
        EXPECT_LE(s.nSeed, 1);

    // No traffic where lane changes are barred.
    TwoAreas barred(20000000.0f);
    barred.t1.nlc = {{0.0f, 20000000.0f, 1}};
    fixture::Bind(barred.a1, barred.t1);
    barred.a1.pNext[0] = &barred.a2;
    EXPECT_TRUE(DrawRandom(barred, config, 0x5A).empty());
}

} // namespace
