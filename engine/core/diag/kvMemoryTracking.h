#pragma once

// Memory event tracking: the settings the engine core keeps for it, the event recording
// functions, and the scopes that tag or name the events of a stretch of code.

#include "engine/core/alloc/kvMemoryTrackerHooks.h"
#include "engine/core/object/kvMemoryPool.h"
#include "engine/core/object/kvMemoryPoolContext.h"

#include <vector>

namespace Zuz::Core {

class kvEventTracker;
struct kvEventData;

// Event-tracking settings read from the CORE section and kept by the engine core.
struct kvMemoryTrackingSettings {
    static constexpr int kTextSize = 128;
    static constexpr int kDefaultInitialCapacity = 524288;
    static constexpr int kSystemPoolTrackerCapacity = 24576;
    static constexpr int kTemporaryPoolTrackerCapacity = 16384;

    bool _useGlobalEventTracker = false;
    bool _useSeparateEventTrackers = false;
    bool _showLeaksOnExit = false;
    bool _showMemoryStatisticsOnExit = false;
    bool _showMemoryStatisticsSummaryOnExit = false;
    bool _showObjectStatisticsOnExit = false;
    bool _saveEventTrackerOnExit = false;
    int _eventTrackerInitialCapacity = kDefaultInitialCapacity;
    int _eventTypeFilter = -1;
    int _markerTypeFilter = -1;
    int _notificationTypeFilter = -1;
    int _notificationCodeFilter = -1;
    char _memoryEventFormat[kTextSize] = {};
    char _markerEventFormat[kTextSize] = {};
    char _notificationEventFormat[kTextSize] = {};
    char _eventTrackerFileName[kTextSize] = {};
    char _systemPoolEventTrackerFileName[kTextSize] = {};
    char _symbolsFileName[kTextSize] = {};
    // Outstanding allocations found at exit, over all contexts.
    int _leakCount = 0;

    // Each copies at most 127 characters; a non-empty format becomes that event kind's default.
    void setMemoryEventFormat(const char* format);
    void setMarkerEventFormat(const char* format);
    void setNotificationEventFormat(const char* format);
    void setEventTrackerFileName(const char* name);
    void setSystemPoolEventTrackerFileName(const char* name);
    void setSymbolsFileName(const char* name);
    // Back to the values before any ini file was read.
    void clear();
};

kvMemoryTrackingSettings& kvGetMemoryTrackingSettings();

// The pool contexts of the process, the main one first.
std::vector<kvMemoryPoolContext*> kvRegisteredMemoryPoolContexts();

// A new, active event tracker in the NonTracked pool with the engine's filters and formats; null
// while the engine core's object list does not exist.
kvEventTracker* kvCreateMemoryEventTracker(int capacity);

// True when the engine's "showLeaksOnExit" setting is on and no global event tracker lists them.
bool kvShowLeaksWithoutGlobalTracker();

// Records through the Default pool of the current context.
void kvRecordEvent(kvEventData* event, unsigned scopeFlags, int depth);

// Build one event record and hand it to a pool (see each for the pool used when none is given).
void kvRecordMemoryEventFull(kvMemoryPool* pool, int type, void* block, int size, int alignment,
                             unsigned scopeFlags, const char* group, const char* className,
                             const char* memberName, const char* annotation, const char* sourceFile, int line,
                             int depth);
void kvRecordMemoryEvent(kvMemoryPool* pool, bool allocation, void* block, int size, int alignment,
                         unsigned scopeFlags, const char* text1, const char* text2, const char* text3,
                         int line, int depth);
void kvRecordObjectMemoryEvent(kvMemoryPool* pool, bool allocation, void* storage, int size, int alignment,
                               unsigned scopeFlags, const char* text1, const char* className,
                               const char* text3, const char* text4, int line, int depth);

// Engine core start and stop: read the CORE keys and set the trackers up once the ini registry
// is loaded; write, report and drop them before the core's classes go.
void kvMemoryTrackingCoreStart();
void kvMemoryTrackingCoreStop();
// The resource manager's temporary pool gets a tracker of its own when both the global and the
// separate trackers are asked for.
void kvAttachTemporaryPoolEventTracker(kvMemoryPool* pool);
// Writes the trackers ahead of the stop (with separate trackers); the engine does not call it.
void kvMemoryTrackingExit();

// The event tracker's answers to the pools' tracker hooks; the engine core installs them at its
// start.
const kvMemoryTrackerHooks& kvEventTrackerMemoryHooks();

// Scopes. The single-pool forms act on the pool's tracker; the All forms on every tracker of a
// context.
class kvTagMemoryTrackingScope {
public:
    kvTagMemoryTrackingScope(const char* tag, kvMemoryPool* pool);
    ~kvTagMemoryTrackingScope();
    kvTagMemoryTrackingScope(const kvTagMemoryTrackingScope&) = delete;
    kvTagMemoryTrackingScope& operator=(const kvTagMemoryTrackingScope&) = delete;

private:
    kvMemoryPool* _pool;
    char _saved[256];
};

class kvClassNameMemoryTrackingScope {
public:
    kvClassNameMemoryTrackingScope(const char* className, kvMemoryPool* pool);
    ~kvClassNameMemoryTrackingScope();
    kvClassNameMemoryTrackingScope(const kvClassNameMemoryTrackingScope&) = delete;
    kvClassNameMemoryTrackingScope& operator=(const kvClassNameMemoryTrackingScope&) = delete;

private:
    kvMemoryPool* _pool;
    char _saved[256];
};

class kvTagMemoryTrackingScopeAll {
public:
    kvTagMemoryTrackingScopeAll(const char* tag, kvMemoryPoolContext* context);
    ~kvTagMemoryTrackingScopeAll();
    kvTagMemoryTrackingScopeAll(const kvTagMemoryTrackingScopeAll&) = delete;
    kvTagMemoryTrackingScopeAll& operator=(const kvTagMemoryTrackingScopeAll&) = delete;

private:
    kvMemoryPoolContext* _context;
    const char* _saved[kKVMemoryPoolHandleCount] = {};
};

class kvClassNameMemoryTrackingScopeAll {
public:
    kvClassNameMemoryTrackingScopeAll(const char* className, kvMemoryPoolContext* context);
    ~kvClassNameMemoryTrackingScopeAll();
    kvClassNameMemoryTrackingScopeAll(const kvClassNameMemoryTrackingScopeAll&) = delete;
    kvClassNameMemoryTrackingScopeAll& operator=(const kvClassNameMemoryTrackingScopeAll&) = delete;

private:
    kvMemoryPoolContext* _context;
    const char* _saved[kKVMemoryPoolHandleCount] = {};
};

class kvDetachAllocationsScope {
public:
    explicit kvDetachAllocationsScope(kvMemoryPool* pool) : _pool(pool) {}
    kvMemoryPool* getMemoryPool() const { return _pool; }

private:
    kvMemoryPool* _pool;
};

} // namespace Zuz::Core
