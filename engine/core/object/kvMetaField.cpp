#include "engine/core/object/kvMetaField.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/object/kvClassRegistry.h"
#include "engine/core/object/kvCoreOutput.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvInternalFunctionList.h"
#include "engine/core/object/kvInternalObjectList.h"
#include "engine/core/object/kvMemoryRefMetaField.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/core/object/kvStringMetaField.h"

namespace Zuz::Core {

__internalObjectList* kvMetaField::_MetaFieldList = nullptr;
const char* kvMetaField::_readLimit = nullptr;

KV_IMPLEMENT_ABSTRACT_CLASS(kvMetaField, kvObject)

KV_FIELDS(kvMetaField)
KV_FIELD(_offset, kvIntMetaField)->_persistent = false;
KV_FIELD(_fieldName, kvStringMetaField);
KV_FIELD(_typeIndex, kvShortMetaField)->setDefault(int16_t(-1));
kvMetaField::k_typeIndex->_persistent = false;
KV_FIELD(_internalIndex, kvShortMetaField)->setDefault(int16_t(-1));
kvMetaField::k_internalIndex->_persistent = false;
KV_FIELD(_size, kvUnsignedShortMetaField)->_persistent = false;
{
    kvObjectRefMetaField* parent = KV_OBJECT_FIELD(_parentMetaObject, kvMetaObject);
    parent->_refCounted = false;
    parent->_persistent = false;
    parent->_shallowCopyMethod = kCopyByReference;
    parent->_deepCopyMethod = kCopyByReference;
}
{
    kvRawRefMetaField* storage = KV_FIELD(_externalEnumStorage, kvRawRefMetaField);
    storage->_persistent = false;
    storage->_deepCopyMethod = kCopyByReference;
}
{
    kvMemoryRefMetaField* def = KV_FIELD(_default, kvMemoryRefMetaField);
    def->_persistent = false;
    def->_destruct = true;
}
KV_FIELD(_resetMethod, kvCharMetaField);
KV_FIELD(_isRunTime, kvBoolMetaField);
KV_FIELD(_persistent, kvBoolMetaField)->setDefault(true);
KV_FIELD(_shallowCopyMethod, kvCharMetaField)->setDefault(char(kCopyByReference));
KV_FIELD(_deepCopyMethod, kvCharMetaField);
KV_FIELD(_isAlikeExactlyMethod, kvCharMetaField);
KV_FIELD(_isAlikeDeepMethod, kvCharMetaField)->setDefault(char(kIsAlikeCompareDeep));
KV_FIELD(_isAlikeShallowMethod, kvCharMetaField)->setDefault(char(kIsAlikeCompareShallow));
KV_FIELD(_invarianceFunction, kvRawRefMetaField)->_persistent = false;
KV_FIELDS_END

kvMemoryPool* kvMetaField::metaDataPool() {
    return kvCoreHeap::poolByHandle(3);
}

void kvMetaField::__bootstrapDestruct() {
    kvCoreHeap::release(_default);
    _default = nullptr;
    _fieldName = kvStringRef();
}

void kvMetaField::postRead() {
    kvObject::postRead();
    initDefaultMemory();
}

void kvMetaField::setFromMemory(kvObject* o, const void* source) {
    std::memcpy(valueOf(o), source, _size);
}

void kvMetaField::getToMemory(const kvObject* o, void* destination) const {
    std::memcpy(destination, valueOf(o), _size);
}

void kvMetaField::setFromField(kvObject* o, kvMetaField* otherField, const kvObject* other) {
    setFromMemory(o, otherField->valueOf(other));
}

void kvMetaField::resetByValue(kvObject* o) {
    if (_default)
        std::memcpy(valueOf(o), _default, _size);
}

void kvMetaField::resetByReference(kvObject* o) {
    resetByValue(o);
}

void kvMetaField::initDefaultMemory() {
    _size = uint16_t(computeSize());
    if (_default && kvCoreHeap::sizeOf(_default) >= _size)
        return;
    kvCoreHeap::release(_default);
    _default = kvCoreHeap::allocateZeroed(metaDataPool(), _size ? _size : 1);
}

void kvMetaField::setDefaultMemory(const void* bytes) {
    initDefaultMemory();
    if (bytes && _default)
        std::memcpy(_default, bytes, _size);
}

void kvMetaField::reset(kvObject* o) {
    switch (_resetMethod) {
    case kResetByValue:
        resetByValue(o);
        break;
    case kResetByReference:
        resetByReference(o);
        break;
    case kResetByNoReset:
        resetByNoReset(o);
        break;
    default:
        break;
    }
}

void kvMetaField::copy(kvObject* dst, const kvObject* src, int type) {
    switch (type) {
    case kCopyByValue:
        copyByValue(dst, src);
        break;
    case kCopyByReference:
        copyByReference(dst, src);
        break;
    case kCopyByValueShallow:
        copyByValueShallow(dst, src);
        break;
    case kCopyByReset:
        copyByReset(dst, src);
        break;
    case kCopyByNoCopy:
        copyByNoCopy(dst, src);
        break;
    default:
        break;
    }
}

void kvMetaField::copyByValue(kvObject* dst, const kvObject* src) {
    std::memmove(valueOf(dst), valueOf(src), _size);
}
void kvMetaField::copyByReference(kvObject* dst, const kvObject* src) {
    kvMetaField::copyByValue(dst, src);
}
void kvMetaField::copyByValueShallow(kvObject* dst, const kvObject* src) {
    kvMetaField::copyByValue(dst, src);
}
void kvMetaField::copyByReset(kvObject* dst, const kvObject*) {
    reset(dst);
}

bool kvMetaField::isAlike(const kvObject* a, const kvObject* b, int type) const {
    switch (type) {
    case kIsAlikeCompareExactly:
        return isAlikeCompareExactly(a, b);
    case kIsAlikeCompareDeep:
        return isAlikeCompareDeep(a, b);
    case kIsAlikeCompareShallow:
        return isAlikeCompareShallow(a, b);
    case kIsAlikeCompareNoCompare:
        return isAlikeCompareNoCompare(a, b);
    default:
        return false;
    }
}

bool kvMetaField::isAlikeCompareExactly(const kvObject* a, const kvObject* b) const {
    return std::memcmp(valueOf(a), valueOf(b), _size) == 0;
}

int kvMetaField::compare(const kvObject* a, const kvObject* b) const {
    switch (_isAlikeExactlyMethod) {
    case kIsAlikeCompareExactly:
    case kIsAlikeCompareDeep:
    case kIsAlikeCompareShallow:
    case kIsAlikeCompareNoCompare:
        return isAlike(a, b, _isAlikeExactlyMethod) ? 0 : 1;
    default:
        return 1;
    }
}

void kvMetaField::print(const kvObject* o, int, const char* indent) {
    const kvStringRef text = getStringFromMemory(valueOf(o), nullptr);
    kvCoreOut("%s%s = %s\n", indent ? indent : "", getFieldName(), text.get() ? text.get() : "(null)");
    kvCoreFlush();
}

int kvMetaField::addToDirectory(const kvObject*, kvFieldDirectory*) {
    return _persistent ? 0 : -1;
}

int kvMetaField::getIoSize(const kvObject*) const {
    if (!_persistent || _isRunTime)
        return 0;
    return int(roundUp4(_size));
}

int kvMetaField::writeRawFieldMemory(const void* value, void* buffer, kvFieldDirectory*, bool swap) {
    std::memcpy(buffer, value, _size);
    if (swap)
        endianSwapMemory(buffer, 1);
    return _size;
}

int kvMetaField::readRawFieldMemory(void* value, const void* buffer, kvFieldDirectory*, bool swap) {
    std::memcpy(value, buffer, _size);
    if (swap)
        endianSwapMemory(value, 1);
    return _size;
}

int kvMetaField::writeToMemory(const kvObject* o, void* buffer, kvFieldDirectory* directory, bool swap) {
    if (!_persistent)
        return 0;
    return int(roundUp4(uint32_t(writeRawFieldMemory(valueOf(o), buffer, directory, swap))));
}

int kvMetaField::readFromMemory(kvObject* o, const void* buffer, kvFieldDirectory* directory, bool swap) {
    return int(roundUp4(uint32_t(readRawFieldMemory(valueOf(o), buffer, directory, swap))));
}

int kvMetaField::readFromMemoryVersion3(kvObject* o, const void* buffer, kvFieldDirectory* directory,
                                        bool swap) {
    const int n = readRawFieldMemory(valueOf(o), static_cast<const char*>(buffer) + 4, directory, swap);
    return int(roundUp4(uint32_t(n + 4)));
}

void kvMetaField::endianSwapMemory(void* memory, int count) {
    if (_size <= 1)
        return;
    unsigned char* p = static_cast<unsigned char*>(memory);
    for (int e = 0; e < count; ++e, p += _size)
        for (int i = 0, j = _size - 1; i < j; ++i, --j) {
            const unsigned char t = p[i];
            p[i] = p[j];
            p[j] = t;
        }
}

int kvMetaField::setMemoryByString(void*, const char* text, kvFieldDirectory*) {
    return text ? int(std::strlen(text)) : 0;
}

kvStringRef kvMetaField::getStringFromMemory(const void*, kvFieldDirectory*) {
    return _fieldName;
}

kvStringRef kvMetaField::convertMemoryToString(const void* memory, int count, kvFieldDirectory* directory,
                                               const char*, int) {
    size_t length = 0;
    const int step = computeTypeSize();
    kvStringRef* parts = static_cast<kvStringRef*>(
        kvCoreHeap::allocateZeroed(nullptr, sizeof(kvStringRef) * (count > 0 ? count : 1)));
    const char* at = static_cast<const char*>(memory);
    for (int i = 0; i < count; ++i) {
        new (&parts[i]) kvStringRef(getStringFromMemory(at, directory));
        if (parts[i].get()) {
            length += std::strlen(parts[i].get());
            at += step;
        }
    }
    char* joined = static_cast<char*>(kvCoreHeap::allocate(nullptr, length + 1));
    joined[0] = 0;
    for (int i = 0; i < count; ++i) {
        if (parts[i].get())
            std::strcat(joined, parts[i].get());
        parts[i].~kvStringRef();
    }
    kvStringRef result(joined);
    kvCoreHeap::release(joined);
    kvCoreHeap::release(parts);
    return result;
}

int kvMetaField::convertStringToMemory(const char* text, void* memory, int count,
                                       kvFieldDirectory* directory) {
    int used = 0;
    char* at = static_cast<char*>(memory);
    const int step = computeTypeSize();
    for (int i = 0; i < count; ++i) {
        const int n = setMemoryByString(at, text + used, directory);
        if (n == 0)
            return 0;
        used += n;
        at += step;
    }
    return used;
}

void kvMetaField::setBasicProperties(const char* name, kvMetaField** staticVariable, int offset,
                                     kvMetaObject* owner) {
    _fieldName.set(name);
    _externalEnumStorage = staticVariable;
    _offset = offset;
    _parentMetaObject = owner;
    initDefaultMemory();
}

void kvMetaField::validate() {
    kvMetaField* generic = getGenericMetaField();
    _typeIndex = generic ? generic->_internalIndex : int16_t(-1);
    _size = uint16_t(computeSize());
    setDefaultMemory(nullptr);
    if (_externalEnumStorage)
        *_externalEnumStorage = this;
}

int kvMetaField::getTypeIndex() {
    if (_typeIndex == -1) {
        kvMetaField* generic = getGenericMetaField();
        if (generic)
            _typeIndex = generic->_internalIndex;
    }
    return _typeIndex;
}

void kvMetaField::removeMetaFields(kvMetaObject* meta) {
    if (!meta || !meta->_metaFields)
        return;
    const int n = meta->_metaFields->getCount();
    for (int i = n - 1; i >= 0; --i)
        meta->_metaFields->remove(i);
    gStatMetaFieldCount -= n;
}

void* kvMetaField::align(void* address) const {
    const int a = computeRequiredAlignment();
    if (a <= 1)
        return address;
    const uintptr_t p = reinterpret_cast<uintptr_t>(address);
    return reinterpret_cast<void*>((p + uintptr_t(a) - 1) / uintptr_t(a) * uintptr_t(a));
}

__internalObjectList* kvMetaField::getMetaFieldTypes() {
    if (!_MetaFieldList) {
        _MetaFieldList = __internalNonRefCountedObjectList::makeDirect<__internalObjectList>(metaDataPool());
        kvClassRegistry::rememberStaticSlot(reinterpret_cast<void**>(&_MetaFieldList));
    }
    return _MetaFieldList;
}

void kvFileGenericMetaField(kvMetaField** slot, kvMetaField* field) {
    if (!field)
        return;
    __internalObjectList* kinds = kvMetaField::getMetaFieldTypes();
    field->_internalIndex = int16_t(kinds->append(field));
    field->release();
    field->validate();
    *slot = field;
    kvClassRegistry::rememberStaticSlot(reinterpret_cast<void**>(slot));
}

// Descriptors by name.

namespace {
constexpr char kResolvePrefix[] = "__MF_";
constexpr size_t kResolvePrefixLength = sizeof kResolvePrefix - 1;
} // namespace

kvStringRef kvMetaFieldResolveName(const kvMetaField* field) {
    if (!field)
        return kvStringRef();
    std::string name = kResolvePrefix;
    if (field->_offset > 0 && field->_parentMetaObject) {
        name += field->_parentMetaObject->getName();
        name += "::";
    }
    name += field->getFieldName();
    return kvStringRef(name.c_str());
}

kvMetaField* kvResolveMetaFieldByName(const char* name) {
    if (!name || std::strncmp(name, kResolvePrefix, kResolvePrefixLength) != 0)
        return nullptr;
    const char* rest = name + kResolvePrefixLength;
    const char* separator = std::strstr(rest, "::");
    if (!separator) {
        __internalObjectList* kinds = kvMetaField::_MetaFieldList;
        for (int i = 0; kinds && i < kinds->getCount(); ++i) {
            kvMetaField* kind = static_cast<kvMetaField*>(kinds->get(i));
            if (kind && std::strcmp(kind->getFieldName(), rest) == 0)
                return kind->getGenericMetaField();
        }
        return nullptr;
    }
    const size_t classLength = size_t(separator - rest);
    const char* fieldName = separator + 2;
    kvMetaField* found = nullptr;
    for (int i = 0; i < kvMetaObject::getTypeCount(); ++i) {
        kvMetaObject* meta = kvMetaObject::getType(i);
        const char* className = meta ? meta->_name.get() : nullptr;
        if (!className || std::strlen(className) > classLength ||
            std::strncmp(rest, className, std::strlen(className)) != 0)
            continue;
        if (kvMetaField* field = meta->getMetaField(fieldName))
            found = field;
    }
    return found;
}

// Field declaration inside registration.

__internalFunctionList* kvFieldDeclarer::_pendingDeferred = nullptr;

kvFieldDeclarer::kvFieldDeclarer(kvMetaObject* meta) : _meta(meta), _first(meta->getMetaFieldCount()) {}

kvObjectRefMetaField* kvFieldDeclarer::declareObjectRef(const char* name, kvMetaField** handle, int offset,
                                                        kvMetaObject* (*target)(), void (*registerTarget)()) {
    kvObjectRefMetaField* field = declare<kvObjectRefMetaField>(name, handle, offset);
    if (field)
        field->_metaObject = target();
    defer(registerTarget);
    return field;
}

void kvFieldDeclarer::defer(void (*registerClass)()) {
    if (_pendingDeferred && registerClass)
        _pendingDeferred->append(registerClass);
}

int kvFieldDeclarer::inheritedIndex(const char* name) const {
    for (int i = 0; i < _first; ++i)
        if (std::strcmp(_meta->getIndexedMetaField(i)->getFieldName(), name) == 0)
            return i;
    return -1;
}

void kvFieldDeclarer::replace(int index, kvMetaField* field) {
    _meta->_metaFields->set(index, field);
    field->release();
    ++gStatMetaFieldCount;
    if (_redeclaredCount < 8)
        _redeclared[_redeclaredCount++] = field;
}

void kvFieldDeclarer::finish() {
    for (int i = 0; i < _redeclaredCount; ++i)
        _redeclared[i]->validate();
    const int n = _meta->getMetaFieldCount();
    for (int i = _first; i < n; ++i)
        _meta->getIndexedMetaField(i)->validate();
}

} // namespace Zuz::Core
