#include "engine/core/kvKVBFile.h"

// Writing a scene file: the sections built in memory, then put in place of the old file at once.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "engine/core/base/kvReplaceFile.h"
#include "engine/core/base/kvReportOnce.h"
#include "engine/core/kvArrayMetaField.h"
#include "engine/core/kvClassRegistry.h"
#include "engine/core/kvDataList.h"
#include "engine/core/kvFieldDeclarer.h"
#include "engine/core/kvFile.h"
#include "engine/core/kvInternalObjectList.h"
#include "engine/core/kvMemoryFile.h"
#include "engine/core/kvMemoryRefMetaField.h"
#include "engine/core/kvMetaObject.h"
#include "engine/core/kvRefMetaField.h"
#include "engine/core/kvRegistry.h"
#include "engine/core/kvReportHandler.h"
#include "engine/core/kvResource.h"
#include "engine/core/kvScalarMetaField.h"
#include "engine/core/kvStringMetaField.h"
#include "engine/core/memory/kvMemoryPoolContext.h"

namespace Zuz::Core {

namespace {

constexpr int kCoreSection = 2;

// Sections and strings are padded to whole words.
size_t roundUp4(size_t n) {
    return (n + 3) & ~size_t(3);
}

struct Out {
    std::vector<uint8_t> bytes;
    bool swap = false;

