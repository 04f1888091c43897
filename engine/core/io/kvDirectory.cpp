#include "engine/core/io/kvDirectory.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/io/kvKVBFile.h"
#include "engine/core/io/kvResource.h"
#include "engine/core/object/kvCloneInfo.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvDataLists.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvMemoryRefMetaField.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/core/object/kvStringMetaField.h"
#include "engine/core/sys/kvSemaphore.h"

namespace Zuz::Core {

KV_IMPLEMENT_CLASS(kvDirectory, kvObjectList)
KV_FIELDS(kvDirectory)
KV_DEFER(kvDirEntry);
KV_DEFER(kvObjectDirEntry);
KV_DEFER(kvMemoryDirEntry);
KV_DEFER(kvExternalDirEntry);
KV_DEFER(kvExternalInfoEntry);
KV_DEFER(kvExternalIndexedEntry);
KV_DEFER(kvInfo);
KV_DEFER(kvInfoList);
KV_FIELD(_name, kvStringMetaField);
KV_FIELD(_loadPendingState, kvBoolMetaField);
KV_FIELD(_validState, kvBoolMetaField)->setDefault(true);
KV_FIELD(_compatibleState, kvBoolMetaField);
KV_FIELD(_loadedRefCount, kvIntMetaField);
KV_FIELD(_concreteState, kvBoolMetaField);
KV_FIELD(_sharingState, kvBoolMetaField)->setDefault(true);
KV_FIELD(_autoWriteFilePreProcessState, kvBoolMetaField)->setDefault(true);
KV_FIELD(_useMemoryPoolAssignmentsState, kvBoolMetaField)->setDefault(true);
KV_FIELD(_forceWriteMemoryPoolInfoFromMetaState, kvBoolMetaField);
KV_FIELD(_stringRefCompatibilityMode, kvBoolMetaField);
KV_FIELDS_END

KV_IMPLEMENT_OBJECT_LIST(kvDirectoryList, kvObjectList, kvDirectory)

namespace {

// The slot of each referent, found by address: open addressing with linear probing in one array
// (no allocation per referent, as a node-based map makes), at most half full. Erasing shifts the
// later cells of a probe run back, so no cell is ever marked deleted.
class ReferentIndex {
public:
    void clear() {
        std::vector<Cell>().swap(_cells);
        _count = 0;
    }
    void reserve(size_t referents) {
        if (referents * 2 > _cells.size())
            rehash(std::bit_ceil(referents * 2));
    }
    // Keeps the slot already recorded for p, as the first slot holding p is the one found.
    void emplace(const void* p, int slot) {
        if ((_count + 1) * 2 > _cells.size())
            rehash(_cells.empty() ? 64 : _cells.size() * 2);
        size_t i = home(p);
        while (_cells[i].key) {
            if (_cells[i].key == p)
                return;
            i = (i + 1) & mask();
        }
        _cells[i] = {p, slot};
        ++_count;
    }
    // The slot recorded for p, or -1.
    int find(const void* p) const {
        if (_cells.empty())
            return -1;
        for (size_t i = home(p); _cells[i].key; i = (i + 1) & mask())
            if (_cells[i].key == p)
                return _cells[i].slot;
        return -1;
    }
    // Forgets p when it is recorded for that slot.
    void eraseIfAt(const void* p, int slot) {
        if (_cells.empty())
            return;
        size_t i = home(p);
        while (_cells[i].key != p) {
            if (!_cells[i].key)
                return;
            i = (i + 1) & mask();
        }
        if (_cells[i].slot != slot)
            return;
        // Each later cell of the run moves into the hole unless its home lies cyclically in
        // (hole, cell]: then it is still reachable from its home where it stands.
        size_t hole = i;
        for (size_t j = (i + 1) & mask(); _cells[j].key; j = (j + 1) & mask()) {
            const size_t h = home(_cells[j].key);
            const bool reachable = hole <= j ? (hole < h && h <= j) : (hole < h || h <= j);
            if (!reachable) {
                _cells[hole] = _cells[j];
                hole = j;
            }
        }
        _cells[hole] = {};
        --_count;
    }

private:
    struct Cell {
        const void* key = nullptr;
        int slot = -1;
    };
    size_t mask() const { return _cells.size() - 1; }
    size_t home(const void* p) const {
        // Neighbouring blocks land in neighbouring cells: referents are mostly made one after the
        // other, so the index is filled and searched nearly in address order and stays cached.
        const uintptr_t a = reinterpret_cast<uintptr_t>(p) >> 4;
        return size_t(a ^ (a >> 24)) & mask();
    }
    void rehash(size_t size) {
        std::vector<Cell> old;
        old.swap(_cells);
        _cells.assign(size, Cell{});
        for (const Cell& c : old)
            if (c.key) {
                size_t i = home(c.key);
                while (_cells[i].key)
                    i = (i + 1) & mask();
                _cells[i] = c;
            }
    }

