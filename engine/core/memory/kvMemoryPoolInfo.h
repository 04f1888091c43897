#pragma once

// The description a pool is built from: what class, how big, aliased to what, and which option,
// checking and message words apply.

#include "engine/core/memory/kvMemoryTypes.h"

#include <string>
#include <vector>

namespace Zuz::Core {

class kvRegistry;

// A compiled-in description; a table of them ends with a record whose name and handle name are
// both null. Options, checking and messages are the release words.
struct kvMemoryPoolInfoData {
    const char* name;
    const char* handleName;
    const char* aliasedTo;
    int directAlias;
    int size;
    int maxSize;
    int minimumIncrement;
    int address;
    const char* className;
    const char* arenaType;
    const char* source;
    const char* scope;
    const char* options;
    const char* checking;
    const char* messages;
    int eventTrackerCapacity;
};

// Compiled-in contexts: a context name and its descriptions; the table ends with a null name.
struct kvMemoryPoolContextInfoData {
    const char* name;
    const kvMemoryPoolInfoData* infos;
};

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
    // Null texts give empty fields.
    void loadFromData(const kvMemoryPoolInfoData& record);
    // Clears what a later definition of the same name replaces: alias, sizes, class, arena,
    // source and scope; options, checking, messages, minimum increment and capacity stay.
    void clearForRedefinition();
};

// The descriptions of one context, in order. The list owns them.
class kvMemoryPoolContextInfo {
public:
    kvMemoryPoolContextInfo() = default;
    kvMemoryPoolContextInfo(const kvMemoryPoolContextInfo&) = delete;
    kvMemoryPoolContextInfo& operator=(const kvMemoryPoolContextInfo&) = delete;
    ~kvMemoryPoolContextInfo() { removeAllMemoryPoolInfos(); }

    int getMemoryPoolInfoCount() const { return int(_infos.size()); }
    kvMemoryPoolInfo* getMemoryPoolInfo(int i) const {
        return i >= 0 && i < int(_infos.size()) ? _infos[size_t(i)] : nullptr;
    }
    void adoptMemoryPoolInfo(kvMemoryPoolInfo* info);
    void removeMemoryPoolInfo(kvMemoryPoolInfo* info);
    void removeAllMemoryPoolInfos();
    kvMemoryPoolInfo* findMemoryPoolInfo(const char* name) const;
    kvMemoryPoolInfo* findMemoryPoolInfoByHandleName(const char* text) const;

    // Merges the pool sections listed in section (MEMORYPOOLS when null or empty); a later
    // definition of a handle replaces an earlier one. Fails when the section is missing.
    kvResult loadFromRegistry(kvRegistry* registry, const char* section);
    // Merges compiled-in records the same way.
    kvResult loadFromData(const kvMemoryPoolInfoData* records);

private:
    // Places a freshly read description: names it, drops other descriptions of its handle and
    // appends it when it is new.
    void place(kvMemoryPoolInfo* info, const char* key, bool isNew);

    std::vector<kvMemoryPoolInfo*> _infos;
};

// Reads one pool section into info; keys that are missing leave their fields as they are.
kvResult kvReadMemoryPoolInfoSection(kvRegistry* registry, const char* sectionName, kvMemoryPoolInfo& info);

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
