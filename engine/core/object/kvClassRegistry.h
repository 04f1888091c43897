#pragma once

#include <atomic>
#include <cstdint>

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

// The lock of the engine's reference counts: one lock for every count, held for the change of one
// count word and nothing else. Taking it is one atomic exchange and giving it back a plain store,
// so an uncontended change pays one atomic operation (a sleeping lock must pay a second one on the
// way out, to find whom to wake). Because a holder keeps it for a few instructions and calls
// nothing, a taker that finds it held spins, and lets other threads run (the holder may have
// been descheduled) when it stays held.
class alignas(64) kvReferenceCountLock {
public:
    kvReferenceCountLock() = default;
    kvReferenceCountLock(const kvReferenceCountLock&) = delete;
    kvReferenceCountLock& operator=(const kvReferenceCountLock&) = delete;

    void lock() {
        if (_held.exchange(1, std::memory_order_acquire) != 0) [[unlikely]]
            lockContended();
    }
    void unlock() { _held.store(0, std::memory_order_release); }
    bool isHeld() const { return _held.load(std::memory_order_relaxed) != 0; }

private:
    void lockContended();
    std::atomic<uint32_t> _held{0};
};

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

    // Guards every reference count of the engine; lives from open() to close(). Holders change one
    // count word and give it back; none takes it twice.
    static kvReferenceCountLock* _refCountCriticalSection;
    // Takes the count lock around one change of a count word; answers what to give back to
    // unlockReferenceCounts. While the process has one thread only, no other can hold the lock or
    // change a count, and nothing is taken (the C library's own mutexes do the same): a thread
    // cannot start inside the few instructions a count change holds the lock for.
    static kvReferenceCountLock* lockReferenceCounts() {
        kvReferenceCountLock* lock = _refCountCriticalSection;
        if (kvProcessIsSingleThreaded())
            return nullptr;
        if (lock)
            lock->lock();
        return lock;
    }
    static void unlockReferenceCounts(kvReferenceCountLock* taken) {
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

// Holds the reference-count lock for its scope: the change of one count word.
class kvReferenceCountGuard {
public:
    kvReferenceCountGuard() : _taken(kvClassRegistry::lockReferenceCounts()) {}
    ~kvReferenceCountGuard() { kvClassRegistry::unlockReferenceCounts(_taken); }
    kvReferenceCountGuard(const kvReferenceCountGuard&) = delete;
    kvReferenceCountGuard& operator=(const kvReferenceCountGuard&) = delete;

private:
    kvReferenceCountLock* _taken;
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
