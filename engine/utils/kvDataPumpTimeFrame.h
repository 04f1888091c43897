#pragma once

#include <cstdint>

namespace Zuz::Utils {

// TIME_MODE of the data pump sources.
enum kvDataPumpTimeMode {
    TIME_MODE_REPEAT = 0,
    TIME_MODE_CLAMP = 1,
    TIME_MODE_BOUNCE = 2,
    TIME_MODE_LOOP = 3
};

// The local time of a key-framed source and the two keys around it.
struct kvDataPumpTimeFrame {
    long long local = 0;
    int i0 = 0;
    long long t0 = 0;
    int i1 = 0;
    long long t1 = 0;
};

// Maps time into the range start..duration by the mode and finds the keys around it. Returns false,
// with only frame.local written, when there are no keys or the mode is unknown. A range without
// length maps every time to start instead of dividing by zero.
bool kvComputeTimeFrame(const int64_t* keys, int count, long long start, long long duration, int mode,
                        long long time, kvDataPumpTimeFrame& frame);

} // namespace Zuz::Utils
