#pragma once

#include "main/race/course/SAreaData.h"

#include <cstdio>

namespace Vorq {

class CSlit;

// Records key points of a speed table from a drive: a line whenever the driven speed has
// moved on by more than a step since the last key, at most one per 20 m.
class CSpeedKeyer {
public:
    static bool FileOpen(const char* path);
    static void FileClose();
    static float GetSpeedStep(float speed, ECourse course);
    static void Sampling(const CSlit& pos, float speed);

    static FILE* fp;
    static ECourse eCourse;
    static EAreaId eAreaId_;
    static float fAZ_;
    static float fAbsSpeed_;
};

} // namespace Vorq
