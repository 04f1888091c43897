#include "engine/core/object/kvStringMetaField.h"

#include <cstring>

#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvFieldDirectory.h"
#include "engine/core/object/kvScalarMetaField.h"

namespace Zuz::Core {

KV_IMPLEMENT_FIELD_KIND(kvStringMetaField, kvRefMetaField)
KV_IMPLEMENT_FIELD_KIND(kvStringArrayMetaField, kvStringMetaField)

KV_NO_FIELDS(kvStringMetaField)

KV_FIELDS(kvStringArrayMetaField)
KV_FIELD(_num, kvIntMetaField)->setDefault(1);
KV_FIELDS_END

namespace {
uint32_t readWord(const void* at, bool swap) {
    uint32_t v;
    std::memcpy(&v, at, 4);
    return swap ? __builtin_bswap32(v) : v;
}
} // namespace

void kvStringMetaField::assign(kvObject* o, const char* pooled, int index) const {
    const char*& slot = static_cast<const char**>(valueOf(o))[index];
    kvStringRef::addRef(pooled);
    const char* old = slot;
    slot = pooled;
    kvStringRef::releaseRef(old);
}

void kvStringMetaField::userDestruct() {
    if (!_default)
        return;
    const size_t n = kvCoreHeap::sizeOf(_default) / sizeof(char*);
    for (size_t i = 0; i < n && int(i) < elementCount(); ++i) {
        const char*& slot = static_cast<const char**>(_default)[i];
        kvStringRef::releaseRef(slot);
        slot = nullptr;
    }
}

void kvStringMetaField::setDefault(const char* text, int index) {
    setDefaultMemory(nullptr);
    if (!_default || index < 0 || index >= elementCount())
        return;
    const char*& slot = static_cast<const char**>(_default)[index];
    const char* pooled = kvStringRef::intern(text);
    kvStringRef::releaseRef(slot);
    slot = pooled;
}

const char* kvStringMetaField::getDefault(int index) const {
    if (!_default || index < 0 || index >= elementCount())
        return nullptr;
    return static_cast<const char* const*>(_default)[index];
}

void kvStringMetaField::setFromMemory(kvObject* o, const void* source) {
    const char* pooled = kvStringRef::intern(*static_cast<const char* const*>(source));
    assign(o, pooled);
    kvStringRef::releaseRef(pooled);
}

void kvStringMetaField::destruct(kvObject* o) {
    if (!_destruct)
        return;
    for (int i = 0; i < elementCount(); ++i) {
        const char* old = get(o, i);
        setPointerAt(o, i, nullptr);
        kvStringRef::releaseRef(old);
    }
}

void kvStringMetaField::resetByValue(kvObject* o) {
    assign(o, getDefault());
}

int kvStringMetaField::compare(const kvObject* a, const kvObject* b) const {
    const char* x = get(a);
    const char* y = get(b);
    if (!x && !y)
        return 0;
    if (!x)
        return -1;
    if (!y)
        return 1;
    return std::strcmp(x, y);
}

bool kvStringMetaField::isAlikeCompareExactly(const kvObject* a, const kvObject* b) const {
    const char* x = get(a);
    const char* y = get(b);
    return x == y || (x && y && std::strcmp(x, y) == 0);
}

int kvStringMetaField::setMemoryByString(void* value, const char* text, kvFieldDirectory*) {
    const char*& slot = *static_cast<const char**>(value);
    const char* pooled = kvStringRef::intern(text);
    kvStringRef::releaseRef(slot);
    slot = pooled;
    return text ? int(std::strlen(text)) : 0;
}

kvStringRef kvStringMetaField::getStringFromMemory(const void* value, kvFieldDirectory*) {
    const char* pooled = *static_cast<const char* const*>(value);
    kvStringRef::addRef(pooled);
    return kvStringRef::adopt(pooled);
}

int kvStringMetaField::getIoSize(const kvObject*) const {
    return _persistent ? 4 * elementCount() : 0;
}

int kvStringMetaField::addToDirectory(const kvObject* o, kvFieldDirectory* directory) {
    if (directory)
        for (int i = 0; i < elementCount(); ++i)
            directory->useString(get(o, i));
    return 0;
}

int kvStringMetaField::writeRawFieldMemory(const void* value, void* buffer, kvFieldDirectory* directory,
                                           bool swap) {
    for (int i = 0; i < elementCount(); ++i) {
        const char* text = static_cast<const char* const*>(value)[i];
        // A null string is an entry of the table too, of length 0.
        int32_t index = directory ? directory->useString(text) : -1;
        uint32_t word = uint32_t(index);
        if (swap)
            word = __builtin_bswap32(word);
        std::memcpy(static_cast<char*>(buffer) + 4 * i, &word, 4);
    }
    return 4 * elementCount();
}

int kvStringMetaField::readRawFieldMemory(void* value, const void* buffer, kvFieldDirectory* directory,
                                          bool swap) {
    if (directory && directory->getStringRefCompatibilityMode() == 1)
        return readRawFieldMemoryCompat(value, buffer, directory, swap);
    for (int i = 0; i < elementCount(); ++i) {
        const int32_t index = int32_t(readWord(static_cast<const char*>(buffer) + 4 * i, swap));
        const char* text = directory && index >= 0 ? directory->getString(index) : nullptr;
        const char*& slot = static_cast<const char**>(value)[i];
        kvStringRef::addRef(text);
        kvStringRef::releaseRef(slot);
        slot = text;
    }
    return 4 * elementCount();
}

int kvStringMetaField::readRawFieldMemoryCompat(void* value, const void* buffer, kvFieldDirectory*,
                                                bool swap) {
    const int32_t n = int32_t(readWord(buffer, swap));
    const char*& slot = *static_cast<const char**>(value);
    if (n <= 0) {
        kvStringRef::releaseRef(slot);
        slot = nullptr;
        return 4;
    }
    const char* bytes = static_cast<const char*>(buffer) + 4;
    if (_readLimit && (bytes > _readLimit || size_t(_readLimit - bytes) < size_t(n))) {
        kvStringRef::releaseRef(slot);
        slot = nullptr;
        return 4;
    }
    const char* pooled;
    if (std::memchr(bytes, 0, size_t(n))) {
        pooled = kvStringRef::intern(bytes);
    } else {
        char* copy = static_cast<char*>(kvCoreHeap::allocate(kvCoreHeap::poolByHandle(31), size_t(n) + 1));
        if (!copy) {
            kvStringRef::releaseRef(slot);
            slot = nullptr;
            return n + 4;
        }
        std::memcpy(copy, bytes, size_t(n));
        copy[n] = 0;
        pooled = kvStringRef::intern(copy);
        kvCoreHeap::release(copy);
    }
    kvStringRef::releaseRef(slot);
    slot = pooled;
    return n + 4;
}

void kvStringMetaField::refRef(kvObject* o) {
    kvStringRef::addRef(get(o));
}

void kvStringMetaField::releaseRef(kvObject* o) {
    const char* text = get(o);
    if (!text)
        return;
    const bool last = kvStringRef::getRefCount(text) == 1;
    kvStringRef::releaseRef(text);
    if (last)
        setPointerAt(o, 0, nullptr);
}

} // namespace Zuz::Core
