#pragma once

#include <pthread.h>

namespace Zuz::Core {

// Keeps the calling thread from being stopped for the length of a scope. An
// engine lock taken inside such a scope cannot be left taken by a stop that
// takes effect at a cancellation point while it is held (a wait for a second
// lock, a sleep, a report's write); a stop asked for meanwhile takes effect at
// the thread's next cancellation point after the scope.
class kvStopDeferral {
public:
    kvStopDeferral() { pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &_previous); }
    ~kvStopDeferral() {
        int ignored;
        pthread_setcancelstate(_previous, &ignored);
    }
    kvStopDeferral(const kvStopDeferral&) = delete;
    kvStopDeferral& operator=(const kvStopDeferral&) = delete;

private:
    int _previous = PTHREAD_CANCEL_ENABLE;
};

} // namespace Zuz::Core
