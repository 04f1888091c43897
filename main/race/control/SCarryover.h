#pragma once

#include "main/race/course/CSlit.h"

#include <string>

namespace Vorq {

// Where a suspended story race is carried over: ARCADE_CARRYOVER_FILE, by default
// /tmp/VorqCarryover.txt.
std::string CarryoverPath();

// A suspended story race: stage, distances, times, view and the cars' course points.
struct SCarryover {
    EStage eStage;
    float TravelDist; // mm since the race start
    float RemainDist; // mm to the goal
    float RestTime;   // s
    float TotalTime;  // s
    int32_t eView;    // 0 or 1
    bool bExistAry[4];
    SFirstPoint FirstPointAry[4];
    float fSpeedAry[4]; // mm/s

    void SetDefault();
    // Written through a temporary file in the same folder, so a cut leaves the old or the new file.
    bool Save(const char* path) const;
    // True only when the file opened and every line held sound values; otherwise the record
    // is left as it was.
    bool Load(const char* path);
};

} // namespace Vorq
