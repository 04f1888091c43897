#pragma once

// Internals of the scene-file reader, shared by its files: bounded cursors over the read buffer
// and the state of one read with its steps.

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/io/kvDirEntry.h"
#include "engine/core/io/kvKVBFile.h"
#include "engine/core/object/kvClassRegistry.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvRefMetaField.h"

namespace Zuz::Core {

class kvArrayFieldKind;
class kvCompoundMetaField;
class kvMemoryRefMetaField;

namespace kvbRead {

inline uint32_t load32(const uint8_t* p, bool swap) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return swap ? __builtin_bswap32(v) : v;
}
inline uint16_t load16(const uint8_t* p, bool swap) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return swap ? __builtin_bswap16(v) : v;
}
inline size_t roundUp4(size_t n) {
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

inline bool isRefKind(const kvMetaField* f) {
    return dynamic_cast<const kvRefMetaField*>(f) != nullptr;
}

// A file's bool may hold any byte; only 0 and 1 are bools.
inline void normaliseBools(void* value, size_t bytes) {
    auto* p = static_cast<unsigned char*>(value);
    for (size_t i = 0; i < bytes; ++i)
        p[i] = p[i] != 0;
}

inline kvObjectDirEntry* objectEntryOf(kvDirEntry* entry) {
    return entry && entry->getMeta()->isOfType(kvObjectDirEntry::getClassMeta())
               ? static_cast<kvObjectDirEntry*>(entry)
               : nullptr;
}

// An entry of the object entry class itself, whose steps before and after its record do nothing:
// the reader need not aim a shared one at each slot for them.
inline bool plainObjectEntry(const kvDirEntry* entry) {
    return entry && entry->getMeta() == kvObjectDirEntry::getClassMeta();
}

inline kvMemoryDirEntry* memoryEntryOf(kvDirEntry* entry) {
    return entry && entry->getMeta()->isOfType(kvMemoryDirEntry::getClassMeta())
               ? static_cast<kvMemoryDirEntry*>(entry)
               : nullptr;
}

// Names in tables of the form: size, 1, count, lengths, names.
bool readNameTable(Cursor c, std::vector<std::string>& names);

} // namespace kvbRead

using kvbRead::Cursor;

// Everything one read needs besides the directory itself.
struct kvKVBFile::ReadState {
    ReadState() = default;
    ReadState(const ReadState&) = delete;
    ReadState& operator=(const ReadState&) = delete;
    bool swap = false;
    int version = 0;
    std::string basePath;

    struct Section {
        size_t offset = 0;
        size_t size = 0;
        bool present = false;
    };
    Section infoSection, objectSection, memorySection;
    int32_t infoPlace = -1;
    // Files of version 2 and older keep the meta-field table behind the memory blocks: the rest of
    // such a file is taken into memory to reach it first.
    std::vector<uint8_t> oldRest;
    Cursor oldMetaFields;
    // The entry section of a file with shared entries: every slot is read from one of its records.
    std::vector<uint8_t> sharedEntryRecords;
    std::vector<size_t> sharedEntryStarts;
    Cursor metaObjectTable;
    // Whether a read step succeeded, as the class's steps answer it.
    static int result(bool ok) { return ok ? kSuccess : kFailure; }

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

    // The file being read (this state is its _read while the read runs).
    kvKVBFile* file = nullptr;
    ReadState& rs = *this;

    // Scratch of one record, kept between records.
    std::vector<int> positions;

    std::vector<size_t> offsets;

    std::vector<int> claims;

    // Compound: a compound value with references among its parts (checked part by part).
    enum class Kind : uint8_t { Plain, Bool, String, Object, Memory, OtherReference, Compound };

    std::unordered_map<const kvMetaField*, Kind> kindCache;
    // Recent answers of kindOf by the field's address: records ask for the same few fields over
    // and over, and one comparison answers them without a search of the map.
    struct RecentKind {
        const kvMetaField* field = nullptr;
        Kind kind = Kind::Plain;
    };
    std::array<RecentKind, 64> recentKinds{};

    Kind kindOf(kvMetaField* f);
    // A table read whole into the buffer.
    bool wholeTable(int32_t size, Cursor& c);
    // A table whose first word gives its size (at least minimum), read whole into the buffer.
    bool sizedTable(uint32_t minimum, Cursor& c);
    // Makes the next record of a streamed section lie whole in the buffer (its head, and its length
    // plus extra bytes, as far as the section goes) and gives a cursor from it to the buffer's end.
    bool nextRecord(Cursor& c, int extra);
    void consume(const Cursor& c) { file->setObjectBufferPlace(file->getObjectBufferPlace() + c.at); }

