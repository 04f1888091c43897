#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvMemoryPoolStatisticsInfo.h"

#include "engine/core/alloc/kvMemoryTrackerHooks.h"
#include "engine/core/alloc/kvSystemMemory.h"
#include "engine/core/base/kvMemoryReport.h"
#include "engine/core/object/kvMemory.h"
#include "engine/core/object/kvMemoryPoolFactory.h"
#include "engine/core/object/kvMemoryPoolInfo.h"
#include "engine/core/object/kvMemorySettings.h"

#include "engine/core/object/kvArrayMetaField.h"
#include "engine/core/object/kvClassRegistry.h"
#include "engine/core/object/kvFieldDeclarer.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace Zuz::Core {

const char* const kvKelvaneMemoryPoolNames[kKVMemoryPoolHandleCount] = {
    "Bootstrap",   "System",        "Static",     "MetaData",    "String",    "NonTracked", "Default",
    "Current",     "Fast",          "AGP",        "Auxiliary",   "LongTerm",  "MediumTerm", "ShortTerm",
    "Application", "VisualContext", "Statistics", "Level",       "World",     "Actor",      "AnimationData",
    "Geometry",    "Vertex",        "Image",      "ImageObject", "Attribute", "Node",       "Physics",
    "AI",          "Audio",         "Video",      "Temporary",   "Frame",     "DMA",        "Shader",
    "RenderList",  "Texture",       "Clut",       "DriverData",  "Handles",   "List",       "User0",
    "User1",       "User2",         "User3",      "User4",       "User5",     "User6",      "User7",
    "User8",       "User9",         "User10",     "User11",      "User12",    "User13",     "User14",
    "User15",      "User16",        "User17",     "User18",      "User19",    "User20",     "User21",
    "User22",      "User23",        "User24",     "User25",      "User26",    "User27",     "User28",
    "User29",      "User30",        "User31"};

int kvKelvaneMemoryPoolHandle(const char* name) {
    if (!name || !*name)
        return -1;
    for (int h = 0; h < kKVMemoryPoolHandleCount; ++h)
        if (std::strcmp(name, kvKelvaneMemoryPoolNames[h]) == 0)
            return h;
    return -1;
}

size_t kvMemoryPoolContext::_bootstrapPoolPreSize = 0;
size_t kvMemoryPoolContext::_systemPoolPreSize = 0;
size_t kvMemoryPoolContext::_staticPoolPreSize = 0;
size_t kvMemoryPoolContext::_metaPoolPreSize = 0;
size_t kvMemoryPoolContext::_stringPoolPreSize = 0;
size_t kvMemoryPoolContext::_defaultPoolPreSizeSetting = 0;

kvMemoryPoolContext* kvKelvaneMemoryPoolContext = nullptr;

namespace {

int gDefaultContextFlags = 0;
std::string gDefaultPoolClassName;

constexpr int kStackDepth = 8;
kvMemoryPoolContext* gStack[kStackDepth] = {};
int gStackIndex = 0;

// Guards alias chains that lead back to themselves.
thread_local int gResolveDepth = 0;

bool validHandle(int h) {
    return unsigned(h) < unsigned(kKVMemoryPoolHandleCount);
}

void copyName(char* to, size_t size, const char* from) {
    std::strncpy(to, from ? from : "", size - 1);
    to[size - 1] = 0;
}

} // namespace

void kvSetDefaultMemoryPoolContextFlags(int flags) {
    gDefaultContextFlags = flags;
}
int kvGetDefaultMemoryPoolContextFlags() {
    return gDefaultContextFlags;
}
void kvSetDefaultMemoryPoolClassName(const char* name) {
    gDefaultPoolClassName = name ? name : "";
}
const char* kvGetDefaultMemoryPoolClassName() {
    return gDefaultPoolClassName.c_str();
}

void kvRegisterMemoryPoolContext(kvMemoryPoolContext* context, bool first);
void kvUnregisterMemoryPoolContext(kvMemoryPoolContext* context);

namespace {
int inheritedContextFlags() {
    return kvKelvaneMemoryPoolContext ? kvKelvaneMemoryPoolContext->getFlags() : gDefaultContextFlags;
}
} // namespace

KV_IMPLEMENT_CLASS_REGISTRATION_EX(kvMemoryPoolContext, kvObject, false, &kvMemoryPoolContext::userRegister,
                                   nullptr)
KV_FIELDS(kvMemoryPoolContext)
KV_FIELD(_name, kvCharArrayMetaField)->setCount(64);
KV_FIELD(_nextUserHandle, kvIntMetaField)->setDefault(41);
KV_FIELD(_memoryPoolContextFlags, kvIntMetaField);
KV_OBJECT_FIELD(_memoryPoolContextInfo, kvMemoryPoolContextInfo);
KV_FIELDS_END

kvMemoryPoolContext* kvMemoryPoolContext::_instantiateFromPool(kvMemoryPool* pool) {
    if (!kvMemoryPool::registryUsable())
        return nullptr;
    arkRegister();
    return static_cast<kvMemoryPoolContext*>(kvCreateFromMeta(_Meta, pool));
}

// The description objects live in pools of the registry's time: they go with the registry, while
// a context made directly (the main one) outlives it.
void kvMemoryPoolContext::userRegister() {
    kvMetaObject::registerClassDestructor(&kvMemoryPoolContext::releaseAllContextInfos);
}

void kvMemoryPoolContext::releaseAllContextInfos() {
    for (int i = 0; kvMemoryPoolContext* c = getIndexedMemoryPoolContext(i); ++i) {
        if (kvMemoryPoolContextInfo* info = c->_memoryPoolContextInfo) {
            c->_memoryPoolContextInfo = nullptr;
            info->dispose();
        }
    }
}

