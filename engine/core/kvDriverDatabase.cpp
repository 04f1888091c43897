#include "engine/core/kvDriverDatabase.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/kvArkCore.h"
#include "engine/core/kvContext.h"
#include "engine/core/kvEngineSettings.h"
#include "engine/core/kvFieldDeclarer.h"
#include "engine/core/kvFile.h"
#include "engine/core/kvRegistry.h"
#include "engine/core/kvScalarMetaField.h"

namespace Zuz::Core {

const char* const kvDriverDatabase::_propertyTypeNames[NUM_PROPERTY_TYPES] = {
    "OS",       "PLATFORM",       "PLATFORM_VERSION", "VENDOR",   "CHIPSET",    "DRIVER",   "CPU_VENDOR",
    "CPU_TYPE", "GFX_CAPABILITY", "USER_STRING",      "USER_INT", "USER_FLOAT", "USER_BOOL"};
const char* const kvDriverDatabase::_operatorStrings[OP_NUM_OPERATORS] = {"=", ">=", "!="};

const char* const kvDriverDatabaseString =
    R"(; Built-in driver rules; drivers.ini and kelvane.ini override them.
SETTINGS
{
    CPUVertexBlendEfficiency = 1.0
    GPUVertexShaderPerfRating = 4.0
    GPUTLPerfRating = 1.0
}
CPU_VENDOR = amd
{
    CPU_TYPE >= athlon
    {
        SETTINGS { CPUVertexBlendEfficiency = 1.0 }
    }
}
CPU_VENDOR = intel
{
    CPU_TYPE >= pentium_3
    {
        SETTINGS { CPUVertexBlendEfficiency = 1.0 }
    }
    CPU_TYPE >= pentium_4
    {
        SETTINGS { CPUVertexBlendEfficiency = 1.2 }
    }
}
PLATFORM >= dx
{
    VENDOR = 000010C8
    {
        CHIPSET >= 00000016 { SETTINGS { forceSquareTextures = true } }
    }
    VENDOR = 00001002
    {
        CHIPSET >= 0000474 { CHIPSET >= 0000475 { SETTINGS { disableTexCoordSrcCpos = true } } }
        CHIPSET >= 00004242
        {
            CHIPSET >= 0000514C
            {
                SETTINGS
                {
                    GPUVertexShaderPerfRating = 1.28
                    GPUTLPerfRating = 1.2
                }
            }
        }
    }
    VENDOR = 0000102B
    {
        CHIPSET >= 00000525 { SETTINGS { disableTexCoordSrcCpos = true } }
    }
    VENDOR = 0000121A
    {
        CHIPSET >= 00000005
        {
            SETTINGS
            {
                disableTexCoordSrcCpos = true
                maxTexStages = 1
            }
        }
    }
    VENDOR = 000010DE
    {
        CHIPSET >= 00000200 { SETTINGS {
            GPUVertexShaderPerfRating = 1.0
            GPUTLPerfRating = 1.0
        } }
        CHIPSET >= 00000201 { SETTINGS {
            GPUVertexShaderPerfRating = 0.9
            GPUTLPerfRating = 0.95
        } }
        CHIPSET >= 00000202 { SETTINGS {
            GPUVertexShaderPerfRating = 1.2
            GPUTLPerfRating = 1.1
        } }
        CHIPSET >= 00000250 { SETTINGS {
            GPUVertexShaderPerfRating = 2.1
            GPUTLPerfRating = 1.5
        } }
        CHIPSET >= 00000251 { SETTINGS {
            GPUVertexShaderPerfRating = 1.5
            GPUTLPerfRating = 1.3
        } }
        CHIPSET >= 00000253 { SETTINGS {
            GPUVertexShaderPerfRating = 1.4
            GPUTLPerfRating = 1.1
        } }
    }
    PLATFORM_VERSION = xbox
    {
        SETTINGS
        {
            CPUVertexBlendEfficiency = 0.2
            GPUVertexShaderPerfRating = 1.5
            GPUTLPerfRating = 1.0
        }
    }
}
PLATFORM = ogl
{
    VENDOR = Intel { SETTINGS { disableVertexArrays = true } }
    CHIPSET >= RAGE PRO
    {
        SETTINGS
        {
            disableTXADD = true
            disableVertexArrays = true
        }
    }
    CHIPSET >= Savage2000 { SETTINGS { cantTexSubImage = true } }
    CHIPSET >= Matrox G400 { SETTINGS { disableVertexArrays = true } }
    CHIPSET >= 3Dfx/Voodoo3
    {
        SETTINGS
        {
            noVAcolor = true
            maxTexStages = 1
        }
    }
    VENDOR >= ATI
    {
        SETTINGS
        {
            noVertexArraysInDLists = true
            brokenVertexShaderVertexArrayBind = true
        }
    }
    PLATFORM_VERSION = 1.2.1 { }
}
)";

