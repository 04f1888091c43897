#pragma once

// The pools' process-wide counters as each thread keeps them while they change. A thread that
// counts has a record of its own, written by that thread only and without any lock or locked
// instruction; it is folded into the process-wide totals every kFoldInterval changes, at thread
// exit and whenever the thread reads the totals. A reader adds the other threads' records to what
// has been folded, so totals and net values are exact at any time. The running values are atomics
// only so that those readers may look at them: their loads and stores are plain moves.

#include <atomic>
#include <cstddef>

namespace Zuz::Core {

struct alignas(64) kvThreadPoolCounters {
    // A fold takes the process-wide lock and writes the shared totals, whose cache lines then move
    // between the threads that count: seldom enough that threads on pools of their own do not
    // slow each other. Readers sum the records, so the interval changes no value they see.
    static constexpr unsigned kFoldInterval = 4096;

    // Changes since the last fold; the net values are the allocated ones less the freed ones.
    std::atomic<size_t> allocated{0}, freed{0}, allocatedWithOverhead{0}, freedWithOverhead{0},
        allocations{0}, frees{0};
    // The highest net changes since the last fold (read as signed: a thread may free more than it
    // allocated).
    ptrdiff_t peakNet = 0, peakNetWithOverhead = 0, peakCount = 0;
    unsigned untilFold = kFoldInterval;
    // The list of every thread's record (under the process-wide statistics lock).
    kvThreadPoolCounters* next = nullptr;
    kvThreadPoolCounters* previous = nullptr;

    static size_t get(const std::atomic<size_t>& v) { return v.load(std::memory_order_relaxed); }
    // Adds to a value only the owning thread writes; answers the new value.
    static size_t add(std::atomic<size_t>& v, size_t d) {
        const size_t n = get(v) + d;
        v.store(n, std::memory_order_relaxed);
        return n;
    }
    size_t net() const { return get(allocated) - get(freed); }
    size_t netWithOverhead() const { return get(allocatedWithOverhead) - get(freedWithOverhead); }
    size_t netCount() const { return get(allocations) - get(frees); }

    void countAllocation(size_t size, size_t sizeWithOverhead) {
        const size_t a = add(allocated, size), aw = add(allocatedWithOverhead, sizeWithOverhead),
                     n = add(allocations, 1);
        raise(peakNet, ptrdiff_t(a - get(freed)));
        raise(peakNetWithOverhead, ptrdiff_t(aw - get(freedWithOverhead)));
        raise(peakCount, ptrdiff_t(n - get(frees)));
    }
    void countFree(size_t size, size_t sizeWithOverhead) {
        add(freed, size);
        add(freedWithOverhead, sizeWithOverhead);
        add(frees, 1);
    }
    // Block counts only (gang members).
    void countBlocks(size_t allocationCount, size_t freeCount) {
        add(frees, freeCount);
        const size_t n = add(allocations, allocationCount);
        raise(peakCount, ptrdiff_t(n - get(frees)));
    }
    // New peaks are rare once the thread runs steadily: a seldom taken branch, no store.
    static void raise(ptrdiff_t& peak, ptrdiff_t value) {
        if (value > peak) [[unlikely]]
            peak = value;
    }
    // True when the record is due to be folded.
    bool counted() { return --untilFold == 0; }
};

// The calling thread's record, null until its first count.
extern constinit thread_local kvThreadPoolCounters* tPoolCounters;

// Into the process-wide totals (a record that counted kFoldInterval changes).
[[gnu::cold]] void kvFoldThreadPoolCounters(kvThreadPoolCounters* record);
// A thread's first change of a block: makes the thread's record and counts the change there
// (without memory for one, the change goes into the totals at once).
[[gnu::cold]] void kvCountFirstPoolChange(size_t size, size_t sizeWithOverhead, bool allocation);

} // namespace Zuz::Core
