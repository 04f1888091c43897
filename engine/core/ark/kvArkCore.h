#pragma once

#include <cstdint>
#include <pthread.h>

#include "engine/core/io/kvKVBStatistics.h"
#include "engine/core/object/kvClassRegistry.h"
#include "engine/core/object/kvStringRef.h"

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

// The engine core: the process-wide state of the engine between the first
// engine reference and the last release. It owns the class registry (the
// object model's, current while the core runs) and forwards its operations.
class kvArkCore {
public:
    kvClassRegistry _classes;
    static void* operator new(size_t size);
    static void operator delete(void* p);

    int _bootstrapClassCount = 0;
    int _bootstrapMetaFieldCount = 0;
    int _coreClassCount = 0;
    int _coreMetaFieldCount = 0;
    kvDriverDatabase* _driverDatabase = nullptr;
    kvResource* _resource = nullptr;         // the global resource manager, which owns itself
    kvPluginHelper* _pluginHelper = nullptr; // the global plug-in helper, which owns itself
    kvStringTable* _vTableCache = nullptr;
    kvStatisticContext* _statisticContext = nullptr;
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
};

extern kvArkCore* ArkCore;

// Counters of the core's statistic group not kept by another library.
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
