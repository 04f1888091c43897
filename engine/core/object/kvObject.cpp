#include "engine/core/object/kvObject.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "engine/core/base/kvSingleThread.h"
#include "engine/core/object/kvBlindObject.h"
#include "engine/core/object/kvClassRegistry.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvCoreOutput.h"
#include "engine/core/object/kvFieldDirectory.h"
#include "engine/core/object/kvInternalFunctionList.h"
#include "engine/core/object/kvInternalObjectList.h"
#include "engine/core/object/kvMetaField.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvSmartPointer.h"

namespace Zuz::Core {

int64_t gStatObjectCount = 0;
kvMetaObject* kvObject::_Meta = nullptr;
kvMetaField* kvObject::k_refCount = nullptr;
kvMetaField* kvObject::k_memPoolIndex = nullptr;
kvObject::TrackHook kvObject::_refTrackHook = nullptr;
kvObject::TrackHook kvObject::_releaseTrackHook = nullptr;

namespace {

// The reference counts at which each trigger fires (-1: every change); the objects are
// kvObject::_triggerObjects.
int gTriggerCounts[2] = {-1, -1};

bool coreInitialized() {
    return kvClassRegistry::isUp();
}

// The objects whose fields are being printed or traversed on this thread, outermost first.
// References can form cycles, and a file can chain objects deeper than the stack holds: an
// object already on the path, or one below the deepest level, is not entered again.
constexpr size_t kMaxFieldNesting = 256;

struct FieldPath {
    const kvObject* stack[kMaxFieldNesting];
    size_t depth = 0;