// Parsed rules.

struct kvDriverDatabase::Token {
    virtual ~Token() = default;
    TOKEN_TYPE type;
    explicit Token(TOKEN_TYPE t) : type(t) {}
};

struct kvDriverDatabase::TokenList {
    std::vector<std::unique_ptr<Token>> tokens;
};

namespace {

struct PropertyToken : kvDriverDatabase::Token {
    PropertyToken() : Token(kvDriverDatabase::TT_PROPERTY) {}
    kvDriverDatabase::DRIVER_PROPERTY_TYPE property = kvDriverDatabase::OS;
    std::string value;
    kvDriverDatabase::TokenList nested;
    kvDriverDatabase::OPERATOR op = kvDriverDatabase::OP_EQUAL;
    bool hasSubProperty = false;
    std::string subProperty;
};

struct Assignment {
    std::string key;
    std::string value;
};

struct SettingsToken : kvDriverDatabase::Token {
    SettingsToken() : Token(kvDriverDatabase::TT_SETTING) {}
    std::vector<Assignment> assignments;
    std::string section;
};

bool isIdentifierChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '/' || c == '\\' ||
           c == '-';
}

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

// Reads the rule text of one application.
class Parser {
public:
    Parser(const std::string& text, int32_t& line) : _text(text), _line(line) { _line = 1; }

    // False when a block did not parse.
    bool parseAll(kvDriverDatabase::TokenList& out) {
        for (;;) {
            skipSpace();
            if (atEnd())
                return true;
            std::unique_ptr<kvDriverDatabase::Token> token = parseToken(0);
            if (!token)
                return false;
            out.tokens.push_back(std::move(token));
        }
    }

private:
    bool atEnd() const { return _pos >= _text.size(); }
    char peek() const { return atEnd() ? '\0' : _text[_pos]; }

    void skipSpace() {
        while (!atEnd() && std::isspace(static_cast<unsigned char>(_text[_pos]))) {
            if (_text[_pos] == '\n')
                ++_line;
            ++_pos;
        }
    }

    void skipBlanks() {
        while (!atEnd() && (_text[_pos] == ' ' || _text[_pos] == '\t'))
            ++_pos;
    }

    std::string readIdentifier() {
        const size_t start = _pos;
        while (!atEnd() && isIdentifierChar(_text[_pos]))
            ++_pos;
        return _text.substr(start, _pos - start);
    }

    bool readOperator(kvDriverDatabase::OPERATOR& op) {
        const size_t start = _pos;
        while (!atEnd() && std::strchr("=<>!", _text[_pos]))
            ++_pos;
        const std::string text = _text.substr(start, _pos - start);
        for (int i = 0; i < kvDriverDatabase::OP_NUM_OPERATORS; ++i) {
            if (text == kvDriverDatabase::_operatorStrings[i]) {
                op = kvDriverDatabase::OPERATOR(i);
                return true;
            }
        }
        return false;
    }

    bool readValue(std::string& value) {
        skipSpace();
        const size_t start = _pos;
        while (!atEnd() && !std::strchr("\n\r{};", _text[_pos]))
            ++_pos;
        size_t end = _pos;
        while (end > start && std::isspace(static_cast<unsigned char>(_text[end - 1])))
            --end;
        value = _text.substr(start, end - start);
        return !value.empty();
    }

    bool expect(char c) {
        skipSpace();
        if (peek() != c)
            return false;
        ++_pos;
        return true;
    }

    std::unique_ptr<kvDriverDatabase::Token> parseToken(int depth) {
        if (depth > kvDriverDatabase::kMaxNesting)
            return nullptr;
        skipSpace();
        const std::string name = readIdentifier();
        if (name == "SETTINGS")
            return parseSettings();
        for (int i = 0; i < kvDriverDatabase::NUM_PROPERTY_TYPES; ++i)
            if (name == kvDriverDatabase::_propertyTypeNames[i])
                return parseProperty(kvDriverDatabase::DRIVER_PROPERTY_TYPE(i), depth);
        return nullptr;
    }

