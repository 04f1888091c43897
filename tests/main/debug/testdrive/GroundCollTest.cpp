// The ground grid, its point queries and the wall collider over small grids built here.
#include "GroundFixture.h"

#include "main/debug/testdrive/clGroundColl.h"
#include "main/debug/testdrive/clPlaneHitManager.h"
#include "main/util/system/teSingleton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using zz::test::checkGrid;
using zz::test::FixtureTriangle;
using zz::test::flatSquare;
using zz::test::GroundFixture;

namespace {

// Registers a grid for one test and clears the registry afterwards.
struct Registered {
    explicit Registered(const GroundFixture& g) { clGroundColl::setGround(g.header(), nullptr); }
    ~Registered() { clGroundColl::setGround(nullptr, nullptr); }
};

// A 100 x 100 flat road at height 0, in 2 x 2 blocks of 50.
GroundFixture flatGrid() {
    return GroundFixture(flatSquare(0, 0, 100, 100, 0), 50, 50);
}

// A narrower bridge deck at height 50 (x 20..80) over a road at height 0, one block; the deck is
// listed first, so a point on both stands on the deck.
std::vector<FixtureTriangle> overpass() {
    std::vector<FixtureTriangle> tris = flatSquare(20, 0, 80, 100, 50);
    for (const FixtureTriangle& t : flatSquare(0, 0, 100, 100, 0))
        tris.push_back(t);
    return tris;
}

} // namespace

TEST(GroundGrid, FixtureGridsHoldEveryInvariant) {
    GroundFixture flat(flatSquare(0, 0, 100, 100, 0), 50, 50);
    GroundFixture bridge(overpass(), 1000, 1000);
    // A sloped triangle given in the other winding, one wall edge.
    GroundFixture slope({FixtureTriangle{{{0, 0, 0}, {0, 10, 100}, {100, 0, 0}}, 0x4, 1}}, 30, 40);
    for (const GroundFixture* g : {&flat, &bridge, &slope})
        EXPECT_EQ(checkGrid(*g->header()), std::vector<std::string>{});
    EXPECT_EQ(flat.header()->blockCountX, 2);
    EXPECT_EQ(slope.header()->blockCountX, 4);
    EXPECT_EQ(slope.header()->blockCountZ, 3);
    // Triangles crossing a block border are copied into each block they touch.
    EXPECT_EQ(flat.block(0, 0).planeCount, 2);
    EXPECT_EQ(flat.block(1, 1).planeCount, 2);
}

TEST(GroundGrid, CheckFindsEachBrokenInvariant) {
    struct Case {
        const char* name;
        void (*spoil)(GroundFixture&);
    };
    const Case cases[] = {
        {"winding",
         [](GroundFixture& g) { std::swap(g.planes(0, 0)[0].vertex[1], g.planes(0, 0)[0].vertex[2]); }},
        {"edge direction", [](GroundFixture& g) { g.planes(0, 0)[0].edgeDir[1].x += 0.1f; }},
        {"normal",
         [](GroundFixture& g) {
             g.planes(0, 0)[0].normal = {0.6f, 0.8f, 0.0f};
         }},
        {"wall count", [](GroundFixture& g) { g.block(0, 0).wallCount -= 1; }},
        {"wall edge bits", [](GroundFixture& g) { g.planes(0, 0)[0].wallEdges ^= 0x4; }},
        {"block counts", [](GroundFixture& g) { g.header()->blockCountX = 3; }},
    };
    for (const Case& c : cases) {
        GroundFixture g(flatSquare(0, 0, 100, 100, 0), 50, 50);
        c.spoil(g);
        EXPECT_FALSE(checkGrid(*g.header()).empty()) << c.name;
    }
}

