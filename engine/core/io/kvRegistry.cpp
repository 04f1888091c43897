#include "engine/core/io/kvRegistry.h"

#include "engine/core/io/kvRegistryInternal.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/core/object/kvStringMetaField.h"
#include "engine/core/object/kvStringObj.h"
#include "engine/core/object/kvStringRef.h"
#include "engine/core/object/kvStringRefList.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

namespace Zuz::Core {

using kvRegistryDetail::skipSpace;

namespace {

kvRegistry* gMainRegistry = nullptr;

const char* const kFixedSectionNames[] = {"APPS", "AUDIO",   "CORE", "DISPLAY", "GFX",
                                          "MATH", "MODULES", "SG",   "TESTS",   "UTILS"};

bool equalsIgnoreCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower((unsigned char)*a) != std::tolower((unsigned char)*b))
            return false;
    return *a == *b;
}

std::string trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace((unsigned char)s[b]))
        ++b;
    while (e > b && std::isspace((unsigned char)s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

} // namespace

namespace kvRegistryDetail {

bool splitFormat(const char* text, const char* format, const char** valueStart, const char** valueEnd,
                 bool* suffixMissing) {
    if (!format)
        format = "%s";
    const char* t = skipSpace(text);
    const char* f = format;
    while (*f && *t && *f == *t) {
        ++f;
        ++t;
    }
    if (f[0] == '%')
        f += (f[1] == 's') ? 2 : 1;
    *valueStart = t;
    *suffixMissing = false;
    if (*f) {
        const char* found = std::strstr(t, f);
        if (!found) {
            *suffixMissing = true;
            *valueEnd = t + std::strlen(t);
            return true;
        }
        *valueEnd = found;
    } else {
        *valueEnd = t + std::strlen(t);
    }
    return true;
}

bool readNumber(const char* text, int& out) {
    unsigned int value = 0;
    if (text[0] == '0' && text[1] == 'x') {
        if (std::sscanf(text, "0x%x", &value) != 1)
            return false;
        out = int(value);
        return true;
    }
    const char* p = skipSpace(text);
    char* end = nullptr;
    const long long read = std::strtoll(p, &end, 10);
    if (end == p)
        return false;
    out = read > INT_MAX ? INT_MAX : read < INT_MIN ? INT_MIN : int(read);
    return true;
}

} // namespace kvRegistryDetail

KV_IMPLEMENT_CLASS(kvRegistryValue, kvObject)
KV_FIELDS(kvRegistryValue)
KV_FIELD(_section, kvIntMetaField)->setDefault(-1);
KV_OBJECT_FIELD(_value, kvStringObj)->_construct = true;
KV_OBJECT_FIELD(_valueName, kvStringObj)->_construct = true;
KV_FIELDS_END

KV_IMPLEMENT_OBJECT_LIST(kvRegistryValueList, kvObjectList, kvRegistryValue)

KV_IMPLEMENT_CLASS(kvRegistrySection, kvObjectList)
KV_FIELDS(kvRegistrySection)
KV_FIELD(_name, kvStringMetaField);
KV_FIELD(_handle, kvIntMetaField)->setDefault(-1);
KV_DEFER(kvRegistryValue);
KV_FIELDS_END

KV_IMPLEMENT_OBJECT_LIST(kvRegistrySectionList, kvObjectList, kvRegistrySection)

KV_IMPLEMENT_CLASS(kvRegistry, kvObject)
KV_FIELDS(kvRegistry)
KV_OBJECT_FIELD(_valueTable, kvRegistryValueList);
KV_OBJECT_FIELD(_registryFile, kvFile)->_construct = true;
KV_OBJECT_FIELD(_additionalSectionNames, kvStringObjList);
KV_FIELD(_showQueries, kvBoolMetaField);
KV_FIELD(_valueNameCaseSensitive, kvBoolMetaField)->setDefault(true);
KV_OBJECT_FIELD(_sectionList, kvRegistrySectionList)->_construct = true;
KV_FIELDS_END

kvRegistry* kvRegistry::getMainRegistry() {
    return gMainRegistry;
}
void kvRegistry::setMainRegistry(kvRegistry* registry) {
    gMainRegistry = registry;
}

const char* kvRegistry::getFixedSectionName(int section) {
    return (section >= 0 && section < kFirstHandle) ? kFixedSectionNames[section] : nullptr;
}

void kvRegistry::userConstruct() {
    kvObject::userConstruct();
    reset();
}

void kvRegistry::userDestruct() {
    if (gMainRegistry == this)
        gMainRegistry = nullptr;
    kvObject::userDestruct();
}

void kvRegistry::setRegistryFile(kvFile* file) {
    kvSmartPointerAssign(_registryFile, file);
}

void kvRegistry::reset() {
    if (_sectionList)
        _sectionList->setCount(0);
    kvSmartPointerAssign(_additionalSectionNames, static_cast<kvStringObjList*>(nullptr));
    kvSmartPointerAssign(_valueTable, static_cast<kvRegistryValueList*>(nullptr));
}

bool kvRegistry::keyEquals(const char* a, const char* b) const {
    return _valueNameCaseSensitive ? std::strcmp(a, b) == 0 : equalsIgnoreCase(a, b);
}

int kvRegistry::findSection(const char* name, bool create) {
    if (!name || !_sectionList)
        return -1;
    int largest = kFirstHandle - 1;
    for (int i = 0; i < _sectionList->getCount(); ++i) {
        const kvRegistrySection* section = _sectionList->get(i);
        if (equalsIgnoreCase(section->_name.c_str(), name))
            return section->_handle;
        if (section->_handle > largest)
            largest = section->_handle;
    }
    if (!create)
        return -1;
    kvRegistrySection* section = kvRegistrySection::_instantiateFromPool(getMemoryPool());
    if (!section)
        return -1;
    section->_name.set(name);
    section->_handle = largest + 1;
    _sectionList->append(section);
    section->release();
    return largest + 1;
}

int kvRegistry::findSectionIndex(int handle) const {
    for (int i = 0; _sectionList && i < _sectionList->getCount(); ++i)
        if (_sectionList->get(i)->_handle == handle)
            return i;
    return -1;
}

kvRegistrySection* kvRegistry::sectionOf(int section) {
    if (section >= 0 && section < kFirstHandle)
        section = findSection(kFixedSectionNames[section], true);
    const int index = findSectionIndex(section);
    return index < 0 ? nullptr : _sectionList->get(index);
}

const char* kvRegistry::getSectionName(int section) {
    kvRegistrySection* s = sectionOf(section);
    return s ? s->_name.c_str() : nullptr;
}

int kvRegistry::getKeyCount(int section) {
    kvRegistrySection* s = sectionOf(section);
    int count = 0;
    for (int i = 0; s && i < s->getCount(); ++i)
        count += s->get(i) ? 1 : 0;
    return count;
}

namespace {

kvRegistryValue* nthKey(kvRegistrySection* s, unsigned int n) {
    for (int i = 0; s && i < s->getCount(); ++i)
        if (kvRegistryValue* value = s->get(i); value && n-- == 0)
            return value;
    return nullptr;
}

} // namespace

bool kvRegistry::getKeyName(int section, unsigned int n, std::string& out) {
    const kvRegistryValue* value = nthKey(sectionOf(section), n);
    if (!value)
        return false;
    out = value->getValueName();
    return true;
}

bool kvRegistry::getKeyName(int section, unsigned int n, kvSmartPointer<kvStringObj>& out) {
    const kvRegistryValue* value = nthKey(sectionOf(section), n);
    if (!value)
        return false;
    out = value->_valueName;
    return true;
}

kvRegistryValue* kvRegistry::findValue(int section, const char* key, bool create) {
    if (!key)
        return nullptr;
    kvRegistrySection* s = sectionOf(section);
    if (!s)
        return nullptr;
    int emptySlot = -1;
    for (int i = 0; i < s->getCount(); ++i) {
        kvRegistryValue* value = s->get(i);
        if (!value) {
            if (emptySlot < 0)
                emptySlot = i;
            continue;
        }
        if (keyEquals(value->getValueName(), key))
            return value;
    }
    if (!create)
        return nullptr;
    kvRegistryValue* value = kvRegistryValue::_instantiateFromPool(getMemoryPool());
    if (!value || !value->_valueName || !value->_value) {
        if (value)
            value->release();
        return nullptr;
    }
    value->_section = s->_handle;
    value->_valueName->set(key);
    if (emptySlot >= 0) {
        s->kvTDataList<kvObject*>::set(emptySlot, value); // the slot takes the creation reference
    } else {
        s->append(value);
        value->release();
    }
    return value;
}

int kvRegistry::getRawValueCount() const {
    int count = 0;
    for (int i = 0; _sectionList && i < _sectionList->getCount(); ++i)
        count += _sectionList->get(i)->getCount();
    return count;
}

kvRegistryValue* kvRegistry::getRawValue(int i) const {
    if (i < 0)
        return nullptr;
    for (int k = 0; _sectionList && k < _sectionList->getCount(); ++k) {
        const kvRegistrySection* section = _sectionList->get(k);
        if (i < section->getCount())
            return section->get(i);
        i -= section->getCount();
    }
    return nullptr;
}

kvStringObjList* kvRegistry::getAdditionalSectionNames() {
    kvStringObjList* names = kvStringObjList::_instantiateFromPool(getMemoryPool());
    for (int i = kFirstHandle; names && _sectionList && i < _sectionList->getCount(); ++i) {
        kvStringObj* name = kvStringObj::_instantiateFromPool(getMemoryPool());
        if (!name)
            continue;
        name->set(_sectionList->get(i)->_name.c_str());
        names->append(name);
        name->release();
    }
    kvSmartPointerAssign(_additionalSectionNames, names);
    if (names)
        names->release();
    return _additionalSectionNames;
}

// A stored registry carries its values in _valueTable: each value's _section
// counts the ten fixed sections and then the additional names in order. The
// numbers come from a file, so one naming no such section is skipped.
void kvRegistry::postFileRead() {
    kvObject::postFileRead();
    std::vector<int> handles;
    if (_valueTable)
        for (int i = 0; i < kFirstHandle; ++i)
            handles.push_back(findSection(kFixedSectionNames[i], true));
    if (kvStringObjList* names = _additionalSectionNames) {
        for (int i = 0; i < names->getCount(); ++i) {
            const kvStringObj* name = names->get(i);
            handles.push_back(findSection(name ? name->get() : "", true));
        }
        kvSmartPointerAssign(_additionalSectionNames, static_cast<kvStringObjList*>(nullptr));
    }
    if (kvRegistryValueList* table = _valueTable) {
        table->ref();
        kvSmartPointerAssign(_valueTable, static_cast<kvRegistryValueList*>(nullptr));
        for (int i = 0; i < table->getCount(); ++i) {
            const kvRegistryValue* value = table->get(i);
            if (value && value->_section >= 0 && size_t(value->_section) < handles.size())
                setValue(handles[size_t(value->_section)], value->getValueName(), value->getValueText());
        }
        table->release();
    }
}

// --- setters and getters -----------------------------------------------------

void kvRegistry::reportUnreadable(int section, const char* key, const char* text, const char* kind,
                                  const char* defaultText) {
    const char* sectionName = getSectionName(section);
    KV_REGISTRY_WARNING("ini value [%s] %s = \"%.80s\" is not %s; %s is used instead",
                        sectionName ? sectionName : "?", key, text, kind, defaultText);
}

bool kvRegistry::setValue(int section, const char* key, const char* text) {
    kvRegistryValue* value = findValue(section, key, true);
    if (!value)
        return false;
    value->_value->set(text ? text : "");
    return true;
}

bool kvRegistry::setValue(int section, const char* key, int number) {
    char text[32];
    std::snprintf(text, sizeof text, "%d", number);
    return setValue(section, key, static_cast<const char*>(text));
}

bool kvRegistry::setValue(int section, const char* key, float number) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", double(number));
    return setValue(section, key, static_cast<const char*>(text));
}

