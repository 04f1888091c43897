#include "engine/core/diag/kvMemoryTracking.h"

#include "engine/core/alloc/kvMemoryMap.h"
#include "engine/core/diag/kvEventTracker.h"
#include "engine/core/object/kvMemoryPoolStatisticsInfo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Zuz::Core {

namespace {

kvMemoryTrackingSettings gSettings;

void copyText(char* to, const char* text) {
    std::snprintf(to, kvMemoryTrackingSettings::kTextSize, "%s", text ? text : "");
}

void copyTracked(char* to, const char* text) {
    std::snprintf(to, 256, "%s", text ? text : "");
}

} // namespace

kvMemoryTrackingSettings& kvGetMemoryTrackingSettings() {
    return gSettings;
}

void kvMemoryTrackingSettings::setMemoryEventFormat(const char* format) {
    copyText(_memoryEventFormat, format);
    if (*_memoryEventFormat)
        kvEventTracker::setDefaultReportFormat(kvEventTracker::kMemoryAllocation, _memoryEventFormat);
}

void kvMemoryTrackingSettings::setMarkerEventFormat(const char* format) {
    copyText(_markerEventFormat, format);
    if (*_markerEventFormat)
        kvEventTracker::setDefaultReportFormat(kvEventTracker::kMarker, _markerEventFormat);
}

void kvMemoryTrackingSettings::setNotificationEventFormat(const char* format) {
    copyText(_notificationEventFormat, format);
    if (*_notificationEventFormat)
        kvEventTracker::setDefaultReportFormat(kvEventTracker::kNotification, _notificationEventFormat);
}

void kvMemoryTrackingSettings::setEventTrackerFileName(const char* name) {
    copyText(_eventTrackerFileName, name);
}

void kvMemoryTrackingSettings::setSystemPoolEventTrackerFileName(const char* name) {
    copyText(_systemPoolEventTrackerFileName, name);
}

void kvMemoryTrackingSettings::setSymbolsFileName(const char* name) {
    copyText(_symbolsFileName, name);
}

void kvMemoryTrackingSettings::clear() {
    *this = kvMemoryTrackingSettings();
    kvEventTracker::kMaxCallStackDepth = 18;
    kvMemoryPool::setEventTrackerScopeFlags(-1);
    for (int kind : {int(kvEventTracker::kMemoryAllocation), int(kvEventTracker::kMarker),
                     int(kvEventTracker::kNotification)})
        kvEventTracker::setDefaultReportFormat(kind, nullptr);
}

kvEventTracker* kvCreateMemoryEventTracker(int capacity) {
    if (!kvCoreObjectListExists())
        return nullptr;
    kvMemoryPool* pool = kvMemoryPool::getNonTrackedMemoryPool();
    kvEventTracker* tracker = kvEventTracker::_instantiateFromPool(pool);
    if (!tracker)
        return nullptr;
    tracker->setCapacity(capacity > 0 ? capacity : gSettings._eventTrackerInitialCapacity);
    if (*gSettings._memoryEventFormat)
        tracker->setDefaultMemoryEventFormat(gSettings._memoryEventFormat);
    if (tracker->activate() != kSuccess) {
        tracker->release();
        return nullptr;
    }
    return tracker;
}

// Recording --------------------------------------------------------------------------------------

namespace {

// The pools' recording step (kvMemoryPool::kvRecordEvent).
void recordPoolEvent(kvMemoryPool* pool, kvEventData* event, unsigned scopeFlags, int depth) {
    kvEventTracker* tracker = pool ? pool->getEventTracker() : nullptr;
    if (!tracker || !event)
        return;
    if (scopeFlags != 0 && (scopeFlags & kvMemoryPool::getEventTrackerScopeFlags()) == 0) {
        // Out of scope; a free is still recorded when the tracker holds its allocation, so that
        // allocations and frees stay paired.
        const int type = event->_type;
        if (type != kvEventTracker::kMemoryDetach && type != kvEventTracker::kMemoryDeallocation &&
            type != kvEventTracker::kObjectDetach && type != kvEventTracker::kObjectDeallocation)
            return;
        const int offset = tracker->findMemoryEvent(event->_memory);
        kvEventTracker::EventType last = kvEventTracker::kEventTypeAny;
        if (offset < 0 || tracker->getEventType(offset, last) != kSuccess ||
            (last != kvEventTracker::kMemoryAllocation && last != kvEventTracker::kObjectAllocation))
            return;
    }
    tracker->recordEvent(event, depth + 1);
}

// The pools' and objects' tracked operations: one event built here and handed to the pool.
void recordMemoryEvent(kvMemoryPool* pool, kvMemoryTrackerHooks::EventKind kind, void* block, size_t size,
                       size_t alignment, unsigned scopeFlags, const char* text1, const char* className,
                       const char* text2, const char* text3, int line, int depth) {
    if (!pool)
        return;
    const int type = kind == kvMemoryTrackerHooks::kAllocation     ? kvEventTracker::kMemoryAllocation
                     : kind == kvMemoryTrackerHooks::kDeallocation ? kvEventTracker::kMemoryDeallocation
                                                                   : kvEventTracker::kObjectAllocation;
    kvEventData event(type, block, size > 0x7FFFFFFFu ? 0x7FFFFFFF : int(size), int(alignment), text1,
                      className, nullptr, text2, text3, unsigned(line), pool->getName());
    pool->kvRecordEvent(&event, scopeFlags, depth + 1);
}

} // namespace