TEST(GroundGrid, BlockIndexTruncatesTowardZeroAtTheLowEdge) {
    GroundFixture g = flatGrid();
    const stGroundCollHeader* h = g.header();
    struct Case {
        float x, z;
        int block; // -1: outside the grid
    } const cases[] = {
        // (-10, 10) and (10, -49) lie less than one block below the low edge: still block 0.
        {10, 10, 0},   {50, 10, 1},     {10, 50, 2},      {99, 99, 3},   {-10, 10, 0},
        {10, -49, 0},  {-50, 10, -1},   {-60, 10, -1},    {100, 10, -1}, {10, 100, -1},
        {NAN, 10, -1}, {1e30f, 10, -1}, {-1e30f, 10, -1},
    };
    for (const Case& c : cases) {
        const stGroundColl* b = clGroundColl::blockOf(h, c.x, c.z);
        EXPECT_EQ(b ? int(b - h->blocks) : -1, c.block) << c.x << "," << c.z;
    }
}

TEST(GroundGrid, GetBlockFillsTheNeighbourhoodInsideTheGrid) {
    GroundFixture g = flatGrid();
    Registered reg(g);
    const stGroundColl* out[9];
    clGroundColl::getBlock(10, 10, 0, out);
    const stGroundColl* b = g.header()->blocks;
    const stGroundColl* want[9] = {nullptr, nullptr, nullptr, nullptr, &b[0], &b[1], nullptr, &b[2], &b[3]};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(out[i], want[i]) << i;
    clGroundColl::getBlock(10, 10, 1, out); // slot 1 empty
    for (const stGroundColl* p : out)
        EXPECT_EQ(p, nullptr);
}

TEST(GroundGrid, SetWallHighReturnsThePreviousHeight) {
    clGroundColl::setWallHigh(0);
    EXPECT_EQ(clGroundColl::setWallHigh(5), 0.0f);
    EXPECT_EQ(clGroundColl::setWallHigh(7), 5.0f);
}

TEST(GroundQueries, PointQueriesOverAFlatSlope) {
    // One slope rising 1 in 10 along z.
    GroundFixture g({FixtureTriangle{{{0, 0, 0}, {100, 0, 0}, {0, 10, 100}}, 0, 7},
                     FixtureTriangle{{{100, 0, 0}, {100, 10, 100}, {0, 10, 100}}, 0, 7}},
                    1000, 1000);
    Registered reg(g);
    const stVector3 p{50, 30, 40};
    float h = 0;
    stVector3 n{};
    unsigned long atrb = 0;
    ASSERT_TRUE(clGroundColl::chkPoint(&p, &h, &n, &atrb));
    EXPECT_NEAR(h, 4.0f, 1e-4f);
    EXPECT_EQ(atrb, 7u);
    EXPECT_GT(n.y, 0.99f);
    ASSERT_TRUE(clGroundColl::chkPoint2(&p, &h, nullptr));
    EXPECT_NEAR(h, 4.0f, 1e-4f);
    EXPECT_FALSE(clGroundColl::chkPointC(&p, &h, &n));
    // Sunk 5 units into the road: found below the probe with a height difference of 10, and still
    // found (as the nearest surface above) with none.
    const stVector3 sunk{50, -1, 40};
    ASSERT_TRUE(clGroundColl::chkPointHeightDifference(&sunk, 10, &h, nullptr, nullptr));
    EXPECT_NEAR(h, 4.0f, 1e-4f);
    ASSERT_TRUE(clGroundColl::chkPointHeightDifference(&sunk, 0, &h, nullptr, nullptr));
    EXPECT_NEAR(h, 4.0f, 1e-4f);
}

TEST(GroundQueries, OverpassProbeFindsTheSurfaceBelowIt) {
    GroundFixture g(overpass(), 1000, 1000);
    Registered reg(g);
    struct Case {
        float y, want;
    } const cases[] = {{20, 0}, {60, 50}, {-20, 0}};
    for (const Case& c : cases) {
        const stVector3 p{50, c.y, 50};
        float h = 0;
        ASSERT_TRUE(clGroundColl::chkPointHeightDifference(&p, 0, &h, nullptr, nullptr)) << c.y;
        EXPECT_FLOAT_EQ(h, c.want) << c.y;
    }
    // The point's own y as the output: the probe starts below every surface, so the answer is the
    // lowest road even for a point standing on the bridge.
    stVector3 p{50, 50, 50};
    ASSERT_TRUE(clGroundColl::chkPointHeightDifference(&p, 0, &p.y, nullptr, nullptr));
    EXPECT_FLOAT_EQ(p.y, 0.0f);
}

