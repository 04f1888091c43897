#include "engine/core/object/kvStringPool.h"

#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvInternalStringPool.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/core/object/kvStringRef.h"

namespace Zuz::Core {

KV_IMPLEMENT_CLASS(kvStringPool, kvObject)

KV_FIELDS(kvStringPool)
KV_FIELD(_pool, kvRawRefMetaField)->_persistent = false;
KV_FIELD(_containerSize, kvUnsignedIntMetaField)->setDefault(16384u);
KV_FIELD(_initialCapacity, kvUnsignedIntMetaField)->setDefault(1024u);
KV_FIELDS_END

void kvStringPool::activate() {
    if (!_pool)
        _pool = new kvInternalStringPool(_containerSize, _initialCapacity);
}

void kvStringPool::userDestruct() {
    delete _pool;
    _pool = nullptr;
}

// The pool side of string references.

namespace {
kvInternalStringPool* poolFor(kvStringPool* pool) {
    if (pool && pool->_pool)
        return pool->_pool;
    return kvInternalStringPool::getDefault();
}
} // namespace

const char* kvStringRef::intern(const char* text, kvStringPool* pool) {
    return text ? poolFor(pool)->setString(text) : nullptr;
}

kvStringRef::kvStringRef(const char* text, kvStringPool* pool) : _text(intern(text, pool)) {}

void kvStringRef::set(const char* text, kvStringPool* pool) {
    const char* pooled = intern(text, pool);
    releaseRef(_text);
    _text = pooled;
}

} // namespace Zuz::Core
