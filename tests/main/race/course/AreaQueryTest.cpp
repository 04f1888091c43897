#include "CourseFixture.h"
#include "main/race/course/CourseAreas.h"

#include <gtest/gtest.h>

using namespace Vorq;
using fixture::Bind;
using fixture::Tables;

TEST(AreaSearch, SectionSearchFollowsTheRule) {
    Tables t;
    t.sec = fixture::Straight(10, 10000.0f);
    SAreaData a;
    Bind(a, t);
    EXPECT_EQ(a.SearchSectionCur(-5.0f), 0);
    EXPECT_EQ(a.SearchSectionCur(0.0f), 0);
    EXPECT_EQ(a.SearchSectionCur(15000.0f), 1);
    EXPECT_EQ(a.SearchSectionCur(20000.0f), 1); // a tie goes to the lower record
    EXPECT_EQ(a.SearchSectionCur(20000.5f), 2);
    EXPECT_EQ(a.SearchSectionCur(1e9f), 9); // never past the last interval
}

TEST(AreaTables, SpeedAndLaneInterpolateAndClamp) {
    Tables t;
    t.sec = fixture::Straight(10, 10000.0f);
    t.speed = {{0, 0, {10000, 10000, 10000, 10000, 10000, 10000}},
               {50000, 0, {20000, 20000, 20000, 20000, 20000, 20000}}};
    t.lane = {{0, 0, 3, 0, {-8100, -2700, 2700, 8100}}, {60000, 2, 3, 0, {-2700, -2700, -2700, 2700}}};
    SAreaData a;
    Bind(a, t);
    EXPECT_FLOAT_EQ(a.GetSpeedCell(25000).fSpeed[3], 15000);
    EXPECT_FLOAT_EQ(a.GetSpeedCell(-100).fSpeed[0], 10000);
    EXPECT_FLOAT_EQ(a.GetSpeedCell(1e9f).fSpeed[5], 30000); // the end record
    EXPECT_FLOAT_EQ(a.GetSpeedCellKeyAZ(70000), 50000);
    const SLaneData l = a.GetLaneData(30000);
    EXPECT_EQ(l.nLaneMin, 2);
    EXPECT_EQ(l.nLaneMax, 3);
    EXPECT_FLOAT_EQ(l.fLanePX[0], -5400);
    EXPECT_EQ(a.pOtherSeed(0), nullptr); // no seeds
    EXPECT_EQ(a.pOtherSeed(-1), nullptr);
}

TEST(AreaTables, ZonesAreHalfOpenAndSearchPicksTheEarlierZone) {
    Tables t;
    t.sec = fixture::Straight(10, 10000.0f);
    t.ngR = {{10000, 20000, 1}};
    t.ngL = {{30000, 40000, 1}};
    t.nlc = {{10000, 30000, 1}, {30000, 50000, 1}};
    t.notice = {{10000, 20000, 4}, {20000, 25000, 8}};
    SAreaData a;
    Bind(a, t);
    EXPECT_EQ(a.CheckGuardRail(10000, 0.0f), 0); // px 0 looks right
    EXPECT_EQ(a.CheckGuardRail(10000, -1.0f), 1);
    EXPECT_EQ(a.CheckGuardRail(20000, 5.0f), 1);
    EXPECT_EQ(a.CheckGuardRail(35000, -5.0f), 0);
    EXPECT_EQ(a.CheckLaneChangeEnable(10000), 0);
    // at the fFrom of a later zone the search keeps the earlier one, which still covers it
    EXPECT_EQ(a.CheckLaneChangeEnable(30000), 1);
    EXPECT_EQ(a.GetNoticeFlag(20000), 0);
    EXPECT_EQ(a.GetNoticeFlag(22000), 8);
    EXPECT_EQ(a.GetWatchFlag(22000), 0);
}

TEST(AreaTables, SignsJointsZebraAndOncoming) {
    Tables t;
    t.sec = fixture::Straight(10, 10000.0f);
    t.sign = {
        {10000, 40000, 5, EJctState(2)}, {10000, 40000, 6, EJctState(0)}, {20000, 30000, 7, EJctState(0)}};
    t.gap = {50000};
    t.zebraL = {{0, -6000, -4800, 0}};
    t.zebraR = {{0, 4800, 6000, 1}};
    t.oncomer = {{-0.001f, 329, 1000000}, {50000, 0, 0}};
    SAreaData a;
    Bind(a, t);
    EXPECT_EQ(a.GetSign(25000, EJctState_Left), 5);
    EXPECT_EQ(a.GetSign(25000, EJctState_Right), 6);
    EXPECT_EQ(a.GetSign(45000, EJctState_Right), 0);
    // joint at 50 m: once the point 1.4 m ahead passes it, once the point behind does
    EXPECT_EQ(a.CheckGap(48000, 49000), 1);
    EXPECT_EQ(a.CheckGap(49000, 48000), 1);
    EXPECT_EQ(a.CheckGap(50000, 51000), 0);
    EXPECT_EQ(a.CheckGap(51000, 52000), 1);
    EXPECT_EQ(a.CheckZebra(6100, 5900, -5500), 1);
    EXPECT_EQ(a.CheckZebra(6100, 6100, -5500), 0);
    EXPECT_EQ(a.CheckZebra(6100, 5900, 0), 0);
    EXPECT_EQ(a.CheckZebra(6100, 5900, 5500), 0); // the right side is switched off
    const SOnComerOrigin o = a.GetOnComerOrigin(0);
    EXPECT_EQ(o.nCode, 329);
    EXPECT_NEAR(o.fOriginAZ, 1000000.0f, 1.0f);
    EXPECT_EQ(a.GetOnComerOrigin(60000).nCode, 0);
}