void kvRecordEvent(kvEventData* event, unsigned scopeFlags, int depth) {
    if (kvMemoryPool* pool = kvGetMemoryPool(kKVMemoryPoolDefault))
        pool->kvRecordEvent(event, scopeFlags, depth + 1);
}

void kvRecordMemoryEventFull(kvMemoryPool* pool, int type, void* block, int size, int alignment,
                             unsigned scopeFlags, const char* group, const char* className,
                             const char* memberName, const char* annotation, const char* sourceFile, int line,
                             int depth) {
    if (!pool)
        pool = kvMemoryPool::getCurrentMemoryPool();
    if (!pool)
        return;
    kvEventData event(type, block, size, alignment, group, className, memberName, annotation, sourceFile,
                      unsigned(line), pool->getName());
    pool->kvRecordEvent(&event, scopeFlags, depth + 1);
}

void kvRecordMemoryEvent(kvMemoryPool* pool, bool allocation, void* block, int size, int alignment,
                         unsigned scopeFlags, const char* text1, const char* text2, const char* text3,
                         int line, int depth) {
    if (!pool && block)
        pool = kvMemoryPool::getContainingMemoryPool(static_cast<kvMemory*>(block));
    if (!pool)
        pool = kvMemoryPool::getCurrentMemoryPool();
    if (!pool)
        return;
    kvEventData event(allocation ? kvEventTracker::kMemoryAllocation : kvEventTracker::kMemoryDeallocation,
                      block, size, alignment, text1, nullptr, nullptr, text2, text3, unsigned(line),
                      pool->getName());
    pool->kvRecordEvent(&event, scopeFlags, depth + 1);
}

void kvRecordObjectMemoryEvent(kvMemoryPool* pool, bool allocation, void* storage, int size, int alignment,
                               unsigned scopeFlags, const char* text1, const char* className,
                               const char* text3, const char* text4, int line, int depth) {
    if (!pool)
        pool = kvMemoryPool::getCurrentMemoryPool();
    if (!pool)
        return;
    kvEventData event(allocation ? kvEventTracker::kObjectAllocation : kvEventTracker::kObjectDeallocation,
                      storage, size, alignment, text1, className, nullptr, text3, text4, unsigned(line),
                      pool->getName());
    pool->kvRecordEvent(&event, scopeFlags, depth + 1);
}

// Scopes ---------------------------------------------------------------------------------------------

kvTagMemoryTrackingScope::kvTagMemoryTrackingScope(const char* tag, kvMemoryPool* pool) : _pool(pool) {
    _saved[0] = '\0';
    kvEventTracker* tracker = pool ? pool->getEventTracker() : nullptr;
    if (!tracker)
        return;
    copyTracked(_saved, tracker->_eventTag);
    tracker->setEventTag(tag);
}

// The tag in force before the scope comes back when it ends.
kvTagMemoryTrackingScope::~kvTagMemoryTrackingScope() {
    if (kvEventTracker* tracker = _pool ? _pool->getEventTracker() : nullptr)
        tracker->setEventTag(_saved);
}

kvClassNameMemoryTrackingScope::kvClassNameMemoryTrackingScope(const char* className, kvMemoryPool* pool)
    : _pool(pool) {
    _saved[0] = '\0';
    kvEventTracker* tracker = pool ? pool->getEventTracker() : nullptr;
    if (!tracker)
        return;
    copyTracked(_saved, tracker->_eventClassName);
    tracker->setEventClassName(className);
}

kvClassNameMemoryTrackingScope::~kvClassNameMemoryTrackingScope() {
    if (kvEventTracker* tracker = _pool ? _pool->getEventTracker() : nullptr)
        tracker->setEventClassName(_saved);
}

kvTagMemoryTrackingScopeAll::kvTagMemoryTrackingScopeAll(const char* tag, kvMemoryPoolContext* context)
    : _context(context) {
    if (_context)
        _context->pushEventTag(tag, _saved, kKVMemoryPoolHandleCount);
}

kvTagMemoryTrackingScopeAll::~kvTagMemoryTrackingScopeAll() {
    if (_context)
        _context->popEventTag(_saved, kKVMemoryPoolHandleCount);
}

kvClassNameMemoryTrackingScopeAll::kvClassNameMemoryTrackingScopeAll(const char* className,
                                                                     kvMemoryPoolContext* context)
    : _context(context) {
    if (_context)
        _context->pushEventClassName(className, _saved, kKVMemoryPoolHandleCount);
}

kvClassNameMemoryTrackingScopeAll::~kvClassNameMemoryTrackingScopeAll() {
    if (_context)
        _context->popEventClassName(_saved, kKVMemoryPoolHandleCount);
}