void* kvMemoryPoolContext::operator new(size_t size) {
    void* p = std::malloc(size);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void kvMemoryPoolContext::operator delete(void* p) {
    std::free(p);
}

kvMemoryPoolContext::kvMemoryPoolContext(const char* name) {
    initializeDirect(name, inheritedContextFlags());
}

kvMemoryPoolContext::kvMemoryPoolContext(const char* name, int flags) {
    initializeDirect(name, flags);
}

void kvMemoryPoolContext::initializeDirect(const char* name, int flags) {
    _madeDirectly = true;
    _memoryPoolContextFlags = flags;
    setName(name);
    clearEntries();
    kvRegisterMemoryPoolContext(this, false);
    _registered = true;
    ++gStatObjectCount;
}

kvMemoryPoolContext* kvMemoryPoolContext::create(const char* name, kvMemoryPool* pool) {
    return create(name, inheritedContextFlags(), pool);
}

kvMemoryPoolContext* kvMemoryPoolContext::create(const char* name, int flags, kvMemoryPool* pool) {
    if (kvMemoryPool::registryUsable()) {
        if (!pool)
            pool = kvGetMemoryPool(kKVMemoryPoolBootstrap);
        if (kvMemoryPoolContext* context = _instantiateFromPool(pool)) {
            context->setName(name);
            context->_memoryPoolContextFlags = flags;
            return context;
        }
    }
    return new kvMemoryPoolContext(name, flags);
}

void kvMemoryPoolContext::userConstruct() {
    clearEntries();
    if (!_registered) {
        kvRegisterMemoryPoolContext(this, false);
        _registered = true;
    }
}

void kvMemoryPoolContext::userResetFields(bool) {
    _memoryPoolContextFlags = inheritedContextFlags();
}

void kvMemoryPoolContext::userDestruct() {
    tearDown();
}

void kvMemoryPoolContext::tearDown() {
    if (_registered) {
        kvUnregisterMemoryPoolContext(this);
        _registered = false;
    }
    for (int h = kKVMemoryPoolHandleCount - 1; h >= 0; --h)
        destroyPool(h);
    resetMemoryPoolInfos();
    if (kvMemoryPoolContextInfo* info = _memoryPoolContextInfo) {
        _memoryPoolContextInfo = nullptr;
        info->dispose();
    }
}

void kvMemoryPoolContext::unref() {
    if (!_madeDirectly) {
        kvObject::decrementRefCount();
        return;
    }
    bool last = false;
    {
        kvReferenceCountGuard guard;
        const uint32_t count = _word & kRefCountMask;
        last = count == 1;
        if (count)
            _word = (_word & ~kRefCountMask) | (count - 1);
    }
    if (last)
        destroy();
}

void kvMemoryPoolContext::destroy() {
    tearDown();
    this->kvMemoryPoolContext::~kvMemoryPoolContext();
    std::free(this);
    --gStatObjectCount;
}

kvMemoryPoolContextInfo* kvMemoryPoolContext::getMemoryPoolContextInfo() {
    if (!_memoryPoolContextInfo && kvMemoryPool::registryUsable()) {
        kvMemoryPoolInfoArkRegister();
        _memoryPoolContextInfo =
            kvMemoryPoolContextInfo::_instantiateFromPool(kvGetMemoryPool(kKVMemoryPoolBootstrap));
    }
    return _memoryPoolContextInfo;
}

void kvMemoryPoolContext::setName(const char* name) {
    copyName(_name, sizeof _name, name);
}

void kvMemoryPoolContext::clearEntries() {
    for (int h = 0; h < kKVMemoryPoolHandleCount; ++h) {
        Entry& e = _entries[h];
        e.pool = nullptr;
        e.alias = -1;
        copyName(e.name, sizeof e.name, kvKelvaneMemoryPoolNames[h]);
        e.info = nullptr;
        e.arenaSourceFlags = 0;
        e.scopeOptions = 0;
    }
}

// Entries ----------------------------------------------------------------------------------------

kvMemoryPool* kvMemoryPoolContext::getMemoryPool(int h) {
    if (!validHandle(h))
        return nullptr;
    Entry& e = _entries[h];
    if (e.pool)
        return e.pool;
    if (gResolveDepth > 2 * kKVMemoryPoolHandleCount)
        return nullptr;
    struct Depth {
        Depth() { ++gResolveDepth; }
        ~Depth() { --gResolveDepth; }
    } depth;
    if (!(_memoryPoolContextFlags & kAliasPools) && e.alias != -1)
        return kvGetMemoryPool(e.alias);
    if (e.scopeOptions & kScopeOnDemand) {
        initializeOnDemandPool(h);
        return e.pool;
    }
    kvMemoryPoolContext* prev = previous();
    return prev ? prev->getMemoryPool(h) : nullptr;
}

kvMemoryPool* kvMemoryPoolContext::getMemoryPool(const char* name) {
    if (!name || !*name)
        return nullptr;
    for (int h = 0; h < kKVMemoryPoolHandleCount; ++h)
        if (std::strcmp(_entries[h].name, name) == 0)
            return getMemoryPool(h);
    kvMemoryPoolContext* prev = previous();
    return prev ? prev->getMemoryPool(name) : nullptr;
}

void kvMemoryPoolContext::nameUnnamedPool(int h, kvMemoryPool* pool) {
    if (pool->getName()[0])
        return;
    char name[256];
    std::snprintf(name, sizeof name, "%s.%s", _name, _entries[h].name);
    pool->setName(name);
}

void kvMemoryPoolContext::setMemoryPool(int h, kvMemoryPool* pool) {
    if (!validHandle(h))
        return;
    Entry& e = _entries[h];
    if (e.pool == pool)
        return;
    if (e.pool)
        destroyPool(h);
    e.pool = pool;
    if (pool) {
        pool->ref();
        nameUnnamedPool(h, pool);
    }
    if (h >= _nextUserHandle)
        _nextUserHandle = h + 1;
}

void kvMemoryPoolContext::setCommonMemoryPool(const int* handles, kvMemoryPool* pool) {
    for (; handles && *handles != kKVMemoryPoolHandleEnd; ++handles)
        setMemoryPool(*handles, pool);
}

bool kvMemoryPoolContext::isMemoryPoolSet(int h) const {
    return validHandle(h) && _entries[h].pool;
}

int kvMemoryPoolContext::getMemoryPoolAliasHandle(int h) const {
    return validHandle(h) ? _entries[h].alias : -1;
}

int kvMemoryPoolContext::getMemoryPoolAliasHandle(const char* name) const {
    if (!name)
        return -1;
    for (const Entry& e : _entries)
        if (std::strcmp(e.name, name) == 0)
            return e.alias;
    return -1;
}

void kvMemoryPoolContext::setMemoryPoolAliasHandle(int h, int alias) {
    if (!validHandle(h))
        return;
    if (_entries[h].pool)
        destroyPool(h);
    _entries[h].alias = alias;
}

void kvMemoryPoolContext::setCommonMemoryPoolAliasHandle(const int* handles, int alias) {
    for (; handles && *handles != kKVMemoryPoolHandleEnd; ++handles)
        setMemoryPoolAliasHandle(*handles, alias);
}

const char* kvMemoryPoolContext::getMemoryPoolName(int h) {
    if (!validHandle(h))
        return "";
    if (_entries[h].name[0] && _entries[h].pool)
        return _entries[h].name;
    kvMemoryPoolContext* prev = previous();
    return prev ? prev->getMemoryPoolName(h) : "";
}

const char* kvMemoryPoolContext::getMemoryPoolName(kvMemoryPool* pool) {
    if (!pool)
        return "";
    for (const Entry& e : _entries)
        if (e.pool == pool)
            return e.name;
    kvMemoryPoolContext* prev = previous();
    return prev ? prev->getMemoryPoolName(pool) : pool->getName();
}

namespace {
thread_local char gNameWithContext[64];
}

namespace {
const char* withContext(const char* context, const char* name) {
    const std::string text = std::string(context) + "." + name;
    copyName(gNameWithContext, sizeof gNameWithContext, text.c_str());
    return gNameWithContext;
}
} // namespace

const char* kvMemoryPoolContext::getMemoryPoolNameWithContext(int h) {
    return withContext(_name, getMemoryPoolName(h));
}

const char* kvMemoryPoolContext::getMemoryPoolNameWithContext(kvMemoryPool* pool) {
    return withContext(_name, getMemoryPoolName(pool));
}

void kvMemoryPoolContext::setMemoryPoolName(int h, const char* name) {
    if (!validHandle(h))
        return;
    copyName(_entries[h].name, sizeof _entries[h].name, name);
    if (_entries[h].info)
        _entries[h].info->setNameText(_entries[h].name);
}

int kvMemoryPoolContext::getMemoryPoolHandle(const char* name) {
    if (!name || !*name)
        return -1;
    for (int h = 0; h < kKVMemoryPoolHandleCount; ++h)
        if (std::strcmp(_entries[h].name, name) == 0)
            return h;
    kvMemoryPoolContext* prev = previous();
    return prev ? prev->getMemoryPoolHandle(name) : -1;
}

int kvMemoryPoolContext::getMemoryPoolHandle(kvMemoryPool* pool) {
    for (int h = 0; h < kKVMemoryPoolHandleCount; ++h)
        if (pool && _entries[h].pool == pool)
            return h;
    kvMemoryPoolContext* prev = previous();
    return prev ? prev->getMemoryPoolHandle(pool) : -1;
}

int kvMemoryPoolContext::getMemoryPoolHandleFromHandleName(const char* text) {
    if (!text)
        return -1;
    if (std::strncmp(text, "kKVMemoryPoolHandle", 19) == 0)
        text += 19;
    else if (std::strncmp(text, "kKVMemoryPool", 13) == 0)
        text += 13;
    for (int h = 0; h < kKVMemoryPoolHandleCount; ++h)
        if (std::strcmp(_entries[h].name, text) == 0)
            return h;
    return kvKelvaneMemoryPoolHandle(text);
}

int kvMemoryPoolContext::getMemoryPoolScopeOptions(int h) const {
    return validHandle(h) ? _entries[h].scopeOptions : 0;
}

void kvMemoryPoolContext::setMemoryPoolScopeOptions(int h, int options) {
    if (validHandle(h))
        _entries[h].scopeOptions = options;
}

// Life -------------------------------------------------------------------------------------------

kvResult kvMemoryPoolContext::activate() {
    for (Entry& e : _entries)
        if (e.pool && !e.pool->isActive())
            e.pool->activate();
    _memoryPoolContextFlags |= kActive;
    return kSuccess;
}

kvResult kvMemoryPoolContext::deactivate() {
    for (Entry& e : _entries) {
        if (e.pool && e.pool->getRefCount() == 1) {
            if (e.pool->getTotalAllocatedSize())
                e.pool->displayPoolStatistics(nullptr);
            e.pool->deactivate();
        }
    }
    _memoryPoolContextFlags &= ~kActive;
    return kSuccess;
}

kvResult kvMemoryPoolContext::reset() {
    for (Entry& e : _entries)
        if (e.pool && e.pool->getRefCount() == 1)
            e.pool->reset();
    return kSuccess;
}

void kvMemoryPoolContext::clear() {
    resetMemoryPoolInfos();
    for (int h = kKVMemoryPoolHandleCount - 1; h >= 0; --h)
        destroyPool(h);
    clearEntries();
}

// Descriptions -----------------------------------------------------------------------------------

const kvMemoryPoolInfo* kvMemoryPoolContext::getMemoryPoolInfo(int h) const {
    return validHandle(h) ? _entries[h].info : nullptr;
}

namespace {

// The context's description list holds every entry's description too (both count it), when the
// list and the description are engine objects.
void keepInList(kvMemoryPoolContext& context, kvMemoryPoolInfo* info) {
    if (!info || info->isMadeDirectly())
        return;
    kvMemoryPoolContextInfo* list = context.getMemoryPoolContextInfo();
    if (!list || list->isMadeDirectly())
        return;
    for (int i = 0; i < list->getMemoryPoolInfoCount(); ++i)
        if (list->getMemoryPoolInfo(i) == info)
            return;
    list->addMemoryPoolInfo(info);
}

// The list's description of that name, else of that handle name; null without one.
kvMemoryPoolInfo* listedDescription(kvMemoryPoolContextInfo* list, const kvMemoryPoolInfo& info) {
    if (!list || list->isMadeDirectly())
        return nullptr;
    kvMemoryPoolInfo* found = list->findMemoryPoolInfo(info.name());
    if (!found && !info._handleName.empty())
        found = list->findMemoryPoolInfoByHandleName(info._handleName.c_str());
    return found && !found->isMadeDirectly() ? found : nullptr;
}

} // namespace

void kvMemoryPoolContext::resetMemoryPoolInfos() {
    for (Entry& e : _entries) {
        if (e.info)
            e.info->dispose();
        e.info = nullptr;
    }
    if (kvMemoryPoolContextInfo* list = _memoryPoolContextInfo) {
        _memoryPoolContextInfo = nullptr;
        list->dispose();
    }
}

kvResult kvMemoryPoolContext::writeMemoryPoolInfo(int h, const kvMemoryPoolInfo& info, bool build) {
    if (h == -1) {
        h = _nextUserHandle;
        if (h > kKVMemoryPoolHandleCount - 1)
            return kFailure;
        ++_nextUserHandle;
    } else if (h >= _nextUserHandle) {
        _nextUserHandle = h + 1;
    }
    if (!validHandle(h))
        return kFailure;
    Entry& e = _entries[h];
    copyName(e.name, sizeof e.name, info.name());
    if (!e.info) {
        if (kvMemoryPoolInfo* listed = listedDescription(_memoryPoolContextInfo, info)) {
            listed->ref();
            e.info = listed;
        } else {
            e.info = kvMemoryPoolInfo::create();
            keepInList(*this, e.info);
        }
    }
    if (e.info != &info) {
        e.info->copySettingsFrom(info);
        e.info->setNameText(info.name());
        e.info->_handleName = info._handleName.empty() ? kvKelvaneMemoryPoolNames[h] : info._handleName;
    }
    if (build && initializePool(h, false) != kSuccess)
        return kFailure;
    return kSuccess;
}

kvResult kvMemoryPoolContext::initializeMemoryPoolInfos(bool defaults) {
    resetMemoryPoolInfos();
    auto describe = [this](int h) -> kvMemoryPoolInfo& {
        Entry& e = _entries[h];
        e.info = kvMemoryPoolInfo::create();
        e.info->setNameText(e.name);
        e.info->_handleName = kvKelvaneMemoryPoolNames[h];
        keepInList(*this, e.info);
        return *e.info;
    };
    const bool main = this == kvKelvaneMemoryPoolContext;
    if (_memoryPoolContextFlags & kSeparatePools) {
        for (int h = 0; h < kKVMemoryPoolHandleCount; ++h)
            describe(h);
        return kSuccess;
    }
    if (!defaults)
        return kSuccess;
    for (int h = 0; h <= kKVMemoryPoolList; ++h) {
        kvMemoryPoolInfo& info = describe(h);
        const char* alias = nullptr;
        if (h == kKVMemoryPoolBootstrap) {
            info._releaseOptions = "InhibitEventTracker";
        } else if (h == kKVMemoryPoolSystem) {
            if (main && _systemPoolSize)
                info._size = (long long)_systemPoolSize;
            else if (main)
                info._aliasedTo = "Bootstrap";
        } else if (h == kKVMemoryPoolDefault) {
            if (main && _defaultPoolPreSize)
                info._size = (long long)_defaultPoolPreSize;
        } else if (h == kKVMemoryPoolFast && _scratchPoolSize) {
            const size_t page = kvGetPageSize();
            info._size = (long long)((_scratchPoolSize + page - 1) / page * page);
            info._scope = "OnDemand";
        } else if (h == kKVMemoryPoolCurrent) {
            info._aliasedTo = "Default";
            info._directAlias = true;
        } else if (h >= kKVMemoryPoolFast && h <= kKVMemoryPoolShortTerm) {
            alias = "Current";
        } else if (h >= kKVMemoryPoolApplication && h <= kKVMemoryPoolStatistics) {
            alias = "LongTerm";
        } else if ((h >= kKVMemoryPoolLevel && h <= kKVMemoryPoolVideo) || h == kKVMemoryPoolRenderList ||
                   h == kKVMemoryPoolList) {
            alias = "MediumTerm";
        } else if (h == kKVMemoryPoolTemporary || h == kKVMemoryPoolFrame) {
            alias = "ShortTerm";
        } else if (h == kKVMemoryPoolDMA || h == kKVMemoryPoolShader ||
                   (h >= kKVMemoryPoolTexture && h <= kKVMemoryPoolHandles)) {
            alias = "VisualContext";
        }
        if (alias) {
            info._aliasedTo = alias;
            if (info._scope.empty())
                info._scope = "OnDemand";
        }
    }
    return kSuccess;
}

// Building and destroying pools ------------------------------------------------------------------

kvMemoryPool* kvMemoryPoolContext::createPoolOfClass(const char* className) {
    return kvCreateMemoryPoolOfClass(className);
}

kvMemoryPool* kvMemoryPoolContext::bootstrapPool() {
    return _entries[0].pool ? _entries[0].pool : kvGetMemoryPool(kKVMemoryPoolBootstrap);
}

kvMemoryPool* kvMemoryPoolContext::defaultPool() {
    if (_entries[kKVMemoryPoolDefault].pool)
        return _entries[kKVMemoryPoolDefault].pool;
    kvMemoryPool* pool = kvGetMemoryPool(kKVMemoryPoolDefault);
    return pool ? pool : bootstrapPool();
}

kvResult kvMemoryPoolContext::initializePool(int h, bool force) {
    if (!validHandle(h))
        return kFailure;
    Entry& e = _entries[h];
    kvMemoryPoolInfo* info = e.info;
    if (!info)
        return kFailure;
    if (!info->_scope.empty())
        e.scopeOptions = kvMemoryPoolScopeFromText(info->_scope.c_str());
    const int level = e.scopeOptions & kScopeLevelMask;
    if (!force && level != 0 && (e.scopeOptions & (kScopeCreate | kScopeOnDemand)))
        return kSuccess;
    if (e.pool) {
        if (info->_size && (info->_arenaType.empty() || info->_arenaType == "Dynamic"))
            e.pool->setPreSize(size_t(info->_size));
        if (!e.pool->isActive())
            e.pool->activate();
        return kSuccess;
    }
    const bool aliasPools = (_memoryPoolContextFlags & kAliasPools) != 0;
    const bool onDemandLater = (e.scopeOptions & kScopeOnDemand) && !force;
    if (!info->_aliasedTo.empty()) {
        int target = getMemoryPoolHandle(info->_aliasedTo.c_str());
        if (target < 0) {
            kvMemoryPoolContext* current = getCurrentMemoryPoolContext();
            target = current ? current->getMemoryPoolHandle(info->_aliasedTo.c_str()) : -1;
        }
        if (info->_directAlias) {
            kvMemoryPool* pool = nullptr;
            if (target < 0) {
                pool = kvGetMemoryPool(info->_aliasedTo.c_str());
            } else if (target != h) {
                pool = _entries[target].pool;
                if (!pool) {
                    kvMemoryPoolContext* prev = previous();
                    pool = prev ? prev->getMemoryPool(target) : nullptr;
                }
                if (!pool)
                    pool = kvGetMemoryPool(target);
                if (!pool) {
                    if (initializePool(target, force) != kSuccess)
                        return kFailure;
                    pool = _entries[target].pool;
                }
            }
            if (pool) {
                if (aliasPools && h != kKVMemoryPoolCurrent) {
                    if (onDemandLater)
                        return kSuccess;
                    kvMemoryPool* alias = kvCreateAliasMemoryPool(pool, -1);
                    if (!alias)
                        return kFailure;
                    setMemoryPool(h, alias);
                    alias->unref();
                } else {
                    setMemoryPool(h, pool);
                }
                if (!_entries[h].pool->isActive())
                    _entries[h].pool->activate();
                return kSuccess;
            }
        } else if (target >= 0) {
            e.alias = target;
            if (!aliasPools || e.pool || onDemandLater)
                return kSuccess;
            kvMemoryPool* alias = kvCreateAliasMemoryPool(nullptr, target);
            if (!alias)
                return kFailure;
            setMemoryPool(h, alias);
            alias->unref();
            alias->activate();
            return kSuccess;
        }
    }
    kvMemoryPool* pool = createPoolOfClass(info->_class.c_str());
    if (!pool)
        return kFailure;
    nameUnnamedPool(h, pool);
    const size_t page = kvGetPageSize();
    const size_t aligned = (size_t(info->_size) + page - 1) / page * page;
    if (info->_size) {
        const std::string& type = info->_arenaType;
        const std::string& source = info->_source;
        if (type.empty() || type == "Dynamic") {
            pool->setPreSize(size_t(info->_size));
        } else if (type == "Fixed") {
            if (source.empty() || source == "SystemMemory" || source == "Low" || source == "Virtual" ||
                source == "High") {
                if (pool->createFixedSizeArenaFromSystem(aligned) != kSuccess) {
                    pool->unref();
                    return kFailure;
                }
                e.arenaSourceFlags |= 2;
            } else if (source != "Raw" && source != "Custom") {
                kvMemoryPool* from = source == "HighSpeed" ? bootstrapPool() : getMemoryPool(source.c_str());
                if (!from)
                    from = defaultPool();
                if (!from->isActive())
                    from->activate();
                // A pool without the arena it was described with is no success.
                if (pool->createFixedSizeArenaFromPool(size_t(info->_size), from) != kSuccess) {
                    pool->unref();
                    return kFailure;
                }
                from->ref();
                e.arenaSourceFlags |= 1;
            }
        }
    }
    kvConfigurePoolFromInfo(pool, *info);
    setMemoryPool(h, pool);
    pool->unref();
    if (!pool->isActive())
        pool->activate();
    return kSuccess;
}

kvResult kvMemoryPoolContext::initializeOnDemandPool(int h) {
    const kvResult result = initializePool(h, true);
    auto attachTracker = kvGetMemoryTrackerHooks().attachOnDemandTracker;
    if (result == kSuccess && attachTracker)
        attachTracker(this, h);
    return result;
}

kvResult kvMemoryPoolContext::destroyPool(int h) {
    if (!validHandle(h) || !_entries[h].pool)
        return kSuccess;
    Entry& e = _entries[h];
    kvMemoryPool* pool = e.pool;
    e.pool = nullptr;
    if (pool->getRefCount() == 1) {
        pool->deactivate();
        if (e.arenaSourceFlags & 1) {
            void* raw = pool->getRawMemoryForPool();
            pool->setOwnsRawMemory(false);
            pool->setRawMemoryForPool(nullptr, 0, false);
            kvMemoryPool* source = kvMemoryPool::getContainingMemoryPool(static_cast<kvMemory*>(raw));
            kvMemory::kvFree(raw);
            if (source)
                source->unref();
        } else if (e.arenaSourceFlags & 2) {
            if (pool->ownsRawMemory())
                pool->deleteArena();
        } else if (pool->getRawMemoryForPool() && pool->ownsRawMemory()) {
            pool->deleteArena();
        }
        e.arenaSourceFlags = 0;
    }
    pool->unref();
    return kSuccess;
}

kvResult kvMemoryPoolContext::handleStateTransition(int state, bool leaving, int) {
    kvResult result = kSuccess;
    for (int h = 0; h < kKVMemoryPoolHandleCount; ++h) {
        Entry& e = _entries[h];
        if (!(e.scopeOptions & (kScopeCreate | kScopeReset)) || (e.scopeOptions & kScopeLevelMask) != state)
            continue;
        if (leaving) {
            if (!e.pool)
                continue;
            if (e.scopeOptions & kScopeReset)
                e.pool->reset();
            if (e.scopeOptions & kScopeCreate)
                destroyPool(h);
        } else if (e.scopeOptions & kScopeCreate) {
            if (initializePool(h, true) != kSuccess)
                result = kFailure;
        }
    }
    return result;
}

kvResult kvMemoryPoolContext::handleAllContextStateTransition(int state, bool leaving, int n) {
    kvResult result = kSuccess;
    for (int i = 0; i < gStackIndex; ++i)
        if (gStack[i]->handleStateTransition(state, leaving, n) != kSuccess)
            result = kFailure;
    return result;
}

// Start-up and shut-down ---------------------------------------------------------------------------

kvResult kvMemoryPoolContext::bootstrapMemoryPoolInitialization() {
    kvSystemMemory::startUp();
    kvMemoryPool::allowAllocationLocks();
    pushMemoryPoolContext(this);
    const char* className =
        gDefaultPoolClassName == "kvMallocMemoryPool" ? "kvMallocMemoryPool" : "kvArenaMemoryPool";
    kvMemoryPool* bootstrap = createPoolOfClass(className);
    if (!bootstrap)
        return kFailure;
    bootstrap->bootstrapInit();
    _entries[kKVMemoryPoolBootstrap].pool = bootstrap;
    // Compiled-in descriptions may size the five bootstrap pools.
    size_t sizes[] = {_bootstrapPoolPreSize, _systemPoolPreSize, _staticPoolPreSize, _metaPoolPreSize,
                      _stringPoolPreSize};
    const kvMemoryPoolInfoData* records = kvGetDefaultMemoryPoolContextData()
                                              ? kvGetDefaultMemoryPoolContextData()->infos
                                              : kvGetDefaultMemoryPoolData();
    for (const kvMemoryPoolInfoData* r = records; r && (r->name || r->handleName); ++r) {
        const char* key = r->name ? r->name : r->handleName;
        static const char* const names[] = {"Bootstrap", "System", "Static", "MetaData", "String"};
        for (int i = 0; i < 5; ++i) {
            if (kvFindSubStringIgnoreCase(key, names[i])) {
                if (r->size > 0)
                    sizes[i] = size_t(r->size);
                break;
            }
        }
    }
    if (sizes[0])
        bootstrap->setPreSize(sizes[0]);
    bootstrap->activate();
    const size_t presizes[] = {sizes[1], sizes[2], sizes[3], sizes[4]};
    for (int h = kKVMemoryPoolSystem; h <= kKVMemoryPoolString; ++h) {
        const size_t presize = presizes[h - 1];
        kvMemoryPool* pool = nullptr;
        if (presize || (_memoryPoolContextFlags & kSeparatePools)) {
            pool = createPoolOfClass(className);
            if (pool) {
                pool->bootstrapInit();
                pool->setPreSize(presize);
                pool->activate();
            }
        } else if (_memoryPoolContextFlags & kAliasPools) {
            pool = kvCreateAliasMemoryPool(nullptr, kKVMemoryPoolBootstrap);
            if (pool)
                pool->activate();
        } else {
            pool = bootstrap;
            pool->ref();
        }
        _entries[h].pool = pool;
    }
    for (int h = kKVMemoryPoolNonTracked; h < kKVMemoryPoolHandleCount; ++h) {
        bootstrap->ref();
        _entries[h].pool = bootstrap;
    }
    for (int h = 0; h < kKVMemoryPoolHandleCount; ++h)
        if (_entries[h].pool)
            nameUnnamedPool(h, _entries[h].pool);
    return kSuccess;
}

kvResult kvMemoryPoolContext::globalMemoryPoolInitialize(kvRegistry* registry) {
    kvResult result = kSuccess;
    kvMemoryPoolStatisticsArkRegister();
    kvMemoryPoolInfoArkRegister();
    if (kvMemoryPool::registryUsable())
        arkRegister();
    if (!registry)
        registry = kvMemorySettings::mainRegistry();
    if (registry)
        applyCoreSettings(registry);
    const int defaults = kvMemoryPool::_defaultPoolOptionFlags;
    for (Entry& e : _entries) {
        if (!e.pool)
            continue;
        int flags = (defaults & ~kvMemoryPool::kSentinels) |
                    (e.pool->getPoolOptionFlags() & kvMemoryPool::kSentinels);
        if (defaults)
            flags |= kvMemoryPool::kAutoLock;
        e.pool->setPoolOptionFlags(flags);
        if (defaults)
            e.pool->setAutoLockAllocationState(true);
    }
    if (this == kvKelvaneMemoryPoolContext)
        kvRegisterMemoryPoolContext(this, true);
    // Without usable descriptions every handle keeps its bootstrap pool, so
    // the engine can still run and report; the context is not marked active.
    if (initializeMemoryPoolContexts(registry) != kSuccess) {
        static kvMemoryMessage message;
        kvMemoryReport(
            message, kMemoryReportError,
            "Memory pool contexts could not be read from the ini file; the bootstrap pools stay in use.");
        return kFailure;
    }
    if (initializeCustomPools() != kSuccess)
        return kFailure;
    kvMemoryPool* bootstrap = _entries[kKVMemoryPoolBootstrap].pool;
    for (int h = kKVMemoryPoolDefault; h < kKVMemoryPoolHandleCount; ++h) {
        if (_entries[h].pool == bootstrap) {
            _entries[h].pool = nullptr;
            bootstrap->unref();
        }
    }
    for (int h = 0; h < kKVMemoryPoolHandleCount; ++h) {
        if (h == kKVMemoryPoolCurrent) {
            if (_entries[kKVMemoryPoolDefault].pool)
                setMemoryPool(h, _entries[kKVMemoryPoolDefault].pool);
            else if (_entries[kKVMemoryPoolDefault].alias != -1)
                _entries[h].alias = _entries[kKVMemoryPoolDefault].alias;
            else if (_entries[h].info && initializePool(h, false) != kSuccess)
                result = kFailure;
            continue;
        }
        // A handle nobody described stays empty and resolves through its context.
        if (_entries[h].info && initializePool(h, false) != kSuccess)
            result = kFailure;
    }
    if (this == kvKelvaneMemoryPoolContext && _entries[kKVMemoryPoolNonTracked].pool == bootstrap) {
        kvMemoryPool* pool = kvCreateMemoryPoolOfClass("kvArenaMemoryPool");
        if (pool) {
            pool->setPoolOptionFlags(pool->getPoolOptionFlags() & ~kvMemoryPool::kDelayFree);
            if (_nonTrackedPoolPreSize)
                pool->setPreSize(_nonTrackedPoolPreSize);
            pool->activate();
            setMemoryPool(kKVMemoryPoolNonTracked, pool);
            pool->unref();
        }
    }
    for (Entry& e : _entries)
        if (e.pool && !e.pool->isActive())
            e.pool->activate();
    for (int i = 0; kvMemoryPoolContext* c = getIndexedMemoryPoolContext(i); ++i) {
        if (c == this)
            continue;
        if (c->initializePoolsFromInfos() != kSuccess)
            result = kFailure;
        c->activate();
    }
    if (result == kSuccess)
        _memoryPoolContextFlags |= kActive;
    return result;
}

kvResult kvMemoryPoolContext::globalMemoryPoolPreReset() {
    if (this == kvKelvaneMemoryPoolContext)
        releaseFurtherContexts();
    resetMemoryPoolInfos();
    return kSuccess;
}

kvResult kvMemoryPoolContext::globalMemoryPoolReset() {
    if (this == kvKelvaneMemoryPoolContext) {
        kvMemoryPool::setMemoryDictionary(nullptr);
        while (gStackIndex > 1)
            popMemoryPoolContext();
    }
    for (Entry& e : _entries) {
        if (e.pool && (e.pool->getPoolOptionFlags() & kvMemoryPool::kDelayFree)) {
            e.pool->setPoolOptionFlags(e.pool->getPoolOptionFlags() & ~kvMemoryPool::kDelayFree);
            e.pool->freeDelayedFreeBlocks();
        }
    }
    for (int h = kKVMemoryPoolHandleCount - 1; h >= kKVMemoryPoolNonTracked; --h)
        destroyPool(h);
    return kSuccess;
}

kvResult kvMemoryPoolContext::bootstrapMemoryPoolReset() {
    while (gStackIndex > 1)
        popMemoryPoolContext();
    kvMemoryPool* bootstrap = _entries[kKVMemoryPoolBootstrap].pool;
    for (int h = kKVMemoryPoolString; h >= kKVMemoryPoolSystem; --h) {
        kvMemoryPool* pool = _entries[h].pool;
        _entries[h].pool = nullptr;
        if (!pool)
            continue;
        if (pool == bootstrap) {
            bootstrap->unref();
            continue;
        }
        pool->unref();
    }
    _entries[kKVMemoryPoolBootstrap].pool = nullptr;
    while (gStackIndex > 0)
        popMemoryPoolContext();
    if (bootstrap) {
        bootstrap->unref();
    }
    return kSuccess;
}

// A thread's stack ---------------------------------------------------------------------------------

std::atomic<int> kvMemoryPoolContextStack::_threadsWithContextsCount{0};

kvResult kvMemoryPoolContextStack::push(kvMemoryPoolContext* context) const {
    if (!context)
        return kFailure;
    if (*index == 0)
        ++_threadsWithContextsCount;
    if (*index >= capacity)
        return kFailure;
    context->ref();
    contexts[(*index)++] = context;
    return kSuccess;
}

kvMemoryPoolContext* kvMemoryPoolContextStack::pop() const {
    if (*index == 0)
        return nullptr;
    kvMemoryPoolContext* popped = contexts[--*index];
    contexts[*index] = nullptr;
    popped->unref();
    if (*index == 0)
        --_threadsWithContextsCount;
    return popped;
}

kvMemoryPoolContext* kvMemoryPoolContextStack::top() const {
    return *index ? contexts[*index - 1] : kvKelvaneMemoryPoolContext;
}

kvMemoryPoolContext* kvMemoryPoolContextStack::indexed(int at) const {
    if (at < 0 || at >= *index)
        return kvKelvaneMemoryPoolContext;
    return contexts[at];
}

kvMemoryPoolContext* kvMemoryPoolContextStack::named(const char* name) const {
    if (!name)
        return nullptr;
    for (int i = *index - 1; i >= 0; --i)
        if (std::strcmp(contexts[i]->getName(), name) == 0)
            return contexts[i];
    if (kvKelvaneMemoryPoolContext && std::strcmp(kvKelvaneMemoryPoolContext->getName(), name) == 0)
        return kvKelvaneMemoryPoolContext;
    return nullptr;
}

int kvMemoryPoolContextStack::count() const {
    if (kvClassRegistry::current() && kvClassRegistry::current()->_exitPrepared)
        return 0;
    return *index;
}

// The process stack --------------------------------------------------------------------------------

namespace {

std::atomic<kvCallingThreadContextStackHook> gCallingThreadStack{nullptr};

// The calling engine thread's stack, when threads keep stacks of their own at all.
bool callingEngineThread(kvMemoryPoolContextStack* stack) {
    if (kvMemoryPoolContextStack::_threadsWithContextsCount.load(std::memory_order_relaxed) == 0)
        return false;
    kvCallingThreadContextStackHook hook = gCallingThreadStack.load(std::memory_order_acquire);
    return hook && hook(stack);
}

// The calling thread's own stack when it holds contexts.
bool threadStackInUse(kvMemoryPoolContextStack* stack) {
    return callingEngineThread(stack) && stack->count() > 0;
}

} // namespace

void kvSetCallingThreadContextStackHook(kvCallingThreadContextStackHook hook) {
    gCallingThreadStack.store(hook, std::memory_order_release);
}

kvMemoryPoolContext* kvMemoryPoolContext::getCurrentMemoryPoolContext() {
    if (kvMemoryPoolContextStack thread; threadStackInUse(&thread))
        return thread.top();
    return gStackIndex > 0 ? gStack[gStackIndex - 1] : kvKelvaneMemoryPoolContext;
}

kvMemoryPoolContext* kvMemoryPoolContext::getPreviousMemoryPoolContext(kvMemoryPoolContext* c) {
    if (kvMemoryPoolContextStack thread; threadStackInUse(&thread)) {
        const int count = thread.count();
        kvMemoryPoolContext* below = kvKelvaneMemoryPoolContext;
        for (int i = count - 1; i >= 0; --i) {
            if (thread.indexed(i) == c) {
                if (i > 0)
                    below = thread.indexed(i - 1);
                break;
            }
        }
        return below == c ? nullptr : below;
    }
    if (gStackIndex < 2)
        return nullptr;
    for (int i = gStackIndex - 1; i >= 0; --i) {
        if (gStack[i] == c) {
            kvMemoryPoolContext* below = i > 0 ? gStack[i - 1] : nullptr;
            return below == c ? nullptr : below;
        }
    }
    return nullptr;
}

kvMemoryPoolContext* kvMemoryPoolContext::getNamedMemoryPoolContext(const char* name) {
    if (!name)
        return nullptr;
    if (kvMemoryPoolContextStack thread; threadStackInUse(&thread))
        return thread.named(name);
    for (int i = gStackIndex - 1; i >= 0; --i)
        if (std::strcmp(gStack[i]->_name, name) == 0)
            return gStack[i];
    return nullptr;
}

int kvMemoryPoolContext::getMemoryPoolContextCount() {
    if (kvMemoryPoolContextStack thread; threadStackInUse(&thread))
        return thread.count() + 1;
    return gStackIndex;
}

kvMemoryPoolContext* kvMemoryPoolContext::getIndexedStackMemoryPoolContext(int index) {
    kvMemoryPoolContextStack thread;
    if (!threadStackInUse(&thread) || index < 1 || index > thread.count())
        return nullptr;
    return thread.indexed(index - 1);
}

kvResult kvMemoryPoolContext::pushMemoryPoolContext(kvMemoryPoolContext* c) {
    if (!c)
        return kFailure;
    if (kvMemoryPoolContextStack thread; callingEngineThread(&thread))
        return thread.push(c);
    if (gStackIndex >= kStackDepth)
        return kFailure;
    gStack[gStackIndex++] = c;
    c->ref();
    return kSuccess;
}

kvMemoryPoolContext* kvMemoryPoolContext::popMemoryPoolContext() {
    if (kvMemoryPoolContextStack thread; threadStackInUse(&thread))
        return thread.pop();
    if (gStackIndex == 0)
        return nullptr;
    kvMemoryPoolContext* c = gStack[--gStackIndex];
    gStack[gStackIndex] = nullptr;
    c->unref();
    return c;
}

} // namespace Zuz::Core