    // Skips size bytes of a section.
    bool skipBytes(size_t size);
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
    long valueBytes(kvMetaField* f, const uint8_t* p, size_t remain, std::vector<int>* seen);
    long valueBytes(kvMetaField* f, Kind kind, const uint8_t* p, size_t remain, std::vector<int>* seen);
    bool checkReference(kvMetaField* f, int32_t index, std::vector<int>* seen);
    // The parts of a compound value stored at p (size bytes): every reference part checked as a
    // reference field of its own is; the bytes the parts take, or -1.
    long compoundBytes(const kvCompoundMetaField* compound, const uint8_t* p, size_t size,
                       std::vector<int>* seen);
    static bool holdsReferences(const kvCompoundMetaField* compound);
    // Whether an object of class made holds a record written for class written: the same class, or
    // the concrete class an abstract one names through its proxies (it derives from the abstract one,
    // so the written field positions are its own).
    static bool madeAs(kvMetaObject* written, const kvMetaObject* made);
    // The blocks a memory field's stored value names belong to that field from now on.
    void claim(kvMemoryRefMetaField* memory, const uint8_t* value);
    // Reads one object record into o; false when the record is not valid, in
    // which case nothing of o has been touched.
    bool readRecord(kvObject* o, const Class& cls, Cursor& c);
    bool readHeader();
    // Places the meta-field table of a file of version 2 or older (behind the memory blocks) in the
    // rest of the file, taken into memory.
    bool readOldLayout();
    bool readReadSharedStringTableSection();
    // One string of the table: its length word, then that many bytes; a length below 1 is the
    // null string.
    bool readString(int i);
    bool readMetaFieldList();
    bool readAlignmentList();
    struct Descriptor {
        uint16_t type, index, size;
    };

    // Elements of an array kind that fill size stored bytes, or -1. Reference
    // elements are pointer-sized in memory, or 4 bytes from a 32-bit writer.
    int storedElements(kvMetaField* kind, kvArrayFieldKind* array, int size) const;
    // A class the program lacks, made from record i: its parent's fields, then
    // one "Generated" field per stored field of its own, with one-byte
    // "fakeField" fillers where the record skips positions. Null when the
    // record cannot make one; nothing is registered then.
    kvMetaObject* synthesise(const std::string& name, int32_t i, const uint32_t* r,
                             const std::vector<Descriptor>& descriptors, const std::vector<int>& delta);
    static kvMetaObject* abandon(kvMetaObject* meta, kvMetaObject* parent);
    bool readMetaObjectBuffer();
    bool processMetaObjectList();
    bool readAndResolveExternalDirectories();
    bool readMemoryPoolNames();
    kvDirEntry* readNextDirEntry(Cursor& c);
    bool readProcessDirectory();
    // The unique entry records of a file with shared entries; each slot reads one of them.
    bool readReadSharedEntries();
    bool readReadSharedIndexes();
    // The slot of the info list: read where the file keeps it, used once the objects are read.
    bool readInfoPlace();
    bool setupEntries();
    // What slot i refers to, without aiming a shared entry at it.
    kvDirEntry::ReferentKind slotKind(int i) const {
        kvDirEntry* entry = file->get(i);
        if (kvbRead::objectEntryOf(entry))
            return file->getRef(i) ? kvDirEntry::kReferentObject : kvDirEntry::kReferentNone;
        return entry ? entry->getReferentKind() : kvDirEntry::kReferentNone;
    }
    // The kinds of each class's stored fields, in the order of its cached field list.
    std::vector<std::vector<Kind>> fastKinds;

    static kvMetaObject* concreteOf(kvMetaObject* meta);
    // The per-class field lists of the fast object read: the stored fields in file order, the
    // unstored reference fields that construct their target, then every other field.
    bool cacheMetaInfo();
    // Gives every field of o its value: the next stored one, or a constructed default.
    void defaultField(kvObject* o, kvMetaField* f);
    // Reads one object record through its class's cached field list; the same checks and the same
    // result as readRecord.
    bool readFastRecord(kvObject* o, int classIndex, Cursor& c);
    bool fastReadAvailable() const;
    bool readProcessObjectEntries();
    bool readObjectRecord(kvObjectDirEntry* entry, bool fast);
    bool readMemoryBlock(kvMemoryDirEntry* entry);
    void clearCompoundReferences(kvMetaField* kind, uint8_t* block, size_t stored);
    // Elements first .. first + n - 1 of a block of references, from their stored indices.
    bool convertElements(kvMemoryDirEntry* entry, const uint8_t* stored, size_t first, size_t n);
    bool readMemoryRefBuffer();
    bool attachInfoList();
    // Lists keep their counts within their blocks.
    bool listsAreSound();
    bool wrongClass(const kvObject* list, int element, const kvObject* target, const kvMetaObject* wanted);
    // Every object a list holds derives from the class the list names. A field's own references
    // were checked against the field's class as their records were read; a list's elements can
    // only be checked once its block is in place.
    bool elementsHaveTheirClasses();
};

} // namespace Zuz::Core
