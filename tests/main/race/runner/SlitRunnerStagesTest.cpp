// The distance runner drives every stage at three lateral offsets: each step moves the world
// point by the step and relocating from it gives back the runner's distance and offset.
#include "main/race/runner/CSlitRunner.h"
#include "tests/main/race/course/StageRoute.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace Vorq;
using route::StageRoute;

namespace {

constexpr int kChunks = 8;

class SlitRunnerStages : public ::testing::TestWithParam<int> {};

} // namespace

TEST_P(SlitRunnerStages, DrivesWithoutJumps) {
    Init_AllArea();
    const float kStep = 2200.0f;
    int driven = 0;
    float worstOdo = 0, worstPX = 0;
    for (int s = 1; s < EStage_TERMINAL; ++s) {
        if (StageAry[s].ppArea == nullptr || s % kChunks != GetParam())
            continue;
        ++driven;
        const StageRoute r = route::RouteOf(EStage(s));
        for (const float px : {-5000.0f, 0.0f, 5000.0f}) {
            CSlitRunner runner;
            runner.Init(r.st->ppArea);
            runner.SetFirstPos(StageRoute::kStart, px);
            ASSERT_EQ(runner.fOdo, StageRoute::kStart);
            route::Follower f(r, false);
            f.Start(runner.Slit, px);
            CIOBase io;
            io.fAccel = 1.0f;
            float odo = runner.fOdo;
            while (odo + kStep < r.End()) {
                runner.Drive(io);
                odo += kStep;
                ASSERT_EQ(runner.fOdo, odo);
                // the offset only moves in, where the road is narrower than it
                EXPECT_LE(std::fabs(runner.fPX), std::fabs(px) + 1e-3f);
                EXPECT_NEAR(runner.Slit.fPX, runner.fPX, 1e-2f);
                if (!f.Step(runner.Slit, runner.fOdo, runner.fPX, kStep))
                    break;
            }
            ASSERT_FALSE(HasFailure()) << StageAry[s].pName << " px " << px;
            EXPECT_LE(f.maxOdoErr, 1.0f) << StageAry[s].pName << " px " << px;
            EXPECT_LE(f.maxPXErr, 1.0f) << StageAry[s].pName << " px " << px;
            worstOdo = std::max(worstOdo, f.maxOdoErr);
            worstPX = std::max(worstPX, f.maxPXErr);
        }
    }
    EXPECT_GT(driven, 250 / kChunks);
    RecordProperty("worst_odo_mm", std::to_string(worstOdo));
    RecordProperty("worst_px_mm", std::to_string(worstPX));
}

INSTANTIATE_TEST_SUITE_P(Chunks, SlitRunnerStages, ::testing::Range(0, kChunks));
