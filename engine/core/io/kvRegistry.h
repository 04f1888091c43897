#pragma once
#include "engine/core/io/kvFile.h"
#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvObject.h"
#include "engine/core/object/kvObjectList.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/core/object/kvStringObj.h"
#include "engine/core/object/kvStringRef.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace Zuz::Core {

class kvStringRefList;

// One key and its text, in the section whose handle _section holds.
class kvRegistryValue : public kvObject {
    KV_DECLARE_CLASS(kvRegistryValue)

public:
    const char* getValueText() const { return _value ? _value->get() : ""; }
    const char* getValueName() const { return _valueName ? _valueName->get() : ""; }

    int32_t _section = -1;
    kvStringObj* _value = nullptr;
    kvStringObj* _valueName = nullptr;
    KV_FIELD_HANDLES(_section, _value, _valueName)
};

KV_OBJECT_LIST_CLASS(kvRegistryValueList, kvRegistryValue)

// The value slots of one section; a slot may be empty (null).
class kvRegistrySection : public kvTObjectList<kvRegistryValue> {
    KV_DECLARE_CLASS(kvRegistrySection)

public:
    kvStringRef _name;
    int32_t _handle = -1;
    KV_FIELD_HANDLES(_name, _handle)
};

KV_OBJECT_LIST_CLASS(kvRegistrySectionList, kvRegistrySection)

// Ini-style configuration: named sections of text key/value pairs.
class kvRegistry : public kvObject {
    KV_DECLARE_CLASS(kvRegistry)

public:
    enum FixedSection {
        kApps = 0,
        kAudio = 1,
        kCore = 2,
        kDisplay = 3,
        kGfx = 4,
        kMath = 5,
        kModules = 6,
        kSg = 7,
        kTests = 8,
        kUtils = 9,
        kFirstHandle = 10
    };
    static constexpr int kLineBufferSize = 4096;
    static constexpr int kMaxIncludeDepth = 12;
    // Bounds the include lines followed from one outermost load: a few
    // self-including lines must not multiply into an endless parse.
    static constexpr int kMaxIncludesPerLoad = 4096;

    // The engine core's registry; reports, file search path and this registry's
    // query switch read it.
    static kvRegistry* getMainRegistry();
    static void setMainRegistry(kvRegistry* registry);
    static const char* getFixedSectionName(int section);

    void userConstruct() override;
    void userDestruct() override;
    void postFileRead() override;

    bool load(const char* fileName, const char* path);
    bool merge(const char* fileName, bool override);
    bool merge(kvRegistry* other, bool override);
    void reset();
    int save(const char* fileName);

    int findSection(const char* name, bool create);
    int findSectionIndex(int handle) const;
    const char* getSectionName(int section);
    int getKeyCount(int section);
    bool getKeyName(int section, unsigned int n, std::string& out);
    int getSectionCount() const { return _sectionList ? _sectionList->getCount() : 0; }

    bool getValue(int section, const char* key, int& out, int defaultValue, bool writeBack);
    bool getValue(int section, const char* key, float& out, float defaultValue, bool writeBack);
    bool getValue(int section, const char* key, bool& out, bool defaultValue, bool writeBack);
    bool getValue(int section, const char* key, std::string& out, const char* defaultValue, bool writeBack);
    bool getValue(int section, const char* key, std::vector<std::string>* list, bool writeBack);
    // The same in the object model's string types.
    bool getValue(int section, const char* key, kvStringObj& out, const char* defaultValue, bool writeBack);
    // Points out at the registry's own value object, so later changes of the
    // value show through it; a new string object holding the default when the
    // key is absent.
    bool getValue(int section, const char* key, kvSmartPointer<kvStringObj>& out, const char* defaultValue,
                  bool writeBack);
    bool getValue(int section, const char* key, kvStringRef& out, const char* defaultValue, bool writeBack);
    bool getValue(int section, const char* key, kvStringRefList* list, bool writeBack);
    bool getKeyName(int section, unsigned int n, kvStringObj& out);
    bool getKeyName(int section, unsigned int n, kvSmartPointer<kvStringObj>& out);

    bool setValue(int section, const char* key, int value);
    bool setValue(int section, const char* key, float value);
    bool setValue(int section, const char* key, const char* value);
    bool setValue(int section, const char* key, bool value);

    template <class Meta>
    bool getEnumValue(int section, const char* key, Meta* meta, int& out, int defaultValue, bool writeBack);
    template <class Meta>
    bool getFlagsValue(int section, const char* key, Meta* meta, unsigned int& out, unsigned int defaultValue,
                       bool writeBack);
    template <class Meta> bool setEnumValue(int section, const char* key, Meta*, int code) {
        return setValue(section, key, code);
    }
    template <class Meta> bool setFlagsValue(int section, const char* key, Meta*, unsigned int flags) {
        return setValue(section, key, int(flags));
    }

    kvRegistryValue* findValue(int section, const char* key, bool create);
    int getRawValueCount() const;
    kvRegistryValue* getRawValue(int i) const;
    kvStringObjList* getAdditionalSectionNames();

    bool parseRegistry(kvFile* file, bool override);
    bool readLine(kvFile* file, char* buffer, int* lineCounter);
    void preProcessLine(kvFile* file, char* line, int lineNumber, bool override);

    // The file through which load, merge and save work; the engine core puts a
    // memory file here when the application handed the ini text over.
    void setRegistryFile(kvFile* file);
    kvFile* getRegistryFile() const { return _registryFile; }

