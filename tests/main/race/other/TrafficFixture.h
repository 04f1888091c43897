#pragma once

#include "main/race/course/CAreaProcessor.h"
#include "tests/main/race/course/CourseFixture.h"

#include <memory>
#include <vector>

namespace traffictest {

// Two straight areas of `length` mm each, one after the other, with flat speed cells,
// four lanes and the given seeds in the first area.
struct TwoAreas {
    fixture::Tables t1, t2;
    Vorq::SAreaData a1, a2;
    Vorq::SAreaData* list[3] = {&a1, &a2, nullptr};
    Vorq::CAreaProcessorStraight proc;

    explicit TwoAreas(float length = 2000000.0f, float speed = 20000.0f, std::vector<SOtherSeed> seeds = {}) {
        for (fixture::Tables* t : {&t1, &t2}) {
            const int n = int(length / 10000.0f);
            t->sec = fixture::Straight(n, 10000.0f, t == &t1 ? 0.0 : length);
            t->speed = {{0, 0, {speed, speed, speed, speed, speed, speed}},
                        {length - 1000.0f, 0, {speed, speed, speed, speed, speed, speed}}};
            t->lane = {{0, 0, 3, 0, {-5400, -1800, 1800, 5400}},
                       {length - 1000.0f, 0, 3, 0, {-5400, -1800, 1800, 5400}}};
        }
        t1.other = std::move(seeds);
        fixture::Bind(a1, t1);
        fixture::Bind(a2, t2);
        a1.pName = "First";
        a2.pName = "Second";
        a1.pNext[0] = &a2;
        a2.pPrev[0] = &a1;
        proc.Init(list);
    }

    Vorq::SAreaProcessorInfo Start() {
        Vorq::SAreaProcessorInfo info;
        proc.GetFirstInfo(&info, &a1, 0.0f);
        return info;
    }
};

} // namespace traffictest
