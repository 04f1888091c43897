#include "engine/core/memory/kvMemoryPoolFactory.h"

#include "engine/core/memory/kvArenaMemoryPool.h"

#include <cstring>

namespace Zuz::Core {

kvMemoryPool* kvCreateMemoryPoolOfClass(const char* className) {
    (void)className;
    return new kvArenaMemoryPool;
}

kvMemoryPool* kvCreateAliasMemoryPool(kvMemoryPool*, int) { return nullptr; }

} // namespace Zuz::Core