    kvRegistryValueList* _valueTable = nullptr;
    kvFile* _registryFile = nullptr;
    kvStringObjList* _additionalSectionNames = nullptr;
    bool _showQueries = false;
    bool _valueNameCaseSensitive = true;
    kvRegistrySectionList* _sectionList = nullptr;
    KV_FIELD_HANDLES(_valueTable, _registryFile, _additionalSectionNames, _showQueries,
                     _valueNameCaseSensitive, _sectionList)

protected:
    // Registries are made by their class (_instantiate), never on the stack.
    ~kvRegistry() = default;

private:
    // Tells which value a getter could not read and what it used instead.
    void reportUnreadable(int section, const char* key, const char* text, const char* kind,
                          const char* defaultText);
    kvRegistrySection* sectionOf(int section);
    bool keyEquals(const char* a, const char* b) const;
    bool openWithFallbacks(const char* name, const char* path);

    // The last line readLine returned lost characters beyond the line buffer.
    bool _lineCut = false;
};

// Enumerator names and numbers in ini values. Meta is the object model's
// enumeration description (getEnumValue, getEnumCount, getIndexedEnumName,
// getIndexedEnumValue, getEnumName).
namespace kvRegistryDetail {
bool splitFormat(const char* text, const char* format, const char** valueStart, const char** valueEnd,
                 bool* suffixMissing);
bool readNumber(const char* text, int& out);
inline const char* textOf(const char* s) {
    return s;
}
template <class S> const char* textOf(const S& s) {
    return s.c_str();
}
} // namespace kvRegistryDetail

template <class Meta> bool convertStringToCode(const char* text, int& out, Meta* meta, const char* format) {
    const char* begin;
    const char* end;
    bool suffixMissing;
    if (!text || !kvRegistryDetail::splitFormat(text, format, &begin, &end, &suffixMissing) || suffixMissing)
        return false;
    if (begin >= end)
        return false;
    if (std::isdigit((unsigned char)*begin))
        return kvRegistryDetail::readNumber(text, out);
    const char* wordEnd = begin;
    while (wordEnd < end && !std::isspace((unsigned char)*wordEnd))
        ++wordEnd;
    std::string word(begin, size_t(wordEnd - begin) > 255 ? 255 : size_t(wordEnd - begin));
    int value = 0;
    if (!meta || meta->getEnumValue(word.c_str(), value) != kSuccess)
        return false;
    out = value;
    return true;
}

template <class Meta>
bool convertStringToFlags(const char* text, unsigned int& out, Meta* meta, const char* format) {
    out = 0;
    const char* begin;
    const char* end;
    bool suffixMissing;
    if (!text || !kvRegistryDetail::splitFormat(text, format, &begin, &end, &suffixMissing))
        return false;
    bool result = !suffixMissing;
    if (begin < end && std::isdigit((unsigned char)*begin)) {
        int value = 0;
        const bool read = kvRegistryDetail::readNumber(text, value);
        if (read)
            out = unsigned(value);
        return read && result;
    }
    const char* p = begin;
    while (p < end) {
        while (p < end && std::isspace((unsigned char)*p))
            ++p;
        const char* wordEnd = p;
        while (wordEnd < end && !std::isspace((unsigned char)*wordEnd))
            ++wordEnd;
        if (wordEnd == p)
            break;
        std::string word(p, size_t(wordEnd - p) > 255 ? 255 : size_t(wordEnd - p));
        int value = 0;
        if (meta && meta->getEnumValue(word.c_str(), value) == kSuccess)
            out |= unsigned(value);
        else
            result = false;
        p = wordEnd;
    }
    return result;
}

// The enumerator's name (flags: the names of every enumerator sharing a bit,
// joined by one blank) printed with format, as a pooled string.
template <class Meta> kvStringRef convertCodeToString(int code, Meta* meta, const char* format) {
    const char* name = meta ? kvRegistryDetail::textOf(meta->getEnumName(code)) : nullptr;
    char buffer[kvRegistry::kLineBufferSize];
    std::snprintf(buffer, sizeof buffer, format ? format : "%s", name ? name : "");
    return buffer;
}

template <class Meta> kvStringRef convertFlagsToString(unsigned int flags, Meta* meta, const char* format) {
    std::string names;
    const int count = meta ? meta->getEnumCount() : 0;
    for (int i = 0; i < count; ++i) {
        const unsigned int value = unsigned(meta->getIndexedEnumValue(i));
        if (value == 0 || (value & flags) == 0)
            continue;
        if (!names.empty())
            names += ' ';
        names += kvRegistryDetail::textOf(meta->getIndexedEnumName(i));
    }
    if (names.size() > 511)
        names.resize(511);
    char buffer[kvRegistry::kLineBufferSize];
    std::snprintf(buffer, sizeof buffer, format ? format : "%s", names.c_str());
    return buffer;
}

template <class Meta>
bool kvRegistry::getEnumValue(int section, const char* key, Meta* meta, int& out, int defaultValue,
                              bool writeBack) {
    if (kvRegistryValue* value = findValue(section, key, false)) {
        convertStringToCode(value->getValueText(), out, meta, "%s");
        return true;
    }
    out = defaultValue;
    if (writeBack)
        setValue(section, key, defaultValue);
    return false;
}

template <class Meta>
bool kvRegistry::getFlagsValue(int section, const char* key, Meta* meta, unsigned int& out,
                               unsigned int defaultValue, bool writeBack) {
    if (kvRegistryValue* value = findValue(section, key, false)) {
        unsigned int flags = 0;
        convertStringToFlags(value->getValueText(), flags, meta, "%s");
        out = flags;
        return true;
    }
    out = defaultValue;
    if (writeBack)
        setValue(section, key, int(defaultValue));
    return false;
}

} // namespace Zuz::Core
