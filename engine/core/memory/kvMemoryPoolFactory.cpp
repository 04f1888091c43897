#include "engine/core/memory/kvMemoryPoolFactory.h"

#include "engine/core/memory/kvAliasMemoryPool.h"
#include "engine/core/memory/kvArenaMemoryPool.h"
#include "engine/core/memory/kvBlockMemoryPool.h"
#include "engine/core/memory/kvFixedSizeMemoryPool.h"
#include "engine/core/memory/kvMallocMemoryPool.h"
#include "engine/core/memory/kvPageMemoryPool.h"
#include "engine/core/memory/kvStackMemoryPool.h"

#include <cstring>

namespace Zuz::Core {

kvMemoryPool* kvCreateMemoryPoolOfClass(const char* className) {
    const char* n = className ? className : "";
    if (!std::strcmp(n, "kvMallocMemoryPool"))
        return new kvMallocMemoryPool;
    if (!std::strcmp(n, "kvPageMemoryPool"))
        return new kvPageMemoryPool;
    if (!std::strcmp(n, "kvBlockMemoryPool"))
        return new kvBlockMemoryPool;
    if (!std::strcmp(n, "kvFixedSizeMemoryPool"))
        return new kvFixedSizeMemoryPool;
    if (!std::strcmp(n, "kvStackMemoryPool"))
        return new kvStackMemoryPool;
    if (!std::strcmp(n, "kvFastStackMemoryPool"))
        return new kvFastStackMemoryPool;
    if (!std::strcmp(n, "kvAliasMemoryPool"))
        return new kvAliasMemoryPool;
    return new kvArenaMemoryPool;
}

kvMemoryPool* kvCreateAliasMemoryPool(kvMemoryPool* target, int handle) {
    auto* alias = new kvAliasMemoryPool;
    if (target)
        alias->setAliasedMemoryPool(target);
    else
        alias->setAliasedMemoryPoolHandle(handle);
    return alias;
}

} // namespace Zuz::Core
