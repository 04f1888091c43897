// Lists of pool descriptions, the compiled-in description tables, the copying between
// descriptions and a context's entries, the further contexts of MEMORYPOOLCONTEXTS and the list
// of every context of the process.

#include "engine/core/object/kvMemoryPool.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvMemoryPoolInfo.h"

#include "engine/core/base/kvMemoryReport.h"
#include "engine/core/object/kvMemorySettings.h"

#include "engine/core/object/kvClassRegistry.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvRefMetaField.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <strings.h>
#include <vector>

namespace Zuz::Core {

namespace {

const kvMemoryPoolInfoData* gDefaultPoolData = nullptr;
const kvMemoryPoolContextInfoData* gDefaultContextData = nullptr;

std::vector<kvMemoryPoolContext*>& allContexts() {
    static auto* list = new std::vector<kvMemoryPoolContext*>;
    return *list;
}

// Contexts made from the ini file or the compiled-in tables; the main context releases them.
std::vector<kvMemoryPoolContext*>& madeContexts() {
    static auto* list = new std::vector<kvMemoryPoolContext*>;
    return *list;
}

std::string text(const char* p) {
    return p ? p : "";
}

// A handle name without "kKVMemoryPool" and then without "Handle", unless "Handle" is all that
// would be left.
std::string normalisedHandleName(const std::string& name) {
    std::string n = name;
    if (n.rfind("kKVMemoryPool", 0) == 0)
        n.erase(0, 13);
    if (n.rfind("Handle", 0) == 0 && n.size() > 6)
        n.erase(0, 6);
    return n;
}

} // namespace

void kvSetDefaultMemoryPoolData(const kvMemoryPoolInfoData* records) {
    gDefaultPoolData = records;
}
void kvSetDefaultMemoryPoolContextData(const kvMemoryPoolContextInfoData* contexts) {
    gDefaultContextData = contexts;
}
const kvMemoryPoolInfoData* kvGetDefaultMemoryPoolData() {
    return gDefaultPoolData;
}
const kvMemoryPoolContextInfoData* kvGetDefaultMemoryPoolContextData() {
    return gDefaultContextData;
}

// Descriptions -------------------------------------------------------------------------------------

void kvMemoryPoolInfo::loadFromData(const kvMemoryPoolInfoData& r) {
    setNameText(text(r.name));
    _handleName = text(r.handleName);
    _aliasedTo = text(r.aliasedTo);
    _directAlias = r.directAlias != 0;
    _size = r.size;
    _maxSize = r.maxSize;
    _minimumIncrement = r.minimumIncrement;
    _address = r.address;
    _class = text(r.className);
    _arenaType = text(r.arenaType);
    _source = text(r.source);
    _scope = text(r.scope);
    _releaseOptions = text(r.options);
    _releaseChecking = text(r.checking);
    _releaseMessages = text(r.messages);
    _eventTrackerCapacity = r.eventTrackerCapacity;
}

void kvMemoryPoolInfo::clearForRedefinition() {
    _aliasedTo.clear();
    _directAlias = false;
    _size = _maxSize = _address = 0;
    _class.clear();
    _arenaType.clear();
    _source.clear();
    _scope.clear();
}

kvResult kvReadMemoryPoolInfoSection(kvRegistry* registry, const char* sectionName, kvMemoryPoolInfo& info) {
    return kvMemoryPoolContext::readMemoryPoolInfo(registry, sectionName, info);
}

KV_IMPLEMENT_CLASS(kvMemoryPoolContextInfo, kvInfo)
KV_FIELDS(kvMemoryPoolContextInfo)
KV_OBJECT_FIELD(_memoryPoolInfos, kvMemoryPoolInfoList);
KV_FIELDS_END

void* kvMemoryPoolContextInfo::operator new(size_t size) {
    void* p = std::malloc(size);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void kvMemoryPoolContextInfo::operator delete(void* p) {
    std::free(p);
}

kvMemoryPoolContextInfo* kvMemoryPoolContextInfo::create(kvMemoryPool* pool) {
    if (kvClassRegistry::isUp()) {
        kvMemoryPoolInfoArkRegister();
        if (!pool)
            pool = kvGetMemoryPool(kKVMemoryPoolBootstrap);
        if (kvMemoryPoolContextInfo* info = _instantiateFromPool(pool))
            return info;
    }
    auto* info = new kvMemoryPoolContextInfo;
    info->_madeDirectly = true;
    return info;
}

void kvMemoryPoolContextInfo::dispose() {
    if (_madeDirectly)
        delete this;
    else
        release();
}

void kvMemoryPoolContextInfo::userConstruct() {
    _memoryPoolInfos = kvMemoryPoolInfoList::_instantiateFromPool(getMemoryPool());
}

kvMemoryPoolInfo* kvMemoryPoolContextInfo::makeInfo() const {
    return kvMemoryPoolInfo::create(_memoryPoolInfos ? getMemoryPool() : nullptr);
}

int kvMemoryPoolContextInfo::getMemoryPoolInfoCount() const {
    return _memoryPoolInfos ? _memoryPoolInfos->getCount() : int(_infos.size());
}

kvMemoryPoolInfo* kvMemoryPoolContextInfo::getMemoryPoolInfo(int i) const {
    if (i < 0 || i >= getMemoryPoolInfoCount())
        return nullptr;
    return _memoryPoolInfos ? _memoryPoolInfos->get(i) : _infos[size_t(i)];
}

void kvMemoryPoolContextInfo::adoptMemoryPoolInfo(kvMemoryPoolInfo* info) {
    if (!info)
        return;
    if (!_memoryPoolInfos) {
        _infos.push_back(info);
        return;
    }
    // The list counts references; a description made directly cannot be counted.
    if (info->isMadeDirectly()) {
        kvMemoryPoolInfo* copy = makeInfo();
        copy->assign(*info);
        info->dispose();
        info = copy;
    }
    _memoryPoolInfos->append(info);
    if (!info->isMadeDirectly())
        info->release();
}

void kvMemoryPoolContextInfo::addMemoryPoolInfo(kvMemoryPoolInfo* info) {
    if (!info)
        return;
    if (info->isMadeDirectly()) {
        kvMemoryPoolInfo* copy = makeInfo();
        copy->assign(*info);
        adoptMemoryPoolInfo(copy);
        return;
    }
    info->ref();
    adoptMemoryPoolInfo(info);
}

void kvMemoryPoolContextInfo::removeAt(int i) {
    if (_memoryPoolInfos) {
        _memoryPoolInfos->remove(i);
        return;
    }
    kvMemoryPoolInfo* info = _infos[size_t(i)];
    _infos.erase(_infos.begin() + i);
    info->dispose();
}

void kvMemoryPoolContextInfo::removeMemoryPoolInfo(kvMemoryPoolInfo* info) {
    for (int i = 0; i < getMemoryPoolInfoCount(); ++i)
        if (getMemoryPoolInfo(i) == info) {
            removeAt(i);
            return;
        }
}

void kvMemoryPoolContextInfo::removeAllMemoryPoolInfos() {
    if (_memoryPoolInfos) {
        _memoryPoolInfos->setCount(0);
        return;
    }
    std::vector<kvMemoryPoolInfo*> infos;
    infos.swap(_infos);
    for (kvMemoryPoolInfo* info : infos)
        info->dispose();
}

kvMemoryPoolInfo* kvMemoryPoolContextInfo::findMemoryPoolInfo(const char* name) const {
    for (int i = 0; i < getMemoryPoolInfoCount(); ++i)
        if (getMemoryPoolInfo(i)->hasName(name))
            return getMemoryPoolInfo(i);
    return nullptr;
}

kvMemoryPoolInfo* kvMemoryPoolContextInfo::findMemoryPoolInfoByHandleName(const char* handle) const {
    if (!handle || !*handle)
        return nullptr;
    const std::string wanted = normalisedHandleName(handle);
    for (int i = 0; i < getMemoryPoolInfoCount(); ++i) {
        kvMemoryPoolInfo* info = getMemoryPoolInfo(i);
        if (!info->_handleName.empty() && normalisedHandleName(info->_handleName) == wanted)
            return info;
    }
    return nullptr;
}

void kvMemoryPoolContextInfo::place(kvMemoryPoolInfo* info, const char* key, bool isNew) {
    if (!*info->name())
        info->setNameText(text(key));
    if (!info->_handleName.empty()) {
        const std::string handle = normalisedHandleName(info->_handleName);
        for (int i = 0; i < getMemoryPoolInfoCount();) {
            kvMemoryPoolInfo* other = getMemoryPoolInfo(i);
            if (other != info && !other->_handleName.empty() &&
                normalisedHandleName(other->_handleName) == handle)
                removeAt(i);
            else
                ++i;
        }
    } else if (kvKelvaneMemoryPoolHandle(info->name()) >= 0) {
        info->_handleName = info->name();
    }
    if (isNew)
        adoptMemoryPoolInfo(info);
}

void kvMemoryPoolContextInfo::dump() const {
    kvMemoryOutput("kvMemoryPoolContextInfo: %s (%d)\n", getName() ? getName() : "",
                   getMemoryPoolInfoCount());
    for (int i = 0; i < getMemoryPoolInfoCount(); ++i)
        getMemoryPoolInfo(i)->dump();
}

kvResult kvMemoryPoolContextInfo::loadFromRegistry(kvRegistry* registry, const char* section) {
    if (!registry)
        registry = kvMemorySettings::mainRegistry();
    if (!registry)
        return kFailure;
    const int s = kvMemorySettings::findSection(registry, section && *section ? section : "MEMORYPOOLS");
    if (s < 0)
        return kFailure;
    kvResult result = kSuccess;
    const int keys = kvMemorySettings::getKeyCount(registry, s);
    for (int k = 0; k < keys; ++k) {
        std::string key, value;
        if (!kvMemorySettings::getKeyName(registry, s, unsigned(k), key))
            continue;
        kvMemorySettings::getValue(registry, s, key.c_str(), value, "");
        if (value.empty())
            continue;
        kvMemoryPoolInfo* info = findMemoryPoolInfo(key.c_str());
        const bool isNew = !info;
        if (isNew)
            info = makeInfo();
        else
            info->clearForRedefinition();
        // A refused description is reported, never taken silently.
        if (kvReadMemoryPoolInfoSection(registry, value.c_str(), *info) != kSuccess) {
            result = kFailure;
            if (isNew)
                info->dispose();
            continue;
        }
        place(info, key.c_str(), isNew);
    }
    return result;
}

kvResult kvMemoryPoolContextInfo::loadFromData(const kvMemoryPoolInfoData* records) {
    if (!records)
        return kFailure;
    for (const kvMemoryPoolInfoData* r = records; r->name || r->handleName; ++r) {
        const char* key = r->name ? r->name : r->handleName;
        kvMemoryPoolInfo* info = findMemoryPoolInfo(key);
        const bool isNew = !info;
        kvMemoryPoolInfo record;
        record.loadFromData(*r);
        if (isNew) {
            info = makeInfo();
            info->assign(record);
        } else {
            info->clearForRedefinition();
            info->_handleName = record._handleName;
            info->copySettingsFrom(record);
        }
        place(info, key, isNew);
    }
    return kSuccess;
}

// Descriptions and entries ---------------------------------------------------------------------------

kvResult kvMemoryPoolContext::writeMemoryPoolContextInfo(const kvMemoryPoolContextInfo& info, bool build) {
    kvResult result = kSuccess;
    for (int i = 0; i < info.getMemoryPoolInfoCount(); ++i) {
        const kvMemoryPoolInfo* description = info.getMemoryPoolInfo(i);
        if (!description)
            continue;
        const int h = description->_handleName.empty()
                          ? -1
                          : getMemoryPoolHandleFromHandleName(description->_handleName.c_str());
        if (writeMemoryPoolInfo(h, *description, build) != kSuccess)
            result = kFailure;
    }
    return result;
}

kvResult kvMemoryPoolContext::readMemoryPoolInfo(int h, kvMemoryPoolInfo& info) {
    if (h < 0 || h >= kKVMemoryPoolHandleCount)
        return kFailure;
    Entry& e = _entries[h];
    if (e.info) {
        if (kvMemoryPool* pool = e.pool) {
            const size_t preSize = pool->getPreSize();
            if (preSize) {
                if (pool->getTotalAllocatedSizeHighWithOverhead() > preSize)
                    e.info->_size = (long long)pool->getTotalAllocatedSizeHighWithOverhead();
            } else if (pool->usesRawMemory()) {
                e.info->_size = (long long)pool->getPoolSize();
            }
        }
        info.copySettingsFrom(*e.info);
    }
    info.setNameText(e.name);
    info._handleName = std::string("kKVMemoryPoolHandle") + kvKelvaneMemoryPoolNames[h];
    return kSuccess;
}

kvResult kvMemoryPoolContext::readMemoryPoolContextInfo(kvMemoryPoolContextInfo& info) {
    info.removeAllMemoryPoolInfos();
    kvResult result = kSuccess;
    for (int h = 0; h < kKVMemoryPoolHandleCount; ++h) {
        if (!_entries[h].info)
            continue;
        // Made in the pool that holds the list when it is a registered one.
        auto* description = kvMemoryPoolInfo::create(info._memoryPoolInfos ? info.getMemoryPool() : nullptr);
        if (readMemoryPoolInfo(h, *description) == kSuccess) {
            info.adoptMemoryPoolInfo(description);
        } else {
            description->dispose();
            result = kFailure;
        }
    }
    return result;
}

kvResult kvMemoryPoolContext::loadFromData(const kvMemoryPoolInfoData* records) {
    kvMemoryPoolContextInfo list;
    if (list.loadFromData(records) != kSuccess)
        return kFailure;
    return writeMemoryPoolContextInfo(list, false);
}

kvResult kvMemoryPoolContext::initializePoolsFromInfos() {
    kvResult result = kSuccess;
    for (int h = 0; h < kKVMemoryPoolHandleCount; ++h)
        if (_entries[h].info && initializePool(h, false) != kSuccess)
            result = kFailure;
    return result;
}

// The defaults of this context, the compiled-in descriptions of the main one, then the pool list
// section when one is named.
kvResult kvMemoryPoolContext::describeFromSection(kvRegistry* registry, const char* section) {
    kvResult result = initializeMemoryPoolInfos(true);
    if (this == kvKelvaneMemoryPoolContext && gDefaultPoolData && !gDefaultContextData &&
        loadFromData(gDefaultPoolData) != kSuccess)
        result = kFailure;
    if (registry && section && *section && kvMemorySettings::findSection(registry, section) >= 0 &&
        loadFromRegistry(registry, section) != kSuccess)
        result = kFailure;
    return result;
}

kvResult kvMemoryPoolContext::initializeMemoryPoolContexts(kvRegistry* registry) {
    const int section = registry ? kvMemorySettings::findSection(registry, "MEMORYPOOLCONTEXTS") : -1;
    if (section < 0) {
        kvResult result = describeFromSection(registry, "MEMORYPOOLS");
        const kvMemoryPoolContextInfoData* contexts = gDefaultContextData;
        if (!contexts)
            return result;
        if (!contexts->name)
            return kFailure;
        if (loadFromData(contexts->infos) != kSuccess)
            return kFailure;
        for (const kvMemoryPoolContextInfoData* c = contexts + 1; c->name; ++c) {
            auto* context = create(c->name, holdingPool());
            madeContexts().push_back(context);
            if (context->initializeMemoryPoolInfos(false) != kSuccess ||
                context->loadFromData(c->infos) != kSuccess)
                return kFailure;
        }
        return result;
    }
    std::string key, value;
    if (kvMemorySettings::getKeyCount(registry, section) < 1 ||
        !kvMemorySettings::getKeyName(registry, section, 0, key))
        return kFailure;
    kvMemorySettings::getValue(registry, section, key.c_str(), value, "");
    setName(key.c_str());
    if (describeFromSection(registry, value.c_str()) != kSuccess)
        return kFailure;
    const int keys = kvMemorySettings::getKeyCount(registry, section);
    for (int k = 1; k < keys; ++k) {
        if (!kvMemorySettings::getKeyName(registry, section, unsigned(k), key))
            continue;
        kvMemorySettings::getValue(registry, section, key.c_str(), value, "");
        if (value.empty())
            continue;
        auto* context = create(key.c_str(), holdingPool());
        madeContexts().push_back(context);
        if (context->initializeMemoryPoolInfos(false) != kSuccess ||
            kvMemorySettings::findSection(registry, value.c_str()) < 0 ||
            context->loadFromRegistry(registry, value.c_str()) != kSuccess)
            return kFailure;
    }
    return kSuccess;
}

void kvMemoryPoolContext::releaseFurtherContexts() {
    std::vector<kvMemoryPoolContext*> made;
    made.swap(madeContexts());
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
        (*it)->resetMemoryPoolInfos();
        (*it)->unref();
    }
}

// The list of every context ----------------------------------------------------------------------------

void kvRegisterMemoryPoolContext(kvMemoryPoolContext* context, bool first) {
    auto& list = allContexts();
    list.erase(std::remove(list.begin(), list.end(), context), list.end());
    if (first)
        list.insert(list.begin(), context);
    else
        list.push_back(context);
}

void kvUnregisterMemoryPoolContext(kvMemoryPoolContext* context) {
    auto& list = allContexts();
    list.erase(std::remove(list.begin(), list.end(), context), list.end());
}

kvMemoryPoolContext* kvMemoryPoolContext::getIndexedMemoryPoolContext(int index) {
    const auto& list = allContexts();
    return index >= 0 && size_t(index) < list.size() ? list[size_t(index)] : nullptr;
}

int kvMemoryPoolContext::getRegisteredMemoryPoolContextCount() {
    return int(allContexts().size());
}

kvMemoryPoolContext* kvGetIndexedMemoryPoolContext(int index) {
    return kvMemoryPoolContext::getIndexedMemoryPoolContext(index);
}

kvMemoryPoolContext* kvGetNamedMemoryPoolContext(const char* name) {
    if (!name)
        return nullptr;
    for (kvMemoryPoolContext* c : allContexts())
        if (std::strcmp(c->getName(), name) == 0)
            return c;
    return nullptr;
}

int kvGetMemoryPoolContextIndex(kvMemoryPoolContext* context) {
    const auto& list = allContexts();
    auto it = std::find(list.begin(), list.end(), context);
    return it == list.end() ? -1 : int(it - list.begin());
}

int kvGetMemoryPoolContextIndex(const char* name) {
    if (!name)
        return -1;
    const auto& list = allContexts();
    for (size_t i = 0; i < list.size(); ++i)
        if (strcasecmp(list[i]->getName(), name) == 0)
            return int(i);
    return -1;
}

int kvGetMemoryPoolContextCount() {
    return int(allContexts().size());
}

} // namespace Zuz::Core
