#include "engine/core/io/kvDriverDatabase.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/kvEngineSettings.h"
#include "engine/core/io/kvDriverDatabaseRules.h"
#include "engine/core/io/kvFile.h"
#include "engine/core/io/kvRegistry.h"
#include "engine/core/object/kvContext.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvScalarMetaField.h"

namespace Zuz::Core {

const char* const kvDriverDatabase::_propertyTypeNames[NUM_PROPERTY_TYPES] = {
    "OS",       "PLATFORM",       "PLATFORM_VERSION", "VENDOR",   "CHIPSET",    "DRIVER",   "CPU_VENDOR",
    "CPU_TYPE", "GFX_CAPABILITY", "USER_STRING",      "USER_INT", "USER_FLOAT", "USER_BOOL"};
const char* const kvDriverDatabase::_operatorStrings[OP_NUM_OPERATORS] = {"=", ">=", "!="};

using kvDriverRules::Assignment;
using kvDriverRules::Parser;
using kvDriverRules::PropertyToken;
using kvDriverRules::SettingsToken;

namespace {

bool equalsIgnoreCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

bool beginsWithIgnoreCase(const char* text, const char* prefix) {
    for (; *prefix; ++text, ++prefix)
        if (!*text || std::tolower(static_cast<unsigned char>(*text)) !=
                          std::tolower(static_cast<unsigned char>(*prefix)))
            return false;
    return true;
}

} // namespace

// The database.

struct kvDriverDatabase::State {
    std::string properties[NUM_PROPERTY_TYPES];
    bool hasSubProperties[NUM_PROPERTY_TYPES] = {};
    std::vector<std::pair<std::string, std::string>> subProperties[NUM_PROPERTY_TYPES];
    std::string databaseFileName;
    std::string rawDatabase;
};

KV_IMPLEMENT_CLASS(kvDriverDatabase, kvObject)
KV_FIELDS(kvDriverDatabase)
KV_FIELD(_overrideSourceSection, kvIntMetaField)->setDefault(-1);
KV_FIELD(_overrideMode, kvIntMetaField)->setDefault(0);
KV_FIELDS_END

void kvDriverDatabase::userConstruct() {
    _state = new State;
    if (kvRegistry* main = kvRegistry::getMainRegistry())
        main->getValue(kvRegistry::kCore, "driverDatabaseVerbose", _verbose, _verbose, true);
}

void kvDriverDatabase::userDestruct() {
    unload();
    setSectionOverrideSource(nullptr, -1, USE_DEFAULT_SECTION);
    delete _state;
    _state = nullptr;
}

const char* kvDriverDatabase::getDatabaseFileName() const {
    return _state ? _state->databaseFileName.c_str() : "";
}
const char* kvDriverDatabase::getRawDatabase() const {
    return _state ? _state->rawDatabase.c_str() : "";
}

void kvDriverDatabase::unload() {
    if (_state)
        _state->rawDatabase.clear();
}

void kvDriverDatabase::readDatabase(const char* text, size_t length, bool stopAtNul) {
    std::string& raw = _state->rawDatabase;
    raw.clear();
    size_t i = 0;
    while (i < length && !(stopAtNul && text[i] == '\0')) {
        std::string line;
        while (i < length && text[i] != '\n' && text[i] != '\r' && text[i] != '\0') {
            if (line.size() < size_t(kMaxLineLength))
                line += text[i];
            ++i;
        }
        if (i < length && !(stopAtNul && text[i] == '\0'))
            ++i; // the line's end
        const size_t comment = line.find(';');
        if (comment != std::string::npos)
            line.erase(comment);
        raw += line;
        raw += '\n';
    }
}

bool kvDriverDatabase::load(const char* fileName, const char* path) {
    const char* name = fileName && *fileName ? fileName : "drivers.ini";
    std::vector<std::string> candidates{name};
    std::string base = path && *path ? path : "";
    if (base.empty())
        base = kvEngineSettings::enginePath();
    if (!base.empty())
        candidates.push_back(base + "/" + name);
    candidates.push_back(std::string(".") + "/" + name);
    for (const std::string& candidate : candidates) {
        std::FILE* f = std::fopen(candidate.c_str(), "r");
        if (!f)
            continue;
        std::string text;
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            text.append(buffer, n);
        std::fclose(f);
        _state->databaseFileName = candidate;
        readDatabase(text.data(), text.size(), false);
        return true;
    }
    return false;
}

bool kvDriverDatabase::loadFromMemory(const char* text, const char* name) {
    if (!text)
        return false;
    _state->databaseFileName = name ? name : "";
    readDatabase(text, std::strlen(text), true);
    return true;
}

kvDriverDatabase::TokenList* kvDriverDatabase::getTokenStream(bool* complete) {
    auto* list = new TokenList;
    Parser parser(_state->rawDatabase, _currentLine);
    const bool whole = parser.parseAll(*list);
    if (complete)
        *complete = whole;
    return list;
}

void kvDriverDatabase::deleteTokenStream(TokenList* list) {
    delete list;
}

bool kvDriverDatabase::applySettings(kvRegistry* registry, int section, bool override) {
    kvRegistry* scratch = kvRegistry::_instantiateFromPool(getMemoryPool());
    bool complete = false;
    TokenList* tokens = getTokenStream(&complete);
    for (const auto& token : tokens->tokens)
        applyToken(token.get(), scratch, section);
    if (registry && scratch)
        registry->merge(scratch, override);
    if (scratch)
        scratch->release();
    deleteTokenStream(tokens);
    unload();
    return complete;
}

bool kvDriverDatabase::applyInternalSettings(kvRegistry* registry, int section, bool override) {
    if (!kvDriverDatabaseString)
        return false;
    _state->databaseFileName = "<internal driver database>";
    readDatabase(kvDriverDatabaseString, std::strlen(kvDriverDatabaseString), true);
    return applySettings(registry, section, override);
}

int kvDriverDatabase::getSectionMapping(const char* name, kvRegistry* registry, int section) {
    if (!name || !*name)
        return _overrideMode == IGNORE_SETTING ? -1 : section;
    std::string target = name;
    if (_overrideSource) {
        std::string mapped;
        const bool found = _overrideSource->getValue(_overrideSourceSection, name, mapped, name, false);
        if (!found && _overrideMode == IGNORE_SETTING)
            return -1;
        target = mapped;
    }
    return registry->findSection(target.c_str(), true);
}

void kvDriverDatabase::applyToken(const Token* token, kvRegistry* registry, int section) {
    if (token->type == TT_SETTING) {
        const auto* settings = static_cast<const SettingsToken*>(token);
        const int target = getSectionMapping(settings->section.c_str(), registry, section);
        if (target < 0)
            return;
        for (const Assignment& a : settings->assignments)
            registry->setValue(target, a.key.c_str(), a.value.c_str());
        return;
    }
    const auto* property = static_cast<const PropertyToken*>(token);
    const char* current = property->hasSubProperty
                              ? getSubProperty(property->property, property->subProperty.c_str())
                              : getProperty(property->property);
    if (!current || !*current)
        return;
    if (!testExpression(getPropertyDataType(property->property), current, property->op,
                        property->value.c_str()))
        return;
    for (const auto& nested : property->nested.tokens)
        applyToken(nested.get(), registry, section);
}

void kvDriverDatabase::setProperty(DRIVER_PROPERTY_TYPE type, const char* text) {
    if (type >= 0 && type < NUM_PROPERTY_TYPES)
        _state->properties[type] = text ? text : "";
}

const char* kvDriverDatabase::getProperty(DRIVER_PROPERTY_TYPE type) const {
    return type >= 0 && type < NUM_PROPERTY_TYPES ? _state->properties[type].c_str() : "";
}

void kvDriverDatabase::setSubProperty(DRIVER_PROPERTY_TYPE type, const char* name, const char* value) {
    if (type < 0 || type >= NUM_PROPERTY_TYPES || !name)
        return;
    _state->hasSubProperties[type] = true;
    for (auto& [n, v] : _state->subProperties[type]) {
        if (n == name) {
            v = value ? value : "";
            return;
        }
    }
    _state->subProperties[type].emplace_back(name, value ? value : "");
}

const char* kvDriverDatabase::getSubProperty(DRIVER_PROPERTY_TYPE type, const char* name) const {
    if (type < 0 || type >= NUM_PROPERTY_TYPES || !name || !_state->hasSubProperties[type])
        return nullptr;
    for (const auto& [n, v] : _state->subProperties[type])
        if (n == name)
            return v.c_str();
    return nullptr;
}

void kvDriverDatabase::setSectionOverrideSource(kvRegistry* source, int section, SECTION_OVERRIDE_MODE mode) {
    if (source)
        source->incrementRefCount();
    if (_overrideSource)
        _overrideSource->decrementRefCount();
    _overrideSource = source;
    _overrideSourceSection = source ? section : -1;
    _overrideMode = source ? mode : USE_DEFAULT_SECTION;
}

kvDriverDatabase::DATA_TYPE kvDriverDatabase::getPropertyDataType(DRIVER_PROPERTY_TYPE type) {
    switch (type) {
    case GFX_CAPABILITY:
    case USER_INT:
        return DT_INT;
    case USER_FLOAT:
        return DT_FLOAT;
    case USER_BOOL:
        return DT_BOOL;
    default:
        return DT_STRING;
    }
}

namespace {

bool readBool(const char* text, bool& out) {
    if (!text)
        return false;
    switch (text[0]) {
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
        return false;
    }
}

} // namespace

bool kvDriverDatabase::testExpression(const char* a, OPERATOR op, const char* b) {
    if (!a || !b)
        return false;
    switch (op) {
    case OP_EQUAL:
        return equalsIgnoreCase(a, b);
    case OP_NOT_EQUAL:
        return !equalsIgnoreCase(a, b);
    case OP_GREATER_EQUAL:
        return beginsWithIgnoreCase(a, b);
    default:
        return false;
    }
}

bool kvDriverDatabase::testExpression(int a, OPERATOR op, int b) {
    switch (op) {
    case OP_EQUAL:
        return a == b;
    case OP_NOT_EQUAL:
        return a != b;
    case OP_GREATER_EQUAL:
        return a >= b;
    default:
        return false;
    }
}

bool kvDriverDatabase::testExpression(float a, OPERATOR op, float b) {
    switch (op) {
    case OP_EQUAL:
        return a == b;
    case OP_NOT_EQUAL:
        return a != b;
    case OP_GREATER_EQUAL:
        return a >= b;
    default:
        return false;
    }
}

bool kvDriverDatabase::testExpression(bool a, OPERATOR op, bool b) {
    switch (op) {
    case OP_EQUAL:
        return a == b;
    case OP_NOT_EQUAL:
        return a != b;
    default:
        return false;
    }
}

bool kvDriverDatabase::testExpression(DATA_TYPE type, const char* propertyValue, OPERATOR op,
                                      const char* ruleValue) {
    if (!propertyValue || !ruleValue)
        return false;
    switch (type) {
    case DT_STRING:
        return testExpression(propertyValue, op, ruleValue);
    case DT_INT: {
        int a, b;
        if (std::sscanf(propertyValue, " %i ", &a) != 1 || std::sscanf(ruleValue, " %i ", &b) != 1)
            return false;
        return testExpression(a, op, b);
    }
    case DT_FLOAT: {
        float a, b;
        if (std::sscanf(propertyValue, " %f ", &a) != 1 || std::sscanf(ruleValue, " %f ", &b) != 1)
            return false;
        return testExpression(a, op, b);
    }
    case DT_BOOL: {
        bool a, b;
        if (!readBool(propertyValue, a) || !readBool(ruleValue, b))
            return false;
        return testExpression(a, op, b);
    }
    }
    return false;
}

bool kvDriverDatabase::detectOperatingSystem(std::string* out) {
    if (out)
        *out = "linux";
    return true;
}

void kvDriverDatabase::detectAllProperties(kvContextList* contexts) {
    std::string text;
    detectOperatingSystem(&text);
    setProperty(OS, text.c_str());
    if (detectCpuVendor(&text))
        setProperty(CPU_VENDOR, text.c_str());
    if (detectCpuType(&text))
        setProperty(CPU_TYPE, text.c_str());
    if (!contexts)
        return;
    for (int i = 0; i < contexts->getCount(); ++i)
        if (kvContext* context = contexts->get(i))
            context->detectDriverDatabaseProperties(this);
}

bool kvDriverDatabase::configureForRenderContext(kvRegistry* registry, kvContextList* contexts,
                                                 const char* path) {
    if (!registry)
        registry = kvRegistry::getMainRegistry();
    if (!registry)
        return false;
    bool ignore = false;
    registry->getValue(kvRegistry::kGfx, "ignoreDriverDatabase", ignore, false, true);
    if (ignore)
        return false;
    detectAllProperties(contexts);
    // Without overriding: the ini file's keys stay, then the file's rules
    // stay against the compiled-in ones.
    if (load("drivers.ini", path))
        applySettings(registry, kvRegistry::kGfx, false);
    applyInternalSettings(registry, kvRegistry::kGfx, false);
    return true;
}

// Driver version.

KV_IMPLEMENT_CLASS(kvDriverVersion, kvObject)
KV_FIELDS(kvDriverVersion)
KV_FIELD(_v1, kvUnsignedShortMetaField);
KV_FIELD(_v2, kvUnsignedShortMetaField);
KV_FIELD(_v3, kvUnsignedShortMetaField);
KV_FIELD(_v4, kvUnsignedShortMetaField);
KV_FIELDS_END

void kvDriverVersion::set(uint16_t v1, uint16_t v2, uint16_t v3, uint16_t v4) {
    _v1 = v1;
    _v2 = v2;
    _v3 = v3;
    _v4 = v4;
}

void kvDriverVersion::set(uint64_t packed) {
    set(uint16_t(packed >> 48), uint16_t(packed >> 32), uint16_t(packed >> 16), uint16_t(packed));
}

std::string kvDriverVersion::formatString(bool hex) const {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, hex ? "%04hX.%04hX.%04hX.%04hX" : "%05hu.%05hu.%05hu.%05hu", _v1,
                  _v2, _v3, _v4);
    return buffer;
}

} // namespace Zuz::Core
