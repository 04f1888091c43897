#pragma once

#include <cstddef>

namespace Zuz::Core {

class kvEventTracker;
class kvMemoryMapList;
class kvMemoryPool;
class kvMemoryPoolContext;
class kvMetaObject;
class kvObject;
struct kvEventData;

// What the pools and system memory need of the event tracker, which sits in
// the diagnostics above them: the tracking side installs the table when the
// engine core starts. Until then every member is null, and the pools behave
// as with no tracker attached.
struct kvMemoryTrackerHooks {
    // The number of events the tracker holds (the event-count trigger).
    int (*eventCount)(const kvEventTracker* tracker) = nullptr;
    // The tracker's class and its registration, for the pools' tracker field.
    kvMetaObject* (*trackerClass)() = nullptr;
    void (*registerTrackerClass)() = nullptr;
    // Writes the items of a memory map as allocation events to an event file.
    void (*writeMemoryMap)(const kvMemoryMapList& list, const char* fileName) = nullptr;

    // The tracked operations of pools and objects: one event of the given kind about a block of
    // the pool (className only for an object's instance), handed to the pool's kvRecordEvent.
    enum EventKind { kAllocation, kDeallocation, kObjectAllocation };
    void (*recordMemoryEvent)(kvMemoryPool* pool, EventKind kind, void* block, size_t size, size_t alignment,
                              unsigned scopeFlags, const char* text1, const char* className,
                              const char* text2, const char* text3, int line, int depth) = nullptr;
    // The pool's recording step: the event goes to the pool's tracker when its scope flags let it.
    void (*recordPoolEvent)(kvMemoryPool* pool, kvEventData* event, unsigned scopeFlags, int depth) = nullptr;
    // The tracker as the engine object it is (its reference count and its pool).
    kvObject* (*trackerObject)(kvEventTracker* tracker) = nullptr;
    // Whether a pool lists its outstanding blocks itself when it is deactivated (leaks are to be
    // shown and no global tracker shows them).
    bool (*showLeaksWithoutGlobalTracker)() = nullptr;
    // Gives a pool made on demand the tracker its context's settings ask for.
    void (*attachOnDemandTracker)(kvMemoryPoolContext* context, int handle) = nullptr;
};

// The table stays the caller's; null puts back the empty table.
void kvSetMemoryTrackerHooks(const kvMemoryTrackerHooks* hooks);
// Never null.
const kvMemoryTrackerHooks& kvGetMemoryTrackerHooks();

} // namespace Zuz::Core
