// Car-to-car solver, course collision and the hit and wall logs.
#include "main/race/car/CHit.h"
#include "main/race/car/CLogger.h"
#include "main/race/car/CTire.h"
#include "main/race/course/CSlit.h"
#include "tests/main/race/course/CourseFixture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

using namespace Vorq;
using geo::CMatrix;
using geo::CVector2;
using geo::CVector3;

namespace {

// A car heading +Z: right axis -X, backward axis -Z.
CMatrix HeadingPlusZ() {
    CMatrix m = CMatrix::Identity();
    m.SetRow(0, {-1, 0, 0});
    m.SetRow(2, {0, 0, -1});
    return m;
}

// 4 m x 1.8 m box and a diamond of the same size, both running with their inside on the left
const SHitBoxData kBox = {{{-2000, -900}, {2000, -900}, {2000, 900}, {-2000, 900}}, 4, 3000.0f, 0.5f};
const SHitBoxData kDiamond = {{{-2000, 0}, {0, -900}, {2000, 0}, {0, 900}}, 4, 3000.0f, 0.5f};

CHit Body(const SHitBoxData& box, int kind, float x, float z, const CVector3& v, int carType = 0) {
    CHit h;
    h.Init(box, kind, carType);
    h.SetFirstPos(HeadingPlusZ(), {x, 0, z});
    h.Prep(HeadingPlusZ(), {x, 0, z}, v);
    return h;
}

} // namespace

TEST(HitSolver, SideBySideWithAGapDoNotTouch) {
    CHit a = Body(*pHitBox[1], 0, 0, 0, {}), b = Body(*pHitBox[1], 1, 2800, 0, {});
    CHitDriver d(16);
    d.Regist(a);
    d.Regist(b);
    EXPECT_TRUE(CHitDriver::CheckCircle(a, b));
    d.Drive();
    EXPECT_FALSE(a.Car.bHit);
    EXPECT_FALSE(b.Car.bHit);
    EXPECT_EQ(a.Car.nKind, 32767);
}

TEST(HitSolver, CornerInTheFlankSplitsThePushAndExchangesSpeed) {
    struct Case {
        float vA; // A's x velocity: toward B when negative
        float dvA, dvB;
    } cases[] = {{-10000.0f, 5100.0f, -5100.0f}, {10000.0f, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vA);
        // A's side corner lies 100 mm inside B's flank
        CHit A = Body(kDiamond, 2, 1700, 0, {c.vA, 0, 0}, 7), B = Body(kBox, 0, 0, 0, {}, 9);
        CHitDriver d(16);
        d.Regist(A);
        d.Regist(B);
        d.Drive();
        ASSERT_TRUE(A.Car.bHit);
        EXPECT_NEAR(A.Car.vPushBack.x, 50.05f, 1e-3);
        EXPECT_NEAR(B.Car.vPushBack.x, -50.05f, 1e-3);
        EXPECT_NEAR(A.vPos.x, 1750.05f, 1e-3);
        EXPECT_NEAR(B.vVrt[2].y, -900.0f - 50.05f, 1e-3); // the outline moves with the body
        EXPECT_NEAR(A.Car.vDSpeed.x, c.dvA, 0.01f);       // A ends at 4.9 m/s, B at 5.1
        EXPECT_NEAR(B.Car.vDSpeed.x, c.dvB, 0.01f);
        EXPECT_NEAR(A.Car.fDSpeed, c.dvA, 0.01f);
        EXPECT_NEAR(B.Car.fDSpeed, -c.dvB, 0.01f);
        EXPECT_EQ(A.Car.nKind, 0); // B's class and car type
        EXPECT_EQ(A.Car.nCarType, 9);
        EXPECT_EQ(B.Car.nKind, 2);
    }
}

TEST(HitSolver, TheSmallestClassTouchedIsKept) {
    CHit me = Body(kBox, 0, 0, 0, {});
    CHit traffic = Body(kDiamond, 5, 1700, 1000, {}, 39);
    CHit rival = Body(kDiamond, 1, -1700, -1000, {}, 15);
    CHitDriver d(16);
    d.Regist(me);
    d.Regist(traffic);
    d.Regist(rival);
    d.Drive();
    ASSERT_TRUE(me.Car.bHit);
    EXPECT_EQ(me.Car.nKind, 1);
    EXPECT_EQ(me.Car.nCarType, 15);
    // pushes from both sides add up
    EXPECT_NEAR(me.Car.vPushBack.x, 0.0f, 1e-3);
}

