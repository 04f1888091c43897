#include "engine/core/kvRegistry.h"

#include "engine/core/kvFolder.h"
#include "engine/core/kvStringObj.h"
#include "engine/core/kvStringRef.h"
#include "engine/core/kvStringRefList.h"

#include <climits>
#include <cmath>
#include <cstdlib>

namespace Zuz::Core {

namespace {

kvRegistry* gMainRegistry = nullptr;
int gIncludeDepth = 0;
int gIncludesThisLoad = 0;

const char* const kFixedSectionNames[] = {"APPS", "AUDIO",   "CORE", "DISPLAY", "GFX",
                                          "MATH", "MODULES", "SG",   "TESTS",   "UTILS"};

bool isDoubleByteLead(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF);
}

bool isScanSpace(char c) {
    return std::isspace((unsigned char)c) != 0;
}

bool isNameChar(char c) {
    return std::isalnum((unsigned char)c) || c == '_' || c == '.' || c == '/' || c == '\\' || c == '-';
}

bool isKeyChar(char c) {
    return isNameChar(c) || c == ':';
}

bool equalsIgnoreCase(const std::string& a, const char* b) {
    const size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i]))
            return false;
    return true;
}

const char* skipSpace(const char* p) {
    while (*p && isScanSpace(*p))
        ++p;
    return p;
}

