#pragma once
// Shared by the speed keyer and the speed sampler.
#include "main/race/course/SAreaData.h"

#include <cstdio>

namespace Vorq::speedsample {

// the open file, else path opened for appending; writes header; null when nothing is open
FILE* Open(FILE* current, const char* path, const char* header);
void Close(FILE*& fp);
const char* Name(EAreaId area);
int Kmh(float speed);

} // namespace Vorq::speedsample
