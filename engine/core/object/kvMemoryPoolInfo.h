#pragma once

// The description a pool is built from: what class, how big, aliased to what, and which option,
// checking and message words apply.

#include "engine/core/base/kvMemoryTypes.h"
#include "engine/core/object/kvInfo.h"
#include "engine/core/object/kvObjectList.h"
#include "engine/core/object/kvStringRef.h"

#include <cstdint>
#include <cstring>
#include <ostream>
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

// Pooled text with the comparisons a description needs; laid out as a string reference so that
// it is a string field of the class.
class kvMemoryPoolInfoText : public kvStringRef {
public:
    kvMemoryPoolInfoText() = default;
    kvMemoryPoolInfoText(const char* text) : kvStringRef(text) {}
    kvMemoryPoolInfoText& operator=(const char* text) {
        set(text && *text ? text : nullptr);
        return *this;
    }
    kvMemoryPoolInfoText& operator=(const std::string& text) { return *this = text.c_str(); }
    bool empty() const { return !get() || !*get(); }
    void clear() { set(nullptr); }
    operator std::string() const { return c_str(); }
    bool operator==(const char* text) const { return std::strcmp(c_str(), text ? text : "") == 0; }
    bool operator==(const std::string& text) const { return text == c_str(); }
    bool operator==(const kvMemoryPoolInfoText& other) const { return *this == other.c_str(); }
};
static_assert(sizeof(kvMemoryPoolInfoText) == sizeof(kvStringRef));

inline std::ostream& operator<<(std::ostream& out, const kvMemoryPoolInfoText& text) {
    return out << text.c_str();
}

// A description is an engine object once the class registry can be used; before that (the ini
// file is read during the core's start) it is made directly and owned by whoever holds it.
class kvMemoryPoolInfo final : public kvInfo {
    KV_DECLARE_CLASS(kvMemoryPoolInfo)

public:
    using kvObject::operator new;
    using kvObject::operator delete;
    static void* operator new(size_t size);
    static void operator delete(void* p);

    kvMemoryPoolInfo() = default;
    kvMemoryPoolInfo(const kvMemoryPoolInfo& other) : kvInfo() { assign(other); }
    kvMemoryPoolInfo& operator=(const kvMemoryPoolInfo& other) {
        if (this != &other)
            assign(other);
        return *this;
    }
    ~kvMemoryPoolInfo() = default;

    // A registered description from the given pool (the Bootstrap pool when null) when the
    // registry can be used, else a direct one. Give it back with dispose().
    static kvMemoryPoolInfo* create(kvMemoryPool* pool = nullptr);
    void dispose();
    bool isMadeDirectly() const { return _madeDirectly; }

    const char* name() const { return _name.c_str(); }
    bool hasName(const char* text) const { return std::strcmp(name(), text ? text : "") == 0; }
    void setNameText(const std::string& text) { _name.set(text.empty() ? nullptr : text.c_str()); }

    // Empties every field but the name. Not the object's clean hook: the engine cleans objects
    // before it copies, prints or writes them, and a description must survive that.
    void clear();
    // Every field, the name included.
    void assign(const kvMemoryPoolInfo& other);
    // Every field but the name and the handle name.
    void copySettingsFrom(const kvMemoryPoolInfo& other);
    // Null texts give empty fields.
    void loadFromData(const kvMemoryPoolInfoData& record);
    // Clears what a later definition of the same name replaces: alias, sizes, class, arena,
    // source and scope; options, checking, messages, minimum increment and capacity stay.
    void clearForRedefinition();
    void dump() const;

    kvMemoryPoolInfoText _handleName;
    kvMemoryPoolInfoText _aliasedTo;
    bool _directAlias = false;
    int64_t _size = 0;
    int64_t _maxSize = 0;
    int64_t _minimumIncrement = 0;
    int64_t _address = 0;
    kvMemoryPoolInfoText _class;
    kvMemoryPoolInfoText _arenaType;
    kvMemoryPoolInfoText _source;
    kvMemoryPoolInfoText _scope;
    kvMemoryPoolInfoText _debugOptions;
    kvMemoryPoolInfoText _releaseOptions;
    kvMemoryPoolInfoText _debugChecking;
    kvMemoryPoolInfoText _releaseChecking;
    kvMemoryPoolInfoText _debugMessages;
    kvMemoryPoolInfoText _releaseMessages;
    int32_t _eventTrackerCapacity = 0;
    KV_FIELD_HANDLES(_handleName, _aliasedTo, _directAlias, _size, _maxSize, _minimumIncrement, _address,
                     _class, _arenaType, _source, _scope, _debugOptions, _releaseOptions, _debugChecking,
                     _releaseChecking, _debugMessages, _releaseMessages, _eventTrackerCapacity)

private:
    bool _madeDirectly = false;
};

// A list of descriptions (a registered object list).
KV_OBJECT_LIST_CLASS(kvMemoryPoolInfoList, kvMemoryPoolInfo)

// Registers the description classes with the class registry (once it can be used).
void kvMemoryPoolInfoArkRegister();

// The descriptions of one context, in order; it owns them. Made through the class registry it
// keeps them in its description list; made directly (or on the stack) it keeps them itself.
class kvMemoryPoolContextInfo final : public kvInfo {
    KV_DECLARE_CLASS(kvMemoryPoolContextInfo)

public:
    using kvObject::operator new;
    using kvObject::operator delete;
    static void* operator new(size_t size);
    static void operator delete(void* p);

    kvMemoryPoolContextInfo() = default;
    kvMemoryPoolContextInfo(const kvMemoryPoolContextInfo&) = delete;
    kvMemoryPoolContextInfo& operator=(const kvMemoryPoolContextInfo&) = delete;
    ~kvMemoryPoolContextInfo() { removeAllMemoryPoolInfos(); }

    // A registered context description when the registry can be used, else a direct one. Give
    // it back with dispose().
    static kvMemoryPoolContextInfo* create(kvMemoryPool* pool = nullptr);
    void dispose();
    bool isMadeDirectly() const { return _madeDirectly; }

    void userConstruct() override;

    int getMemoryPoolInfoCount() const;
    kvMemoryPoolInfo* getMemoryPoolInfo(int i) const;
    // Takes over the caller's reference.
    void adoptMemoryPoolInfo(kvMemoryPoolInfo* info);
    // Appends with a reference of its own; a description made directly is copied instead, as it
    // has one owner only.
    void addMemoryPoolInfo(kvMemoryPoolInfo* info);
    void removeMemoryPoolInfo(kvMemoryPoolInfo* info);
    void removeAllMemoryPoolInfos();
    kvMemoryPoolInfo* findMemoryPoolInfo(const char* name) const;
    kvMemoryPoolInfo* findMemoryPoolInfoByHandleName(const char* text) const;

    // Merges the pool sections listed in section (MEMORYPOOLS when null or empty); a later
    // definition of a handle replaces an earlier one. Fails when the section is missing.
    kvResult loadFromRegistry(kvRegistry* registry, const char* section);
    // Merges compiled-in records the same way.
    kvResult loadFromData(const kvMemoryPoolInfoData* records);
    void dump() const;

    kvMemoryPoolInfoList* _memoryPoolInfos = nullptr;
    KV_FIELD_HANDLES(_memoryPoolInfos)

private:
    // Places a freshly read description: names it, drops other descriptions of its handle and
    // appends it when it is new.
    void place(kvMemoryPoolInfo* info, const char* key, bool isNew);
    kvMemoryPoolInfo* makeInfo() const;
    void removeAt(int i);

    std::vector<kvMemoryPoolInfo*> _infos;
    bool _madeDirectly = false;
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
