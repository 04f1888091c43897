#include "engine/utils/kvDataPumpTimeFrame.h"

#include <gtest/gtest.h>

#include <climits>

using namespace Zuz::Utils;

namespace {

const int64_t kKeys[] = {0, 10, 20};

struct Case {
    int mode;
    long long duration;
    long long time;
    long long local;
    int i0;
    int i1;
    long long t1;
};

} // namespace

TEST(DataPumpTimeFrame, ModesTable) {
    const Case table[] = {
        {TIME_MODE_CLAMP, 20, 15, 15, 1, 2, 20},
        {TIME_MODE_CLAMP, 20, 25, 20, 2, 2, 20},
        {TIME_MODE_CLAMP, 20, -5, 0, 0, 1, 10},
        {TIME_MODE_CLAMP, 20, 10, 10, 1, 2, 20}, // exact: still the next key
        {TIME_MODE_REPEAT, 20, 21, 0, 0, 0, 0},
        {TIME_MODE_REPEAT, 20, 20, 20, 2, 2, 20},
        {TIME_MODE_REPEAT, 20, -1, 20, 2, 2, 20},
        {TIME_MODE_REPEAT, 20, 5, 5, 0, 1, 10},
        {TIME_MODE_REPEAT, 20, 47, 5, 0, 1, 10},
        {TIME_MODE_LOOP, 30, 25, 25, 2, 0, 30},
        {TIME_MODE_LOOP, 30, 30, 0, 0, 0, 0},
        {TIME_MODE_LOOP, 30, -5, 25, 2, 0, 30},
        {TIME_MODE_BOUNCE, 20, 25, 15, 1, 2, 20}, // backward pass
        {TIME_MODE_BOUNCE, 20, -5, 5, 0, 1, 10},
        {TIME_MODE_BOUNCE, 20, 5, 5, 0, 1, 10},
        {TIME_MODE_BOUNCE, 20, 40, 0, 0, 0, 0},
        {TIME_MODE_BOUNCE, 20, 20, 20, 2, 2, 20},
    };
    for (const Case& c : table) {
        kvDataPumpTimeFrame f;
        ASSERT_TRUE(kvComputeTimeFrame(kKeys, 3, 0, c.duration, c.mode, c.time, f));
        EXPECT_EQ(f.local, c.local) << "mode " << c.mode << " time " << c.time;
        EXPECT_EQ(f.i0, c.i0) << "mode " << c.mode << " time " << c.time;
        EXPECT_EQ(f.t0, kKeys[f.i0]);
        EXPECT_EQ(f.i1, c.i1) << "mode " << c.mode << " time " << c.time;
        EXPECT_EQ(f.t1, c.t1) << "mode " << c.mode << " time " << c.time;
    }
}

TEST(DataPumpTimeFrame, BounceBackwardPassAtTheLastKeyEndsAtTheDuration) {
    const int64_t keys[] = {0, 10};
    kvDataPumpTimeFrame f;
    ASSERT_TRUE(kvComputeTimeFrame(keys, 2, 0, 20, TIME_MODE_BOUNCE, 25, f)); // local 15, after the last key
    EXPECT_EQ(f.local, 15);
    EXPECT_EQ(f.i0, 1);
    EXPECT_EQ(f.i1, 1);
    EXPECT_EQ(f.t1, 20);
    ASSERT_TRUE(kvComputeTimeFrame(keys, 2, 0, 20, TIME_MODE_BOUNCE, 15, f)); // forward pass
    EXPECT_EQ(f.i1, 0);
}

TEST(DataPumpTimeFrame, SingleKeyAndDegenerateRanges) {
    const int64_t one[] = {5};
    for (int mode : {TIME_MODE_REPEAT, TIME_MODE_LOOP, TIME_MODE_CLAMP, TIME_MODE_BOUNCE})
        for (long long t : {-100LL, 0LL, 5LL, 7LL, 1000LL}) {
            kvDataPumpTimeFrame f;
            ASSERT_TRUE(kvComputeTimeFrame(one, 1, 5, 9, mode, t, f));
            EXPECT_EQ(f.i0, 0);
            EXPECT_EQ(f.i1, 0);
        }

    // Zero periods and extreme times neither divide by zero nor overflow.
    for (int mode : {TIME_MODE_REPEAT, TIME_MODE_LOOP, TIME_MODE_BOUNCE})
        for (long long t : {LLONG_MIN, -1LL, 0LL, LLONG_MAX}) {
            kvDataPumpTimeFrame f;
            EXPECT_TRUE(kvComputeTimeFrame(kKeys, 3, 10, 10, mode, t, f));
            EXPECT_TRUE(kvComputeTimeFrame(kKeys, 3, 10, 9, mode, t, f));
            EXPECT_TRUE(kvComputeTimeFrame(kKeys, 3, LLONG_MIN, LLONG_MAX, mode, t, f));
        }

    // A start before the first key: the search must not step below key 0.
    kvDataPumpTimeFrame f;
    ASSERT_TRUE(kvComputeTimeFrame(kKeys, 2, -50, 20, TIME_MODE_CLAMP, -40, f));
    EXPECT_EQ(f.i0, 0);

    EXPECT_FALSE(kvComputeTimeFrame(nullptr, 0, 0, 20, TIME_MODE_REPEAT, 5, f));
    EXPECT_FALSE(kvComputeTimeFrame(kKeys, 3, 0, 20, 7, 5, f));
    EXPECT_EQ(f.local, 5);
}
