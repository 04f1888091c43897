#include "engine/core/object/kvMemoryPoolStatisticsInfo.h"

#include "engine/core/base/kvMemoryReport.h"
#include "engine/core/object/kvAliasMemoryPool.h"
#include "engine/core/object/kvClassRegistry.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMemoryPool.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvScalarMetaField.h"

#include <vector>

namespace Zuz::Core {

KV_IMPLEMENT_CLASS(kvMemoryPoolStatisticsInfo, kvInfo)
KV_FIELDS(kvMemoryPoolStatisticsInfo)
KV_FIELD(_allocated, kvUnsignedLongMetaField);
KV_FIELD(_freed, kvUnsignedLongMetaField);
KV_FIELD(_netAllocated, kvUnsignedLongMetaField);
KV_FIELD(_netAllocatedHigh, kvUnsignedLongMetaField);
KV_FIELD(_allocatedWithOverhead, kvUnsignedLongMetaField);
KV_FIELD(_freedWithOverhead, kvUnsignedLongMetaField);
KV_FIELD(_netAllocatedWithOverhead, kvUnsignedLongMetaField);
KV_FIELD(_netAllocatedWithOverheadHigh, kvUnsignedLongMetaField);
KV_FIELD(_allocationCount, kvUnsignedLongMetaField);
KV_FIELD(_freeCount, kvUnsignedLongMetaField);
KV_FIELD(_netAllocationCount, kvUnsignedLongMetaField);
KV_FIELD(_netAllocationCountHigh, kvUnsignedLongMetaField);
KV_FIELD(_fixedSize, kvUnsignedLongMetaField);
KV_FIELD(_dynamicSize, kvUnsignedLongMetaField);
KV_FIELD(_maxSize, kvUnsignedLongMetaField);
KV_FIELD(_preSize, kvUnsignedLongMetaField);
KV_FIELD(_minimumIncrement, kvUnsignedLongMetaField);
KV_FIELD(_lowMemory, kvUnsignedLongMetaField);
KV_FIELD(_highMemory, kvUnsignedLongMetaField);
KV_FIELD(_updateStatistics, kvBoolMetaField)->setDefault(true);
KV_FIELDS_END

KV_IMPLEMENT_OBJECT_LIST(kvMemoryPoolStatisticsInfoList, kvObjectList, kvMemoryPoolStatisticsInfo)

void kvMemoryPoolStatisticsArkRegister() {
    if (!kvClassRegistry::isUp())
        return;
    kvMemoryPoolStatisticsInfoList::arkRegister();
    kvMemoryPoolStatisticsInfo::arkRegister();
}

void kvMemoryPoolStatisticsInfo::resetForSumming() {
    _allocated = _freed = _netAllocated = _netAllocatedHigh = 0;
    _allocatedWithOverhead = _freedWithOverhead = _netAllocatedWithOverhead = _netAllocatedWithOverheadHigh =
        0;
    _allocationCount = _freeCount = _netAllocationCount = _netAllocationCountHigh = 0;
    _fixedSize = _dynamicSize = _maxSize = _preSize = _minimumIncrement = 0;
    _lowMemory = ~uint64_t(0);
    _highMemory = 0;
    _updateStatistics = false;
}

void kvMemoryPoolStatisticsInfo::dump() const {
    using ull = unsigned long long;
    kvMemoryOutput("kvMemoryPoolStatisticsInfo:    %s\n", getName() ? getName() : "");
    kvMemoryOutput("_allocated:                    %llu\n", ull(_allocated));
    kvMemoryOutput("_netAllocated:                 %llu\n", ull(_netAllocated));
    kvMemoryOutput("_netAllocatedHigh:             %llu\n", ull(_netAllocatedHigh));
    kvMemoryOutput("_allocatedWithOverhead:        %llu\n", ull(_allocatedWithOverhead));
    kvMemoryOutput("_netAllocatedWithOverhead:     %llu\n", ull(_netAllocatedWithOverhead));
    kvMemoryOutput("_netAllocatedWithOverheadHigh: %llu\n", ull(_netAllocatedWithOverheadHigh));
    kvMemoryOutput("_allocationCount:              %llu\n", ull(_allocationCount));
    kvMemoryOutput("_netAllocationCount:           %llu\n", ull(_netAllocationCount));
    kvMemoryOutput("_netAllocationCountHigh:       %llu\n", ull(_netAllocationCountHigh));
    kvMemoryOutput("_freed:                        %llu\n", ull(_freed));
    kvMemoryOutput("_freedWithOverhead:            %llu\n", ull(_freedWithOverhead));
    kvMemoryOutput("_freeCount:                    %llu\n", ull(_freeCount));
    kvMemoryOutput("_updateStatistics:             %d\n", _updateStatistics ? 1 : 0);
    kvMemoryOutput("_fixedSize:                    %llu\n", ull(_fixedSize));
    kvMemoryOutput("_dynamicSize:                  %llu\n", ull(_dynamicSize));
    kvMemoryOutput("_maxSize:                      %llu\n", ull(_maxSize));
    kvMemoryOutput("_preSize:                      %llu\n", ull(_preSize));
    kvMemoryOutput("_minimumIncrement:             %llu\n", ull(_minimumIncrement));
    kvMemoryOutput("_lowMemory:                    0x%08llx\n", ull(_lowMemory));
    kvMemoryOutput("_highMemory:                   0x%08llx\n", ull(_highMemory));
}

bool kvCoreObjectListExists() {
    return kvClassRegistry::isUp() && kvClassRegistry::current()->_registry;
}

// Snapshots ----------------------------------------------------------------------------------------

kvResult kvMemoryPool::getLocalMemoryPoolStatisticsInfo(kvMemoryPoolStatisticsInfo* info) {
    if (!info)
        return kFailure;
    info->_allocated = _counters.allocated;
    info->_freed = _counters.freed;
    info->_netAllocated = _counters.netAllocated;
    info->_netAllocatedHigh = _counters.netAllocatedHigh;
    info->_allocatedWithOverhead = _counters.allocatedWithOverhead;
    info->_freedWithOverhead = _counters.freedWithOverhead;
    info->_netAllocatedWithOverhead = _counters.netAllocatedWithOverhead;
    info->_netAllocatedWithOverheadHigh = _counters.netAllocatedWithOverheadHigh;
    info->_allocationCount = _counters.allocationCount;
    info->_freeCount = _counters.freeCount;
    info->_netAllocationCount = _counters.netAllocationCount;
    info->_netAllocationCountHigh = _counters.netAllocationCountHigh;
    info->_updateStatistics = _updateStatistics;
    info->_fixedSize = _fixedSize;
    info->_dynamicSize = _dynamicSize;
    info->_maxSize = _maxSize;
    info->_preSize = _preSize;
    info->_minimumIncrement = _minimumIncrement;
    info->_lowMemory = _lowMemory;
    info->_highMemory = _highMemory;
    return kSuccess;
}

kvResult kvMemoryPool::getLocalMemoryPoolStatisticsInfoAdd(kvMemoryPoolStatisticsInfo* info) {
    if (!info)
        return kFailure;
    info->_allocated += _counters.allocated;
    info->_freed += _counters.freed;
    info->_netAllocated += _counters.netAllocated;
    info->_netAllocatedHigh += _counters.netAllocatedHigh;
    info->_allocatedWithOverhead += _counters.allocatedWithOverhead;
    info->_freedWithOverhead += _counters.freedWithOverhead;
    info->_netAllocatedWithOverhead += _counters.netAllocatedWithOverhead;
    info->_netAllocatedWithOverheadHigh += _counters.netAllocatedWithOverheadHigh;
    info->_allocationCount += _counters.allocationCount;
    info->_freeCount += _counters.freeCount;
    info->_netAllocationCount += _counters.netAllocationCount;
    info->_netAllocationCountHigh += _counters.netAllocationCountHigh;
    info->_updateStatistics = info->_updateStatistics || _updateStatistics;
    info->_fixedSize += _fixedSize;
    info->_dynamicSize += _dynamicSize;
    info->_preSize += _preSize;
    if (_maxSize != MAX_SIZE)
        info->_maxSize += _maxSize;
    if (_lowMemory < info->_lowMemory)
        info->_lowMemory = _lowMemory;
    if (_highMemory > info->_highMemory)
        info->_highMemory = _highMemory;
    return kSuccess;
}

kvResult kvMemoryPool::getGlobalMemoryPoolStatisticsInfo(kvMemoryPoolStatisticsInfo* info) {
    if (!info)
        return kFailure;
    const GlobalCounters g = getGlobalCounters();
    info->_allocated = g.allocated;
    info->_freed = g.freed;
    info->_netAllocated = g.netAllocated;
    info->_netAllocatedHigh = g.netAllocatedHigh;
    info->_allocatedWithOverhead = g.allocatedWithOverhead;
    info->_freedWithOverhead = g.freedWithOverhead;
    info->_netAllocatedWithOverhead = g.netAllocatedWithOverhead;
    info->_netAllocatedWithOverheadHigh = g.netAllocatedWithOverheadHigh;
    info->_allocationCount = g.allocationCount;
    info->_freeCount = g.freeCount;
    info->_netAllocationCount = g.netAllocationCount;
    info->_netAllocationCountHigh = g.netAllocationCountHigh;
    info->_updateStatistics = false;
    info->_fixedSize = info->_dynamicSize = info->_preSize = info->_maxSize = 0;
    info->_lowMemory = ~uint64_t(0);
    info->_highMemory = 0;
    for (size_t i = 0; i < getRegisteredPoolCount(); ++i) {
        kvMemoryPool* pool = getRankedPool(i);
        if (!pool)
            continue;
        if (!pool->_isActive)
            continue;
        info->_fixedSize += pool->_fixedSize;
        info->_dynamicSize += pool->_dynamicSize;
        info->_preSize += pool->_preSize;
        if (pool->_maxSize != MAX_SIZE)
            info->_maxSize += pool->_maxSize;
        if (pool->_lowMemory < info->_lowMemory)
            info->_lowMemory = pool->_lowMemory;
        if (pool->_highMemory > info->_highMemory)
            info->_highMemory = pool->_highMemory;
    }
    return kSuccess;
}

kvResult kvMemoryPoolContext::getMemoryPoolStatisticsInfo(kvMemoryPoolStatisticsInfo* info) {
    if (!info)
        return kFailure;
    info->setName(_name);
    kvResult result = kSuccess;
    std::vector<kvMemoryPool*> added;
    auto addOnce = [&](kvMemoryPool* pool) {
        if (!pool)
            return;
        for (kvMemoryPool* p : added)
            if (p == pool)
                return;
        added.push_back(pool);
        if (pool->getLocalMemoryPoolStatisticsInfoAdd(info) != kSuccess)
            result = kFailure;
    };
    // Alias pools hold nothing of their own: the pool they finally forward to is counted instead.
    auto followAliases = [](kvMemoryPool* pool) {
        for (int guard = 0; pool && guard < kKVMemoryPoolHandleCount; ++guard) {
            auto* alias = dynamic_cast<kvAliasMemoryPool*>(pool);
            if (!alias)
                return pool;
            pool = alias->getAliasedMemoryPool();
        }
        return static_cast<kvMemoryPool*>(nullptr);
    };
    for (int h = 0; h < kKVMemoryPoolHandleCount; ++h) {
        const Entry& e = _entries[h];
        if (e.pool)
            addOnce(followAliases(e.pool));
        else if (e.alias >= 0)
            addOnce(followAliases(getMemoryPool(h)));
    }
    return result;
}

// Printouts ----------------------------------------------------------------------------------------

void kvDisplayMemoryPoolStatistics(const char* title, kvMemoryPool* pool) {
    if (!pool) {
        kvMemoryPool::displayAllPoolStatistics(title);
        return;
    }
    kvMemoryOutput("%s %s (%s):\n", title ? title : "", pool->getName(), pool->getClassName());
    pool->displayPoolStatistics(nullptr);
}

void kvDisplayMemoryPoolStatisticsSummary(const char* title, kvMemoryPool* pool) {
    if (!pool) {
        kvMemoryPool::displayAllPoolStatisticsSummary(title);
        return;
    }
    kvMemoryOutput("%s %s (%s):\n", title ? title : "", pool->getName(), pool->getClassName());
    pool->displayPoolStatisticsSummary(true);
}

} // namespace Zuz::Core
