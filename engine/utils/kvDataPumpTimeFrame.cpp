#include "engine/utils/kvDataPumpTimeFrame.h"

namespace Zuz::Utils {

namespace {

// Wrapping arithmetic: times come from files and timers, and signed overflow must not be undefined.
long long sub(long long a, long long b) {
    return static_cast<long long>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}
long long add(long long a, long long b) {
    return static_cast<long long>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

long long wrapInto(long long start, long long period, long long time) {
    if (period <= 0)
        return start;
    long long r = sub(time, start) % period;
    if (r < 0)
        r += period;
    return add(start, r);
}

// Index of the last key at or before local (0 when local precedes every key); exact when equal.
int findKey(const int64_t* keys, int count, long long local, bool& exact) {
    int lo = 0, hi = count - 1;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (keys[mid] == local) {
            exact = true;
            return mid;
        }
        if (keys[mid] < local)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    if (hi < 0)
        hi = 0;
    exact = keys[hi] == local;
    if (exact)
        return hi;
    if (local < keys[hi] && hi > 0)
        return hi - 1;
    return hi;
}

} // namespace

bool kvComputeTimeFrame(const int64_t* keys, int count, long long start, long long duration, int mode,
                        long long time, kvDataPumpTimeFrame& frame) {
    bool backward = false;
    switch (mode) {
    case TIME_MODE_CLAMP:
        frame.local = time < start ? start : time > duration ? duration : time;
        break;
    case TIME_MODE_LOOP:
        frame.local = wrapInto(start, sub(duration, start), time);
        break;
    case TIME_MODE_BOUNCE: {
        const long long period = sub(duration, start);
        if (period <= 0) {
            frame.local = start;
            break;
        }
        const long long diff = sub(time, start);
        const uint64_t x = diff < 0 ? 0 - static_cast<uint64_t>(diff) : static_cast<uint64_t>(diff);
        const uint64_t q = x / static_cast<uint64_t>(period);
        const long long r = static_cast<long long>(x % static_cast<uint64_t>(period));
        backward = q % 2 == 1;
        frame.local = add(start, backward ? period - r : r);
        break;
    }
    default:
        frame.local = wrapInto(start, add(sub(duration, start), 1), time);
        break;
    }
    if (!keys || count <= 0 || mode < TIME_MODE_REPEAT || mode > TIME_MODE_LOOP)
        return false;

    bool exact = false;
    const int i0 = findKey(keys, count, frame.local, exact);
    frame.i0 = i0;
    frame.t0 = keys[i0];
    const bool hasNext = i0 + 1 < count;
    switch (mode) {
    case TIME_MODE_REPEAT:
        frame.i1 = exact ? i0 : (i0 + 1) % count;
        frame.t1 = keys[frame.i1];
        break;
    case TIME_MODE_CLAMP:
        frame.i1 = hasNext ? i0 + 1 : i0;
        frame.t1 = keys[frame.i1];
        break;
    case TIME_MODE_BOUNCE:
        if (exact) {
            frame.i1 = i0;
            frame.t1 = frame.t0;
        } else if (!backward) {
            // A single key has no neighbour on the forward pass: it stays on itself.
            frame.i1 = hasNext ? i0 + 1 : (i0 > 0 ? i0 - 1 : i0);
            frame.t1 = keys[frame.i1];
        } else if (hasNext) {
            frame.i1 = i0 + 1;
            frame.t1 = keys[frame.i1];
        } else {
            frame.i1 = i0;
            frame.t1 = duration;
        }
        break;
    case TIME_MODE_LOOP:
        if (exact) {
            frame.i1 = i0;
            frame.t1 = frame.t0;
        } else if (i0 < count - 1) {
            frame.i1 = i0 + 1;
            frame.t1 = keys[frame.i1];
        } else {
            frame.i1 = 0;
            frame.t1 = duration;
        }
        break;
    }
    return true;
}

} // namespace Zuz::Utils
