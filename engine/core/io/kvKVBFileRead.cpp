// The scene-file reader: its steps, in the order of the file's sections.

#include "engine/core/io/kvKVBFileRead.h"
#include "engine/core/base/kvReportOnce.h"
#include "engine/core/io/kvFile.h"
#include "engine/core/io/kvKVBFile.h"
#include "engine/core/io/kvKVBMetaInfo.h"
#include "engine/core/io/kvKVBStatistics.h"
#include "engine/core/io/kvMemoryFile.h"
#include "engine/core/io/kvRegistry.h"
#include "engine/core/io/kvReportHandler.h"
#include "engine/core/io/kvResource.h"
#include "engine/core/object/kvArrayMetaField.h"
#include "engine/core/object/kvClassRegistry.h"
#include "engine/core/object/kvCompoundMetaField.h"
#include "engine/core/object/kvDataList.h"
#include "engine/core/object/kvDataLists.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvInternalObjectList.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvMemoryRefMetaField.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/core/object/kvStringMetaField.h"
#include "engine/core/sys/kvTimer.h"
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace Zuz::Core {

using namespace kvbRead;

namespace kvbRead {

// Names in tables of the form: size, 1, count, lengths, names.
bool readNameTable(Cursor c, std::vector<std::string>& names) {
    uint32_t size, unused;
    int32_t n;
    if (!c.word(size) || size < 12 || size > c.size || !c.word(unused))
        return false;
    c.size = size;
    if (!c.count(n, 4))
        return false;
    std::vector<uint32_t> lengths(static_cast<size_t>(n));
    for (auto& length : lengths)
        if (!c.word(length))
            return false;
    names.resize(size_t(n));
    for (size_t i = 0; i < lengths.size(); ++i)
        if (!c.name(lengths[i], names[i]))
            return false;
    return true;
}

} // namespace kvbRead

namespace {

void dropReferences(kvObject* object) {
    kvMetaObject* meta = object->getMeta();
    // A list whose count the file made larger than its block must not walk it.
    if (object->isOfType(kvDataList::getClassMetaSafe())) {
        auto* list = static_cast<kvDataList*>(object);
        const int element = list->getElementSize();
        const size_t bytes = list->_data ? kvCoreHeap::sizeOf(list->_data) : 0;
        if (list->_count < 0 || element < 1 || size_t(list->_count) * size_t(element) > bytes)
            list->_count = 0;
        if (list->_capacity < list->_count || element < 1 ||
            size_t(list->_capacity) * size_t(element) > bytes)
            list->_capacity = list->_count;
    }
    for (int i = kvObject::getClassMetaSafe()->getMetaFieldCount(); i < meta->getMetaFieldCount(); ++i) {
        kvMetaField* field = meta->getIndexedMetaField(i);
        if (auto* ref = dynamic_cast<kvObjectRefMetaField*>(field)) {
            for (int e = 0; e < ref->elementCount(); ++e)
                ref->set(object, nullptr, e);
        } else if (auto* memory = dynamic_cast<kvMemoryRefMetaField*>(field)) {
            memory->releaseObjects(object);
        }
    }
}

} // namespace

bool kvKVBFile::ReadState::wholeTable(int32_t size, Cursor& c) {
    if (size < 0 || !file->sourceHolds(size) || !file->allocateReadChunkBuffer(std::max(size, 4)) ||
        !file->chunkReset(size))
        return false;
    const char* p = file->chunk(size);
    if (!p)
        return false;
    c = Cursor{reinterpret_cast<const uint8_t*>(p), size_t(size), 0, rs.swap};
    return true;
}

// A table whose first word gives its size (at least minimum), read whole into the buffer.
bool kvKVBFile::ReadState::sizedTable(uint32_t minimum, Cursor& c) {
    uint8_t head[4];
    if (!file->readDirect(head, 4))
        return false;
    const uint32_t size = load32(head, rs.swap);
    if (size < minimum || size < 4 || size > uint32_t(INT32_MAX) || !file->sourceHolds(size - 4) ||
        !file->allocateReadChunkBuffer(int(size)))
        return false;
    std::memcpy(file->_chunk, head, 4);
    if (!file->readDirect(file->_chunk + 4, int(size - 4)))
        return false;
    c = Cursor{reinterpret_cast<const uint8_t*>(file->_chunk), size_t(size), 0, rs.swap};
    return true;
}

// Makes the next record of a streamed section lie whole in the buffer (its head, and its length
// plus extra bytes, as far as the section goes) and gives a cursor from it to the buffer's end.
bool kvKVBFile::ReadState::nextRecord(Cursor& c, int extra) {
    const int head = std::min(8, file->_bufferSize);
    if (head <= 0 || !file->chunkValidate(head))
        return false;
    if (head == 8) {
        const auto* at = reinterpret_cast<const uint8_t*>(file->getObjectBufferPlace());
        const long long length = std::max<long long>((long long)load32(at + 4, rs.swap) + extra, 8);
        if (!file->chunkValidate(int(std::min<long long>(length, file->_bufferSize))))
            return false;
    }
    c = Cursor{reinterpret_cast<const uint8_t*>(file->getObjectBufferPlace()), size_t(file->chunkAvailable()),
               0, rs.swap};
    return true;
}

bool kvKVBFile::ReadState::skipBytes(size_t size) {
    while (size > 0) {
        const int piece = int(std::min<size_t>(size, size_t(file->_chunkSize)));
        if (!file->chunk(piece))
            return false;
        size -= size_t(piece);
    }
    return true;
}

bool kvKVBFile::ReadState::readHeader() {
    if (!file->allocateReadChunkBuffer(192) || !file->chunkReset(48))
        return false;
    const auto* h = reinterpret_cast<const uint8_t*>(file->chunk(48));
    if (!h)
        return false;
    uint32_t w[12];
    for (int i = 0; i < 12; ++i)
        w[i] = load32(h + 4 * i, false);
    if (w[10] != uint32_t(file->_magicCookie)) {
        for (auto& v : w)
            v = __builtin_bswap32(v);
        if (w[10] != uint32_t(file->_magicCookie))
            return false;
        rs.swap = true;
    }
    file->_endianSwap = rs.swap;
    rs.version = int(w[11] & 0xFFFF);
    if (rs.version > kvKVBFile::kNewestVersion)
        return false;
    file->_magicVersion = rs.version;
    file->_hasInfo = (w[11] & kvKVBFile::kHasInfoBit) != 0;
    file->_hasExternal = (w[11] & kvKVBFile::kHasExternalBit) != 0;
    file->_sharedEntries = (w[11] & kvKVBFile::kSharedEntriesBit) != 0;
    file->_hasMemoryPoolNames = (w[11] & kvKVBFile::kHasMemoryPoolNamesBit) != 0;
    file->_hasVersion1Cruft = w[11] == 1;
    for (int i = 0; i < 10; ++i)
        if (int32_t(w[i]) < 0)
            return false;
    file->_entryBufferSize = int32_t(w[0]);
    file->_entryCount = int32_t(w[1]);
    file->_metaObjectBufferSize = int32_t(w[2]);
    file->_metaObjectCount = int32_t(w[3]);
    file->_objectBufferSize = int32_t(w[4]);
    file->_objectCount = int32_t(w[5]);
    file->_memoryRefBufferSize = int32_t(w[6]);
    file->_memoryRefCount = int32_t(w[7]);
    file->_metaFieldBufferSize = int32_t(w[8]);
    file->_metaFieldCount = int32_t(w[9]);
    rs.objectSection = {0, size_t(w[4]), true};
    rs.memorySection = {0, size_t(w[6]), true};
    // Sections the file cannot hold are refused before anything is made for them.
    if (!file->sourceHolds((long long)w[0] + w[2] + w[4] + w[6] + w[8]))
        return false;
    if (rs.version <= 4 && file->_hasExternal) {
        static kvReportOnce site;
        site([&] {
            return kvReportError(
                "kvKVBFile::readFile(%s) - unable to read this oldversion of kvb file format "
                "with external "
                "references. Run the scene-file update tool on %s or export it again.",
                file->getName() ? file->getName() : "", file->getName() ? file->getName() : "");
        });
        return false;
    }
    return rs.version > 2 || readOldLayout();
}

// Places the meta-field table of a file of version 2 or older (behind the memory blocks) in the
// rest of the file, taken into memory.
bool kvKVBFile::ReadState::readOldLayout() {
    if (!file->takeRestIntoMemory(rs.oldRest))
        return false;
    const size_t size = rs.oldRest.size();
    size_t at = 0;
    auto fixed = [&](size_t n) {
        if (n > size - at)
            return false;
        at += n;
        return true;
    };
    auto sized = [&](uint32_t minimum) {
        if (size - at < 4)
            return false;
        const uint32_t n = load32(rs.oldRest.data() + at, rs.swap);
        return n >= minimum && fixed(n);
    };
    if (!fixed(size_t(file->_metaObjectBufferSize)) || (file->_hasMemoryPoolNames && !sized(8)) ||
        !fixed(size_t(file->_entryBufferSize)) || (file->_sharedEntries && !sized(8)) ||
        !fixed(size_t(file->_objectBufferSize)) || !fixed(size_t(file->_memoryRefBufferSize)) ||
        size_t(file->_metaFieldBufferSize) > size - at)
        return false;
    rs.oldMetaFields = Cursor{rs.oldRest.data() + at, size_t(file->_metaFieldBufferSize), 0, rs.swap};
    return true;
}

bool kvKVBFile::ReadState::readReadSharedStringTableSection() {
    uint8_t head[8];
    if (!file->readDirect(head, 8))
        return false;
    const uint32_t size = load32(head, rs.swap);
    const uint32_t n = load32(head + 4, rs.swap);
    if (size < 8 || size > uint32_t(INT32_MAX) || n > (size - 8) / 4)
        return false;
    if (!file->allocateReadChunkBuffer(4096) || !file->chunkReset(int(size - 8)))
        return false;
    file->_stringBufferSize = int32_t(size);
    file->setStrings(int(n));
    for (uint32_t i = 0; i < n; ++i)
        if (!readString(int(i)))
            return false;
    return file->chunkFinishSection();
}

// One string of the table: its length word, then that many bytes; a length below 1 is the
// null string.
bool kvKVBFile::ReadState::readString(int i) {
    const char* head = file->chunk(4);
    if (!head)
        return false;
    const int32_t length = int32_t(load32(reinterpret_cast<const uint8_t*>(head), rs.swap));
    if (length < 1)
        return true;
    const char* text = file->chunk(length);
    if (!text)
        return false;
    file->putString(i, kvStringRef(std::string(text, strnlen(text, size_t(length))).c_str()).get());
    return true;
}

bool kvKVBFile::ReadState::readAndResolveExternalDirectories() {
    Cursor c;
    std::vector<std::string> names;
    if (!sizedTable(12, c) || !readNameTable(c, names))
        return false;
    kvResource* resource =
        file->_managingResource ? file->_managingResource : kvResource::getGlobalResource();
    if (!resource)
        return false;
    rs.externalsLoader = resource;
    const kvStringRef previous(resource->getRelativeFilePath());
    resource->setRelativeFilePath(rs.basePath.c_str());
    for (const std::string& name : names) {
        kvDirectory* directory = nullptr;
        if (kvIsContainedFileName(name.c_str()))
            directory = resource->loadSynchronous(name.c_str());
        if (directory)
            rs.loadedExternals.push_back(name);
        file->getExternalDirectoryList()->append(directory);
    }
    resource->setRelativeFilePath(previous.get());
    return true;
}

bool kvKVBFile::ReadState::readMemoryPoolNames() {
    Cursor c;
    if (!sizedTable(8, c))
        return false;
    uint32_t size;
    int32_t n;
    if (!c.word(size) || !c.count(n, 1))
        return false;
    for (int32_t j = 0; j < n; ++j) {
        std::string name;
        if (!c.cstring(name))
            return false;
        int handle = kvGetMemoryPoolHandle(name.c_str());
        if (handle < 0)
            handle = kvGetMemoryPoolHandleFromHandleName(name.c_str());
        rs.poolHandles.push_back(handle < 0 ? j : handle);
    }
    for (int j = n; j < kvKVBFile::kMemoryPoolHandleCount; ++j)
        rs.poolHandles.push_back(j);
    return true;
}

kvDirEntry* kvKVBFile::ReadState::readNextDirEntry(Cursor& c) {
    if (!c.has(8))
        return nullptr;
    const uint32_t index = load32(c.base + c.at, rs.swap);
    if (index >= rs.classes.size())
        return nullptr;
    const auto& cls = rs.classes[index];
    if (!cls.meta->isOfType(kvDirEntry::getClassMetaSafe()))
        return nullptr;
    kvObject* object = cls.meta->createPersistentInstance(file->getTemporaryMemoryPoolInternal());
    if (!object)
        return nullptr;
    auto* entry = static_cast<kvDirEntry*>(object);
    if (!readRecord(entry, cls, c)) {
        object->construct();
        object->internalResetFields();
        object->finishConstructDerivedFromFile(cls.meta);
        object->decrementRefCount();
        return nullptr;
    }
    entry->finishConstructDerivedFromFile(cls.meta);
    if (file->_hasVersion1Cruft && !c.has(4)) {
        entry->decrementRefCount();
        return nullptr;
    }
    if (file->_hasVersion1Cruft)
        c.at += 4;
    int handle = entry->getMemoryPoolHandle();
    if (!file->_useMemoryPoolAssignmentsState)
        handle = -1;
    else if (!rs.poolHandles.empty() && handle > 5)
        handle = size_t(handle) < rs.poolHandles.size() ? rs.poolHandles[size_t(handle)] : -1;
    entry->setMemoryPoolHandle(handle);
    return entry;
}

bool kvKVBFile::ReadState::readProcessDirectory() {
    const int32_t n = file->_entryCount;
    if (size_t(n) > size_t(file->_entryBufferSize) / 8 || !file->allocateReadChunkBuffer(192) ||
        !file->chunkStartRecords(file->_entryBufferSize))
        return false;
    // Every slot at once: the directory's block would otherwise grow step by step.
    file->setCapacity(n, sizeof(kvObject*));
    for (int32_t i = 0; i < n; ++i) {
        kvDirEntry* entry = file->readNextDirEntry();
        if (!entry)
            return false;
        entry->_index = file->getCount();
        file->append(entry);
        entry->decrementRefCount();
    }
    return file->chunkFinishSection();
}

// The unique entry records of a file with shared entries, as entries of _uniqueEntryList. Slots of
// an object entry share it; every other kind of entry keeps state of its own slot (a block it owns,
// a resolved external), so such slots each read their own entry from the record.
bool kvKVBFile::ReadState::readReadSharedEntries() {
    std::vector<size_t>& starts = sharedEntryStarts;
    const int32_t n = file->_entryCount;
    if (size_t(n) > size_t(file->_entryBufferSize) / 8 || !file->sourceHolds(file->_entryBufferSize))
        return false;
    rs.sharedEntryRecords.resize(size_t(file->_entryBufferSize));
    if (!file->readDirect(rs.sharedEntryRecords.data(), file->_entryBufferSize))
        return false;
    kvDirectory* unique = kvDirectory::_instantiateFromPool(file->getTemporaryMemoryPoolInternal());
    if (!unique)
        return false;
    if (file->_uniqueEntryList)
        file->_uniqueEntryList->decrementRefCount();
    file->_uniqueEntryList = unique;
    unique->setCapacity(n, sizeof(kvObject*));
    Cursor c{rs.sharedEntryRecords.data(), rs.sharedEntryRecords.size(), 0, rs.swap};
    for (int32_t i = 0; i < n; ++i) {
        starts.push_back(c.at);
        kvDirEntry* entry = readNextDirEntry(c);
        if (!entry)
            return false;
        unique->append(entry);
        entry->decrementRefCount();
    }
    return true;
}

bool kvKVBFile::ReadState::readReadSharedIndexes() {
    const std::vector<size_t>& starts = sharedEntryStarts;
    uint8_t head[8];
    if (!file->readDirect(head, 8))
        return false;
    const uint32_t size = load32(head, rs.swap);
    const uint32_t slots = load32(head + 4, rs.swap);
    if (size < 8 || size > uint32_t(INT32_MAX) || slots > (size - 8) / 2 ||
        !file->allocateReadChunkBuffer(4096) || !file->chunkReset(int(size - 8)))
        return false;
    file->_indexBufferSize = int32_t(size);
    kvDirectory* uniques = file->_uniqueEntryList;
    if (!uniques || uniques->getCount() != int(starts.size()) || !file->makeRefList())
        return false;
    file->setCapacity(int(slots), sizeof(kvObject*));
    file->_refList->setCapacity(int(slots), sizeof(void*));
    Cursor all{rs.sharedEntryRecords.data(), rs.sharedEntryRecords.size(), 0, rs.swap};
    for (uint32_t i = 0; i < slots; ++i) {
        const char* p = file->chunk(2);
        if (!p)
            return false;
        const int16_t unique = int16_t(load16(reinterpret_cast<const uint8_t*>(p), rs.swap));
        if (unique < 0 || size_t(unique) >= starts.size())
            return false;
        kvDirEntry* shared = uniques->get(unique);
        if (objectEntryOf(shared)) {
            file->append(shared);
        } else {
            Cursor one = all;
            one.at = starts[size_t(unique)];
            kvDirEntry* entry = readNextDirEntry(one);
            if (!entry)
                return false;
            file->append(entry);
            entry->decrementRefCount();
        }
        // Every referent is made later, by the slot's set-up.
        file->_refList->append(nullptr);
    }
    return file->chunkFinishSection();
}

// The slot of the info list: read where the file keeps it, used once the objects are read.
bool kvKVBFile::ReadState::readInfoPlace() {
    uint8_t word[4];
    if (!file->readDirect(word, 4))
        return false;
    rs.infoPlace = int32_t(load32(word, rs.swap));
    rs.infoSection.present = true;
    return true;
}

bool kvKVBFile::ReadState::setupEntries() {
    const int n = file->getCount();
    rs.memoryBudget = rs.memorySection.size;
    // Every object needs a record of at least 8 bytes.
    size_t objects = 0;
    for (int i = 0; i < n; ++i)
        if (auto* entry = objectEntryOf(file->get(i)); entry && entry->_typeMetaIndex >= 0)
            ++objects;
    if (objects > rs.objectSection.size / 8)
        return false;
    file->reserveSlotIndex(n);
    for (int i = 0; i < n; ++i) {
        kvDirEntry* entry = file->getEntry(i);
        if (!entry->readSetup(file))
            return false;
        // An entry that keeps its referent itself hands it to the slot (object entries store theirs
        // through the file).
        if (void* p = entry->getRef(); file->getRef(i) != p)
            file->setRef(i, p);
        else if (!objectEntryOf(entry))
            file->indexReferent(p, i);
    }
    if (file->_hasCriticalFailure)
        return false;
    rs.kinds_of_slots.resize(size_t(n));
    rs.objectsRead.assign(size_t(n), 0);
    for (int i = 0; i < n; ++i)
        rs.kinds_of_slots[size_t(i)] = uint8_t(slotKind(i));
    return true;
}

bool kvKVBFile::ReadState::fastReadAvailable() const {
    return file->_metaObjectInfoList && fastKinds.size() == rs.classes.size();
}

bool kvKVBFile::ReadState::readProcessObjectEntries() {
    if (!file->chunkStartRecords(file->_objectBufferSize))
        return false;
    const bool fast = fastReadAvailable();
    for (int i = 0; i < file->getCount(); ++i)
        if (objectEntryOf(file->get(i)) && !plainObjectEntry(file->get(i)) &&
            !file->getEntry(i)->readPreRead(file))
            return false;
    kvTimer* timer = fast ? kvTimer::_GlobalTimer : nullptr;
    const double started = timer ? timer->getTimeAsDouble() : 0.0;
    if (fast) {
        static kvReportOnce site;
        site([&] { return kvReportNotice("USING NEW METHOD\n"); });
    }
    for (int i = 0; i < file->getCount(); ++i) {
        kvObjectDirEntry* entry = objectEntryOf(file->getEntry(i));
        if (!entry)
            continue;
        const bool read = fast              ? entry->readFastRead(file)
                          : rs.version >= 4 ? entry->readRead(file)
                                            : entry->readReadVersion3(file);
        if (!read)
            return false;
    }
    if (timer) {
        static kvReportOnce site;
        site([&] {
            return kvReportNotice("Object Read Time = %f (%s)\n", timer->getTimeAsDouble() - started,
                                  file->getName() ? file->getName() : "");
        });
    }
    return file->chunkFinishSection();
}

bool kvKVBFile::ReadState::readObjectRecord(kvObjectDirEntry* entry, bool fast) {
    kvObject* object = entry->getObject();
    const int slot = entry->_index;
    if (!object || slot < 0 || size_t(slot) >= objectsRead.size() || !file->holdsEntryAt(slot, entry))
        return false;
    Cursor c;
    if (!nextRecord(c, 0) || !c.has(8) || load32(c.base, rs.swap) != uint32_t(entry->_typeMetaIndex))
        return false;
    const bool read = fast && fastReadAvailable()
                          ? readFastRecord(object, entry->_typeMetaIndex, c)
                          : readRecord(object, rs.classes[size_t(entry->_typeMetaIndex)], c);
    if (!read)
        return false;
    consume(c);
    objectsRead[size_t(slot)] = 1;
    return true;
}

bool kvKVBFile::ReadState::readMemoryRefBuffer() {
    if (!file->chunkStartRecords(file->_memoryRefBufferSize))
        return false;
    file->_memoryBufferPlace = 0;
    file->_memoryBytesCopied = 0;
    for (int i = 0; i < file->getCount(); ++i)
        if (kvDirEntry* entry = file->get(i);
            entry && !plainObjectEntry(entry) && !file->getEntry(i)->readMemorySpecial(file))
            return false;
    return file->chunkFinishSection();
}

bool kvKVBFile::ReadState::readMemoryBlock(kvMemoryDirEntry* entry) {
    if (!entry || !file->holdsEntryAt(entry->_index, entry))
        return false;
    {
        const size_t stored = size_t(entry->_memSize);
        if (stored > size_t(file->_bufferSize))
            return false;
        bool ok = true;
        auto* block = static_cast<uint8_t*>(entry->getRef());
        if (!block)
            ok = skipBytes(stored);
        else if (entry->elementsAreReferences())
            ok = pieces(stored / 4 * 4, 4,
                        [&](const uint8_t* p, size_t done, size_t size) {
                            return convertElements(entry, p, done / 4, size / 4);
                        }) &&
                 skipBytes(stored % 4);
        else
            ok = pieces(stored, 1, [&](const uint8_t* p, size_t done, size_t size) {
                std::memcpy(block + done, p, size);
                return true;
            });
        if (!ok)
            return false;
        file->_memoryBytesCopied += int32_t(stored);
        // Blocks start on 4-byte boundaries; the last one's padding may be missing.
        if (!skipBytes(std::min(roundUp4(stored) - stored, size_t(file->_bufferSize))))
            return false;
        if (!block || entry->elementsAreReferences())
            return true;
        if (dynamic_cast<kvBoolMetaField*>(entry->_memType))
            normaliseBools(block, stored);
        const int elementSize = entry->_memType->computeSize();
        if (rs.swap && elementSize > 0)
            entry->_memType->endianSwapMemory(block, int(stored / size_t(elementSize)));
        clearCompoundReferences(entry->_memType, block, stored);
        return true;
    }
}

// Elements of a compound kind are copied as stored; references among their sub-fields hold
// addresses of the program that wrote the file. They come back null: a file never plants a pointer.
void kvKVBFile::ReadState::clearCompoundReferences(kvMetaField* kind, uint8_t* block, size_t stored) {
    auto* compound = dynamic_cast<kvCompoundMetaField*>(kind);
    const int element = compound ? compound->computeTypeSize() : 0;
    if (element <= 0)
        return;
    for (int f = 0; f < compound->getSubFieldCount(); ++f) {
        kvMetaField* sub = compound->getSubField(f);
        if (!sub || !dynamic_cast<kvRefMetaField*>(sub) || sub->_offset < 0 ||
            size_t(sub->_offset) + size_t(sub->_size) > size_t(element))
            continue;
        for (size_t at = 0; at + size_t(element) <= stored; at += size_t(element))
            std::memset(block + at + size_t(sub->_offset), 0, size_t(sub->_size));
    }
}

bool kvKVBFile::ReadState::attachInfoList() {
    if (!rs.infoSection.present)
        return true;
    file->_infoListPlace = rs.infoPlace;
    const int slot = rs.infoPlace;
    if (slot < 0 || slot >= file->getCount() ||
        rs.kinds_of_slots[size_t(slot)] != kvDirEntry::kReferentObject)
        return false;
    auto* list = static_cast<kvObject*>(file->getRef(slot));
    if (!list->isOfType(kvInfoList::getClassMetaSafe()))
        return false;
    auto* infos = static_cast<kvInfoList*>(list);
    for (int i = 0; i < infos->getCount(); ++i)
        if (kvObject* info = infos->kvObjectList::get(i); info && !info->isOfType(kvInfo::getClassMetaSafe()))
            return false;
    list->incrementRefCount();
    if (file->_infoList)
        file->_infoList->decrementRefCount();
    file->_infoList = infos;
    for (int i = 0; i < infos->getCount(); ++i)
        if (kvInfo* info = infos->get(i))
            info->_directory = file;
    return true;
}

// Lists keep their counts within their blocks.
bool kvKVBFile::ReadState::listsAreSound() {
    for (int i = 0; i < file->getCount(); ++i) {
        if (rs.kinds_of_slots[size_t(i)] != kvDirEntry::kReferentObject)
            continue;
        auto* object = static_cast<kvObject*>(file->getRef(i));
        if (!object->isOfType(kvDataList::getClassMetaSafe()))
            continue;
        auto* list = static_cast<kvDataList*>(object);
        if (list->_count < 0 || list->_capacity < list->_count)
            return false;
        const int element = list->getElementSize();
        const size_t bytes = list->_data ? kvCoreHeap::sizeOf(list->_data) : 0;
        if (element < 1 ? list->_count > 0 : size_t(list->_capacity) * size_t(element) > bytes)
            return false;
    }
    return true;
}

bool kvKVBFile::ReadState::wrongClass(const kvObject* list, int element, const kvObject* target,
                                      const kvMetaObject* wanted) {
    static kvReportOnce site;
    site([&] {
        return kvReportError(
            "kvKVBFile::readFile(%s) - element %d of a list of class %s is an object of class %s, "
            "not of class %s\n",
            file->getName() ? file->getName() : "", element, list->getMetaName(), target->getMetaName(),
            wanted->getName());
    });
    return false;
}

// Every object a list holds derives from the class the list names. A field's own references
// were checked against the field's class as their records were read; a list's elements can
// only be checked once its block is in place.
bool kvKVBFile::ReadState::elementsHaveTheirClasses() {
    for (int i = 0; i < file->getCount(); ++i) {
        if (rs.kinds_of_slots[size_t(i)] != kvDirEntry::kReferentObject)
            continue;
        auto* object = static_cast<kvObject*>(file->getRef(i));
        if (!object->isOfType(kvObjectList::getClassMetaSafe()))
            continue;
        auto* list = static_cast<kvObjectList*>(object);
        kvMetaObject* wanted = list->getElementType();
        if (!wanted)
            continue;
        for (int e = 0; e < list->getCount(); ++e)
            if (kvObject* element = list->get(e); element && !element->isOfType(wanted))
                return wrongClass(list, e, element, wanted);
    }
    return true;
}

int kvKVBFile::readFile(const char* name) {
    if (!_file && name) {
        unsigned int memorySize = 0;
        if (const void* memory = kvMemoryFile::getMemoryFile(name, &memorySize))
            return readFromBuffer(memory, memorySize, name);
    }
    if (readOpen(name) != kSuccess) {
        ++gStatKvbCount;
        _validState = false;
        _loadPendingState = false;
        return -1;
    }
    const std::string fileName = _autoOpened ? std::string(name) : std::string(_file->getFileName());
    const int slots = readRun(fileName.c_str());
    readClose();
    return slots;
}

int kvKVBFile::readOpen(const char* name) {
    _autoOpened = 0;
    _sourceBytes = nullptr;
    _sourceLeft = -1;
    if (!_file && name) {
        kvFile* file = kvFile::_instantiateFromPool(getTemporaryMemoryPoolInternal());
        if (!file)
            return kFailure;
        file->setFileName(name);
        if (file->open(kvFile::kReadBinary) != kSuccess) {
            file->decrementRefCount();
            return kFailure;
        }
        _file = file;
        _autoOpened = 1;
    }
    if (!_file)
        return kFailure;
    _file->setOpenMode(kvFile::kReadBinary);
    const int size = _file->getSize();
    const int position = _file->ftell();
    _sourceLeft = size >= 0 && position >= 0 && position <= size ? size - position : -1;
    return kSuccess;
}

void kvKVBFile::readClose() {
    if (_autoOpened > 0 && _file) {
        _file->close();
        _file->decrementRefCount();
        _file = nullptr;
    }
    _autoOpened = 0;
}

int kvKVBFile::readFromBuffer(const void* data, size_t size, const char* name) {
    kvFile* caller = _file;
    _file = nullptr;
    _sourceBytes = static_cast<const uint8_t*>(data);
    _sourceSize = data ? size : 0;
    _sourceAt = 0;
    _sourceLeft = (long long)_sourceSize;
    const int slots = readRun(name);
    _file = caller;
    return slots;
}

bool kvKVBFile::takeRestIntoMemory(std::vector<uint8_t>& rest) {
    rest.clear();
    if (_sourceLeft >= 0) {
        rest.resize(size_t(_sourceLeft));
        if (!fetch(rest.data(), rest.size()))
            return false;
    } else {
        uint8_t piece[65536];
        for (;;) {
            const int got = _file ? _file->fread(piece, 1, int(sizeof piece)) : 0;
            if (got <= 0)
                break;
            rest.insert(rest.end(), piece, piece + got);
        }
    }
    _sourceBytes = rest.data();
    _sourceSize = rest.size();
    _sourceAt = 0;
    _sourceLeft = (long long)rest.size();
    return true;
}

int kvKVBFile::readRun(const char* name) {
    ++gStatKvbCount;
    if (gOverrideCacheMetaInfo)
        _cacheMetaInfo = gCacheMetaInfoEnabled;
    _validState = false;
    _loadPendingState = true;
    _concreteState = false;
    _hasCriticalFailure = false;
    _readFilePostProcessedState = false;
    releaseSlots();
    clearStrings();
    if ((!getName() || !getName()[0]) && name) {
        const char* slash = std::strrchr(name, '/');
        const char* back = std::strrchr(name, '\\');
        if (back && (!slash || back > slash))
            slash = back;
        setDirectoryName(slash ? slash + 1 : name);
    }

    // Statistics time the read with the engine's global clock when it runs.
    kvTimer* clock = kvTimer::_GlobalTimer;
    const long long started = clock ? clock->getTimeAsLong() : 0;
    _indexBufferSize = 0;
    _stringBufferSize = 0;
    setMetaObjectInfoList(nullptr);
    ReadState rs;
    rs.basePath = name ? name : "";
    _read = &rs;
    rs.file = this;
    bool ok = readSections() == kSuccess;
    // The buffer serves one read only.
    releaseAllBuffers();

    // Objects not read (a failed read) are still made whole, so that they can go.
    readFinishConstruction();
    if (!ok)
        for (int i = 0; i < getCount(); ++i)
            if (auto* entry = objectEntryOf(getEntry(i)); entry && entry->getObject())
                // A failed read drops what its objects hold, so that references the file made
                // between them cannot keep them alive.
                dropReferences(entry->getObject());
    if (ok && _autoReadFilePostProcessState && readFilePostProcess() != kSuccess)
        ok = false;
    // Post-read hooks may still resolve names against the file's folder.
    freeFilePaths();
    _read = nullptr;

    _externalsLoader = rs.externalsLoader;
    if (!ok)
        return readErrorCleanup();
    if (clock)
        gStatKvbTime += clock->getTimeAsLong() - started;
    gStatKvbSize += int64_t(_entryBufferSize) + _metaObjectBufferSize + _objectBufferSize +
                    _memoryRefBufferSize + _metaFieldBufferSize + _indexBufferSize + _stringBufferSize + 48;
    gStatKvbEntryCount += _entryCount;
    gStatKvbEntrySize += _entryBufferSize;
    gStatKvbMetaObjectCount += _metaObjectCount;
    gStatKvbMetaObjectSize += _metaObjectBufferSize;
    gStatKvbObjectCount += _objectCount;
    gStatKvbObjectSize += _objectBufferSize;
    gStatKvbMetaFieldCount += _metaFieldCount;
    gStatKvbMetaFieldSize += _metaFieldBufferSize;
    gStatKvbMemoryRefCount += _memoryRefCount;
    gStatKvbMemoryRefSize += _memoryRefBufferSize;
    gStatKvbStringSize += _stringBufferSize;
    gStatKvbIndexSize += _indexBufferSize;
    _validState = true;
    return getCount();
}

int kvKVBFile::readSections() {
    ReadState& rs = *_read;
    rs.fieldCountOfObject = kvObject::getClassMetaSafe()->getMetaFieldCount();
    if (readHeader() != kSuccess)
        return kFailure;
    const int v = rs.version;
    setReadStringRefCompatibilityMode(v <= 7);
    if (v >= 8 && readReadSharedStringTableSection() != kSuccess)
        return kFailure;
    // Files of version 2 and older keep the meta-field table at their end: readHeader took it.
    if (readMetaFieldList() != kSuccess || (v >= 3 && readAlignmentList() != kSuccess))
        return kFailure;
    if (readMetaObjectBuffer() != kSuccess || processMetaObjectList() != kSuccess)
        return kFailure;
    setupFilePaths();
    if (v >= 5 && _hasExternal && readAndResolveExternalDirectories() != kSuccess)
        return kFailure;
    if (_hasMemoryPoolNames && readMemoryPoolNames() != kSuccess)
        return kFailure;
    if (_sharedEntries) {
        if (readReadSharedEntries() != kSuccess || readReadSharedIndexes() != kSuccess ||
            readProcessSharedDirectory() != kSuccess)
            return kFailure;
    } else if (readProcessDirectory() != kSuccess) {
        return kFailure;
    }
    if (v >= 5 && _hasInfo && readInfoIndex() != kSuccess)
        return kFailure;
    if (readProcessObjectEntries() != kSuccess || readMemoryRefBuffer() != kSuccess)
        return kFailure;
    if (v <= 2 && !(chunkStartRecords(_metaFieldBufferSize) && chunkFinishSection()))
        return kFailure;
    if (v <= 4 && _hasInfo && readInfoIndex() != kSuccess)
        return kFailure;
    return readProcessAllOtherEntries();
}

int kvKVBFile::readHeader() {
    return ReadState::result(_read && _read->readHeader());
}

int kvKVBFile::readReadSharedStringTableSection() {
    return ReadState::result(_read && _read->readReadSharedStringTableSection());
}

int kvKVBFile::readString(int index) {
    return ReadState::result(_read && _read->readString(index));
}

int kvKVBFile::readMetaFieldList() {
    return ReadState::result(_read && _read->readMetaFieldList());
}

int kvKVBFile::readAlignmentList() {
    return ReadState::result(_read && _read->readAlignmentList());
}

int kvKVBFile::readMetaObjectBuffer() {
    return ReadState::result(_read && _read->readMetaObjectBuffer());
}

int kvKVBFile::processMetaObjectList() {
    return ReadState::result(_read && _read->processMetaObjectList() && _read->cacheMetaInfo());
}

int kvKVBFile::setupFilePaths() {
    if (!_read)
        return kFailure;
    // The folder of the file: external references and file names of its objects are relative to it.
    std::string& path = _read->basePath;
    const size_t cut = path.find_last_of("/\\");
    path = cut == std::string::npos ? std::string() : path.substr(0, cut);
    return kSuccess;
}

void kvKVBFile::freeFilePaths() {
    if (_read)
        _read->basePath.clear();
}

int kvKVBFile::readAndResolveExternalDirectories() {
    return ReadState::result(_read && _read->readAndResolveExternalDirectories());
}

int kvKVBFile::readMemoryPoolNames() {
    return ReadState::result(_read && _read->readMemoryPoolNames());
}

int kvKVBFile::readReadSharedEntries() {
    return ReadState::result(_read && _read->readReadSharedEntries());
}

int kvKVBFile::readReadSharedIndexes() {
    if (!_read)
        return kFailure;
    const bool ok = _read->readReadSharedIndexes();
    _read->sharedEntryRecords = {};
    _read->sharedEntryStarts = {};
    return ReadState::result(ok);
}

int kvKVBFile::readProcessSharedDirectory() {
    return ReadState::result(_read && _read->setupEntries());
}

int kvKVBFile::readProcessDirectory() {
    return ReadState::result(_read && _read->readProcessDirectory() && _read->setupEntries());
}

kvDirEntry* kvKVBFile::readNextDirEntry() {
    Cursor c;
    if (!_read || !_read->nextRecord(c, _hasVersion1Cruft ? 4 : 0))
        return nullptr;
    kvDirEntry* entry = _read->readNextDirEntry(c);
    if (entry)
        _read->consume(c);
    return entry;
}

int kvKVBFile::readInfoIndex() {
    return ReadState::result(_read && _read->readInfoPlace());
}

int kvKVBFile::readProcessObjectEntries() {
    return ReadState::result(_read && _read->readProcessObjectEntries());
}

bool kvKVBFile::readObjectRecord(kvObjectDirEntry* entry, bool fast) {
    return _read && entry && _read->readObjectRecord(entry, fast);
}

bool kvKVBFile::readMemoryBlock(kvMemoryDirEntry* entry) {
    return _read && _read->readMemoryBlock(entry);
}

int kvKVBFile::readMemoryRefBuffer() {
    return ReadState::result(_read && _read->readMemoryRefBuffer());
}

int kvKVBFile::readProcessAllOtherEntries() {
    if (!_read)
        return kFailure;
    for (int i = 0; i < getCount(); ++i)
        if (kvDirEntry* entry = get(i); entry && !objectEntryOf(entry) && !getEntry(i)->readPreRead(this))
            return kFailure;
    for (int i = 0; i < getCount(); ++i)
        if (kvDirEntry* entry = get(i) && !objectEntryOf(get(i)) ? getEntry(i) : nullptr;
            entry && !(_magicVersion >= 4 ? entry->readRead(this) : entry->readReadVersion3(this)))
            return kFailure;
    // Once every block is in place: lists within their blocks, their elements of the classes the
    // lists name, and the info list.
    return ReadState::result(_read && _read->listsAreSound() && _read->elementsHaveTheirClasses() &&
                             _read->attachInfoList());
}

int kvKVBFile::readFinishConstruction() {
    for (int i = 0; i < getCount(); ++i)
        if (kvDirEntry* entry = getEntry(i)) {
            const bool read = _read && i < int(_read->objectsRead.size()) && _read->objectsRead[size_t(i)];
            entry->readFinishConstruction(!read);
        }
    _concreteState = true;
    return kSuccess;
}

void kvKVBFile::releaseAllBuffers() {
    releaseReadChunkBuffer();
    _sourceBytes = nullptr;
    _sourceLeft = -1;
    if (_read) {
        _read->sharedEntryRecords = {};
        _read->sharedEntryStarts = {};
        _read->oldRest = {};
    }
    if (kvDirectory* unique = _uniqueEntryList) {
        _uniqueEntryList = nullptr;
        unique->decrementRefCount();
    }
}

int kvKVBFile::readErrorCleanup() {
    releaseAllBuffers();
    releaseExternals();
    for (int i = getCount() - 1; i >= 0; --i)
        if (kvDirEntry* entry = getEntry(i))
            entry->cleanupOnFailure(this);
    releaseSlots();
    if (_infoList)
        _infoList->setCount(0);
    _loadPendingState = false;
    _validState = false;
    return -1;
}

} // namespace Zuz::Core
