#pragma once
// Drives along a stage's area list and checks each step of a moving course position: the
// world point moves by about the step, and a second position relocated from that point gives
// back the same area, distance and lateral offset.
#include "main/race/course/CSlit.h"
#include "main/race/course/StageData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace route {

struct StageRoute {
    // races start some way into their first area (the area before it is not on the route)
    static constexpr float kStart = 50000.0f;

    const Vorq::SStageData* st = nullptr;
    int n = 0;
    float total = 0;
    bool straight = false;
    bool closes = false;

    // a closed loop is driven across its seam; an open list ends short of its end
    float End() const { return (!straight && closes) ? total + 60000.0f : total - 30000.0f; }
};

inline StageRoute RouteOf(EStage stage) {
    StageRoute r;
    r.st = &Vorq::StageAry[stage];
    while (r.st->ppArea[r.n] != nullptr)
        r.total += r.st->ppArea[r.n++]->fLength;
    r.straight = r.st->eJctOperation == EJctOperation_Straight;
    const Vorq::SAreaData* last = r.st->ppArea[r.n - 1];
    r.closes = last->pNext[0] == r.st->ppArea[0] || last->pNext[1] == r.st->ppArea[0];
    return r;
}

class Follower {
public:
    Follower(const StageRoute& r, bool straightProc) : route(r) {
        loop.Init(r.st->ppArea);
        line.Init(r.st->ppArea);
        b.Init(straightProc ? static_cast<Vorq::CAreaProcessorBase&>(line) : loop);
    }
    Follower(const Follower&) = delete;
    Follower& operator=(const Follower&) = delete;

    void Start(const Vorq::CSlit& a, float px) {
        b.SetFirst(route.st->ppArea[0], StageRoute::kStart, 0.0f, px);
        last = a.vPos;
    }

    // false once a check has failed
    bool Step(const Vorq::CSlit& a, float odo, float px, float step) {
        b.Consist(a.vPos);
        const float d = (a.vPos - last).Length();
        const char* name = route.st->pName;
        EXPECT_GT(d, step * 0.75f) << name << " odo " << odo << " in " << a.GetArea()->pName;
        EXPECT_LT(d, step * 1.25f) << name << " odo " << odo << " in " << a.GetArea()->pName;
        EXPECT_EQ(a.GetArea(), b.GetArea()) << name << " odo " << odo;
        maxOdoErr = std::max(maxOdoErr, std::fabs(b.fOdo - odo));
        maxPXErr = std::max(maxPXErr, std::fabs(b.fPX - px));
        last = a.vPos;
        ++steps;
        return !::testing::Test::HasFailure();
    }

    float maxOdoErr = 0;
    float maxPXErr = 0;
    int steps = 0;

private:
    const StageRoute& route;
    Vorq::CAreaProcessorLoop loop;
    Vorq::CAreaProcessorStraight line;
    Vorq::CSlit b;
    geo::CVector2 last;
};

} // namespace route
