// Wall planes and the moving-segment test against them.
#include "main/debug/testdrive/clPlaneHitManager.h"
#include "main/util/system/teSingleton.h"

#include <gtest/gtest.h>

namespace {

// A square wall across z = zw, x from -5 to 5, y from 0 to 10, front facing +z.
stPlane wallAt(float zw) {
    return stPlane{{{-5, 0, zw}, {5, 0, zw}, {5, 10, zw}, {-5, 10, zw}}, 4};
}

struct ManagerTest : testing::Test {
    void TearDown() override { teSingleton<clPlaneHitManager>::destroy(); }
};

} // namespace

TEST_F(ManagerTest, SegmentsAgainstOneWall) {
    const stPlane planes[] = {wallAt(10)};
    clPlaneHitManager::create(stPlaneHeader{planes, 1}, 0);
    const clPlaneHitManager* m = teSingleton<clPlaneHitManager>::sm_instance;
    ASSERT_NE(m, nullptr);
    struct Case {
        const char* name;
        stVector3 a, b;
        bool hit;
        float z;
    } const cases[] = {
        {"through from the front", {0, 5, 20}, {0, 5, 0}, true, 12},
        {"ends on the plane", {0, 5, 20}, {0, 5, 10}, true, 12},
        {"crossing 1 unit from a: behind a", {0, 5, 11}, {0, 5, 0}, true, 12},
        {"starts on the plane", {0, 5, 10}, {0, 5, 0}, true, 10},
        {"from the back", {0, 5, 0}, {0, 5, 20}, false, 0},
        {"stops short", {0, 5, 20}, {0, 5, 11}, false, 0},
        {"above the top edge", {0, 15, 20}, {0, 15, 0}, false, 0},
        {"beside the side edge", {6, 5, 20}, {4.5f, 5, 0}, false, 0},
    };
    for (const Case& c : cases) {
        stVector3 pos{-1, -1, -1}, n{-1, -1, -1};
        EXPECT_EQ(m->chk(c.a, c.b, pos, n), c.hit) << c.name;
        if (c.hit) {
            EXPECT_FLOAT_EQ(pos.x, 0) << c.name;
            EXPECT_FLOAT_EQ(pos.z, c.z) << c.name;
            EXPECT_FLOAT_EQ(n.z, -m->at(0)->normal.z) << c.name;
            EXPECT_LT(n.z, 0) << c.name;
        } else {
            EXPECT_FLOAT_EQ(pos.x, -1) << c.name; // untouched
        }
    }
}

TEST_F(ManagerTest, EarlierPlaneInTheListWinsOverTheNearerOne) {
    const stPlane planes[] = {wallAt(5), wallAt(15)};
    new clPlaneHitManager(stPlaneHeader{planes, 2}, 4);
    clPlaneHitManager* m = teSingleton<clPlaneHitManager>::sm_instance;
    stVector3 pos{}, n{};
    ASSERT_TRUE(m->chkLoop(clVector3(0, 5, 20), clVector3(0, 5, 0), pos, n));
    EXPECT_FLOAT_EQ(pos.z, 7);
    // create with an instance present does nothing.
    clPlaneHitManager::create(stPlaneHeader{planes, 1}, 0);
    EXPECT_EQ(teSingleton<clPlaneHitManager>::sm_instance, m);
    EXPECT_EQ(m->size(), 2u);
}

TEST_F(ManagerTest, RecordGeometry) {
    const stPlane planes[] = {stPlane{{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {9, 9, 9}}, 3}};
    clPlaneHitManager::create(stPlaneHeader{planes, 1}, 0);
    const clPlaneHitManager::clPlaneHit* p = teSingleton<clPlaneHitManager>::sm_instance->at(0);
    EXPECT_FLOAT_EQ(p->normal.z, 1);
    EXPECT_FLOAT_EQ(p->edge[2].x, 0); // vertex 0 - vertex 2
    EXPECT_FLOAT_EQ(p->edge[2].y, -2);
    EXPECT_FLOAT_EQ(p->maxX, 2); // the unused fourth vertex is not in the rectangle
    EXPECT_FLOAT_EQ(p->maxZ, 0);
}
