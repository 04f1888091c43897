#include "engine/core/object/kvMemoryPoolFactory.h"

#include "engine/core/object/kvAliasMemoryPool.h"
#include "engine/core/object/kvArenaMemoryPool.h"
#include "engine/core/object/kvBlockMemoryPool.h"
#include "engine/core/object/kvFixedSizeMemoryPool.h"
#include "engine/core/object/kvMallocMemoryPool.h"
#include "engine/core/object/kvPageMemoryPool.h"
#include "engine/core/object/kvStackMemoryPool.h"

#include "engine/core/object/kvMetaObject.h"

#include <cstring>

namespace Zuz::Core {

namespace {

kvMemoryPool* createDirect(const char* n) {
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

bool isPoolClass(kvMetaObject* meta) {
    kvMetaObject* base = kvMemoryPool::getClassMetaSafe();
    for (kvMetaObject* m = meta; m; m = m->_parent)
        if (m == base)
            return true;
    return false;
}

} // namespace

kvMemoryPool* kvCreateMemoryPoolOfClass(const char* className) {
    const char* n = className ? className : "";
    if (!kvMemoryPool::registryUsable())
        return createDirect(n);
    // Once the registry exists a pool is an instance of its class, made in the Bootstrap pool;
    // any registered pool class will do, an unknown one gives an arena pool.
    kvMetaObject* meta = *n ? kvMetaObject::findType(n) : nullptr;
    if (!isPoolClass(meta))
        meta = kvArenaMemoryPool::getClassMetaSafe();
    kvObject* made = meta ? meta->createInstance(kvGetMemoryPool(kKVMemoryPoolBootstrap)) : nullptr;
    return made ? static_cast<kvMemoryPool*>(made) : createDirect(n);
}

kvMemoryPool* kvCreateAliasMemoryPool(kvMemoryPool* target, int handle) {
    auto* alias = static_cast<kvAliasMemoryPool*>(kvCreateMemoryPoolOfClass("kvAliasMemoryPool"));
    if (target)
        alias->setAliasedMemoryPool(target);
    else
        alias->setAliasedMemoryPoolHandle(handle);
    return alias;
}

} // namespace Zuz::Core