    bool holds(const kvObject* o) const {
        for (size_t i = 0; i < depth; ++i)
            if (stack[i] == o)
                return true;
        return false;
    }
};
thread_local FieldPath gPrintPath;
thread_local FieldPath gTraversePath;

// Enters o on path for its lifetime; entered() is false when o must not be entered.
class FieldPathStep {
public:
    FieldPathStep(FieldPath& path, const kvObject* o) : _path(path) {
        if (path.depth < kMaxFieldNesting && !path.holds(o)) {
            path.stack[path.depth++] = o;
            _entered = true;
        }
    }
    ~FieldPathStep() {
        if (_entered)
            --_path.depth;
    }
    FieldPathStep(const FieldPathStep&) = delete;
    FieldPathStep& operator=(const FieldPathStep&) = delete;
    bool entered() const { return _entered; }

private:
    FieldPath& _path;
    bool _entered = false;
};

int ownFieldStart() {
    return 2;
}

int storagePrefix(const kvMetaObject* meta) {
    return meta && meta->_runTimeSize > 0 ? meta->_runTimeSize : 0;
}

} // namespace

// The pool is looked up by the construction paths once the object sits in
// its block; a default-built object may live anywhere, even on the stack.
kvObject::kvObject() : _word(1) {}

kvObject::kvObject(bool) : _word(1) {
    if (coreInitialized())
        setPoolIndexFromStorage();
}

kvObject::kvObject(const kvObject& other) : _word(1 | (other._word & kFlagBit)) {
    if (coreInitialized())
        setPoolIndexFromStorage();
}

// The pool that holds the object's block: the block starts before the object when the class
// keeps run-time fields in front of it, and only the block's start carries the pool's header.
void kvObject::setPoolIndexFromStorage() {
    kvMemoryPool* pool = kvCoreHeap::containingPool(getClassStorage());
    unsigned index = 0;
    if (pool) {
        const int n = kvCoreHeap::poolIndex(pool);
        index = n > 510 || n < 0 ? kPoolIndexByAddress : unsigned(n);
    }
    _word = (_word & (kRefCountMask | kFlagBit)) | (index << kPoolIndexShift);
}

kvMetaObject* kvObject::getMeta() const {
    return getFlagBit() ? kvBlindClassOf(this, _Meta) : _Meta;
}

// Reference counting.

void kvObject::internalRelease() const {
    if (!kvClassRegistry::current())
        return;
    kvObject* self = const_cast<kvObject*>(this);
    kvMetaObject* meta = getMeta();
    if (kvClassRegistry::current()->_initialized) {
        if (meta) {
            if (meta->_instanceCount > 0)
                --meta->_instanceCount;
            meta->findAndRemoveInstance(self);
        }
        self->clean();
        self->userRelease();
        self->userDestruct();
        self->destruct();
        self->decommission();
        releaseStorage();
    } else {
        self->userRelease();
        self->userDestruct();
        self->__bootstrapDestruct();
        releaseStorage();
    }
    kvAddToSharedCount(gStatObjectCount, int64_t(-1));
}

void kvObject::releaseStorage() const {
    void* storage = getClassStorage();
    if (getFlagBit())
        kvForgetBlindObject(this);
    kvCoreHeap::release(storage);
}

// Construction.

kvObject* kvObject::constructDerived(void* storage, kvMetaObject* meta) {
    kvObject* object = constructDerivedFromFile(storage, meta);
    if (!object)
        return nullptr;
    object->construct();
    object->internalResetFields();
    object->userConstruct();
    object->userInstantiate(false);
    ++meta->_instanceCount;
    meta->appendInstance(object);
    return object;
}

kvObject* kvObject::constructDerivedFromFile(void* storage, kvMetaObject* meta) {
    if (!meta || !meta->_placementConstruct)
        return nullptr;
    kvObject* object = meta->_placementConstruct(storage);
    object->_word = 1;
    if (meta->_blind)
        kvMarkBlindObject(object, meta);
    object->setPoolIndexFromStorage();
    object->commission();
    return object;
}

void kvObject::finishConstructDerivedFromFile(kvMetaObject* meta) {
    if (meta->_abstractProxy)
        makeConcrete(meta);
    userAllocateFields(false);
    userResetFields(false);
    userInstantiate(true);
    ++meta->_instanceCount;
    meta->appendInstance(this);
}

void kvObject::finishDirectConstruction(kvMetaObject* meta) {
    _word = 1;
    setPoolIndexFromStorage();
    userConstruct();
    userInstantiate(false);
    if (meta)
        ++meta->_instanceCount;
    kvAddToSharedCount(gStatObjectCount, int64_t(1)); // objects are made on loading threads too
}

template <typename Op> void kvObject::forEachOwnField(Op op) const {
    const kvMetaObject* meta = getMeta();
    if (!meta || !meta->_metaFields)
        return;
    const int n = meta->getMetaFieldCount();
    for (int i = ownFieldStart(); i < n; ++i)
        op(meta->getIndexedMetaField(i));
}

void kvObject::commission() {
    const kvMetaObject* meta = getMeta();
    if (!meta || (!meta->hasValidity(kvMetaObject::kInternals) && kvClassRegistry::current() &&
                  kvClassRegistry::current()->_bootstrapping))
        return;
    forEachOwnField([this](kvMetaField* f) { f->commission(this); });
}

void kvObject::construct() {
    forEachOwnField([this](kvMetaField* f) { f->construct(this); });
    userAllocateFields(true);
}

void kvObject::internalResetFields() {
    forEachOwnField([this](kvMetaField* f) {
        if (!f->constructPerformsReset())
            f->reset(this);
    });
    userResetFields(true);
}

void kvObject::resetFields() {
    forEachOwnField([this](kvMetaField* f) { f->reset(this); });
    userResetFields(true);
}

void kvObject::resetField(kvMetaField* field) {
    forEachOwnField([this, field](kvMetaField* f) {
        if (f == field)
            f->reset(this);
    });
}

void kvObject::destruct() {
    userDeallocateFields();
    forEachOwnField([this](kvMetaField* f) { f->destruct(this); });
}

void kvObject::decommission() {
    forEachOwnField([this](kvMetaField* f) { f->decommission(this); });
}

// Memory.

kvMemoryPool* kvObject::getMemoryPool() const {
    const unsigned index = getMemoryPoolIndexBits();
    if (index == kPoolIndexByAddress)
        return kvCoreHeap::containingPool(getClassStorage());
    return kvCoreHeap::poolByIndex(int(index));
}

void* kvObject::getClassStorage() const {
    return const_cast<char*>(reinterpret_cast<const char*>(this)) - storagePrefix(getMeta());
}

void* kvObject::malloc(size_t size) const {
    return kvCoreHeap::allocate(getMemoryPool(), size);
}
void* kvObject::mallocAligned(size_t size, size_t alignment) const {
    return kvCoreHeap::allocateAligned(getMemoryPool(), size, alignment);
}
void* kvObject::calloc(size_t count, size_t size) const {
    if (size && count > SIZE_MAX / size)
        return nullptr;
    return kvCoreHeap::allocateZeroed(getMemoryPool(), count * size);
}
void* kvObject::callocAligned(size_t count, size_t size, size_t alignment) const {
    if (size && count > SIZE_MAX / size)
        return nullptr;
    void* block = mallocAligned(count * size, alignment);
    if (block)
        std::memset(block, 0, count * size);
    return block;
}
void* kvObject::realloc(void* memory, size_t size) const {
    return kvCoreHeap::reallocate(getMemoryPool(), memory, size);
}
void* kvObject::reallocAligned(void* memory, size_t size, size_t alignment) const {
    return kvCoreHeap::reallocateAligned(getMemoryPool(), memory, size, alignment);
}
void kvObject::free(void* memory) const {
    kvCoreHeap::release(memory);
}
char* kvObject::strdup(const char* text) const {
    if (!text)
        return nullptr;
    const size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(malloc(n));
    if (copy)
        std::memcpy(copy, text, n);
    return copy;
}

void* kvObject::operator new(size_t size, size_t prefix, kvMemoryPool* pool) {
    char* block = static_cast<char*>(kvCoreHeap::allocate(pool, size + prefix));
    return block ? block + prefix : nullptr;
}
void* kvObject::operator new(size_t size, size_t prefix) {
    return operator new(size, prefix, nullptr);
}
void kvObject::operator delete(void* p, size_t prefix, kvMemoryPool*) {
    if (p)
        kvCoreHeap::release(static_cast<char*>(p) - prefix);
}
void kvObject::operator delete(void* p, size_t prefix) {
    operator delete(p, prefix, nullptr);
}
void kvObject::operator delete(void* p) {
    kvCoreHeap::release(p);
}

// Field-driven operations.

void kvObject::copy(const kvObject* source, int method) {
    if (method == kShallowCopy)
        copyShallow(source);
    else if (method == kDeepCopy)
        copyDeep(source);
}

void kvObject::copyDeep(const kvObject* source) {
    clean();
    const_cast<kvObject*>(source)->clean();
    forEachOwnField([this, source](kvMetaField* f) { f->copyDeep(this, source); });
    userCopyDeep(source);
}

void kvObject::copyShallow(const kvObject* source) {
    forEachOwnField([this, source](kvMetaField* f) { f->copyShallow(this, source); });
    userCopyShallow(source);
}

bool kvObject::isAlikeDeep(const kvObject* other) const {
    if (!other || getMeta() != other->getMeta())
        return false;
    bool alike = true;
    forEachOwnField([&](kvMetaField* f) {
        if (alike && !f->isAlikeDeep(this, other))
            alike = false;
    });
    return alike && userIsAlikeDeep(other);
}

bool kvObject::isAlikeShallow(const kvObject* other) const {
    if (!other || getMeta() != other->getMeta())
        return false;
    bool alike = true;
    forEachOwnField([&](kvMetaField* f) {
        if (alike && !f->isAlikeShallow(this, other))
            alike = false;
    });
    return alike && userIsAlikeShallow(other);
}

bool kvObject::isAlikeExactly(const kvObject* other) const {
    if (!other || getMeta() != other->getMeta())
        return false;
    bool alike = true;
    forEachOwnField([&](kvMetaField* f) {
        if (alike && !f->isAlikeExactly(this, other))
            alike = false;
    });
    return alike;
}

kvObject* kvObject::createCopy(CopyMethod method) const {
    return createCopyFromMemoryPool(getMemoryPool(), method);
}

kvObject* kvObject::createCopyFromMemoryPool(kvMemoryPool* pool, CopyMethod method) const {
    kvMetaObject* meta = getMeta();
    kvObject* copy = meta ? meta->createInstance(pool) : nullptr;
    if (copy)
        copy->copy(this, method);
    return copy;
}

kvSmartPointer<kvObject> kvObject::createCopyRef(CopyMethod method) const {
    return createCopyRefFromMemoryPool(getMemoryPool(), method);
}

kvSmartPointer<kvObject> kvObject::createCopyRefFromMemoryPool(kvMemoryPool* pool, CopyMethod method) const {
    kvSmartPointer<kvObject> ref;
    ref.adopt(createCopyFromMemoryPool(pool, method));
    return ref;
}

kvSmartPointer<kvObject> kvObject::createCopyRef(const kvObject* object, CopyMethod method) {
    kvSmartPointer<kvObject> ref;
    if (object)
        ref.adopt(object->createCopy(method));
    return ref;
}

int kvObject::traverseFields(kvFieldVisitor visitor, void* userData) {
    FieldPathStep step(gTraversePath, this);
    if (!step.entered())
        return kContinue;
    if (visitor(this, nullptr, userData) == kTerminate)
        return kContinue;
    clean();
    int result = kContinue;
    forEachOwnField([&](kvMetaField* f) {
        if (visitor(this, f, userData) == kTerminate)
            result = kContinue;
        else
            result = f->traverse(this, visitor, userData);
    });
    return result;
}

void kvObject::printFields(int depth, const char* indent) {
    if (!indent)
        indent = "";
    kvCoreOut("%s0x%" PRIxPTR " (type %s)\n", indent, uintptr_t(this), getMetaName());
    kvCoreFlush();
    FieldPathStep step(gPrintPath, this);
    if (depth == 0 || !step.entered())
        return;
    const size_t length = std::strlen(indent);
    char* inner = static_cast<char*>(malloc(4 * length + 8));
    if (!inner)
        return;
    std::snprintf(inner, 4 * length + 8, "\t%s", indent);
    clean();
    kvCoreOut("%s{\n", indent);
    forEachOwnField([&](kvMetaField* f) { f->print(this, depth - 1, inner); });
    kvCoreOut("%s}\n", indent);
    kvCoreFlush();
    free(inner);
}

void kvObject::setFieldByString(const char* fieldName, const char* text) {
    kvMetaObject* meta = getMeta();
    kvMetaField* field = meta && fieldName ? meta->getMetaField(fieldName) : nullptr;
    if (!field)
        return;
    field->setByString(this, text, nullptr);
    // A field's on-change hook keeps values derived from it up to date.
    if (field->_invarianceFunction)
        reinterpret_cast<void (*)(kvObject*)>(field->_invarianceFunction)(this);
}

kvStringRef kvObject::getFieldByString(kvMetaField* field) const {
    return field ? field->getByString(this, nullptr) : kvStringRef();
}

// Scene-file record.

namespace {

// A class written under its write proxy (a base class) stores exactly the
// proxy's fields: the record must match the descriptors of the class it names.
int writtenFieldCount(const kvMetaObject* meta) {
    const int all = meta->getMetaFieldCount();
    if (!meta->_writeProxy)
        return all;
    const kvMetaObject* proxy = meta->_writeProxy();
    if (!proxy || proxy == meta || !meta->isOfType(proxy))
        return all;
    return std::min(all, proxy->getMetaFieldCount());
}

} // namespace

int kvObject::getIoSize() const {
    const kvMetaObject* meta = getMeta();
    if (!meta || !meta->_persistent)
        return 0;
    if (meta->_writeProxy) {
        const kvMetaObject* proxy = meta->_writeProxy();
        if (proxy && !proxy->_persistent)
            return 0;
    }
    int size = 8;
    const int limit = meta->_metaFields ? writtenFieldCount(meta) : 0;
    for (int i = ownFieldStart(); i < limit; ++i)
        size += meta->getIndexedMetaField(i)->getIoSize(this);
    return size;
}

namespace {

void putWord(void* at, uint32_t v, bool swap) {
    if (swap)
        v = __builtin_bswap32(v);
    std::memcpy(at, &v, 4);
}
uint32_t getWord(const void* at, bool swap) {
    uint32_t v;
    std::memcpy(&v, at, 4);
    return swap ? __builtin_bswap32(v) : v;
}

} // namespace

int kvObject::writeToMemory(void* buffer, kvFieldDirectory* directory, __internalObjectList* metaObjects,
                            bool swap) {
    kvMetaObject* meta = getMeta();
    if (!meta || !meta->_persistent)
        return 0;
    preWrite();
    kvMetaObject* written = meta;
    if (meta->_writeProxy && meta->_writeProxy())
        written = meta->_writeProxy();
    const int position = kvMetaObject::appendUniqueMetaObjectToListWithParents(metaObjects, written);
    const int size = getIoSize();
    putWord(buffer, uint32_t(position), swap);
    putWord(static_cast<char*>(buffer) + 4, uint32_t(size), swap);
    char* at = static_cast<char*>(buffer) + 8;
    const int limit = meta->_metaFields ? writtenFieldCount(meta) : 0;
    for (int i = ownFieldStart(); i < limit; ++i)
        if (kvMetaField* f = meta->getIndexedMetaField(i); f->_persistent && !f->_isRunTime)
            at += f->writeToMemory(this, at, directory, swap);
    return size;
}

int kvObject::readFromMemory(void* buffer, kvFieldDirectory* directory, __internalObjectList*, bool swap) {
    return readFromMemory(buffer, directory, nullptr, -1, swap);
}

int kvObject::readFromMemory(void* buffer, kvFieldDirectory* directory, const uint16_t* storedFields,
                             int storedCount, bool swap) {
    kvMetaObject* meta = getMeta();
    if (!meta || !meta->_persistent)
        return 0;
    const uint32_t size = getWord(static_cast<char*>(buffer) + 4, swap);
    const char* at = static_cast<const char*>(buffer) + 8;
    const int fieldCount = meta->getMetaFieldCount();
    int used = 0;
    auto nextStored = [&]() -> int {
        if (storedCount < 0)
            return -1;
        return used < storedCount ? int(storedFields[used]) : fieldCount;
    };
    int stored = nextStored();
    for (int i = ownFieldStart(); i < fieldCount; ++i) {
        kvMetaField* f = meta->getIndexedMetaField(i);
        if (!f->_persistent || f->_isRunTime)
            continue;
        const int number = i - ownFieldStart();
        if (storedCount >= 0 && number < stored) {
            f->construct(this);
            if (!f->constructPerformsReset())
                f->reset(this);
            continue;
        }
        at += f->readFromMemory(this, at, directory, swap);
        if (storedCount >= 0) {
            ++used;
            stored = nextStored();
        }
    }
    postRead();
    return int(size);
}

int kvObject::readFromMemoryVersion3(void* buffer, kvFieldDirectory* directory, __internalObjectList*,
                                     bool swap) {
    kvMetaObject* meta = getMeta();
    if (!meta || !meta->_persistent)
        return 0;
    const uint32_t size = getWord(static_cast<char*>(buffer) + 4, swap);
    const uint32_t stored = getWord(static_cast<char*>(buffer) + 8, swap);
    const char* at = static_cast<const char*>(buffer) + 12;
    kvFieldDirectory* fields = directory;
    uint32_t read = 0;
    forEachOwnField([&](kvMetaField* f) {
        if (read < stored && f->_persistent && !f->_isRunTime) {
            at += f->readFromMemoryVersion3(this, at, fields, swap);
            ++read;
        }
    });
    postRead();
    return int(size);
}

// Type and name.

bool kvObject::isOfType(const kvMetaObject* meta) const {
    for (const kvMetaObject* m = getMeta(); m; m = m->_parent)
        if (m == meta)
            return true;
    return false;
}

const char* kvObject::getMetaName() const {
    const kvMetaObject* meta = getMeta();
    if (!coreInitialized() || !meta)
        return kvClassRegistry::current() ? kvClassRegistry::current()->getDummyMetaObject()->getName()
                                          : "<uninitialized>";
    return meta->getName();
}

// Reference tracing.

void kvObject::_setObjectTrigger(int trigger, const kvObject* object, int count) {
    if (trigger != 0 && trigger != 1)
        return;
    _triggerObjects[trigger] = object;
    gTriggerCounts[trigger] = count;
}

namespace {
int track(const kvObject* object, const char* what, kvObject::TrackHook hook) {
    for (int t = 0; t < 2; ++t) {
        const int count = gTriggerCounts[t];
        if (kvObject::_triggerObjects[t] == object &&
            (count == -1 || uint32_t(count) == object->getRefCount())) {
            kvCoreOut("%s %s (address 0x%08" PRIxPTR " ref %d)\n", what, object->getMetaName(),
                      uintptr_t(object), int(object->getRefCount()));
            kvCoreFlush();
            return hook ? hook(object) : 0;
        }
    }
    return 0;
}
} // namespace

int kvObject::_refTrack(const kvObject* object) {
    return track(object, "ref() called on", _refTrackHook);
}
int kvObject::_releaseTrack(const kvObject* object) {
    return track(object, "release() called on", _releaseTrackHook);
}

// Generated statics of the root class.

kvObject* kvObject::_instantiateFromPool(kvMemoryPool* pool) {
    arkRegister();
    return kvCreateFromMeta(_Meta, pool);
}
kvObject* kvObject::_instantiate(kvMemoryPool* pool) {
    return _instantiateFromPool(pool);
}
kvMetaObject* kvObject::getClassTypeLazy() {
    return kvLazyMeta(&_Meta);
}
kvMetaObject* kvObject::getClassTypeSafe() {
    return getClassMetaSafe();
}
kvMetaObject* kvObject::getClassMetaSafe() {
    if (!kvMetaIsComplete(_Meta))
        arkRegister();
    return _Meta;
}
void kvObject::arkRegister() {
    kvArkRegister(&kvObject::arkRegisterInternal);
}
__internalFunctionList* kvObject::emptyArkRegisterInternal() {
    return __internalFunctionList::create();
}
void* kvObject::retrieveVTablePointer() {
    return kvRetrieveVTable<kvObject>();
}
kvObject* kvObject::placementConstruct(void* at) {
    return new (at) kvObject();
}

__internalFunctionList* kvObject::arkRegisterInternal() {
    static const kvClassRegistration registration{false,
                                                  &kvObject::_Meta,
                                                  &kvObject::emptyArkRegisterInternal,
                                                  &kvObject::emptyGetClassMetaSafe,
                                                  &kvObject::getClassMetaSafe,
                                                  "kvObject",
                                                  sizeof(kvObject),
                                                  &kvObject::retrieveVTablePointer,
                                                  &kvObject::placementConstruct,
                                                  &kvObject::arkRegisterInitialize,
                                                  nullptr,
                                                  nullptr};
    return kvArkRegister(registration);
}

// Free functions.

void kvSmartPointerAssign(kvObject*& slot, kvObject* value) {
    if (value)
        value->incrementRefCount();
    if (slot)
        slot->decrementRefCount();
    slot = value;
}

void kvSmartPointerAssignNoRef(kvObject*& slot, kvObject* value) {
    if (slot)
        slot->decrementRefCount();
    slot = value;
}

void kvInstantiateRefDeprecated() {}

} // namespace Zuz::Core