TEST(GroundQueries, OutsideTheGridOrWithoutOne) {
    clGroundColl::setGround(nullptr, nullptr);
    const stVector3 p{10, 0, 10};
    float h = 1;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(clGroundColl::chkPoint(&p, &h, nullptr, nullptr));
    EXPECT_FALSE(clGroundColl::chkPointHeightDifference(&p, 10, &h, nullptr, nullptr));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(h, 1.0f);

    GroundFixture g = flatGrid();
    Registered reg(g);
    const stVector3 below{-60, 0, 10};
    testing::internal::CaptureStdout();
    EXPECT_FALSE(clGroundColl::chkPoint(&below, &h, nullptr, nullptr));
    EXPECT_FALSE(clGroundColl::chkPointHeightDifference(&below, 10, &h, nullptr, nullptr));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "out ground coll\nout ground coll\n");
    EXPECT_EQ(h, -100000.0f);
    // Inside block 0 by truncation but on no triangle: false without a message.
    const stVector3 edge{-10, 0, 10};
    testing::internal::CaptureStdout();
    EXPECT_FALSE(clGroundColl::chkPoint(&edge, &h, nullptr, nullptr));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(GroundCollider, LineCrossingCountsEndPointsAndRejectsParallels) {
    struct Case {
        float x1, z1, x2, z2, x3, z3, x4, z4;
        bool cross;
        float x, z;
    } const cases[] = {
        {0, 0, 10, 0, 5, -5, 5, 5, true, 5, 0},    {0, 0, 10, 0, 10, -5, 10, 5, true, 10, 0},
        {0, 0, 10, 0, 11, -5, 11, 5, false, 0, 0}, {0, 0, 10, 0, 0, 1, 10, 1, false, 0, 0},
        {0, 0, 0, 0, 5, -5, 5, 5, false, 0, 0},    {0, 0, 10, 0, 5, 5, 5, -5, true, 5, 0},
    };
    for (const Case& c : cases) {
        stVector3 out{0, 0, 0};
        EXPECT_EQ(clGroundColl::chkLineCross_(c.x1, c.z1, c.x2, c.z2, c.x3, c.z3, c.x4, c.z4, &out), c.cross);
        if (c.cross) {
            EXPECT_FLOAT_EQ(out.x, c.x);
            EXPECT_FLOAT_EQ(out.z, c.z);
        }
    }
}

TEST(GroundCollider, Chk2PointStopsTwoUnitsBeforeTheWall) {
    GroundFixture g = flatGrid();
    Registered reg(g);
    const stVector3 p0{50, 0, 90};
    stVector3 pos{}, n{};
    // Straight across the far border: back on the step's line, 2 units inside, normal off the road.
    const stVector3 out{50, 0, 110};
    ASSERT_TRUE(clGroundColl::chk2Point(&p0, &out, &pos, &n));
    EXPECT_FLOAT_EQ(pos.x, 50);
    EXPECT_FLOAT_EQ(pos.z, 98);
    EXPECT_FLOAT_EQ(pos.y, 0);
    EXPECT_FLOAT_EQ(n.x, 0);
    EXPECT_FLOAT_EQ(n.y, 0);
    EXPECT_FLOAT_EQ(n.z, 1);
    // The west wall: normal -x.
    const stVector3 a{5, 0, 30}, west{-5, 0, 30};
    ASSERT_TRUE(clGroundColl::chk2Point(&a, &west, &pos, &n));
    EXPECT_FLOAT_EQ(pos.x, 2);
    EXPECT_FLOAT_EQ(n.x, -1);
    // Ending on the ground, or not moving at all: no wall.
    const stVector3 in{50, 0, 95};
    EXPECT_FALSE(clGroundColl::chk2Point(&p0, &in, &pos, &n));
    testing::internal::CaptureStdout();
    const stVector3 off{50, 0, 150};
    EXPECT_FALSE(clGroundColl::chk2Point(&off, &off, &pos, &n));
    testing::internal::GetCapturedStdout();
}

