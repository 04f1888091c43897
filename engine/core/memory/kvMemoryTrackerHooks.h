#pragma once

namespace Zuz::Core {

class kvEventTracker;
class kvMemoryMapList;
class kvMetaObject;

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
};

// The table stays the caller's; null puts back the empty table.
void kvSetMemoryTrackerHooks(const kvMemoryTrackerHooks* hooks);
// Never null.
const kvMemoryTrackerHooks& kvGetMemoryTrackerHooks();

} // namespace Zuz::Core
