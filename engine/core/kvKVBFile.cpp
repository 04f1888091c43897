#include "engine/core/kvKVBFile.h"
#include "engine/core/kvKVBMetaInfo.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/base/kvReportOnce.h"
#include "engine/core/kvArkCore.h"
#include "engine/core/kvArrayMetaField.h"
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
#include "engine/core/kvTimer.h"
#include "engine/core/memory/kvMemoryPoolContext.h"

namespace Zuz::Core {

namespace {
void kvKVBFileRegister();
}

KV_IMPLEMENT_CLASS_EX(kvKVBFile, kvDirectory, false, &kvKVBFileRegister, nullptr)
KV_NO_FIELDS(kvKVBFile)

bool kvKVBFile::gBlindObjectEnabled = false;
bool kvKVBFile::gCacheMetaInfoEnabled = true;
bool kvKVBFile::gOverrideCacheMetaInfo = false;
int64_t kvKVBFile::gStatKvbCount = 0;
int64_t kvKVBFile::gStatKvbSize = 0;
int64_t kvKVBFile::gStatKvbObjectCount = 0;

namespace {

constexpr int kCoreSection = 2;

void kvKVBFileRegister() {
    if (kvRegistry* registry = kvRegistry::getMainRegistry()) {
        registry->getValue(kCoreSection, "blindObjects", kvKVBFile::gBlindObjectEnabled, false, false);
        registry->getValue(kCoreSection, "cacheMetaInfo", kvKVBFile::gCacheMetaInfoEnabled, true, false);
        registry->getValue(kCoreSection, "overrideCacheMetaInfo", kvKVBFile::gOverrideCacheMetaInfo, false,
                           false);
    }
}

uint32_t load32(const uint8_t* p, bool swap) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return swap ? __builtin_bswap32(v) : v;
}
uint16_t load16(const uint8_t* p, bool swap) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return swap ? __builtin_bswap16(v) : v;
}
size_t roundUp4(size_t n) {
    return (n + 3) & ~size_t(3);
}

// Bounded reading of one section.
struct Cursor {
    const uint8_t* base = nullptr;
    size_t size = 0;
    size_t at = 0;
    bool swap = false;

    size_t left() const { return size - at; }
    bool has(size_t n) const { return n <= left(); }
    bool word(uint32_t& v) {
        if (!has(4))
            return false;
        v = load32(base + at, swap);
        at += 4;
        return true;
    }
    bool count(int32_t& v, size_t unit) {
        uint32_t w;
        if (!word(w) || int32_t(w) < 0 || (unit && size_t(w) > left() / unit))
            return false;
        v = int32_t(w);
        return true;
    }
    bool half(uint16_t& v) {
        if (!has(2))
            return false;
        v = load16(base + at, swap);
        at += 2;
        return true;
    }
    // A NUL-terminated name of exactly n bytes (the NUL may come early).
    bool name(size_t n, std::string& out) {
        if (!has(n) || n == 0)
            return false;
        const char* s = reinterpret_cast<const char*>(base + at);
        out.assign(s, strnlen(s, n));
        at += n;
        return true;
    }
    bool cstring(std::string& out) {
        const char* s = reinterpret_cast<const char*>(base + at);
        const size_t n = strnlen(s, left());
        if (n == left())
            return false;
        out.assign(s, n);
        at += n + 1;
        return true;
    }
};

bool isRefKind(const kvMetaField* f) {
    return dynamic_cast<const kvRefMetaField*>(f) != nullptr;
}

// A file's bool may hold any byte; only 0 and 1 are bools.
void normaliseBools(void* value, size_t bytes) {
    auto* p = static_cast<unsigned char*>(value);
    for (size_t i = 0; i < bytes; ++i)
        p[i] = p[i] != 0;
}

kvObjectDirEntry* objectEntryOf(kvDirEntry* entry) {
    return entry && entry->getMeta()->isOfType(kvObjectDirEntry::getClassMeta())
               ? static_cast<kvObjectDirEntry*>(entry)
               : nullptr;
}

kvMemoryDirEntry* memoryEntryOf(kvDirEntry* entry) {
    return entry && entry->getMeta()->isOfType(kvMemoryDirEntry::getClassMeta())
               ? static_cast<kvMemoryDirEntry*>(entry)
               : nullptr;
}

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

} // namespace

