#include "engine/core/kvArkCore.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "engine/core/kvCallStack.h"
#include "engine/core/kvCoreHeap.h"
#include "engine/core/kvCoreOutput.h"
#include "engine/core/kvDataLists.h"
#include "engine/core/kvEngineSettings.h"
#include "engine/core/kvEventTracker.h"
#include "engine/core/kvFile.h"
#include "engine/core/kvInternalFunctionList.h"
#include "engine/core/kvInternalObjectList.h"
#include "engine/core/kvInternalStringPool.h"
#include "engine/core/kvLocationTable.h"
#include "engine/core/kvMemoryRefMetaField.h"
#include "engine/core/kvMetaEnum.h"
#include "engine/core/kvMetaField.h"
#include "engine/core/kvMetaObject.h"
#include "engine/core/kvRefMetaField.h"
#include "engine/core/kvRegistry.h"
#include "engine/core/kvResource.h"
#include "engine/core/kvScalarMetaField.h"
#include "engine/core/kvSemaphore.h"
#include "engine/core/kvStringObj.h"
#include "engine/core/kvStringTable.h"
#include "engine/core/kvSymbolTable.h"
#include "engine/core/memory/kvMemoryPool.h"
#include "engine/core/memory/kvMemoryPoolClasses.h"
#include "engine/core/memory/kvMemoryPoolContext.h"
#include "engine/core/memory/kvMemoryPoolLockObjects.h"
#include "engine/core/memory/kvMemorySettingsRegistry.h"
#include "engine/core/memory/kvMemoryTracking.h"

