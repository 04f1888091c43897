// Delayed frees: blocks a pool with kDelayFree keeps until they are given back together.

#include "engine/core/object/kvMemoryPool.h"

#include "engine/core/base/kvMemoryReport.h"
#include "engine/core/object/kvDataLists.h"

#include <mutex>
#include <vector>

namespace Zuz::Core {

namespace {
kvMemoryMessage mDelayedModified;
} // namespace

// Delayed frees ----------------------------------------------------------------------------------

namespace {
// Frees of any thread append to the lists; the lists grow in other pools, so this is never held
// while a pool lock is wanted by the same path in the other order.
std::mutex gDelayedFreeMutex;
} // namespace

size_t kvMemoryPool::getDelayedFreeBlockCount() const {
    return _delayedFreeList ? size_t(_delayedFreeList->getCount()) : 0;
}

// The list lives in the NonTracked pool, or in the Bootstrap pool for the NonTracked pool itself:
// never in the pool whose blocks it keeps.
bool kvMemoryPool::ensureDelayedFreeList() {
    if (_delayedFreeList)
        return true;
    if (!registryUsable())
        return false;
    kvMemoryPool* home = kvGetMemoryPool(kKVMemoryPoolNonTracked);
    if (home == this)
        home = kvGetMemoryPool(kKVMemoryPoolBootstrap);
    if (!home || home == this)
        return false;
    kvPointerList* list = kvPointerList::_instantiate(home);
    if (!list)
        return false;
    list->setCapacity(int(std::min<size_t>(_delayedFreeBlockCapacity, 0x7FFFFFF)), sizeof(void*));
    _delayedFreeList = list;
    return true;
}

void kvMemoryPool::addDelayedFreeBlock(void* block, size_t size) {
    std::unique_lock<std::mutex> guard(gDelayedFreeMutex);
    if (!ensureDelayedFreeList()) {
        // Without a list to keep it in, the block is freed at once.
        guard.unlock();
        if (block) {
            const int flags = _poolOptionFlags;
            _poolOptionFlags &= ~kDelayFree;
            free(static_cast<kvMemory*>(block));
            _poolOptionFlags = flags;
        }
        return;
    }
    if (!block)
        return;
    std::memset(block, 0x99, size);
    const int before = _delayedFreeList->getCount();
    _delayedFreeList->append(block);
    if (_delayedFreeList->getCount() == before) {
        // The list could not grow: the block is given back rather than lost.
        guard.unlock();
        const int flags = _poolOptionFlags;
        _poolOptionFlags &= ~kDelayFree;
        free(static_cast<kvMemory*>(block));
        _poolOptionFlags = flags;
    }
}

kvResult kvMemoryPool::checkDelayedFreeBlocks() {
    std::lock_guard<std::mutex> guard(gDelayedFreeMutex);
    const int count = _delayedFreeList ? _delayedFreeList->getCount() : 0;
    for (int k = 0; k < count; ++k) {
        void* block = _delayedFreeList->get(k);
        const size_t size = getMemorySize(static_cast<kvMemory*>(block));
        const auto* bytes = static_cast<const uint8_t*>(block);
        for (size_t i = 0; i < size; ++i) {
            if (bytes[i] != 0x99) {
                if (_messageLevel > 2)
                    kvMemoryReport(mDelayedModified, kMemoryReportNotice,
                                   "Delayed free block %p from pool %s modified at offset %zu (0x%zx).\n",
                                   block, _poolName, i, i);
                return kFailure;
            }
        }
    }
    return kSuccess;
}

void kvMemoryPool::freeDelayedFreeBlocks() {
    std::vector<void*> blocks;
    {
        std::lock_guard<std::mutex> guard(gDelayedFreeMutex);
        if (!_delayedFreeList || _delayedFreeList->getCount() == 0)
            return;
        blocks.reserve(size_t(_delayedFreeList->getCount()));
        for (int k = 0; k < _delayedFreeList->getCount(); ++k)
            blocks.push_back(_delayedFreeList->get(k));
        _delayedFreeList->setCount(0);
    }
    const int flags = _poolOptionFlags;
    const int check = _heapIntegrityCheckLevel;
    _poolOptionFlags &= ~kDelayFree;
    _heapIntegrityCheckLevel = kNoChecking;
    for (void* block : blocks)
        free(static_cast<kvMemory*>(block));
    _poolOptionFlags = flags;
    _heapIntegrityCheckLevel = check;
}

void kvMemoryPool::setDelayedFreeBlocks(kvPointerList* list) {
    freeDelayedFreeBlocks();
    if (list)
        list->ref();
    kvPointerList* old;
    {
        std::lock_guard<std::mutex> guard(gDelayedFreeMutex);
        old = _delayedFreeList;
        _delayedFreeList = list;
    }
    if (old)
        old->release();
}

kvResult kvMemoryPool::checkHeap() {
    lock();
    const kvResult r = checkDelayedFreeBlocks();
    unlock();
    return r;
}

} // namespace Zuz::Core