bool kvRegistry::setValue(int section, const char* key, bool flag) {
    return setValue(section, key, flag ? "true" : "false");
}

bool kvRegistry::getValue(int section, const char* key, int& out, int defaultValue, bool writeBack) {
    if (const kvRegistryValue* value = findValue(section, key, false)) {
        const char* p = skipSpace(value->getValueText());
        char* end = nullptr;
        // " %i": decimal, 0x hexadecimal, leading 0 octal.
        const long long read = std::strtoll(p, &end, 0);
        if (end != p) {
            out = read > INT_MAX ? INT_MAX : read < INT_MIN ? INT_MIN : int(read);
            if (out != read) {
                const char* sectionName = getSectionName(section);
                KV_REGISTRY_WARNING(
                    "ini value [%s] %s = \"%.80s\" does not fit a 32-bit number; %d is used instead",
                    sectionName ? sectionName : "?", key, value->getValueText(), out);
            }
            return true;
        }
        char defaultText[32];
        std::snprintf(defaultText, sizeof defaultText, "%d", defaultValue);
        reportUnreadable(section, key, value->getValueText(), "a number", defaultText);
    }
    out = defaultValue;
    if (writeBack)
        setValue(section, key, defaultValue);
    return false;
}

bool kvRegistry::getValue(int section, const char* key, float& out, float defaultValue, bool writeBack) {
    if (const kvRegistryValue* value = findValue(section, key, false)) {
        const char* p = skipSpace(value->getValueText());
        char* end = nullptr;
        const float read = std::strtof(p, &end);
        // Infinities and NaN (also a number too large for a float) would
        // poison every computation that uses the setting.
        if (end != p && std::isfinite(read)) {
            out = read;
            return true;
        }
        char defaultText[64];
        std::snprintf(defaultText, sizeof defaultText, "%f", double(defaultValue));
        reportUnreadable(section, key, value->getValueText(), "a finite number", defaultText);
    }
    out = defaultValue;
    if (writeBack)
        setValue(section, key, defaultValue);
    return false;
}

