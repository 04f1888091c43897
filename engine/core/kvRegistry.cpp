#include "engine/core/kvRegistry.h"

#include "engine/core/base/kvReportOnce.h"
#include "engine/core/kvFieldDeclarer.h"
#include "engine/core/kvFolder.h"
#include "engine/core/kvRefMetaField.h"
#include "engine/core/kvReportHandler.h"
#include "engine/core/kvScalarMetaField.h"
#include "engine/core/kvStringMetaField.h"
#include "engine/core/kvStringObj.h"
#include "engine/core/kvStringRef.h"
#include "engine/core/kvStringRefList.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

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

bool equalsIgnoreCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower((unsigned char)*a) != std::tolower((unsigned char)*b))
            return false;
    return *a == *b;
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

// What the registry skips or cannot read is told as a warning; each site goes
// quiet once the handler answers "not again".
#define KV_REGISTRY_WARNING(...)                                                                             \
    do {                                                                                                     \
        static kvReportOnce site;                                                                            \
        site([&] { return kvReportWarning(__VA_ARGS__); });                                                  \
    } while (0)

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

// --- files -----------------------------------------------------------------

bool kvRegistry::openWithFallbacks(const char* name, const char* path) {
    if (!_registryFile)
        return false;
    if (_registryFile->fopen(name, "r"))
        return true;
    std::string base = path ? path : "";
    if (base.empty()) {
        const char* root = std::getenv("KV_ROOT");
        base = root ? root : "";
    }
    kvSmartPointer<kvFolder> folder;
    folder.adopt(kvFolder::_instantiateFromPool(getMemoryPool()));
    if (!folder)
        return false;
    const auto openIn = [&](const char* folderName) {
        folder->setFolderName(folderName);
        kvSmartPointer<kvStringObj> candidate;
        candidate.adopt(folder->getPathToFile(name));
        return candidate && _registryFile->fopen(candidate->get(), "r") != nullptr;
    };
    if (!base.empty() && openIn(base.c_str()))
        return true;
    return openIn(".");
}

bool kvRegistry::load(const char* fileName, const char* path) {
    const char* name = (fileName && *fileName) ? fileName : "kelvane.ini";
    if (!openWithFallbacks(name, path))
        return false;
    if (gIncludeDepth == 0)
        gIncludesThisLoad = 0;
    reset();
    parseRegistry(_registryFile, true);
    _registryFile->fclose();
    return true;
}

