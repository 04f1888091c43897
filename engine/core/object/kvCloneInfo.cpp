#include "engine/core/object/kvCloneInfo.h"

#include <cstring>
#include <initializer_list>

#include "engine/core/object/kvClassRegistry.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvFieldDirectory.h"
#include "engine/core/object/kvMemoryRefMetaField.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/core/object/kvStringMetaField.h"

namespace Zuz::Core {

KV_IMPLEMENT_CLASS(kvCloneMetaData, kvObject)
KV_FIELDS(kvCloneMetaData)
KV_FIELD(_instance, kvRawRefMetaField);
KV_OBJECT_FIELD(_field, kvRefMetaField);
KV_FIELDS_END

KV_IMPLEMENT_OBJECT_LIST(kvCloneMetaDataList, kvObjectList, kvCloneMetaData)

void kvCloneMetaDataList::appendNew(void* instance, kvRefMetaField* field) {
    kvCloneMetaData* entry = kvCloneMetaData::_instantiate(getMemoryPool());
    if (!entry)
        return;
    entry->_instance = instance;
    kvSmartPointerAssign(entry->_field, field);
    append(entry);
    entry->release();
}

KV_IMPLEMENT_CLASS(kvCloneInfo, kvNamedObject)
KV_FIELDS(kvCloneInfo)
KV_OBJECT_FIELD(_directory, kvObject)->_refCounted = false;
KV_FIELD(_resolveState, kvBoolMetaField)->setDefault(true);
KV_FIELD(_baseAddress, kvUnsignedLongMetaField);
KV_FIELD(_size, kvUnsignedLongMetaField);
KV_OBJECT_FIELD(_entry, kvObject);
KV_OBJECT_FIELD(_patchList, kvCloneMetaDataList)->_construct = true;
KV_OBJECT_FIELD(_refCountList, kvCloneMetaDataList)->_construct = true;
KV_FIELDS_END

namespace {

constexpr size_t kAlign = 16;
size_t aligned(size_t n) {
    return (n + kAlign - 1) / kAlign * kAlign;
}

// Blocks and their layout in a clone, sorted by address.
template <class L> L* fresh(kvMemoryPool* pool) {
    return L::_instantiate(pool);
}

} // namespace

void kvCloneInfo::clearLayout() {
    for (kvObject** list :
         {reinterpret_cast<kvObject**>(&_blocks), reinterpret_cast<kvObject**>(&_blockSizes),
          reinterpret_cast<kvObject**>(&_offsets), reinterpret_cast<kvObject**>(&_objects)}) {
        if (*list)
            (*list)->release();
        *list = nullptr;
    }
}

void kvCloneInfo::postFileRead() {
    configure(dynamic_cast<kvFieldDirectory*>(_directory), _entry);
}

void kvCloneInfo::userDestruct() {
    clearLayout();
}

int kvCloneInfo::blockOf(const void* address) const {
    if (!_blocks || !address)
        return -1;
    // The last block that starts at or below the address.
    int lo = 0, hi = _blocks->getCount() - 1, found = -1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (_blocks->get(mid) <= address) {
            found = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    if (found < 0)
        return -1;
    const char* start = static_cast<const char*>(_blocks->get(found));
    return static_cast<const char*>(address) <= start + _blockSizes->get(found) ? found : -1;
}

void kvCloneInfo::addBlock(void* start, size_t size, kvMemoryPool* pool) {
    if (!start || kvCoreHeap::containingPool(start) != pool)
        return;
    const int at = _blocks->binaryInsert(start);
    if (at < _blocks->getCount() && _blocks->get(at) == start)
        return;
    _blocks->kvDataList::insert(at, 1, &start, sizeof(void*));
    const uint64_t bytes = size;
    _blockSizes->kvDataList::insert(at, 1, &bytes, sizeof(uint64_t));
}

void kvCloneInfo::collect(kvObject* object, kvMemoryPool* pool) {
    if (!object)
        return;
    kvMetaObject* meta = object->getMeta();
    void* storage = object->getClassStorage();
    if (!meta || kvCoreHeap::containingPool(storage) != pool)
        return;
    // A graph with cycles is walked once per object.
    if (_blocks->sortedFind(storage) >= 0)
        return;
    const int prefix = meta->_runTimeSize > 0 ? meta->_runTimeSize : 0;
    addBlock(storage, size_t(meta->_sizeofSize) + size_t(prefix), pool);
    _objects->append(uint64_t(reinterpret_cast<uintptr_t>(object)));
    for (int i = 2; i < meta->getMetaFieldCount(); ++i) {
        kvMetaField* field = meta->getIndexedMetaField(i);
        if (kvObjectRefMetaField* ref = dynamic_cast<kvObjectRefMetaField*>(field)) {
            for (int e = 0; e < ref->elementCount(); ++e) {
                kvObject* target = ref->get(object, e);
                collect(target, pool);
                if (kvObjectList* list = dynamic_cast<kvObjectList*>(target))
                    for (int k = 0; k < list->getCount(); ++k)
                        collect(list->get(k), pool);
            }
        } else if (kvMemoryRefMetaField* memory = dynamic_cast<kvMemoryRefMetaField*>(field)) {
            for (int e = 0; e < memory->elementCount(); ++e)
                if (void* block = memory->pointerAt(object, e))
                    addBlock(block, kvCoreHeap::sizeOf(block), pool);
        }
    }
}

bool kvCloneInfo::isWithinMemoryRange(void* holder, kvRefMetaField* field) {
    if (!holder || !field)
        return false;
    return blockOf(field->pointerAt(static_cast<kvObject*>(holder))) >= 0;
}

void kvCloneInfo::append(void* holder, kvRefMetaField* field) {
    if (!holder || !field)
        return;
    if (isWithinMemoryRange(holder, field)) {
        _patchList->appendNew(holder, field);
        return;
    }
    if (dynamic_cast<kvRawRefMetaField*>(field) || dynamic_cast<kvMemoryRefMetaField*>(field))
        return;
    _refCountList->appendNew(holder, field);
}

void kvCloneInfo::configure(kvFieldDirectory* fields, kvObject* root) {
    clearLayout();
    kvMemoryPool* pool = getMemoryPool();
    _blocks = fresh<kvPointerList>(pool);
    _blockSizes = fresh<kvUnsignedLongList>(pool);
    _offsets = fresh<kvUnsignedLongList>(pool);
    _objects = fresh<kvUnsignedLongList>(pool);
    if (_patchList)
        _patchList->setCount(0);
    if (_refCountList)
        _refCountList->setCount(0);
    _baseAddress = _size = 0;
    kvSmartPointerAssign(_entry, root);
    if (!root || !_blocks || !_blockSizes || !_offsets || !_objects)
        return;
    collect(root, kvCoreHeap::containingPool(root->getClassStorage()));

    uint64_t at = 0;
    for (int i = 0; i < _blocks->getCount(); ++i) {
        _offsets->append(at);
        at += aligned(_blockSizes->get(i));
    }
    _baseAddress = _blocks->getCount() ? uint64_t(reinterpret_cast<uintptr_t>(_blocks->get(0))) : 0;
    _size = at;

    // Every reference held by the graph. A directory's entries name them: each entry whose
    // referent lies in the graph hands over the references it holds (its info list excepted).
    if (fields && fields->appendEntriesToCloneInfo(this)) {
        _objects->setCount(0);
        return;
    }
    // Without one, the graph's objects' reference fields and the object elements of its blocks.
    const int objectCount = _objects->getCount();
    for (int n = 0; n < objectCount; ++n) {
        kvObject* object = reinterpret_cast<kvObject*>(uintptr_t(_objects->get(n)));
        kvMetaObject* meta = object->getMeta();
        for (int i = 2; i < meta->getMetaFieldCount(); ++i) {
            kvMetaField* field = meta->getIndexedMetaField(i);
            kvRefMetaField* ref = dynamic_cast<kvRefMetaField*>(field);
            if (!ref)
                continue;
            append(object, ref);
            kvMemoryRefMetaField* memory = dynamic_cast<kvMemoryRefMetaField*>(field);
            void* block = memory ? memory->getBlock(object) : nullptr;
            if (block && blockOf(block) >= 0 && memory->elementsAreObjects()) {
                kvRefMetaField* element = static_cast<kvRefMetaField*>(kvObjectRefMetaField::getMetaField());
                const size_t count = kvCoreHeap::sizeOf(block) / sizeof(void*);
                for (size_t k = 0; k < count; ++k)
                    append(static_cast<void**>(block) + k, element);
            }
        }
    }
    _objects->setCount(0);
}

int64_t kvCloneInfo::offsetInClone(const void* address) const {
    const int block = blockOf(address);
    if (block < 0)
        return -1;
    const char* start = static_cast<const char*>(_blocks->get(block));
    return int64_t(_offsets->get(block)) + (static_cast<const char*>(address) - start);
}

void* kvCloneInfo::translate(const void* address, char* copy) const {
    const int64_t offset = offsetInClone(address);
    return offset < 0 ? const_cast<void*>(address) : copy + offset;
}

kvObject* kvCloneInfo::clone(kvMemoryPool* pool) {
    if (!_entry || !_blocks || _size == 0)
        return nullptr;
    char* copy = static_cast<char*>(kvCoreHeap::allocate(pool, size_t(_size)));
    if (!copy)
        return nullptr;
    for (int i = 0; i < _blocks->getCount(); ++i)
        std::memcpy(copy + _offsets->get(i), _blocks->get(i), size_t(_blockSizes->get(i)));

    for (int i = 0; i < _patchList->getCount(); ++i) {
        kvCloneMetaData* entry = _patchList->get(i);
        if (!entry || dynamic_cast<kvStringMetaField*>(entry->_field))
            continue;
        kvObject* holder = static_cast<kvObject*>(translate(entry->_instance, copy));
        void*& slot = *static_cast<void**>(entry->_field->valueOf(holder));
        if (slot)
            slot = translate(slot, copy);
    }
    for (int i = 0; i < _refCountList->getCount(); ++i) {
        kvCloneMetaData* entry = _refCountList->get(i);
        if (entry && entry->_instance)
            entry->_field->refRef(static_cast<kvObject*>(translate(entry->_instance, copy)));
    }
    return static_cast<kvObject*>(translate(_entry, copy));
}

void kvCloneInfo::releaseClone(kvObject* root, kvMemoryPool*) {
    if (!root || !_entry || !_blocks)
        return;
    const int64_t entryOffset = offsetInClone(_entry);
    if (entryOffset < 0)
        return;
    char* copy = reinterpret_cast<char*>(root) - entryOffset;
    for (int i = 0; i < _refCountList->getCount(); ++i) {
        kvCloneMetaData* entry = _refCountList->get(i);
        if (entry && entry->_instance)
            entry->_field->releaseRef(static_cast<kvObject*>(translate(entry->_instance, copy)));
    }
    kvCoreHeap::release(copy);
}

} // namespace Zuz::Core
