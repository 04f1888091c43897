// Event tracking of the pool contexts: trackers made at start, tags and markers while running,
// files and leak reports at exit.

#include "engine/core/object/kvMemoryPoolContext.h"

#include "engine/core/base/kvMemoryReport.h"
#include "engine/core/diag/kvEventTracker.h"
#include "engine/core/diag/kvMemoryTracking.h"
#include "engine/core/diag/kvSymbolTable.h"
#include "engine/core/io/kvRegistry.h"
#include "engine/core/object/kvMemoryPool.h"
#include "engine/core/object/kvMemoryPoolInfo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

namespace Zuz::Core {

// The contexts of the process, the main one first.
std::vector<kvMemoryPoolContext*> kvRegisteredMemoryPoolContexts() {
    std::vector<kvMemoryPoolContext*> all;
    if (kvKelvaneMemoryPoolContext)
        all.push_back(kvKelvaneMemoryPoolContext);
    for (int i = 0; kvMemoryPoolContext* c = kvGetIndexedMemoryPoolContext(i); ++i)
        if (c != kvKelvaneMemoryPoolContext)
            all.push_back(c);
    return all;
}

namespace {

std::vector<kvMemoryPoolContext*> registeredContexts() {
    return kvRegisteredMemoryPoolContexts();
}

bool contains(const std::string& text, const char* word) {
    return text.find(word) != std::string::npos;
}

// Saved tags and class names outlive the trackers' own buffers, which the next set overwrites.
const char* keptText(const char* text) {
    static std::mutex lock;
    static auto* texts = new std::unordered_set<std::string>;
    std::lock_guard<std::mutex> hold(lock);
    return texts->insert(text ? text : "").first->c_str();
}

void readCoreSettings(kvRegistry* r, int& contextFlags) {
    kvMemoryTrackingSettings& s = kvGetMemoryTrackingSettings();
    auto flag = [&](const char* key, int bit) {
        bool on = (contextFlags & bit) != 0;
        r->getValue(kvRegistry::kCore, key, on, on, false);
        contextFlags = on ? contextFlags | bit : contextFlags & ~bit;
    };
    flag("useGlobalEventTracker", kvMemoryPoolContext::kGlobalEventTracker);
    flag("useSeparateEventTrackers", kvMemoryPoolContext::kSeparateEventTrackers);
    auto boolean = [&](const char* key, bool& field) {
        r->getValue(kvRegistry::kCore, key, field, field, false);
    };
    boolean("showLeaksOnExit", s._showLeaksOnExit);
    boolean("showMemoryStatisticsOnExit", s._showMemoryStatisticsOnExit);
    boolean("showMemoryStatisticsSummaryOnExit", s._showMemoryStatisticsSummaryOnExit);
    boolean("showObjectStatisticsOnExit", s._showObjectStatisticsOnExit);
    boolean("saveEventTrackerOnExit", s._saveEventTrackerOnExit);
    auto number = [&](const char* key, int& field) {
        r->getValue(kvRegistry::kCore, key, field, field, false);
    };
    number("eventTrackerInitialCapacity", s._eventTrackerInitialCapacity);
    if (s._eventTrackerInitialCapacity <= 0)
        s._eventTrackerInitialCapacity = kvMemoryTrackingSettings::kDefaultInitialCapacity;
    number("eventTrackerEventTypeFilter", s._eventTypeFilter);
    number("eventTrackerMarkerTypeFilter", s._markerTypeFilter);
    number("eventTrackerNotificationTypeFilter", s._notificationTypeFilter);
    number("eventTrackerNotificationCodeFilter", s._notificationCodeFilter);
    int depth = kvEventTracker::kMaxCallStackDepth;
    number("eventTrackerMaxCallStackDepth", depth);
    if (depth >= 0)
        kvEventTracker::kMaxCallStackDepth = depth;
    int scope = int(kvMemoryPool::getEventTrackerScopeFlags());
    number("eventTrackerScopeFlags", scope);
    kvMemoryPool::setEventTrackerScopeFlags(scope);
    auto text = [&](const char* key, const char* current,
                    void (kvMemoryTrackingSettings::*set)(const char*)) {
        std::string value;
        r->getValue(kvRegistry::kCore, key, value, current, false);
        (s.*set)(value.c_str());
    };
    text("memoryEventFormat", s._memoryEventFormat, &kvMemoryTrackingSettings::setMemoryEventFormat);
    text("markerEventFormat", s._markerEventFormat, &kvMemoryTrackingSettings::setMarkerEventFormat);
    text("notificationEventFormat", s._notificationEventFormat,
         &kvMemoryTrackingSettings::setNotificationEventFormat);
    text("eventTrackerFileName", s._eventTrackerFileName, &kvMemoryTrackingSettings::setEventTrackerFileName);
    text("systemPoolEventTrackerFileName", s._systemPoolEventTrackerFileName,
         &kvMemoryTrackingSettings::setSystemPoolEventTrackerFileName);
    text("symbolsFileName", s._symbolsFileName, &kvMemoryTrackingSettings::setSymbolsFileName);
}

} // namespace

// Start ----------------------------------------------------------------------------------------------

kvResult kvMemoryPoolContext::globalEventTrackingInitialize() {
    kvMemoryTrackingSettings& s = kvGetMemoryTrackingSettings();
    s._leakCount = 0;
    if (kvRegistry* registry = kvRegistry::getMainRegistry())
        readCoreSettings(registry, _memoryPoolContextFlags);
    s._useGlobalEventTracker = (_memoryPoolContextFlags & kGlobalEventTracker) != 0;
    s._useSeparateEventTrackers = (_memoryPoolContextFlags & kSeparateEventTrackers) != 0;
    kvResult result = kSuccess;
    if (s._useGlobalEventTracker && !kvEventTracker::getGlobalEventTracker()) {
        kvEventTracker* global = kvCreateMemoryEventTracker(s._eventTrackerInitialCapacity);
        if (global) {
            kvEventTracker::setGlobalEventTracker(global);
            global->release();
        } else {
            result = kFailure;
        }
        kvMemoryPool* system = _entries[kKVMemoryPoolSystem].pool;
        if (*s._systemPoolEventTrackerFileName && system && system != _entries[kKVMemoryPoolBootstrap].pool &&
            !system->getEventTracker()) {
            if (kvEventTracker* own =
                    kvCreateMemoryEventTracker(kvMemoryTrackingSettings::kSystemPoolTrackerCapacity)) {
                system->setEventTracker(own);
                own->release();
            }
        }
    }
    if (eventTrackingInitialize() != kSuccess)
        result = kFailure;
    for (kvMemoryPoolContext* c : registeredContexts()) {
        if (c == this)
            continue;
        c->_memoryPoolContextFlags = (c->_memoryPoolContextFlags & ~kGlobalEventTracker) |
                                     (_memoryPoolContextFlags & kGlobalEventTracker);
        if (c->eventTrackingInitialize() != kSuccess)
            result = kFailure;
    }
    return result;
}

kvResult kvMemoryPoolContext::eventTrackingInitialize() {
    const kvMemoryTrackingSettings& s = kvGetMemoryTrackingSettings();
    const bool useGlobal = (_memoryPoolContextFlags & kGlobalEventTracker) != 0;
    const bool separate = (_memoryPoolContextFlags & kSeparateEventTrackers) != 0;
    kvResult result = kSuccess;
    for (int h = 0; h < kKVMemoryPoolHandleCount; ++h) {
        kvMemoryPool* pool = _entries[h].pool;
        if (h == kKVMemoryPoolNonTracked || !pool || pool->getEventTracker())
            continue;
        const kvMemoryPoolInfo* info = _entries[h].info;
        const std::string options = info ? info->_releaseOptions : std::string();
        const bool own = contains(options, "UseEventTracker");
        if (useGlobal && contains(options, "InhibitEventTracker"))
            continue;
        if (own || (useGlobal && separate)) {
            const int capacity = info && info->_eventTrackerCapacity > 0 ? info->_eventTrackerCapacity
                                                                         : s._eventTrackerInitialCapacity;
            kvEventTracker* tracker = kvCreateMemoryEventTracker(capacity);
            if (!tracker) {
                result = kFailure;
                continue;
            }
            pool->setEventTracker(tracker);
            tracker->release();
        } else if (useGlobal) {
            pool->setEventTracker(kvEventTracker::getGlobalEventTracker());
        }
    }
    return result;
}

kvResult kvMemoryPoolContext::attachOnDemandEventTracker(int h) {
    if (h < 0 || h >= kKVMemoryPoolHandleCount || h == kKVMemoryPoolNonTracked)
        return kSuccess;
    kvMemoryPool* pool = _entries[h].pool;
    if (!pool || pool->getEventTracker())
        return kSuccess;
    const kvMemoryPoolInfo* info = _entries[h].info;
    const std::string options = info ? info->_releaseOptions : std::string();
    const bool useGlobal = (_memoryPoolContextFlags & kGlobalEventTracker) != 0;
    const bool own = contains(options, "UseEventTracker");
    if (useGlobal && contains(options, "InhibitEventTracker"))
        return kSuccess;
    if (useGlobal && !(_memoryPoolContextFlags & kSeparateEventTrackers) && !own) {
        pool->setEventTracker(kvEventTracker::getGlobalEventTracker());
        return kSuccess;
    }
    if (!useGlobal && !own)
        return kSuccess;
    const int capacity = info && info->_eventTrackerCapacity > 0
                             ? info->_eventTrackerCapacity
                             : kvGetMemoryTrackingSettings()._eventTrackerInitialCapacity;
    kvEventTracker* tracker = kvCreateMemoryEventTracker(capacity);
    if (!tracker)
        return kFailure;
    pool->setEventTracker(tracker);
    tracker->release();
    return kSuccess;
}

// Visiting each distinct tracker of a context once, in handle order ---------------------------------

namespace {

template <class F> void forEachTracker(kvMemoryPool* const* pools, F&& visit) {
    std::vector<kvEventTracker*> seen;
    for (int h = 0; h < kKVMemoryPoolHandleCount; ++h) {
        kvEventTracker* tracker = pools[h] ? pools[h]->getEventTracker() : nullptr;
        if (!tracker || std::find(seen.begin(), seen.end(), tracker) != seen.end())
            continue;
        seen.push_back(tracker);
        visit(h, tracker);
    }
}

} // namespace

#define KV_CONTEXT_POOLS                                                                                     \
    kvMemoryPool* pools[kKVMemoryPoolHandleCount];                                                           \
    for (int h = 0; h < kKVMemoryPoolHandleCount; ++h)                                                       \
        pools[h] = _entries[h].pool;

void kvMemoryPoolContext::setEventTag(const char* tag) {
    KV_CONTEXT_POOLS
    forEachTracker(pools, [&](int, kvEventTracker* t) { t->setEventTag(tag); });
}

void kvMemoryPoolContext::setEventClassName(const char* className) {
    KV_CONTEXT_POOLS
    forEachTracker(pools, [&](int, kvEventTracker* t) { t->setEventClassName(className); });
}

void kvMemoryPoolContext::pushEventTag(const char* tag, const char** saved, int n) {
    KV_CONTEXT_POOLS
    int i = 0;
    forEachTracker(pools, [&](int, kvEventTracker* t) {
        if (!saved || i >= n)
            return;
        saved[i++] = keptText(t->_eventTag);
        t->setEventTag(tag);
    });
}

void kvMemoryPoolContext::popEventTag(const char** saved, int n) {
    KV_CONTEXT_POOLS
    int i = 0;
    forEachTracker(pools, [&](int, kvEventTracker* t) {
        if (!saved || i >= n)
            return;
        t->setEventTag(saved[i++]);
    });
}

void kvMemoryPoolContext::pushEventClassName(const char* className, const char** saved, int n) {
    KV_CONTEXT_POOLS
    int i = 0;
    forEachTracker(pools, [&](int, kvEventTracker* t) {
        if (!saved || i >= n)
            return;
        saved[i++] = keptText(t->_eventClassName);
        t->setEventClassName(className);
    });
}

void kvMemoryPoolContext::popEventClassName(const char** saved, int n) {
    KV_CONTEXT_POOLS
    int i = 0;
    forEachTracker(pools, [&](int, kvEventTracker* t) {
        if (!saved || i >= n)
            return;
        t->setEventClassName(saved[i++]);
    });
}

void kvMemoryPoolContext::appendMarker(int type, int code, const char* text) {
    KV_CONTEXT_POOLS
    forEachTracker(pools, [&](int, kvEventTracker* t) {
        if (type < 0 || type >= 32 || !(t->_markerTypeFilterFlags & (1u << type)))
            return;
        kvEventData marker = kvEventData::marker(type, code, text);
        t->recordEvent(&marker, -1);
    });
}

// Exit -------------------------------------------------------------------------------------------------

kvResult kvMemoryPoolContext::eventTrackingOutput() {
    const kvMemoryTrackingSettings& s = kvGetMemoryTrackingSettings();
    kvEventTracker* global = kvEventTracker::getGlobalEventTracker();
    const bool isMain = this == kvKelvaneMemoryPoolContext;
    bool engineNameUsed = false;
    kvResult result = kSuccess;
    KV_CONTEXT_POOLS
    forEachTracker(pools, [&](int h, kvEventTracker* t) {
        if (!isMain && t == global)
            return;
        std::string name;
        if (!engineNameUsed && (t == global || h == kKVMemoryPoolBootstrap || h == kKVMemoryPoolDefault)) {
            engineNameUsed = true;
            name = s._eventTrackerFileName;
        } else if (h == kKVMemoryPoolSystem) {
            name = s._systemPoolEventTrackerFileName;
        }
        if (name.empty())
            name = std::string(getMemoryPoolNameWithContext(h)) + ".kvm";
        if (t->getCount() > 0 && t->writeToFile(name.c_str()) != kSuccess)
            result = kFailure;
    });
    return result;
}

int kvMemoryPoolContext::eventTrackingReset() {
    const kvMemoryTrackingSettings& s = kvGetMemoryTrackingSettings();
    kvEventTracker* global = kvEventTracker::getGlobalEventTracker();
    const bool isMain = this == kvKelvaneMemoryPoolContext;
    int outstanding = 0;
    KV_CONTEXT_POOLS
    forEachTracker(pools, [&](int, kvEventTracker* t) {
        if (!isMain && t == global)
            return;
        if (s._showLeaksOnExit) {
            const int count = t->getOutstandingAllocationCount();
            if (count > 0) {
                t->printOutstandingAllocationRoots();
                t->printOutstandingAllocations();
                outstanding += count;
            }
        }
        t->deactivate();
    });
    for (kvMemoryPool* pool : pools)
        if (pool)
            pool->setEventTracker(nullptr);
    return outstanding;
}

kvResult kvMemoryPoolContext::globalEventTrackingOutput() {
    if (kvEventTracker* global = kvEventTracker::getGlobalEventTracker()) {
        global->inExitSetup();
        global->setEventTag("exitIn");
    }
    kvResult result = kSuccess;
    if (kvGetMemoryTrackingSettings()._saveEventTrackerOnExit) {
        for (kvMemoryPoolContext* c : registeredContexts())
            if (c != kvKelvaneMemoryPoolContext && c->eventTrackingOutput() != kSuccess)
                result = kFailure;
    }
    return result;
}

namespace {

void printObjectStatistics(kvEventTracker* tracker) {
    std::vector<std::string> names;
    if (kvStringTable* table = tracker->_classNames) {
        for (int offset = 0; offset >= 0; offset = table->next(offset)) {
            const char* name = table->get(offset);
            if (!name)
                break;
            names.emplace_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    kvMemoryOutput("    Class                                      allocCnt   freeCnt  allocSum   freeSum\n");
    for (const std::string& name : names) {
        unsigned created = 0, destroyed = 0, createdBytes = 0, destroyedBytes = 0;
        tracker->getObjectStatistics(0, -1, name.c_str(), created, destroyed, createdBytes, destroyedBytes);
        kvMemoryOutput("    %-42s %8d, %8d, %8d, %8d\n", (name + ",").c_str(), int(created), int(destroyed),
                       int(createdBytes), int(destroyedBytes));
    }
}

void printEventStatistics(kvEventTracker* tracker) {
    unsigned events = 0, perType[32] = {}, leaks = 0, allocated = 0, freed = 0, current = 0, peak = 0,
             largest = 0, secondFrame = 0, lastFrame = 0;
    tracker->getEventStatistics(0, -1, events, perType, leaks, allocated, freed, current, peak, largest,
                                secondFrame, kvEventTracker::kSceneStart, 1, lastFrame,
                                kvEventTracker::kSceneStart, -1);
    for (int type = 0; type < 32; ++type) {
        if (!perType[type])
            continue;
        const char* name = tracker->getEventTypeName(type);
        kvMemoryOutput("        %-21s %8d\n", name ? name : "", int(perType[type]));
    }
    kvMemoryOutput("    Total events:             %8d\n"
                   "    Leak count:               %8d\n"
                   "    Total allocation sum:     %8d\n"
                   "    Total deallocation sum:   %8d\n"
                   "    Total outstanding:        %8d\n"
                   "    Second frame outstanding: %8d\n"
                   "    Last frame outstanding:   %8d\n"
                   "    Highest outstanding:      %8d\n"
                   "    Largest allocation:       %8d\n",
                   int(events), int(leaks), int(allocated), int(freed), int(current), int(secondFrame),
                   int(lastFrame), int(peak), int(largest));
}

} // namespace

kvResult kvMemoryPoolContext::globalEventTrackingReset() {
    kvMemoryTrackingSettings& s = kvGetMemoryTrackingSettings();
    if (kvEventTracker* global = kvEventTracker::getGlobalEventTracker()) {
        if (s._showObjectStatisticsOnExit)
            printObjectStatistics(global);
        if (s._showMemoryStatisticsOnExit)
            printEventStatistics(global);
    }
    std::vector<kvMemoryPoolContext*> contexts = registeredContexts();
    for (auto it = contexts.rbegin(); it != contexts.rend(); ++it)
        s._leakCount += (*it)->eventTrackingReset();
    kvEventTracker::setGlobalEventTracker(nullptr);
    return kSuccess;
}

#undef KV_CONTEXT_POOLS

} // namespace Zuz::Core
