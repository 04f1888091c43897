// The pools' process-wide counters: kept per thread while they change, folded into the
// static totals, and read together.

#include "engine/core/object/kvMemoryPool.h"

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
// Every thread that counts keeps its changes in a record of its own (kvMemoryPoolCounters.h) and
// folds them into the static counters every kFoldInterval changes, at thread exit, and whenever
// it reads them. The high-water marks are raised at each fold from the folding thread's own peak:
// exact while one thread counts, and never above a value the net really reached.

constinit thread_local kvThreadPoolCounters* tPoolCounters = nullptr;

namespace {

// Apart from every pool's own data, so that taking it does not disturb a pool's cache line.
alignas(64) kvPoolLock gGlobalStatisticsLock;

kvThreadPoolCounters* gThreadCounters = nullptr; // under gGlobalStatisticsLock

using Record = kvThreadPoolCounters;

// Into the static counters; the caller holds the lock.
void foldLocked(Record& c) {
    auto raise = [](size_t& high, size_t net, ptrdiff_t peak) {
        if (peak > 0)
            high = std::max(high, net + size_t(peak));
    };
    raise(kvMemoryPool::_globalNetAllocatedHigh, kvMemoryPool::_globalNetAllocated, c.peakNet);
    raise(kvMemoryPool::_globalNetAllocatedWithOverheadHigh, kvMemoryPool::_globalNetAllocatedWithOverhead,
          c.peakNetWithOverhead);
    raise(kvMemoryPool::_globalNetAllocationCountHigh, kvMemoryPool::_globalNetAllocationCount, c.peakCount);
    kvMemoryPool::_globalAllocated += Record::get(c.allocated);
    kvMemoryPool::_globalFreed += Record::get(c.freed);
    kvMemoryPool::_globalNetAllocated += c.net();
    kvMemoryPool::_globalAllocatedWithOverhead += Record::get(c.allocatedWithOverhead);
    kvMemoryPool::_globalFreedWithOverhead += Record::get(c.freedWithOverhead);
    kvMemoryPool::_globalNetAllocatedWithOverhead += c.netWithOverhead();
    kvMemoryPool::_globalAllocationCount += Record::get(c.allocations);
    kvMemoryPool::_globalFreeCount += Record::get(c.frees);
    kvMemoryPool::_globalNetAllocationCount += c.netCount();
    for (std::atomic<size_t>* v :
         {&c.allocated, &c.freed, &c.allocatedWithOverhead, &c.freedWithOverhead, &c.allocations, &c.frees})
        v->store(0, std::memory_order_relaxed);
    c.peakNet = c.peakNetWithOverhead = c.peakCount = 0;
    c.untilFold = Record::kFoldInterval;
}

// Gives a finished thread's record back, its changes folded in.
struct kvThreadCountersOwner {
    ~kvThreadCountersOwner() {
        Record* c = tPoolCounters;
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
        tPoolCounters = nullptr;
        c->~Record();
        std::free(c);
    }
};
thread_local kvThreadCountersOwner tCountersOwner;

Record* newThreadCounters() {
    void* memory = std::aligned_alloc(alignof(Record), sizeof(Record));
    if (!memory)
        return nullptr;
    auto* c = new (memory) Record;
    (void)&tCountersOwner; // registers the thread's exit step
    std::lock_guard<kvPoolLock> guard(gGlobalStatisticsLock);
    c->next = gThreadCounters;
    if (gThreadCounters)
        gThreadCounters->previous = c;
    gThreadCounters = c;
    tPoolCounters = c;
    return c;
}

Record* ownRecord() {
    return tPoolCounters ? tPoolCounters : newThreadCounters();
}

// Without a record of its own a thread folds each change at once through this one.
Record gUnrecordedChanges;

template <class Change> void changeWithoutRecord(Change&& change) {
    std::lock_guard<kvPoolLock> guard(gGlobalStatisticsLock);
    change(gUnrecordedChanges);
    foldLocked(gUnrecordedChanges);
}

} // namespace

void kvFoldThreadPoolCounters(kvThreadPoolCounters* c) {
    std::lock_guard<kvPoolLock> guard(gGlobalStatisticsLock);
    foldLocked(*c);
}

namespace {

// Applies one change to the calling thread's record (made on its first change; without memory for
// one, the change goes to the totals at once), folding the record in when it has counted enough.
template <class Change> void changeOwnRecord(Change change) {
    Record* c = ownRecord();
    if (!c) [[unlikely]]
        return changeWithoutRecord(change);
    change(*c);
    if (c->counted())
        kvFoldThreadPoolCounters(c);
}

} // namespace

void kvCountFirstPoolChange(size_t size, size_t sizeWithOverhead, bool allocation) {
    changeOwnRecord([&](Record& c) {
        if (allocation)
            c.countAllocation(size, sizeWithOverhead);
        else
            c.countFree(size, sizeWithOverhead);
    });
}

void kvMemoryPool::updateGlobalBlockCounts(size_t allocations, size_t frees) {
    changeOwnRecord([&](Record& c) { c.countBlocks(allocations, frees); });
}

void kvFoldOwnPoolCounters() {
    if (Record* c = tPoolCounters)
        kvFoldThreadPoolCounters(c);
}

kvPoolLock& kvMemoryPool::globalStatisticsLock() {
    return gGlobalStatisticsLock;
}

kvMemoryPool::GlobalCounters kvMemoryPool::getGlobalCounters() {
    kvFoldOwnPoolCounters();
    std::lock_guard<kvPoolLock> guard(gGlobalStatisticsLock);
    GlobalCounters g = _globalCounters;
    for (const Record* c = gThreadCounters; c; c = c->next) {
        g.allocated += Record::get(c->allocated);
        g.freed += Record::get(c->freed);
        g.netAllocated += c->net();
        g.allocatedWithOverhead += Record::get(c->allocatedWithOverhead);
        g.freedWithOverhead += Record::get(c->freedWithOverhead);
        g.netAllocatedWithOverhead += c->netWithOverhead();
        g.allocationCount += Record::get(c->allocations);
        g.freeCount += Record::get(c->frees);
        g.netAllocationCount += c->netCount();
    }
    g.netAllocatedHigh = std::max(g.netAllocatedHigh, g.netAllocated);
    g.netAllocatedWithOverheadHigh = std::max(g.netAllocatedWithOverheadHigh, g.netAllocatedWithOverhead);
    g.netAllocationCountHigh = std::max(g.netAllocationCountHigh, g.netAllocationCount);
    return g;
}

void kvMemoryPool::copyLocalStatisticsFrom(const kvMemoryPool& o) {
    _counters = o._counters;
    _updateStatistics = o._updateStatistics;
    _updateGlobalStatistics = o._updateGlobalStatistics;
}

} // namespace Zuz::Core
