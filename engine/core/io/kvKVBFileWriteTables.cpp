// The scene-file writer's tables: the classes and field kinds of the file, the alignment,
// external-directory and memory-pool name tables, and the string table.

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/io/kvKVBFileWrite.h"
#include "engine/core/io/kvResource.h"
#include "engine/core/object/kvClassRegistry.h"
#include "engine/core/object/kvInternalObjectList.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvRefMetaField.h"

namespace Zuz::Core {

using kvbWrite::Table;

namespace {

// Size word, 1, count, the lengths with NUL, then the names.
void nameTable(Table& out, const std::vector<std::string>& names) {
    size_t size = 12 + 4 * names.size();
    for (const auto& n : names)
        size += n.size() + 1;
    out.word(uint32_t(size));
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

__internalObjectList* kvKVBFile::getMetaObjectListInFile() const {
    return _write ? _write->classes : nullptr;
}

int kvKVBFile::writeClassInFile(kvMetaObject* meta) {
    return kvMetaObject::appendUniqueMetaObjectToListWithParents(getMetaObjectListInFile(), meta);
}

int kvKVBFile::writeCreateMetaObjectList() {
    _write->classes =
        __internalNonRefCountedObjectList::makeDirect<__internalObjectList>(getTemporaryMemoryPoolInternal());
    if (!_write->classes)
        return kFailure;
    kvMetaObject* entryClass = kvDirEntry::getClassMetaSafe();
    writeClassInFile(entryClass);
    for (int i = 0; i < entryClass->getDerivedTypeCount(); ++i)
        writeClassInFile(entryClass->getDerivedType(i));
    return kSuccess;
}

int kvKVBFile::writeCreateMemoryPoolReferences() {
    Table& out = _write->poolNames;
    out.swap = _endianSwap;
    std::vector<std::string> names;
    size_t size = 8;
    for (int h = 0; h < kMemoryPoolHandleCount; ++h) {
        const char* n = kvGetMemoryPoolName(h);
        names.emplace_back(n ? n : "");
        size += names.back().size() + 1;
    }
    out.word(uint32_t(size));
    out.word(uint32_t(names.size()));
    for (const auto& n : names)
        out.text(n.c_str(), n.size() + 1);
    return kSuccess;
}

int kvKVBFile::writeCreateMetaObjectBuffer() {
    __internalObjectList* classes = _write->classes;
    Table& out = _write->metaObjects;
    out.swap = _endianSwap;
    const int32_t count = classes->getCount();
    const int first = kvObject::getClassMetaSafe()->getMetaFieldCount();
    for (int32_t i = 0; i < count; ++i) {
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
        out.word(uint32_t(length));
        out.word(uint32_t(meta->_majorVersion));
        out.word(uint32_t(meta->_minorVersion));
        out.word(uint32_t(described));
        out.word(uint32_t(meta->_parent ? classes->find(meta->_parent) : -1));
        out.word(uint32_t(first + kept));
    }
    for (int32_t i = 0; i < count; ++i) {
        auto* meta = static_cast<kvMetaObject*>(classes->get(i));
        const size_t length = (std::strlen(meta->getName()) + 2) & ~size_t(1);
        out.text(meta->getName(), length);
        for (int f = first; f < meta->getMetaFieldCount(); ++f) {
            kvMetaField* field = meta->getIndexedMetaField(f);
            if (field->_isRunTime || !field->_persistent)
                continue;
            out.half(uint16_t(field->getTypeIndex()));
            out.half(uint16_t(f));
            out.half(storedFieldSize(field));
        }
    }
    _metaObjectCount = count;
    _metaObjectBufferSize = int32_t(out.bytes.size());
    return kSuccess;
}

int kvKVBFile::writeCreateMetaFieldBuffer() {
    Table& out = _write->metaFields;
    out.swap = _endianSwap;
    __internalObjectList* kinds = kvMetaField::getMetaFieldTypes();
    _metaFieldCount = kinds ? kinds->getCount() : 0;
    for (int k = 0; k < _metaFieldCount; ++k) {
        auto* kind = static_cast<kvMetaField*>(kinds->get(k));
        out.word(uint32_t(std::strlen(kind->getMetaName()) + 1));
        out.word(uint32_t(kind->getMeta()->_majorVersion));
        out.word(uint32_t(kind->getMeta()->_minorVersion));
    }
    for (int k = 0; k < _metaFieldCount; ++k) {
        const char* n = static_cast<kvMetaField*>(kinds->get(k))->getMetaName();
        out.text(n, std::strlen(n) + 1);
    }
    _metaFieldBufferSize = int32_t(out.bytes.size());
    return kSuccess;
}

int kvKVBFile::writeCreateMemoryAlignmentBuffer() {
    Table& out = _write->alignments;
    out.swap = _endianSwap;
    std::vector<std::string> names;
    if (kvResource* resource = kvResource::getGlobalResource())
        for (int i = 0; i < resource->getAlignmentCount(); ++i)
            names.emplace_back(resource->getAlignmentName(i) ? resource->getAlignmentName(i) : "");
    nameTable(out, names);
    return kSuccess;
}

int kvKVBFile::writeCreateExternalDirectoryBuffer() {
    Table& out = _write->externals;
    out.swap = _endianSwap;
    kvObjectList* list = getExternalDirectoryList();
    _hasExternal = list && list->getCount() > 0;
    if (!_hasExternal)
        return kSuccess;
    std::vector<std::string> names;
    for (int i = 0; i < list->getCount(); ++i) {
        auto* directory = static_cast<kvDirectory*>(list->get(i));
        names.emplace_back(directory && directory->getName() ? directory->getName() : "");
    }
    nameTable(out, names);
    return kSuccess;
}

int kvKVBFile::writeWriteSharedStringTableSection() {
    const int count = getStringCount();
    size_t size = 8;
    for (int i = 0; i < count; ++i)
        size += 4 + (getString(i) ? std::strlen(getString(i)) + 1 : 0);
    if (size > size_t(INT32_MAX))
        return kFailure;
    _stringBufferSize = int32_t(size);
    const bool swap = _endianSwap;
    auto word = [&](uint32_t v) {
        if (swap)
            v = __builtin_bswap32(v);
        return writeChunkPut(&v, 4);
    };
    if (!word(uint32_t(size)) || !word(uint32_t(count)))
        return kFailure;
    for (int i = 0; i < count; ++i) {
        const char* s = getString(i);
        const size_t length = s ? std::strlen(s) + 1 : 0;
        if (!word(uint32_t(length)) || !writeChunkPut(s, length))
            return kFailure;
    }
    _write->stringCount = count;
    return kSuccess;
}

} // namespace Zuz::Core
