#pragma once

// A snapshot of pool statistics: one pool's counters and sizes, a sum over several pools, or the
// process-wide counters. Counters and addresses are 64-bit, as the pools keep them.

#include "engine/core/base/kvMemoryTypes.h"
#include "engine/core/object/kvInfo.h"
#include "engine/core/object/kvObjectList.h"

#include <cstdint>

namespace Zuz::Core {

class kvMemoryPoolStatisticsInfo : public kvInfo {
    KV_DECLARE_CLASS(kvMemoryPoolStatisticsInfo)

public:
    // Prepares the snapshot for summing: counters and sizes 0, the address range empty. This is
    // not the object's clean hook: the engine cleans objects before it copies, prints or writes
    // them, and a snapshot must survive that.
    void resetForSumming();
    void dump() const;

    uint64_t _allocated = 0;
    uint64_t _freed = 0;
    uint64_t _netAllocated = 0;
    uint64_t _netAllocatedHigh = 0;
    uint64_t _allocatedWithOverhead = 0;
    uint64_t _freedWithOverhead = 0;
    uint64_t _netAllocatedWithOverhead = 0;
    uint64_t _netAllocatedWithOverheadHigh = 0;
    uint64_t _allocationCount = 0;
    uint64_t _freeCount = 0;
    uint64_t _netAllocationCount = 0;
    uint64_t _netAllocationCountHigh = 0;
    uint64_t _fixedSize = 0;
    uint64_t _dynamicSize = 0;
    uint64_t _maxSize = 0;
    uint64_t _preSize = 0;
    uint64_t _minimumIncrement = 0;
    uint64_t _lowMemory = 0;
    uint64_t _highMemory = 0;
    bool _updateStatistics = true;
    KV_FIELD_HANDLES(_allocated, _freed, _netAllocated, _netAllocatedHigh, _allocatedWithOverhead,
                     _freedWithOverhead, _netAllocatedWithOverhead, _netAllocatedWithOverheadHigh,
                     _allocationCount, _freeCount, _netAllocationCount, _netAllocationCountHigh, _fixedSize,
                     _dynamicSize, _maxSize, _preSize, _minimumIncrement, _lowMemory, _highMemory,
                     _updateStatistics)
};

// A list of snapshots (a registered object list).
KV_OBJECT_LIST_CLASS(kvMemoryPoolStatisticsInfoList, kvMemoryPoolStatisticsInfo)

// Registers the snapshot classes with the class registry (once it can be used).
void kvMemoryPoolStatisticsArkRegister();

// One pool's statistics under a heading; a null pool prints every pool.
void kvDisplayMemoryPoolStatistics(const char* title, kvMemoryPool* pool);
void kvDisplayMemoryPoolStatisticsSummary(const char* title, kvMemoryPool* pool);

} // namespace Zuz::Core
