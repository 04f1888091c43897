#include "engine/core/object/kvMemoryPoolInfo.h"

#include "engine/core/base/kvMemoryReport.h"
#include "engine/core/object/kvMemoryPool.h"
#include "engine/core/object/kvMemoryPoolContext.h"

#include "engine/core/object/kvClassRegistry.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/core/object/kvStringMetaField.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>

namespace Zuz::Core {

KV_IMPLEMENT_CLASS(kvMemoryPoolInfo, kvInfo)
KV_FIELDS(kvMemoryPoolInfo)
KV_FIELD(_handleName, kvStringMetaField);
KV_FIELD(_aliasedTo, kvStringMetaField);
KV_FIELD(_directAlias, kvBoolMetaField);
KV_FIELD(_size, kvLongMetaField);
KV_FIELD(_maxSize, kvLongMetaField);
KV_FIELD(_minimumIncrement, kvLongMetaField);
KV_FIELD(_address, kvLongMetaField);
KV_FIELD(_class, kvStringMetaField);
KV_FIELD(_arenaType, kvStringMetaField);
KV_FIELD(_source, kvStringMetaField);
KV_FIELD(_scope, kvStringMetaField);
KV_FIELD(_debugOptions, kvStringMetaField);
KV_FIELD(_releaseOptions, kvStringMetaField);
KV_FIELD(_debugChecking, kvStringMetaField);
KV_FIELD(_releaseChecking, kvStringMetaField);
KV_FIELD(_debugMessages, kvStringMetaField);
KV_FIELD(_releaseMessages, kvStringMetaField);
KV_FIELD(_eventTrackerCapacity, kvIntMetaField);
KV_FIELDS_END

KV_IMPLEMENT_OBJECT_LIST(kvMemoryPoolInfoList, kvObjectList, kvMemoryPoolInfo)

void kvMemoryPoolInfoArkRegister() {
    if (!kvClassRegistry::isUp())
        return;
    kvMemoryPoolInfoList::arkRegister();
    kvMemoryPoolContextInfo::arkRegister();
    kvMemoryPoolInfo::arkRegister();
}

void* kvMemoryPoolInfo::operator new(size_t size) {
    void* p = std::malloc(size);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void kvMemoryPoolInfo::operator delete(void* p) {
    std::free(p);
}

kvMemoryPoolInfo* kvMemoryPoolInfo::create(kvMemoryPool* pool) {
    if (kvClassRegistry::isUp()) {
        kvMemoryPoolInfoArkRegister();
        if (!pool)
            pool = kvGetMemoryPool(kKVMemoryPoolBootstrap);
        if (kvMemoryPoolInfo* info = _instantiateFromPool(pool))
            return info;
    }
    auto* info = new kvMemoryPoolInfo;
    info->_madeDirectly = true;
    return info;
}

void kvMemoryPoolInfo::dispose() {
    if (_madeDirectly)
        delete this;
    else
        release();
}

void kvMemoryPoolInfo::clear() {
    kvMemoryPoolInfo empty;
    copySettingsFrom(empty);
    _handleName.clear();
}

void kvMemoryPoolInfo::assign(const kvMemoryPoolInfo& o) {
    _name = o._name;
    _handleName = o._handleName;
    copySettingsFrom(o);
}

void kvMemoryPoolInfo::copySettingsFrom(const kvMemoryPoolInfo& o) {
    if (this == &o)
        return;
    _aliasedTo = o._aliasedTo;
    _directAlias = o._directAlias;
    _size = o._size;
    _maxSize = o._maxSize;
    _minimumIncrement = o._minimumIncrement;
    _address = o._address;
    _class = o._class;
    _arenaType = o._arenaType;
    _source = o._source;
    _scope = o._scope;
    _debugOptions = o._debugOptions;
    _releaseOptions = o._releaseOptions;
    _debugChecking = o._debugChecking;
    _releaseChecking = o._releaseChecking;
    _debugMessages = o._debugMessages;
    _releaseMessages = o._releaseMessages;
    _eventTrackerCapacity = o._eventTrackerCapacity;
}

void kvMemoryPoolInfo::dump() const {
    kvMemoryOutput("kvMemoryPoolInfo:      %s\n", name());
    kvMemoryOutput("_handleName:           %s\n", _handleName.c_str());
    kvMemoryOutput("_aliasedTo:            %s\n", _aliasedTo.c_str());
    kvMemoryOutput("_directAlias:          %d\n", _directAlias ? 1 : 0);
    kvMemoryOutput("_size:                 %lld\n", (long long)_size);
    kvMemoryOutput("_maxSize:              %lld\n", (long long)_maxSize);
    kvMemoryOutput("_minimumIncrement:     %lld\n", (long long)_minimumIncrement);
    kvMemoryOutput("_address:              0x%08llx\n", (unsigned long long)_address);
    kvMemoryOutput("_class:                %s\n", _class.c_str());
    kvMemoryOutput("_arenaType:            %s\n", _arenaType.c_str());
    kvMemoryOutput("_source:               %s\n", _source.c_str());
    kvMemoryOutput("_scope:                %s\n", _scope.c_str());
    kvMemoryOutput("_debugOptions:         %s\n", _debugOptions.c_str());
    kvMemoryOutput("_releaseOptions:       %s\n", _releaseOptions.c_str());
    kvMemoryOutput("_debugChecking:        %s\n", _debugChecking.c_str());
    kvMemoryOutput("_releaseChecking:      %s\n", _releaseChecking.c_str());
    kvMemoryOutput("_debugMessages:        %s\n", _debugMessages.c_str());
    kvMemoryOutput("_releaseMessages:      %s\n", _releaseMessages.c_str());
    kvMemoryOutput("_eventTrackerCapacity: %d\n", int(_eventTrackerCapacity));
}

const char* kvFindSubStringIgnoreCase(const char* text, const char* word) {
    if (!word || !text)
        return nullptr;
    if (!*word)
        return text + std::strlen(text);
    if (!*text)
        return nullptr;
    for (const char* t = text; *t; ++t) {
        const char* a = t;
        const char* w = word;
        while (*a && *w) {
            const bool match =
                *a == *w || (std::isupper((unsigned char)*w) && *a == char(std::tolower((unsigned char)*w)));
            if (!match)
                break;
            ++a;
            ++w;
        }
        if (!*w)
            return t;
    }
    return nullptr;
}

int kvMemoryPoolOptionFlagsFromText(const char* text) {
    static const struct {
        const char* word;
        int flag;
    } words[] = {{"Fill", kvMemoryPool::kFillMemory},
                 {"Zero", kvMemoryPool::kZeroMemory},
                 {"Sentinels", kvMemoryPool::kSentinels},
                 {"Contiguous", kvMemoryPool::kContiguous},
                 {"AutoLock", kvMemoryPool::kAutoLock},
                 {"UseGlobalLock", kvMemoryPool::kUseGlobalLock},
                 {"AssertOnMaxSizeReached", kvMemoryPool::kAssertOnMaxSizeReached},
                 {"AssertOnPreSizeReached", kvMemoryPool::kAssertOnPreSizeReached},
                 {"AssertOnSystemMemoryExhausted", kvMemoryPool::kAssertOnSystemMemoryExhausted},
                 {"AssertOnMemoryOperation", kvMemoryPool::kAssertOnMemoryOperation},
                 {"InhibitArenaCountMessage", kvMemoryPool::kInhibitArenaCountMessage},
                 {"PageAllocator", kvMemoryPool::kPageAllocator},
                 {"PhysicalAllocator", kvMemoryPool::kPhysicalAllocator},
                 {"DelayFree", kvMemoryPool::kDelayFree}};
    int flags = 0;
    for (const auto& w : words)
        if (kvFindSubStringIgnoreCase(text, w.word))
            flags |= w.flag;
    return flags;
}

namespace {
int levelFromText(const char* text, const char* const* words) {
    for (int i = 0; i < 4; ++i)
        if (kvFindSubStringIgnoreCase(text, words[i]))
            return i;
    return -1;
}
} // namespace

int kvMemoryPoolCheckLevelFromText(const char* text) {
    static const char* const words[] = {"NoChecking", "LightChecking", "ModerateChecking", "HeavyChecking"};
    return levelFromText(text, words);
}

int kvMemoryPoolMessageLevelFromText(const char* text) {
    static const char* const words[] = {"NoMessages", "ErrorMessages", "WarningMessages", "Notifications"};
    return levelFromText(text, words);
}

int kvMemoryPoolScopeFromText(const char* text) {
    int scope = 0;
    if (kvFindSubStringIgnoreCase(text, "LongTerm"))
        scope = 0;
    else if (kvFindSubStringIgnoreCase(text, "Level"))
        scope = 1;
    else if (kvFindSubStringIgnoreCase(text, "Frame"))
        scope = 2;
    if (kvFindSubStringIgnoreCase(text, "Create"))
        scope |= kvMemoryPoolContext::kScopeCreate;
    if (kvFindSubStringIgnoreCase(text, "Reset"))
        scope |= kvMemoryPoolContext::kScopeReset;
    if (kvFindSubStringIgnoreCase(text, "OnDemand"))
        scope |= kvMemoryPoolContext::kScopeOnDemand;
    return scope;
}

kvResult kvConfigurePoolFromInfo(kvMemoryPool* pool, const kvMemoryPoolInfo& info, bool keepSentinels) {
    if (info._maxSize)
        pool->setMaxSize(size_t(info._maxSize));
    pool->setMinimumIncrement(size_t(info._minimumIncrement));
    if (!info._releaseOptions.empty()) {
        int flags = kvMemoryPoolOptionFlagsFromText(info._releaseOptions.c_str());
        if (keepSentinels)
            flags =
                (flags & ~kvMemoryPool::kSentinels) | (pool->getPoolOptionFlags() & kvMemoryPool::kSentinels);
        pool->setPoolOptionFlags(flags);
    }
    if (!info._releaseChecking.empty()) {
        const int level = kvMemoryPoolCheckLevelFromText(info._releaseChecking.c_str());
        if (level >= 0)
            pool->setHeapIntegrityCheckLevel(level);
    }
    if (!info._releaseMessages.empty()) {
        const int level = kvMemoryPoolMessageLevelFromText(info._releaseMessages.c_str());
        if (level >= 0)
            pool->setMessageLevel(level);
    }
    if (kvFindSubStringIgnoreCase(info._source.c_str(), "Physical"))
        pool->setPoolOptionFlags(pool->getPoolOptionFlags() | kvMemoryPool::kPhysicalAllocator);
    return kSuccess;
}

} // namespace Zuz::Core
