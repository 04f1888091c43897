// Course position and area processors on hand-made areas: a straight, a 200 m circle
// that closes on itself, and a fork.
#include "CourseFixture.h"
#include "main/race/course/CSlit.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Vorq;
using fixture::Bind;
using fixture::Tables;

namespace {

// moves a position by distance in steps short enough for its window
void WalkTo(CSlit& s, float odo, float px) {
    while (std::fabs(odo - s.fOdo) > 3000.0f)
        s.Consist(s.fOdo + (odo > s.fOdo ? 3000.0f : -3000.0f), px);
    s.Consist(odo, px);
}

constexpr double kPi = 3.14159265358979;

struct Circle {
    Tables t;
    SAreaData a;
    SAreaData* list[2] = {&a, nullptr};
    CAreaProcessorLoop proc;
    explicit Circle(int dir) {
        t.sec = fixture::Circle(128, 200000.0, dir, 2 * kPi);
        Bind(a, t);
        a.pPrev[0] = a.pNext[0] = &a;
        proc.Init(list);
    }
};

// Straight base area toward -Z, a fork area after it, and two branches.
struct Fork {
    Tables tb, tf, tl, tr;
    SAreaData base, fork, left, right;
    Fork() {
        tb.sec = fixture::Straight(30, 10000.0f, 0, 0, kPi);
        tf.sec = fixture::Straight(30, 10000.0f, -300000, 0, kPi);
        // branches: a gentle left (heading grows) and right turn from the fork's end
        for (int i = 0; i <= 30; ++i) {
            const double s = 10000.0 * i, r = 1000000.0;
            for (int side : {1, -1}) {
                const double h = kPi + side * s / r;
                const double z = -600000 - r * std::sin(s / r);
                const double x = side * r * (1 - std::cos(s / r)) * -1.0;
                (side > 0 ? tl : tr).sec.push_back(fixture::Rec(float(s), z, x, h));
            }
        }
        // the chord lengths of the arcs are shorter than 10 m by a hair: keep fAZ consistent
        for (Tables* t : {&tl, &tr})
            for (size_t i = 1; i < t->sec.size(); ++i)
                t->sec[i].fAZ = t->sec[i - 1].fAZ + std::hypot(t->sec[i].fPosZ - t->sec[i - 1].fPosZ,
                                                               t->sec[i].fPosX - t->sec[i - 1].fPosX);
        Bind(base, tb);
        Bind(fork, tf);
        Bind(left, tl);
        Bind(right, tr);
        base.pPrev[0] = &base;
        base.pNext[0] = &fork;
        fork.pPrev[0] = &base;
        fork.pNext[0] = &left;
        fork.pNext[1] = &right;
        fork.fDecideAZ = 200000.0f;
        fork.fDecidePrepAZ = 100000.0f;
        left.pPrev[0] = right.pPrev[0] = &fork;
        left.pNext[0] = &left;
        right.pNext[0] = &right; // dead ends: each branch runs on into itself
        left.eBlockEntrance = EJctBlockId(5);
        right.eBlockEntrance = EJctBlockId(6);
    }
};

} // namespace