namespace Zuz::Core {

kvArkCore* ArkCore = nullptr;
const char* kvArkCore::_kelvaneIniContents = nullptr;
pthread_mutex_t* kvArkCore::_refCountCriticalSection = nullptr;

void kvStartCoreSettings();
void kvStopCoreSettings();
void kvStartCoreDrivers(kvArkCore* core);
void kvStartCoreResources(kvArkCore* core);
void kvStartCoreTimeAndStatistics(kvArkCore* core);
void kvStopCoreResources(kvArkCore* core);
void kvStopCoreDrivers(kvArkCore* core);
void kvResetCoreLibraryStart();

namespace {

int64_t gEngineRefCount = 0;

constexpr int kMaxServices = 16;
kvCoreServiceHooks gServices[kMaxServices];
int gServiceCount = 0;

void initBootstrap(kvArkCore* core) {
    core->_bootstrapping = true;
    core->_vTablePosition = 0;
    kvCoreHeap::bootstrap();
    kvArkCore::_refCountCriticalSection = new pthread_mutex_t;
    pthread_mutex_init(kvArkCore::_refCountCriticalSection, nullptr);

    core->_registry = __internalNonRefCountedObjectList::makeDirect<__internalObjectList>();
    if (core->_registry)
        core->_registry->setCapacity(1024);
    core->_metaEnums = __internalNonRefCountedObjectList::makeDirect<__internalObjectList>();
    core->_classDestructors = __internalFunctionList::create();
    core->_registrationCallbacks = __internalFunctionList::create();

    kvSetLibraryStartHook(&::Zuz::_libKVCore_Init);
    kvMetaObject::arkRegister();

    core->_initialized = true;
    core->_bootstrapClassCount = core->getNumObjectMetas();
    core->_bootstrapMetaFieldCount = kvMetaField::getMetaFieldTypes()->getCount();

    kvMetaEnum::arkRegister();
    kvMemoryPoolArkRegister();
    kvCharList::arkRegister();
    kvCharListNoClean::arkRegister();
    kvIntList::arkRegister();
    kvIntListNoClean::arkRegister();
    kvUnsignedIntList::arkRegister();
    kvUnsignedIntListNoClean::arkRegister();
    kvStringTable::arkRegister();
    kvSymbolTable::arkRegister();
    kvCallStackTable::arkRegister();
    kvCallStackTracer::arkRegister();
    kvLocationTable::arkRegister();
    kvEventTracker::arkRegister();
    kvFloatMetaField::arkRegister();
    kvLongMetaField::arkRegister();
    kvUnsignedCharMetaField::arkRegister();

    kvRefMetaField::_MetaField = kvRawRefMetaField::getMetaField();
    kvArkCore::rememberStaticSlot(reinterpret_cast<void**>(&kvRefMetaField::_MetaField));
}

void setupPaths(kvArkCore* core) {
    const std::string root = kvEngineSettings::enginePath();
    core->setKelvanePath(root.empty() ? nullptr : root.c_str());
    core->setApplicationPath(".");
}

void initCore(kvArkCore* core) {
    setupPaths(core);
    kvStartCoreSettings();
    kvStartCoreDrivers(core);
    core->_coreClassCount = core->getNumObjectMetas();
    core->_coreMetaFieldCount = kvMetaField::getMetaFieldTypes()->getCount();
    for (int i = 0; i < gServiceCount; ++i)
        if (gServices[i].start)
            gServices[i].start();
    // Until now every handle gave the bootstrap pools; from here on the pools
    // follow the ini file. The resource manager's temporary pool and its
    // tracker come after that.
    if (kvKelvaneMemoryPoolContext)
        kvKelvaneMemoryPoolContext->globalMemoryPoolInitialize(kvRegistry::getMainRegistry());
    if (!core->_eventTrackerLock) {
        core->_eventTrackerLock = kvSemaphore::_instantiateFromPool();
        if (core->_eventTrackerLock)
            core->_eventTrackerLock->activate();
    }
    kvMemoryTrackingCoreStart();
    kvStartCoreResources(core);
    kvStartCoreTimeAndStatistics(core);
    kvInternalStringPool::enableLock(true);
    core->_bootstrapping = false;
}

void exitCore(kvArkCore* core) {
    kvMemoryTrackingCoreStop();
    kvStopCoreResources(core);
    kvInternalStringPool::enableLock(false);
    if (kvSemaphore* lock = core->_eventTrackerLock) {
        // Waits for a tracker still inside it.
        lock->obtainResource(true);
        lock->deactivate();
        core->_eventTrackerLock = nullptr;
        lock->decrementRefCount();
    }
    for (int i = gServiceCount - 1; i >= 0; --i)
        if (gServices[i].stop)
            gServices[i].stop();
    // The pools run without their semaphores from here on, so no lock outlives its class.
    kvMemoryPool::releaseAllAllocationLocks();
    core->_shuttingDown = true;
    if (core->_classDestructors)
        for (int i = core->_classDestructors->getCount() - 1; i >= 0; --i)
            core->_classDestructors->get(i)();
    core->_shuttingDown = false;
    kvStopCoreDrivers(core);
    core->cutRegistry(core->_coreClassCount, core->_coreMetaFieldCount);
    kvStopCoreSettings();
}

} // namespace

void kvShutDownCore() {
    kvArkCore* core = ArkCore;
    exitCore(core);

    if (core->_metaEnums)
        core->_metaEnums->release();
    core->_metaEnums = nullptr;
    // Everything of the registry goes by the bootstrap path from here on.
    __internalFunctionList::destroy(core->_classDestructors);
    __internalFunctionList::destroy(core->_registrationCallbacks);
    core->_classDestructors = core->_registrationCallbacks = nullptr;
    core->_initialized = false;
    if (kvMetaField::_MetaFieldList)
        kvMetaField::_MetaFieldList->release();
    kvMetaField::_MetaFieldList = nullptr;
    core->clearStaticSlots();
    core->releaseUnregisteredMetaObjects();
    if (core->_registry) {
        // The meta object of meta objects goes last: the others still name it.
        kvMetaObject* metaOfMetas = kvMetaObject::_Meta;
        if (metaOfMetas)
            metaOfMetas->incrementRefCount();
        core->_registry->release();
        core->_registry = nullptr;
        if (metaOfMetas)
            metaOfMetas->decrementRefCount();
    }
    if (core->_dummyMeta)
        core->_dummyMeta->decrementRefCount();
    core->_dummyMeta = nullptr;
    core->_kelvanePath = kvStringRef();
    core->_applicationPath = kvStringRef();
    kvFile::setSearchPath(nullptr);
    kvResetCoreLibraryStart();
    kvInternalStringPool::destroyDefault();
    core->_bootstrapping = false;
    pthread_mutex_destroy(kvArkCore::_refCountCriticalSection);
    delete kvArkCore::_refCountCriticalSection;
    kvArkCore::_refCountCriticalSection = nullptr;
    kvCoreHeap::shutDown();
    ArkCore = nullptr;
    delete core;
}

void* kvArkCore::operator new(size_t size) {
    void* p = std::malloc(size);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void kvArkCore::operator delete(void* p) {
    std::free(p);
}

int kvRefKelvane(int version) {
    if (++gEngineRefCount == 1) {
        // The pools read their settings and make their lock objects through these (unless the
        // program installed its own before the start).
        if (!kvGetMemorySettingsHooks())
            kvSetMemorySettingsHooks(&kvRegistryMemorySettingsHooks());
        if (!kvGetPoolLockObjectHooks())
            kvSetPoolLockObjectHooks(&kvSemaphorePoolLockObjectHooks());
        ArkCore = new kvArkCore();
        initBootstrap(ArkCore);
        kvStringObj::arkRegister();
        kvStringObjList::arkRegister();
        kvFile::arkRegister();
        kvRegistry::arkRegister();
        kvResource::arkRegister();
        initCore(ArkCore);
    }
    return ArkCore->checkKelvaneVersion(version);
}

void kvReleaseKelvane() {
    if (gEngineRefCount <= 0 || !ArkCore)
        return;
    if (!ArkCore->_exitPrepared)
        ArkCore->_exitPrepared = true;
    if (--gEngineRefCount != 0)
        return;
    kvShutDownCore();
}

int64_t kvGetKelvaneRefCount() {
    return gEngineRefCount;
}
int kvInitBootstrap() {
    return kvRefKelvane(kKelvaneVersion);
}
void kvExitBootstrap() {
    kvReleaseKelvane();
}
void kvSetKelvaneIniContents(const char* text) {
    kvArkCore::_kelvaneIniContents = text;
}
void kvArkRegisterForKVBFiles() {
    libKVCore_arkRegister();
}

void kvAddCoreService(kvCoreServiceHooks hooks) {
    if (gServiceCount < kMaxServices)
        gServices[gServiceCount++] = hooks;
}

int kvArkCore::checkKelvaneVersion(int version) {
    if (version == kKelvaneVersion || !_failOnDllVersionMismatch || _mismatchWavedThrough)
        return kSuccess;
    const int answer = kvCoreReportError(
        "The headers used to build the Kelvane Core (version %d) do not match the currently registring dll "
        "or "
        "application (version %d).\nThis usually means some API changed and you are likely to get unexpected "
        "behaviour.\nTo try and load the dll or application anyways, try putting \nfailOnDllVersionMismatch "
        "= false "
        "in the CORE section of your kelvane.ini",
        kKelvaneVersion, version);
    if (answer == 2)
        _mismatchWavedThrough = true;
    return kFailure;
}

void kvArkCore::addObjectMeta(kvMetaObject* meta) {
    if (_registry)
        _registry->append(meta);
}

kvMetaObject* kvArkCore::getObjectMeta(int index) const {
    if (!_initialized || !_registry || index < 0 || index >= _registry->getCount())
        return nullptr;
    return static_cast<kvMetaObject*>(_registry->get(index));
}

kvMetaObject* kvArkCore::getObjectMeta(const char* name) const {
    if (!_initialized || !_registry || !name)
        return nullptr;
    for (int i = 0; i < _registry->getCount(); ++i) {
        kvMetaObject* meta = static_cast<kvMetaObject*>(_registry->get(i));
        if (meta && meta->_name.get() && std::strcmp(meta->_name.get(), name) == 0)
            return meta;
    }
    return nullptr;
}

int kvArkCore::getNumObjectMetas() const {
    return _initialized && _registry ? _registry->getCount() : -1;
}

void kvArkCore::registerMetaEnum(kvMetaEnum* metaEnum) {
    if (_metaEnums && metaEnum)
        _metaEnums->append(metaEnum);
}

void kvArkCore::registerClassDestructor(void (*fn)()) {
    if (_classDestructors && fn)
        _classDestructors->append(fn);
}

void kvArkCore::registerClassRegistrationCallback(void (*fn)(kvMetaObject*)) {
    if (!fn || !_registrationCallbacks)
        return;
    for (int i = 0; _registry && i < _registry->getCount(); ++i)
        fn(static_cast<kvMetaObject*>(_registry->get(i)));
    _registrationCallbacks->append(reinterpret_cast<void (*)()>(fn));
}

void kvArkCore::callClassRegistrationFunctions(kvMetaObject* meta) {
    if (!_registrationCallbacks)
        return;
    for (int i = 0; i < _registrationCallbacks->getCount(); ++i)
        reinterpret_cast<void (*)(kvMetaObject*)>(_registrationCallbacks->get(i))(meta);
}

kvMetaObject* kvArkCore::getDummyMetaObject() {
    if (!_dummyMeta) {
        _dummyMeta = kvMetaObject::makeEmpty();
        if (_dummyMeta)
            _dummyMeta->setName("<uninitialized>");
    }
    return _dummyMeta;
}

void kvArkCore::rememberStaticSlot(void** slot) {
    kvArkCore* core = ArkCore;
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

void kvArkCore::cutRegistry(int classCount, int fieldKindCount) {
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

void kvArkCore::rememberMetaObject(kvMetaObject* meta) {
    kvArkCore* core = ArkCore;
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

void kvArkCore::forgetMetaObject(kvMetaObject* meta) {
    kvArkCore* core = ArkCore;
    if (!core)
        return;
    for (int i = core->_metaObjectCount - 1; i >= 0; --i)
        if (core->_metaObjects[i] == meta) {
            core->_metaObjects[i] = core->_metaObjects[--core->_metaObjectCount];
            return;
        }
}

void kvArkCore::releaseUnregisteredMetaObjects() {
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

void kvArkCore::forgetStaticSlotsOf(const void* value) {
    for (int i = 0; i < _slotCount; ++i)
        if (*static_cast<void**>(_slots[i]) == value)
            *static_cast<void**>(_slots[i]) = nullptr;
}

void kvArkCore::clearStaticSlots() {
    for (int i = 0; i < _slotCount; ++i)
        *static_cast<void**>(_slots[i]) = nullptr;
    std::free(_slots);
    _slots = nullptr;
    _slotCount = _slotCapacity = 0;
}

} // namespace Zuz::Core
