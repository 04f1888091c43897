#pragma once

#include <cstdint>
#include <pthread.h>

#include "engine/core/kvStringRef.h"

#ifndef ZZ_KV_RESULT_VALUES
#define ZZ_KV_RESULT_VALUES
namespace Zuz {
inline constexpr int kSuccess = 0;
inline constexpr int kFailure = 1;
} // namespace Zuz
#endif

namespace Zuz::Core {

class kvMetaObject;
class kvMetaEnum;
class kvObject;
class __internalObjectList;
class __internalFunctionList;
class kvDriverDatabase;
class kvResource;
class kvPluginHelper;
class kvStringTable;
class kvStatisticContext;
class kvSemaphore;

constexpr int kKelvaneVersion = 3500;

// The engine core: the class registry and the process-wide state of the
// engine between the first engine reference and the last release.
class kvArkCore {
public:
    static void* operator new(size_t size);
    static void operator delete(void* p);

    bool _initialized = false;
    int _bootstrapClassCount = 0;
    int _bootstrapMetaFieldCount = 0;
    int _coreClassCount = 0;
    int _coreMetaFieldCount = 0;
    bool _bootstrapping = false;
    bool _exitPrepared = false;
    bool _shuttingDown = false;
    __internalObjectList* _registry = nullptr;
    __internalObjectList* _metaEnums = nullptr;
    __internalFunctionList* _classDestructors = nullptr;
    __internalFunctionList* _registrationCallbacks = nullptr;
    kvDriverDatabase* _driverDatabase = nullptr;
    kvResource* _resource = nullptr;         // the global resource manager, which owns itself
    kvPluginHelper* _pluginHelper = nullptr; // the global plug-in helper, which owns itself
    kvStringTable* _vTableCache = nullptr;
    kvStatisticContext* _statisticContext = nullptr;
    kvMetaObject* _dummyMeta = nullptr;
    kvSemaphore* _eventTrackerLock = nullptr; // shared by the event trackers that ask for a global lock
    bool _failOnDllVersionMismatch = true;
    bool _warnOnDllDateMismatch = true;
    bool _mismatchWavedThrough = false;
    int _resourceTempMemoryPoolSize = 0;
    int _moveVTablesToScratchPad = 0;
    int _stringPoolStatisticsLevel = 0;
    int _vTablePosition = 0;
    kvStringRef _kelvanePath;
    kvStringRef _applicationPath;

    // Registry access; answers null or -1 while the registry is not up.
    void addObjectMeta(kvMetaObject* meta);
    kvMetaObject* getObjectMeta(int index) const;
    kvMetaObject* getObjectMeta(const char* name) const;
    int getNumObjectMetas() const;
    void registerMetaEnum(kvMetaEnum* metaEnum);
    void registerClassDestructor(void (*fn)());
    void registerClassRegistrationCallback(void (*fn)(kvMetaObject*));
    void callClassRegistrationFunctions(kvMetaObject* meta);
    kvMetaObject* getDummyMetaObject();
    int checkKelvaneVersion(int version);

    const char* getKelvanePath() const { return _kelvanePath.get(); }
    const char* getApplicationPath() const { return _applicationPath.get(); }
    void setKelvanePath(const char* path) { _kelvanePath.set(path); }
    void setApplicationPath(const char* path) { _applicationPath.set(path); }

    static const char* _kelvaneIniContents;
    static pthread_mutex_t* _refCountCriticalSection;

    // Static slots of generated code (class meta objects, generic field
    // descriptors, meta enums) that must not outlive the core.
    static void rememberStaticSlot(void** slot);

    // Drops every class registered after the first classCount and every field
    // kind after the first fieldKindCount, newest first, so that a later start
    // registers them afresh. A class that still has live objects stays.
    void cutRegistry(int classCount, int fieldKindCount);

    // Every meta object made for a class, registered or not yet: one that never
    // reached the registry is released with it at the stop.
    static void rememberMetaObject(kvMetaObject* meta);
    static void forgetMetaObject(kvMetaObject* meta);

private:
    friend void kvShutDownCore();
    void clearStaticSlots();
    void forgetStaticSlotsOf(const void* value);
    void releaseUnregisteredMetaObjects();
    kvMetaObject** _metaObjects = nullptr;
    int _metaObjectCount = 0;
    int _metaObjectCapacity = 0;
    void** _slots = nullptr;
    int _slotCount = 0;
    int _slotCapacity = 0;
};

extern kvArkCore* ArkCore;

// Counters of the core's statistic group not kept by another library.
extern int64_t gStatKvbTime;
extern int64_t gStatKvbEntryCount;
extern int64_t gStatKvbEntrySize;
extern int64_t gStatKvbMetaObjectCount;
extern int64_t gStatKvbMetaObjectSize;
extern int64_t gStatKvbObjectSize;
extern int64_t gStatKvbMetaFieldCount;
extern int64_t gStatKvbMetaFieldSize;
extern int64_t gStatKvbMemoryRefCount;
extern int64_t gStatKvbMemoryRefSize;
extern int64_t gStatKvbStringSize;
extern int64_t gStatKvbIndexSize;
extern int64_t gStatGetTimeCount;
extern int64_t gStatGetStatTimeCount;
extern bool gUseQueryPerformanceCounter;
constexpr int kCoreStatisticCount = 24;
extern const char* const kKelvaneReleaseBanner;

int kvRefKelvane(int version);
void kvReleaseKelvane();
int64_t kvGetKelvaneRefCount();
int kvInitBootstrap();
void kvExitBootstrap();
void kvSetKelvaneIniContents(const char* text);
void kvArkRegisterForKVBFiles();
void libKVCore_arkRegister();

// Services of other engine libraries that start with the core; each is
// called once per core start and stop when set.
struct kvCoreServiceHooks {
    void (*start)() = nullptr;
    void (*stop)() = nullptr;
};
void kvAddCoreService(kvCoreServiceHooks hooks);

} // namespace Zuz::Core

namespace Zuz {
// Registration on the first use of a core class, once per engine start: the
// classes whose registration brings up the error handler and the thread
// manager with the calling thread's object.
void _libKVCore_Init();
using Core::kvGetKelvaneRefCount;
using Core::kvRefKelvane;
using Core::kvReleaseKelvane;
} // namespace Zuz
