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
    const uint8_t* data = nullptr;
    size_t size = 0;
    bool swap = false;
    int version = 0;
    std::string basePath;

    struct Section {
        size_t offset = 0;
        size_t size = 0;
        bool present = false;
    };
    Section strings, metaFields, alignments, metaObjects, externals, poolNames, entries, index, info, objects,
        memory;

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

    Cursor cursor(const kvKVBFile::ReadState::Section& s) const {
        Cursor c;
        c.base = rs.data + s.offset;
        c.size = s.size;
        c.swap = rs.swap;
        return c;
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

    bool header() {
        if (rs.size < 48)
            return false;
        uint32_t w[12];
        for (int i = 0; i < 12; ++i)
            w[i] = load32(rs.data + 4 * i, false);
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
        return true;
    }

    // Places every section; sizes come from the header or the section's own
    // first word.
    bool layout() {
        size_t at = 48;
        auto fixed = [&](kvKVBFile::ReadState::Section& s, size_t n) {
            if (n > rs.size - at)
                return false;
            s = {at, n, true};
            at += n;
            return true;
        };
        auto sized = [&](kvKVBFile::ReadState::Section& s, size_t minimum) {
            if (rs.size - at < 4)
                return false;
            const uint32_t n = load32(rs.data + at, rs.swap);
            return n >= minimum && fixed(s, n);
        };
        const int v = rs.version;
        if (v >= 8 && !sized(rs.strings, 8))
            return false;
        if (v >= 3 &&
            (!fixed(rs.metaFields, size_t(file->_metaFieldBufferSize)) || !sized(rs.alignments, 12)))
            return false;
        if (!fixed(rs.metaObjects, size_t(file->_metaObjectBufferSize)))
            return false;
        if (v >= 5 && file->_hasExternal && !sized(rs.externals, 12))
            return false;
        if (file->_hasMemoryPoolNames && !sized(rs.poolNames, 8))
            return false;
        if (!fixed(rs.entries, size_t(file->_entryBufferSize)))
            return false;
        if (file->_sharedEntries && !sized(rs.index, 8))
            return false;
        if (v >= 5 && file->_hasInfo && !fixed(rs.info, 4))
            return false;
        if (!fixed(rs.objects, size_t(file->_objectBufferSize)) ||
            !fixed(rs.memory, size_t(file->_memoryRefBufferSize)))
            return false;
        if (v <= 2 && !fixed(rs.metaFields, size_t(file->_metaFieldBufferSize)))
            return false;
        if (v <= 4 && file->_hasInfo && !fixed(rs.info, 4))
            return false;
        return true;
    }

    bool stringTable() {
        if (!rs.strings.present)
            return true;
        Cursor c = cursor(rs.strings);
        uint32_t size;
        int32_t n;
        if (!c.word(size) || !c.count(n, 4))
            return false;
        file->_stringBufferSize = int32_t(size);
        file->setStrings(n);
        std::string text;
        for (int32_t i = 0; i < n; ++i) {
            uint32_t length;
            if (!c.word(length))
                return false;
            if (int32_t(length) < 1)
                continue;
            if (!c.name(length, text))
                return false;
            file->putString(i, kvStringRef(text.c_str()).get());
        }
        return true;
    }

    bool metaFieldTable() {
        if (!rs.metaFields.present)
            return true;
        Cursor c = cursor(rs.metaFields);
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

    bool alignmentTable() {
        if (!rs.alignments.present)
            return true;
        std::vector<std::string> names;
        if (!readNameTable(cursor(rs.alignments), names))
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

    bool metaObjectTable() {
        Cursor c = cursor(rs.metaObjects);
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

    bool externalTable() {
        if (!rs.externals.present)
            return true;
        std::vector<std::string> names;
        if (!readNameTable(cursor(rs.externals), names))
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

    bool poolNameTable() {
        if (!rs.poolNames.present)
            return true;
        Cursor c = cursor(rs.poolNames);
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

    kvDirEntry* readEntry(Cursor& c) {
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

    bool entrySection() {
        Cursor c = cursor(rs.entries);
        const int32_t n = file->_entryCount;
        if (size_t(n) > c.size / 8)
            return false;
        std::vector<size_t> starts;
        if (!file->_sharedEntries) {
            // Every slot at once: the directory's block would otherwise grow step by step.
            file->setCapacity(n, sizeof(kvObject*));
            for (int32_t i = 0; i < n; ++i) {
                kvDirEntry* entry = readEntry(c);
                if (!entry)
                    return false;
                entry->_index = file->getCount();
                file->append(entry);
                entry->decrementRefCount();
            }
            return true;
        }
        for (int32_t i = 0; i < n; ++i) {
            starts.push_back(c.at);
            kvDirEntry* entry = readEntry(c);
            if (!entry)
                return false;
            entry->decrementRefCount();
        }
        Cursor x = cursor(rs.index);
        uint32_t size;
        int32_t slots;
        if (!x.word(size) || !x.count(slots, 2))
            return false;
        file->_indexBufferSize = int32_t(size);
        file->setCapacity(slots, sizeof(kvObject*));
        for (int32_t i = 0; i < slots; ++i) {
            uint16_t u = 0;
            x.half(u);
            const int16_t unique = int16_t(u);
            if (unique < 0 || unique >= n)
                return false;
            Cursor one = c;
            one.at = starts[size_t(unique)];
            kvDirEntry* entry = readEntry(one);
            if (!entry)
                return false;
            entry->_index = file->getCount();
            file->append(entry);
            entry->decrementRefCount();
        }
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

    bool objectSection() {
        Cursor c = cursor(rs.objects);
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
            if (!c.has(8) || load32(c.base + c.at, rs.swap) != uint32_t(entry->_typeMetaIndex))
                return false;
            const bool read = fast ? readFastRecord(object, entry->_typeMetaIndex, c)
                                   : readRecord(object, rs.classes[size_t(entry->_typeMetaIndex)], c);
            if (!read)
                return false;
            rs.objectsRead[size_t(i)] = 1;
        }
        if (timer) {
            static kvReportOnce site;
            site([&] {
                return kvReportNotice("Object Read Time = %f (%s)\n", timer->getTimeAsDouble() - started,
                                      file->getName() ? file->getName() : "");
            });
        }
        return true;
    }

    bool convertElements(kvMemoryDirEntry* entry, const uint8_t* stored) {
        kvMetaField* kind = entry->_memType;
        void** elements = static_cast<void**>(entry->getRef());
        const size_t n = size_t(entry->_memSize) / 4;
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

    bool memorySection() {
        Cursor c = cursor(rs.memory);
        for (int i = 0; i < file->getCount(); ++i) {
            auto* entry = memoryEntryOf(file->getEntry(i));
            if (!entry)
                continue;
            const size_t stored = size_t(entry->_memSize);
            if (!c.has(stored))
                return false;
            const uint8_t* bytes = c.base + c.at;
            c.at += std::min(roundUp4(stored), c.left());
            if (!entry->getRef())
                continue;
            if (entry->elementsAreReferences()) {
                if (!convertElements(entry, bytes))
                    return false;
                continue;
            }
            std::memcpy(entry->getRef(), bytes, stored);
            if (dynamic_cast<kvBoolMetaField*>(entry->_memType))
                normaliseBools(entry->getRef(), stored);
            const int elementSize = entry->_memType->computeSize();
            if (rs.swap && elementSize > 0)
                entry->_memType->endianSwapMemory(entry->getRef(), int(stored / size_t(elementSize)));
        }
        return true;
    }

    bool infoIndex() {
        if (!rs.info.present)
            return true;
        Cursor c = cursor(rs.info);
        uint32_t place = 0;
        c.word(place);
        file->_infoListPlace = int32_t(place);
        const int slot = int32_t(place);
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
        if (!header() || !layout())
            return false;
        file->setReadStringRefCompatibilityMode(rs.version <= 7);
        if (!stringTable() || !metaFieldTable() || !alignmentTable() || !metaObjectTable() ||
            !cacheMetaInfo() || !externalTable() || !poolNameTable() || !entrySection() || !setupEntries() ||
            !objectSection() || !memorySection() || !listsAreSound() || !elementsHaveTheirClasses() ||
            !infoIndex())
            return false;
        return true;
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
    if (!_file && !name)
        return -1;
    std::vector<uint8_t> bytes;
    const char* fileName = name;
    unsigned int memorySize = 0;
    const void* memory = (!_file && name) ? kvMemoryFile::getMemoryFile(name, &memorySize) : nullptr;
    if (memory)
        return readFromBuffer(memory, memorySize, name);
    kvFile* file = _file;
    bool opened = false;
    if (!file) {
        file = kvFile::_instantiateFromPool(getTemporaryMemoryPoolInternal());
        if (!file)
            return -1;
        file->setFileName(name);
        if (file->open(kvFile::kReadBinary) != kSuccess) {
            file->decrementRefCount();
            ++gStatKvbCount;
            _validState = false;
            _loadPendingState = false;
            return -1;
        }
        opened = true;
    } else {
        fileName = file->getFileName();
    }
    const int size = file->getSize();
    if (size > 0) {
        bytes.resize(size_t(size));
        if (file->fread(bytes.data(), 1, size) != size)
            bytes.clear();
    }
    if (opened) {
        file->close();
        file->decrementRefCount();
    }
    if (bytes.empty()) {
        ++gStatKvbCount;
        _validState = false;
        _loadPendingState = false;
        return -1;
    }
    return readFromBuffer(bytes.data(), bytes.size(), fileName);
}

int kvKVBFile::readFromBuffer(const void* data, size_t size, const char* name) {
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
    rs.data = static_cast<const uint8_t*>(data);
    rs.size = size;
    if (name) {
        const std::string path(name);
        const size_t cut = path.find_last_of("/\\");
        rs.basePath = cut == std::string::npos ? std::string() : path.substr(0, cut);
    }
    _read = &rs;
    Reader reader{this, rs, {}, {}, {}, {}, {}};
    bool ok = reader.run();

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
