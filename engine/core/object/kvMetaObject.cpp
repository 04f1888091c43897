#include "engine/core/object/kvMetaObject.h"

#include <atomic>
#include <cstring>

#include "engine/core/base/kvSingleThread.h"
#include "engine/core/object/kvClassRegistry.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvInternalFunctionList.h"
#include "engine/core/object/kvInternalObjectList.h"
#include "engine/core/object/kvMetaField.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/core/object/kvStringMetaField.h"

namespace Zuz::Core {

int64_t gStatArkRegisteredObjectCount = 0;
int64_t gStatMetaFieldCount = 0;

KV_IMPLEMENT_CLASS(kvMetaObject, kvObject)

// kvObject's two fields share the count word.
void kvObject::arkRegisterInitialize() {
    const char* names[2] = {"_refCount", "_memPoolIndex"};
    kvMetaField** handles[2] = {&kvObject::k_refCount, &kvObject::k_memPoolIndex};
    for (int i = 0; i < 2; ++i) {
        kvUnsignedIntMetaField* field = kvMetaField::make<kvUnsignedIntMetaField>();
        if (!field)
            return;
        field->setBasicProperties(names[i], handles[i], int(kvObject::countWordOffset()), kvObject::_Meta);
        field->_persistent = false;
        field->_resetMethod = kvMetaField::kResetByNoReset;
        kvObject::_Meta->validateAndAppendMetaField(field);
        field->release();
    }
}

namespace {

// Transient reference fields of a meta object hold no counts of their own:
// the meta object manages its lists itself.
kvObjectRefMetaField* plainRef(kvObjectRefMetaField* field) {
    field->_refCounted = false;
    field->_persistent = false;
    field->_shallowCopyMethod = kvMetaField::kCopyByReference;
    field->_deepCopyMethod = kvMetaField::kCopyByReference;
    field->_resetMethod = kvMetaField::kResetByNoReset;
    return field;
}

template <class F> F* transient(F* field) {
    field->_persistent = false;
    return field;
}

} // namespace

KV_FIELDS(kvMetaObject)
transient(KV_FIELD(_id, kvIntMetaField))->setDefault(-1);
transient(KV_FIELD(_index, kvIntMetaField))->setDefault(-1);
KV_FIELD(_majorVersion, kvIntMetaField)->setDefault(1);
KV_FIELD(_minorVersion, kvIntMetaField);
KV_FIELD(_volatile, kvBoolMetaField);
KV_FIELD(_persistent, kvBoolMetaField)->setDefault(true);
KV_FIELD(_abstractState, kvBoolMetaField);
KV_FIELD(_name, kvStringMetaField);
transient(KV_FIELD(_runTimeSize, kvIntMetaField))->setDefault(-1);
transient(KV_FIELD(_validity, kvIntMetaField));
plainRef(KV_OBJECT_FIELD(_metaFields, __internalObjectList));
transient(KV_FIELD(_instanceCount, kvUnsignedIntMetaField));
plainRef(KV_OBJECT_FIELD(_instances, __internalNonRefCountedObjectList));
plainRef(KV_OBJECT_FIELD(_children, __internalNonRefCountedObjectList));
plainRef(KV_OBJECT_FIELD(_parent, kvMetaObject));
transient(KV_FIELD(_abstractProxy, kvRawRefMetaField));
transient(KV_FIELD(_writeProxy, kvRawRefMetaField));
plainRef(KV_OBJECT_FIELD(_templateObject, kvObject));
transient(KV_FIELD(_sizeofSize, kvIntMetaField))->setDefault(-1);
transient(KV_FIELD(_setupFunction, kvRawRefMetaField));
transient(KV_FIELD(_cleanupFunction, kvRawRefMetaField));
transient(KV_FIELD(_getMetaObjectFunction, kvRawRefMetaField));
transient(KV_FIELD(_requiredAlignment, kvUnsignedShortMetaField))->setDefault(uint16_t(4));
transient(KV_FIELD(_vTablePointer, kvRawRefMetaField));
KV_FIELD(_poolName, kvStringMetaField);
KV_FIELDS_END

kvMetaObject::kvMetaObject(bool bootstrap) : kvObject(bootstrap) {
    _metaFields =
        __internalNonRefCountedObjectList::makeDirect<__internalObjectList>(kvMetaField::metaDataPool());
}

kvMetaObject* kvMetaObject::makeEmpty() {
    void* at = kvCoreHeap::allocate(kvMetaField::metaDataPool(), sizeof(kvMetaObject));
    if (!at)
        return nullptr;
    kvMetaObject* meta = new (at) kvMetaObject(true);
    meta->finishDirectConstruction(kvMetaObject::_Meta);
    return meta;
}

void kvMetaObject::userDestruct() {
    kvClassRegistry::forgetMetaObject(this);
    if (_metaSlot && *_metaSlot == this)
        *_metaSlot = nullptr;
    _metaSlot = nullptr;
    if (_metaFields)
        _metaFields->release();
    if (_children)
        _children->release();
    if (_instances)
        _instances->release();
    _metaFields = nullptr;
    _children = _instances = nullptr;
}

void kvMetaObject::__bootstrapDestruct() {
    _name = kvStringRef();
    _poolName = kvStringRef();
}

kvObject* kvMetaObject::createCopy(CopyMethod) const {
    kvMetaObject* copy = makeEmpty();
    return copy;
}

kvMetaObject* kvMetaObject::_instantiate(kvMetaObject* parent, kvMemoryPool*) {
    kvMetaObject* meta = makeEmpty();
    if (meta)
        meta->initParentInfo(parent);
    return meta;
}

// Registration.

kvMetaObject* kvLazyMeta(kvMetaObject** slot) {
    if (!*slot) {
        *slot = kvMetaObject::makeEmpty();
        if (*slot) {
            (*slot)->_metaSlot = slot;
            kvClassRegistry::rememberMetaObject(*slot);
        }
    }
    return *slot;
}

bool kvMetaIsComplete(const kvMetaObject* meta) {
    return meta && meta->hasValidity(kvMetaObject::kInternals);
}

kvObject* kvCreateFromMeta(kvMetaObject* meta, kvMemoryPool* pool) {
    return meta ? meta->createInstance(pool) : nullptr;
}

__internalFunctionList* kvArkRegister(const kvClassRegistration& r) {
    kvMetaObject* meta = kvLazyMeta(r.meta);
    if (!meta)
        return nullptr;
    if (meta->_validity & kvMetaObject::kBusy)
        return nullptr;
    meta->_validity |= kvMetaObject::kBusy;
    if (meta->_validity & kvMetaObject::kInternals) {
        meta->_validity &= ~kvMetaObject::kBusy;
        return nullptr;
    }
    __internalFunctionList* list = nullptr;
    bool firstPass = false;
    if (!(meta->_validity & kvMetaObject::kFields)) {
        ++gStatArkRegisteredObjectCount;
        firstPass = true;
        if (!(meta->_validity & kvMetaObject::kInheritance)) {
            list = r.parentRegister();
            meta->initParentInfo(r.parentGetter());
            meta->_validity |= kvMetaObject::kInheritance;
        }
        if (!list)
            list = __internalFunctionList::create();
        meta->setName(r.name);
        meta->_sizeofSize = int(r.size);
        meta->_abstractState = r.abstract;
        meta->_getMetaObjectFunction = r.getMetaSafe;
        meta->_placementConstruct = r.abstract ? nullptr : r.placementConstruct;
        if (!r.abstract)
            meta->_vTablePointer = r.retrieveVTable();
        if (r.initialize) {
            __internalFunctionList* outer = kvFieldDeclarer::_pendingDeferred;
            kvFieldDeclarer::_pendingDeferred = list;
            r.initialize();
            kvFieldDeclarer::_pendingDeferred = outer;
        }
        meta->_validity |= kvMetaObject::kFields;
        const bool listed = kvClassRegistry::current() && kvClassRegistry::current()->isRegistered(meta);
        meta->appendToArkCore();
        if (!listed && kvClassRegistry::current() && kvClassRegistry::current()->isRegistered(meta))
            meta->decrementRefCount();
    }
    meta->validate();
    if (meta->_setupFunction)
        meta->_setupFunction(meta);
    if (!list)
        list = __internalFunctionList::create();
    if (r.metaValidate)
        list->append(r.metaValidate);
    if (firstPass && r.userRegister)
        list->append(r.userRegister);
    meta->_validity |= kvMetaObject::kInternals;
    meta->_validity &= ~kvMetaObject::kBusy;
    return list;
}

namespace {
std::atomic<kvLibraryStartHook> gLibraryStart{nullptr};
} // namespace

void kvSetLibraryStartHook(kvLibraryStartHook hook) {
    gLibraryStart = hook;
}

void kvArkRegister(__internalFunctionList* (*registerInternal)()) {
    if (const kvLibraryStartHook start = gLibraryStart.load())
        start();
    __internalFunctionList* list = registerInternal();
    if (!list)
        return;
    list->runAll();
    __internalFunctionList::destroy(list);
}

// Creation.

namespace {

// The class an instance is made of: an abstract class names the concrete class made in its place,
// which may name another in turn.
kvMetaObject* concreteClassOf(kvMetaObject* meta) {
    while (meta->_abstractProxy) {
        kvMetaObject* next = meta->_abstractProxy();
        if (!next || next == meta)
            break;
        meta = next;
    }
    return meta;
}

} // namespace

kvObject* kvMetaObject::createInstance(kvMemoryPool* pool) {
    kvMetaObject* meta = concreteClassOf(this);
    if (meta->_abstractState || !meta->_placementConstruct || meta->_sizeofSize < 0)
        return nullptr;
    if (!pool) {
        if (meta->_poolName.get() && meta->_poolName.get()[0])
            pool = kvCoreHeap::poolByName(meta->_poolName.get());
        if (!pool)
            pool = kvCoreHeap::currentPool();
    }
    const int prefix = meta->_runTimeSize > 0 ? meta->_runTimeSize : 0;
    char* block = static_cast<char*>(kvCoreHeap::allocate(pool, size_t(meta->_sizeofSize) + size_t(prefix)));
    if (!block)
        return nullptr;
    kvObject* object = kvObject::constructDerived(block + prefix, meta);
    if (!object) {
        kvCoreHeap::release(block);
        return nullptr;
    }
    kvAddToSharedCount(gStatObjectCount, int64_t(1)); // objects are made on loading threads too
    return object;
}

kvObject* kvMetaObject::createInstance(const char* name) {
    kvMetaObject* meta = findType(name);
    return meta ? meta->createInstance() : nullptr;
}

kvObject* kvMetaObject::createInstanceByGlobalIndex(int index) {
    kvMetaObject* meta = getType(index);
    return meta ? meta->createInstance() : nullptr;
}

kvObject* kvMetaObject::createInstance(int derivedIndex, kvMemoryPool* pool) {
    kvMetaObject* meta = getDerivedType(derivedIndex);
    return meta ? meta->createInstance(pool) : nullptr;
}

namespace {

kvSmartPointer<kvObject> adopted(kvObject* object) {
    kvSmartPointer<kvObject> ref;
    ref.adopt(object);
    return ref;
}

} // namespace

kvSmartPointer<kvObject> kvMetaObject::createInstanceRef(kvMemoryPool* pool) {
    return adopted(createInstance(pool));
}

kvSmartPointer<kvObject> kvMetaObject::createInstanceRef(const char* name) {
    return adopted(createInstance(name));
}

kvSmartPointer<kvObject> kvMetaObject::createInstanceRefByGlobalIndex(int index) {
    return adopted(createInstanceByGlobalIndex(index));
}

kvSmartPointer<kvObject> kvMetaObject::createInstanceRefTracked(kvMemoryPool* pool, unsigned scopeFlags,
                                                                const char* text1, const char* text2,
                                                                const char* text3, int line, int depth) {
    return adopted(createInstanceTracked(pool, scopeFlags, text1, text2, text3, line, depth + 1));
}

kvSmartPointer<kvObject> kvMetaObject::createInstanceRefByGlobalIndexTracked(int index, unsigned scopeFlags,
                                                                             const char* text1,
                                                                             const char* text2,
                                                                             const char* text3, int line,
                                                                             int depth) {
    return adopted(
        createInstanceByGlobalIndexTracked(index, scopeFlags, text1, text2, text3, line, depth + 1));
}

// Scene files name a class by its write proxy (an abstract class), so reading follows the abstract
// class to the concrete one just as creating does.
kvObject* kvMetaObject::createPersistentInstance(kvMemoryPool* pool) {
    kvMetaObject* meta = concreteClassOf(this);
    if (!meta->hasValidity(kInternals) || meta->_abstractState || !meta->_placementConstruct ||
        meta->_sizeofSize < 0)
        return nullptr;
    if (!pool)
        pool = kvCoreHeap::currentPool();
    const int prefix = meta->_runTimeSize > 0 ? meta->_runTimeSize : 0;
    char* block = static_cast<char*>(kvCoreHeap::allocate(pool, size_t(meta->_sizeofSize) + size_t(prefix)));
    if (!block)
        return nullptr;
    kvObject* object = kvObject::constructDerivedFromFile(block + prefix, meta);
    kvAddToSharedCount(gStatObjectCount, int64_t(1)); // objects are made on loading threads too
    return object;
}

// Class tree.

bool kvMetaObject::isOfType(const kvMetaObject* meta) const {
    for (const kvMetaObject* m = this; m; m = m->_parent)
        if (m == meta)
            return true;
    return false;
}

void kvMetaObject::initParentInfo(kvMetaObject* parent) {
    if (!parent)
        return;
    parent->appendChild(this);
    _parent = parent;
    _vTablePointer = parent->_vTablePointer;
    _requiredAlignment = parent->_requiredAlignment;
    _runTimeSize = parent->_runTimeSize;
    _sizeofSize = parent->_sizeofSize;
    const int n = parent->getMetaFieldCount();
    _metaFields->setCapacity(_metaFields->getCount() + n);
    for (int i = 0; i < n; ++i)
        appendMetaField(parent->getIndexedMetaField(i));
}

void kvMetaObject::appendChild(kvMetaObject* child) {
    if (!_children)
        _children = __internalNonRefCountedObjectList::makeDirect<__internalNonRefCountedObjectList>(
            kvMetaField::metaDataPool());
    if (_children)
        _children->append(child);
}

int kvMetaObject::getChildCount() const {
    return _children ? _children->getCount() : 0;
}

kvMetaObject* kvMetaObject::getChild(int index) const {
    if (!_children || index < 0 || index >= _children->getCount())
        return nullptr;
    return static_cast<kvMetaObject*>(_children->get(index));
}

kvMetaObject* kvMetaObject::getChild(const char* name) const {
    if (!_children || !name)
        return nullptr;
    for (int i = 0; i < _children->getCount(); ++i) {
        kvMetaObject* child = static_cast<kvMetaObject*>(_children->get(i));
        if (child->_name.get() && std::strcmp(child->_name.get(), name) == 0)
            return child;
    }
    return nullptr;
}

int kvMetaObject::getDerivedTypeCount() const {
    int n = 1;
    for (int i = 0; i < getChildCount(); ++i)
        n += getChild(i)->getDerivedTypeCount();
    return n;
}

kvMetaObject* kvMetaObject::getDerivedType(int index) {
    if (index < 0)
        return nullptr;
    if (index == 0)
        return this;
    --index;
    for (int i = 0; i < getChildCount(); ++i) {
        kvMetaObject* child = getChild(i);
        const int n = child->getDerivedTypeCount();
        if (index < n)
            return child->getDerivedType(index);
        index -= n;
    }
    return nullptr;
}

// Registry.

int kvMetaObject::getTypeCount() {
    return kvClassRegistry::current() ? kvClassRegistry::current()->getNumObjectMetas() : -1;
}
kvMetaObject* kvMetaObject::getType(int index) {
    return kvClassRegistry::current() ? kvClassRegistry::current()->getObjectMeta(index) : nullptr;
}
kvMetaObject* kvMetaObject::findType(const char* name) {
    return kvClassRegistry::current() ? kvClassRegistry::current()->getObjectMeta(name) : nullptr;
}

void kvMetaObject::appendToArkCore() {
    if (!kvClassRegistry::current() || !kvClassRegistry::current()->_registry)
        return;
    const int at = kvClassRegistry::current()->_registry->find(this);
    if (at >= 0) {
        _index = at;
        return;
    }
    _index = kvClassRegistry::current()->_registry->getCount();
    kvClassRegistry::current()->addObjectMeta(this);
}

int kvMetaObject::appendUniqueMetaObjectToListWithParents(__internalObjectList* list, kvMetaObject* meta) {
    if (!list)
        return -1;
    if (!meta)
        return list->getCount() - 1;
    const int found = list->find(meta);
    if (found >= 0)
        return found;
    const int at = list->getCount();
    list->insert(at, meta);
    for (kvMetaObject* p = meta->_parent; p; p = p->_parent) {
        if (list->find(p) >= 0)
            break;
        list->insert(at, p);
    }
    return list->getCount() - 1;
}

// Fields.

void kvMetaObject::appendMetaField(kvMetaField* field) {
    _metaFields->append(field);
    ++gStatMetaFieldCount;
}

void kvMetaObject::validateAndAppendMetaField(kvMetaField* field) {
    field->validate();
    appendMetaField(field);
}

void kvMetaObject::validateAndSetMetaField(int index, kvMetaField* field) {
    if (index < 0 || index >= getMetaFieldCount())
        return;
    field->validate();
    _metaFields->set(index, field);
}

int kvMetaObject::getMetaFieldCount() const {
    return _metaFields ? _metaFields->getCount() : 0;
}

kvMetaField* kvMetaObject::getIndexedMetaField(int index) const {
    return static_cast<kvMetaField*>(_metaFields->get(index));
}

kvMetaField* kvMetaObject::getMetaField(const char* name) const {
    if (!name)
        return nullptr;
    for (int i = 0; i < getMetaFieldCount(); ++i) {
        kvMetaField* f = getIndexedMetaField(i);
        if (std::strcmp(f->getFieldName(), name) == 0)
            return f;
    }
    return nullptr;
}

int kvMetaObject::getRegularFieldCount() const {
    int n = 0;
    for (int i = 0; i < getMetaFieldCount(); ++i)
        if (!getIndexedMetaField(i)->_isRunTime)
            ++n;
    return n;
}

void kvMetaObject::appendRunTimeField(kvMetaField* field) {
    if (!field)
        return;
    _validity &= ~kInternals;
    field->_parentMetaObject = this;
    field->_isRunTime = true;
    field->validate();
    const int position = getMetaFieldCount();
    appendMetaField(field);
    for (int i = 1;; ++i) {
        kvMetaObject* derived = getDerivedType(i);
        if (!derived)
            break;
        derived->_validity &= ~kInternals;
        ++gStatMetaFieldCount;
        derived->_metaFields->insert(
            position <= derived->getMetaFieldCount() ? position : derived->getMetaFieldCount(), field);
    }
}

void kvMetaObject::appendRunTimeFieldAndValidate(kvMetaField* field) {
    appendRunTimeField(field);
    validateWithChildren();
}

namespace {
int alignDown(int value, int alignment) {
    if (alignment <= 1)
        return value;
    // Toward minus infinity: offsets in front of the object are negative.
    int r = value % alignment;
    if (r < 0)
        r += alignment;
    return value - r;
}
} // namespace

void kvMetaObject::validate() {
    int a = 4, b = 4, c = 0, r = 0;
    const int n = getMetaFieldCount();
    const int parentCount = _parent ? _parent->getMetaFieldCount() : 0;
    for (int i = 0; i < n; ++i) {
        kvMetaField* f = getIndexedMetaField(i);
        const int d = f->computeRequiredAlignment();
        if (d > a)
            a = d;
        if (f->_isRunTime) {
            ++r;
            c = alignDown(c - int(f->_size), d);
            f->_offset = c;
        } else {
            if (!_parent || i >= parentCount || _parent->getIndexedMetaField(i) != f) {
                f->_parentMetaObject = this;
                f->_internalIndex = int16_t(i - r);
            }
            if (d > b)
                b = d;
        }
    }
    _requiredAlignment = uint16_t(a);
    if (_sizeofSize != -1)
        _runTimeSize = -alignDown(c, b);
    _validity |= kInternals;
    if (kvClassRegistry::current())
        kvClassRegistry::current()->callClassRegistrationFunctions(this);
}

void kvMetaObject::validateWithChildren() {
    for (int i = 0;; ++i) {
        kvMetaObject* m = getDerivedType(i);
        if (!m)
            break;
        m->validate();
    }
}

// Instances.

void kvMetaObject::keepInstanceList() {
    if (!_instances)
        _instances = __internalNonRefCountedObjectList::makeDirect<__internalNonRefCountedObjectList>(
            kvMetaField::metaDataPool());
}

void kvMetaObject::appendInstance(kvObject* object) {
    if (_instances)
        _instances->append(object);
}

void kvMetaObject::findAndRemoveInstance(kvObject* object) {
    if (_instances)
        _instances->remove(object);
}

int kvMetaObject::getInstanceCount(bool recursive) const {
    int n = int(_instanceCount);
    if (recursive)
        for (int i = 0; i < getChildCount(); ++i)
            n += getChild(i)->getInstanceCount(true);
    return n;
}

kvObject* kvMetaObject::getInstance(int index, bool recursive) const {
    if (!_instances || index < 0)
        return nullptr;
    if (index < _instances->getCount())
        return _instances->get(index);
    if (!recursive)
        return nullptr;
    index -= _instances->getCount();
    for (int i = 0; i < getChildCount(); ++i) {
        const kvMetaObject* child = getChild(i);
        const int n = child->getInstanceCount(true);
        if (index < n)
            return child->getInstance(index, true);
        index -= n;
    }
    return nullptr;
}

kvObject* kvMetaObject::getInstance(kvMetaField* stringField, const char* value, bool recursive) const {
    if (!_instances)
        return nullptr;
    kvObject* found = _instances->searchMetas(stringField, value);
    if (found || !recursive)
        return found;
    for (int i = 0; i < getChildCount() && !found; ++i)
        found = getChild(i)->getInstance(stringField, value, true);
    return found;
}

void kvMetaObject::updateVTable(kvObject* object) const {
    if (!object || _abstractState || !_vTablePointer)
        return;
    std::memcpy(static_cast<void*>(object), &_vTablePointer, sizeof _vTablePointer);
}

void kvMetaObject::forceWriteAbstract() {
    for (int i = 0; i < getTypeCount(); ++i) {
        kvMetaObject* m = getType(i);
        if (m && m->_abstractProxy && m->_writeProxy) {
            kvMetaObject* concrete = m->_abstractProxy();
            if (concrete)
                concrete->_writeProxy = m->_getMetaObjectFunction;
        }
    }
}

void kvMetaObject::forceWriteConcrete() {
    for (int i = 0; i < getTypeCount(); ++i)
        if (kvMetaObject* m = getType(i))
            m->_writeProxy = nullptr;
}

void kvMetaObject::registerClassDestructor(void (*fn)()) {
    if (kvClassRegistry::current())
        kvClassRegistry::current()->registerClassDestructor(fn);
}

void kvMetaObject::registerClassRegistrationCallback(void (*fn)(kvMetaObject*)) {
    if (kvClassRegistry::current())
        kvClassRegistry::current()->registerClassRegistrationCallback(fn);
}

} // namespace Zuz::Core