TEST(Slit, StraightRoadHasNoSplineOffsetAndFacesMinusZ) {
    Tables t;
    t.sec = fixture::Straight(100, 10000.0f, 0, 0, kPi);
    SAreaData a;
    Bind(a, t);
    a.pPrev[0] = a.pNext[0] = &a;
    SAreaData* list[] = {&a, nullptr};
    CAreaProcessorLoop proc;
    proc.Init(list);
    CSlit s;
    s.Init(proc);
    s.SetFirst(&a, 500000.0f, 0.0f, 1500.0f);
    EXPECT_NEAR(s.fSXSpline, 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(s.fPX, s.fSX);
    EXPECT_NEAR(s.vTangent.x, -1.0f, 1e-6f);
    EXPECT_EQ(s.aPhi.Units(), -32768);
    // right of travel toward -Z is +X
    EXPECT_NEAR(s.vPos.y, 1500.0f, 1e-3f);
    EXPECT_NEAR(s.fSXLeft, -6000.0f, 1e-2f);
    EXPECT_NEAR(s.fSXRight, 6000.0f, 1e-2f);
    const geo::CMatrix m = s.GetMatrix();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(m.m[r][c], r == c ? 1.0f : 0.0f, 1e-5f);
    const geo::CVector3 n = s.GetN();
    EXPECT_NEAR(n.y, 1.0f, 1e-6f);
    EXPECT_NEAR(s.GetApproxInvR_Sporadically(0, 30000), 0.0f, 1e-9f);

    geo::CVector2 push, wall;
    EXPECT_TRUE(s.GetHit_OfNeighbor(&push, &wall, {-505000.0f, 6100.0f}));
    EXPECT_NEAR(push.y, -100.0f, 1e-2f);
    EXPECT_NEAR(wall.y, -1.0f, 1e-5f); // into the road
    EXPECT_FALSE(s.GetHit_OfNeighbor(&push, &wall, {-505000.0f, 6000.0f}));

    EXPECT_NEAR(s.GetPXCompensationRate(1000.0f), 1.0f, 1e-4f);
    geo::CVector3 l, r;
    s.GetTenRivalLine(&l, &r, 30000.0f);
    EXPECT_NEAR(l.z, -530000.0f, 1.0f);
    EXPECT_NEAR(r.x, 6000.0f, 1e-2f);
    SRoadPoly quads[12];
    ASSERT_EQ(s.GetNeighborPolygon(quads, 12, 0.0f, 0.0f), 1); // the previous interval alone
    EXPECT_NEAR(quads[0].vLeft0.z, -490000.0f, 1.0f);
    EXPECT_NEAR(quads[0].vLeft1.z, -500000.0f, 1.0f);
    EXPECT_EQ(s.GetNeighborPolygon(quads, 12, 100000.0f, 50000.0f), 12); // the ones behind are dropped
    EXPECT_NEAR(quads[0].vLeft0.z, -480000.0f, 1.0f);                    // ten ahead, two of the six behind
    EXPECT_NEAR(quads[11].vRight1.z, -600000.0f, 1.0f);

    s.MoveSX(-2000.0f);
    EXPECT_NEAR(s.fPX, -2000.0f, 1e-3f);
    EXPECT_NEAR(s.fOdo, 500000.0f, 1e-3f);
}

TEST(Slit, CircleGivesItsCurvatureAndClosesOnItself) {
    for (int dir : {1, -1}) {
        Circle c(dir);
        CSlit s;
        s.Init(c.proc);
        s.SetFirst(&c.a, 100000.0f, 0.0f, 0.0f);
        EXPECT_NEAR(s.GetApproxInvR_Sporadically(0, 30000), dir / 200000.0f, 1e-7f) << dir;
        // at a section line the smooth line lies inside the corner of the polygon
        const float L = c.a.fLength;
        WalkTo(s, c.a.pSection[40].fAZ, 0.0f);
        EXPECT_NEAR(s.fT, 0.0f, 1e-4f);
        EXPECT_LT(dir * s.fSXSpline, 0.0f) << "inside is the left for a left turn";
        // at the middle of an interval the smooth point is the chord's midpoint
        WalkTo(s, 0.5f * (c.a.pSection[45].fAZ + c.a.pSection[46].fAZ), 0.0f);
        EXPECT_NEAR(s.fSXSpline, 0.0f, 1e-2f);
        // round the loop twice through the seam: the odo keeps growing and the area stays
        CSlit b;
        b.Init(c.proc);
        b.SetFirst(&c.a, 100000.0f, 0.0f, 0.0f);
        geo::CVector2 last = s.vPos;
        s.SetFirst(&c.a, 100000.0f, 0.0f, 3000.0f);
        last = s.vPos;
        for (float odo = 103000.0f; odo < 2.0f * L + 200000.0f; odo += 3000.0f) {
            s.Consist(odo, 3000.0f);
            b.Consist(s.vPos);
            ASSERT_NEAR(b.fOdo, odo, 1.0f);
            ASSERT_NEAR(b.fPX, 3000.0f, 1.0f);
            const float step = (s.vPos - last).Length();
            // the right side is the outside of a left turn
            ASSERT_NEAR(step, 3000.0f * (1.0f + dir * 3000.0f / 200000.0f), 5.0f) << odo;
            last = s.vPos;
        }
        EXPECT_NEAR(s.fSigmaAZMax, 2.0f * L, 1.0f);
    }
}

TEST(Slit, ConsistByPointInvertsConsistByDistance) {
    Circle c(1);
    CSlit a, b;
    a.Init(c.proc);
    b.Init(c.proc);
    for (float px : {-5000.0f, 0.0f, 4000.0f}) {
        a.SetFirst(&c.a, 300000.0f, 0.0f, px);
        b.SetFirst(&c.a, 300000.0f, 0.0f, px);
        for (float odo = 300000.0f; odo < 330000.0f; odo += 2345.0f) {
            a.Consist(odo, px);
            b.Consist(a.vPos);
            EXPECT_NEAR(b.fOdo, odo, 0.5f);
            EXPECT_NEAR(b.fPX, px, 0.5f);
            a.Consist(b.vPos);
            EXPECT_NEAR(a.fOdo, odo, 0.5f);
        }
    }
}

TEST(AreaProcessors, ForkIsDecidedBySide) {
    Fork f;
    CAreaProcessorJunction j;
    j.Init(&f.base);
    ASSERT_EQ(j.Count(), 3); // base's predecessor, base, and the fork that ends the list
    EXPECT_EQ(j.At(2), &f.fork);
    CSlit s;
    s.Init(j);
    s.SetFirst({1, &f.base, 250000.0f, 0.0f, 0.0f});
    EXPECT_EQ(s.GetArea(), &f.base);
    // into the fork area: the next area is not known yet
    WalkTo(s, 350000.0f, 0.0f);
    EXPECT_EQ(s.GetArea(), &f.fork);
    EXPECT_EQ(s.GetAreaId_Next(), EAreaId_NONE);
    EXPECT_EQ(s.GetJctState(), EJctState_Left);
    EXPECT_FLOAT_EQ(j.GetDecideOdo(s.AreaInfo, s.fSigmaAZMax), f.base.fLength + 200000.0f);
    const SPathInfo beyond = s.GetPathInfo_InterArea(s.fSigmaAZMax + f.fork.fLength + 50000.0f);
    EXPECT_EQ(beyond.pArea, &f.fork);
    EXPECT_EQ(beyond.fAZ, f.fork.fLength);
    EXPECT_EQ(j.GetInfoJctBlockDisp(s.AreaInfo).eAhead, 0);

    j.DecideBranch(0.5f); // right of the split line
    EXPECT_EQ(j.At(3), &f.right);
    EXPECT_EQ(s.GetJctState(), EJctState_Right);
    EXPECT_EQ(j.GetInfoJctBlockDisp(s.AreaInfo).eAhead, 5); // the left branch is closed
    // drive on into the right branch: it bends right
    float odo = 350000.0f;
    for (; odo < f.base.fLength + f.fork.fLength + 150000.0f; odo += 3000.0f)
        s.Consist(odo, 0.0f);
    EXPECT_EQ(s.GetArea(), &f.right);
    EXPECT_LT(s.GetApproxInvR_Sporadically(0, 30000), 0.0f);
}

TEST(AreaProcessors, ListsStraightLoopAndOneWay) {
    Fork f;
    SAreaData* list[] = {&f.base, &f.fork, &f.left, nullptr};
    CAreaProcessorStraight st;
    st.Init(list);
    SAreaProcessorInfo info;
    EXPECT_FLOAT_EQ(st.GetFirstInfo(&info, &f.fork, 310000.0f), 10000.0f);
    EXPECT_EQ(info.pArea, &f.left);
    EXPECT_EQ(info.nIndex, 2);
    EXPECT_EQ(st.GetAreaNext(info), f.left.pNext[0]); // past the list the road goes on
    info = {};
    EXPECT_FLOAT_EQ(st.GetFirstInfo(&info, &f.base, 5e7f), 0.0f);
    EXPECT_EQ(info.pArea, &f.left);
    EXPECT_FLOAT_EQ(st.GetMaxLZ(), f.base.fLength + f.fork.fLength + f.left.fLength);
    EXPECT_FLOAT_EQ(st.GetLZ({&f.fork, 5.0f}), f.base.fLength + 5.0f);

    CAreaProcessorLoop lp;
    lp.Init(list);
    info = {};
    const float lap = lp.GetMaxLZ();
    EXPECT_NEAR(lp.GetFirstInfo(&info, &f.base, 2.0f * lap + 1000.0f), 1000.0f, 1.0f);
    EXPECT_EQ(info.pArea, &f.base);
    EXPECT_EQ(lp.GetAreaPrev(info), &f.left);

    CAreaProcessorUniDirectional right(1);
    info = {};
    EXPECT_FLOAT_EQ(right.GetFirstInfo(&info, &f.fork, f.fork.fLength + 1000.0f), 1000.0f);
    EXPECT_EQ(info.pArea, &f.right);
    EXPECT_EQ(right.GetJctOperation(), EJctOperation_OnlyRight);

    CAreaProcessorFreeRun fr(&f.fork);
    info = {};
    EXPECT_FLOAT_EQ(fr.GetFirstInfo(&info, &f.fork, 10000.0f), 30000.0f);
    fr.BranchFreely(f.fork.fLength - 1000.0f, 500.0f);
    EXPECT_EQ(fr.ReferAreaNext(info), &f.right);
    fr.MoveToNext(info);
    EXPECT_EQ(info.pArea, &f.right);
    EXPECT_EQ(fr.GetAreaPrev(info), &f.fork);
}

// A free-run processor keeps the areas around the one car it follows: looking ahead or behind
// from that car's position leaves them as they were, and only the car's own move steps them.
TEST(AreaProcessors, FreeRunLookupsLeaveTheFollowedCarsAreas) {
    Fork f;
    CAreaProcessorFreeRun fr(&f.fork);
    CSlitAdv s;
    s.Init(fr);
    s.SetFirst(&f.fork, 270000.0f, 0.0f, 500.0f);
    WalkTo(s, 290000.0f, 500.0f);
    fr.BranchFreely(s.fOdo - s.fSigmaAZMax, s.fPX); // on the right within 15 m of the fork's end
    ASSERT_EQ(fr.pAreaNext, &f.right);
    const auto unchanged = [&](const char* what) {
        EXPECT_EQ(fr.pAreaNow, &f.fork) << what;
        EXPECT_EQ(fr.pAreaPrev, nullptr) << what;
        EXPECT_EQ(fr.pAreaNext, &f.right) << what;
    };
    const float end = f.fork.fLength;
    const SPathInfo ahead = s.GetPathInfo_InterArea(end + 20000.0f);
    EXPECT_EQ(ahead.pArea, &f.right);
    EXPECT_NEAR(ahead.fAZ, 20000.0f, 1.0f);
    unchanged("path ahead");
    EXPECT_EQ(s.GetPathInfo_InterArea(-20000.0f).pArea, &f.base);
    unchanged("path behind");
    EXPECT_EQ(s.GetSectInfo_InterArea(40).pArea, &f.right);
    unchanged("section ahead");
    EXPECT_EQ(s.GetFirstPoint(end + 5000.0f, 0.0f).pArea, &f.right);
    unchanged("first point ahead");
    const geo::CVector3 behind = s.OdoSX2World(-10000.0f, 0.0f);
    EXPECT_NEAR(behind.z, f.base.pSection[f.base.nSection - 1].fPosZ, 1.0f);
    unchanged("world point behind");
    // the car itself crosses into the branch it chose
    WalkTo(s, end + 5000.0f, 500.0f);
    EXPECT_EQ(s.GetArea(), &f.right);
    EXPECT_EQ(fr.pAreaNow, &f.right);
    EXPECT_EQ(fr.pAreaPrev, &f.fork);
}

TEST(AreaProcessors, JunctionListOnALoopWithoutForksStops) {
    Fork f;
    f.base.pNext[0] = &f.base; // a loop of one area that never forks
    CAreaProcessorJunction j;
    j.Init(&f.base);
    EXPECT_LE(j.Count(), EAreaId_TERMINAL + 3);
}

TEST(AreaProcessors, JunctionListGrowsPastItsFirstSize) {
    // a loop of two areas without forks would extend forever; use a fork that loops back
    Fork f;
    f.left.pNext[0] = &f.fork;
    f.right.pNext[0] = &f.fork;
    CAreaProcessorJunction j;
    j.Init(&f.base);
    for (int i = 0; i < 200; ++i)
        j.DecideBranch(i % 2 == 0);
    EXPECT_GT(j.Count(), 96);
    SAreaProcessorInfo info{j.At(j.Count() - 1), j.Count() - 1};
    EXPECT_EQ(j.ReferAreaNext(info), nullptr);
    info = {j.At(150), 150};
    EXPECT_EQ(j.GetAreaNext(info), j.At(151));
}

TEST(SectionWindow, MovesOnSectionLinesAndWalksAcrossAreas) {
    Fork f;
    SAreaData* list[] = {&f.base, &f.fork, &f.left, nullptr};
    CAreaProcessorStraight st;
    st.Init(list);
    CSlitAdv s;
    s.Init(st);
    s.SetFirst(&f.base, 55000.0f, 0.0f, 0.0f);
    ASSERT_EQ(s.nSectionCur, 5);
    // a distance exactly on entry 2's line moves the window one interval on
    s.CSectionManager::Drive(s.SectionAry[2].fOdo - 0.5f);
    EXPECT_EQ(s.nSectionCur, 5);
    s.CSectionManager::Drive(s.SectionAry[2].fOdo);
    EXPECT_EQ(s.nSectionCur, 6);
    // across the end of the area: the next area's interval 0, SigmaAZMax grows by the length
    for (float odo = 60000.0f; odo <= f.base.fLength + 2000.0f; odo += 3000.0f)
        s.Consist(odo, 0.0f);
    EXPECT_EQ(s.GetArea(), &f.fork);
    EXPECT_EQ(s.nSectionCur, 0);
    EXPECT_FLOAT_EQ(s.fSigmaAZMax, f.base.fLength);
    EXPECT_NEAR(s.SectionAry[0].fOdo, f.base.pSection[f.base.nSection - 1].fAZ, 1e-3f);
    const SSectInfo back = s.GetSectInfo_InterArea(-1);
    EXPECT_EQ(back.pArea, &f.base);
    EXPECT_EQ(back.nSection, f.base.nSection - 1);
    const SFirstPoint fp = s.GetFirstPoint(f.base.fLength - 1000.0f, 0.0f);
    EXPECT_EQ(fp.pArea, &f.base);
    EXPECT_FLOAT_EQ(fp.fSigmaAZMax, 0.0f);
    EXPECT_FLOAT_EQ(fp.fAZ, f.base.fLength - 1000.0f);
    // back over the boundary undoes it
    for (float odo = s.fOdo; odo > f.base.fLength - 20000.0f; odo -= 3000.0f)
        s.Consist(odo, 0.0f);
    EXPECT_EQ(s.GetArea(), &f.base);
    EXPECT_FLOAT_EQ(s.fSigmaAZMax, 0.0f);

    // heading of a road toward -Z, and the pull-back of a car that went back too far
    EXPECT_EQ(s.GetApproxPhi_Sporadically(0, 20000).Units(), -32768);
    geo::CVector3 out;
    s.fOdoMax = s.fOdo + 30000.0f;
    EXPECT_TRUE(s.LimitReverse(&out, {0, 0, 0}, 30000.0f, 0.0f) == false);
    s.fOdoMax = s.fOdo + 30000.0f;
    EXPECT_FALSE(s.LimitReverse(&out, {0, 0, 0}, 30000.0f, 1.0f)); // exactly at the limit
    s.fOdoMax = s.fOdo + 29000.0f;
    EXPECT_FALSE(s.LimitReverse(&out, {0, 0, 0}, 30000.0f, 1.0f));
    EXPECT_EQ(out.x, 0.0f);
    s.fOdoMax = s.fOdo + 31000.0f;
    EXPECT_TRUE(s.LimitReverse(&out, {s.vPos.y, 0, s.vPos.x}, 30000.0f, 13888.889f));
    EXPECT_NEAR(out.z, -1020.0f, 1.0f); // 1 m short of the limit plus 20 mm, toward -Z
}

// A course of one area with nothing before or after it: a position in its first or last interval
// sets up and drives without reaching for an area that is not there, and keeps the road's geometry.
TEST(SectionWindow, CourseEndsWithoutNeighbourAreas) {
    Tables t;
    t.sec = fixture::Straight(20, 10000.0f, 0, 0, kPi);
    SAreaData a;
    Bind(a, t);
    a.pPrev[0] = a.pNext[0] = nullptr;
    SAreaData* list[] = {&a, nullptr};
    CAreaProcessorStraight st;
    st.Init(list);
    for (const float az : {0.0f, 5000.0f, 195000.0f}) {
        SCOPED_TRACE(az);
        CSlitAdv s;
        s.Init(st);
        s.SetFirst(&a, az, 0.0f, 1500.0f);
        EXPECT_EQ(s.GetArea(), &a);
        EXPECT_NEAR(s.fOdo, az, 1e-2f);
        EXPECT_NEAR(s.fPX, 1500.0f, 1e-2f);
        EXPECT_NEAR(s.vPos.x, -az, 1e-1f); // the road runs toward -Z
        EXPECT_NEAR(s.vPos.y, 1500.0f, 1e-2f);
        // driven back past the start and on past the end, the window stays on the one area
        for (float odo = az; odo > -5000.0f; odo -= 3000.0f)
            s.Consist(odo, 0.0f);
        EXPECT_EQ(s.nSectionCur, 0);
        for (float odo = s.fOdo; odo < a.fLength + 5000.0f; odo += 3000.0f)
            s.Consist(odo, 0.0f);
        EXPECT_EQ(s.GetArea(), &a);
        EXPECT_EQ(s.nSectionCur, a.nSection - 1);
        EXPECT_TRUE(std::isfinite(s.vPos.x) && std::isfinite(s.vPos.y));
    }
}
