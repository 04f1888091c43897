#include "engine/core/object/kvClassRegistry.h"

#include <sched.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/object/kvInternalFunctionList.h"
#include "engine/core/object/kvInternalObjectList.h"
#include "engine/core/object/kvMemoryRefMetaField.h"
#include "engine/core/object/kvMetaEnum.h"
#include "engine/core/object/kvMetaField.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvRefMetaField.h"

namespace Zuz::Core {

kvClassRegistry* kvClassRegistry::_current = nullptr;
kvReferenceCountLock* kvClassRegistry::_refCountCriticalSection = nullptr;

void kvReferenceCountLock::lockContended() {
    for (;;) {
        for (int spin = 0; spin < 64; ++spin) {
            if (_held.load(std::memory_order_relaxed) == 0 &&
                _held.exchange(1, std::memory_order_acquire) == 0)
                return;
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
        sched_yield();
    }
}

namespace {

constexpr int kMaxServices = 16;
kvCoreServiceHooks gServices[kMaxServices];
int gServiceCount = 0;

} // namespace

void kvAddCoreService(kvCoreServiceHooks hooks) {
    if (gServiceCount < kMaxServices)
        gServices[gServiceCount++] = hooks;
}

void kvStartCoreServices() {
    for (int i = 0; i < gServiceCount; ++i)
        if (gServices[i].start)
            gServices[i].start();
}

void kvStopCoreServices() {
    for (int i = gServiceCount - 1; i >= 0; --i)
        if (gServices[i].stop)
            gServices[i].stop();
}

bool kvClassRegistry::open() {
    if (!_refCountCriticalSection) {
        _refCountCriticalSection = new kvReferenceCountLock;
    }
    _registry = __internalNonRefCountedObjectList::makeDirect<__internalObjectList>();
    if (_registry)
        _registry->setCapacity(1024);
    _metaEnums = __internalNonRefCountedObjectList::makeDirect<__internalObjectList>();
    _classDestructors = __internalFunctionList::create();
    _registrationCallbacks = __internalFunctionList::create();
    return _registry && _metaEnums && _classDestructors && _registrationCallbacks;
}

void kvClassRegistry::callClassDestructors() {
    _shuttingDown = true;
    if (_classDestructors)
        for (int i = _classDestructors->getCount() - 1; i >= 0; --i)
            _classDestructors->get(i)();
    _shuttingDown = false;
}

void kvClassRegistry::close() {
    if (_metaEnums)
        _metaEnums->release();
    _metaEnums = nullptr;
    // Everything of the registry goes by the bootstrap path from here on.
    __internalFunctionList::destroy(_classDestructors);
    __internalFunctionList::destroy(_registrationCallbacks);
    _classDestructors = _registrationCallbacks = nullptr;
    _initialized = false;
    if (kvMetaField::_MetaFieldList)
        kvMetaField::_MetaFieldList->release();
    kvMetaField::_MetaFieldList = nullptr;
    clearStaticSlots();
    releaseUnregisteredMetaObjects();
    if (_registry) {
        // The meta object of meta objects goes last: the others still name it.
        kvMetaObject* metaOfMetas = kvMetaObject::_Meta;
        if (metaOfMetas)
            metaOfMetas->incrementRefCount();
        _registry->release();
        _registry = nullptr;
        if (metaOfMetas)
            metaOfMetas->decrementRefCount();
    }
    if (_dummyMeta)
        _dummyMeta->decrementRefCount();
    _dummyMeta = nullptr;
}

void kvClassRegistry::releaseReferenceLock() {
    if (!_refCountCriticalSection)
        return;
    delete _refCountCriticalSection;
    _refCountCriticalSection = nullptr;
}

bool kvClassRegistry::isRegistered(const kvMetaObject* meta) const {
    return _registry && meta && _registry->find(meta) >= 0;
}

void kvClassRegistry::addObjectMeta(kvMetaObject* meta) {
    if (_registry)
        _registry->append(meta);
}

kvMetaObject* kvClassRegistry::getObjectMeta(int index) const {
    if (!_initialized || !_registry || index < 0 || index >= _registry->getCount())
        return nullptr;
    return static_cast<kvMetaObject*>(_registry->get(index));
}

kvMetaObject* kvClassRegistry::getObjectMeta(const char* name) const {
    if (!_initialized || !_registry || !name)
        return nullptr;
    for (int i = 0; i < _registry->getCount(); ++i) {
        kvMetaObject* meta = static_cast<kvMetaObject*>(_registry->get(i));
        if (meta && meta->_name.get() && std::strcmp(meta->_name.get(), name) == 0)
            return meta;
    }
    return nullptr;
}

int kvClassRegistry::getNumObjectMetas() const {
    return _initialized && _registry ? _registry->getCount() : -1;
}

void kvClassRegistry::registerMetaEnum(kvMetaEnum* metaEnum) {
    if (_metaEnums && metaEnum)
        _metaEnums->append(metaEnum);
}

void kvClassRegistry::registerClassDestructor(void (*fn)()) {
    if (_classDestructors && fn)
        _classDestructors->append(fn);
}

void kvClassRegistry::registerClassRegistrationCallback(void (*fn)(kvMetaObject*)) {
    if (!fn || !_registrationCallbacks)
        return;
    for (int i = 0; _registry && i < _registry->getCount(); ++i)
        fn(static_cast<kvMetaObject*>(_registry->get(i)));
    _registrationCallbacks->append(reinterpret_cast<void (*)()>(fn));
}

void kvClassRegistry::callClassRegistrationFunctions(kvMetaObject* meta) {
    if (!_registrationCallbacks)
        return;
    for (int i = 0; i < _registrationCallbacks->getCount(); ++i)
        reinterpret_cast<void (*)(kvMetaObject*)>(_registrationCallbacks->get(i))(meta);
}

kvMetaObject* kvClassRegistry::getDummyMetaObject() {
    if (!_dummyMeta) {
        _dummyMeta = kvMetaObject::makeEmpty();
        if (_dummyMeta)
            _dummyMeta->setName("<uninitialized>");
    }
    return _dummyMeta;
}

void kvClassRegistry::rememberStaticSlot(void** slot) {
    kvClassRegistry* core = _current;
    if (!core || !slot)
        return;
    for (int i = 0; i < core->_slotCount; ++i)
        if (core->_slots[i] == slot)
            return;
    if (core->_slotCount == core->_slotCapacity) {
        const int grown = core->_slotCapacity ? core->_slotCapacity + core->_slotCapacity / 2 : 64;
        void** slots = static_cast<void**>(std::realloc(core->_slots, sizeof(void*) * size_t(grown)));
        if (!slots)
            return;
        core->_slots = slots;
        core->_slotCapacity = grown;
    }
    core->_slots[core->_slotCount++] = slot;
}

void kvClassRegistry::cutRegistry(int classCount, int fieldKindCount) {
    if (!_registry)
        return;
    const int first = classCount > 0 ? classCount : 0;
    const int firstKind = fieldKindCount > 0 ? fieldKindCount : 0;
    const int count = _registry->getCount();
    __internalObjectList* kinds = kvMetaField::_MetaFieldList;
    const int kindCount = kinds ? kinds->getCount() : 0;
    std::vector<char> keep(size_t(count > first ? count - first : 0), 0);
    auto lateIndex = [&](const kvMetaObject* meta) {
        const int at = meta ? _registry->find(meta) : -1;
        return at >= first ? at - first : -1;
    };
    auto ownsGeneric = [&](const kvMetaObject* meta) {
        for (int k = firstKind; k < kindCount; ++k)
            if (kinds->get(k) && kinds->get(k)->getMeta() == meta)
                return true;
        return false;
    };

    // A class with objects of its own (its field kind's generic descriptor
    // aside) stays, and so does every class it leans on: its parent, the
    // classes its reference fields name and the kinds of its fields and of
    // their elements, which are held without counts.
    for (int i = first; i < count; ++i) {
        const kvMetaObject* meta = static_cast<kvMetaObject*>(_registry->get(i));
        if (meta && int64_t(meta->_instanceCount) - (ownsGeneric(meta) ? 1 : 0) > 0)
            keep[size_t(i - first)] = 1;
    }
    for (bool grown = true; grown;) {
        grown = false;
        auto mark = [&](const kvMetaObject* meta) {
            const int at = lateIndex(meta);
            if (at >= 0 && !keep[size_t(at)]) {
                keep[size_t(at)] = 1;
                grown = true;
            }
        };
        for (int i = first; i < count; ++i) {
            if (!keep[size_t(i - first)])
                continue;
            const kvMetaObject* meta = static_cast<kvMetaObject*>(_registry->get(i));
            mark(meta->_parent);
            for (int f = 0; f < meta->getMetaFieldCount(); ++f) {
                kvMetaField* field = meta->getIndexedMetaField(f);
                if (!field)
                    continue;
                mark(field->getMeta());
                if (auto* ref = dynamic_cast<kvObjectRefMetaField*>(field))
                    mark(ref->_metaObject);
                if (auto* block = dynamic_cast<kvMemoryRefMetaField*>(field); block && block->_memType)
                    mark(block->_memType->getMeta());
            }
        }
    }

    if (kinds) {
        for (int k = kindCount - 1; k >= firstKind; --k) {
            kvObject* generic = kinds->get(k);
            const int at = generic ? lateIndex(generic->getMeta()) : -1;
            if (generic && (at < 0 || keep[size_t(at)]))
                continue;
            forgetStaticSlotsOf(generic);
            kinds->remove(k);
        }
        for (int k = firstKind; k < kinds->getCount(); ++k)
            static_cast<kvMetaField*>(kinds->get(k))->_internalIndex = int16_t(k);
    }

    for (int i = count - 1; i >= first; --i) {
        if (keep[size_t(i - first)])
            continue;
        kvMetaObject* meta = static_cast<kvMetaObject*>(_registry->get(i));
        if (!meta)
            continue;
        // The class's own field handles and its meta slot must not outlive it.
        for (int f = 0; f < meta->getMetaFieldCount(); ++f) {
            kvMetaField* field = meta->getIndexedMetaField(f);
            if (field && field->_parentMetaObject == meta && field->_externalEnumStorage &&
                *field->_externalEnumStorage == field)
                *field->_externalEnumStorage = nullptr;
        }
        if (meta->_metaSlot && *meta->_metaSlot == meta)
            *meta->_metaSlot = nullptr;
        if (meta->_parent && meta->_parent->_children)
            meta->_parent->_children->remove(meta);
        meta->_parent = nullptr;
        forgetMetaObject(meta);
        _registry->remove(i);
    }
    for (int i = first; i < _registry->getCount(); ++i)
        static_cast<kvMetaObject*>(_registry->get(i))->_index = i;
}

void kvClassRegistry::rememberMetaObject(kvMetaObject* meta) {
    kvClassRegistry* core = _current;
    if (!core || !meta)
        return;
    if (core->_metaObjectCount == core->_metaObjectCapacity) {
        const int grown =
            core->_metaObjectCapacity ? core->_metaObjectCapacity + core->_metaObjectCapacity / 2 : 256;
        void* list = std::realloc(core->_metaObjects, sizeof(kvMetaObject*) * size_t(grown));
        if (!list)
            return;
        core->_metaObjects = static_cast<kvMetaObject**>(list);
        core->_metaObjectCapacity = grown;
    }
    core->_metaObjects[core->_metaObjectCount++] = meta;
}

void kvClassRegistry::forgetMetaObject(kvMetaObject* meta) {
    kvClassRegistry* core = _current;
    if (!core)
        return;
    for (int i = core->_metaObjectCount - 1; i >= 0; --i)
        if (core->_metaObjects[i] == meta) {
            core->_metaObjects[i] = core->_metaObjects[--core->_metaObjectCount];
            return;
        }
}

void kvClassRegistry::releaseUnregisteredMetaObjects() {
    // Releasing one may release others (its field list), which forget
    // themselves: pick one at a time until none is left unregistered.
    for (bool released = true; released;) {
        released = false;
        for (int i = 0; i < _metaObjectCount; ++i) {
            kvMetaObject* meta = _metaObjects[i];
            if (_registry && _registry->find(meta) >= 0)
                continue;
            forgetMetaObject(meta);
            meta->decrementRefCount();
            released = true;
            break;
        }
    }
    std::free(_metaObjects);
    _metaObjects = nullptr;
    _metaObjectCount = _metaObjectCapacity = 0;
}

void kvClassRegistry::forgetStaticSlotsOf(const void* value) {
    for (int i = 0; i < _slotCount; ++i)
        if (*static_cast<void**>(_slots[i]) == value)
            *static_cast<void**>(_slots[i]) = nullptr;
}

void kvClassRegistry::clearStaticSlots() {
    for (int i = 0; i < _slotCount; ++i)
        *static_cast<void**>(_slots[i]) = nullptr;
    std::free(_slots);
    _slots = nullptr;
    _slotCount = _slotCapacity = 0;
}

} // namespace Zuz::Core