std::string trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace((unsigned char)s[b]))
        ++b;
    while (e > b && std::isspace((unsigned char)s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

// Keeps the include counter right however the parse ends.
struct IncludeLevel {
    IncludeLevel() { ++gIncludeDepth; }
    ~IncludeLevel() { --gIncludeDepth; }
};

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

kvRegistry* kvRegistry::getMainRegistry() {
    return gMainRegistry;
}
void kvRegistry::setMainRegistry(kvRegistry* registry) {
    gMainRegistry = registry;
}

const char* kvRegistry::getFixedSectionName(int section) {
    return (section >= 0 && section < kFirstHandle) ? kFixedSectionNames[section] : nullptr;
}

kvRegistry::kvRegistry() : _registryFile(kvFile::_instantiateFromPool()) {
    reset();
}

kvRegistry::~kvRegistry() {
    reset();
    if (gMainRegistry == this)
        gMainRegistry = nullptr;
}

void kvRegistry::setRegistryFile(kvFile* file) {
    _registryFile.assign(file);
}

void kvRegistry::reset() {
    for (kvRegistrySection* section : _sectionList)
        delete section;
    _sectionList.clear();
}

bool kvRegistry::keyEquals(const std::string& a, const char* b) const {
    return _valueNameCaseSensitive ? a == b : equalsIgnoreCase(a, b);
}

int kvRegistry::findSection(const char* name, bool create) {
    if (!name)
        return -1;
    int largest = kFirstHandle - 1;
    for (const kvRegistrySection* section : _sectionList) {
        if (equalsIgnoreCase(section->_name, name))
            return section->_handle;
        if (section->_handle > largest)
            largest = section->_handle;
    }
    if (!create)
        return -1;
    auto* section = new kvRegistrySection;
    section->_name = name;
    section->_handle = largest + 1;
    _sectionList.push_back(section);
    return section->_handle;
}

int kvRegistry::findSectionIndex(int handle) const {
    for (size_t i = 0; i < _sectionList.size(); ++i)
        if (_sectionList[i]->_handle == handle)
            return int(i);
    return -1;
}

kvRegistrySection* kvRegistry::sectionOf(int section) {
    if (section >= 0 && section < kFirstHandle)
        section = findSection(kFixedSectionNames[section], true);
    const int index = findSectionIndex(section);
    return index < 0 ? nullptr : _sectionList[size_t(index)];
}

const char* kvRegistry::getSectionName(int section) {
    kvRegistrySection* s = sectionOf(section);
    return s ? s->_name.c_str() : nullptr;
}

int kvRegistry::getKeyCount(int section) {
    kvRegistrySection* s = sectionOf(section);
    int count = 0;
    if (s)
        for (const auto& value : s->_values)
            count += value ? 1 : 0;
    return count;
}

bool kvRegistry::getKeyName(int section, unsigned int n, std::string& out) {
    kvRegistrySection* s = sectionOf(section);
    if (!s)
        return false;
    for (const auto& value : s->_values) {
        if (!value)
            continue;
        if (n-- == 0) {
            out = value->_valueName;
            return true;
        }
    }
    return false;
}

kvRegistryValue* kvRegistry::findValue(int section, const char* key, bool create) {
    if (!key)
        return nullptr;
    kvRegistrySection* s = sectionOf(section);
    if (!s)
        return nullptr;
    for (const auto& value : s->_values)
        if (value && keyEquals(value->_valueName, key))
            return value.get();
    if (!create)
        return nullptr;
    auto* value = new kvRegistryValue;
    value->_section = s->_handle;
    value->_valueName = key;
    for (auto& slot : s->_values)
        if (!slot) {
            slot = kvSysRef<kvRegistryValue>(value);
            return value;
        }
    s->_values.emplace_back(value);
    return value;
}

int kvRegistry::getRawValueCount() const {
    int count = 0;
    for (const kvRegistrySection* section : _sectionList)
        count += int(section->_values.size());
    return count;
}

kvRegistryValue* kvRegistry::getRawValue(int i) const {
    if (i < 0)
        return nullptr;
    for (const kvRegistrySection* section : _sectionList) {
        if (size_t(i) < section->_values.size())
            return section->_values[size_t(i)].get();
        i -= int(section->_values.size());
    }
    return nullptr;
}

std::vector<std::string> kvRegistry::getAdditionalSectionNames() const {
    std::vector<std::string> names;
    for (size_t i = kFirstHandle; i < _sectionList.size(); ++i)
        names.push_back(_sectionList[i]->_name);
    return names;
}

// --- setters and getters -----------------------------------------------------

bool kvRegistry::setValue(int section, const char* key, const char* text) {
    kvRegistryValue* value = findValue(section, key, true);
    if (!value)
        return false;
    value->_value = text ? text : "";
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
        const char* p = skipSpace(value->_value.c_str());
        char* end = nullptr;
        // " %i": decimal, 0x hexadecimal, leading 0 octal.
        const long long read = std::strtoll(p, &end, 0);
        if (end != p) {
            out = read > INT_MAX ? INT_MAX : read < INT_MIN ? INT_MIN : int(read);
            return true;
        }
    }
    out = defaultValue;
    if (writeBack)
        setValue(section, key, defaultValue);
    return false;
}

bool kvRegistry::getValue(int section, const char* key, float& out, float defaultValue, bool writeBack) {
    if (const kvRegistryValue* value = findValue(section, key, false)) {
        const char* p = skipSpace(value->_value.c_str());
        char* end = nullptr;
        const float read = std::strtof(p, &end);
        if (end != p) {
            out = read;
            return true;
        }
    }
    out = defaultValue;
    if (writeBack)
        setValue(section, key, defaultValue);
    return false;
}

bool kvRegistry::getValue(int section, const char* key, bool& out, bool defaultValue, bool writeBack) {
    if (const kvRegistryValue* value = findValue(section, key, false)) {
        switch (value->_value.empty() ? '\0' : value->_value[0]) {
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
        out = value->_value;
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
        const std::string& text = value->_value;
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

// --- files -----------------------------------------------------------------

bool kvRegistry::openWithFallbacks(const char* name, const char* path) {
    if (_registryFile->fopen(name, "r"))
        return true;
    std::string base = path ? path : "";
    if (base.empty()) {
        const char* root = std::getenv("KV_ROOT");
        base = root ? root : "";
    }
    kvSysRef<kvFolder> folder(kvFolder::_instantiateFromPool());
    if (!base.empty()) {
        folder->setFolderName(base.c_str());
        if (_registryFile->fopen(folder->getPathToFile(name).c_str(), "r"))
            return true;
    }
    folder->setFolderName(".");
    return _registryFile->fopen(folder->getPathToFile(name).c_str(), "r") != nullptr;
}

bool kvRegistry::load(const char* fileName, const char* path) {
    const char* name = (fileName && *fileName) ? fileName : "kelvane.ini";
    if (!openWithFallbacks(name, path))
        return false;
    if (gIncludeDepth == 0)
        gIncludesThisLoad = 0;
    reset();
    parseRegistry(_registryFile.get(), true);
    _registryFile->fclose();
    return true;
}

bool kvRegistry::merge(const char* fileName, bool override) {
    if (!_registryFile->fopen(fileName, "r"))
        return false;
    if (gIncludeDepth == 0)
        gIncludesThisLoad = 0;
    parseRegistry(_registryFile.get(), override);
    _registryFile->fclose();
    return true;
}

bool kvRegistry::merge(kvRegistry* other, bool override) {
    if (!other || other == this)
        return true;
    for (const kvRegistrySection* section : other->_sectionList) {
        int target = -1;
        for (const auto& value : section->_values) {
            if (!value)
                continue;
            if (target < 0)
                target = findSection(section->_name.c_str(), true);
            if (override || !findValue(target, value->_valueName.c_str(), false))
                setValue(target, value->_valueName.c_str(), value->_value.c_str());
        }
    }
    return true;
}

int kvRegistry::save(const char* fileName) {
    if (!fileName || !*fileName)
        return kFailure;
    _registryFile->setFileName(fileName);
    if (_registryFile->open(kvFile::kReadWrite) != kSuccess) {
        _registryFile->close();
        return kFailure;
    }
    for (const kvRegistrySection* section : _sectionList) {
        if (section->_values.empty())
            continue;
        _registryFile->fprintf("\n[%s]\n", section->_name.c_str());
        for (const auto& value : section->_values)
            if (value)
                _registryFile->fprintf("%s = %s\n", value->_valueName.c_str(), value->_value.c_str());
    }
    const bool written = _registryFile->fflush() == 0;
    _registryFile->close();
    return written ? kSuccess : kFailure;
}

// --- parsing -----------------------------------------------------------------

bool kvRegistry::readLine(kvFile* file, char* buffer, int* lineCounter) {
    constexpr int kKeep = kLineBufferSize - 1;
    int n = 0;
    bool readAny = false;
    bool atLineStart = true;
    bool inComment = false;
    bool previousBackslash = false;
    bool backslashStored = false;
    bool previousSlashStored = false;

    auto finish = [&](bool trim) {
        if (trim)
            while (n > 0 && (unsigned char)buffer[n - 1] <= 0x20) {
                if (n >= 2 && isDoubleByteLead((unsigned char)buffer[n - 2]))
                    break;
                --n;
            }
        buffer[n] = '\0';
        return true;
    };
    auto store = [&](int c) {
        if (n < kKeep) {
            buffer[n++] = char(c);
            return true;
        }
        return false;
    };

    for (;;) {
        const int c = file->fgetc();
        if (c < 0) {
            if (!readAny) {
                buffer[0] = '\0';
                return false;
            }
            if (lineCounter)
                ++*lineCounter;
            return finish(false);
        }
        readAny = true;
        if (c == 0)
            return finish(false);
        if (c == '\r')
            continue;
        if (atLineStart && (c == ' ' || c == '\t'))
            continue;
        atLineStart = false;

        if (c == '\n') {
            if (lineCounter)
                ++*lineCounter;
            if (previousBackslash) {
                if (backslashStored)
                    --n;
                previousBackslash = backslashStored = previousSlashStored = false;
                atLineStart = true;
                continue;
            }
            return finish(true);
        }

        if (isDoubleByteLead((unsigned char)c)) {
            const int second = file->fgetc();
            if (!inComment)
                store(c);
            previousBackslash = backslashStored = previousSlashStored = false;
            if (second < 0 || second == 0)
                return finish(false);
            if (!inComment)
                store(second);
            continue;
        }

        if (inComment) {
            previousBackslash = c == '\\';
            continue;
        }
        if (c == ';' || (c == '/' && previousSlashStored)) {
            if (c == '/')
                --n;
            inComment = true;
            previousBackslash = c == '\\';
            backslashStored = previousSlashStored = false;
            continue;
        }
        const bool stored = store(c);
        previousBackslash = c == '\\';
        backslashStored = previousBackslash && stored;
        previousSlashStored = c == '/' && stored;
    }
}

bool kvRegistry::parseRegistry(kvFile* file, bool override) {
    std::vector<char> buffer(kLineBufferSize);
    char* line = buffer.data();
    int lineNumber = 0;
    int current = -1;
    std::string name;
    while (readLine(file, line, &lineNumber)) {
        const char* p = skipSpace(line);
        if (!*p)
            continue;
        if (line[0] == '#') {
            preProcessLine(file, line, lineNumber, override);
            continue;
        }
        if (*p == '[') {
            const char* q = skipSpace(p + 1);
            const char* e = q;
            while (*e && isNameChar(*e))
                ++e;
            if (e != q) {
                name.assign(q, e);
                current = findSection(name.c_str(), true);
                continue;
            }
        }
        const char* keyEnd = p;
        while (*keyEnd && isKeyChar(*keyEnd))
            ++keyEnd;
        if (keyEnd == p)
            continue;
        const char* q = skipSpace(keyEnd);
        if (*q != '=')
            continue;
        const char* value = skipSpace(q + 1);
        const char* valueEnd = value;
        while (*valueEnd && *valueEnd != '\r' && *valueEnd != '\n')
            ++valueEnd;
        const std::string key(p, keyEnd);
        const std::string text(value, valueEnd);
        if (override || !findValue(current, key.c_str(), false))
            setValue(current, key.c_str(), text.c_str());
    }
    if (kvRegistry* main = getMainRegistry()) {
        bool show = _showQueries;
        main->getValue(kCore, "showRegistryQueries", show, _showQueries, false);
        _showQueries = show;
    }
    return true;
}

void kvRegistry::preProcessLine(kvFile* file, char* line, int, bool override) {
    const char* p = skipSpace(line);
    if (*p++ != '#')
        return;
    p = skipSpace(p);
    if (std::strncmp(p, "include", 7) != 0)
        return;
    p = skipSpace(p + 7);
    const char open = *p;
    if (!open)
        return;
    ++p;
    const char* nameEnd = p;
    while (*nameEnd && !std::strchr("<>\"\r\n", *nameEnd))
        ++nameEnd;
    if (nameEnd == p)
        return;
    const char close = *skipSpace(nameEnd);
    if (!((open == '"' && close == '"') || (open == '<' && close == '>')))
        return;
    const std::string includeName(p, nameEnd);

    if (gIncludeDepth >= kMaxIncludeDepth || gIncludesThisLoad >= kMaxIncludesPerLoad)
        return;
    ++gIncludesThisLoad;
    IncludeLevel level;

    std::string folder = file ? file->getFileName() : "";
    const size_t cut = folder.find_last_of("/\\");
    folder = (cut == std::string::npos || cut == 0) ? std::string() : folder.substr(0, cut);

    kvSysRef<kvRegistry> included(new kvRegistry);
    bool loaded = false;
    if (!folder.empty())
        loaded = included->load(includeName.c_str(), folder.c_str());
    if (!loaded)
        loaded = included->load(includeName.c_str(), "");
    if (loaded)
        merge(included.get(), override);
}

} // namespace Zuz::Core