    std::unique_ptr<kvDriverDatabase::Token> parseProperty(kvDriverDatabase::DRIVER_PROPERTY_TYPE type,
                                                           int depth) {
        auto token = std::make_unique<PropertyToken>();
        token->property = type;
        skipSpace();
        if (peek() == '(') {
            ++_pos;
            skipSpace();
            token->subProperty = readIdentifier();
            token->hasSubProperty = true;
            skipBlanks();
            if (atEnd())
                return nullptr;
            ++_pos; // taken as the closing parenthesis
        }
        skipSpace();
        if (!readOperator(token->op) || !readValue(token->value) || !expect('{'))
            return nullptr;
        for (;;) {
            skipSpace();
            if (atEnd())
                return nullptr;
            if (peek() == '}') {
                ++_pos;
                return token;
            }
            std::unique_ptr<kvDriverDatabase::Token> nested = parseToken(depth + 1);
            if (!nested)
                return nullptr;
            token->nested.tokens.push_back(std::move(nested));
        }
    }

    std::unique_ptr<kvDriverDatabase::Token> parseSettings() {
        auto token = std::make_unique<SettingsToken>();
        skipSpace();
        if (peek() == '(') {
            ++_pos;
            skipSpace();
            token->section = readIdentifier();
            if (!expect(')'))
                return nullptr;
        }
        if (!expect('{'))
            return nullptr;
        for (;;) {
            skipSpace();
            if (atEnd())
                return nullptr;
            if (peek() == '}') {
                ++_pos;
                return token;
            }
            Assignment a;
            a.key = readIdentifier();
            kvDriverDatabase::OPERATOR unused;
            skipSpace();
            if (a.key.empty() || !readOperator(unused) || !readValue(a.value))
                return nullptr;
            token->assignments.push_back(std::move(a));
        }
    }

    const std::string& _text;
    int32_t& _line;
    size_t _pos = 0;
};

// The processor description.

struct CpuInfo {
    bool ok = false;
    char vendor[13] = {};
    char modelName[49] = {};
    int model = 0;
    int family = 0;
    unsigned mhz = 0;
    bool flags[59] = {};
};

const char* const kFlagNames[] = {"fpu",  "vme", "de",   "pse", "tsc", "msr",  "pae", "mce",  "cx8",
                                  "apic", "sep", "mtrr", "pge", "mca", "cmov", "pat", "pse36"};

int typeCode(const CpuInfo& c, int vendor) {
    if (vendor == 1) {
        if (c.family == 4)
            return 1;
        if (c.family == 5) {
            if (c.model >= 0 && c.model <= 3)
                return 2;
            if (c.model >= 4 && c.model <= 7)
                return 3;
            if (c.model == 8)
                return 4;
            if (c.model >= 9 && c.model <= 15)
                return 5;
            return 0;
        }
        return c.family == 6 ? 6 : 0;
    }
    if (vendor == 2) {
        if (c.family == 4) {
            switch (c.model) {
            case 0:
            case 1:
                return 9;
            case 2:
                return 10;
            case 3:
                return 11;
            case 4:
                return 12;
            case 5:
                return 13;
            case 7:
                return 14;
            case 8:
                return 15;
            default:
                return 0;
            }
        }
        if (c.family == 5) {
            if (c.model >= 1 && c.model <= 3)
                return 16;
            return c.model == 4 ? 17 : 0;
        }
        if (c.family == 6) {
            switch (c.model) {
            case 1:
                return 18;
            case 3:
            case 5:
                return 19;
            case 6:
                return 20;
            case 7:
            case 8:
            case 10:
            case 11:
                return 21;
            default:
                return 22;
            }
        }
        return c.family == 15 ? 23 : 0;
    }
    return 0;
}