bool kvIsContainedFileName(const char* name) {
    if (!name || !name[0] || name[0] == '/' || name[0] == '\\')
        return false;
    const std::string text(name);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = text.size();
        if (text.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

// Everything one read needs besides the directory itself.
struct kvKVBFile::ReadState {
    bool swap = false;
    int version = 0;
    std::string basePath;

    struct Section {
        size_t offset = 0;
        size_t size = 0;
        bool present = false;
    };
    Section info, objects, memory;
    int32_t infoPlace = -1;
    // Files of version 2 and older keep the meta-field table behind the memory blocks: the rest of
    // such a file is taken into memory to reach it first.
    std::vector<uint8_t> oldRest;
    Cursor oldMetaFields;
    // The entry section of a file with shared entries: every slot is read from one of its records.
    std::vector<uint8_t> sharedEntryRecords;

    std::vector<kvMetaField*> kinds;
    std::vector<std::string> kindNames;
    std::vector<int> alignmentValues;
    struct Class {
        kvMetaObject* meta = nullptr;
        std::vector<int> map; // positions in the program's class of the stored fields, ascending
        int word5 = 0;
        int parent = -1;
    };
    std::vector<Class> classes;
    std::vector<int> poolHandles;
    std::vector<uint8_t> kinds_of_slots;
    std::vector<uint8_t> objectsRead;
    size_t memoryBudget = 0;
    kvResource* externalsLoader = nullptr;
    std::vector<std::string> loadedExternals;
    int fieldCountOfObject = 0;
    // Whether the file's descriptors give references the width of a pointer (as files written by
    // an earlier writer of this program do) instead of the 4 bytes they take in records.
    bool pointerWideReferences = false;
};

namespace {

struct Reader {
    kvKVBFile* file;
    kvKVBFile::ReadState& rs;
    // Scratch of one record, kept between records.
    std::vector<int> positions;
    std::vector<size_t> offsets;
    std::vector<int> claims;

    enum class Kind : uint8_t { Plain, Bool, String, Object, Memory, OtherReference };
    std::unordered_map<const kvMetaField*, Kind> kinds;

    Kind kindOf(kvMetaField* f) {
        auto found = kinds.find(f);
        if (found != kinds.end())
            return found->second;
        Kind kind = Kind::Plain;
        if (dynamic_cast<kvBoolMetaField*>(f))
            kind = Kind::Bool;
        else if (dynamic_cast<kvStringMetaField*>(f))
            kind = Kind::String;
        else if (dynamic_cast<kvObjectRefMetaField*>(f))
            kind = Kind::Object;
        else if (dynamic_cast<kvMemoryRefMetaField*>(f))
            kind = Kind::Memory;
        else if (dynamic_cast<kvRefMetaField*>(f))
            kind = Kind::OtherReference;
        kinds.emplace(f, kind);
        return kind;
    }

    bool fail() { return false; }

    // A table read whole into the buffer.
    bool wholeTable(int32_t size, Cursor& c) {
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
    bool sizedTable(uint32_t minimum, Cursor& c) {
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
    bool nextRecord(Cursor& c, int extra) {
        const int head = std::min(8, file->_bufferSize);
        if (head <= 0 || !file->chunkValidate(head))
            return false;
        if (head == 8) {
            const auto* at = reinterpret_cast<const uint8_t*>(file->getObjectBufferPlace());
            const long long length = std::max<long long>((long long)load32(at + 4, rs.swap) + extra, 8);
            if (!file->chunkValidate(int(std::min<long long>(length, file->_bufferSize))))
                return false;
        }
        c = Cursor{reinterpret_cast<const uint8_t*>(file->getObjectBufferPlace()),
                   size_t(file->chunkAvailable()), 0, rs.swap};
        return true;
    }
    void consume(const Cursor& c) { file->setObjectBufferPlace(file->getObjectBufferPlace() + c.at); }

    // Skips size bytes of a section.
    bool skipBytes(size_t size) {
        while (size > 0) {
            const int piece = int(std::min<size_t>(size, size_t(file->_chunkSize)));
            if (!file->chunk(piece))
                return false;
            size -= size_t(piece);
        }
        return true;
    }

    // Hands the next size bytes of the section to use in pieces (whole multiples of unit bytes) that
    // lie in the buffer: use(bytes, bytes before this piece, piece size).
    template <class Use> bool pieces(size_t size, size_t unit, Use use) {
        size_t done = 0;
        while (done < size) {
            size_t piece = size_t(file->chunkAvailable()) / unit * unit;
            if (piece == 0)
                piece = size_t(file->_chunkSize) / unit * unit;
            piece = std::min(piece, size - done);
            if (piece == 0)
                return false;
            const char* p = file->chunk(int(piece));
            if (!p || !use(reinterpret_cast<const uint8_t*>(p), done, piece))
                return false;
            done += piece;
        }
        return true;
    }

    // Bytes a stored value of field f takes at p (with remain bytes left in its
    // record), after checking every index it holds; -1 when it is not valid.
    long valueBytes(kvMetaField* f, const uint8_t* p, size_t remain, std::vector<int>* seen) {
        return valueBytes(f, kindOf(f), p, remain, seen);
    }
    long valueBytes(kvMetaField* f, Kind kind, const uint8_t* p, size_t remain, std::vector<int>* seen) {
        if (kind == Kind::Plain || kind == Kind::Bool) {
            const long n = f->getIoSize(nullptr);
            return n >= 0 && size_t(n) <= remain ? n : -1;
        }
        const int elements = static_cast<kvRefMetaField*>(f)->elementCount();
        if (elements < 1)
            return -1;
        if (kind == Kind::String && file->_stringRefCompatibilityMode) {
            if (elements != 1 || remain < 4)
                return -1;
            const int32_t n = int32_t(load32(p, rs.swap));
            const size_t bytes = n > 0 ? roundUp4(4 + size_t(n)) : 4;
            return bytes <= remain ? long(bytes) : -1;
        }
        const size_t bytes = 4 * size_t(elements);
        if (bytes > remain)
            return -1;
        for (int e = 0; e < elements; ++e) {
            const int32_t index = int32_t(load32(p + 4 * e, rs.swap));
            if (index == -1)
                continue;
            if (!checkReference(f, index, seen))
                return -1;
        }
        return long(bytes);
    }

    bool checkReference(kvMetaField* f, int32_t index, std::vector<int>* seen) {
        const Kind fieldKind = kindOf(f);
        if (fieldKind == Kind::String)
            return index >= 0 && index < file->getStringCount();
        if (index < 0 || index >= file->getCount())
            return false;
        const int kind = rs.kinds_of_slots[size_t(index)];
        if (fieldKind == Kind::Object) {
            auto* object = static_cast<kvObjectRefMetaField*>(f);
            if (kind != kvDirEntry::kReferentObject)
                return false;
            auto* target = static_cast<kvObject*>(file->getRef(index));
            return !object->_metaObject || target->isOfType(object->_metaObject);
        }
        if (fieldKind == Kind::Memory) {
            auto* memory = static_cast<kvMemoryRefMetaField*>(f);
            if (kind != kvDirEntry::kReferentMemory)
                return false;
            auto* entry = static_cast<kvMemoryDirEntry*>(file->getEntry(index));
            if (entry->_claimed)
                return false;
            if (seen) {
                for (int c : *seen)
                    if (c == index)
                        return false;
                seen->push_back(index);
            }
            kvMetaField* wanted = memory->_memType ? memory->_memType->getGenericMetaField() : nullptr;
            if (memory->_memType && !wanted)
                wanted = memory->_memType;
            if (wanted ? wanted != entry->_memType : isRefKind(entry->_memType))
                return false;
            const bool countedElements = dynamic_cast<kvObjectRefMetaField*>(entry->_memType) ||
                                         dynamic_cast<kvStringMetaField*>(entry->_memType);
            return !(countedElements && memory->_refCounted && !entry->_refCounted);
        }
        return kind != kvDirEntry::kReferentNone;
    }

    // Whether an object of class made holds a record written for class written: the same class, or
    // the concrete class an abstract one names through its proxies (it derives from the abstract one,
    // so the written field positions are its own).
    static bool madeAs(kvMetaObject* written, const kvMetaObject* made) {
        for (kvMetaObject* m = written; m;) {
            if (m == made)
                return m == written || made->isOfType(written);
            kvMetaObject* next = m->_abstractProxy ? m->_abstractProxy() : nullptr;
            if (next == m)
                break;
            m = next;
        }
        return false;
    }

    // The blocks a memory field's stored value names belong to that field from now on.
    void claim(kvMemoryRefMetaField* memory, const uint8_t* value) {
        for (int e = 0; e < memory->elementCount(); ++e) {
            const int32_t index = int32_t(load32(value + 4 * e, rs.swap));
            if (auto* entry = memoryEntryOf(file->getEntry(index))) {
                entry->_claimed = true;
                if (memory->_destruct)
                    entry->_ownsBlock = false;
            }
        }
    }

    // Reads one object record into o; false when the record is not valid, in
    // which case nothing of o has been touched.
    bool readRecord(kvObject* o, const kvKVBFile::ReadState::Class& cls, Cursor& c) {
        if (!c.has(8))
            return false;
        const uint8_t* rec = c.base + c.at;
        const uint32_t size = load32(rec + 4, rs.swap);
        if (size < 8 || size > c.left())
            return false;
        kvMetaObject* meta = o->getMeta();
        const int first = rs.fieldCountOfObject;
        const int count = meta->getMetaFieldCount();
        positions.clear();
        offsets.clear();
        claims.clear();
        size_t at = 8;
        if (rs.version >= 4) {
            if (!madeAs(cls.meta, meta))
                return false;
            for (int position : cls.map) {
                const long n = valueBytes(meta->getIndexedMetaField(position), rec + at, size - at, &claims);
                if (n < 0)
                    return false;
                positions.push_back(position);
                offsets.push_back(at);
                at += size_t(n);
            }
        } else {
            if (size < 12)
                return false;
            const uint32_t stored = load32(rec + 8, rs.swap);
            at = 12;
            int last = -1;
            for (uint32_t k = 0; k < stored; ++k) {
                if (size - at < 4)
                    return false;
                const int rank = load16(rec + at, rs.swap);
                int position = -1;
                for (int i = 0, r = 0; i < count; ++i) {
                    kvMetaField* f = meta->getIndexedMetaField(i);
                    if (f->_isRunTime)
                        continue;
                    if (r++ == rank) {
                        position = i;
                        break;
                    }
                }
                if (position < first || position <= last)
                    return false;
                kvMetaField* f = meta->getIndexedMetaField(position);
                if (!f->_persistent)
                    return false;
                const long n = valueBytes(f, rec + at + 4, size - at - 4, &claims);
                if (n < 0)
                    return false;
                positions.push_back(position);
                offsets.push_back(at + 4);
                at += 4 + size_t(n);
                last = position;
            }
        }
        size_t next = 0;
        for (int i = first; i < count; ++i) {
            kvMetaField* f = meta->getIndexedMetaField(i);
            if (!f->_persistent || f->_isRunTime)
                continue;
            if (next < positions.size() && positions[next] == i) {
                f->readFromMemory(o, rec + offsets[next], file, rs.swap);
                if (kindOf(f) == Kind::Bool)
                    normaliseBools(f->valueOf(o), f->_size);
                ++next;
            } else {
                f->construct(o);
                if (!f->constructPerformsReset())
                    f->reset(o);
            }
        }
        for (size_t k = 0; k < positions.size(); ++k) {
            kvMetaField* field = meta->getIndexedMetaField(positions[k]);
            if (kindOf(field) == Kind::Memory)
                claim(static_cast<kvMemoryRefMetaField*>(field), rec + offsets[k]);
        }
        o->postRead();
        c.at += size;
        return true;
    }

    bool readHeader() {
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
        rs.objects = {0, size_t(w[4]), true};
        rs.memory = {0, size_t(w[6]), true};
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
    bool readOldLayout() {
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

    // Places every section; sizes come from the header or the section's own
    // first word.

    bool readReadSharedStringTableSection() {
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
    bool readString(int i) {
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

    bool readMetaFieldList() {
        Cursor c;
        if (rs.version <= 2)
            c = rs.oldMetaFields;
        else if (!wholeTable(file->_metaFieldBufferSize, c))
            return false;
        const int32_t n = file->_metaFieldCount;
        if (size_t(n) > c.size / 12)
            return false;
        std::vector<uint32_t> lengths(static_cast<size_t>(n));
        for (auto& length : lengths) {
            uint32_t unused;
            if (!c.word(length) || !c.word(unused) || !c.word(unused))
                return false;
        }
        __internalObjectList* program = kvMetaField::getMetaFieldTypes();
        rs.kinds.assign(size_t(n), nullptr);
        rs.kindNames.resize(size_t(n));
        for (int32_t i = 0; i < n; ++i) {
            if (!c.name(lengths[size_t(i)], rs.kindNames[size_t(i)]))
                return false;
            for (int k = 0; k < program->getCount(); ++k)
                if (auto* kind = static_cast<kvMetaField*>(program->get(k));
                    kind && rs.kindNames[size_t(i)] == kind->getMetaName()) {
                    rs.kinds[size_t(i)] = kind;
                    break;
                }
        }
        return true;
    }

    bool readAlignmentList() {
        Cursor c;
        std::vector<std::string> names;
        if (!sizedTable(12, c) || !readNameTable(c, names))
            return false;
        kvResource* resource = kvResource::getGlobalResource();
        for (const std::string& name : names) {
            int value = 16;
            if (resource)
                for (int i = 0; i < resource->getAlignmentCount(); ++i) {
                    const char* known = resource->getAlignmentName(i);
                    if (name == (known ? known : "")) {
                        value = resource->getAlignmentValue(i);
                        break;
                    }
                }
            rs.alignmentValues.push_back(value);
        }
        return true;
    }

    struct Descriptor {
        uint16_t type, index, size;
    };

    // Elements of an array kind that fill size stored bytes, or -1. Reference
    // elements are pointer-sized in memory, or 4 bytes from a 32-bit writer.
    int storedElements(kvMetaField* kind, kvArrayFieldKind* array, int size) const {
        // References are 4-byte words; files written before that was so give them the pointer's width.
        if (dynamic_cast<kvRefMetaField*>(kind)) {
            const int width = rs.pointerWideReferences ? int(sizeof(void*)) : 4;
            return size % width == 0 ? size / width : -1;
        }
        const int element = array->getArrayElementSize();
        if (element > 0 && size % element == 0)
            return size / element;
        return -1;
    }

    // A class the program lacks, made from record i: its parent's fields, then
    // one "Generated" field per stored field of its own, with one-byte
    // "fakeField" fillers where the record skips positions. Null when the
    // record cannot make one; nothing is registered then.
    kvMetaObject* synthesise(const std::string& name, int32_t i, const uint32_t* r,
                             const std::vector<Descriptor>& descriptors, const std::vector<int>& delta) {
        constexpr int kMostFields = 4096;
        const int parentRecord = rs.classes[size_t(i)].parent;
        if (parentRecord < 0)
            return nullptr;
        kvMetaObject* parent = rs.classes[size_t(parentRecord)].meta;
        if (!parent || parent->_abstractState || !parent->_placementConstruct ||
            !parent->hasValidity(kvMetaObject::kInternals))
            return nullptr;
        const int regular = parent->getRegularFieldCount();
        const int runTime = parent->getMetaFieldCount() - regular;
        struct Planned {
            kvMetaField* kind;
            int position;
            int size;
            int elements;
        };
        std::vector<Planned> planned;
        int next = regular;
        for (const Descriptor& d : descriptors) {
            if (int(d.index) < rs.classes[size_t(parentRecord)].word5)
                continue;
            const int t = int(d.index) + delta[size_t(parentRecord)] - runTime;
            kvMetaField* kind = d.type < rs.kinds.size() ? rs.kinds[d.type] : nullptr;
            if (!kind || t < next || t >= kMostFields)
                return nullptr;
            // An array takes as many elements as the file stored.
            int elements = -1;
            if (auto* array = dynamic_cast<kvArrayFieldKind*>(kind)) {
                elements = storedElements(kind, array, d.size);
                if (elements < 0)
                    return nullptr;
            }
            planned.push_back({kind, t, int(d.size), elements});
            next = t + 1;
        }

        kvMetaObject* meta = kvMetaObject::_instantiate(parent);
        if (!meta)
            return nullptr;
        meta->setName(name.c_str());
        // A later file naming the class compares its versions against these.
        meta->_majorVersion = r[1] == 0 ? 1 : int(r[1]);
        meta->_minorVersion = int(r[2]);
        meta->_placementConstruct = parent->_placementConstruct;
        meta->_blind = true;
        auto give = [&](kvMetaField* field, const char* fieldName, int index, int storedSize) {
            field->setStaticFieldName(fieldName);
            field->_internalIndex = int16_t(index);
            field->_parentMetaObject = meta;
            meta->validateAndAppendMetaField(field);
            // Room for what the file stored and for what the kind itself writes.
            const int size = std::max(storedSize, int(field->_size));
            const int alignment = std::max(field->computeRequiredAlignment(), 1);
            const int offset = (meta->_sizeofSize + alignment - 1) / alignment * alignment;
            field->_offset = offset;
            meta->_requiredAlignment = uint16_t(std::max(int(meta->_requiredAlignment), alignment));
            meta->_sizeofSize = offset + size;
            field->decrementRefCount();
        };
        int f = regular;
        for (const Planned& p : planned) {
            for (; f < p.position; ++f) {
                auto* filler = static_cast<kvMetaField*>(kvCharMetaField::getClassMetaSafe()->createInstance(
                    file->getTemporaryMemoryPoolInternal()));
                if (!filler)
                    return abandon(meta, parent);
                filler->_persistent = false;
                give(filler, "fakeField", f, 1);
            }
            auto* field = static_cast<kvMetaField*>(p.kind->getMeta()->createInstance());
            if (!field)
                return abandon(meta, parent);
            if (auto* array = dynamic_cast<kvArrayFieldKind*>(field))
                array->setArrayElementCount(p.elements);
            give(field, "Generated", p.position, p.size);
            ++f;
        }
        const int alignment = std::max(int(meta->_requiredAlignment), 1);
        meta->_sizeofSize = (meta->_sizeofSize + alignment - 1) / alignment * alignment;
        meta->_validity |= kvMetaObject::kInheritance | kvMetaObject::kFields | kvMetaObject::kInternals;
        meta->appendToArkCore();
        if (!ArkCore || !ArkCore->_registry || ArkCore->_registry->find(meta) < 0)
            return abandon(meta, parent);
        // The registry holds the class from here on, as it holds every class.
        meta->decrementRefCount();
        ArkCore->callClassRegistrationFunctions(meta);
        return meta;
    }

    static kvMetaObject* abandon(kvMetaObject* meta, kvMetaObject* parent) {
        if (parent->_children)
            parent->_children->remove(meta);
        meta->decrementRefCount();
        return nullptr;
    }

    bool processMetaObjectList() {
        Cursor c;
        if (!wholeTable(file->_metaObjectBufferSize, c))
            return false;
        const int32_t n = file->_metaObjectCount;
        const int words = rs.version >= 4 ? 6 : 3;
        if (size_t(n) > c.size / (4 * size_t(words)))
            return false;
        std::vector<uint32_t> record(size_t(n) * size_t(words));
        for (auto& w : record)
            c.word(w);
        rs.classes.resize(size_t(n));
        std::vector<int> delta(size_t(n), 0);
        for (int32_t i = 0; i < n; ++i) {
            const uint32_t* r = &record[size_t(i) * size_t(words)];
            std::string name;
            if (!c.name(r[0], name))
                return false;
            auto& cls = rs.classes[size_t(i)];
            std::vector<Descriptor> descriptors;
            if (words == 6) {
                const int32_t parent = int32_t(r[4]);
                if (parent < -1 || parent >= i || int32_t(r[3]) < 0 || size_t(r[3]) > c.left() / 6)
                    return false;
                cls.parent = parent;
                cls.word5 = int32_t(r[5]);
                descriptors.resize(r[3]);
                for (auto& d : descriptors)
                    if (!c.half(d.type) || !c.half(d.index) || !c.half(d.size))
                        return false;
            }
            cls.meta = kvMetaObject::findType(name.c_str());
            if (!cls.meta && words == 6 && kvKVBFile::gBlindObjectEnabled)
                cls.meta = synthesise(name, i, r, descriptors, delta);
            if (!cls.meta) {
                static kvReportOnce site;
                site([&] {
                    return kvReportError("kvKVBFile::readFile(%s) - class %s is not known%s\n",
                                         file->getName(), name.c_str(),
                                         kvKVBFile::gBlindObjectEnabled ? " and cannot be synthesised" : "");
                });
                return false;
            }
            const int major = r[1] == 0 ? 1 : int(r[1]);
            if (major != cls.meta->_majorVersion || int(r[2]) != cls.meta->_minorVersion)
                return false;
            if (words != 6)
                continue;
            const int count = cls.meta->getMetaFieldCount();
            int last = -1;
            for (const Descriptor& d : descriptors) {
                int e = i;
                while (e >= 0 && int(d.index) < rs.classes[size_t(e)].word5)
                    e = rs.classes[size_t(e)].parent;
                if (e < 0 || e == i)
                    return false;
                const int position = int(d.index) + delta[size_t(e)];
                if (position < rs.fieldCountOfObject || position >= count || position <= last)
                    return false;
                kvMetaField* field = cls.meta->getIndexedMetaField(position);
                kvMetaField* kind = d.type < rs.kinds.size() ? rs.kinds[d.type] : nullptr;
                if (!field->_persistent || field->_isRunTime || !kind || field->getGenericMetaField() != kind)
                    return false;
                if (auto* reference = dynamic_cast<kvRefMetaField*>(field);
                    reference && d.size == field->_size && field->_size != 4 * reference->elementCount())
                    rs.pointerWideReferences = true;
                cls.map.push_back(position);
                last = position;
            }
            delta[size_t(i)] = count - cls.word5;
        }
        return true;
    }

    bool readAndResolveExternalDirectories() {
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

    bool readMemoryPoolNames() {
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

    kvDirEntry* readNextDirEntry(Cursor& c) {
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

    bool readProcessDirectory() {
        const int32_t n = file->_entryCount;
        if (size_t(n) > size_t(file->_entryBufferSize) / 8 || !file->allocateReadChunkBuffer(192) ||
            !file->chunkStartRecords(file->_entryBufferSize))
            return false;
        // Every slot at once: the directory's block would otherwise grow step by step.
        file->setCapacity(n, sizeof(kvObject*));
        const int extra = file->_hasVersion1Cruft ? 4 : 0;
        for (int32_t i = 0; i < n; ++i) {
            Cursor c;
            if (!nextRecord(c, extra))
                return false;
            kvDirEntry* entry = readNextDirEntry(c);
            if (!entry)
                return false;
            consume(c);
            entry->_index = file->getCount();
            file->append(entry);
            entry->decrementRefCount();
        }
        return file->chunkFinishSection();
    }

    // The unique entry records of a file with shared entries; each slot reads one of them.
    bool readReadSharedEntries(std::vector<size_t>& starts) {
        const int32_t n = file->_entryCount;
        if (size_t(n) > size_t(file->_entryBufferSize) / 8 || !file->sourceHolds(file->_entryBufferSize))
            return false;
        rs.sharedEntryRecords.resize(size_t(file->_entryBufferSize));
        if (!file->readDirect(rs.sharedEntryRecords.data(), file->_entryBufferSize))
            return false;
        Cursor c{rs.sharedEntryRecords.data(), rs.sharedEntryRecords.size(), 0, rs.swap};
        for (int32_t i = 0; i < n; ++i) {
            starts.push_back(c.at);
            kvDirEntry* entry = readNextDirEntry(c);
            if (!entry)
                return false;
            entry->decrementRefCount();
        }
        return true;
    }

    bool readReadSharedIndexes(const std::vector<size_t>& starts) {
        uint8_t head[8];
        if (!file->readDirect(head, 8))
            return false;
        const uint32_t size = load32(head, rs.swap);
        const uint32_t slots = load32(head + 4, rs.swap);
        if (size < 8 || size > uint32_t(INT32_MAX) || slots > (size - 8) / 2 ||
            !file->allocateReadChunkBuffer(4096) || !file->chunkReset(int(size - 8)))
            return false;
        file->_indexBufferSize = int32_t(size);
        file->setCapacity(int(slots), sizeof(kvObject*));
        Cursor all{rs.sharedEntryRecords.data(), rs.sharedEntryRecords.size(), 0, rs.swap};
        for (uint32_t i = 0; i < slots; ++i) {
            const char* p = file->chunk(2);
            if (!p)
                return false;
            const int16_t unique = int16_t(load16(reinterpret_cast<const uint8_t*>(p), rs.swap));
            if (unique < 0 || size_t(unique) >= starts.size())
                return false;
            Cursor one = all;
            one.at = starts[size_t(unique)];
            kvDirEntry* entry = readNextDirEntry(one);
            if (!entry)
                return false;
            entry->_index = file->getCount();
            file->append(entry);
            entry->decrementRefCount();
        }
        return file->chunkFinishSection();
    }

    bool readEntries() {
        if (!file->_sharedEntries)
            return readProcessDirectory();
        std::vector<size_t> starts;
        const bool ok = readReadSharedEntries(starts) && readReadSharedIndexes(starts);
        rs.sharedEntryRecords = {};
        return ok;
    }

    // The slot of the info list: read where the file keeps it, used once the objects are read.
    bool readInfoPlace() {
        uint8_t word[4];
        if (!file->readDirect(word, 4))
            return false;
        rs.infoPlace = int32_t(load32(word, rs.swap));
        rs.info.present = true;
        return true;
    }

    bool setupEntries() {
        const int n = file->getCount();
        rs.memoryBudget = rs.memory.size;
        // Every object needs a record of at least 8 bytes.
        size_t objects = 0;
        for (int i = 0; i < n; ++i)
            if (auto* entry = objectEntryOf(file->getEntry(i)); entry && entry->_typeMetaIndex >= 0)
                ++objects;
        if (objects > rs.objects.size / 8)
            return false;
        for (int i = 0; i < n; ++i) {
            kvDirEntry* entry = file->getEntry(i);
            if (!entry->readSetup(file))
                return false;
            file->indexReferent(entry->getRef(), i);
        }
        if (file->_hasCriticalFailure)
            return false;
        rs.kinds_of_slots.resize(size_t(n));
        rs.objectsRead.assign(size_t(n), 0);
        for (int i = 0; i < n; ++i)
            rs.kinds_of_slots[size_t(i)] = uint8_t(file->getEntry(i)->getReferentKind());
        return true;
    }

    // The kinds of each class's stored fields, in the order of its cached field list.
    std::vector<std::vector<Kind>> fastKinds;

    static kvMetaObject* concreteOf(kvMetaObject* meta) {
        for (int hops = 0; meta && meta->_abstractProxy && hops < 64; ++hops) {
            kvMetaObject* next = meta->_abstractProxy();
            if (!next || next == meta)
                break;
            meta = next;
        }
        return meta;
    }

    // The per-class field lists of the fast object read: the stored fields in file order, the
    // unstored reference fields that construct their target, then every other field.
    bool cacheMetaInfo() {
        if (!file->_cacheMetaInfo || rs.version < 4)
            return true;
        {
            static kvReportOnce site;
            site([&] { return kvReportNotice("XXX   _metaObjectCount = %d\n", file->_metaObjectCount); });
        }
        kvKVBMetaInfoList* infos = kvKVBMetaInfoList::_instantiate();
        if (!infos)
            return false;
        file->setMetaObjectInfoList(infos);
        infos->decrementRefCount();
        const int first = rs.fieldCountOfObject;
        fastKinds.assign(rs.classes.size(), {});
        infos->setCount(int(rs.classes.size()));
        for (size_t i = 0; i < rs.classes.size(); ++i) {
            kvKVBMetaInfoStruct& info = infos->data()[i];
            info = {0, 0, 0, nullptr};
            kvMetaObject* meta = concreteOf(rs.classes[i].meta);
            kvMetaFieldList* fields = kvMetaFieldList::_instantiate();
            if (!meta || !fields)
                return false;
            info._mfList = fields;
            const int count = meta->getMetaFieldCount();
            std::vector<bool> taken(size_t(std::max(count, 0)), false);
            for (int position : rs.classes[i].map) {
                if (position >= count)
                    return false;
                kvMetaField* field = meta->getIndexedMetaField(position);
                fields->append(field);
                fastKinds[i].push_back(kindOf(field));
                taken[size_t(position)] = true;
            }
            info._persistentCount = int32_t(rs.classes[i].map.size());
            for (int f = first; f < count; ++f) {
                auto* reference = dynamic_cast<kvRefMetaField*>(meta->getIndexedMetaField(f));
                if (!taken[size_t(f)] && reference && reference->_construct) {
                    fields->append(reference);
                    taken[size_t(f)] = true;
                    ++info._constructCount;
                }
            }
            for (int f = first; f < count; ++f)
                if (!taken[size_t(f)]) {
                    fields->append(meta->getIndexedMetaField(f));
                    ++info._resetCount;
                }
        }
        return true;
    }

    // Gives every field of o its value: the next stored one, or a constructed default.
    void defaultField(kvObject* o, kvMetaField* f) {
        f->construct(o);
        if (!f->constructPerformsReset())
            f->reset(o);
    }

    // Reads one object record through its class's cached field list; the same checks and the same
    // result as readRecord.
    bool readFastRecord(kvObject* o, int classIndex, Cursor& c) {
        if (!c.has(8))
            return false;
        const uint8_t* rec = c.base + c.at;
        const uint32_t size = load32(rec + 4, rs.swap);
        if (size < 8 || size > c.left())
            return false;
        const auto& cls = rs.classes[size_t(classIndex)];
        if (!madeAs(cls.meta, o->getMeta()))
            return false;
        const kvKVBMetaInfoStruct& info = file->_metaObjectInfoList->data()[classIndex];
        kvMetaFieldList* fields = info._mfList;
        const std::vector<Kind>& storedKinds = fastKinds[size_t(classIndex)];
        offsets.clear();
        claims.clear();
        size_t at = 8;
        for (int k = 0; k < info._persistentCount; ++k) {
            const long n = valueBytes(fields->get(k), storedKinds[size_t(k)], rec + at, size - at, &claims);
            if (n < 0)
                return false;
            offsets.push_back(at);
            at += size_t(n);
        }
        for (int k = 0; k < info._persistentCount; ++k) {
            kvMetaField* f = fields->get(k);
            f->readFromMemory(o, rec + offsets[size_t(k)], file, rs.swap);
            if (storedKinds[size_t(k)] == Kind::Bool)
                normaliseBools(f->valueOf(o), f->_size);
            else if (storedKinds[size_t(k)] == Kind::Memory)
                claim(static_cast<kvMemoryRefMetaField*>(f), rec + offsets[size_t(k)]);
        }
        const int end = info._persistentCount + info._constructCount + info._resetCount;
        for (int k = info._persistentCount; k < end; ++k) {
            kvMetaField* f = fields->get(k);
            // Run-time and unstored fields are left to the object's construction, as in readRecord.
            if (f->_persistent && !f->_isRunTime)
                defaultField(o, f);
        }
        o->postRead();
        c.at += size;
        return true;
    }

    bool readProcessObjectEntries() {
        if (!file->chunkStartRecords(file->_objectBufferSize))
            return false;
        const bool fast = file->_metaObjectInfoList && fastKinds.size() == rs.classes.size();
        kvTimer* timer = fast ? kvTimer::_GlobalTimer : nullptr;
        const double started = timer ? timer->getTimeAsDouble() : 0.0;
        if (fast) {
            static kvReportOnce site;
            site([&] { return kvReportNotice("USING NEW METHOD\n"); });
        }
        for (int i = 0; i < file->getCount(); ++i) {
            auto* entry = objectEntryOf(file->getEntry(i));
            kvObject* object = entry ? entry->getObject() : nullptr;
            if (!object)
                continue;
            Cursor c;
            if (!nextRecord(c, 0) || !c.has(8) || load32(c.base, rs.swap) != uint32_t(entry->_typeMetaIndex))
                return false;
            const bool read = fast ? readFastRecord(object, entry->_typeMetaIndex, c)
                                   : readRecord(object, rs.classes[size_t(entry->_typeMetaIndex)], c);
            if (!read)
                return false;
            consume(c);
            rs.objectsRead[size_t(i)] = 1;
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

    // Elements first .. first + n - 1 of a block of references, from their stored indices.
    bool convertElements(kvMemoryDirEntry* entry, const uint8_t* stored, size_t first, size_t n) {
        kvMetaField* kind = entry->_memType;
        void** elements = static_cast<void**>(entry->getRef()) + first;
        for (size_t e = 0; e < n; ++e) {
            const int32_t index = int32_t(load32(stored + 4 * e, rs.swap));
            if (index == -1)
                continue;
            if (dynamic_cast<kvStringMetaField*>(kind)) {
                if (file->_stringRefCompatibilityMode || index < 0 || index >= file->getStringCount())
                    return false;
                elements[e] = const_cast<char*>(file->getString(index));
                if (entry->_refCounted)
                    kvStringRef::addRef(file->getString(index));
                continue;
            }
            if (index < 0 || index >= file->getCount())
                return false;
            const int target = rs.kinds_of_slots[size_t(index)];
            if (dynamic_cast<kvObjectRefMetaField*>(kind)) {
                if (target != kvDirEntry::kReferentObject)
                    return false;
                elements[e] = file->getRef(index);
                if (entry->_refCounted)
                    static_cast<kvObject*>(elements[e])->incrementRefCount();
            } else if (dynamic_cast<kvMemoryRefMetaField*>(kind)) {
                auto* nested = memoryEntryOf(file->getEntry(index));
                if (target != kvDirEntry::kReferentMemory || nested->_claimed || nested == entry)
                    return false;
                nested->_claimed = true;
                // Blocks listed in a table go with the table: whoever owns the table owns them.
                if (!entry->_ownsBlock)
                    nested->_ownsBlock = false;
                elements[e] = file->getRef(index);
            } else {
                if (target == kvDirEntry::kReferentNone)
                    return false;
                elements[e] = file->getRef(index);
            }
        }
        return true;
    }

    bool readMemoryRefBuffer() {
        if (!file->chunkStartRecords(file->_memoryRefBufferSize))
            return false;
        file->_memoryBufferPlace = 0;
        file->_memoryBytesCopied = 0;
        for (int i = 0; i < file->getCount(); ++i) {
            auto* entry = memoryEntryOf(file->getEntry(i));
            if (!entry)
                continue;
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
                continue;
            if (dynamic_cast<kvBoolMetaField*>(entry->_memType))
                normaliseBools(block, stored);
            const int elementSize = entry->_memType->computeSize();
            if (rs.swap && elementSize > 0)
                entry->_memType->endianSwapMemory(block, int(stored / size_t(elementSize)));
        }
        return file->chunkFinishSection();
    }

    bool readInfoIndex() {
        if (!rs.info.present)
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
            if (kvObject* info = infos->kvObjectList::get(i);
                info && !info->isOfType(kvInfo::getClassMetaSafe()))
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
    bool listsAreSound() {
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

    bool wrongClass(const kvObject* list, int element, const kvObject* target, const kvMetaObject* wanted) {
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
    bool elementsHaveTheirClasses() {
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

    bool run() {
        rs.fieldCountOfObject = kvObject::getClassMetaSafe()->getMetaFieldCount();
        if (!readHeader())
            return false;
        const int v = rs.version;
        file->setReadStringRefCompatibilityMode(v <= 7);
        if (v >= 8 && !readReadSharedStringTableSection())
            return false;
        if (!readMetaFieldList() || (v >= 3 && !readAlignmentList()))
            return false;
        if (!processMetaObjectList() || !cacheMetaInfo())
            return false;
        if (v >= 5 && file->_hasExternal && !readAndResolveExternalDirectories())
            return false;
        if (file->_hasMemoryPoolNames && !readMemoryPoolNames())
            return false;
        if (!readEntries() || (v >= 5 && file->_hasInfo && !readInfoPlace()))
            return false;
        if (!setupEntries() || !readProcessObjectEntries() || !readMemoryRefBuffer())
            return false;
        // The oldest files keep the meta-field table here (read above) and the info slot behind it.
        if (v <= 2 && !(file->chunkStartRecords(file->_metaFieldBufferSize) && file->chunkFinishSection()))
            return false;
        if (v <= 4 && file->_hasInfo && !readInfoPlace())
            return false;
        return listsAreSound() && elementsHaveTheirClasses() && readInfoIndex();
    }
};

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

// Reading.

void kvKVBFile::releaseExternals() {
    kvObjectList* list = getExternalDirectoryList();
    if (_externalsLoader && list)
        for (int i = 0; i < list->getCount(); ++i)
            if (auto* directory = static_cast<kvDirectory*>(list->get(i)))
                _externalsLoader->unload(directory->getName());
    if (list)
        list->setCount(0);
    _externalsLoader = nullptr;
}

void kvKVBFile::setMetaObjectInfoList(kvKVBMetaInfoList* list) {
    if (list)
        list->incrementRefCount();
    if (_metaObjectInfoList) {
        _metaObjectInfoList->releaseFieldLists();
        _metaObjectInfoList->decrementRefCount();
    }
    _metaObjectInfoList = list;
}

void kvKVBFile::userDestruct() {
    setMetaObjectInfoList(nullptr);
    releaseExternals();
    if (_file) {
        _file->decrementRefCount();
        _file = nullptr;
    }
    setMemoryPoolContext(nullptr);
    kvDirectory::userDestruct();
}

void kvKVBFile::setMemoryPoolContext(kvMemoryPoolContext* context) {
    if (context)
        context->ref();
    if (_memoryPoolContext)
        _memoryPoolContext->unref();
    _memoryPoolContext = context;
}

void kvKVBFile::setFile(kvFile* file) {
    if (file)
        file->incrementRefCount();
    if (_file)
        _file->decrementRefCount();
    _file = file;
}

kvMemoryPool* kvKVBFile::getTemporaryMemoryPoolInternal() const {
    if (_temporaryMemoryPool)
        return _temporaryMemoryPool;
    if (_memoryPoolContext)
        if (kvMemoryPool* temporary = _memoryPoolContext->getMemoryPool(kKVMemoryPoolTemporary))
            return temporary;
    return getMemoryPool();
}

const char* kvKVBFile::basePath() const {
    return _read ? _read->basePath.c_str() : "";
}

kvMetaObject* kvKVBFile::getMetaObjectInFile(int index) const {
    if (!_read || index < 0 || size_t(index) >= _read->classes.size())
        return nullptr;
    return _read->classes[size_t(index)].meta;
}

kvMetaField* kvKVBFile::getMetaFieldInFile(int index) const {
    if (!_read || index < 0 || size_t(index) >= _read->kinds.size())
        return nullptr;
    return _read->kinds[size_t(index)];
}

const char* kvKVBFile::getMetaFieldNameByIndex(int index) const {
    if (!_read || index < 0 || size_t(index) >= _read->kindNames.size())
        return nullptr;
    return _read->kindNames[size_t(index)].c_str();
}

int kvKVBFile::alignmentInFile(int index) const {
    if (!_read || index < 0 || size_t(index) >= _read->alignmentValues.size())
        return -1;
    return _read->alignmentValues[size_t(index)];
}

bool kvKVBFile::reserveMemoryBlock(size_t stored) {
    if (!_read || roundUp4(stored) > _read->memoryBudget)
        return false;
    _read->memoryBudget -= roundUp4(stored);
    return true;
}

int kvKVBFile::readFile(const char* name) {
    if (!_file && name) {
        unsigned int memorySize = 0;
        if (const void* memory = kvMemoryFile::getMemoryFile(name, &memorySize))
            return readFromBuffer(memory, memorySize, name);
    }
    _autoOpened = 0;
    _sourceBytes = nullptr;
    if (!_file && name) {
        kvFile* file = kvFile::_instantiateFromPool(getTemporaryMemoryPoolInternal());
        if (file) {
            file->setFileName(name);
            if (file->open(kvFile::kReadBinary) == kSuccess) {
                _file = file;
                _autoOpened = 1;
            } else {
                file->decrementRefCount();
            }
        }
    }
    if (!_file) {
        ++gStatKvbCount;
        _validState = false;
        _loadPendingState = false;
        return -1;
    }
    _file->setOpenMode(kvFile::kReadBinary);
    const int size = _file->getSize();
    const int position = _file->ftell();
    _sourceLeft = size >= 0 && position >= 0 && position <= size ? size - position : -1;
    const std::string fileName = _autoOpened ? std::string(name) : std::string(_file->getFileName());
    const int slots = readRun(fileName.c_str());
    if (_autoOpened > 0) {
        _file->close();
        _file->decrementRefCount();
        _file = nullptr;
        _autoOpened = 0;
    }
    return slots;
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
    setCount(0);
    clearStrings();
    clearSlotIndex();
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
    if (name) {
        const std::string path(name);
        const size_t cut = path.find_last_of("/\\");
        rs.basePath = cut == std::string::npos ? std::string() : path.substr(0, cut);
    }
    _read = &rs;
    Reader reader{this, rs, {}, {}, {}, {}, {}};
    bool ok = reader.run();
    // The buffer serves one read only.
    releaseReadChunkBuffer();
    _sourceBytes = nullptr;
    _sourceLeft = -1;

    for (int i = 0; i < getCount(); ++i) {
        auto* entry = objectEntryOf(getEntry(i));
        kvObject* object = entry ? entry->getObject() : nullptr;
        if (!object)
            continue;
        const bool read = i < int(rs.objectsRead.size()) && rs.objectsRead[size_t(i)];
        if (!read) {
            object->construct();
            object->internalResetFields();
        }
        object->finishConstructDerivedFromFile(entry->_typeMeta);
        // A failed read drops what its objects hold, so that references the
        // file made between them cannot keep them alive.
        if (!ok)
            dropReferences(object);
    }
    _concreteState = true;
    if (ok && _autoReadFilePostProcessState && readFilePostProcess() != kSuccess)
        ok = false;
    _read = nullptr;

    _externalsLoader = rs.externalsLoader;
    if (!ok) {
        releaseExternals();
        for (int i = getCount() - 1; i >= 0; --i)
            if (kvDirEntry* entry = getEntry(i))
                entry->cleanupOnFailure(this);
        setCount(0);
        clearSlotIndex();
        if (_infoList)
            _infoList->setCount(0);
        _loadPendingState = false;
        _validState = false;
        return -1;
    }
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

namespace {

std::mutex gReadChecksLock;
std::vector<kvKVBFile::ReadCheck> gReadChecks;

std::vector<kvKVBFile::ReadCheck> readChecks() {
    std::lock_guard<std::mutex> hold(gReadChecksLock);
    return gReadChecks;
}

} // namespace

void kvKVBFile::addReadCheck(ReadCheck check) {
    std::lock_guard<std::mutex> hold(gReadChecksLock);
    if (check && std::find(gReadChecks.begin(), gReadChecks.end(), check) == gReadChecks.end())
        gReadChecks.push_back(check);
}

int kvKVBFile::readFilePostProcess() {
    if (_readFilePostProcessedState)
        return kSuccess;
    for (int i = 0; i < getCount(); ++i)
        if (kvDirEntry* entry = getEntry(i))
            entry->readPostRead(this);
    _readFilePostProcessedState = true;
    for (ReadCheck check : readChecks()) {
        std::string error;
        if (!check(this, &error)) {
            kvReportError("kvKVBFile::readFile(%s) - refused: %s\n", getName() ? getName() : "",
                          error.c_str());
            return kFailure;
        }
    }
    if (_managingResource)
        _managingResource->makeCompatible(getName());
    return kSuccess;
}

int kvKVBFile::readFilePostProcessRecursive() {
    int result = kSuccess;
    if (kvObjectList* list = getExternalDirectoryList())
        for (int i = 0; i < list->getCount(); ++i)
            if (auto* other = dynamic_cast<kvKVBFile*>(static_cast<kvDirectory*>(list->get(i))))
                if (other->readFilePostProcessRecursive() != kSuccess)
                    result = kFailure;
    if (readFilePostProcess() != kSuccess)
        result = kFailure;
    return result;
}

void kvKVBFile::writeFilePostProcess() {
    if (_concreteState)
        return;
    for (int i = 0; i < getCount(); ++i)
        if (auto* entry = objectEntryOf(getEntry(i));
            entry && entry->getObject() && entry->_typeMeta && entry->_typeMeta->_abstractProxy)
            entry->getObject()->makeConcrete(entry->_typeMeta);
    _concreteState = true;
}

} // namespace Zuz::Core
