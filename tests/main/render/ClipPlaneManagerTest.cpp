// Clip regions: edges read from the clip file's text and the question whether the ground line from
// the camera to a point crosses one.
#include "main/render/clClipPlaneManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/TempFolder.h"

namespace {

// One edge group of a clip file: origin, the unused values, vector and bounds (minimum x, maximum z,
// maximum x, minimum z), closed by the token the file puts after the bounds.
std::string edge(float x0, float z0, float ex, float ez, float minX, float maxZ, float maxX, float minZ) {
    std::ostringstream s;
    s << "param1 " << x0 << "f, " << z0 << "f, 0, 0,\n"
      << "param2 0 0 0 0\n"
      << "param3 " << ex << " " << ez << "\n"
      << "param4 " << minX << " " << maxZ << " " << maxX << " " << minZ << " }\n";
    return s.str();
}

clClipPlaneManager loaded(const std::string& text) {
    clClipPlaneManager clip;
    std::istringstream in(text);
    EXPECT_TRUE(clip.load(in));
    return clip;
}

TEST(ClipPlaneManagerTest, WithoutEdgesEveryPointIsInside) {
    clClipPlaneManager clip = loaded("member 0\n");
    clip.setCameraPosition(3, -7);
    for (auto [x, z] : {std::pair{0.f, 0.f}, {1e6f, -1e6f}, {3.f, -7.f}})
        EXPECT_TRUE(clip.checkInner(x, z)) << x << "," << z;
}

TEST(ClipPlaneManagerTest, PointsAgainstOneEdge) {
    // The edge from (0, 0) to (0, 10); the camera at (-5, 5) unless a row moves it.
    clClipPlaneManager clip = loaded("member 1\n" + edge(0, 0, 0, 10, 0, 10, 0, 0));
    struct {
        float cx, cz, x, z;
        bool inside;
        const char* what;
    } const rows[] = {
        {-5, 5, 5, 5, false, "straight across the edge"},
        {-5, 5, -1, 5, true, "short of the edge (bounds do not overlap)"},
        {-5, 5, 0, 5, false, "ending on the edge"},
        {-5, 5, 0, 10, false, "ending at the edge's end point"},
        {-5, 5, 5, 25, true, "passing beyond the end point"},
        {-5, 5, 5, -10, true, "passing before the origin"},
        {0, -5, 0, 20, true, "parallel, running along the edge"},
        {-5, 5, -5, 20, true, "parallel beside it"},
        {5, 5, -5, 5, false, "across from the other side"},
    };
    for (const auto& r : rows) {
        clip.setCameraPosition(r.cx, r.cz);
        EXPECT_EQ(clip.checkInner(r.x, r.z), r.inside) << r.what;
    }
}

TEST(ClipPlaneManagerTest, StoredBoundsDecideBeforeTheVector) {
    // The vector says (0, 0)-(0, 10), the bounds put the edge far away: never crossing.
    clClipPlaneManager clip = loaded(edge(0, 0, 0, 10, 100, 110, 100, 100));
    clip.setCameraPosition(-5, 5);
    EXPECT_TRUE(clip.checkInner(5, 5));

    clClipPlaneManager::stRect line;
    line.m_bounds[0] = -5; // min x
    line.m_bounds[1] = 5;  // max z
    line.m_bounds[2] = 5;  // max x
    line.m_bounds[3] = 5;  // min z
    line.m_vector[0] = 10;
    EXPECT_FALSE(clip.checkLineCross(line, 0));
    EXPECT_FALSE(clip.checkLineCross(line, 1)); // no such edge
}

TEST(ClipPlaneManagerTest, FileTokensAndCarriedValues) {
    // The second group gives no param1 or param3: it keeps the first group's origin and vector.
    const std::string text = "member 2 junk\n" + edge(1, 2, 3, 4, 1, 6, 4, 2) +
                             "param2 9 9 9 9\nparam4 -1 -2 -3 -4 ]\nparam4 trailing";
    clClipPlaneManager clip = loaded(text);
    ASSERT_EQ(clip.getEdges().size(), 2u);
    const auto& second = clip.getEdges()[1];
    EXPECT_EQ(second.m_origin[0], 1);
    EXPECT_EQ(second.m_origin[1], 2);
    EXPECT_EQ(second.m_vector[0], 3);
    EXPECT_EQ(second.m_vector[1], 4);
    EXPECT_EQ(second.m_param2[0], 9);
    EXPECT_EQ(second.m_bounds[3], -4);
    EXPECT_TRUE(second.m_enabled);
    // A group cut short by the end of the file appends nothing.
}

TEST(ClipPlaneManagerTest, ASecondLoadIsRefusedAndAMissingFileFails) {
    zz::test::TempFolder folder{"clip"};
    const std::string path = folder.path() + "/course";
    std::ofstream(path) << edge(0, 0, 0, 10, 0, 10, 0, 0);
    clClipPlaneManager clip;
    EXPECT_FALSE(clip.load((folder.path() + "/missing").c_str()));
    ASSERT_TRUE(clip.load(path.c_str()));
    std::ofstream(path) << edge(0, 0, 0, 10, 0, 10, 0, 0) << edge(1, 1, 1, 1, 1, 1, 1, 1);
    EXPECT_FALSE(clip.load(path.c_str()));
    EXPECT_EQ(clip.getEdges().size(), 1u);
}

TEST(ClipPlaneManagerTest, AnAbsurdMemberCountReservesNothingAndReadsOn) {
    for (const char* count : {"-5", "99999999999", "4294967297"}) {
        clClipPlaneManager clip =
            loaded(std::string("member ") + count + "\n" + edge(0, 0, 0, 10, 0, 10, 0, 0));
        EXPECT_EQ(clip.getEdges().size(), 1u) << count;
    }
}

} // namespace