bool kvRegistry::getValue(int section, const char* key, bool& out, bool defaultValue, bool writeBack) {
    if (const kvRegistryValue* value = findValue(section, key, false)) {
        switch (value->getValueText()[0]) {
        case '0':
        case 'F':
        case 'f':
            out = false;
            return true;
        case '1':
        case 'T':
        case 't':
            out = true;
            return true;
        default:
            reportUnreadable(section, key, value->getValueText(), "true or false",
                             defaultValue ? "true" : "false");
            break;
        }
    }
    out = defaultValue;
    if (writeBack)
        setValue(section, key, defaultValue);
    return false;
}

bool kvRegistry::getValue(int section, const char* key, std::string& out, const char* defaultValue,
                          bool writeBack) {
    if (const kvRegistryValue* value = findValue(section, key, false)) {
        out = value->getValueText();
        return true;
    }
    out = defaultValue ? defaultValue : "";
    if (writeBack)
        setValue(section, key, defaultValue);
    return false;
}

bool kvRegistry::getValue(int section, const char* key, std::vector<std::string>* list, bool writeBack) {
    if (!list)
        return false;
    if (const kvRegistryValue* value = findValue(section, key, false)) {
        list->clear();
        const std::string text = value->getValueText();
        size_t start = 0;
        while (start < text.size()) {
            const size_t comma = text.find(',', start);
            const size_t end = comma == std::string::npos ? text.size() : comma;
            list->push_back(trimmed(text.substr(start, end - start)));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        return true;
    }
    if (writeBack) {
        std::string joined;
        for (size_t i = 0; i < list->size(); ++i) {
            if (i)
                joined += ',';
            joined += (*list)[i];
        }
        setValue(section, key, joined.c_str());
    }
    return false;
}

bool kvRegistry::getValue(int section, const char* key, kvStringObj& out, const char* defaultValue,
                          bool writeBack) {
    std::string text;
    const bool found = getValue(section, key, text, defaultValue, writeBack);
    out.set(text.c_str());
    return found;
}

bool kvRegistry::getValue(int section, const char* key, kvSmartPointer<kvStringObj>& out,
                          const char* defaultValue, bool writeBack) {
    if (kvRegistryValue* value = findValue(section, key, false)) {
        out = value->_value;
        return true;
    }
    kvStringObj* fallback = kvStringObj::_instantiateFromPool(getMemoryPool());
    if (fallback)
        fallback->set(defaultValue);
    out.adopt(fallback);
    if (writeBack)
        setValue(section, key, defaultValue);
    return false;
}

bool kvRegistry::getValue(int section, const char* key, kvStringRef& out, const char* defaultValue,
                          bool writeBack) {
    std::string text;
    const bool found = getValue(section, key, text, defaultValue, writeBack);
    out.set(text.c_str());
    return found;
}

bool kvRegistry::getValue(int section, const char* key, kvStringRefList* list, bool writeBack) {
    if (!list)
        return false;
    std::vector<std::string> items;
    for (int i = 0; i < list->getCount(); ++i)
        items.push_back(list->get(i).c_str());
    const bool found = getValue(section, key, &items, writeBack);
    if (found) {
        list->clearAll();
        list->setCount(0);
        for (const std::string& item : items)
            list->append(item.c_str());
    }
    return found;
}

bool kvRegistry::getKeyName(int section, unsigned int n, kvStringObj& out) {
    std::string name;
    if (!getKeyName(section, n, name))
        return false;
    out.set(name.c_str());
    return true;
}

bool kvRegistry::merge(kvRegistry* other, bool override) {
    if (!other || other == this)
        return true;
    for (int k = 0; other->_sectionList && k < other->_sectionList->getCount(); ++k) {
        const kvRegistrySection* section = other->_sectionList->get(k);
        int target = -1;
        for (int i = 0; i < section->getCount(); ++i) {
            const kvRegistryValue* value = section->get(i);
            if (!value)
                continue;
            if (target < 0)
                target = findSection(section->_name.c_str(), true);
            if (override || !findValue(target, value->getValueName(), false))
                setValue(target, value->getValueName(), value->getValueText());
        }
    }
    return true;
}

} // namespace Zuz::Core
