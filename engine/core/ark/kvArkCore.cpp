#include "engine/core/ark/kvArkCore.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "engine/core/base/kvEngineSettings.h"
#include "engine/core/diag/kvCallStack.h"
#include "engine/core/diag/kvEventTracker.h"
#include "engine/core/diag/kvLocationTable.h"
#include "engine/core/diag/kvMemoryTracking.h"
#include "engine/core/diag/kvSymbolTable.h"
#include "engine/core/io/kvDirEntry.h"
#include "engine/core/io/kvFile.h"
#include "engine/core/io/kvMemorySettingsRegistry.h"
#include "engine/core/io/kvRegistry.h"
#include "engine/core/io/kvResource.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvCoreOutput.h"
#include "engine/core/object/kvDataLists.h"
#include "engine/core/object/kvInfo.h"
#include "engine/core/object/kvInternalFunctionList.h"
#include "engine/core/object/kvInternalObjectList.h"
#include "engine/core/object/kvInternalStringPool.h"
#include "engine/core/object/kvMemoryPool.h"
#include "engine/core/object/kvMemoryPoolClasses.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvMemoryRefMetaField.h"
#include "engine/core/object/kvMetaEnum.h"
#include "engine/core/object/kvMetaField.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/core/object/kvStringObj.h"
#include "engine/core/object/kvStringTable.h"
#include "engine/core/sys/kvMemoryPoolLockObjects.h"
#include "engine/core/sys/kvSemaphore.h"

namespace Zuz::Core {

kvArkCore* ArkCore = nullptr;
const char* kvArkCore::_kelvaneIniContents = nullptr;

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

void initBootstrap(kvArkCore* core) {
    kvSetMemoryTrackerHooks(&kvEventTrackerMemoryHooks());
    static const kvMemoryRefMetaField::AlignmentNames alignmentNames{&kvResource::globalAlignmentCount,
                                                                     &kvResource::globalAlignmentName};
    kvMemoryRefMetaField::setAlignmentNames(&alignmentNames);
    kvResource::setTemporaryPoolHook(&kvAttachTemporaryPoolEventTracker);
    kvInfo::setExternalEntryMaker(&kvExternalInfoEntry::addToDirectory);
    kvClassRegistry& classes = core->_classes;
    kvClassRegistry::setCurrent(&classes);
    classes._bootstrapping = true;
    core->_vTablePosition = 0;
    kvCoreHeap::bootstrap();
    classes.open();

    kvSetLibraryStartHook(&::Zuz::_libKVCore_Init);
    kvMetaObject::arkRegister();

    classes._initialized = true;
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
    kvStartCoreServices();
    // Until now every handle gave the bootstrap pools; from here on the pools
    // follow the ini file. The resource manager's temporary pool and its
    // tracker come after that.
    if (kvKelvaneMemoryPoolContext)
        kvKelvaneMemoryPoolContext->globalMemoryPoolInitialize(kvRegistry::getMainRegistry());
    if (!core->_eventTrackerLock) {
        core->_eventTrackerLock = kvSemaphore::_instantiateFromPool();
        if (core->_eventTrackerLock)
            core->_eventTrackerLock->activate();
        kvEventTracker::setSharedLock(core->_eventTrackerLock);
    }
    kvMemoryTrackingCoreStart();
    kvStartCoreResources(core);
    kvStartCoreTimeAndStatistics(core);
    kvInternalStringPool::enableLock(true);
    core->_classes._bootstrapping = false;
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
        kvEventTracker::setSharedLock(nullptr);
        lock->decrementRefCount();
    }
    kvStopCoreServices();
    // The pools run without their semaphores from here on, so no lock outlives its class.
    kvMemoryPool::releaseAllAllocationLocks();
    core->_classes.callClassDestructors();
    kvStopCoreDrivers(core);
    core->cutRegistry(core->_coreClassCount, core->_coreMetaFieldCount);
    kvStopCoreSettings();
}

} // namespace

void kvShutDownCore() {
    kvArkCore* core = ArkCore;
    exitCore(core);

    core->_classes.close();
    core->_kelvanePath = kvStringRef();
    core->_applicationPath = kvStringRef();
    kvFile::setSearchPath(nullptr);
    kvResetCoreLibraryStart();
    kvInternalStringPool::destroyDefault();
    core->_classes._bootstrapping = false;
    kvClassRegistry::releaseReferenceLock();
    kvCoreHeap::shutDown();
    kvClassRegistry::setCurrent(nullptr);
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
    ArkCore->_classes._exitPrepared = true;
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
    _classes.addObjectMeta(meta);
}
kvMetaObject* kvArkCore::getObjectMeta(int index) const {
    return _classes.getObjectMeta(index);
}
kvMetaObject* kvArkCore::getObjectMeta(const char* name) const {
    return _classes.getObjectMeta(name);
}
int kvArkCore::getNumObjectMetas() const {
    return _classes.getNumObjectMetas();
}
void kvArkCore::registerMetaEnum(kvMetaEnum* metaEnum) {
    _classes.registerMetaEnum(metaEnum);
}
void kvArkCore::registerClassDestructor(void (*fn)()) {
    _classes.registerClassDestructor(fn);
}
void kvArkCore::registerClassRegistrationCallback(void (*fn)(kvMetaObject*)) {
    _classes.registerClassRegistrationCallback(fn);
}
void kvArkCore::callClassRegistrationFunctions(kvMetaObject* meta) {
    _classes.callClassRegistrationFunctions(meta);
}
kvMetaObject* kvArkCore::getDummyMetaObject() {
    return _classes.getDummyMetaObject();
}
void kvArkCore::cutRegistry(int classCount, int fieldKindCount) {
    _classes.cutRegistry(classCount, fieldKindCount);
}
void kvArkCore::rememberStaticSlot(void** slot) {
    kvClassRegistry::rememberStaticSlot(slot);
}
void kvArkCore::rememberMetaObject(kvMetaObject* meta) {
    kvClassRegistry::rememberMetaObject(meta);
}
void kvArkCore::forgetMetaObject(kvMetaObject* meta) {
    kvClassRegistry::forgetMetaObject(meta);
}

} // namespace Zuz::Core
