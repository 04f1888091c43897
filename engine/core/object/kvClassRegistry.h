#pragma once

#include <pthread.h>

#include "engine/core/base/kvPlainLock.h"
#include "engine/core/base/kvSingleThread.h"

// The engine's operation results (whichever header comes first defines them).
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
class __internalObjectList;
class __internalFunctionList;

// The class registry of the object model: every registered meta object and
// meta enum, the class destructors and registration callbacks, the static
// slots of generated code, and the state flags the object model reads while
// the engine starts and stops. The engine core object owns the one registry
// and makes it current for as long as the engine runs; the meta model, the
// fields and the lists reach it through kvClassRegistry::current() and so
// need nothing of the layers above them.
class kvClassRegistry {
public:
    bool _initialized = false;   // the registry answers lookups
    bool _bootstrapping = false; // the core is starting: classes may still lack their internals
    bool _exitPrepared = false;  // the last engine reference is being released
    bool _shuttingDown = false;  // the class destructors are running
    __internalObjectList* _registry = nullptr;
    __internalObjectList* _metaEnums = nullptr;
    __internalFunctionList* _classDestructors = nullptr;
    __internalFunctionList* _registrationCallbacks = nullptr;
    kvMetaObject* _dummyMeta = nullptr;

    // Guards every reference count of the engine; lives from open() to close(). A plain lock:
    // taking and giving it back uncontended is one atomic operation each. Holders change one
    // count word and give it back; none takes it twice.
    static kvPlainLock* _refCountCriticalSection;
    // Takes the count lock around one change of a count word; answers what to give back to
    // unlockReferenceCounts. While the process has one thread only, no other can hold the lock or
    // change a count, and nothing is taken (the C library's own mutexes do the same): a thread
    // cannot start inside the few instructions a count change holds the lock for.
    static kvPlainLock* lockReferenceCounts() {
        kvPlainLock* lock = _refCountCriticalSection;
        if (kvProcessIsSingleThreaded())
            return nullptr;
        if (lock)
            lock->lock();
        return lock;
    }
    static void unlockReferenceCounts(kvPlainLock* taken) {
        if (taken)
            taken->unlock();
    }

    // The registry of the running engine, or null while none runs.
    static kvClassRegistry* current() { return _current; }
    static void setCurrent(kvClassRegistry* registry) { _current = registry; }
    // True while a registry runs and answers lookups.
    static bool isUp() { return _current && _current->_initialized; }

    // Makes the lists and the reference-count lock; false when a list could not be made.
    bool open();
    // Runs the class destructors, newest first, with _shuttingDown set.
    void callClassDestructors();
    // Drops the lists, the static slots, the unregistered meta objects and the
    // registry itself (the meta object of meta objects last).
    void close();
    // Drops the reference-count lock: the last step of a stop.
    static void releaseReferenceLock();

    // Registry access; answers null or -1 while the registry is not up.
    void addObjectMeta(kvMetaObject* meta);
    kvMetaObject* getObjectMeta(int index) const;
    kvMetaObject* getObjectMeta(const char* name) const;
    int getNumObjectMetas() const;
    bool isRegistered(const kvMetaObject* meta) const;
    void registerMetaEnum(kvMetaEnum* metaEnum);
    void registerClassDestructor(void (*fn)());
    void registerClassRegistrationCallback(void (*fn)(kvMetaObject*));
    void callClassRegistrationFunctions(kvMetaObject* meta);
    kvMetaObject* getDummyMetaObject();

    // Drops every class registered after the first classCount and every field
    // kind after the first fieldKindCount, newest first, so that a later start
    // registers them afresh. A class that still has live objects stays.
    void cutRegistry(int classCount, int fieldKindCount);

    // Static slots of generated code (class meta objects, generic field
    // descriptors, meta enums) that must not outlive the registry.
    static void rememberStaticSlot(void** slot);
    // Every meta object made for a class, registered or not yet: one that never
    // reached the registry is released with it at the stop.
    static void rememberMetaObject(kvMetaObject* meta);
    static void forgetMetaObject(kvMetaObject* meta);

private:
    void clearStaticSlots();
    void forgetStaticSlotsOf(const void* value);
    void releaseUnregisteredMetaObjects();
    static kvClassRegistry* _current;
    kvMetaObject** _metaObjects = nullptr;
    int _metaObjectCount = 0;
    int _metaObjectCapacity = 0;
    void** _slots = nullptr;
    int _slotCount = 0;
    int _slotCapacity = 0;
};

// Services of engine libraries above the object model that start and stop
// with the engine core; each is called once per core start and stop when set.
struct kvCoreServiceHooks {
    void (*start)() = nullptr;
    void (*stop)() = nullptr;
};
void kvAddCoreService(kvCoreServiceHooks hooks);
// Called by the engine core: the services' starts in the order they were
// added, their stops in the reverse order.
void kvStartCoreServices();
void kvStopCoreServices();

} // namespace Zuz::Core
