#include "main/frame/clMemoryPool.h"

#include "engine/core/io/kvOutput.h"
#include "engine/core/object/kvMemoryPool.h"
#include "engine/core/object/kvMemoryPoolContext.h"

using Zuz::Core::kvMemoryPool;
using Zuz::Core::kvOutput;

clMemoryPool* clMemoryPool::_mempool = nullptr;

namespace {

// The fifth holder stays empty.
constexpr int kEmptyHolder = 4;

void heading(const char* text) {
    kvOutput::toStandardOut("%s", text);
    kvOutput::flushStandardOut();
}

void statistics(int handle) {
    if (kvMemoryPool* const pool = Zuz::Core::kvGetMemoryPool(handle))
        pool->displayPoolStatistics(nullptr);
}

} // namespace

void clMemoryPool::startup() {
    if (_mempool)
        return;
    _mempool = new clMemoryPool;
    kvMemoryPool* const current = kvMemoryPool::getCurrentMemoryPool();
    for (int i = 0; i < kPoolCount; ++i) {
        if (i == kEmptyHolder || !current)
            continue;
        current->ref();
        _mempool->m_pool[i] = current;
    }
}

void clMemoryPool::shutdown() {
    if (!_mempool)
        return;
    for (int i = kPoolCount - 1; i >= 0; --i) {
        if (kvMemoryPool* const pool = _mempool->m_pool[i]) {
            _mempool->m_pool[i] = nullptr;
            pool->unref();
        }
    }
    delete _mempool;
    _mempool = nullptr;
}

void clMemoryPool::dump() {
    heading("****************\n");
    heading("****************\n");
    heading(">>>BooststrapPool\n");
    statistics(Zuz::Core::kKVMemoryPoolBootstrap);
    heading(">>>SystemPool\n");
    statistics(Zuz::Core::kKVMemoryPoolSystem);
    heading(">>>MetaPool\n");
    statistics(Zuz::Core::kKVMemoryPoolMetaData);
    heading(">>>StringPool\n");
    statistics(Zuz::Core::kKVMemoryPoolString);
}
