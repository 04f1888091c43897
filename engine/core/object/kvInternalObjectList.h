#pragma once

#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvObject.h"

namespace Zuz::Core {

// Plain list of object pointers used inside the registry (fields of a class,
// subclasses, instances), available before any class has registered.
// Its capacity is the size of its block.
class __internalNonRefCountedObjectList : public kvObject {
    KV_DECLARE_CLASS(__internalNonRefCountedObjectList)

public:
    __internalNonRefCountedObjectList() = default;
    explicit __internalNonRefCountedObjectList(bool bootstrap) : kvObject(bootstrap) {}

    void __bootstrapDestruct() override;
    void userDestruct() override;
    void clean() override;

    int getCount() const { return _count; }
    int getCapacity() const;
    kvObject* get(int index) const { return _data[index]; }
    void setCapacity(int capacity);
    void setCount(int count);
    int append(kvObject* object);
    void insert(int index, kvObject* object);
    void set(int index, kvObject* object);
    void remove(int index);
    int remove(kvObject* object);
    int find(const kvObject* object) const;
    kvObject* searchMetas(kvMetaField* stringField, const char* text) const;

    template <class L> static L* makeDirect(kvMemoryPool* pool = nullptr) {
        void* at = kvCoreHeap::allocate(pool, sizeof(L));
        if (!at)
            return nullptr;
        L* list = new (at) L();
        list->finishDirectConstruction(L::_Meta);
        return list;
    }

    kvObject** _data = nullptr;
    int _count = 0;
    KV_FIELD_HANDLES(_data, _count)

protected:
    bool _counts = false;
};

// The same list holding one reference on every element.
class __internalObjectList : public __internalNonRefCountedObjectList {
    KV_DECLARE_CLASS(__internalObjectList)

public:
    __internalObjectList() { _counts = true; }
    explicit __internalObjectList(bool bootstrap) : __internalNonRefCountedObjectList(bootstrap) {
        _counts = true;
    }
};

} // namespace Zuz::Core
