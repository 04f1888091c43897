// Object records of a scene file: every stored value checked against the directory before any
// field of the object is written.

#include "engine/core/base/kvReportOnce.h"
#include "engine/core/io/kvFile.h"
#include "engine/core/io/kvKVBFile.h"
#include "engine/core/io/kvKVBFileRead.h"
#include "engine/core/io/kvKVBMetaInfo.h"
#include "engine/core/io/kvMemoryFile.h"
#include "engine/core/io/kvRegistry.h"
#include "engine/core/io/kvReportHandler.h"
#include "engine/core/io/kvResource.h"
#include "engine/core/object/kvArrayMetaField.h"
#include "engine/core/object/kvClassRegistry.h"
#include "engine/core/object/kvCompoundMetaField.h"
#include "engine/core/object/kvDataList.h"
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

kvKVBFile::ReadState::Kind kvKVBFile::ReadState::kindOf(kvMetaField* f) {
    RecentKind& recent = recentKinds[(reinterpret_cast<uintptr_t>(f) >> 4) % recentKinds.size()];
    if (recent.field == f)
        return recent.kind;
    auto found = kindCache.find(f);
    if (found != kindCache.end()) {
        recent = {f, found->second};
        return recent.kind;
    }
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
    else if (auto* compound = dynamic_cast<kvCompoundMetaField*>(f); compound && holdsReferences(compound))
        kind = Kind::Compound;
    kindCache.emplace(f, kind);
    recent = {f, kind};
    return kind;
}

// Bytes a stored value of field f takes at p (with remain bytes left in its
// record), after checking every index it holds; -1 when it is not valid.
long kvKVBFile::ReadState::valueBytes(kvMetaField* f, const uint8_t* p, size_t remain,
                                      std::vector<int>* seen) {
    return valueBytes(f, kindOf(f), p, remain, seen);
}

long kvKVBFile::ReadState::valueBytes(kvMetaField* f, Kind kind, const uint8_t* p, size_t remain,
                                      std::vector<int>* seen) {
    if (kind == Kind::Plain || kind == Kind::Bool || kind == Kind::Compound) {
        const long n = f->getIoSize(nullptr);
        if (n < 0 || size_t(n) > remain)
            return -1;
        if (kind == Kind::Compound &&
            compoundBytes(static_cast<kvCompoundMetaField*>(f), p, size_t(n), seen) < 0)
            return -1;
        return n;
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

bool kvKVBFile::ReadState::checkReference(kvMetaField* f, int32_t index, std::vector<int>* seen) {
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

bool kvKVBFile::ReadState::holdsReferences(const kvCompoundMetaField* compound) {
    for (int i = 0; i < compound->getSubFieldCount(); ++i) {
        const kvMetaField* sub = compound->getSubField(i);
        if (dynamic_cast<const kvRefMetaField*>(sub))
            return true;
        if (auto* inner = dynamic_cast<const kvCompoundMetaField*>(sub); inner && holdsReferences(inner))
            return true;
    }
    return false;
}

// The parts follow each other as the compound kind reads them (readRawFieldMemory): a reference part
// is one word per element, holding a slot or string index the same checks apply to as to a field of
// that kind. A part naming a memory block would hand the block to a value that does not own it.
long kvKVBFile::ReadState::compoundBytes(const kvCompoundMetaField* compound, const uint8_t* p, size_t size,
                                         std::vector<int>* seen) {
    size_t at = 0;
    for (int i = 0; i < compound->getSubFieldCount(); ++i) {
        kvMetaField* sub = compound->getSubField(i);
        const Kind kind = kindOf(sub);
        long n = 0;
        if (kind == Kind::Compound) {
            n = compoundBytes(static_cast<kvCompoundMetaField*>(sub), p + at, size - at, seen);
        } else if (kind == Kind::Plain || kind == Kind::Bool) {
            n = sub->_size;
        } else {
            const int elements = static_cast<kvRefMetaField*>(sub)->elementCount();
            if (elements < 1 || (kind == Kind::String && file->_stringRefCompatibilityMode))
                return -1;
            n = 4 * long(elements);
            if (size_t(n) > size - at)
                return -1;
            for (int e = 0; e < elements; ++e) {
                const int32_t index = int32_t(load32(p + at + 4 * size_t(e), rs.swap));
                if (index != -1 && (kind == Kind::Memory || !checkReference(sub, index, seen)))
                    return -1;
            }
        }
        if (n < 0 || size_t(n) > size - at)
            return -1;
        at += size_t(n);
    }
    return long(at);
}

// Whether an object of class made holds a record written for class written: the same class, or
// the concrete class an abstract one names through its proxies (it derives from the abstract one,
// so the written field positions are its own).
bool kvKVBFile::ReadState::madeAs(kvMetaObject* written, const kvMetaObject* made) {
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
void kvKVBFile::ReadState::claim(kvMemoryRefMetaField* memory, const uint8_t* value) {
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
bool kvKVBFile::ReadState::readRecord(kvObject* o, const Class& cls, Cursor& c) {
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
    // Every field the record does not hold, stored or not, is constructed and takes its default:
    // a reference field that makes its own target (a list the object keeps at run time) has it
    // after the read as after a plain instantiation.
    size_t next = 0;
    for (int i = first; i < count; ++i) {
        kvMetaField* f = meta->getIndexedMetaField(i);
        if (f->_isRunTime)
            continue;
        if (f->_persistent && next < positions.size() && positions[next] == i) {
            f->readFromMemory(o, rec + offsets[next], file, rs.swap);
            if (kindOf(f) == Kind::Bool)
                normaliseBools(f->valueOf(o), f->_size);
            ++next;
        } else {
            defaultField(o, f);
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

// Gives every field of o its value: the next stored one, or a constructed default.
void kvKVBFile::ReadState::defaultField(kvObject* o, kvMetaField* f) {
    f->construct(o);
    if (!f->constructPerformsReset())
        f->reset(o);
}

// Reads one object record through its class's cached field list; the same checks and the same
// result as readRecord.
bool kvKVBFile::ReadState::readFastRecord(kvObject* o, int classIndex, Cursor& c) {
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
    // The unstored fields that make their target, then every other field: constructed and given
    // their defaults, as readRecord does (run-time fields are the object's own business).
    const int end = info._persistentCount + info._constructCount + info._resetCount;
    for (int k = info._persistentCount; k < end; ++k) {
        kvMetaField* f = fields->get(k);
        if (!f->_isRunTime)
            defaultField(o, f);
    }
    o->postRead();
    c.at += size;
    return true;
}

// Elements first .. first + n - 1 of a block of references, from their stored indices.
bool kvKVBFile::ReadState::convertElements(kvMemoryDirEntry* entry, const uint8_t* stored, size_t first,
                                           size_t n) {
    const Kind kind = kindOf(entry->_memType);
    void** elements = static_cast<void**>(entry->getRef()) + first;
    for (size_t e = 0; e < n; ++e) {
        const int32_t index = int32_t(load32(stored + 4 * e, rs.swap));
        if (index == -1)
            continue;
        if (kind == Kind::String) {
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
        if (kind == Kind::Object) {
            if (target != kvDirEntry::kReferentObject)
                return false;
            elements[e] = file->getRef(index);
            if (entry->_refCounted)
                static_cast<kvObject*>(elements[e])->incrementRefCount();
        } else if (kind == Kind::Memory) {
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

} // namespace Zuz::Core
