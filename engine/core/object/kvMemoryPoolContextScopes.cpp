// Pool contexts: the statistics of a context's pools, the scopes that make a context current
// for a while, and the free functions over the default context.

#include "engine/core/object/kvMemoryPoolContext.h"

#include "engine/core/alloc/kvSystemMemory.h"
#include "engine/core/base/kvMemoryReport.h"
#include "engine/core/object/kvMemoryPool.h"

namespace Zuz::Core {

// Statistics ---------------------------------------------------------------------------------------

void kvMemoryPoolContext::displayPoolStatistics(const char* title, kvMemoryPool* pool) {
    int first = -1;
    for (int h = 0; h < kKVMemoryPoolHandleCount; ++h) {
        if (_entries[h].pool == pool) {
            kvMemoryOutput("%s %s (%s %s):\n", title, _entries[h].name, pool->getClassName(),
                           pool->getName());
            if (first < 0)
                first = h;
        }
    }
    if (first < 0)
        kvMemoryOutput("%s:\n", title);
    pool->displayPoolStatistics(nullptr);
    if (first >= 0)
        kvMemoryOutput("    Handle:                               %s (%d)\n", kvKelvaneMemoryPoolNames[first],
                       first);
}

void kvMemoryPoolContext::displayPoolStatistics(const char* title) {
    kvMemoryOutput("\n");
    if (title)
        kvMemoryOutput("%s", title);
    else
        kvMemoryOutput("%s memory pool context statistics:\n", _name);
    for (int h = 0; h < kKVMemoryPoolHandleCount; ++h) {
        kvMemoryPool* pool = _entries[h].pool;
        bool seen = false;
        for (int g = 0; g < h && !seen; ++g)
            seen = _entries[g].pool == pool;
        if (pool && !seen)
            displayPoolStatistics("Pool statistics for", pool);
    }
    if (this == kvKelvaneMemoryPoolContext) {
        kvMemoryPool::displayGlobalPoolStatistics("\nCombined pool statistics");
        kvMemoryOutput("\n");
        if (kvSystemMemoryManager)
            kvSystemMemoryManager->dumpStatistics();
        kvMemoryOutput("\n");
    }
}

void kvMemoryPoolContext::displayPoolStatisticsSummary(const char* title) {
    kvMemoryOutput("\n");
    if (title)
        kvMemoryOutput("%s", title);
    else
        kvMemoryOutput("%s memory pool context statistics:\n", _name);
    bool header = true;
    for (int h = 0; h < kKVMemoryPoolHandleCount; ++h) {
        kvMemoryPool* pool = _entries[h].pool;
        bool seen = false;
        for (int g = 0; g < h && !seen; ++g)
            seen = _entries[g].pool == pool;
        if (pool && !seen) {
            pool->displayPoolStatisticsSummary(header);
            header = false;
        }
    }
    if (this == kvKelvaneMemoryPoolContext) {
        kvMemoryOutput("\nGlobal pool statistics:\n");
        kvMemoryPool::displayGlobalPoolStatisticsSummary(true);
        kvMemoryOutput("\n");
    }
}

// Scopes and free functions ----------------------------------------------------------------------

kvMemoryPoolContextScope::kvMemoryPoolContextScope(kvMemoryPoolContext* context)
    : _context(context), _pushed(kvMemoryPoolContext::pushMemoryPoolContext(context) == kSuccess) {}

kvMemoryPoolContextScope::~kvMemoryPoolContextScope() {
    if (_pushed)
        kvMemoryPoolContext::popMemoryPoolContext();
}

kvMemoryPool* kvGetMemoryPool(int handle) {
    kvMemoryPoolContext* c = kvMemoryPoolContext::getCurrentMemoryPoolContext();
    return c ? c->getMemoryPool(handle) : nullptr;
}

kvMemoryPool* kvGetMemoryPool(const char* name) {
    kvMemoryPoolContext* c = kvMemoryPoolContext::getCurrentMemoryPoolContext();
    return c ? c->getMemoryPool(name) : nullptr;
}

void kvSetMemoryPool(int handle, kvMemoryPool* pool) {
    if (kvMemoryPoolContext* c = kvMemoryPoolContext::getCurrentMemoryPoolContext())
        c->setMemoryPool(handle, pool);
}

const char* kvGetMemoryPoolName(int handle) {
    kvMemoryPoolContext* c = kvMemoryPoolContext::getCurrentMemoryPoolContext();
    return c ? c->getMemoryPoolName(handle) : "";
}

const char* kvGetMemoryPoolName(kvMemoryPool* pool) {
    kvMemoryPoolContext* c = kvMemoryPoolContext::getCurrentMemoryPoolContext();
    return c ? c->getMemoryPoolName(pool) : (pool ? pool->getName() : "");
}

const char* kvGetMemoryPoolNameWithContext(int handle) {
    kvMemoryPoolContext* c = kvMemoryPoolContext::getCurrentMemoryPoolContext();
    return c ? c->getMemoryPoolNameWithContext(handle) : "";
}

void kvSetMemoryPoolName(int handle, const char* name) {
    if (kvMemoryPoolContext* c = kvMemoryPoolContext::getCurrentMemoryPoolContext())
        c->setMemoryPoolName(handle, name);
}

int kvGetMemoryPoolHandle(const char* name) {
    kvMemoryPoolContext* c = kvMemoryPoolContext::getCurrentMemoryPoolContext();
    return c ? c->getMemoryPoolHandle(name) : -1;
}

int kvGetMemoryPoolHandleFromHandleName(const char* handleName) {
    kvMemoryPoolContext* c = kvMemoryPoolContext::getCurrentMemoryPoolContext();
    return c ? c->getMemoryPoolHandleFromHandleName(handleName) : -1;
}

kvResult kvMemoryPoolContextAdaptor::push() {
    kvMemoryPoolContext* context = kvGetIndexedMemoryPoolContext(_index);
    return context ? kvMemoryPoolContext::pushMemoryPoolContext(context) : kFailure;
}

kvMemoryPoolContext* kvMemoryPoolContextAdaptor::pop() {
    return kvMemoryPoolContext::popMemoryPoolContext();
}

namespace {
kvMemoryPool* gP2Pool = nullptr;
} // namespace

kvMemoryPool* kvGetP2Pool() {
    return gP2Pool;
}

void kvSetP2Pool(kvMemoryPool* pool) {
    gP2Pool = pool;
}

void kvForgetP2Pool(kvMemoryPool* pool) {
    if (gP2Pool == pool)
        gP2Pool = nullptr;
}

kvMemoryPoolContext* kvGetIndexedStackMemoryPoolContext(int index) {
    return kvMemoryPoolContext::getIndexedStackMemoryPoolContext(index);
}

kvMemoryPoolContext* kvGetCurrentMemoryPoolContext() {
    return kvMemoryPoolContext::getCurrentMemoryPoolContext();
}
kvResult kvPushMemoryPoolContext(kvMemoryPoolContext* c) {
    return kvMemoryPoolContext::pushMemoryPoolContext(c);
}
kvMemoryPoolContext* kvPopMemoryPoolContext() {
    return kvMemoryPoolContext::popMemoryPoolContext();
}
int kvGetStackMemoryPoolContextCount() {
    return kvMemoryPoolContext::getMemoryPoolContextCount();
}

kvResult kvMemoryPoolsBootstrap() {
    if (kvKelvaneMemoryPoolContext)
        return kSuccess;
    kvKelvaneMemoryPoolContext = new kvMemoryPoolContext("Main", kvGetDefaultMemoryPoolContextFlags());
    return kvKelvaneMemoryPoolContext->bootstrapMemoryPoolInitialization();
}

kvResult kvMemoryPoolsStartUp() {
    if (kvKelvaneMemoryPoolContext)
        return kSuccess;
    if (kvMemoryPoolsBootstrap() != kSuccess)
        return kFailure;
    return kvKelvaneMemoryPoolContext->globalMemoryPoolInitialize();
}

void kvMemoryPoolsShutDown() {
    kvMemoryPoolContext* main = kvKelvaneMemoryPoolContext;
    if (!main)
        return;
    main->globalMemoryPoolPreReset();
    main->globalMemoryPoolReset();
    main->bootstrapMemoryPoolReset();
    kvKelvaneMemoryPoolContext = nullptr;
    main->unref();
}

} // namespace Zuz::Core