bool kvRegistry::merge(const char* fileName, bool override) {
    if (!_registryFile || !_registryFile->fopen(fileName, "r"))
        return false;
    if (gIncludeDepth == 0)
        gIncludesThisLoad = 0;
    parseRegistry(_registryFile, override);
    _registryFile->fclose();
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

namespace {

bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// Writes bytes beside path and renames them over it, with the data and the
// folder entry flushed to the disk: a failed store leaves the old file.
bool replaceFileDurably(const std::string& path, const std::string& bytes) {
    struct stat old;
    const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ok = ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return false;
    const bool synced = ::fsync(dir) == 0;
    ::close(dir);
    return synced;
}

bool isPlainFile(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

int kvRegistry::save(const char* fileName) {
    if (!fileName || !*fileName || !_registryFile)
        return kFailure;
    std::string text;
    for (int k = 0; _sectionList && k < _sectionList->getCount(); ++k) {
        const kvRegistrySection* section = _sectionList->get(k);
        if (section->getCount() == 0)
            continue;
        text.append("\n[").append(section->_name.c_str()).append("]\n");
        for (int i = 0; i < section->getCount(); ++i)
            if (const kvRegistryValue* value = section->get(i))
                text.append(value->getValueName()).append(" = ").append(value->getValueText()).append("\n");
    }

    // A disk file is replaced as a whole. The file is found the way the
    // file class finds it (search path for bare names), without truncating it.
    if (_registryFile->getMeta() == kvStandardFile::getClassMeta()) {
        _registryFile->close();
        bool created = false;
        if (!_registryFile->fopen(fileName, "r")) {
            if (!_registryFile->fopen(fileName, "a"))
                return kFailure;
            created = true;
        }
        const std::string path = _registryFile->getCompleteFilename();
        _registryFile->close();
        if (isPlainFile(path)) {
            if (replaceFileDurably(path, text))
                return kSuccess;
            if (created)
                ::unlink(path.c_str());
            return kFailure;
        }
    }

    _registryFile->setFileName(fileName);
    if (_registryFile->open(kvFile::kReadWrite) != kSuccess) {
        _registryFile->close();
        return kFailure;
    }
    const bool written = _registryFile->fwrite(text.data(), 1, int(text.size())) == int(text.size()) &&
                         _registryFile->fflush() == 0;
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
        if ((unsigned char)c > 0x20)
            _lineCut = true;
        return false;
    };
    _lineCut = false;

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
    const char* fileName = file ? file->getFileName() : "";
    while (readLine(file, line, &lineNumber)) {
        if (_lineCut)
            KV_REGISTRY_WARNING(
                "%s line %d: the line is longer than %d characters; the rest of it is ignored", fileName,
                lineNumber, kLineBufferSize - 1);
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
        const char* q = skipSpace(keyEnd);
        if (keyEnd == p || *q != '=') {
            KV_REGISTRY_WARNING("%s line %d: \"%.80s\" is not a section, a key = value line or a comment; "
                                "it is ignored",
                                fileName, lineNumber, p);
            continue;
        }
        if (current < 0) {
            KV_REGISTRY_WARNING("%s line %d: \"%.80s\" comes before any section; it is ignored", fileName,
                                lineNumber, p);
            continue;
        }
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

void kvRegistry::preProcessLine(kvFile* file, char* line, int lineNumber, bool override) {
    const char* p = skipSpace(line);
    if (*p++ != '#')
        return;
    p = skipSpace(p);
    // Any other "#" line is a comment.
    if (std::strncmp(p, "include", 7) != 0)
        return;
    const char* fileName = file ? file->getFileName() : "";
    const auto notUnderstood = [&] {
        KV_REGISTRY_WARNING("%s line %d: \"%.80s\" is not an include line of the form #include \"name\" or "
                            "#include <name>; it is ignored",
                            fileName, lineNumber, skipSpace(line));
    };
    p = skipSpace(p + 7);
    const char open = *p;
    if (!open)
        return notUnderstood();
    ++p;
    const char* nameEnd = p;
    while (*nameEnd && !std::strchr("<>\"\r\n", *nameEnd))
        ++nameEnd;
    if (nameEnd == p)
        return notUnderstood();
    const char close = *skipSpace(nameEnd);
    if (!((open == '"' && close == '"') || (open == '<' && close == '>')))
        return notUnderstood();
    const std::string includeName(p, nameEnd);

    if (gIncludeDepth >= kMaxIncludeDepth) {
        KV_REGISTRY_WARNING("%s line %d: include of \"%s\" ignored: includes nest at most %d deep", fileName,
                            lineNumber, includeName.c_str(), kMaxIncludeDepth);
        return;
    }
    if (gIncludesThisLoad >= kMaxIncludesPerLoad) {
        KV_REGISTRY_WARNING("%s line %d: include of \"%s\" ignored: one ini file follows at most %d includes",
                            fileName, lineNumber, includeName.c_str(), kMaxIncludesPerLoad);
        return;
    }
    ++gIncludesThisLoad;
    IncludeLevel level;

    std::string folder = fileName;
    const size_t cut = folder.find_last_of("/\\");
    folder = (cut == std::string::npos || cut == 0) ? std::string() : folder.substr(0, cut);

    kvSmartPointer<kvRegistry> included;
    included.adopt(kvRegistry::_instantiateFromPool(getMemoryPool()));
    if (!included)
        return;
    bool loaded = false;
    if (!folder.empty())
        loaded = included->load(includeName.c_str(), folder.c_str());
    if (!loaded)
        loaded = included->load(includeName.c_str(), "");
    if (loaded)
        merge(included, override);
    else
        KV_REGISTRY_WARNING("%s line %d: included file \"%s\" not found; it is ignored", fileName, lineNumber,
                            includeName.c_str());
}

} // namespace Zuz::Core