    std::vector<Cell> _cells;
    size_t _count = 0;
};

} // namespace

struct kvDirectory::Lookup {
    ReferentIndex slots;
    std::vector<const char*> strings;
    std::unordered_map<const char*, int> stringIndex;
};

bool kvDirectory::appendEntriesToCloneInfo(kvCloneInfo* info) {
    if (!info)
        return false;
    kvInfoList* infos = getInfoList();
    const void* infoData = infos ? infos->getData() : nullptr;
    for (int i = 0; i < getCount(); ++i) {
        kvDirEntry* entry = getEntry(i);
        const void* referent = entry ? entry->getRef() : nullptr;
        if (referent && referent != infos && referent != infoData && info->isInGraph(referent))
            entry->appendToCloneInfo(info);
    }
    return true;
}

// Directory life.

void kvDirectory::userConstruct() {
    _lookup = new Lookup;
    _infoList = kvInfoList::_instantiate();
    _externalDirectoryList = kvDirectoryList::_instantiate();
}

void kvDirectory::userDestruct() {
    if (_infoList) {
        for (int i = 0; i < _infoList->getCount(); ++i)
            if (kvInfo* info = _infoList->get(i); info && info->_directory == this)
                info->_directory = nullptr;
        _infoList->decrementRefCount();
        _infoList = nullptr;
    }
    if (_externalDirectoryList) {
        _externalDirectoryList->decrementRefCount();
        _externalDirectoryList = nullptr;
    }
    releaseSlots();
    clearStrings();
    delete _lookup;
    _lookup = nullptr;
    if (kvSemaphore* semaphore = _loadingSemaphore) {
        _loadingSemaphore = nullptr;
        semaphore->deactivate();
        semaphore->decrementRefCount();
    }
}

kvMetaObject* kvDirectory::getElementType() const {
    return kvDirEntry::getClassMetaSafe();
}

// Slots.

kvDirEntry* kvDirectory::getShared(int index) const {
    if (index < 0 || index >= getCount())
        return nullptr;
    kvDirEntry* entry = get(index);
    if (entry && _refList && index < _refList->getCount()) {
        void* p = _refList->get(index);
        if (entry->getRef() != p)
            entry->aimAt(p);
        entry->_index = index;
    }
    return entry;
}

void* kvDirectory::getRef(int index) const {
    if (index < 0 || index >= getCount())
        return nullptr;
    if (_refList && index < _refList->getCount())
        return _refList->get(index);
    kvDirEntry* entry = get(index);
    return entry ? entry->getRef() : nullptr;
}

bool kvDirectory::makeRefList() {
    if (_refList)
        return true;
    kvPointerList* list = kvPointerList::_instantiateFromPool(getMemoryPool());
    if (!list)
        return false;
    list->setCapacity(getCount(), sizeof(void*));
    for (int i = 0; i < getCount(); ++i) {
        kvDirEntry* entry = get(i);
        void* p = entry ? entry->getRef() : nullptr;
        if (entry)
            entry->refEntry(p);
        list->append(p);
    }
    _refList = list;
    return true;
}

void kvDirectory::releaseSlots() {
    if (kvPointerList* list = _refList) {
        // Each slot's hold goes back through the entry that took it; the entries then go with the
        // slots, each dropping its own reference.
        for (int i = 0; i < getCount() && i < list->getCount(); ++i)
            if (kvDirEntry* entry = get(i))
                entry->releaseEntry(list->get(i));
        _refList = nullptr;
        list->decrementRefCount();
    }
    if (kvDirectory* unique = _uniqueEntryList) {
        _uniqueEntryList = nullptr;
        unique->decrementRefCount();
    }
    setCount(0);
    clearSlotIndex();
}

void kvDirectory::clearSlotIndex() {
    if (_lookup)
        _lookup->slots.clear();
}

void kvDirectory::reserveSlotIndex(int slots) {
    if (_lookup && slots > 0)
        _lookup->slots.reserve(size_t(slots));
}

void kvDirectory::indexReferent(const void* p, int slot) {
    if (p && _lookup)
        _lookup->slots.emplace(p, slot);
}

void kvDirectory::setRef(int index, void* p) {
    kvDirEntry* entry = getShared(index);
    if (!entry)
        return;
    void* old = getRef(index);
    if (_lookup && old)
        _lookup->slots.eraseIfAt(old, index);
    if (_refList && index < _refList->getCount()) {
        if (old != p) {
            // The list's element holds the referent; the entry is only aimed at it, as getShared
            // aims it (an entry that held the old referent gives that hold back).
            entry->refEntry(p);
            _refList->data()[index] = p;
            entry->aimAt(p);
            entry->releaseEntry(old);
        }
    } else {
        entry->setRef(p);
    }
    indexReferent(p, index);
}

int kvDirectory::appendSlot(kvDirEntry* entry) {
    const int slot = getCount();
    append(entry);
    entry->_index = slot;
    if (_refList) {
        entry->refEntry(entry->getRef());
        _refList->append(entry->getRef());
    }
    indexReferent(entry->getRef(), slot);
    return slot;
}

int kvDirectory::insertEntry(kvDirEntry* entry) {
    if (!entry || (entry->getRef() && contains(entry->getRef())))
        return -1;
    return appendSlot(entry);
}

int kvDirectory::fastFindRefEntry(const void* pointer) const {
    if (!pointer || !_lookup)
        return -1;
    return _lookup->slots.find(pointer);
}

kvMetaField* kvDirectory::getEntryElementType(int index) const {
    auto* entry = dynamic_cast<kvMemoryDirEntry*>(getEntry(index));
    return entry ? entry->_memType : nullptr;
}

// Adding.

namespace {

int addToDirectoryVisit(kvObject* object, kvMetaField* field, void* data) {
    auto* directory = static_cast<kvDirectory*>(data);
    if (!field) {
        if (directory->contains(object))
            return kTerminate;
        if (kvObjectList* externals = directory->getExternalDirectoryList())
            for (int i = 0; i < externals->getCount(); ++i)
                if (auto* other = static_cast<kvDirectory*>(externals->get(i));
                    other && other->attemptResolve(directory, object))
                    return kTerminate;
        directory->addObjectRef(object, nullptr, kvDirEntry::kLocal);
        return kContinue;
    }
    if (!field->_persistent || field->_isRunTime)
        return kTerminate;
    kvMetaObject* meta = object->getMeta();
    if (meta->_writeProxy)
        if (kvMetaObject* proxy = meta->_writeProxy();
            proxy && field->_internalIndex >= proxy->getMetaFieldCount())
            return kTerminate;
    field->addToDirectory(object, directory);
    return kContinue;
}

} // namespace

int kvDirectory::addObject(kvObject* object, const char* name, int method) {
    if (!object)
        return -1;
    object->traverseFields(&addToDirectoryVisit, this);
    const int slot = fastFindRefEntry(object);
    if (kvDirEntry* entry = getEntry(slot)) {
        if (name)
            entry->setName(name);
        entry->_resolveMethod = method;
    }
    return slot;
}

int kvDirectory::memoryPoolHandleToRecord(kvMemoryPool* own, const char* named) const {
    if (!_useMemoryPoolAssignmentsState)
        return -1;
    kvMemoryPoolContext* context = kvMemoryPoolContext::getCurrentMemoryPoolContext();
    if (!context)
        return -1;
    kvMemoryPool* pool = own;
    if (_forceWriteMemoryPoolInfoFromMetaState && named && named[0])
        if (kvMemoryPool* chosen = context->getMemoryPool(named))
            pool = chosen;
    const int handle = pool ? context->getMemoryPoolHandle(pool) : -1;
    // Default and Current name no particular pool: the reader picks its own.
    return handle == kDefaultPoolHandle || handle == kCurrentPoolHandle ? -1 : handle;
}

int kvDirectory::addObjectRef(kvObject* object, const char* name, int method) {
    if (!object || contains(object))
        return -1;
    object->clean();
    kvMetaObject* meta = object->getMeta();
    if (isOfType(kvKVBFile::getClassMetaSafe())) {
        if (_autoWriteFilePreProcessState)
            object->preFileWrite();
        if (meta->_writeProxy)
            if (kvMetaObject* proxy = meta->_writeProxy()) {
                _concreteState = false;
                object->makeAbstract(proxy);
            }
    }
    kvObjectDirEntry* entry = kvObjectDirEntry::_instantiate();
    if (!entry)
        return -1;
    entry->setName(name);
    entry->_resolveMethod = method;
    entry->_refType = kvDirEntry::kObjectRef;
    entry->setRef(object);
    entry->_memoryPoolHandle = memoryPoolHandleToRecord(object->getMemoryPool(), meta->getPool());
    entry->setTypeMeta(meta);
    const int slot = appendSlot(entry);
    entry->decrementRefCount();
    return slot;
}

int kvDirectory::addMemoryRef(kvMetaField* field, void* block, kvMetaField* elementType, int alignmentType,
                              const char* name, int resolveMethod, bool counted) {
    if (!block || contains(block))
        return -1;
    kvMemoryDirEntry* entry = kvMemoryDirEntry::_instantiate();
    if (!entry)
        return -1;
    entry->setName(name);
    entry->_resolveMethod = resolveMethod;
    entry->_refType = kvDirEntry::kMemoryRef;
    entry->setMemType(elementType ? elementType->getGenericMetaField() ? elementType->getGenericMetaField()
                                                                       : elementType
                                  : nullptr);
    const size_t bytes = kvCoreHeap::sizeOf(block);
    entry->_memSize = int32_t(entry->elementsAreReferences() ? bytes / sizeof(void*) * 4 : bytes);
    entry->_alignmentTypeIndex = alignmentType;
    entry->_refCounted = counted;
    auto* blockField = dynamic_cast<kvMemoryRefMetaField*>(field);
    entry->_memoryPoolHandle = memoryPoolHandleToRecord(kvCoreHeap::containingPool(block),
                                                        blockField ? blockField->getPool() : nullptr);
    entry->setRef(block);
    const int slot = appendSlot(entry);
    entry->decrementRefCount();
    return slot;
}

int kvDirectory::addRawRef(void* pointer, const char* name, int resolveMethod) {
    if (!pointer || contains(pointer))
        return -1;
    kvDirEntry* entry = kvDirEntry::_instantiate();
    if (!entry)
        return -1;
    entry->setName(name);
    entry->_resolveMethod = resolveMethod;
    entry->_refType = kvDirEntry::kRawRef;
    entry->setRef(pointer);
    const int slot = appendSlot(entry);
    entry->decrementRefCount();
    return slot;
}

int kvDirectory::addGlobalRef(const char* name, void* p) {
    return addRawRef(p, name, kvDirEntry::kGlobal);
}

int kvDirectory::addExternalRef(const char* directoryName, const char* entryName, void* p) {
    if (p && contains(p))
        return -1;
    kvExternalDirEntry* entry = kvExternalDirEntry::_instantiate();
    if (!entry)
        return -1;
    entry->setName(entryName);
    entry->setDirectoryName(directoryName);
    entry->setEntryName(entryName);
    entry->_resolveMethod = kvDirEntry::kNameSpace;
    entry->setRef(p);
    const int slot = appendSlot(entry);
    entry->decrementRefCount();
    return slot;
}

int kvDirectory::addExternalIndexedRef(int directoryIndex, int slot, void* p) {
    if (p && contains(p))
        return -1;
    auto* other =
        _externalDirectoryList && directoryIndex >= 0 && directoryIndex < _externalDirectoryList->getCount()
            ? static_cast<kvDirectory*>(_externalDirectoryList->get(directoryIndex))
            : nullptr;
    kvDirEntry* target = other ? other->getEntry(slot) : nullptr;
    kvExternalIndexedEntry* entry = kvExternalIndexedEntry::_instantiate();
    if (!entry)
        return -1;
    entry->_directoryIndex = directoryIndex;
    entry->_entryIndex = slot;
    if (target) {
        entry->_entryType = target->getMeta();
        if (auto* objectEntry = dynamic_cast<kvObjectDirEntry*>(target))
            entry->_objectType = objectEntry->_typeMeta;
        entry->_kind = target->getReferentKind();
    }
    entry->setRef(p);
    const int result = appendSlot(entry);
    entry->decrementRefCount();
    return result;
}

void kvDirectory::addExternalDependency(kvDirectory* directory) {
    if (!directory || !_externalDirectoryList)
        return;
    for (int i = 0; i < _externalDirectoryList->getCount(); ++i)
        if (auto* d = static_cast<kvDirectory*>(_externalDirectoryList->get(i));
            d && d->_name == directory->_name)
            return;
    _externalDirectoryList->append(directory);
}

// Finding and removing.

kvDirEntry* kvDirectory::findEntryByEntryName(const char* name) const {
    if (!name)
        return nullptr;
    for (int i = 0; i < getCount(); ++i)
        if (kvDirEntry* entry = get(i); entry && entry->getName() && std::strcmp(entry->getName(), name) == 0)
            return getShared(i);
    return nullptr;
}

void* kvDirectory::findRefByEntryName(const char* name) const {
    kvDirEntry* entry = findEntryByEntryName(name);
    return entry ? entry->getRef() : nullptr;
}

kvObject* kvDirectory::findObjectRefByEntryName(const char* name) const {
    if (!name)
        return nullptr;
    for (int i = 0; i < getCount(); ++i)
        if (auto* entry = dynamic_cast<kvObjectDirEntry*>(get(i));
            entry && entry->getName() && std::strcmp(entry->getName(), name) == 0)
            return static_cast<kvObject*>(getRef(i));
    return nullptr;
}

void* kvDirectory::findMemoryRefByEntryName(const char* name) const {
    if (!name)
        return nullptr;
    for (int i = 0; i < getCount(); ++i)
        if (auto* entry = dynamic_cast<kvMemoryDirEntry*>(get(i));
            entry && entry->getName() && std::strcmp(entry->getName(), name) == 0)
            return getRef(i);
    return nullptr;
}

kvDirEntry* kvDirectory::findEntryByEntryRef(const void* p) const {
    for (int i = 0; i < getCount(); ++i)
        if (get(i) && getRef(i) == p)
            return getShared(i);
    return nullptr;
}

kvObject* kvDirectory::findObjectRefByObjectName(const char* name) const {
    if (!name)
        return nullptr;
    for (int i = 0; i < getCount(); ++i) {
        auto* entry = dynamic_cast<kvObjectDirEntry*>(get(i));
        auto* object = entry ? static_cast<kvObject*>(getRef(i)) : nullptr;
        if (!object)
            continue;
        auto* field = dynamic_cast<kvStringMetaField*>(object->getMeta()->getMetaField("_name"));
        if (!field)
            continue;
        const char* text = field->get(object);
        if (std::strcmp(text ? text : "", name) == 0)
            return object;
    }
    return nullptr;
}

namespace {
void reindex(kvDirectory* directory, ReferentIndex& slots) {
    slots.clear();
    for (int i = 0; i < directory->getCount(); ++i)
        if (kvDirEntry* entry = directory->getEntry(i)) {
            entry->_index = i;
            if (void* p = directory->getRef(i))
                slots.emplace(p, i);
        }
}
} // namespace

int kvDirectory::removeEntry(const char* name) {
    kvDirEntry* entry = findEntryByEntryName(name);
    if (!entry)
        return -1;
    const int slot = entry->_index >= 0 && entry->_index < getCount() && get(entry->_index) == entry
                         ? entry->_index
                         : find(entry);
    removeSlot(slot);
    return slot;
}

void kvDirectory::removeSlot(int slot) {
    if (_refList && slot < _refList->getCount()) {
        get(slot)->releaseEntry(_refList->get(slot));
        _refList->remove(slot);
    }
    remove(slot);
    reindex(this, _lookup->slots);
}

int kvDirectory::removeEntry(const void* p) {
    const int slot = fastFindRefEntry(p);
    if (slot < 0)
        return -1;
    removeSlot(slot);
    return slot;
}

int kvDirectory::replaceObjectInstance(kvObject* oldObject, kvObject* newObject) {
    if (!oldObject || oldObject == newObject)
        return 0;
    int replaced = 0;
    if (newObject)
        newObject->incrementRefCount();
    oldObject->incrementRefCount();
    for (int i = 0; i < getCount(); ++i)
        if (getRef(i) == oldObject) {
            setRef(i, newObject);
            ++replaced;
        }
    for (int i = 0; i < getCount(); ++i) {
        auto* entry = dynamic_cast<kvObjectDirEntry*>(get(i));
        auto* object = entry ? static_cast<kvObject*>(getRef(i)) : nullptr;
        if (!object)
            continue;
        kvMetaObject* meta = object->getMeta();
        for (int f = 0; f < meta->getMetaFieldCount(); ++f) {
            auto* field = dynamic_cast<kvObjectRefMetaField*>(meta->getIndexedMetaField(f));
            if (!field)
                continue;
            for (int e = 0; e < field->elementCount(); ++e)
                if (field->get(object, e) == oldObject) {
                    field->set(object, newObject, e);
                    ++replaced;
                }
        }
    }
    for (int i = 0; _infoList && i < _infoList->getCount(); ++i)
        if (_infoList->get(i) == oldObject) {
            _infoList->remove(i);
            --i;
        }
    oldObject->decrementRefCount();
    if (newObject)
        newObject->decrementRefCount();
    return replaced;
}

// Strings.

void kvDirectory::clearStrings() {
    if (!_lookup)
        return;
    for (const char* s : _lookup->strings)
        kvStringRef::releaseRef(s);
    _lookup->strings.clear();
    _lookup->stringIndex.clear();
}

void kvDirectory::setStrings(int count) {
    clearStrings();
    _lookup->strings.assign(size_t(count), nullptr);
}

void kvDirectory::putString(int index, const char* pooled) {
    kvStringRef::addRef(pooled);
    kvStringRef::releaseRef(_lookup->strings[size_t(index)]);
    _lookup->strings[size_t(index)] = pooled;
    _lookup->stringIndex.emplace(pooled, index);
}

int kvDirectory::useString(const char* pooled) {
    if (!_lookup)
        return -1;
    auto found = _lookup->stringIndex.find(pooled);
    if (found != _lookup->stringIndex.end())
        return found->second;
    const int index = int(_lookup->strings.size());
    kvStringRef::addRef(pooled);
    _lookup->strings.push_back(pooled);
    _lookup->stringIndex.emplace(pooled, index);
    return index;
}

const char* kvDirectory::getString(int index) const {
    if (!_lookup || index < 0 || size_t(index) >= _lookup->strings.size())
        return nullptr;
    return _lookup->strings[size_t(index)];
}

int kvDirectory::getStringCount() const {
    return _lookup ? int(_lookup->strings.size()) : 0;
}

// Infos.

void kvDirectory::appendInfo(kvInfo* info) {
    if (!info || !_infoList)
        return;
    if (!info->getName() || !info->getName()[0]) {
        int same = 0;
        for (int i = 0; i < _infoList->getCount(); ++i)
            if (_infoList->get(i) && _infoList->get(i)->getMeta() == info->getMeta())
                ++same;
        char name[256];
        std::snprintf(name, sizeof name, "%s%d", info->getMeta()->getName(), same);
        info->setName(name);
    }
    if (_infoList->find(info) < 0)
        _infoList->append(info);
    info->_directory = this;
}

void kvDirectory::insertInfo(int position, kvInfo* info) {
    if (!info || !_infoList)
        return;
    if (position < 0 || position > _infoList->getCount())
        position = _infoList->getCount();
    _infoList->append(nullptr);
    for (int i = _infoList->getCount() - 1; i > position; --i) {
        kvObject* moved = _infoList->get(i - 1);
        _infoList->data()[i] = moved;
    }
    info->incrementRefCount();
    _infoList->data()[position] = info;
    info->_directory = this;
}

kvInfo* kvDirectory::getInfo(const char* name) const {
    if (!name || !_infoList)
        return nullptr;
    for (int i = 0; i < _infoList->getCount(); ++i)
        if (kvInfo* info = _infoList->get(i); info && std::strcmp(info->_name.c_str(), name) == 0)
            return info;
    return nullptr;
}

kvInfo* kvDirectory::getInfo(int index) const {
    if (!_infoList || index < 0 || index >= _infoList->getCount())
        return nullptr;
    return _infoList->get(index);
}

int kvDirectory::getInfoCount() const {
    return _infoList ? _infoList->getCount() : 0;
}

int kvDirectory::removeInfo(kvInfo* info) {
    const int position = _infoList ? _infoList->find(info) : -1;
    if (position >= 0)
        _infoList->remove(position);
    return position;
}

int kvDirectory::removeInfo(const char* name) {
    return removeInfo(getInfo(name));
}

bool kvDirectory::attemptResolve(kvDirectory* target, void* p) {
    for (int i = 0; i < getInfoCount(); ++i)
        if (kvInfo* info = getInfo(i); info && info->_resolveState && info->attemptResolve(target, p))
            return true;
    return false;
}

void kvDirectory::releaseCachedInfoResources() {
    for (int i = 0; i < getInfoCount(); ++i)
        if (kvInfo* info = getInfo(i))
            info->releaseCachedResources();
}

// External entries and load counting.

bool kvDirectory::resolveExternal(kvExternalDirEntry* entry) {
    if (!entry)
        return false;
    kvDirEntry* found = entry->_entryName.get() ? findEntryByEntryName(entry->_entryName.get())
                                                : getEntry(entry->_entryIndex);
    if (!found || found->getReferentKind() != kvDirEntry::kReferentObject)
        return false;
    entry->setRef(found->getRef());
    return true;
}

kvSemaphore* kvDirectory::createLoadingSemaphore() {
    if (_loadingSemaphore)
        return _loadingSemaphore;
    kvSemaphore* semaphore = kvSemaphore::_instantiate();
    if (!semaphore)
        return nullptr;
    if (semaphore->activate() != kSuccess) {
        semaphore->decrementRefCount();
        return nullptr;
    }
    _loadingSemaphore = semaphore;
    return semaphore;
}

void kvDirectory::lockLoadCount() const {
    if (_loadingSemaphore)
        _loadingSemaphore->obtainResource(true);
    else if (_managingResource)
        _managingResource->lockDirectoryList();
}

void kvDirectory::unlockLoadCount() const {
    if (_loadingSemaphore)
        _loadingSemaphore->releaseResource();
    else if (_managingResource)
        _managingResource->unlockDirectoryList();
}

int kvDirectory::loadRef() {
    lockLoadCount();
    const int count = ++_loadedRefCount;
    unlockLoadCount();
    return count;
}

int kvDirectory::loadRelease() {
    lockLoadCount();
    const int count = --_loadedRefCount;
    unlockLoadCount();
    if (count < 1 && _managingResource) {
        incrementRefCount();
        _managingResource->removeDirectory(this);
        decrementRefCount();
    }
    return count;
}

int kvDirectory::getLoadCount() const {
    lockLoadCount();
    const int count = _loadedRefCount;
    unlockLoadCount();
    return count;
}

bool kvDirectory::isLoadPending() const {
    lockLoadCount();
    const bool pending = _loadPendingState;
    unlockLoadCount();
    return pending;
}

void kvDirectory::setLoadPending(bool pending) {
    lockLoadCount();
    _loadPendingState = pending;
    unlockLoadCount();
}

} // namespace Zuz::Core
