#include "engine/core/memory/kvMemoryPoolInfo.h"

#include "engine/core/memory/kvMemoryPool.h"

#include <cctype>
#include <cstring>

namespace Zuz::Core {

void kvMemoryPoolInfo::clean() {
    const std::string name = _name;
    *this = kvMemoryPoolInfo();
    _name = name;
}

void kvMemoryPoolInfo::copySettingsFrom(const kvMemoryPoolInfo& o) {
    const std::string name = _name, handle = _handleName;
    *this = o;
    _name = name;
    _handleName = handle;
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
