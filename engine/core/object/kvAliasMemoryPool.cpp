#include "engine/core/object/kvAliasMemoryPool.h"

#include "engine/core/base/kvMemoryReport.h"

#include <cstring>

namespace Zuz::Core {

namespace {
kvMemoryMessage mE110, mInactive, mNoTarget, mWrongFree, mWrongRealloc, mRaw;
} // namespace

void kvAliasMemoryPool::userResetFields(bool allocate) {
    kvMemoryPool::userResetFields(allocate);
    _updateGlobalStatistics = false;
    _masterLink = this;
}

kvAliasMemoryPool::~kvAliasMemoryPool() {
    cleanUpSiblings();
    setTarget(nullptr);
}

void kvAliasMemoryPool::bootstrapInit() {
    kvMemoryPool::bootstrapInit();
    _updateGlobalStatistics = false;
    setTarget(nullptr);
    _masterLink = _siblingLink = nullptr;
    _isReassignable = false;
    _aliasedMemoryPoolHandle = -1;
}

void kvAliasMemoryPool::setTarget(kvMemoryPool* pool) {
    if (pool == _aliasedMemoryPool)
        return;
    if (pool)
        pool->ref();
    if (_aliasedMemoryPool)
        _aliasedMemoryPool->unref();
    _aliasedMemoryPool = pool;
}

kvMemoryPool* kvAliasMemoryPool::getAliasedMemoryPool() {
    kvAliasMemoryPool* s = getCurrentSibling();
    return s ? s->_aliasedMemoryPool : nullptr;
}

void kvAliasMemoryPool::setAliasedMemoryPool(kvMemoryPool* pool) {
    if (_masterLink == this)
        cleanUpSiblings();
    setTarget(pool);
    _aliasedMemoryPoolHandle = -1;
    _isReassignable = pool ? pool->isReassignable(this) : false;
    if (pool)
        computeRank();
}

void kvAliasMemoryPool::setAliasedMemoryPoolHandle(int handle) {
    if (handle == _aliasedMemoryPoolHandle)
        return;
    if (_masterLink == this)
        cleanUpSiblings();
    setTarget(nullptr);
    _aliasedMemoryPoolHandle = handle;
}

void kvAliasMemoryPool::computeRank() {
    int rank = kNoRank;
    if (auto* target = dynamic_cast<kvAliasMemoryPool*>(_aliasedMemoryPool)) {
        if (target->getPoolRank() == kNoRank)
            target->computeRank();
        if (target->getPoolRank() != kNoRank)
            rank = target->getPoolRank() + 1;
    } else if (_aliasedMemoryPool) {
        rank = _isReassignable ? kNonRawMemoryPoolAliasBase : kRawMemoryPoolAliasBase;
    }
    setPoolRank(rank);
}

kvAliasMemoryPool* kvAliasMemoryPool::getCurrentSibling() {
    if (_aliasedMemoryPoolHandle == -1)
        return this;
    kvMemoryPool* T = kvGetMemoryPool(_aliasedMemoryPoolHandle);
    if (!T || T == this)
        return this;
    if (!_aliasedMemoryPool) {
        setTarget(T);
        _isReassignable = T->isReassignable(this);
        if (_poolRank == kNoRank)
            computeRank();
        return this;
    }
    if (T == _aliasedMemoryPool) {
        if (_poolRank == kNoRank) {
            _isReassignable = T->isReassignable(this);
            computeRank();
        }
        return this;
    }
    for (kvAliasMemoryPool* s = _masterLink; s; s = s->_siblingLink)
        if (s->_aliasedMemoryPool == T)
            return s;
    return createSiblingFromPool(T);
}

kvAliasMemoryPool* kvAliasMemoryPool::createSiblingFromPool(kvMemoryPool* T) {
    if (_aliasedMemoryPool == T)
        return this;
    for (kvAliasMemoryPool* s = _masterLink; s; s = s->_siblingLink)
        if (s->_aliasedMemoryPool == T)
            return s;
    auto* sibling = new kvAliasMemoryPool;
    sibling->setName(_poolName);
    sibling->_aliasedMemoryPoolHandle = _aliasedMemoryPoolHandle;
    sibling->setTarget(T);
    sibling->_isReassignable = T->isReassignable(sibling);
    if (!_masterLink)
        _masterLink = this;
    kvAliasMemoryPool* master = _masterLink;
    kvAliasMemoryPool* last = master;
    while (last->_siblingLink)
        last = last->_siblingLink;
    last->_siblingLink = sibling;
    sibling->_masterLink = master;
    sibling->computeRank();
    sibling->activate();
    sibling->copyLocalStatisticsFrom(*this);
    sibling->_updateStatistics = _updateStatistics;
    sibling->_updateGlobalStatistics = _updateGlobalStatistics;
    if (_eventTracker)
        sibling->setEventTracker(_eventTracker);
    return sibling;
}

int kvAliasMemoryPool::getSiblingCount() const {
    int n = 0;
    for (const kvAliasMemoryPool* s = _masterLink ? _masterLink->_siblingLink : nullptr; s;
         s = s->_siblingLink)
        ++n;
    return n;
}

void kvAliasMemoryPool::synchronizeSiblingStatistics() {
    for (kvAliasMemoryPool* s = _masterLink; s; s = s->_siblingLink)
        if (s != this)
            s->copyLocalStatisticsFrom(*this);
}

void kvAliasMemoryPool::cleanUpSiblings() {
    if (_masterLink == this) {
        kvAliasMemoryPool* s = _siblingLink;
        _siblingLink = nullptr;
        while (s) {
            kvAliasMemoryPool* next = s->_siblingLink;
            s->_masterLink = s->_siblingLink = nullptr;
            s->unref();
            s = next;
        }
        return;
    }
    if (_masterLink) {
        for (kvAliasMemoryPool* s = _masterLink; s; s = s->_siblingLink) {
            if (s->_siblingLink == this) {
                s->_siblingLink = _siblingLink;
                break;
            }
        }
    }
    _masterLink = _siblingLink = nullptr;
}

void kvAliasMemoryPool::poolDeleted(kvMemoryPool* pool) {
    if (_masterLink != this)
        return;
    if (_aliasedMemoryPool == pool)
        _aliasedMemoryPool = nullptr; // its last reference is going away right now
    for (kvAliasMemoryPool *prev = this, *s = _siblingLink; s;) {
        kvAliasMemoryPool* next = s->_siblingLink;
        if (s->_aliasedMemoryPool == pool) {
            prev->_siblingLink = next;
            s->_aliasedMemoryPool = nullptr;
            s->_masterLink = s->_siblingLink = nullptr;
            s->unref();
        } else {
            prev = s;
        }
        s = next;
    }
}

void kvAliasMemoryPool::adopt(kvAliasMemoryPool* owner, kvMemory* block) {
    if (owner->_isReassignable)
        owner->_aliasedMemoryPool->setContainingMemoryPool(block, owner);
    else
        addMemoryDirectoryEntry(block, owner);
}

void kvAliasMemoryPool::giveBack(kvAliasMemoryPool* owner, kvMemory* block) {
    if (owner->_isReassignable)
        owner->_aliasedMemoryPool->setContainingMemoryPool(block, owner->_aliasedMemoryPool);
    else
        removeMemoryDirectoryEntry(block, owner);
}

bool kvAliasMemoryPool::contains(const kvMemory* block) {
    if (!block || !_aliasedMemoryPool)
        return false;
    if (_isReassignable)
        return _aliasedMemoryPool->getMemoryBlockMemoryPoolIndex(block) == _poolIndex;
    kvMemoryPool* self = this;
    return findMemoryDirectoryEntry(const_cast<kvMemory*>(block), self) == kSuccess;
}

kvAliasMemoryPool* kvAliasMemoryPool::ownerOf(kvMemory* block) {
    if (contains(block))
        return this;
    kvAliasMemoryPool* current = getCurrentSibling();
    if (current && current->contains(block))
        return current;
    for (kvAliasMemoryPool* s = _masterLink; s; s = s->_siblingLink)
        if (s->contains(block))
            return s;
    return nullptr;
}

kvMemory* kvAliasMemoryPool::memoryOperation(kvMemory* block, ptrdiff_t size, unsigned short alignment) {
    return operate(block, size, alignment, nullptr);
}

kvMemory* kvAliasMemoryPool::memoryOperationTracked(kvMemory* block, ptrdiff_t size, unsigned short alignment,
                                                    unsigned scopeFlags, const char* text1, const char* text2,
                                                    const char* text3, int line, int depth) {
    const Tail tail{scopeFlags, text1, text2, text3, line, depth};
    return operate(block, size, alignment, &tail);
}

kvMemory* kvAliasMemoryPool::operate(kvMemory* block, ptrdiff_t size, unsigned short alignment,
                                     const Tail* tail) {
    const bool freeing = size == -1;
    if (_poolOptionFlags & kAssertOnMemoryOperation) {
        if (_messageLevel >= 2)
            kvMemoryReport(mE110, kMemoryReportWarning,
                           "kvArenaMemoryPool(E110): Assert-on-memory-operation is in effect and %s was "
                           "requested on pool %s.",
                           freeing ? "a deallocation" : "an allocation", _poolName);
        if (!allocationFailure(size_t(size), kAllocationFailureMemoryOperation, 0))
            return nullptr;
    }
    if (!_isActive && _messageLevel >= 1)
        kvMemoryReport(mInactive, kMemoryReportError,
                       "A memory operation has been attempted on a pool (%s) that has not had its activate "
                       "function called.",
                       _poolName);
    if (!_aliasedMemoryPool && _aliasedMemoryPoolHandle == -1 && _messageLevel >= 1)
        kvMemoryReport(mNoTarget, kMemoryReportError,
                       "A memory operation has been attempted on an alias pool (%s) that has not had its "
                       "target pool set.",
                       _poolName);
    enterAndLock();
    const unsigned short A = alignment > _alignment ? alignment : _alignment;
    if (freeing) {
        if (!block)
            return unlockAndReturn(nullptr);
        kvAliasMemoryPool* owner = ownerOf(block);
        if (!owner) {
            unlock();
            if (_messageLevel >= 1)
                kvMemoryReport(
                    mWrongFree, kMemoryReportError,
                    "kvAliasMemoryPool::free: Attempt to free user block 0x%08lx with the wrong pool (%d).",
                    (unsigned long)reinterpret_cast<uintptr_t>(block), _poolIndex);
            return nullptr;
        }
        kvMemoryPool* target = owner->_aliasedMemoryPool;
        const size_t s = target->getMemorySize(block);
        giveBack(owner, block);
        if (_updateStatistics) {
            owner->updateLocalStatistics(s, s, false);
            owner->synchronizeSiblingStatistics();
        }
        unlock();
        if (tail)
            target->freeTracked(block, tail->scopeFlags, tail->text1, tail->text2, tail->text3, tail->line,
                                tail->depth);
        else
            target->free(block);
        return nullptr;
    }
    int attempt = 0;
    while (_counters.netAllocated + size_t(size) > _maxSize) {
        unlock();
        const bool retry = allocationFailure(size_t(size), kAllocationFailureMaxSize, attempt++);
        lock();
        if (!retry)
            return unlockAndReturn(nullptr);
    }
    kvMemory* result = nullptr;
    kvAliasMemoryPool* server = nullptr;
    if (block) {
        kvAliasMemoryPool* current = getCurrentSibling();
        kvAliasMemoryPool* owner = current && current->contains(block) ? current : nullptr;
        for (kvAliasMemoryPool* s = _masterLink; !owner && s; s = s->_siblingLink)
            if (s->contains(block))
                owner = s;
        if (!owner) {
            unlock();
            if (_messageLevel >= 1)
                kvMemoryReport(mWrongRealloc, kMemoryReportError,
                               "kvAliasMemoryPool::realloc: Attempt to realloc user block 0x%08lx with the "
                               "wrong pool (%d).",
                               (unsigned long)reinterpret_cast<uintptr_t>(block), _poolIndex);
            return nullptr;
        }
        kvMemoryPool* target = owner->_aliasedMemoryPool;
        const size_t s = target->getMemorySize(block);
        giveBack(owner, block);
        result = tail ? target->reallocAlignedTracked(block, size_t(size), A, tail->scopeFlags, tail->text1,
                                                      tail->text2, tail->text3, tail->line, tail->depth)
                      : target->reallocAligned(block, size_t(size), A);
        if (!result) {
            adopt(owner, block); // the old block stays ours
            return unlockAndReturn(nullptr);
        }
        if (_updateStatistics) {
            owner->updateLocalStatistics(s, s, false);
            owner->synchronizeSiblingStatistics();
        }
        server = owner;
    } else {
        server = getCurrentSibling();
        if (!server || !server->_aliasedMemoryPool)
            return unlockAndReturn(nullptr);
        kvMemoryPool* target = server->_aliasedMemoryPool;
        result = tail ? target->mallocAlignedTracked(size_t(size), A, tail->scopeFlags, tail->text1,
                                                     tail->text2, tail->text3, tail->line, tail->depth)
                      : target->mallocAligned(size_t(size), A);
    }
    if (!result)
        return unlockAndReturn(nullptr);
    if (_updateStatistics) {
        server->updateLocalStatistics(size_t(size), size_t(size), true);
        server->synchronizeSiblingStatistics();
    }
    if (_aliasedMemoryPoolHandle != -1 && !server->_aliasedMemoryPool->contains(result)) {
        if (kvMemoryPool* holder = getContainingMemoryPool(result))
            server = server->createSiblingFromPool(holder);
    }
    adopt(server, result);
    return unlockAndReturn(result);
}

kvMemory* kvAliasMemoryPool::callocAligned(size_t count, size_t size, unsigned short alignment) {
    if (size && count > (kvMaxBlockSize - 1) / size)
        return nullptr;
    kvMemory* b = memoryOperation(nullptr, ptrdiff_t(count * size), alignment);
    if (b)
        std::memset(b, 0, count * size);
    return b;
}

kvResult kvAliasMemoryPool::gangAlloc(unsigned short count, const size_t* sizes, kvMemory** blocks) {
    return gang(count, sizes, blocks, nullptr, nullptr);
}

kvResult kvAliasMemoryPool::gangAllocAligned(unsigned short count, const size_t* sizes, kvMemory** blocks,
                                             const unsigned short* alignments) {
    return gang(count, sizes, blocks, alignments, nullptr);
}

kvResult kvAliasMemoryPool::gang(unsigned short count, const size_t* sizes, kvMemory** blocks,
                                 const unsigned short* alignments, const Tail* tail) {
    kvAliasMemoryPool* s = getCurrentSibling();
    if (!s || !s->_aliasedMemoryPool)
        return kFailure;
    kvMemoryPool* target = s->_aliasedMemoryPool;
    kvResult r;
    if (tail)
        r = alignments ? target->gangAllocAlignedTracked(count, sizes, blocks, alignments, tail->scopeFlags,
                                                         tail->text1, tail->text2, tail->text3, tail->line,
                                                         tail->depth)
                       : target->gangAllocTracked(count, sizes, blocks, tail->scopeFlags, tail->text1,
                                                  tail->text2, tail->text3, tail->line, tail->depth);
    else
        r = alignments ? target->gangAllocAligned(count, sizes, blocks, alignments)
                       : target->gangAlloc(count, sizes, blocks);
    if (r == kSuccess)
        for (unsigned i = 0; i < count; ++i)
            if (blocks[i])
                adopt(s, blocks[i]);
    return r;
}

kvResult kvAliasMemoryPool::gangFree(unsigned count, kvMemory** blocks) {
    return freeGang(count, blocks, nullptr);
}

kvResult kvAliasMemoryPool::freeGang(unsigned count, kvMemory** blocks, const Tail* tail) {
    kvAliasMemoryPool* s = getCurrentSibling();
    if (!s || !s->_aliasedMemoryPool || (count && !blocks))
        return kFailure;
    for (unsigned i = 0; i < count; ++i)
        if (blocks[i])
            giveBack(s, blocks[i]);
    kvMemoryPool* target = s->_aliasedMemoryPool;
    return tail ? target->gangFreeTracked(count, blocks, tail->scopeFlags, tail->text1, tail->text2,
                                          tail->text3, tail->line, tail->depth)
                : target->gangFree(count, blocks);
}

kvMemory* kvAliasMemoryPool::selfContiguousMalloc(size_t size) {
    return contiguous(size, nullptr);
}

kvMemory* kvAliasMemoryPool::contiguous(size_t size, const Tail* tail) {
    kvAliasMemoryPool* s = getCurrentSibling();
    if (!s || !s->_aliasedMemoryPool)
        return nullptr;
    kvMemoryPool* target = s->_aliasedMemoryPool;
    kvMemory* b = tail ? target->selfContiguousMallocTracked(size, tail->scopeFlags, tail->text1, tail->text2,
                                                             tail->text3, tail->line, tail->depth)
                       : target->selfContiguousMalloc(size);
    if (b) {
        if (_updateStatistics) {
            s->updateLocalStatistics(size, size, true);
            s->synchronizeSiblingStatistics();
        }
        adopt(s, b);
    }
    return b;
}

int kvAliasMemoryPool::getMemoryBlockMemoryPoolIndex(const kvMemory* block) {
    return _aliasedMemoryPool ? _aliasedMemoryPool->getMemoryBlockMemoryPoolIndex(block) : -1;
}

size_t kvAliasMemoryPool::getMemorySize(const kvMemory* block) {
    return _aliasedMemoryPool ? _aliasedMemoryPool->getMemorySize(block) : 0;
}

kvResult kvAliasMemoryPool::setContainingMemoryPool(const kvMemory* block, kvMemoryPool* pool) {
    kvAliasMemoryPool* s = getCurrentSibling();
    return s && s->_aliasedMemoryPool ? s->_aliasedMemoryPool->setContainingMemoryPool(block, pool)
                                      : kFailure;
}

bool kvAliasMemoryPool::isReassignable(kvMemoryPool*) {
    if (!_aliasedMemoryPool && _aliasedMemoryPoolHandle != -1) {
        if (kvMemoryPool* T = kvGetMemoryPool(_aliasedMemoryPoolHandle); T && T != this) {
            setTarget(T);
            _isReassignable = T->isReassignable(this);
        }
    }
    return _isReassignable;
}

kvResult kvAliasMemoryPool::setRawMemoryForPool(void*, size_t, bool) {
    if (_messageLevel >= 1)
        kvMemoryReport(mRaw, kMemoryReportError, "setRawMemoryForPool not allowed on kvAliasMemoryPool %s.",
                       _poolName);
    return kFailure;
}

void kvAliasMemoryPool::displayPoolStatistics(const char* title) {
    if (title && *title)
        kvMemoryOutput("%s:\n", title);
    kvAliasMemoryPool* s = getCurrentSibling();
    kvMemoryOutput("    Aliased memory pool:                  %s\n",
                   s && s->_aliasedMemoryPool ? s->_aliasedMemoryPool->getName() : "(null)");
    kvMemoryPool::displayPoolStatistics(nullptr);
}

} // namespace Zuz::Core