TEST(GroundCollider, Chk2PointAtAnOverpassTakesTheLowerRoad) {
    GroundFixture g(overpass(), 1000, 1000);
    Registered reg(g);
    // Off the bridge deck's east border while standing on it: the returned point lies over both
    // roads and gets the lower one's height.
    const stVector3 p0{78, 50, 50}, p1{79.5f, 50, 50};
    stVector3 pos{}, n{};
    EXPECT_FALSE(clGroundColl::chk2Point(&p0, &p1, &pos, &n)); // still on the deck
    const stVector3 beyond{110, 50, 50};
    ASSERT_TRUE(clGroundColl::chk2Point(&p0, &beyond, &pos, &n));
    EXPECT_FLOAT_EQ(pos.x, 78);
    EXPECT_FLOAT_EQ(pos.y, 0);
}

TEST(GroundCollider, ReflectMirrorsTheMotionAtTheWall) {
    GroundFixture g = flatGrid();
    Registered reg(g);
    struct Case {
        float x0, z0, x1, z1;
        float dx, dz, power;
    } const cases[] = {
        {50, 90, 50, 110, 0, -1, 20}, // straight in: reversed
        {40, 90, 60, 110, 0.70710677f, -0.70710677f, 28.284271f},
    };
    for (const Case& c : cases) {
        clGroundColl coll(c.x0, 0, c.z0);
        EXPECT_TRUE(coll.getFlag());
        EXPECT_FALSE(coll.setPosition(c.x1, 0, c.z1));
        ASSERT_TRUE(coll.chkWall());
        stVector3 dir{};
        EXPECT_TRUE(coll.reflect(&dir));
        EXPECT_NEAR(dir.x, c.dx, 1e-5f);
        EXPECT_NEAR(dir.z, c.dz, 1e-5f);
        EXPECT_NEAR(coll.getReflectPower(), c.power, 1e-4f);
        EXPECT_TRUE(coll.getFlag()); // stopped back on the road
        EXPECT_LT(coll.getPosZ(), 100.0f);
    }
}

TEST(GroundCollider, StopWithoutMotionClearsTheHitPoint) {
    GroundFixture g = flatGrid();
    Registered reg(g);
    clGroundColl coll(50, 0, 50);
    coll.setPosition(50, 0, 50);
    EXPECT_FALSE(coll.stop());
    EXPECT_EQ(coll.getWallHitPos()->x, 0.0f);
    EXPECT_EQ(coll.getRetVec()->x, 0.0f);
}

TEST(GroundCollider, SlideMovesAlongTheWallAndStaysOnTheRoad) {
    GroundFixture g = flatGrid();
    Registered reg(g);
    clGroundColl coll(40, 0, 90);
    coll.setPosition(60, 0, 110);
    ASSERT_TRUE(coll.chkWall());
    EXPECT_TRUE(coll.slide());
    EXPECT_TRUE(coll.getFlag());
    EXPECT_LT(coll.getPosZ(), 100.0f);
}

TEST(GroundCollider, CreateWallTurnsNegativeTrianglesIntoPlanes) {
    std::vector<FixtureTriangle> tris = flatSquare(0, 0, 100, 100, 0);
    tris[0].atrb = -1;
    GroundFixture g(tris, 50, 50);
    Registered reg(g);
    EXPECT_EQ(clGroundColl::createWall(), -1);
    clPlaneHitManager::create(stPlaneHeader{nullptr, 0}, 8);
    testing::internal::CaptureStdout();
    // The triangle touches three blocks: one plane per stored copy.
    const int count = clGroundColl::createWall();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(count, int(teSingleton<clPlaneHitManager>::sm_instance->size()));
    EXPECT_EQ(printed, "wall create member " + std::to_string(count) + "\n");
    EXPECT_GE(count, 3);
    teSingleton<clPlaneHitManager>::destroy();
}
