#pragma once

// A plain mutual-exclusion lock for short sections on allocation paths. Taking and giving it back
// without contention is one atomic operation each; a taker that finds it held spins briefly, then
// sleeps on the lock word (a futex on Linux) until the holder gives it back. The holder wakes a
// sleeper only when one has announced itself, so an uncontended give-back is never a system call.
// Each time a taker found the lock held counts as one wait (waitCount), for the pools' reports.
// Knows no engine type.
//
// Each lock has a cache line of its own: locks made one after another (the pools' own locks) would
// otherwise share one, and threads taking different locks would take the line from each other on
// every operation.
//
// While the process has a single thread, taking and giving back read and write the lock word
// without a locked instruction: no other thread can look at it. The C library clears its
// single-thread flag before a second thread starts, and both steps read the flag afresh, so a
// thread created while the lock is held finds it held, and the holder's give-back then takes the
// atomic form that wakes a sleeper.

#include <atomic>
#include <cstdint>

#include "engine/core/base/kvSingleThread.h"

namespace Zuz::Core {

class alignas(64) kvPlainLock {
public:
    kvPlainLock() = default;
    kvPlainLock(const kvPlainLock&) = delete;
    kvPlainLock& operator=(const kvPlainLock&) = delete;

    void lock() {
        if (kvProcessIsSingleThreaded() && _state.load(std::memory_order_relaxed) == kFree) [[likely]] {
            _state.store(kHeld, std::memory_order_relaxed);
            return;
        }
        uint32_t expected = kFree;
        if (!_state.compare_exchange_strong(expected, kHeld, std::memory_order_acquire,
                                            std::memory_order_relaxed)) [[unlikely]]
            lockContended();
    }
    bool try_lock() {
        uint32_t expected = kFree;
        return _state.compare_exchange_strong(expected, kHeld, std::memory_order_acquire,
                                              std::memory_order_relaxed);
    }
    void unlock() {
        if (kvProcessIsSingleThreaded() && _state.load(std::memory_order_relaxed) == kHeld) [[likely]] {
            _state.store(kFree, std::memory_order_relaxed);
            return;
        }
        if (_state.exchange(kFree, std::memory_order_release) == kHeldWithSleepers) [[unlikely]]
            _state.notify_one();
    }
    bool isHeld() const { return _state.load(std::memory_order_relaxed) != kFree; }
    // How often a taker had to wait for another holder, since the lock was made.
    uint64_t waitCount() const { return _waits.load(std::memory_order_relaxed); }

private:
    enum : uint32_t { kFree = 0, kHeld = 1, kHeldWithSleepers = 2 };
    void lockContended();

    std::atomic<uint32_t> _state{kFree};
    std::atomic<uint64_t> _waits{0};
};

} // namespace Zuz::Core
