// Drives every stage of the course at three lateral offsets and relocates a second
// position from each world point: distance and offset must come back, with no jump at
// any area boundary or junction.
#include "StageRoute.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Vorq;
using route::StageRoute;

namespace {

void Drive(EStage stage, float px, route::Follower& f, const StageRoute& r) {
    CAreaProcessorLoop loop;
    CAreaProcessorStraight line;
    loop.Init(r.st->ppArea);
    line.Init(r.st->ppArea);
    CSlit a;
    a.Init(r.straight ? static_cast<CAreaProcessorBase&>(line) : loop);
    a.SetFirst(r.st->ppArea[0], StageRoute::kStart, 0.0f, px);
    f.Start(a, px);
    const float step = 4000.0f;
    for (float odo = StageRoute::kStart + step; odo < r.End(); odo += step) {
        a.Consist(odo, px);
        if (!f.Step(a, odo, px, step))
            break;
        EXPECT_NEAR(a.fPX, px, 1e-3f) << StageAry[stage].pName;
    }
}

} // namespace

TEST(CourseRunner, EveryStageRelocatesAtThreeOffsets) {
    Init_AllArea();
    int stages = 0;
    float worstOdo = 0, worstPX = 0;
    for (int s = 1; s < EStage_TERMINAL; ++s) {
        if (StageAry[s].ppArea == nullptr)
            continue;
        ++stages;
        const StageRoute r = route::RouteOf(EStage(s));
        for (float px : {-5000.0f, 0.0f, 5000.0f}) {
            route::Follower f(r, r.straight);
            Drive(EStage(s), px, f, r);
            ASSERT_FALSE(::testing::Test::HasFailure()) << StageAry[s].pName << " px " << px;
            EXPECT_LE(f.maxOdoErr, 1.0f) << StageAry[s].pName << " px " << px;
            EXPECT_LE(f.maxPXErr, 1.0f) << StageAry[s].pName << " px " << px;
            worstOdo = std::max(worstOdo, f.maxOdoErr);
            worstPX = std::max(worstPX, f.maxPXErr);
        }
    }
    EXPECT_GT(stages, 250);
    RecordProperty("worst_odo_mm", std::to_string(worstOdo));
    RecordProperty("worst_px_mm", std::to_string(worstPX));
}
