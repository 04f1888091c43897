#pragma once

#include <cstddef>
#include <cstdint>

namespace Zuz::Core {

#ifndef ZUZ_KV_RESULT_DEFINED
#define ZUZ_KV_RESULT_DEFINED
using kvResult = int;
constexpr kvResult kSuccess = 0;
constexpr kvResult kFailure = 1;
#endif

// An untyped engine block; its size and owner are known only to the pool that made it.
class kvMemory;

class kvMemoryPool;
class kvMemoryPoolContext;
class kvMemoryDictionary;

// Reasons handed to the allocation-failure policy.
enum kvAllocationFailureReason : int {
    kAllocationFailureMaxSize = 1,
    kAllocationFailureArenaExhausted = 2,
    kAllocationFailureSystemExhausted = 3,
    kAllocationFailureMemoryOperation = 4,
    kAllocationFailurePreSize = 5,
};

// Largest user request any pool accepts: the packed block header records sizes in 31 bits.
constexpr size_t kvMaxBlockSize = 0x7FFF0000u;

constexpr int kKVMemoryPoolHandleCount = 73;
constexpr int kKVMemoryPoolHandleEnd = 73;

} // namespace Zuz::Core
