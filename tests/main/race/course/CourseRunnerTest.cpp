// Drives every stage of the course at three lateral offsets and relocates a second
// position from each world point: distance and offset must come back, with no jump at
// any area boundary or junction.
#include "main/race/course/CSlit.h"
#include "main/race/course/StageData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace Vorq;

namespace {

struct RunResult {
    float maxOdoErr = 0;
    float maxPXErr = 0;
    int steps = 0;
};

bool Closes(SAreaData* const* list, int n) {
    const SAreaData* last = list[n - 1];
    return last->pNext[0] == list[0] || last->pNext[1] == list[0];
}

RunResult Drive(EStage stage, float px) {
    const SStageData& st = StageAry[stage];
    int n = 0;
    while (st.ppArea[n] != nullptr)
        ++n;
    CAreaProcessorLoop loopA, loopB;
    CAreaProcessorStraight lineA, lineB;
    const bool straight = st.eJctOperation == EJctOperation_Straight;
    CAreaProcessorBase* pa = straight ? static_cast<CAreaProcessorBase*>(&lineA) : &loopA;
    CAreaProcessorBase* pb = straight ? static_cast<CAreaProcessorBase*>(&lineB) : &loopB;
    loopA.Init(st.ppArea);
    loopB.Init(st.ppArea);
    lineA.Init(st.ppArea);
    lineB.Init(st.ppArea);
    float total = 0;
    for (int i = 0; i < n; ++i)
        total += st.ppArea[i]->fLength;
    // a closed loop is driven across its seam; an open list ends short of its end
    const float end = (!straight && Closes(st.ppArea, n)) ? total + 60000.0f : total - 30000.0f;

    CSlit a, b;
    a.Init(*pa);
    b.Init(*pb);
    // races start some way into their first area (the area before it is not on the route)
    const float start = 50000.0f;
    a.SetFirst(st.ppArea[0], start, 0.0f, px);
    b.SetFirst(st.ppArea[0], start, 0.0f, px);
    RunResult r;
    geo::CVector2 last = a.vPos;
    const float step = 4000.0f;
    for (float odo = start + step; odo < end; odo += step) {
        a.Consist(odo, px);
        b.Consist(a.vPos);
        const float d = (a.vPos - last).Length();
        EXPECT_GT(d, step * 0.75f) << st.pName << " odo " << odo << " in " << a.GetArea()->pName;
        EXPECT_LT(d, step * 1.25f) << st.pName << " odo " << odo << " in " << a.GetArea()->pName;
        EXPECT_EQ(a.GetArea(), b.GetArea()) << st.pName << " odo " << odo;
        r.maxOdoErr = std::max(r.maxOdoErr, std::fabs(b.fOdo - odo));
        r.maxPXErr = std::max(r.maxPXErr, std::fabs(b.fPX - px));
        EXPECT_NEAR(a.fPX, px, 1e-3f);
        last = a.vPos;
        ++r.steps;
        if (::testing::Test::HasFailure())
            break;
    }
    return r;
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
        for (float px : {-5000.0f, 0.0f, 5000.0f}) {
            const RunResult r = Drive(EStage(s), px);
            ASSERT_FALSE(::testing::Test::HasFailure()) << StageAry[s].pName << " px " << px;
            EXPECT_LE(r.maxOdoErr, 1.0f) << StageAry[s].pName << " px " << px;
            EXPECT_LE(r.maxPXErr, 1.0f) << StageAry[s].pName << " px " << px;
            worstOdo = std::max(worstOdo, r.maxOdoErr);
            worstPX = std::max(worstPX, r.maxPXErr);
        }
    }
    EXPECT_GT(stages, 250);
    RecordProperty("worst_odo_mm", std::to_string(worstOdo));
    RecordProperty("worst_px_mm", std::to_string(worstPX));
}
