#pragma once

#include "main/race/course/SAreaData.h"

#include <cstdio>

namespace Vorq {

class CSlit;

// Records the driven speed at every speed-cell key of the course, to refill a speed column.
class CSpeedSampler {
public:
    static bool FileOpen(const char* path);
    static void FileClose();
    static void Sampling(const CSlit& pos, float speed);

    static FILE* fp;
    static EAreaId eAreaId_;
    static float fAZ_;
};

} // namespace Vorq
