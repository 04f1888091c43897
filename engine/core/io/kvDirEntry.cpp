#include "engine/core/io/kvDirEntry.h"

#include "engine/core/io/kvKVBMetaInfo.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/base/kvReportOnce.h"
#include "engine/core/io/kvDirectory.h"
#include "engine/core/io/kvKVBFile.h"
#include "engine/core/io/kvReportHandler.h"
#include "engine/core/io/kvResource.h"
#include "engine/core/object/kvCloneInfo.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMemoryRefMetaField.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/core/object/kvStringMetaField.h"

namespace Zuz::Core {

KV_IMPLEMENT_CLASS(kvDirEntry, kvNamedObject)
KV_FIELDS(kvDirEntry) {
    kvIntMetaField* index = KV_FIELD(_index, kvIntMetaField);
    index->setDefault(-1);
    index->_persistent = false;
}
KV_FIELD(_resolveMethod, kvIntMetaField)->_persistent = false;
KV_FIELD(_refType, kvIntMetaField)->_persistent = false;
KV_FIELD(_ref, kvRawRefMetaField)->_persistent = false;
KV_FIELDS_END

KV_IMPLEMENT_CLASS(kvObjectDirEntry, kvDirEntry)
KV_FIELDS(kvObjectDirEntry)
KV_FIELD(_typeMeta, kvRawRefMetaField)->_persistent = false;
{
    kvStringMetaField* name = KV_FIELD(_typeMetaName, kvStringMetaField);
    name->setDefault("NoMeta");
    name->_persistent = false;
}
KV_FIELD(_majorVersion, kvIntMetaField)->_persistent = false;
KV_FIELD(_minorVersion, kvIntMetaField)->_persistent = false;
KV_FIELD(_typeMetaIndex, kvIntMetaField)->setDefault(-1);
KV_FIELD(_memoryPoolHandle, kvIntMetaField)->setDefault(-1);
KV_FIELDS_END

KV_IMPLEMENT_CLASS(kvMemoryDirEntry, kvDirEntry)
KV_FIELDS(kvMemoryDirEntry)
KV_FIELD(_memSize, kvIntMetaField);
{
    kvIntMetaField* size = KV_FIELD(_memTypeSize, kvIntMetaField);
    size->setDefault(-1);
    size->_persistent = false;
}
KV_FIELD(_memType, kvRawRefMetaField)->_persistent = false;
KV_FIELD(_memTypeIndex, kvIntMetaField)->setDefault(-1);
KV_FIELD(_refCounted, kvBoolMetaField)->setDefault(true);
KV_FIELD(_alignmentTypeIndex, kvIntMetaField)->setDefault(-1);
KV_FIELD(_memoryPoolHandle, kvIntMetaField)->setDefault(-1);
KV_FIELDS_END

KV_IMPLEMENT_CLASS(kvExternalDirEntry, kvDirEntry)
KV_FIELDS(kvExternalDirEntry)
KV_FIELD(_directoryName, kvStringMetaField)->setDefault("Tessivar");
KV_FIELD(_entryName, kvStringMetaField)->setDefault("default");
KV_FIELD(_entryIndex, kvIntMetaField);
{
    kvStringMetaField* path = KV_FIELD(_externalFilePath, kvStringMetaField);
    path->setDefault("");
    path->_persistent = false;
}
KV_FIELDS_END

KV_IMPLEMENT_CLASS(kvExternalInfoEntry, kvDirEntry)
KV_FIELDS(kvExternalInfoEntry)
KV_FIELD(_key, kvStringMetaField);
KV_FIELD(_directoryIndex, kvIntMetaField)->setDefault(-1);
KV_FIELD(_infoName, kvStringMetaField);
KV_FIELDS_END

KV_IMPLEMENT_CLASS(kvExternalIndexedEntry, kvDirEntry)
KV_FIELDS(kvExternalIndexedEntry)
KV_FIELD(_directoryIndex, kvIntMetaField);
KV_FIELD(_entryIndex, kvIntMetaField);
KV_FIELD(_entryType, kvRawRefMetaField)->_persistent = false;
KV_FIELD(_entryTypeIndex, kvIntMetaField)->setDefault(-1);
KV_FIELD(_objectType, kvRawRefMetaField)->_persistent = false;
KV_FIELD(_objectTypeIndex, kvIntMetaField)->setDefault(-1);
KV_FIELDS_END

namespace {

// Classes whose instances a scene file may not create: they are the
// machinery that reads it. The answer only depends on the class's ancestors, so each class keeps
// it once found, with the parent it was found under (a class moved under another parent asks
// again). Loader threads may ask for one class at once: both find the same answer.
bool classMayComeFromFile(kvMetaObject* meta) {
    const int8_t known = __atomic_load_n(&meta->_fileMayCreate, __ATOMIC_RELAXED);
    if (known >= 0 && __atomic_load_n(&meta->_fileMayCreateParent, __ATOMIC_RELAXED) == meta->_parent)
        return known != 0;
    static kvMetaObject* (*const refused[])() = {
        &kvDirEntry::getClassMetaSafe,  &kvDirectory::getClassMetaSafe,
        &kvResource::getClassMetaSafe,  &kvMetaObject::getClassMetaSafe,
        &kvMetaField::getClassMetaSafe, &kvKVBMetaInfoList::getClassMetaSafe};
    bool may = true;
    for (auto get : refused)
        if (kvMetaObject* r = get(); r && meta->isOfType(r)) {
            may = false;
            break;
        }
    __atomic_store_n(&meta->_fileMayCreateParent, meta->_parent, __ATOMIC_RELAXED);
    __atomic_store_n(&meta->_fileMayCreate, int8_t(may ? 1 : 0), __ATOMIC_RELAXED);
    return may;
}

kvMemoryPool* poolForHandle(int handle, kvMemoryPool* filePool) {
    if (handle == -1 || handle == 6 || handle == 7)
        return filePool ? filePool : kvCoreHeap::currentPool();
    if (kvMemoryPool* pool = kvCoreHeap::poolByHandle(handle))
        return pool;
    return filePool ? filePool : kvCoreHeap::currentPool();
}

// Object and external entries hold a count on the object they refer to.
void holdObject(void*& slot, void* p) {
    kvObject* next = static_cast<kvObject*>(p);
    kvObject* old = static_cast<kvObject*>(slot);
    if (next)
        next->incrementRefCount();
    slot = next;
    if (old)
        old->decrementRefCount();
}

} // namespace

// Object entries.

void kvObjectDirEntry::setRef(void* p) {
    if (!_refHeld) {
        // An aim held nothing: count the new referent only.
        _ref = nullptr;
        _refHeld = true;
    }
    holdObject(_ref, p);
}

void kvObjectDirEntry::aimAt(void* p) {
    if (_ref == p)
        return;
    if (_refHeld) {
        setRef(nullptr);
        _refHeld = false;
    }
    _ref = p;
}

kvDirEntry* kvObjectDirEntry::share(kvKVBFile* file) {
    for (kvDirEntry* other : file->_entryPool)
        if (other->getMeta() == getMeta()) {
            const auto* o = static_cast<const kvObjectDirEntry*>(other);
            if (o->_typeMeta == _typeMeta && o->_typeMetaName == _typeMetaName &&
                o->_memoryPoolHandle == _memoryPoolHandle)
                return other;
        }
    file->_entryPool.push_back(this);
    return this;
}

void kvObjectDirEntry::refRef(void* p) {
    if (p)
        static_cast<kvObject*>(p)->incrementRefCount();
}

void kvObjectDirEntry::releaseRef(void* p) {
    if (p)
        static_cast<kvObject*>(p)->decrementRefCount();
}

bool kvObjectDirEntry::readRead(kvKVBFile* file) {
    return !getObject() || file->readObjectRecord(this, false);
}

bool kvObjectDirEntry::readReadVersion3(kvKVBFile* file) {
    return readRead(file);
}

bool kvObjectDirEntry::readFastRead(kvKVBFile* file) {
    return !getObject() || file->readObjectRecord(this, true);
}

void kvObjectDirEntry::readFinishConstruction(bool unread) {
    kvObject* object = getObject();
    if (!object)
        return;
    if (unread) {
        object->construct();
        object->internalResetFields();
    }
    object->finishConstructDerivedFromFile(_typeMeta);
}

void kvObjectDirEntry::setTypeMeta(kvMetaObject* meta) {
    _typeMeta = meta;
    _typeMetaName.set(meta ? meta->getName() : "NoMeta");
}

bool kvObjectDirEntry::readSetup(kvKVBFile* file) {
    kvMetaObject* meta = nullptr;
    if (_typeMetaIndex >= 0) {
        meta = file->getMetaObjectInFile(_typeMetaIndex);
        if (!meta) {
            file->_hasCriticalFailure = true;
            return false;
        }
    } else {
        meta = kvMetaObject::findType(_typeMetaName.get());
    }
    _typeMeta = meta;
    if (!meta) {
        kvDirEntry::setRef(nullptr);
        return true;
    }
    kvObject* object =
        classMayComeFromFile(meta)
            ? meta->createPersistentInstance(poolForHandle(_memoryPoolHandle, file->_objectMemoryPool))
            : nullptr;
    if (!object) {
        file->_hasCriticalFailure = true;
        return false;
    }
    // Through the file: a slot of a shared entry keeps its referent in the file's list.
    if (file->holdsEntryAt(_index, this))
        file->setRef(_index, object);
    else
        setRef(object);
    object->decrementRefCount();
    return true;
}

void kvObjectDirEntry::readPostRead(kvKVBFile*) {
    if (kvObject* object = getObject())
        object->postFileRead();
}

int kvObjectDirEntry::getSize() const {
    return _typeMeta ? _typeMeta->_sizeofSize : 0;
}

// Memory entries.

void kvMemoryDirEntry::setMemType(kvMetaField* kind) {
    _memType = kind ? kind : kvCharMetaField::getMetaField();
    _memTypeIndex = _memType->getTypeIndex();
}

bool kvMemoryDirEntry::elementsAreReferences() const {
    return dynamic_cast<kvRefMetaField*>(_memType) != nullptr;
}

size_t kvMemoryDirEntry::memoryBytes() const {
    if (_memSize <= 0)
        return 0;
    return elementsAreReferences() ? size_t(_memSize) / 4 * sizeof(void*) : size_t(_memSize);
}

kvDirEntry* kvMemoryDirEntry::share(kvKVBFile* file) {
    for (kvDirEntry* other : file->_entryPool)
        if (other->getMeta() == getMeta()) {
            const auto* o = static_cast<const kvMemoryDirEntry*>(other);
            if (o->_memTypeIndex == _memTypeIndex && o->_memSize == _memSize &&
                o->_refCounted == _refCounted && o->_memoryPoolHandle == _memoryPoolHandle &&
                o->_alignmentTypeIndex == _alignmentTypeIndex)
                return other;
        }
    file->_entryPool.push_back(this);
    return this;
}

bool kvMemoryDirEntry::readMemorySpecial(kvKVBFile* file) {
    return file->readMemoryBlock(this);
}

bool kvMemoryDirEntry::readSetup(kvKVBFile* file) {
    kvMetaField* kind =
        _memTypeIndex >= 0 ? file->getMetaFieldInFile(_memTypeIndex) : kvCharMetaField::getMetaField();
    if (_alignmentTypeIndex >= 0 && file->alignmentInFile(_alignmentTypeIndex) < 0)
        kind = nullptr;
    if (!kind || _memSize < 0 || (dynamic_cast<kvRefMetaField*>(kind) && _memSize % 4 != 0) ||
        !file->reserveMemoryBlock(size_t(_memSize))) {
        file->_hasCriticalFailure = true;
        return false;
    }
    _memType = kind;
    const size_t bytes = memoryBytes();
    if (bytes == 0) {
        setRef(nullptr);
        return true;
    }
    // The alignment comes from this program: its value for the file's alignment type, else the
    // element kind's own, else 16.
    size_t alignment = 16;
    if (_alignmentTypeIndex >= 0)
        alignment = size_t(file->alignmentInFile(_alignmentTypeIndex));
    else if (_memTypeIndex >= 0)
        alignment = size_t(std::max(kind->computeRequiredAlignment(), 0));
    kvMemoryPool* pool = poolForHandle(_memoryPoolHandle, file->_dataMemoryPool);
    void* block = nullptr;
    if (alignment > 4) {
        block = kvCoreHeap::allocateAligned(pool, bytes, std::bit_ceil(alignment));
        if (block)
            std::memset(block, 0, bytes);
    } else {
        block = kvCoreHeap::allocateZeroed(pool, bytes);
    }
    if (!block) {
        file->_hasCriticalFailure = true;
        return false;
    }
    _ownsBlock = true;
    setRef(block);
    return true;
}

void kvMemoryDirEntry::userDestruct() {
    cleanupOnFailure(nullptr);
}

void kvMemoryDirEntry::cleanupOnFailure(kvDirectory*) {
    void* block = _ref;
    if (_ownsBlock && block) {
        // A block nobody took over still holds what its elements counted.
        const size_t n = kvCoreHeap::sizeOf(block) / sizeof(void*);
        if (_refCounted && dynamic_cast<kvObjectRefMetaField*>(_memType)) {
            for (size_t i = 0; i < n; ++i)
                if (kvObject* object = static_cast<kvObject**>(block)[i])
                    object->decrementRefCount();
        } else if (_refCounted && dynamic_cast<kvStringMetaField*>(_memType)) {
            for (size_t i = 0; i < n; ++i)
                kvStringRef::releaseRef(static_cast<const char**>(block)[i]);
        }
        kvCoreHeap::release(block);
    }
    _ownsBlock = false;
    setRef(nullptr);
}

// External entries.

void kvExternalDirEntry::userConstruct() {
    _resolveMethod = kGlobal;
    _refType = kObjectRef;
}

void kvExternalDirEntry::setRef(void* p) {
    holdObject(_ref, p);
}

bool kvExternalDirEntry::readSetup(kvKVBFile* file) {
    _externalFilePath.set(file->basePath());
    resolve(file->_userLoadFunction);
    if (!_ref) {
        static kvReportOnce site;
        site([&] {
            return kvReportWarning(
                "kvKVBFile::readFile() - External Entry \"%s\" failed to load with base path "
                "(\"%s\")\n",
                _entryName.c_str(), _externalFilePath.c_str());
        });
        file->_hasCriticalFailure = true;
        return false;
    }
    return true;
}

bool kvExternalDirEntry::resolve(bool (*fn)(kvExternalDirEntry*)) {
    if (kvResource* resource = kvResource::getGlobalResource())
        if (kvDirectory* directory = resource->getDirectory(_directoryName.get())) {
            directory->resolveExternal(this);
            directory->decrementRefCount();
        }
    if (!_ref)
        load(fn);
    if (!_ref && fn)
        fn(this);
    return _ref != nullptr;
}

bool kvExternalDirEntry::load(bool (*)(kvExternalDirEntry*)) {
    const char* name = _directoryName.get();
    if (!kvIsContainedFileName(name))
        return false;
    kvKVBFile* file = kvKVBFile::_instantiate();
    if (!file)
        return false;
    file->setDirectoryName(name);
    int slots = -1;
    if (_externalFilePath.get() && _externalFilePath.get()[0]) {
        const std::string path = std::string(_externalFilePath.get()) + "/" + name;
        slots = file->readFile(path.c_str());
    }
    if (slots <= 0) {
        file->decrementRefCount();
        file = kvKVBFile::_instantiate();
        if (!file)
            return false;
        file->setDirectoryName(name);
        slots = file->readFile(name);
    }
    if (slots > 0) {
        kvDirEntry* entry = file->findEntryByEntryName(_entryName.get());
        if (!entry)
            entry = file->findEntryByEntryName("root");
        if (entry && entry->getReferentKind() == kReferentObject)
            setRef(entry->getRef());
    }
    file->decrementRefCount();
    return _ref != nullptr;
}

bool kvExternalInfoEntry::addToDirectory(kvDirectory* directory, kvInfo* info, const char* key, void* p) {
    if (!directory || !info || directory->contains(p))
        return false;
    kvExternalInfoEntry* entry = kvExternalInfoEntry::_instantiate();
    if (!entry)
        return false;
    int position = -1;
    if (kvObjectList* list = directory->getExternalDirectoryList())
        position = list->find(info->_directory);
    entry->_directoryIndex = position;
    entry->_infoName.set(info->getName() ? info->getName() : "");
    entry->_key.set(key);
    entry->setRef(p);
    entry->_refType = kObjectRef;
    directory->insertEntry(entry);
    entry->decrementRefCount();
    return true;
}

namespace {

kvDirectory* externalDirectory(kvKVBFile* file, int index) {
    kvObjectList* list = file->getExternalDirectoryList();
    if (!list || index < 0 || index >= list->getCount())
        return nullptr;
    return static_cast<kvDirectory*>(list->get(index));
}

} // namespace

kvDirEntry::ReferentKind kvExternalInfoEntry::getReferentKind() const {
    return _ref ? _kind : kReferentNone;
}

bool kvExternalInfoEntry::readSetup(kvKVBFile* file) {
    kvDirectory* directory = externalDirectory(file, _directoryIndex);
    kvInfo* info = directory ? directory->getInfo(_infoName.c_str()) : nullptr;
    if (!info) {
        file->_hasCriticalFailure = true;
        setRef(nullptr);
        return false;
    }
    setRef(info->resolve(_key.get(), file));
    _kind = info->getReferentKind(_key.get());
    const std::string self = std::string("__this_") + info->_name.c_str();
    if (_key.get() && self == _key.get()) {
        _kind = kReferentObject;
    } else if (kvMetaField* field = _key.get() ? info->getMeta()->getMetaField(_key.get()) : nullptr) {
        if (dynamic_cast<kvObjectRefMetaField*>(field))
            _kind = kReferentObject;
        else if (dynamic_cast<kvMemoryRefMetaField*>(field))
            _kind = kReferentMemory;
    }
    return true;
}

bool kvExternalIndexedEntry::readSetup(kvKVBFile* file) {
    kvDirectory* directory = externalDirectory(file, _directoryIndex);
    kvDirEntry* target = directory ? directory->getEntry(_entryIndex) : nullptr;
    _kind = target ? target->getReferentKind() : kReferentNone;
    setRef(target ? target->getRef() : nullptr);
    return true;
}

// Writing, and what a clone info learns from the entries.

void kvObjectDirEntry::writeMakeProxy(kvKVBFile*) {
    kvObject* object = getObject();
    if (!object)
        return;
    // A class with a write proxy is stored under the proxy class.
    kvMetaObject* meta = object->getMeta();
    if (meta->_writeProxy && meta->_writeProxy())
        meta = meta->_writeProxy();
    setTypeMeta(meta);
}

bool kvObjectDirEntry::writeComputeBufferSize(kvKVBFile* file) {
    kvObject* object = getObject();
    if (!object)
        return true;
    _typeMetaIndex = file->writeClassInFile(_typeMeta ? _typeMeta : object->getMeta());
    const long long size = (long long)file->_objectBufferSize + object->getIoSize();
    if (_typeMetaIndex < 0 || size > INT32_MAX)
        return false;
    ++file->_objectCount;
    file->_objectBufferSize = int32_t(size);
    return true;
}

bool kvObjectDirEntry::writeWrite(kvKVBFile* file) {
    kvObject* object = getObject();
    if (!object)
        return true;
    const int size = object->getIoSize();
    char* at = file->writeChunkReserve(size);
    return at && object->writeToMemory(at, file, file->getMetaObjectListInFile(), file->_endianSwap) == size;
}

void kvObjectDirEntry::appendToCloneInfo(kvCloneInfo* info) {
    kvObject* object = getObject();
    if (!info || !object)
        return;
    kvMetaObject* meta = object->getMeta();
    for (int i = 0; i < meta->getMetaFieldCount(); ++i)
        if (auto* reference = dynamic_cast<kvRefMetaField*>(meta->getIndexedMetaField(i)))
            info->append(object, reference);
}

bool kvMemoryDirEntry::writeComputeBufferSize(kvKVBFile* file) {
    const long long size = (long long)file->_memoryRefBufferSize + ((std::max(_memSize, 0) + 3) & ~3);
    if (size > INT32_MAX)
        return false;
    ++file->_memoryRefCount;
    file->_memoryRefBufferSize = int32_t(size);
    return true;
}

bool kvMemoryDirEntry::writeMemorySpecial(kvKVBFile* file) {
    return file->writeMemoryBlock(this);
}

void kvMemoryDirEntry::appendToCloneInfo(kvCloneInfo* info) {
    auto* kind = dynamic_cast<kvRefMetaField*>(_memType);
    if (!info || !kind || !_ref)
        return;
    const size_t count = memoryBytes() / sizeof(void*);
    for (size_t i = 0; i < count; ++i)
        info->append(static_cast<void**>(_ref) + i, kind);
}

} // namespace Zuz::Core
