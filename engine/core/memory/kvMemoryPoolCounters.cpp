// The pools' process-wide counters: kept per thread while they change, folded into the
// static totals, and read together.

#include "engine/core/memory/kvMemoryPool.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <mutex>

namespace Zuz::Core {

// The folded process-wide counters, one counters record; the named statics refer to its fields.
kvPoolCounters kvMemoryPool::_globalCounters;
size_t& kvMemoryPool::_globalAllocated = _globalCounters.allocated;
size_t& kvMemoryPool::_globalFreed = _globalCounters.freed;
size_t& kvMemoryPool::_globalNetAllocated = _globalCounters.netAllocated;
size_t& kvMemoryPool::_globalNetAllocatedHigh = _globalCounters.netAllocatedHigh;
size_t& kvMemoryPool::_globalAllocatedWithOverhead = _globalCounters.allocatedWithOverhead;
size_t& kvMemoryPool::_globalFreedWithOverhead = _globalCounters.freedWithOverhead;
size_t& kvMemoryPool::_globalNetAllocatedWithOverhead = _globalCounters.netAllocatedWithOverhead;
size_t& kvMemoryPool::_globalNetAllocatedWithOverheadHigh = _globalCounters.netAllocatedWithOverheadHigh;
size_t& kvMemoryPool::_globalAllocationCount = _globalCounters.allocationCount;
size_t& kvMemoryPool::_globalFreeCount = _globalCounters.freeCount;
size_t& kvMemoryPool::_globalNetAllocationCount = _globalCounters.netAllocationCount;
size_t& kvMemoryPool::_globalNetAllocationCountHigh = _globalCounters.netAllocationCountHigh;

// Process-wide counters ---------------------------------------------------------------------------
//
// Every thread that counts keeps its changes in a record of its own and folds them into the
// static counters every kFoldInterval changes, at thread exit, and whenever it reads them. A
// reader adds the records of the other threads to what has been folded, so totals and net values
// are exact at any time. The high-water marks are raised at each fold from the folding thread's
// own peak: exact while one thread counts, and never above a value the net really reached.

namespace {

// Apart from every pool's own data, so that taking it does not disturb a pool's cache line.
alignas(64) kvPoolLock gGlobalStatisticsLock;

struct alignas(64) kvThreadCounters {
    // Changes since the last fold, written by the owning thread only; the net values are kept as
    // they go so that the peaks need no second look.
    std::atomic<size_t> allocated{0}, freed{0}, net{0}, allocatedWithOverhead{0}, freedWithOverhead{0},
        netWithOverhead{0}, allocations{0}, frees{0}, netCount{0};
    // The owning thread's highest net change since the last fold (the net values read as signed).
    ptrdiff_t peakNet = 0, peakNetWithOverhead = 0, peakCount = 0;
    unsigned untilFold = 0;
    kvThreadCounters* next = nullptr;
    kvThreadCounters* previous = nullptr;
};

constexpr unsigned kFoldInterval = 256;
kvThreadCounters* gThreadCounters = nullptr; // under gGlobalStatisticsLock
thread_local kvThreadCounters* tCounters = nullptr;

size_t load(const std::atomic<size_t>& v) {
    return v.load(std::memory_order_relaxed);
}
// Adds to a value only its thread writes; answers the new value.
size_t add(std::atomic<size_t>& v, size_t d) {
    const size_t n = load(v) + d;
    v.store(n, std::memory_order_relaxed);
    return n;
}

// Into the static counters; the caller holds the lock.
void foldLocked(kvThreadCounters& c) {
    auto raise = [](size_t& high, size_t net, ptrdiff_t peak) {
        if (peak > 0)
            high = std::max(high, net + size_t(peak));
    };
    raise(kvMemoryPool::_globalNetAllocatedHigh, kvMemoryPool::_globalNetAllocated, c.peakNet);
    raise(kvMemoryPool::_globalNetAllocatedWithOverheadHigh, kvMemoryPool::_globalNetAllocatedWithOverhead,
          c.peakNetWithOverhead);
    raise(kvMemoryPool::_globalNetAllocationCountHigh, kvMemoryPool::_globalNetAllocationCount, c.peakCount);
    kvMemoryPool::_globalAllocated += load(c.allocated);
    kvMemoryPool::_globalFreed += load(c.freed);
    kvMemoryPool::_globalNetAllocated += load(c.net);
    kvMemoryPool::_globalAllocatedWithOverhead += load(c.allocatedWithOverhead);
    kvMemoryPool::_globalFreedWithOverhead += load(c.freedWithOverhead);
    kvMemoryPool::_globalNetAllocatedWithOverhead += load(c.netWithOverhead);
    kvMemoryPool::_globalAllocationCount += load(c.allocations);
    kvMemoryPool::_globalFreeCount += load(c.frees);
    kvMemoryPool::_globalNetAllocationCount += load(c.netCount);
    for (std::atomic<size_t>* v :
         {&c.allocated, &c.freed, &c.net, &c.allocatedWithOverhead, &c.freedWithOverhead, &c.netWithOverhead,
          &c.allocations, &c.frees, &c.netCount})
        v->store(0, std::memory_order_relaxed);
    c.peakNet = c.peakNetWithOverhead = c.peakCount = 0;
    c.untilFold = kFoldInterval;
}

// Gives a finished thread's record back, its changes folded in.
struct kvThreadCountersOwner {
    ~kvThreadCountersOwner() {
        kvThreadCounters* c = tCounters;
        if (!c)
            return;
        {
            std::lock_guard<kvPoolLock> guard(gGlobalStatisticsLock);
            foldLocked(*c);
            if (c->previous)
                c->previous->next = c->next;
            else
                gThreadCounters = c->next;
            if (c->next)
                c->next->previous = c->previous;
        }
        tCounters = nullptr;
        c->~kvThreadCounters();
        std::free(c);
    }
};
thread_local kvThreadCountersOwner tCountersOwner;

[[gnu::noinline]] kvThreadCounters* threadCounters() {
    void* memory = std::aligned_alloc(alignof(kvThreadCounters), sizeof(kvThreadCounters));
    if (!memory)
        return nullptr;
    auto* c = new (memory) kvThreadCounters;
    c->untilFold = kFoldInterval;
    (void)&tCountersOwner; // registers the thread's exit step
    std::lock_guard<kvPoolLock> guard(gGlobalStatisticsLock);
    c->next = gThreadCounters;
    if (gThreadCounters)
        gThreadCounters->previous = c;
    gThreadCounters = c;
    tCounters = c;
    return c;
}

[[gnu::noinline, gnu::cold]] void fold(kvThreadCounters* c) {
    std::lock_guard<kvPoolLock> guard(gGlobalStatisticsLock);
    foldLocked(*c);
}

// The calling thread's record; without memory for one, a record of changes folded at once.
inline kvThreadCounters* ownCounters() {
    kvThreadCounters* c = tCounters;
    return c ? c : threadCounters();
}

// Without a record of its own a thread folds each change at once through this one.
kvThreadCounters gUnrecordedChanges;

void changeWithoutRecord(size_t size, size_t sizeWithOverhead, size_t allocations, size_t frees,
                         bool allocation) {
    std::lock_guard<kvPoolLock> guard(gGlobalStatisticsLock);
    kvThreadCounters& c = gUnrecordedChanges;
    if (allocation) {
        add(c.allocated, size);
        add(c.allocatedWithOverhead, sizeWithOverhead);
        c.peakNet = ptrdiff_t(add(c.net, size));
        c.peakNetWithOverhead = ptrdiff_t(add(c.netWithOverhead, sizeWithOverhead));
    } else {
        add(c.freed, size);
        add(c.freedWithOverhead, sizeWithOverhead);
        add(c.net, -size);
        add(c.netWithOverhead, -sizeWithOverhead);
    }
    add(c.allocations, allocations);
    add(c.frees, frees);
    c.peakCount = ptrdiff_t(add(c.netCount, allocations - frees));
    foldLocked(c);
}

inline void countFolded(kvThreadCounters* c) {
    if (--c->untilFold == 0) [[unlikely]]
        fold(c);
}

} // namespace

void kvFoldOwnPoolCounters() {
    if (kvThreadCounters* c = tCounters)
        fold(c);
}

kvPoolLock& kvMemoryPool::globalStatisticsLock() {
    return gGlobalStatisticsLock;
}

kvMemoryPool::GlobalCounters kvMemoryPool::getGlobalCounters() {
    kvFoldOwnPoolCounters();
    std::lock_guard<kvPoolLock> guard(gGlobalStatisticsLock);
    GlobalCounters g = _globalCounters;
    for (const kvThreadCounters* c = gThreadCounters; c; c = c->next) {
        g.allocated += load(c->allocated);
        g.freed += load(c->freed);
        g.netAllocated += load(c->net);
        g.allocatedWithOverhead += load(c->allocatedWithOverhead);
        g.freedWithOverhead += load(c->freedWithOverhead);
        g.netAllocatedWithOverhead += load(c->netWithOverhead);
        g.allocationCount += load(c->allocations);
        g.freeCount += load(c->frees);
        g.netAllocationCount += load(c->netCount);
    }
    g.netAllocatedHigh = std::max(g.netAllocatedHigh, g.netAllocated);
    g.netAllocatedWithOverheadHigh = std::max(g.netAllocatedWithOverheadHigh, g.netAllocatedWithOverhead);
    g.netAllocationCountHigh = std::max(g.netAllocationCountHigh, g.netAllocationCount);
    return g;
}

void kvMemoryPool::updateGlobalBlockCounts(size_t allocations, size_t frees) {
    kvThreadCounters* c = ownCounters();
    if (!c) [[unlikely]]
        return changeWithoutRecord(0, 0, allocations, frees, allocations != 0);
    add(c->allocations, allocations);
    add(c->frees, frees);
    const ptrdiff_t count = ptrdiff_t(add(c->netCount, allocations - frees));
    c->peakCount = std::max(c->peakCount, count);
    countFolded(c);
}

void kvMemoryPool::updateGlobalStatistics(size_t size, size_t sizeWithOverhead, bool allocation) {
    kvThreadCounters* c = ownCounters();
    if (!c) [[unlikely]]
        return changeWithoutRecord(size, sizeWithOverhead, allocation ? 1 : 0, allocation ? 0 : 1,
                                   allocation);
    if (allocation) {
        add(c->allocated, size);
        add(c->allocatedWithOverhead, sizeWithOverhead);
        add(c->allocations, 1);
        c->peakNet = std::max(c->peakNet, ptrdiff_t(add(c->net, size)));
        c->peakNetWithOverhead =
            std::max(c->peakNetWithOverhead, ptrdiff_t(add(c->netWithOverhead, sizeWithOverhead)));
        c->peakCount = std::max(c->peakCount, ptrdiff_t(add(c->netCount, 1)));
    } else {
        add(c->freed, size);
        add(c->freedWithOverhead, sizeWithOverhead);
        add(c->frees, 1);
        add(c->net, -size);
        add(c->netWithOverhead, -sizeWithOverhead);
        add(c->netCount, size_t(-1));
    }
    countFolded(c);
}

void kvMemoryPool::copyLocalStatisticsFrom(const kvMemoryPool& o) {
    _counters = o._counters;
    _updateStatistics = o._updateStatistics;
    _updateGlobalStatistics = o._updateGlobalStatistics;
}

} // namespace Zuz::Core
