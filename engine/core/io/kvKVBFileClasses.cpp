// The classes of a scene file matched to the running program's: field kinds, alignments, classes
// (synthesised when allowed) and the cached field lists of the fast object read.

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

namespace {

// A class's field count (meta-object record word 5): field indices are stored as shorts.
constexpr uint32_t kMostStoredFieldCount = 0x10000;

} // namespace

bool kvKVBFile::ReadState::readMetaFieldList() {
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

bool kvKVBFile::ReadState::readAlignmentList() {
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

// Elements of an array kind that fill size stored bytes, or -1. Reference
// elements are pointer-sized in memory, or 4 bytes from a 32-bit writer.
int kvKVBFile::ReadState::storedElements(kvMetaField* kind, kvArrayFieldKind* array, int size) const {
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
kvMetaObject* kvKVBFile::ReadState::synthesise(const std::string& name, int32_t i, const uint32_t* r,
                                               const std::vector<Descriptor>& descriptors,
                                               const std::vector<int>& delta) {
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
            auto* filler = static_cast<kvMetaField*>(
                kvCharMetaField::getClassMetaSafe()->createInstance(file->getTemporaryMemoryPoolInternal()));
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
    if (!kvClassRegistry::current() || !kvClassRegistry::current()->isRegistered(meta))
        return abandon(meta, parent);
    // The registry holds the class from here on, as it holds every class.
    meta->decrementRefCount();
    kvClassRegistry::current()->callClassRegistrationFunctions(meta);
    return meta;
}

kvMetaObject* kvKVBFile::ReadState::abandon(kvMetaObject* meta, kvMetaObject* parent) {
    if (parent->_children)
        parent->_children->remove(meta);
    meta->decrementRefCount();
    return nullptr;
}

bool kvKVBFile::ReadState::readMetaObjectBuffer() {
    return wholeTable(file->_metaObjectBufferSize, metaObjectTable);
}

bool kvKVBFile::ReadState::processMetaObjectList() {
    Cursor c = metaObjectTable;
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
            // Word 5 counts fields, and a field's index is a short: anything else is damage.
            if (parent < -1 || parent >= i || int32_t(r[3]) < 0 || size_t(r[3]) > c.left() / 6 ||
                r[5] > kMostStoredFieldCount)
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
                return kvReportError("kvKVBFile::readFile(%s) - class %s is not known%s\n", file->getName(),
                                     name.c_str(),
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

kvMetaObject* kvKVBFile::ReadState::concreteOf(kvMetaObject* meta) {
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
bool kvKVBFile::ReadState::cacheMetaInfo() {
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

} // namespace Zuz::Core
