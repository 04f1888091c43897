#include "engine/core/base/kvPlainLock.h"

#include <sched.h>

namespace Zuz::Core {

void kvPlainLock::lockContended() {
    _waits.fetch_add(1, std::memory_order_relaxed);
    // Held for a few hundred instructions at most: spin, then yield a little, and sleep only when
    // the holder takes long (a heap check, a holder that lost its processor).
    for (int spins = 0; spins < 64; ++spins) {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
        if (_state.load(std::memory_order_relaxed) == kFree && try_lock())
            return;
    }
    for (int yields = 0; yields < 16; ++yields) {
        sched_yield();
        if (_state.load(std::memory_order_relaxed) == kFree && try_lock())
            return;
    }
    // From here on the lock word says a sleeper may be waiting, so the holder wakes one on its give
    // back. Taking the lock in this state keeps the mark: others may still sleep on it.
    while (_state.exchange(kHeldWithSleepers, std::memory_order_acquire) != kFree)
        _state.wait(kHeldWithSleepers, std::memory_order_relaxed);
}

} // namespace Zuz::Core
