#include "engine/core/object/kvRefMetaField.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "engine/core/object/kvClassRegistry.h"
#include "engine/core/object/kvCoreOutput.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvFieldDirectory.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/core/object/kvStringMetaField.h"

namespace Zuz::Core {

KV_IMPLEMENT_ABSTRACT_FIELD_KIND(kvRefMetaField, kvMetaField)
KV_IMPLEMENT_FIELD_KIND(kvRawRefMetaField, kvRefMetaField)
KV_IMPLEMENT_FIELD_KIND(kvObjectRefMetaField, kvRefMetaField)
KV_IMPLEMENT_FIELD_KIND(kvRawRefArrayMetaField, kvRawRefMetaField)
KV_IMPLEMENT_FIELD_KIND(kvObjectRefArrayMetaField, kvObjectRefMetaField)

KV_FIELDS(kvRefMetaField)
KV_FIELD(_construct, kvBoolMetaField);
KV_FIELD(_destruct, kvBoolMetaField);
KV_FIELDS_END

KV_NO_FIELDS(kvRawRefMetaField)

KV_FIELDS(kvObjectRefMetaField) {
    kvObjectRefMetaField* meta = KV_OBJECT_FIELD(_metaObject, kvMetaObject);
    meta->_refCounted = false;
    meta->_shallowCopyMethod = kCopyByReference;
    meta->_deepCopyMethod = kCopyByReference;
}
KV_FIELD(_refCounted, kvBoolMetaField)->setDefault(true);
KV_FIELD(_poolName, kvStringMetaField);
KV_FIELDS_END

KV_FIELDS(kvRawRefArrayMetaField)
KV_FIELD(_num, kvIntMetaField)->setDefault(1);
KV_FIELDS_END

KV_FIELDS(kvObjectRefArrayMetaField)
KV_FIELD(_num, kvIntMetaField)->setDefault(1);
KV_FIELDS_END

const char* ReadPastChar(const char* text, char ch) {
    if (!text)
        return nullptr;
    for (; *text && static_cast<unsigned char>(*text) != 0xFF; ++text)
        if (*text == ch)
            return text + 1;
    return nullptr;
}

// Common reference behaviour.

void kvRefMetaField::commission(kvObject* o) {
    std::memset(valueOf(o), 0, size_t(computeSize()));
}
void kvRefMetaField::decommission(kvObject* o) {
    std::memset(valueOf(o), 0, size_t(computeSize()));
}

int kvRefMetaField::compare(const kvObject* a, const kvObject* b) const {
    return int32_t(reinterpret_cast<intptr_t>(pointerAt(a)) - reinterpret_cast<intptr_t>(pointerAt(b)));
}

int kvRefMetaField::getIoSize(const kvObject*) const {
    if (!_persistent || _isRunTime)
        return 0;
    return 4 * elementCount();
}

int kvRefMetaField::writeOneReference(const void* pointer, void* buffer, kvFieldDirectory* directory,
                                      bool swap) {
    int32_t index = -1;
    if (directory && pointer) {
        index = directory->fastFindRefEntry(pointer);
        if (index < 0) {
            if (_parentMetaObject) {
                _reportedOwned([&] {
                    return kvCoreReportError(
                        "%s->%s(%s)->writeRawFieldMem()0x%" PRIxPTR "[0] = 0x%" PRIxPTR
                        ",Not in directory\nDid you modify the object after adding it to the directory ?\n",
                        _parentMetaObject->getName(), getFieldName(), getMetaName(), uintptr_t(buffer),
                        uintptr_t(pointer));
                });
            } else {
                _reportedPlain([&] {
                    return kvCoreReportError(
                        "%s->writeRawFieldMem()0x%" PRIxPTR "[0] = 0x%" PRIxPTR
                        ",Not in directory\nDid you modify an object after adding it to the directory ?\n",
                        getMetaName(), uintptr_t(buffer), uintptr_t(pointer));
                });
            }
            index = -1;
        }
    }
    uint32_t word = uint32_t(index);
    if (swap)
        word = __builtin_bswap32(word);
    std::memcpy(buffer, &word, 4);
    return 4;
}

void* kvRefMetaField::readOneReference(const void* buffer, kvFieldDirectory* directory, bool swap) {
    if (!directory)
        return nullptr;
    uint32_t word;
    std::memcpy(&word, buffer, 4);
    if (swap)
        word = __builtin_bswap32(word);
    const int32_t index = int32_t(word);
    if (index == -1)
        return nullptr;
    return directory->getRef(index);
}

int kvRefMetaField::writeRawFieldMemory(const void* value, void* buffer, kvFieldDirectory* directory,
                                        bool swap) {
    const int n = elementCount();
    for (int i = 0; i < n; ++i)
        writeOneReference(static_cast<void* const*>(value)[i], static_cast<char*>(buffer) + 4 * i, directory,
                          swap);
    return 4 * n;
}

int kvRefMetaField::readRawFieldMemory(void* value, const void* buffer, kvFieldDirectory* directory,
                                       bool swap) {
    const int n = elementCount();
    for (int i = 0; i < n; ++i)
        static_cast<void**>(value)[i] =
            readOneReference(static_cast<const char*>(buffer) + 4 * i, directory, swap);
    return 4 * n;
}

kvStringRef kvRefMetaField::convertMemoryToString(const void* memory, int count, kvFieldDirectory* directory,
                                                  const char* header, int width) {
    if (!header)
        header = "";
    if (width == -1)
        width = int(std::strlen(header)) + 5;
    char format[32];
    std::snprintf(format, sizeof format, "%%-%ds", width);
    char padded[512];
    std::snprintf(padded, sizeof padded, format, header);
    const size_t size = std::strlen(padded) + 48 * size_t(count > 0 ? count : 1) + 8;
    char* text = static_cast<char*>(kvCoreHeap::allocate(nullptr, size));
    if (!text)
        return kvStringRef();
    size_t at = size_t(std::snprintf(text, size, "%s{ ", padded));
    // Every further reference opens its own brace, so that the text reads back.
    for (int i = 0; i < count; ++i) {
        const void* pointer = static_cast<void* const*>(memory)[i];
        const int index = directory && pointer ? directory->fastFindRefEntry(pointer) : -1;
        at += size_t(
            std::snprintf(text + at, size - at, "%sReference[ %d ]", i ? " { " : "", index < 0 ? -1 : index));
    }
    kvStringRef result(text);
    kvCoreHeap::release(text);
    return result;
}

int kvRefMetaField::convertStringToMemory(const char* text, void* memory, int count,
                                          kvFieldDirectory* directory) {
    if (!text)
        return 0;
    const char* at = text;
    for (int i = 0; i < count; ++i) {
        void* pointer = nullptr;
        const char* next = ReadPastChar(at, '{');
        if (!next)
            return 0;
        at = next;
        if (directory) {
            next = ReadPastChar(at, '[');
            if (!next)
                return 0;
            at = next;
            int index = -1;
            int used = 0;
            if (std::sscanf(at, "%d%n", &index, &used) >= 1) {
                at += used;
                if (index >= 0 && index < directory->getEntryCount())
                    pointer = directory->getRef(index);
            }
        }
        static_cast<void**>(memory)[i] = pointer;
    }
    return int(at - text);
}

// Raw references.

void kvRawRefMetaField::print(const kvObject* o, int, const char* indent) {
    kvCoreOut("%s%s = 0x%" PRIxPTR "\n", indent ? indent : "", getFieldName(), uintptr_t(pointerAt(o)));
    kvCoreFlush();
}

int kvRawRefMetaField::addToDirectory(const kvObject* o, kvFieldDirectory* directory) {
    if (!_persistent || !directory)
        return -1;
    return directory->addRawRef(pointerAt(o), nullptr, 0);
}

void kvRawRefArrayMetaField::setDefault(unsigned index, void* pointer) {
    setDefaultMemory(nullptr);
    if (index < unsigned(_num) && _default)
        static_cast<void**>(_default)[index] = pointer;
}

// Object references.

void kvObjectRefMetaField::userDestruct() {
    if (!_default)
        return;
    for (int i = 0; i < elementCount() && size_t(i) * sizeof(void*) < kvCoreHeap::sizeOf(_default); ++i) {
        kvObject*& slot = static_cast<kvObject**>(_default)[i];
        if (slot)
            slot->decrementRefCount();
        slot = nullptr;
    }
}

void kvObjectRefMetaField::setDefault(kvObject* target, int index) {
    setDefaultMemory(nullptr);
    if (!_default || index < 0 || index >= elementCount())
        return;
    kvObject*& slot = static_cast<kvObject**>(_default)[index];
    kvSmartPointerAssign(slot, target);
}

kvObject* kvObjectRefMetaField::getDefault(int index) const {
    if (!_default || index < 0 || index >= elementCount())
        return nullptr;
    return static_cast<kvObject**>(_default)[index];
}

void kvObjectRefMetaField::set(kvObject* o, kvObject* target, int index) const {
    kvObject*& slot = static_cast<kvObject**>(valueOf(o))[index];
    if (counts()) {
        kvSmartPointerAssign(slot, target);
    } else {
        slot = target;
    }
}

void kvObjectRefMetaField::setFromMemory(kvObject* o, const void* source) {
    set(o, *static_cast<kvObject* const*>(source));
}

kvMemoryPool* kvObjectRefMetaField::choosePool(const kvObject* owner) const {
    if (_poolName.get() && _poolName.get()[0] &&
        !(kvClassRegistry::current() && kvClassRegistry::current()->_shuttingDown))
        if (kvMemoryPool* pool = kvCoreHeap::poolByName(_poolName.get()))
            return pool;
    return owner->getMemoryPool();
}

void kvObjectRefMetaField::construct(kvObject* o) {
    if (!_construct || !_metaObject)
        return;
    kvMemoryPool* pool = choosePool(o);
    for (int i = 0; i < elementCount(); ++i) {
        kvObject* made = _metaObject->createInstance(pool);
        set(o, made, i);
        if (made && counts())
            made->decrementRefCount();
    }
}

void kvObjectRefMetaField::destruct(kvObject* o) {
    if (!_destruct)
        return;
    // The reference is dropped once: the slot is cleared so that the
    // decommission pass does not release the same object again.
    for (int i = 0; i < elementCount(); ++i) {
        kvObject* target = get(o, i);
        setPointerAt(o, i, nullptr);
        if (target)
            target->decrementRefCount();
    }
}

void kvObjectRefMetaField::decommission(kvObject* o) {
    if (_refCounted)
        for (int i = 0; i < elementCount(); ++i) {
            kvObject* target = get(o, i);
            setPointerAt(o, i, nullptr);
            if (target)
                target->decrementRefCount();
        }
    kvRefMetaField::decommission(o);
}

void kvObjectRefMetaField::resetByValue(kvObject* o) {
    for (int i = 0; i < elementCount(); ++i)
        if (kvObject* target = get(o, i))
            target->resetFields();
}

void kvObjectRefMetaField::resetByReference(kvObject* o) {
    for (int i = 0; i < elementCount(); ++i)
        set(o, getDefault(i), i);
}

void kvObjectRefMetaField::copyByReference(kvObject* dst, const kvObject* src) {
    for (int i = 0; i < elementCount(); ++i)
        set(dst, get(src, i), i);
}

void kvObjectRefMetaField::copyElements(kvObject* dst, const kvObject* src, bool deep) {
    const bool array = elementCount() > 1 || getMeta() == kvObjectRefArrayMetaField::_Meta;
    for (int i = 0; i < elementCount(); ++i) {
        kvObject* d = get(dst, i);
        kvObject* s = get(src, i);
        if (!d && !s) {
            if (array)
                return;
            continue;
        }
        if (d && !s) {
            set(dst, nullptr, i);
            continue;
        }
        if (deep && !array)
            s->clean();
        if (d) {
            if (deep)
                d->copyDeep(s);
            else
                d->copyShallow(s);
        } else {
            kvObject* made = s->createCopy(deep ? kvObject::kDeepCopy : kvObject::kShallowCopy);
            set(dst, made, i);
            if (made && counts())
                made->decrementRefCount();
        }
    }
}

void kvObjectRefMetaField::copyByValue(kvObject* dst, const kvObject* src) {
    copyElements(dst, src, true);
}
void kvObjectRefMetaField::copyByValueShallow(kvObject* dst, const kvObject* src) {
    copyElements(dst, src, false);
}

void kvObjectRefMetaField::copyByReset(kvObject* dst, const kvObject*) {
    for (int i = 0; i < elementCount(); ++i)
        if (kvObject* target = get(dst, i))
            target->resetFields();
}

bool kvObjectRefMetaField::alike(const kvObject* a, const kvObject* b, Compare how) const {
    for (int i = 0; i < elementCount(); ++i) {
        const kvObject* x = get(a, i);
        const kvObject* y = get(b, i);
        if (x == y)
            continue;
        if (!x || !y)
            return false;
        const bool same = how == Compare::Exactly ? x->isAlikeExactly(y)
                          : how == Compare::Deep  ? x->isAlikeDeep(y)
                                                  : x->isAlikeShallow(y);
        if (!same)
            return false;
    }
    return true;
}

bool kvObjectRefMetaField::isAlikeCompareExactly(const kvObject* a, const kvObject* b) const {
    return alike(a, b, Compare::Exactly);
}
bool kvObjectRefMetaField::isAlikeCompareDeep(const kvObject* a, const kvObject* b) const {
    return alike(a, b, Compare::Deep);
}
bool kvObjectRefMetaField::isAlikeCompareShallow(const kvObject* a, const kvObject* b) const {
    return alike(a, b, Compare::Shallow);
}

void kvObjectRefMetaField::print(const kvObject* o, int depth, const char* indent) {
    kvObject* target = get(o);
    kvCoreOut("%s%s = 0x%" PRIxPTR "\n", indent ? indent : "", getFieldName(), uintptr_t(target));
    kvCoreFlush();
    if (depth != 0 && target)
        target->printFields(depth, indent);
}

int kvObjectRefMetaField::traverse(kvObject* o, kvFieldVisitor visitor, void* data) {
    int result = kContinue;
    for (int i = 0; i < elementCount(); ++i)
        if (kvObject* target = get(o, i))
            result = target->traverseFields(visitor, data);
    return result;
}

int kvObjectRefMetaField::readRawFieldMemory(void* value, const void* buffer, kvFieldDirectory* directory,
                                             bool swap) {
    const int n = kvRefMetaField::readRawFieldMemory(value, buffer, directory, swap);
    if (counts())
        for (int i = 0; i < elementCount(); ++i)
            if (kvObject* target = static_cast<kvObject**>(value)[i])
                target->incrementRefCount();
    return n;
}

void kvObjectRefMetaField::refRef(kvObject* o) {
    if (_refCounted)
        if (kvObject* target = get(o))
            target->incrementRefCount();
}

void kvObjectRefMetaField::releaseRef(kvObject* o) {
    if (!_refCounted)
        return;
    kvObject* target = get(o);
    if (!target)
        return;
    const bool last = target->getRefCount() == 1;
    target->decrementRefCount();
    if (last)
        setPointerAt(o, 0, nullptr);
}

} // namespace Zuz::Core
