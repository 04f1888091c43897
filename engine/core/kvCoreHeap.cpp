#include "engine/core/kvCoreHeap.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace Zuz::Core::kvCoreHeap {
namespace {

// 16 bytes in front of each block keep its size and the block 16-aligned.
constexpr size_t kHeader = 16;
std::atomic<long> gLive{0};

size_t& sizeWord(void* block) { return *reinterpret_cast<size_t*>(static_cast<char*>(block) - kHeader); }

}  // namespace

void* allocate(kvMemoryPool*, size_t size) {
  char* raw = static_cast<char*>(std::malloc(size + kHeader));
  if (!raw)
    return nullptr;
  *reinterpret_cast<size_t*>(raw) = size;
  ++gLive;
  return raw + kHeader;
}

void* allocateZeroed(kvMemoryPool* pool, size_t size) {
  void* block = allocate(pool, size);
  if (block)
    std::memset(block, 0, size);
  return block;
}

void* reallocate(kvMemoryPool* pool, void* block, size_t size) {
  if (!block)
    return allocate(pool, size);
  char* raw = static_cast<char*>(std::realloc(static_cast<char*>(block) - kHeader, size + kHeader));
  if (!raw)
    return nullptr;
  *reinterpret_cast<size_t*>(raw) = size;
  return raw + kHeader;
}

void release(void* block) {
  if (!block)
    return;
  --gLive;
  std::free(static_cast<char*>(block) - kHeader);
}

size_t sizeOf(const void* block) { return block ? sizeWord(const_cast<void*>(block)) : 0; }

kvMemoryPool* containingPool(const void*) { return nullptr; }
int poolIndex(const kvMemoryPool*) { return 0; }
kvMemoryPool* poolByIndex(int) { return nullptr; }
kvMemoryPool* currentPool() { return nullptr; }
kvMemoryPool* poolByHandle(int) { return nullptr; }
kvMemoryPool* poolByName(const char*) { return nullptr; }

long liveBlockCount() { return gLive.load(); }

}  // namespace Zuz::Core::kvCoreHeap
