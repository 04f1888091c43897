#include "engine/core/io/kvKVBFileWrite.h"

// Writing a scene file: every class, kind, string and section size is settled first, then the
// header and the sections stream through the write buffer in file order. A file named by the
// caller is written beside the old one and put in its place only when the whole write succeeded.

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/core/base/kvReplaceFile.h"
#include "engine/core/base/kvReportOnce.h"
#include "engine/core/io/kvFile.h"
#include "engine/core/io/kvRegistry.h"
#include "engine/core/io/kvReportHandler.h"
#include "engine/core/object/kvArrayMetaField.h"
#include "engine/core/object/kvClassRegistry.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvDataList.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvInternalObjectList.h"
#include "engine/core/object/kvMemoryPool.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvStringMetaField.h"

namespace Zuz::Core {

namespace {

constexpr int kCoreSection = 2;
constexpr size_t kMostSharedEntries = 32767;

} // namespace

int kvKVBFile::writeFile(const char* name) {
    if ((!_file && !name) || _write)
        return 0;
    // Only the newest layout can be written: a file labelled with an older version would not read
    // back. Nothing is opened or made then.
    if (_magicVersion != kNewestVersion) {
        kvReportError("kvKVBFile::writeFile(%s) - version %d cannot be written, only %d\n",
                      name        ? name
                      : getName() ? getName()
                                  : "",
                      int(_magicVersion), kNewestVersion);
        return 0;
    }
    if (kvRegistry* registry = kvRegistry::getMainRegistry())
        registry->getValue(kCoreSection, "forceWriteMemoryPoolInfoFromMetaState",
                           _forceWriteMemoryPoolInfoFromMetaState, _forceWriteMemoryPoolInfoFromMetaState,
                           false);
    WriteState state;
    _write = &state;
    const bool sharing = _sharingState;
    bool ok = writeOpen(name) == kSuccess && writeProcessInfoList() == kSuccess &&
              writeCreateMetaObjectList() == kSuccess && writeMakeProxies() == kSuccess &&
              writeUseEntryStrings() == kSuccess && writeCreateMemoryPoolReferences() == kSuccess &&
              writeComputeBufferSizes() == kSuccess && writeCreateMetaObjectBuffer() == kSuccess &&
              writeCreateMetaFieldBuffer() == kSuccess && writeCreateMemoryAlignmentBuffer() == kSuccess &&
              writeCreateExternalDirectoryBuffer() == kSuccess &&
              (!sharing || writeShareEntries() == kSuccess) && writeComputeEntryBufferSizes() == kSuccess &&
              writeCreateAndWriteHeader() == kSuccess && writeWriteAllBuffers() == kSuccess;
    // The file is closed (and, when the writer opened it, put in place) only after a whole write.
    if (ok)
        ok = writeClose() == kSuccess;
    const int slots = getCount();
    writeReleaseAllBuffers();
    _write = nullptr;
    if (!ok)
        return 0;
    if (_autoWriteFilePostProcessState)
        writeFilePostProcess();
    return slots;
}

int kvKVBFile::writeOpen(const char* name) {
    if ((!getName() || !getName()[0])) {
        const char* fileName = name ? name : _file ? _file->getFileName() : nullptr;
        if (fileName) {
            const char* slash = std::strrchr(fileName, '/');
            setDirectoryName(slash ? slash + 1 : fileName);
        }
    }
    _autoOpened = 0;
    // A file the caller set is taken as open and written in place.
    if (_file)
        return kSuccess;
    if (!name || !name[0] || !_write->replacement.begin(name))
        return kFailure;
    _autoOpened = 1;
    return kSuccess;
}

int kvKVBFile::writeClose() {
    if (!writeChunkFlush())
        return kFailure;
    // A caller's file is flushed so that a full disk shows now, not after success was reported.
    if (_autoOpened == 0)
        return _file && _file->fflush() == 0 ? kSuccess : kFailure;
    if (_autoOpened > 0) {
        _autoOpened = 0;
        if (!_write->replacement.commit())
            return kFailure;
    }
    return kSuccess;
}

void kvKVBFile::writeReleaseAllBuffers() {
    releaseWriteChunkBuffer();
    if (_write) {
        if (_write->classes)
            _write->classes->decrementRefCount();
        _write->classes = nullptr;
        _write->metaObjects = {};
        _write->metaFields = {};
        _write->alignments = {};
        _write->externals = {};
        _write->poolNames = {};
        _write->uniques = {};
        _write->uniqueOf = {};
        // A write that did not finish leaves the old file as it was.
        _write->replacement.abandon();
    }
    _autoOpened = 0;
    std::vector<kvDirEntry*>().swap(_entryPool);
}

int kvKVBFile::writeProcessInfoList() {
    _hasInfo = false;
    _infoListPlace = -1;
    if (_infoList && _infoList->getCount() > 0) {
        _infoListPlace = addObject(_infoList, nullptr, kvDirEntry::kLocal);
        _hasInfo = _infoListPlace >= 0;
    }
    return kSuccess;
}

int kvKVBFile::writeMakeProxies() {
    for (int i = 0; i < getCount(); ++i)
        if (kvDirEntry* entry = getEntry(i)) {
            entry->_index = i;
            entry->writeMakeProxy(this);
        }
    return kSuccess;
}

int kvKVBFile::writeUseEntryStrings() {
    const int first = kvObject::getClassMetaSafe()->getMetaFieldCount();
    // The stored string fields of each class met.
    std::unordered_map<kvMetaObject*, std::vector<kvStringMetaField*>> stringFields;
    auto useStringsOf = [&](kvObject* object) {
        if (!object)
            return;
        kvMetaObject* meta = object->getMeta();
        auto known = stringFields.find(meta);
        if (known == stringFields.end()) {
            std::vector<kvStringMetaField*> texts;
            for (int f = first; f < meta->getMetaFieldCount(); ++f)
                if (auto* text = dynamic_cast<kvStringMetaField*>(meta->getIndexedMetaField(f));
                    text && text->_persistent && !text->_isRunTime)
                    texts.push_back(text);
            known = stringFields.emplace(meta, std::move(texts)).first;
        }
        for (kvStringMetaField* text : known->second)
            for (int e = 0; e < text->elementCount(); ++e)
                useString(text->get(object, e));
    };
    kvMetaObject* const memoryEntryClass = kvMemoryDirEntry::getClassMetaSafe();
    kvMetaObject* const objectEntryClass = kvObjectDirEntry::getClassMetaSafe();
    for (int i = 0; i < getCount(); ++i) {
        kvDirEntry* entry = getEntry(i);
        if (!entry)
            continue;
        kvMetaObject* meta = entry->getMeta();
        if (meta->isOfType(memoryEntryClass)) {
            auto* memoryEntry = static_cast<kvMemoryDirEntry*>(entry);
            if (dynamic_cast<kvStringMetaField*>(memoryEntry->_memType) && entry->getRef()) {
                // The elements the block section will carry, within the block.
                const size_t n =
                    std::min(memoryEntry->memoryBytes(), kvCoreHeap::sizeOf(entry->getRef())) / sizeof(void*);
                for (size_t e = 0; e < n; ++e)
                    useString(static_cast<const char**>(entry->getRef())[e]);
            }
        }
        useStringsOf(entry);
        // An object's strings were entered when it was added; one changed since then is entered
        // now, while the table can still take it.
        if (entry->getReferentKind() == kvDirEntry::kReferentObject &&
            entry->getMeta()->isOfType(objectEntryClass))
            useStringsOf(static_cast<kvObjectDirEntry*>(entry)->getObject());
    }
    // The table is complete now: its size goes into the file's size before it is written.
    long long size = 8;
    for (int i = 0; i < getStringCount(); ++i)
        size += 4 + (getString(i) ? (long long)std::strlen(getString(i)) + 1 : 0);
    _write->stringTableSize = size;
    return size <= INT32_MAX ? kSuccess : kFailure;
}

int kvKVBFile::writeComputeBufferSizes() {
    _objectCount = _objectBufferSize = _memoryRefCount = _memoryRefBufferSize = 0;
    for (int i = 0; i < getCount(); ++i)
        if (kvDirEntry* entry = getEntry(i); entry && !entry->writeComputeBufferSize(this))
            return kFailure;
    return kSuccess;
}

int kvKVBFile::writeShareEntries() {
    const int slots = getCount();
    _entryPool.clear();
    _write->uniques.clear();
    _write->uniqueOf.assign(size_t(slots), -1);
    std::unordered_map<const kvDirEntry*, int32_t> positions;
    for (int i = 0; i < slots; ++i) {
        kvDirEntry* unique = getEntry(i)->share(this);
        const auto [at, added] = positions.emplace(unique, int32_t(_write->uniques.size()));
        if (added)
            _write->uniques.push_back(unique);
        _write->uniqueOf[size_t(i)] = at->second;
    }
    // The file's own destruction does not run member destructors: give the storage back now.
    std::vector<kvDirEntry*>().swap(_entryPool);
    // The index section names a slot's record by a signed short.
    return _write->uniques.size() <= kMostSharedEntries ? kSuccess : kFailure;
}

int kvKVBFile::writeComputeEntryBufferSizes() {
    const int slots = getCount();
    long long size = 0;
    _sharedEntries = _sharingState;
    if (_sharedEntries) {
        _entryCount = int32_t(_write->uniques.size());
        for (kvDirEntry* entry : _write->uniques)
            size += entry->getIoSize();
        _indexBufferSize = 8 + 2 * slots;
    } else {
        _entryCount = slots;
        for (int i = 0; i < slots; ++i)
            size += getEntry(i)->getIoSize();
        _indexBufferSize = 0;
    }
    if (size > INT32_MAX)
        return kFailure;
    _entryBufferSize = int32_t(size);
    return kSuccess;
}

int kvKVBFile::writeCreateAndWriteHeader() {
    _hasMemoryPoolNames = _useMemoryPoolAssignmentsState;
    long long fileSize = 48 + _write->stringTableSize + _metaFieldBufferSize +
                         (long long)_write->alignments.bytes.size() + _metaObjectBufferSize +
                         (_hasExternal ? (long long)_write->externals.bytes.size() : 0) +
                         (_hasMemoryPoolNames ? (long long)_write->poolNames.bytes.size() : 0) +
                         _entryBufferSize + (_sharedEntries ? _indexBufferSize : 0) + (_hasInfo ? 4 : 0) +
                         _objectBufferSize + _memoryRefBufferSize;
    if (!allocateWriteChunkBuffer(fileSize))
        return kFailure;
    uint32_t version = uint32_t(_magicVersion) & 0xFFFF;
    if (_hasInfo)
        version |= kHasInfoBit;
    if (_hasExternal)
        version |= kHasExternalBit;
    if (_sharedEntries)
        version |= kSharedEntriesBit;
    if (_hasMemoryPoolNames)
        version |= kHasMemoryPoolNamesBit;
    uint32_t words[12] = {
        uint32_t(_entryBufferSize),     uint32_t(_entryCount),       uint32_t(_metaObjectBufferSize),
        uint32_t(_metaObjectCount),     uint32_t(_objectBufferSize), uint32_t(_objectCount),
        uint32_t(_memoryRefBufferSize), uint32_t(_memoryRefCount),   uint32_t(_metaFieldBufferSize),
        uint32_t(_metaFieldCount),      uint32_t(_magicCookie),      version};
    if (_endianSwap)
        for (uint32_t& w : words)
            w = __builtin_bswap32(w);
    return writeChunkPut(words, sizeof words) ? kSuccess : kFailure;
}

int kvKVBFile::writeWriteAllBuffers() {
    // Each section must take exactly the bytes the header (or its own size word) gives it.
    auto section = [&](long long expected, auto&& write) {
        const long long start = writePosition();
        return write() && writePosition() - start == expected;
    };
    auto table = [&](const kvbWrite::Table& t) {
        return section((long long)t.bytes.size(),
                       [&] { return writeChunkPut(t.bytes.data(), t.bytes.size()); });
    };
    bool ok =
        section(_write->stringTableSize, [&] { return writeWriteSharedStringTableSection() == kSuccess; }) &&
        table(_write->metaFields) && table(_write->alignments) && table(_write->metaObjects) &&
        (!_hasExternal || table(_write->externals)) && (!_hasMemoryPoolNames || table(_write->poolNames));
    if (ok && _sharedEntries)
        ok = section(_entryBufferSize, [&] { return writeCreateAndFillSharedEntryBuffer() == kSuccess; }) &&
             section(_indexBufferSize, [&] { return writeCreateAndFillEntryIndexBuffer() == kSuccess; });
    else if (ok)
        ok = section(_entryBufferSize, [&] { return writeCreateAndFillEntryBuffer() == kSuccess; });
    if (ok && _hasInfo) {
        uint32_t place = uint32_t(_infoListPlace);
        if (_endianSwap)
            place = __builtin_bswap32(place);
        ok = writeChunkPut(&place, 4);
    }
    ok = ok && section(_objectBufferSize, [&] { return writeCreateAndFillObjectBuffer() == kSuccess; }) &&
         section(_memoryRefBufferSize, [&] { return writeMemoryRefBuffer() == kSuccess; });
    if (ok && getStringCount() != _write->stringCount) {
        // A string entered after the table went out has no index in the file.
        kvReportError("kvKVBFile::writeFile() - \"%s\": a string changed after its object was added "
                      "to the directory\n",
                      getName() ? getName() : "");
        ok = false;
    }
    return ok && writeChunkFlush() ? kSuccess : kFailure;
}

int kvKVBFile::writeCreateAndFillSharedEntryBuffer() {
    __internalObjectList* classes = getMetaObjectListInFile();
    for (kvDirEntry* entry : _write->uniques) {
        const int size = entry->getIoSize();
        char* at = writeChunkReserve(size);
        if (!at || entry->writeToMemory(at, this, classes, _endianSwap) != size)
            return kFailure;
    }
    return kSuccess;
}

int kvKVBFile::writeCreateAndFillEntryIndexBuffer() {
    const bool swap = _endianSwap;
    uint32_t head[2] = {uint32_t(_indexBufferSize), uint32_t(getCount())};
    if (swap)
        for (uint32_t& w : head)
            w = __builtin_bswap32(w);
    if (!writeChunkPut(head, sizeof head))
        return kFailure;
    for (int32_t record : _write->uniqueOf) {
        uint16_t half = uint16_t(record);
        if (swap)
            half = __builtin_bswap16(half);
        if (!writeChunkPut(&half, 2))
            return kFailure;
    }
    return kSuccess;
}

int kvKVBFile::writeCreateAndFillEntryBuffer() {
    __internalObjectList* classes = getMetaObjectListInFile();
    for (int i = 0; i < getCount(); ++i) {
        kvDirEntry* entry = getEntry(i);
        const int size = entry->getIoSize();
        char* at = writeChunkReserve(size);
        if (!at || entry->writeToMemory(at, this, classes, _endianSwap) != size)
            return kFailure;
    }
    return kSuccess;
}

int kvKVBFile::writeCreateAndFillObjectBuffer() {
    for (int i = 0; i < getCount(); ++i)
        if (kvDirEntry* entry = getEntry(i); entry && !entry->writeWrite(this))
            return kFailure;
    return kSuccess;
}

int kvKVBFile::writeMemoryRefBuffer() {
    for (int i = 0; i < getCount(); ++i)
        if (kvDirEntry* entry = getEntry(i); entry && !entry->writeMemorySpecial(this))
            return kFailure;
    return kSuccess;
}

} // namespace Zuz::Core