    void word(uint32_t v) {
        if (swap)
            v = __builtin_bswap32(v);
        const size_t at = bytes.size();
        bytes.resize(at + 4);
        std::memcpy(bytes.data() + at, &v, 4);
    }
    void half(uint16_t v) {
        if (swap)
            v = __builtin_bswap16(v);
        const size_t at = bytes.size();
        bytes.resize(at + 2);
        std::memcpy(bytes.data() + at, &v, 2);
    }
    void text(const char* s, size_t n) {
        const size_t at = bytes.size();
        bytes.resize(at + n, 0);
        if (s)
            std::memcpy(bytes.data() + at, s, std::min(n, std::strlen(s)));
    }
    void pad4() { bytes.resize(roundUp4(bytes.size()), 0); }
};

void nameTable(Out& out, const std::vector<std::string>& names, bool withOne) {
    size_t size = (withOne ? 12 : 8) + 4 * names.size();
    for (const auto& n : names)
        size += n.size() + 1;
    out.word(uint32_t(size));
    if (withOne)
        out.word(1);
    out.word(uint32_t(names.size()));
    for (const auto& n : names)
        out.word(uint32_t(n.size() + 1));
    for (const auto& n : names)
        out.text(n.c_str(), n.size() + 1);
}

// Bytes a field's value takes in a record: a reference or a string is a 4-byte word per element
// whatever the width of a pointer here.
uint16_t storedFieldSize(kvMetaField* field) {
    if (auto* reference = dynamic_cast<kvRefMetaField*>(field))
        return uint16_t(4 * reference->elementCount());
    return field->_size;
}

} // namespace

int kvKVBFile::writeFile(const char* name) {
    if (!_file && !name)
        return 0;
    if (kvRegistry* registry = kvRegistry::getMainRegistry())
        registry->getValue(kCoreSection, "forceWriteMemoryPoolInfoFromMetaState",
                           _forceWriteMemoryPoolInfoFromMetaState, _forceWriteMemoryPoolInfoFromMetaState,
                           false);
    if ((!getName() || !getName()[0])) {
        const char* fileName = name ? name : _file->getFileName();
        const char* slash = std::strrchr(fileName, '/');
        setDirectoryName(slash ? slash + 1 : fileName);
    }
    _hasInfo = false;
    _infoListPlace = -1;
    if (_infoList && _infoList->getCount() > 0) {
        _infoListPlace = addObject(_infoList, nullptr, kvDirEntry::kLocal);
        _hasInfo = _infoListPlace >= 0;
    }

    const bool swap = _endianSwap;
    __internalObjectList* classes =
        __internalNonRefCountedObjectList::makeDirect<__internalObjectList>(getTemporaryMemoryPoolInternal());
    if (!classes)
        return 0;
    kvMetaObject* entryClass = kvDirEntry::getClassMetaSafe();
    kvMetaObject::appendUniqueMetaObjectToListWithParents(classes, entryClass);
    for (int i = 0; i < entryClass->getDerivedTypeCount(); ++i)
        kvMetaObject::appendUniqueMetaObjectToListWithParents(classes, entryClass->getDerivedType(i));

    const int slots = getCount();
    const int first = kvObject::getClassMetaSafe()->getMetaFieldCount();
    _objectCount = _objectBufferSize = _memoryRefCount = _memoryRefBufferSize = 0;
    kvMetaObject* const objectEntryClass = kvObjectDirEntry::getClassMetaSafe();
    kvMetaObject* const memoryEntryClass = kvMemoryDirEntry::getClassMetaSafe();
    auto asObjectEntry = [&](kvDirEntry* entry) {
        return entry && entry->getMeta()->isOfType(objectEntryClass) ? static_cast<kvObjectDirEntry*>(entry)
                                                                     : nullptr;
    };
    auto asMemoryEntry = [&](kvDirEntry* entry) {
        return entry && entry->getMeta()->isOfType(memoryEntryClass) ? static_cast<kvMemoryDirEntry*>(entry)
                                                                     : nullptr;
    };
    std::unordered_map<kvMetaObject*, std::vector<kvStringMetaField*>> entryStrings;
    for (int i = 0; i < slots; ++i) {
        kvDirEntry* entry = getEntry(i);
        entry->_index = i;
        if (auto* objectEntry = asObjectEntry(entry)) {
            kvObject* object = objectEntry->getObject();
            if (!object)
                continue;
            kvMetaObject* meta = object->getMeta();
            if (meta->_writeProxy && meta->_writeProxy())
                meta = meta->_writeProxy();
            objectEntry->setTypeMeta(meta);
            objectEntry->_typeMetaIndex =
                kvMetaObject::appendUniqueMetaObjectToListWithParents(classes, meta);
            ++_objectCount;
            _objectBufferSize += object->getIoSize();
        } else if (auto* memoryEntry = asMemoryEntry(entry)) {
            ++_memoryRefCount;
            _memoryRefBufferSize += int32_t(roundUp4(size_t(memoryEntry->_memSize)));
            if (dynamic_cast<kvStringMetaField*>(memoryEntry->_memType) && entry->getRef()) {
                const size_t n = kvCoreHeap::sizeOf(entry->getRef()) / sizeof(void*);
                for (size_t e = 0; e < n; ++e)
                    useString(static_cast<const char**>(entry->getRef())[e]);
            }
        }
        kvMetaObject* meta = entry->getMeta();
        auto known = entryStrings.find(meta);
        if (known == entryStrings.end()) {
            std::vector<kvStringMetaField*> texts;
            for (int f = first; f < meta->getMetaFieldCount(); ++f)
                if (auto* text = dynamic_cast<kvStringMetaField*>(meta->getIndexedMetaField(f));
                    text && text->_persistent)
                    texts.push_back(text);
            known = entryStrings.emplace(meta, std::move(texts)).first;
        }
        for (kvStringMetaField* text : known->second)
            for (int e = 0; e < text->elementCount(); ++e)
                useString(text->get(entry, e));
    }

    // Entries, shared or one per slot.
    Out entries{{}, swap};
    Out index{{}, swap};
    const bool sharing = _sharingState;
    std::vector<int> uniqueOf(size_t(slots), -1);
    std::vector<kvDirEntry*> uniques;
    if (sharing) {
        _entryPool.clear();
        std::unordered_map<const kvDirEntry*, int> positions;
        for (int i = 0; i < slots; ++i) {
            kvDirEntry* unique = getEntry(i)->share(this);
            const auto [at, added] = positions.emplace(unique, int(uniques.size()));
            if (added)
                uniques.push_back(unique);
            uniqueOf[size_t(i)] = at->second;
        }
        // The file's own destruction does not run member destructors: give the storage back now.
        std::vector<kvDirEntry*>().swap(_entryPool);
        if (uniques.size() > 32767) {
            classes->decrementRefCount();
            return 0;
        }
    } else {
        for (int i = 0; i < slots; ++i)
            uniques.push_back(getEntry(i));
    }
    _entryCount = int32_t(uniques.size());
    for (kvDirEntry* entry : uniques) {
        const size_t at = entries.bytes.size();
        entries.bytes.resize(at + size_t(entry->getIoSize()), 0);
        entry->writeToMemory(entries.bytes.data() + at, this, classes, swap);
    }
    _entryBufferSize = int32_t(entries.bytes.size());
    _sharedEntries = sharing;
    if (sharing) {
        _indexBufferSize = 8 + 2 * slots;
        index.word(uint32_t(_indexBufferSize));
        index.word(uint32_t(slots));
        for (int i = 0; i < slots; ++i)
            index.half(uint16_t(uniqueOf[size_t(i)]));
    }

    // Objects.
    Out objects{{}, swap};
    objects.bytes.resize(size_t(_objectBufferSize), 0);
    size_t place = 0;
    for (int i = 0; i < slots; ++i)
        if (auto* entry = asObjectEntry(getEntry(i)); entry && entry->getObject()) {
            kvObject* object = entry->getObject();
            const int size = object->getIoSize();
            if (place + size_t(size) > objects.bytes.size()) {
                classes->decrementRefCount();
                return 0;
            }
            object->writeToMemory(objects.bytes.data() + place, this, classes, swap);
            place += size_t(size);
        }

    // Memory blocks.
    Out memory{{}, swap};
    memory.bytes.reserve(size_t(_memoryRefBufferSize));
    for (int i = 0; i < slots; ++i) {
        auto* entry = asMemoryEntry(getEntry(i));
        if (!entry)
            continue;
        const size_t stored = size_t(entry->_memSize);
        const size_t at = memory.bytes.size();
        memory.bytes.resize(at + roundUp4(stored), 0);
        uint8_t* to = memory.bytes.data() + at;
        void* block = entry->getRef();
        if (!block || stored == 0)
            continue;
        kvMetaField* kind = entry->_memType;
        if (entry->elementsAreReferences()) {
            for (size_t e = 0; e < stored / 4; ++e)
                kind->writeRawFieldMemory(static_cast<void**>(block) + e, to + 4 * e, this, swap);
        } else {
            std::memcpy(to, block, stored);
            const int elementSize = kind->computeSize();
            if (swap && elementSize > 0)
                kind->endianSwapMemory(to, int(stored / size_t(elementSize)));
        }
    }

    // Tables, written once every string and class is known.
    const int32_t classCount = classes->getCount();
    Out metaObjects{{}, swap};
    std::vector<uint8_t> names;
    for (int32_t i = 0; i < classCount; ++i) {
        auto* meta = static_cast<kvMetaObject*>(classes->get(i));
        const size_t length = (std::strlen(meta->getName()) + 2) & ~size_t(1);
        int described = 0;
        int kept = 0;
        for (int f = first; f < meta->getMetaFieldCount(); ++f) {
            kvMetaField* field = meta->getIndexedMetaField(f);
            if (field->_isRunTime)
                continue;
            ++kept;
            if (field->_persistent)
                ++described;
        }
        metaObjects.word(uint32_t(length));
        metaObjects.word(uint32_t(meta->_majorVersion));
        metaObjects.word(uint32_t(meta->_minorVersion));
        metaObjects.word(uint32_t(described));
        metaObjects.word(uint32_t(meta->_parent ? classes->find(meta->_parent) : -1));
        metaObjects.word(uint32_t(first + kept));
    }
    for (int32_t i = 0; i < classCount; ++i) {
        auto* meta = static_cast<kvMetaObject*>(classes->get(i));
        const size_t length = (std::strlen(meta->getName()) + 2) & ~size_t(1);
        metaObjects.text(meta->getName(), length);
        for (int f = first; f < meta->getMetaFieldCount(); ++f) {
            kvMetaField* field = meta->getIndexedMetaField(f);
            if (field->_isRunTime || !field->_persistent)
                continue;
            metaObjects.half(uint16_t(field->getTypeIndex()));
            metaObjects.half(uint16_t(f));
            metaObjects.half(storedFieldSize(field));
        }
    }
    _metaObjectCount = classCount;
    _metaObjectBufferSize = int32_t(metaObjects.bytes.size());
    classes->decrementRefCount();

    Out metaFields{{}, swap};
    __internalObjectList* kinds = kvMetaField::getMetaFieldTypes();
    _metaFieldCount = kinds->getCount();
    for (int k = 0; k < _metaFieldCount; ++k) {
        auto* kind = static_cast<kvMetaField*>(kinds->get(k));
        metaFields.word(uint32_t(std::strlen(kind->getMetaName()) + 1));
        metaFields.word(uint32_t(kind->getMeta()->_majorVersion));
        metaFields.word(uint32_t(kind->getMeta()->_minorVersion));
    }
    for (int k = 0; k < _metaFieldCount; ++k) {
        const char* n = static_cast<kvMetaField*>(kinds->get(k))->getMetaName();
        metaFields.text(n, std::strlen(n) + 1);
    }
    _metaFieldBufferSize = int32_t(metaFields.bytes.size());

    Out alignments{{}, swap};
    {
        std::vector<std::string> list;
        if (kvResource* resource = kvResource::getGlobalResource())
            for (int i = 0; i < resource->getAlignmentCount(); ++i)
                list.emplace_back(resource->getAlignmentName(i) ? resource->getAlignmentName(i) : "");
        nameTable(alignments, list, true);
    }

    Out externals{{}, swap};
    kvObjectList* externalList = getExternalDirectoryList();
    _hasExternal = externalList && externalList->getCount() > 0;
    if (_hasExternal) {
        std::vector<std::string> list;
        for (int i = 0; i < externalList->getCount(); ++i) {
            auto* directory = static_cast<kvDirectory*>(externalList->get(i));
            list.emplace_back(directory && directory->getName() ? directory->getName() : "");
        }
        nameTable(externals, list, true);
    }

    Out pools{{}, swap};
    _hasMemoryPoolNames = _useMemoryPoolAssignmentsState;
    if (_hasMemoryPoolNames) {
        std::vector<std::string> list;
        size_t size = 8;
        for (int h = 0; h < kMemoryPoolHandleCount; ++h) {
            const char* n = kvGetMemoryPoolName(h);
            list.emplace_back(n ? n : "");
            size += list.back().size() + 1;
        }
        pools.word(uint32_t(size));
        pools.word(uint32_t(list.size()));
        for (const auto& n : list)
            pools.text(n.c_str(), n.size() + 1);
    }

    Out strings{{}, swap};
    {
        const int count = getStringCount();
        size_t size = 8;
        for (int i = 0; i < count; ++i)
            size += 4 + (getString(i) ? std::strlen(getString(i)) + 1 : 0);
        strings.word(uint32_t(size));
        strings.word(uint32_t(count));
        for (int i = 0; i < count; ++i) {
            const char* s = getString(i);
            const size_t length = s ? std::strlen(s) + 1 : 0;
            strings.word(uint32_t(length));
            strings.text(s, length);
        }
        _stringBufferSize = int32_t(size);
    }

    Out file{{}, swap};
    uint32_t version = uint32_t(_magicVersion) & 0xFFFF;
    if (_hasInfo)
        version |= kHasInfoBit;
    if (_hasExternal)
        version |= kHasExternalBit;
    if (sharing)
        version |= kSharedEntriesBit;
    if (_hasMemoryPoolNames)
        version |= kHasMemoryPoolNamesBit;
    for (uint32_t w :
         {uint32_t(_entryBufferSize), uint32_t(_entryCount), uint32_t(_metaObjectBufferSize),
          uint32_t(_metaObjectCount), uint32_t(_objectBufferSize), uint32_t(_objectCount),
          uint32_t(_memoryRefBufferSize), uint32_t(_memoryRefCount), uint32_t(_metaFieldBufferSize),
          uint32_t(_metaFieldCount), uint32_t(_magicCookie), version})
        file.word(w);
    for (Out* section :
         {&strings, &metaFields, &alignments, &metaObjects, &externals, &pools, &entries, &index})
        file.bytes.insert(file.bytes.end(), section->bytes.begin(), section->bytes.end());
    if (_hasInfo)
        file.word(uint32_t(_infoListPlace));
    file.bytes.insert(file.bytes.end(), objects.bytes.begin(), objects.bytes.end());
    file.bytes.insert(file.bytes.end(), memory.bytes.begin(), memory.bytes.end());

    bool ok;
    if (_file) {
        ok = file.bytes.empty() || _file->fwrite(file.bytes.data(), int(file.bytes.size()), 1) == 1;
    } else {
        ok = kvReplaceFile(name, file.bytes.data(), file.bytes.size());
    }
    if (!ok)
        return 0;
    if (_autoWriteFilePostProcessState)
        writeFilePostProcess();
    return slots;
}

} // namespace Zuz::Core
