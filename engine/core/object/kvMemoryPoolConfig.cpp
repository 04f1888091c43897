// The memory settings of the engine's ini file: CORE keys and the MEMORYPOOLS sections.

#include "engine/core/alloc/kvSystemMemory.h"
#include "engine/core/object/kvMemoryPool.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvMemoryPoolInfo.h"
#include "engine/core/object/kvMemorySettings.h"

#include <string>
#include <vector>

namespace Zuz::Core {

namespace {

int readInt(kvRegistry* r, const char* key, int fallback) {
    int v = fallback;
    kvMemorySettings::getValue(r, kvMemorySettings::coreSection(), key, v, fallback);
    return v;
}

bool readBool(kvRegistry* r, const char* key, bool fallback) {
    bool v = fallback;
    kvMemorySettings::getValue(r, kvMemorySettings::coreSection(), key, v, fallback);
    return v;
}

std::string readText(kvRegistry* r, int section, const char* key, const std::string& fallback) {
    std::string v;
    if (!kvMemorySettings::getValue(r, section, key, v, fallback.c_str()))
        v = fallback;
    return v;
}

size_t readSize(kvRegistry* r, const char* key, size_t fallback) {
    const int v = readInt(r, key, int(fallback > 0x7FFFFFFF ? 0x7FFFFFFF : fallback));
    return v > 0 ? size_t(v) : 0;
}

} // namespace

void kvMemoryPoolContext::applyCoreSettings(kvRegistry* r) {
    kvSystemMemory::setMinimumSize(readSize(r, "systemMemoryMinimumSize", kvSystemMemory::getMinimumSize()));
    const int maximum = readInt(r, "systemMemoryMaximumSize", -1);
    if (maximum > 0)
        kvSystemMemory::setMaximumSize(size_t(maximum));
    const size_t bootstrapPreSize = readSize(r, "bootstrapPoolPreSize", _bootstrapPoolPreSize);
    if (bootstrapPreSize && _entries[kKVMemoryPoolBootstrap].pool)
        _entries[kKVMemoryPoolBootstrap].pool->setPreSize(bootstrapPreSize);
    kvMemoryPool::_defaultUpdateStatistics =
        readBool(r, "updatePoolStatistics", kvMemoryPool::_defaultUpdateStatistics);
    auto flag = [this, r](const char* key, int bit) {
        if (readBool(r, key, (_memoryPoolContextFlags & bit) != 0))
            _memoryPoolContextFlags |= bit;
        else
            _memoryPoolContextFlags &= ~bit;
    };
    flag("separatePools", kSeparatePools);
    flag("useAliasMemoryPoolRelease", kAliasPools);
    const std::string options =
        readText(r, kvMemorySettings::coreSection(), "arenaMemoryPoolOptionFlagsRelease", "");
    if (!options.empty())
        kvMemoryPool::_defaultPoolOptionFlags = kvMemoryPoolOptionFlagsFromText(options.c_str());
    const int messages = kvMemoryPoolMessageLevelFromText(
        readText(r, kvMemorySettings::coreSection(), "arenaMemoryPoolMessageLevelRelease", "").c_str());
    if (messages >= 0)
        kvMemoryPool::_defaultMessageLevel = messages;
    const int checking = kvMemoryPoolCheckLevelFromText(
        readText(r, kvMemorySettings::coreSection(), "arenaMemoryPoolHeapIntegrityCheckLevelRelease", "")
            .c_str());
    if (checking >= 0)
        kvMemoryPool::_defaultHeapIntegrityCheckLevel = checking;
    if (readBool(r, "inhibitArenaCountMessage",
                 (kvMemoryPool::_defaultPoolOptionFlags & kvMemoryPool::kInhibitArenaCountMessage) != 0))
        kvMemoryPool::_defaultPoolOptionFlags |= kvMemoryPool::kInhibitArenaCountMessage;
    _nonTrackedPoolPreSize = readSize(r, "nonTrackedPoolPreSize", 0);
    _systemPoolSize = readSize(r, "systemPoolPreSize", 0);
    _defaultPoolPreSize = readSize(r, "defaultPoolPreSize", _defaultPoolPreSizeSetting);
    _scratchPoolSize = readSize(r, "scratchPoolSize", 0);
    _scratchPoolSize = readSize(r, "scratchPadPoolSize", _scratchPoolSize);
    const int dictionary = readInt(r, "memoryDictionarySize", 4096);
    kvMemoryPool::setMemoryDictionarySize(dictionary > 0 ? dictionary : 4096);
    const int delayed = readInt(r, "DelayedFreeBlockCapacity", 262144);
    kvMemoryPool::_delayedFreeBlockCapacity = delayed > 0 ? size_t(delayed) : 262144;
}

kvResult kvMemoryPoolContext::readMemoryPoolInfo(kvRegistry* r, const char* sectionName,
                                                 kvMemoryPoolInfo& info) {
    if (!r || !sectionName || !*sectionName)
        return kFailure;
    const int section = kvMemorySettings::findSection(r, sectionName);
    if (section < 0)
        return kFailure;
    auto text = [&](const char* key, kvMemoryPoolInfoText& field) {
        field = readText(r, section, key, field);
    };
    auto number = [&](const char* key, int64_t& field) {
        int v = int(field);
        kvMemorySettings::getValue(r, section, key, v, v);
        field = v;
    };
    info.setNameText(readText(r, section, "Name", info.name()));
    text("Handle", info._handleName);
    text("AliasedTo", info._aliasedTo);
    kvMemorySettings::getValue(r, section, "DirectAlias", info._directAlias, info._directAlias);
    number("Size", info._size);
    number("MaxSize", info._maxSize);
    number("MinimumIncrement", info._minimumIncrement);
    number("Address", info._address);
    text("Class", info._class);
    text("ArenaType", info._arenaType);
    text("Source", info._source);
    text("Scope", info._scope);
    text("DebugOptions", info._debugOptions);
    text("ReleaseOptions", info._releaseOptions);
    text("DebugChecking", info._debugChecking);
    text("ReleaseChecking", info._releaseChecking);
    text("DebugMessages", info._debugMessages);
    text("ReleaseMessages", info._releaseMessages);
    int capacity = info._eventTrackerCapacity;
    kvMemorySettings::getValue(r, section, "EventTrackerCapacity", capacity, capacity);
    info._eventTrackerCapacity = capacity;
    // Sizes are bytes: negative values are refused rather than read as huge.
    if (info._size < 0 || info._maxSize < 0 || info._minimumIncrement < 0)
        return kFailure;
    return kSuccess;
}

kvResult kvMemoryPoolContext::loadFromRegistry(kvRegistry* r, const char* sectionName) {
    if (!r)
        return kFailure;
    const int section =
        kvMemorySettings::findSection(r, sectionName && *sectionName ? sectionName : "MEMORYPOOLS");
    if (section < 0)
        return kFailure;
    kvResult result = kSuccess;
    // Later definitions of a handle win: collect first, then write.
    std::vector<kvMemoryPoolInfo> infos;
    const int keys = kvMemorySettings::getKeyCount(r, section);
    for (int k = 0; k < keys; ++k) {
        std::string key, value;
        if (!kvMemorySettings::getKeyName(r, section, unsigned(k), key))
            continue;
        kvMemorySettings::getValue(r, section, key.c_str(), value, "");
        if (value.empty())
            continue;
        kvMemoryPoolInfo info;
        if (readMemoryPoolInfo(r, value.c_str(), info) != kSuccess) {
            result = kFailure;
            continue;
        }
        if (!*info.name())
            info.setNameText(key);
        if (info._handleName.empty() && kvKelvaneMemoryPoolHandle(info.name()) >= 0)
            info._handleName = info.name();
        for (auto it = infos.begin(); it != infos.end();) {
            const bool sameHandle =
                !info._handleName.empty() && getMemoryPoolHandleFromHandleName(it->_handleName.c_str()) ==
                                                 getMemoryPoolHandleFromHandleName(info._handleName.c_str());
            it = sameHandle || it->hasName(info.name()) ? infos.erase(it) : it + 1;
        }
        infos.push_back(info);
    }
    for (const kvMemoryPoolInfo& info : infos) {
        const int h =
            info._handleName.empty() ? -1 : getMemoryPoolHandleFromHandleName(info._handleName.c_str());
        if (writeMemoryPoolInfo(h, info, false) != kSuccess)
            result = kFailure;
    }
    return result;
}

} // namespace Zuz::Core