TEST(AreaTables, BankHeightAndSurface) {
    Tables t;
    t.sec = fixture::Straight(10, 10000.0f);
    t.bankR = {{0, 0, 0, 0}, {2, -2000, 0.3f, 3}, {5, 0, 0.3f, 0}};
    t.bankL = {{0, 0, 0, 0}, {2, 1000, 0.5f, 2}, {4, 1000, 0.5f, 0}};
    SAreaData a;
    Bind(a, t);
    // interval 2 reads the cell holding index 3; the one at index 2 is still the no-bank cell
    EXPECT_FLOAT_EQ(a.GetBankOfsY(1, 0.0f, 5000), 0.0f);
    // the right bank starts 2 m inside the edge, the left one 1 m inside
    EXPECT_FLOAT_EQ(a.GetBankOfsY(2, 0.0f, 5000), 1000 * 0.3f);
    EXPECT_FLOAT_EQ(a.GetBankOfsY(2, 0.0f, -5500), 500 * 0.5f);
    EXPECT_FLOAT_EQ(a.GetBankOfsY(2, 0.0f, 0), 0);
    EXPECT_EQ(a.GetSurface(25000, 5500), 3); // half way the bank has narrowed to 1 m
    EXPECT_EQ(a.GetSurface(25000, -5500), 2);
    EXPECT_EQ(a.GetSurface(25000, 0), 0);
    EXPECT_EQ(a.GetSurface(80000, 5000), 0);
}

TEST(AreaTables, BankInTheLastIntervalReadsNoRecordPastTheEnd) {
    Tables t;
    t.sec = fixture::Straight(4, 10000.0f);
    t.bankR = {{0, 0, 0, 0}, {3, -2000, 0.5f, 1}};
    SAreaData a;
    Bind(a, t);
    // interval 3 needs records 4 and 5; record 5 does not exist and the last one stands in
    EXPECT_FLOAT_EQ(a.GetBankOfsY(3, 0.5f, 5600), 600 * 0.25f); // width and slope halve toward the end record
}

TEST(AreaGeometry, CurvatureOfStraightAndCircle) {
    Tables s;
    s.sec = fixture::Straight(20, 10000.0f);
    SAreaData straight;
    Bind(straight, s);
    EXPECT_FLOAT_EQ(straight.GetInvRadiusApprox(55000), 0.0f);

    for (int dir : {1, -1}) {
        Tables c;
        c.sec = fixture::Circle(64, 200000.0, dir, 3.14159265358979);
        SAreaData circle;
        Bind(circle, c);
        for (float az : {5000.0f, 300000.0f, 600000.0f})
            EXPECT_NEAR(circle.GetInvRadiusApprox(az), 1.0f / 200000.0f, 2e-7f) << dir;
    }
}

TEST(AreaGeometry, CrossLineSpansTheRoad) {
    Tables s;
    s.sec = fixture::Straight(4, 10000.0f);
    SAreaData a;
    Bind(a, s);
    geo::CVector3 l, r, p;
    a.GetCPLineApprox(&l, &r, &p, 15000, 0.5f);
    // heading +Z: the right lies toward -X
    EXPECT_FLOAT_EQ(l.z, 15000);
    EXPECT_FLOAT_EQ(l.x, 6000);
    EXPECT_FLOAT_EQ(r.x, -6000);
    EXPECT_FLOAT_EQ(p.x, -3000);
    const geo::CVector3 e = s.sec[0].GetV3Right();
    EXPECT_FLOAT_EQ(e.x, -6000);
}

TEST(AreaInit, CountsEndBeforeTheEndRecordAndRepeat) {
    Init_AllArea();
    const int n = Area_TkGinza_Up.nNotice;
    EXPECT_EQ(n, 2);
    Init_AllArea();
    EXPECT_EQ(Area_TkGinza_Up.nNotice, n);
    // the test area is not in the table and keeps its counts at 0 until asked directly
    EXPECT_EQ(Area_Test.nSpeed, 0);
    Area_Test.InitAux();
    EXPECT_GT(Area_Test.nSpeed, 0);
    EXPECT_EQ(Area_TkGinza_Up.GetNoticeFlag(2180000), 1);
    EXPECT_EQ(Area_TkGinza_Up.GetNoticeFlag(2260000), 0);
    EXPECT_EQ(Area_TkGinza_Up.CheckLaneChangeEnable(2400000), 0);
    EXPECT_EQ(Area_HkFor.GetWatchFlag(100), 16);
}
