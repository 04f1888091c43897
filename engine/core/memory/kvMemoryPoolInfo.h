#pragma once

// The description a pool is built from: what class, how big, aliased to what, and which option,
// checking and message words apply.

#include "engine/core/memory/kvMemoryTypes.h"

#include <string>

namespace Zuz::Core {

class kvMemoryPoolInfo {
public:
    std::string _name;
    std::string _handleName;
    std::string _aliasedTo;
    bool _directAlias = false;
    long long _size = 0;
    long long _maxSize = 0;
    long long _minimumIncrement = 0;
    long long _address = 0;
    std::string _class;
    std::string _arenaType;
    std::string _source;
    std::string _scope;
    std::string _debugOptions;
    std::string _releaseOptions;
    std::string _debugChecking;
    std::string _releaseChecking;
    std::string _debugMessages;
    std::string _releaseMessages;
    int _eventTrackerCapacity = 0;

    void clean();
    // Every field but the name and the handle name.
    void copySettingsFrom(const kvMemoryPoolInfo& other);
};

// The first place in text where word matches: an upper-case letter of the word also matches its
// lower-case form, every other character matches exactly. The end of text for an empty word; null
// for a null word, an empty text or no match.
const char* kvFindSubStringIgnoreCase(const char* text, const char* word);

// Option words of a description turned into pool option flags, check and message levels, and
// scope options. The level readers answer -1 when no word matches.
int kvMemoryPoolOptionFlagsFromText(const char* text);
int kvMemoryPoolCheckLevelFromText(const char* text);
int kvMemoryPoolMessageLevelFromText(const char* text);
int kvMemoryPoolScopeFromText(const char* text);

// Applies a description's limits and option words to a pool.
kvResult kvConfigurePoolFromInfo(kvMemoryPool* pool, const kvMemoryPoolInfo& info,
                                 bool keepSentinels = false);

} // namespace Zuz::Core
