#pragma once

// The object model's one door to memory. Blocks carry their size so that
// memory-reference fields and lists can ask for it; pool arguments name the
// pool an engine caller asked for.

#include <cstddef>

namespace Zuz::Core {

class kvMemoryPool;

namespace kvCoreHeap {

void* allocate(kvMemoryPool* pool, size_t size);
void* allocateZeroed(kvMemoryPool* pool, size_t size);
void* reallocate(kvMemoryPool* pool, void* block, size_t size);
// Alignment is a power of two; before the pools are up only the header's
// own 16 bytes can be honoured and larger requests fail.
void* allocateAligned(kvMemoryPool* pool, size_t size, size_t alignment);
void* reallocateAligned(kvMemoryPool* pool, void* block, size_t size, size_t alignment);
void release(void* block);
size_t sizeOf(const void* block);

kvMemoryPool* containingPool(const void* block);
int poolIndex(const kvMemoryPool* pool);
kvMemoryPool* poolByIndex(int index);
kvMemoryPool* currentPool();
kvMemoryPool* poolByHandle(int handle);
kvMemoryPool* poolByName(const char* name);

// The engine's pools, brought up and down with the engine core.
void startUp();
// Only the bootstrap pools, for a start that configures the others later.
void bootstrap();
void shutDown();

// Blocks handed out and not yet returned (for leak checks in tests).
long liveBlockCount();

} // namespace kvCoreHeap
} // namespace Zuz::Core
