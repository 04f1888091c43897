#include "main/race/curve/CTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace Vorq;

namespace {

// 32 segments with value i*i at i: curved, so a wrong segment shows.
struct Table32 {
    std::vector<float> v;
    STableData t;
    Table32() {
        for (int i = 0; i <= 32; ++i)
            v.push_back(float(i * i));
        t = {32, v.data()};
    }
};

} // namespace

TEST(CTable, InterpolatesInsideSegments) {
    Table32 T;
    EXPECT_FLOAT_EQ(CTable::Get(T.t, 0.5f), 256.0f);
    EXPECT_FLOAT_EQ(CTable::Get(T.t, 10.5f / 32), (100.0f + 121.0f) / 2);
    EXPECT_FLOAT_EQ(CTable::GetCut(T.t, 10.5f / 32), (100.0f + 121.0f) / 2);
    // the first segment: 0.01 * 32 = 0.32 of the way from V0 to V1
    EXPECT_NEAR(CTable::Get(T.t, 0.01f), 0.32f, 1e-6f);
    EXPECT_NEAR(CTable::GetCut(T.t, 0.01f), 0.32f, 1e-6f);
}

TEST(CTable, GetExtrapolatesAndGetCutHolds) {
    Table32 T;
    // last segment 961 -> 1024, slope 63 per 1/32
    EXPECT_NEAR(CTable::Get(T.t, 1.5f), 1024.0f + 63.0f * 32 * 0.5f, 1e-2f);
    EXPECT_FLOAT_EQ(CTable::GetCut(T.t, 1.5f), 1024.0f);
    EXPECT_FLOAT_EQ(CTable::Get(T.t, 1.0f), 1024.0f);
    EXPECT_FLOAT_EQ(CTable::GetCut(T.t, 1.0f), 1024.0f);
    // below 0 along the first segment's line
    EXPECT_FLOAT_EQ(CTable::Get(T.t, -0.25f), -8.0f);
    EXPECT_FLOAT_EQ(CTable::GetCut(T.t, -0.25f), 0.0f);
}

// With 61 segments, n = 1 / (1/61) is a little above 61, so just below x = 1 the segment
// index comes out as 61: no lookup may reach past V[n].
TEST(CTable, NoReadPastTheEnd) {
    std::vector<float> v;
    for (int i = 0; i <= 61; ++i)
        v.push_back(float(i));
    const STableData t{61, v.data()};
    const float x = std::nextafter(1.0f, 0.0f);
    EXPECT_NEAR(CTable::GetCut(t, x), 61.0f, 1e-4f);
    EXPECT_NEAR(CTable::Get(t, x), 61.0f, 1e-4f);
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_FLOAT_EQ(CTable::GetCut(t, inf), 61.0f);
    EXPECT_FLOAT_EQ(CTable::GetCut(t, -inf), 0.0f);
    EXPECT_FLOAT_EQ(CTable::GetCut(t, 3e38f), 61.0f);
}

TEST(CTable, UnusableTableGivesZero) {
    const STableData none{0, nullptr};
    const float one = 1.0f;
    const STableData empty{0, &one};
    EXPECT_EQ(CTable::Get(none, 0.5f), 0.0f);
    EXPECT_EQ(CTable::GetCut(empty, 0.5f), 0.0f);
}
