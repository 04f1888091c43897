#include "engine/core/object/kvMemoryRefMetaField.h"

#include <atomic>
#include <cinttypes>
#include <cstring>

#include "engine/core/object/kvClassRegistry.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvCoreOutput.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvFieldDirectory.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/core/object/kvStringMetaField.h"

namespace Zuz::Core {

KV_IMPLEMENT_FIELD_KIND(kvMemoryRefMetaField, kvRefMetaField)
KV_IMPLEMENT_FIELD_KIND(kvMemoryRefArrayMetaField, kvMemoryRefMetaField)

KV_FIELDS(kvMemoryRefMetaField)
KV_FIELD(_memSize, kvIntMetaField)->_persistent = false;
{
    kvObjectRefMetaField* type = KV_OBJECT_FIELD(_memType, kvMetaField);
    type->_refCounted = false;
    type->_deepCopyMethod = kCopyByReference;
}
KV_FIELD(_releaseOnCopy, kvBoolMetaField)->setDefault(true);
KV_FIELD(_releaseOnReset, kvBoolMetaField)->setDefault(true);
KV_FIELD(_refCounted, kvBoolMetaField)->setDefault(true);
KV_FIELD(_alignmentType, kvIntMetaField)->setDefault(-1);
KV_OBJECT_FIELD(_memTypeRef, kvMetaField)->_deepCopyMethod = kCopyByReference;
KV_FIELD(_poolName, kvStringMetaField);
KV_FIELDS_END

KV_FIELDS(kvMemoryRefArrayMetaField)
KV_FIELD(_num, kvIntMetaField)->setDefault(1);
KV_FIELDS_END

void kvMemoryRefMetaField::setDefault(void* block) {
    void* old = _default ? *static_cast<void**>(_default) : nullptr;
    setDefaultMemory(&block);
    if (old != block)
        kvCoreHeap::release(old);
}

void kvMemoryRefMetaField::userDestruct() {
    if (_default) {
        const size_t n = kvCoreHeap::sizeOf(_default) / sizeof(void*);
        for (size_t i = 0; i < n && int(i) < elementCount(); ++i) {
            void*& slot = static_cast<void**>(_default)[i];
            kvCoreHeap::release(slot);
            slot = nullptr;
        }
    }
    kvRefMetaField::userDestruct();
}

int kvMemoryRefMetaField::elementSize() const {
    const int size = _memType ? _memType->computeSize() : 1;
    return size > 0 ? size : 1;
}

bool kvMemoryRefMetaField::elementsAreReferences() const {
    return dynamic_cast<const kvRefMetaField*>(_memType);
}
bool kvMemoryRefMetaField::elementsAreObjects() const {
    return dynamic_cast<const kvObjectRefMetaField*>(_memType);
}
bool kvMemoryRefMetaField::elementsAreBlocks() const {
    return dynamic_cast<const kvMemoryRefMetaField*>(_memType);
}
bool kvMemoryRefMetaField::elementsAreStrings() const {
    return dynamic_cast<const kvStringMetaField*>(_memType);
}

kvMemoryPool* kvMemoryRefMetaField::choosePool(const kvObject* owner) const {
    if (_poolName.get() && _poolName.get()[0] &&
        !(kvClassRegistry::current() && kvClassRegistry::current()->_shuttingDown))
        if (kvMemoryPool* pool = kvCoreHeap::poolByName(_poolName.get()))
            return pool;
    return owner->getMemoryPool();
}

namespace {
std::atomic<const kvMemoryRefMetaField::AlignmentNames*> gAlignmentNames{nullptr};

int alignmentCount(const kvMemoryRefMetaField::AlignmentNames* names) {
    return names && names->count && names->name ? names->count() : 0;
}
} // namespace

void kvMemoryRefMetaField::setAlignmentNames(const AlignmentNames* names) {
    gAlignmentNames.store(names);
}

// Named alignment types belong to the resource manager; fields find theirs by
// exact name, and an unknown name leaves the field as it was.
int kvMemoryRefMetaField::setAlignmentType(const char* name) {
    if (!name) {
        _alignmentType = -1;
        return kSuccess;
    }
    const AlignmentNames* names = gAlignmentNames.load();
    const int count = alignmentCount(names);
    for (int i = 0; i < count; ++i) {
        const char* entry = names->name(i);
        if (std::strcmp(entry ? entry : "", name) == 0) {
            _alignmentType = i;
            return kSuccess;
        }
    }
    return kFailure;
}

const char* kvMemoryRefMetaField::getAlignmentType() const {
    if (_alignmentType < 0)
        return nullptr;
    const AlignmentNames* names = gAlignmentNames.load();
    if (_alignmentType >= alignmentCount(names))
        return nullptr;
    const char* entry = names->name(_alignmentType);
    return entry ? entry : "";
}

size_t kvMemoryRefMetaField::elementAlignment() const {
    const int alignment = _memType ? _memType->computeRequiredAlignment() : 1;
    return alignment > 1 ? size_t(alignment) : 1;
}

int kvMemoryRefMetaField::allocateFieldMemory(kvObject* o, unsigned count, kvMemoryPool* pool) {
    const size_t bytes = size_t(count) * size_t(elementSize());
    const size_t alignment = elementAlignment();
    void* block = alignment > 8 ? kvCoreHeap::allocateAligned(pool, bytes, alignment)
                                : kvCoreHeap::allocate(pool, bytes);
    if (!block)
        return kFailure;
    if (elementsAreReferences())
        std::memset(block, 0, kvCoreHeap::sizeOf(block));
    setBlock(o, block);
    return kSuccess;
}

int kvMemoryRefMetaField::reallocateFieldMemory(kvObject* o, unsigned count, kvMemoryPool* pool) {
    void* old = getBlock(o);
    const size_t oldBytes = kvCoreHeap::sizeOf(old);
    const size_t bytes = size_t(count) * size_t(elementSize());
    const size_t alignment = elementAlignment();
    void* block = alignment > 8 ? kvCoreHeap::reallocateAligned(pool, old, bytes, alignment)
                                : kvCoreHeap::reallocate(pool, old, bytes);
    if (!block)
        return kFailure;
    const size_t newBytes = kvCoreHeap::sizeOf(block);
    if (newBytes > oldBytes && elementsAreReferences())
        std::memset(static_cast<char*>(block) + oldBytes, 0, newBytes - oldBytes);
    setBlock(o, block);
    return kSuccess;
}

int kvMemoryRefMetaField::resetFieldMemory(kvObject* o, unsigned count) {
    if (!_memType)
        return kFailure;
    char* block = static_cast<char*>(getBlock(o));
    if (!block)
        return kSuccess;
    const size_t size = size_t(elementSize());
    const size_t fits = kvCoreHeap::sizeOf(block) / size;
    if (count > fits)
        count = unsigned(fits);
    for (unsigned i = 0; i < count; ++i) {
        if (_memType->_default)
            std::memcpy(block + i * size, _memType->_default, size);
        else
            std::memset(block + i * size, 0, size);
    }
    return kSuccess;
}

void kvMemoryRefMetaField::refObjects(kvObject* o) {
    void* block = getBlock(o);
    if (!_refCounted || !block)
        return;
    const size_t n = kvCoreHeap::sizeOf(block) / sizeof(void*);
    if (elementsAreObjects()) {
        for (size_t i = 0; i < n; ++i)
            if (kvObject* object = static_cast<kvObject**>(block)[i])
                object->incrementRefCount();
    } else if (elementsAreStrings()) {
        for (size_t i = 0; i < n; ++i)
            kvStringRef::addRef(static_cast<const char**>(block)[i]);
    }
}

void kvMemoryRefMetaField::releaseObjects(kvObject* o) {
    void* block = getBlock(o);
    if (!_refCounted || !block)
        return;
    const size_t n = kvCoreHeap::sizeOf(block) / sizeof(void*);
    if (elementsAreObjects()) {
        for (size_t i = 0; i < n; ++i) {
            kvObject*& slot = static_cast<kvObject**>(block)[i];
            kvObject* object = slot;
            slot = nullptr;
            if (object)
                object->decrementRefCount();
        }
    } else if (elementsAreStrings()) {
        for (size_t i = 0; i < n; ++i) {
            const char*& slot = static_cast<const char**>(block)[i];
            kvStringRef::releaseRef(slot);
            slot = nullptr;
        }
    }
}

void kvMemoryRefMetaField::construct(kvObject* o) {
    if (!_construct)
        return;
    const unsigned size = unsigned(elementSize());
    const unsigned count = (unsigned(_memSize > 0 ? _memSize : 0) + size - 1) / size;
    allocateFieldMemory(o, count, choosePool(o));
}

void kvMemoryRefMetaField::destruct(kvObject* o) {
    if (!_destruct)
        return;
    releaseObjects(o);
    kvCoreHeap::release(getBlock(o));
    setBlock(o, nullptr);
}

void* kvMemoryRefMetaField::copyBlock(const void* block, kvMemoryPool* pool) const {
    if (!block)
        return nullptr;
    const size_t size = kvCoreHeap::sizeOf(block);
    void* copy = kvCoreHeap::allocate(pool, size);
    if (!copy)
        return nullptr;
    std::memcpy(copy, block, size);
    // The copy may be larger than its source; its elements are walked to its
    // end, so references there must read as null.
    if (const size_t room = kvCoreHeap::sizeOf(copy); room > size && elementsAreReferences())
        std::memset(static_cast<char*>(copy) + size, 0, room - size);
    return copy;
}

void kvMemoryRefMetaField::resetByValue(kvObject* o) {
    releaseObjects(o);
    if (_releaseOnReset && getBlock(o))
        kvCoreHeap::release(getBlock(o));
    void* def = _default ? *static_cast<void**>(_default) : nullptr;
    setBlock(o, copyBlock(def, choosePool(o)));
    refObjects(o);
}

void kvMemoryRefMetaField::copyByValue(kvObject* dst, const kvObject* src) {
    releaseObjects(dst);
    if (_releaseOnCopy && getBlock(dst))
        kvCoreHeap::release(getBlock(dst));
    kvMemoryPool* pool = choosePool(dst);
    void* block = copyBlock(getBlock(src), pool);
    setBlock(dst, block);
    if (!block)
        return;
    const size_t n = kvCoreHeap::sizeOf(block) / sizeof(void*);
    if (elementsAreObjects()) {
        for (size_t i = 0; i < n; ++i) {
            kvObject*& slot = static_cast<kvObject**>(block)[i];
            slot = slot ? slot->createCopy(kvObject::kDeepCopy) : nullptr;
        }
    } else if (elementsAreBlocks()) {
        for (size_t i = 0; i < n; ++i) {
            void*& slot = static_cast<void**>(block)[i];
            slot = copyBlock(slot, pool);
        }
    } else if (elementsAreStrings()) {
        refObjects(dst);
    }
}

void kvMemoryRefMetaField::copyByValueShallow(kvObject* dst, const kvObject* src) {
    releaseObjects(dst);
    if (_releaseOnCopy && getBlock(dst))
        kvCoreHeap::release(getBlock(dst));
    setBlock(dst, copyBlock(getBlock(src), choosePool(dst)));
    refObjects(dst);
}

bool kvMemoryRefMetaField::blocksEqual(const void* x, const void* y) const {
    const size_t size = kvCoreHeap::sizeOf(x);
    return size == kvCoreHeap::sizeOf(y) && std::memcmp(x, y, size) == 0;
}

bool kvMemoryRefMetaField::isAlikeCompareExactly(const kvObject* a, const kvObject* b) const {
    return getBlock(a) == getBlock(b);
}

bool kvMemoryRefMetaField::isAlikeCompareShallow(const kvObject* a, const kvObject* b) const {
    const void* x = getBlock(a);
    const void* y = getBlock(b);
    if (x == y)
        return true;
    return x && y && blocksEqual(x, y);
}

bool kvMemoryRefMetaField::isAlikeCompareDeep(const kvObject* a, const kvObject* b) const {
    if (!elementsAreObjects())
        return isAlikeCompareShallow(a, b);
    const void* x = getBlock(a);
    const void* y = getBlock(b);
    if (x == y)
        return true;
    if (!x || !y || kvCoreHeap::sizeOf(x) != kvCoreHeap::sizeOf(y))
        return false;
    const size_t n = kvCoreHeap::sizeOf(x) / sizeof(void*);
    for (size_t i = 0; i < n; ++i) {
        const kvObject* p = static_cast<kvObject* const*>(x)[i];
        const kvObject* q = static_cast<kvObject* const*>(y)[i];
        // Two empty slots are alike; an empty slot never matches an object.
        if (p == q)
            continue;
        if (!p || !q || !p->isAlikeDeep(q))
            return false;
    }
    return true;
}

void kvMemoryRefMetaField::print(const kvObject* o, int depth, const char* indent) {
    void* block = getBlock(o);
    kvCoreOut("%s%s = 0x%" PRIxPTR "\n", indent ? indent : "", getFieldName(), uintptr_t(block));
    kvCoreFlush();
    if (depth == 0 || !block || !elementsAreObjects())
        return;
    const size_t n = kvCoreHeap::sizeOf(block) / size_t(_memType->computeTypeSize());
    for (size_t i = 0; i < n; ++i)
        if (kvObject* object = static_cast<kvObject**>(block)[i])
            object->printFields(depth, indent);
}

int kvMemoryRefMetaField::traverse(kvObject* o, kvFieldVisitor visitor, void* data) {
    int result = kContinue;
    for (int e = 0; e < elementCount(); ++e) {
        void* block = pointerAt(o, e);
        if (!block || !elementsAreObjects())
            continue;
        const size_t n = kvCoreHeap::sizeOf(block) / sizeof(void*);
        for (size_t i = 0; i < n; ++i)
            if (kvObject* object = static_cast<kvObject**>(block)[i]) {
                object->clean();
                result = object->traverseFields(visitor, data);
            }
    }
    return result;
}

int kvMemoryRefMetaField::readRawFieldMemory(void* value, const void* buffer, kvFieldDirectory* directory,
                                             bool swap) {
    const int n = kvRefMetaField::readRawFieldMemory(value, buffer, directory, swap);
    if (!_memType && directory && getGenericMetaField() != this) {
        uint32_t word;
        std::memcpy(&word, buffer, 4);
        if (swap)
            word = __builtin_bswap32(word);
        if (int32_t(word) >= 0)
            _memType = directory->getEntryElementType(int32_t(word));
    }
    return n;
}

int kvMemoryRefMetaField::addToDirectory(const kvObject* o, kvFieldDirectory* directory) {
    void* block = getBlock(o);
    if (!_persistent || !block || !directory)
        return -1;
    const size_t n = kvCoreHeap::sizeOf(block) / sizeof(void*);
    if (elementsAreBlocks()) {
        const int index = directory->addMemoryRef(this, block, _memType, _alignmentType, nullptr, 0, true);
        for (size_t i = 0; i < n; ++i)
            if (void* nested = static_cast<void**>(block)[i])
                directory->addMemoryRef(this, nested, nullptr, _alignmentType, nullptr, 0, true);
        return index;
    }
    if (elementsAreObjects())
        return directory->addMemoryRef(this, block, _memType, _alignmentType, nullptr, 0, _refCounted);
    if (elementsAreStrings())
        for (size_t i = 0; i < n; ++i)
            directory->useString(static_cast<const char**>(block)[i]);
    return directory->addMemoryRef(this, block, _memType, _alignmentType, nullptr, 0, true);
}

} // namespace Zuz::Core
