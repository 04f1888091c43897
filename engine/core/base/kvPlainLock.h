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

#include <atomic>
#include <cstdint>

namespace Zuz::Core {

class alignas(64) kvPlainLock {
public:
    kvPlainLock() = default;
    kvPlainLock(const kvPlainLock&) = delete;
    kvPlainLock& operator=(const kvPlainLock&) = delete;

    void lock() {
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