CpuInfo readCpuInfo(const char* path) {
    CpuInfo info;
    std::FILE* f = nullptr;
    if (path) {
        f = std::fopen(path, "r");
    } else {
        f = std::fopen("/proc/cpuinfo", "r");
        if (!f)
            f = std::fopen("/dev/cpuinfo", "r");
    }
    if (!f)
        return info;
    info.ok = true;
    char line[1024];
    while (std::fgets(line, sizeof line, f)) {
        const size_t n = std::strlen(line);
        const bool whole = n > 0 && line[n - 1] == '\n';
        if (whole)
            line[n - 1] = '\0';
        else if (!std::feof(f))
            for (int c; (c = std::fgetc(f)) != EOF && c != '\n';) {
            } // the rest of an over-long line is dropped
        char* colon = std::strchr(line, ':');
        if (!colon)
            continue;
        char* keyEnd = colon;
        while (keyEnd > line && std::isspace(static_cast<unsigned char>(keyEnd[-1])))
            --keyEnd;
        *keyEnd = '\0';
        const char* value = colon + 1;
        while (*value && std::isspace(static_cast<unsigned char>(*value)))
            ++value;
        if (std::strcmp(line, "vendor_id") == 0) {
            std::snprintf(info.vendor, sizeof info.vendor, "%s", value);
        } else if (std::strcmp(line, "model name") == 0) {
            std::snprintf(info.modelName, sizeof info.modelName, "%s", value);
        } else if (std::strcmp(line, "model") == 0) {
            info.model = std::atoi(value);
        } else if (std::strcmp(line, "cpu family") == 0) {
            info.family = std::atoi(value);
        } else if (std::strcmp(line, "cpu MHz") == 0) {
            const double mhz = std::atof(value) + 0.5;
            info.mhz = mhz > 0 && mhz < 4.0e9 ? unsigned(mhz) : 0;
        } else if (std::strcmp(line, "flags") == 0) {
            for (int i = 0; i < 17; ++i)
                if (std::strstr(value, kFlagNames[i]))
                    info.flags[5 + i] = true;
            const struct {
                int cap;
                const char* name;
            } more[] = {{22, "mmxext"}, {23, "mmx"},  {24, "fxsr"}, {25, "3dnowext"},
                        {26, "3dnow"},  {27, "sse2"}, {28, "sse"},  {29, "sse2"}};
            for (const auto& m : more)
                if (std::strstr(value, m.name))
                    info.flags[m.cap] = true;
        }
    }
    std::fclose(f);
    return info;
}

uintptr_t capability(const CpuInfo& info, int cap) {
    if (!info.ok)
        return 0;
    int vendor = 0;
    if (std::strcmp(info.vendor, "AuthenticAMD") == 0)
        vendor = 1;
    else if (std::strcmp(info.vendor, "GenuineIntel") == 0)
        vendor = 2;
    else if (std::strcmp(info.vendor, "CyrixInstead") == 0)
        vendor = 3;
    else if (std::strcmp(info.vendor, "CentaurHauls") == 0)
        vendor = 4;
    switch (cap) {
    case 0:
        return uintptr_t(vendor);
    case 1:
        return uintptr_t(typeCode(info, vendor));
    case 2:
        return reinterpret_cast<uintptr_t>(info.vendor);
    case 3:
        return reinterpret_cast<uintptr_t>(info.modelName);
    case 4:
        return 1;
    case 58:
        return info.mhz;
    default:
        return cap >= 5 && cap <= 29 && info.flags[cap] ? 1 : 0;
    }
}

} // namespace

uintptr_t kvGetCPUCaps(int cap) {
    static const CpuInfo info = readCpuInfo(nullptr);
    return capability(info, cap);
}

uintptr_t kvGetCPUCapsFromFile(const char* path, int cap) {
    // Text answers must outlive the call: each file's reading is kept.
    static thread_local CpuInfo info;
    info = readCpuInfo(path);
    return capability(info, cap);
}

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

bool kvDriverDatabase::detectCpuVendor(std::string* out) {
    static const char* const kVendors[] = {nullptr, "amd", "intel", "cyrix", "centaur"};
    const uintptr_t code = kvGetCPUCaps(KV_CPU_CAP_VENDOR);
    if (code >= 1 && code <= 4) {
        if (out)
            *out = kVendors[code];
        return true;
    }
    if (out)
        *out = "unknown";
    return false;
}

bool kvDriverDatabase::detectCpuType(std::string* out) {
    const uintptr_t vendor = kvGetCPUCaps(KV_CPU_CAP_VENDOR);
    const uintptr_t type = kvGetCPUCaps(KV_CPU_CAP_TYPE);
    const char* name = nullptr;
    if (vendor == 1) {
        if (type == 2)
            name = "k5";
        else if (type >= 3 && type <= 5)
            name = "k6";
        else if (type == 6)
            name = "athlon";
        else if (type == 7)
            name = "athlon64";
        else if (type == 8)
            name = "athlon64_opteron";
    } else if (vendor == 2) {
        if (type >= 9 && type <= 15)
            name = "486";
        else if (type == 16 || type == 17)
            name = "pentium_1";
        else if ((type >= 18 && type <= 20) || type == 22)
            name = "pentium_2";
        else if (type == 21)
            name = "pentium_3";
        else if (type == 23)
            name = "pentium_4";
    }
    if (!name) {
        if (out)
            *out = "unknown";
        return false;
    }
    if (out)
        *out = name;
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