// Engine core start and stop -------------------------------------------------------------------------

bool kvShowLeaksWithoutGlobalTracker() {
    return gSettings._showLeaksOnExit && !kvEventTracker::getGlobalEventTracker();
}

// The settings of the last run stay until the next start, so that pools deactivated after the
// core has gone still follow them.
void kvMemoryTrackingCoreStart() {
    gSettings.clear();
    if (kvKelvaneMemoryPoolContext)
        kvKelvaneMemoryPoolContext->globalEventTrackingInitialize();
}

void kvMemoryTrackingCoreStop() {
    kvMemoryPoolContext* main = kvKelvaneMemoryPoolContext;
    if (kvEventTracker* global = kvEventTracker::getGlobalEventTracker()) {
        global->preExitSetup();
        global->setEventTag("exitPre");
    }
    if (main) {
        main->globalEventTrackingOutput();
        const std::vector<kvMemoryPoolContext*> contexts = kvRegisteredMemoryPoolContexts();
        for (auto it = contexts.rbegin(); it != contexts.rend(); ++it) {
            kvMemoryPoolContext* other = *it;
            if (other == main || !(other->getFlags() & kvMemoryPoolContext::kActive))
                continue;
            if (gSettings._showMemoryStatisticsSummaryOnExit)
                other->displayPoolStatisticsSummary(nullptr);
            if (gSettings._showMemoryStatisticsOnExit)
                other->displayPoolStatistics(nullptr);
        }
        if (gSettings._saveEventTrackerOnExit)
            main->eventTrackingOutput();
        main->globalEventTrackingReset();
        if (gSettings._showMemoryStatisticsSummaryOnExit)
            main->displayPoolStatisticsSummary(nullptr);
        if (gSettings._showMemoryStatisticsOnExit)
            main->displayPoolStatistics(nullptr);
    }
    kvEventTracker::setGlobalEventTracker(nullptr);
}

void kvAttachTemporaryPoolEventTracker(kvMemoryPool* pool) {
    if (!pool || !gSettings._useGlobalEventTracker || !gSettings._useSeparateEventTrackers ||
        pool->getEventTracker())
        return;
    if (kvEventTracker* tracker =
            kvCreateMemoryEventTracker(kvMemoryTrackingSettings::kTemporaryPoolTrackerCapacity)) {
        pool->setEventTracker(tracker);
        tracker->release();
    }
}

void kvMemoryTrackingExit() {
    kvMemoryPoolContext* main = kvKelvaneMemoryPoolContext;
    if (kvEventTracker* global = kvEventTracker::getGlobalEventTracker()) {
        global->inExitSetup();
        global->setEventTag("exitIn");
    }
    if (main && gSettings._useSeparateEventTrackers) {
        main->globalEventTrackingOutput();
        main->eventTrackingOutput();
    }
}

namespace {

// The items as the allocation events of a new event tracker, written to a file.
void writeMemoryMapEvents(const kvMemoryMapList& list, const char* fileName) {
    if (!kvCoreObjectListExists())
        return;
    kvEventTracker* tracker = kvEventTracker::_instantiateFromPool(kvMemoryPool::getNonTrackedMemoryPool());
    if (!tracker)
        return;
    tracker->setCapacity(list.getCount());
    tracker->setFlags(tracker->getFlags() | kvEventTracker::kColorItems);
    tracker->_memoryFieldFilterFlags = 0xFFFFFFDFu;
    if (tracker->activate() == kSuccess) {
        for (int i = 0; i < list.getCount(); ++i) {
            const kvMemoryMapItem* item = list.get(i);
            kvEventData event(kvEventTracker::kMemoryAllocation, reinterpret_cast<void*>(item->_start),
                              int(std::min<size_t>(item->_size, 0x7FFFFFFF)), 0, nullptr, nullptr, nullptr,
                              item->_annotation, nullptr, 0, item->_poolName);
            tracker->recordEvent(&event, -1);
        }
        tracker->writeToFile(fileName);
        tracker->deactivate();
    }
    tracker->release();
}

int trackerEventCount(const kvEventTracker* tracker) {
    return tracker->getCount();
}

kvObject* trackerObject(kvEventTracker* tracker) {
    return tracker;
}

bool showLeaksWithoutGlobalTracker() {
    return kvShowLeaksWithoutGlobalTracker();
}

void attachOnDemandTracker(kvMemoryPoolContext* context, int handle) {
    if (context)
        context->attachOnDemandEventTracker(handle);
}

kvMetaObject* trackerClass() {
    return kvEventTracker::getClassTypeLazy();
}

void registerTrackerClass() {
    kvEventTracker::arkRegister();
}

} // namespace

const kvMemoryTrackerHooks& kvEventTrackerMemoryHooks() {
    static const kvMemoryTrackerHooks hooks{
        &trackerEventCount,    &trackerClass,    &registerTrackerClass, &writeMemoryMapEvents,
        &recordMemoryEvent,    &recordPoolEvent, &trackerObject,        &showLeaksWithoutGlobalTracker,
        &attachOnDemandTracker};
    return hooks;
}

} // namespace Zuz::Core
