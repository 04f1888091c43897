#include "engine/core/object/kvCoreHeap.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/base/kvSingleThread.h"
#include "engine/core/object/kvMemory.h"
#include "engine/core/object/kvMemoryPool.h"
#include "engine/core/object/kvMemoryPoolContext.h"

namespace Zuz::Core::kvCoreHeap {
namespace {

// Changed on every allocation and release, from any thread.
long gLive = 0;

// Before the pools exist (and after they are gone) blocks come from the C
// library with their size in front.
constexpr size_t kHeader = 16;
bool poolsUp() {
    return kvKelvaneMemoryPoolContext != nullptr;
}

void* plainAllocate(size_t size) {
    char* raw = static_cast<char*>(std::malloc(size + kHeader));
    if (!raw)
        return nullptr;
    std::memcpy(raw, &size, sizeof size);
    return raw + kHeader;
}

} // namespace

void* allocate(kvMemoryPool* pool, size_t size) {
    void* block;
    if (!poolsUp())
        block = plainAllocate(size);
    else if (pool)
        block = pool->malloc(size ? size : 1);
    else
        block = kvMemory::kvMalloc(size ? size : 1);
    if (block)
        kvAddToSharedCount(gLive, 1L);
    return block;
}

void* allocateZeroed(kvMemoryPool* pool, size_t size) {
    void* block = allocate(pool, size);
    if (block)
        std::memset(block, 0, sizeOf(block));
    return block;
}

void* reallocate(kvMemoryPool* pool, void* block, size_t size) {
    if (!block)
        return allocate(pool, size);
    if (!poolsUp()) {
        char* raw = static_cast<char*>(std::realloc(static_cast<char*>(block) - kHeader, size + kHeader));
        if (!raw)
            return nullptr;
        std::memcpy(raw, &size, sizeof size);
        return raw + kHeader;
    }
    kvMemoryPool* owner = kvMemoryPool::getContainingMemoryPool(static_cast<kvMemory*>(block));
    if (!owner)
        owner = pool;
    if (!owner)
        return kvMemory::kvRealloc(block, size ? size : 1);
    return owner->realloc(static_cast<kvMemory*>(block), size ? size : 1);
}

namespace {

bool alignmentUsable(size_t alignment) {
    return alignment != 0 && (alignment & (alignment - 1)) == 0 && alignment <= 0x8000 &&
           (poolsUp() || alignment <= kHeader);
}

} // namespace

void* allocateAligned(kvMemoryPool* pool, size_t size, size_t alignment) {
    if (!alignmentUsable(alignment))
        return nullptr;
    if (!poolsUp())
        return allocate(pool, size);
    const auto a = static_cast<unsigned short>(alignment);
    void* block =
        pool ? pool->mallocAligned(size ? size : 1, a) : kvMemory::kvMallocAligned(size ? size : 1, a);
    if (block)
        kvAddToSharedCount(gLive, 1L);
    return block;
}

void* reallocateAligned(kvMemoryPool* pool, void* block, size_t size, size_t alignment) {
    if (!block)
        return allocateAligned(pool, size, alignment);
    if (!alignmentUsable(alignment))
        return nullptr;
    if (!poolsUp())
        return reallocate(pool, block, size);
    const auto a = static_cast<unsigned short>(alignment);
    kvMemoryPool* owner = kvMemoryPool::getContainingMemoryPool(static_cast<kvMemory*>(block));
    if (!owner)
        owner = pool;
    if (!owner)
        return kvMemory::kvReallocAligned(block, size ? size : 1, a);
    return owner->reallocAligned(static_cast<kvMemory*>(block), size ? size : 1, a);
}

void release(void* block) {
    if (!block)
        return;
    kvAddToSharedCount(gLive, -1L);
    if (!poolsUp())
        std::free(static_cast<char*>(block) - kHeader);
    else
        kvMemory::kvFree(block);
}

size_t sizeOf(const void* block) {
    if (!block)
        return 0;
    if (!poolsUp()) {
        size_t size;
        std::memcpy(&size, static_cast<const char*>(block) - kHeader, sizeof size);
        return size;
    }
    return static_cast<const kvMemory*>(block)->getSize();
}

kvMemoryPool* containingPool(const void* block) {
    return poolsUp() && block ? kvMemoryPool::getContainingMemoryPool(static_cast<const kvMemory*>(block))
                              : nullptr;
}
int poolIndex(const kvMemoryPool* pool) {
    return pool ? pool->getMemoryPoolIndex() : 0;
}
kvMemoryPool* poolByIndex(int index) {
    return poolsUp() ? kvMemoryPool::getMemoryPoolByIndex(index) : nullptr;
}
kvMemoryPool* currentPool() {
    return poolsUp() ? kvMemoryPool::getCurrentMemoryPool() : nullptr;
}
kvMemoryPool* poolByHandle(int handle) {
    return poolsUp() ? kvGetMemoryPool(handle) : nullptr;
}
kvMemoryPool* poolByName(const char* name) {
    return poolsUp() && name ? kvGetMemoryPool(name) : nullptr;
}

void startUp() {
    kvMemoryPoolsStartUp();
}
void bootstrap() {
    kvMemoryPoolsBootstrap();
}
void shutDown() {
    kvMemoryPoolsShutDown();
}

long liveBlockCount() {
    return __atomic_load_n(&gLive, __ATOMIC_RELAXED);
}

} // namespace Zuz::Core::kvCoreHeap
