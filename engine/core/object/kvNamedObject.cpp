#include "engine/core/object/kvNamedObject.h"

#include "engine/core/object/kvClassRegistry.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvObjectPool.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/core/object/kvStringMetaField.h"

namespace Zuz::Core {

KV_IMPLEMENT_CLASS(kvNamedObject, kvObject)
KV_FIELDS(kvNamedObject)
KV_FIELD(_name, kvStringMetaField);
KV_FIELDS_END

KV_IMPLEMENT_OBJECT_LIST(kvNamedObjectList, kvObjectList, kvNamedObject)

KV_IMPLEMENT_CLASS(kvObjectPool, kvObjectList)
KV_FIELDS(kvObjectPool)
KV_FIELD(_freeIndex, kvIntMetaField);
KV_FIELD(_capabilityIncrease, kvIntMetaField)->setDefault(50);
KV_FIELD(_resetMode, kvBoolMetaField)->setDefault(true);
KV_FIELDS_END

void kvObjectPool::setPoolCapacityByMeta(int count, kvMetaObject* meta) {
    const int present = getCount();
    if (count > present) {
        if (!meta)
            return;
        kvObjectList::setCount(count);
        for (int i = present; i < getCount(); ++i) {
            kvObject* made = meta->createInstance(getMemoryPool());
            data()[i] = made;
        }
    } else if (count < present) {
        for (int i = count; i < present; ++i) {
            kvObject* old = data()[i];
            data()[i] = nullptr;
            if (old)
                old->decrementRefCount();
        }
    }
}

kvObject* kvObjectPool::allocate(kvMetaObject* meta) {
    if (_freeIndex >= getCount())
        setPoolCapacityByMeta(getCount() + (_capabilityIncrease > 0 ? _capabilityIncrease : 1), meta);
    if (_freeIndex >= getCount())
        return nullptr;
    return data()[_freeIndex++];
}

void kvObjectPool::deallocate(kvObject* object) {
    const int at = object ? find(object, 0) : -1;
    if (at < 0 || at >= _freeIndex)
        return;
    if (_resetMode)
        object->resetFields();
    --_freeIndex;
    if (at != _freeIndex)
        swap(at, _freeIndex);
}

} // namespace Zuz::Core