TEST(HitSolver, OverflowLeavesTheExtraBodyOut) {
    CHit a = Body(kBox, 0, 0, 0, {}), b = Body(kBox, 1, 5000, 0, {}), c = Body(kDiamond, 2, 1700, 0, {});
    CHitDriver d(2);
    d.Regist(a);
    d.Regist(b);
    d.Regist(c);
    EXPECT_EQ(d.nHit, 2);
    d.Drive();
    EXPECT_FALSE(c.Car.bHit);
    EXPECT_FALSE(a.Car.bHit);
}

TEST(HitSolver, PlanarHelpers) {
    const CVector2 sq[5] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    const CVector2 dir[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    EXPECT_EQ(CheckVrtInside(sq, dir, 4, {5, 3}), 0);
    EXPECT_EQ(CheckVrtInside(sq, dir, 4, {5, 0}), 0); // on an edge counts as inside
    EXPECT_EQ(CheckVrtInside(sq, dir, 4, {11, 3}), -1);
    EXPECT_EQ(CheckVrtInside(sq, dir, 0, {11, 3}), 0);
    const CVector3 out = GetInsidePushBack(sq, dir, 0, {5, 3});
    EXPECT_FLOAT_EQ(out.x, -13.0f); // 3 deep plus 10, toward second -
    EXPECT_FLOAT_EQ(out.z, 0.0f);
    EXPECT_TRUE(CheckEdgeCross({0, 0}, {10, 0}, {5, -1}, {5, 1}));
    EXPECT_FALSE(CheckEdgeCross({0, 0}, {10, 0}, {5, 1}, {5, 2}));
    EXPECT_FALSE(CheckEdgeCross({0, 0}, {10, 0}, {11, -1}, {11, 1}));
}

namespace {

// A straight road toward +Z, edges at px -6000 and 6000 (world x +6000 and -6000), with one
// thin pillar across the carriageway at z 10000..10100.
struct Road {
    fixture::Tables t;
    SAreaData a;
    SAreaData* list[2] = {&a, nullptr};
    CAreaProcessorLoop proc;
    CSlit slit;
    SHitBoxData pillar = {{{10000, -1000}, {10100, -1000}, {10100, 1000}, {10000, 1000}}, 4, 0, 0};

    explicit Road(bool withPillar) {
        t.sec = fixture::Straight(40, 10000.0f);
        if (withPillar)
            t.piller.insert(t.piller.begin(), SPillerCell{&pillar, 0.0f, 400000.0f, 0});
        fixture::Bind(a, t);
        a.pPrev[0] = a.pNext[0] = &a;
        proc.Init(list);
        slit.Init(proc);
    }
    void At(float z, float px) { slit.SetFirst(&a, z, 0.0f, px); }
};

} // namespace

TEST(CourseHit, PointBeyondTheRoadEdgeIsPushedBackOntoIt) {
    struct Case {
        CVector3 v;
        float impact;
    } cases[] = {{{-2000, 0, 10000}, 2000.0f}, {{0, 0, 10000}, 0.0f}, {{3000, 0, 10000}, 0.0f}};
    for (const Case& c : cases) {
        Road road(false);
        road.At(50000, 5150);
        // the 38RS outline is widest at one point per side, 900 mm: 50 mm beyond the right edge
        CHit h;
        h.Init(*pHitBox[1], 0, 1);
        h.SetFirstPos(HeadingPlusZ(), {-5150, 0, 50000});
        h.Prep(HeadingPlusZ(), {-5150, 0, 50000}, c.v);
        h.CourseHit({-5150, 0, 49800}, road.slit);
        ASSERT_TRUE(h.Wall.bHit);
        EXPECT_EQ(h.Wall.nKind, 0);
        EXPECT_NEAR(h.Wall.vPushBack.x, 50.0f, 0.5f);
        EXPECT_NEAR(h.vPos.x, -5100.0f, 0.5f);
        EXPECT_NEAR(h.Wall.vNormal.x, 1.0f, 1e-4);
        EXPECT_NEAR(h.Wall.vPoint.x, -6000.0f, 0.5f);
        EXPECT_NEAR(h.Wall.fDSpeed, c.impact, 0.5f);
        EXPECT_NEAR(h.Wall.vDSpeed.x, c.impact, 0.5f);
    }
}

TEST(CourseHit, TwoPointsBeyondTheEdgeMoveTheBodyOnce) {
    Road road(false);
    road.At(50000, 5200);
    // box: both right corners 100 beyond; the first push takes the second back as well
    CHit h;
    h.Init(kBox, 0, 0);
    h.SetFirstPos(HeadingPlusZ(), {-5200, 0, 50000});
    h.Prep(HeadingPlusZ(), {-5200, 0, 50000}, {});
    h.CourseHit({-5200, 0, 50000}, road.slit);
    EXPECT_TRUE(h.Wall.bHit);
    EXPECT_NEAR(h.Wall.vPushBack.x, 100.0f, 0.5f);
}

TEST(CourseHit, NoContactLeavesEverythingZero) {
    Road road(false);
    road.At(50000, 0);
    CHit h;
    h.Init(kBox, 0, 0);
    h.SetFirstPos(HeadingPlusZ(), {0, 0, 50000});
    h.Prep(HeadingPlusZ(), {0, 0, 50000}, {0, 0, 20000});
    h.CourseHit({0, 0, 49700}, road.slit);
    EXPECT_FALSE(h.Wall.bHit);
    EXPECT_EQ(h.Wall.vPushBack.Length(), 0.0f);
    EXPECT_EQ(h.Wall.vNormal.Length(), 0.0f);
    EXPECT_EQ(h.Wall.fDSpeed, 0.0f);
}

TEST(CourseHit, ACornerThatPassedThroughAPillarIsThrownBackBeforeItsFace) {
    Road road(true);
    road.At(8270, 0);
    CHit h;
    h.Init(kDiamond, 0, 0);
    h.SetFirstPos(HeadingPlusZ(), {0, 0, 7900});            // nose at 9900
    h.Prep(HeadingPlusZ(), {0, 0, 8270}, {0, 0, 22222.0f}); // nose at 10270: beyond the pillar
    h.CourseHit({0, 0, 7900}, road.slit);
    ASSERT_TRUE(h.Wall.bHit);
    EXPECT_EQ(h.Wall.nKind, 1);
    EXPECT_NEAR(h.vVrt[0].x, 9990.0f, 0.01f);
    EXPECT_NEAR(h.Wall.vPushBack.z, -280.0f, 0.01f);
    EXPECT_NEAR(h.Wall.vNormal.z, -1.0f, 1e-5);
    EXPECT_NEAR(h.Wall.fDSpeed, 22222.0f, 0.5f);

    // a pillar whose range ends exactly at the car's distance is not tested
    Road edge(true);
    edge.t.piller[0].fTo = 8270.0f;
    edge.At(8270, 0);
    CHit g;
    g.Init(kDiamond, 0, 0);
    g.SetFirstPos(HeadingPlusZ(), {0, 0, 7900});
    g.Prep(HeadingPlusZ(), {0, 0, 8270}, {});
    g.CourseHit({0, 0, 7900}, edge.slit);
    EXPECT_FALSE(g.Wall.bHit);
}

TEST(Logs, WallPlayStyle) {
    struct Case {
        int contacts;
        float each;
        int style;
    } cases[] = {{7, 1000, 0}, {1, 300001, 1}, {6, 19999.0f / 6, -1}, {31, 1, 1}, {0, 0, -1}};
    for (const Case& c : cases) {
        CWallLogger log;
        for (int i = 0; i < c.contacts; ++i) {
            SHitPushBack w;
            w.bHit = true;
            w.fDSpeed = c.each;
            log.Drive(w);
            for (int k = 0; k < 99; ++k) { // held: counts once
                w.bHitPrev = true;
                log.Drive(w);
            }
            log.Drive(SHitPushBack()); // one free frame
        }
        EXPECT_EQ(log.nCount, c.contacts);
        EXPECT_EQ(log.GetPlayStyle(), c.style) << c.contacts << " x " << c.each;
    }
}

TEST(Logs, HitStrengthWeighsSideHitsAndClosesTenFramesLater) {
    const CVector3 v(0, 0, -27777.78f); // 100 km/h forward
    const CVector3 side(1, 0, 0);
    struct Case {
        int kind;
        CVector3 dv;
        CVector3 vel;
        float total;
    } cases[] = {
        {1, {3000, 0, 0}, {-27777.78f, 0, 0}, 2500.0f}, // from the side (w 1): 3000, closed at 2500
        {1, {0, 0, 3000}, v, 600.0f},                   // along the car: w 0.2
        {5, {0, 0, 3000}, v, 0.0f},                     // traffic never counts
        {1, {0, 0, 3000}, v * 0.3f, 0.0f},              // slower than 36 km/h
        {1, {0, 0, -3000}, v, 0.0f},                    // a push forward adds nothing
    };
    for (const Case& c : cases) {
        CHitLogger log;
        SHitPushBack car;
        car.bHit = true;
        car.nKind = c.kind;
        car.vDSpeed = c.dv;
        car.fDSpeed = c.dv.Length();
        log.Drive(car, c.vel, side, 0);
        for (int i = 0; i < 9; ++i)
            log.Drive(SHitPushBack(), c.vel, side, 0);
        EXPECT_EQ(log.fTotal, 0.0f);
        log.Drive(SHitPushBack(), c.vel, side, 0);
        EXPECT_NEAR(log.fTotal, c.total, 0.5f) << c.kind;
    }
}

TEST(Logs, HitPlayStyleFromSeparateEvents) {
    CHitLogger log;
    log.fTotal = 2500.0f + 1000.0f;
    EXPECT_EQ(log.GetPlayStyle(), 0);
    log.fTotal = 3499.0f;
    EXPECT_EQ(log.GetPlayStyle(), -1);
    log.fTotal = 7500.0f;
    EXPECT_EQ(log.GetPlayStyle(), 1);
}

TEST(Logs, ByteSumFileFunctions) {
    const zz::test::TempFolder folder("bytesum");
    const std::string file = folder.file("sum.bin");
    const char* path = file.c_str();
    FILE* f = std::fopen(path, "wb");
    ASSERT_NE(f, nullptr);
    unsigned sum = 0;
    EXPECT_EQ(Sum_fwrite("abc", 1, 3, f, &sum), 3u);
    EXPECT_EQ(sum, 294u);
    const unsigned char hi[4] = {0xff, 0x80, 0x01, 0x00};
    EXPECT_EQ(Sum_fwrite(hi, 2, 2, f, &sum), 2u);
    std::fclose(f);
    EXPECT_EQ(sum, 294u + 255 + 128 + 1);

    f = std::fopen(path, "rb");
    unsigned back = 0;
    char buf[8] = {};
    EXPECT_EQ(Sum_fread(buf, 3, 1, f, &back), 1u);
    EXPECT_EQ(Sum_fread(buf, 4, 1, f, &back), 1u);
    EXPECT_EQ(back, sum);
    // a short read still sums the whole buffer it was given
    unsigned rest = 0;
    buf[0] = 7;
    EXPECT_EQ(Sum_fread(buf, 1, 1, f, &rest), 0u);
    EXPECT_EQ(rest, 7u);
    std::fclose(f);
}

TEST(RoadContact, CornersDropOntoTheRoadAndSpanItsPlane) {
    Road road(false);
    for (auto& s : road.t.sec) // a road that climbs 5 % toward +Z
        s.fY = s.fAZ * 0.05f;
    road.At(50000, 0);
    CTouch t;
    t.nNoTouch = 7;
    t.SetPlain(HeadingPlusZ(), {0, 4000, 50000}, normalBody, road.slit);
    EXPECT_EQ(t.nNoTouch, 0);
    EXPECT_NEAR(t.Plain.vNormal.Length(), 1.0f, 1e-6);
    EXPECT_NEAR(t.Plain.vNormal.z, -0.05f / std::sqrt(1.0f + 0.0025f), 1e-3);
    EXPECT_NEAR(t.vCornerAry[0].y, (50000.0f + 1230.0f) * 0.05f, 1.0f); // front left, ahead at +Z
    EXPECT_NEAR(t.vCornerAry[3].y, (50000.0f - 1170.0f) * 0.05f, 1.0f);
    EXPECT_NEAR(t.Plain.vPos.y, 2500.0f + (1230.0f - 1170.0f) * 0.5f * 0.05f, 1.0f);
}
