#pragma once

// The driver database: detected properties of the machine and a rule text
// of nested property tests that assign ini keys where they pass.

#include <cstdint>
#include <string>

#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvClassRegistry.h"
#include "engine/core/object/kvObject.h"

namespace Zuz::Core {

class kvFile;
class kvRegistry;
class kvContextList;

class kvDriverDatabase : public kvObject {
    KV_DECLARE_CLASS(kvDriverDatabase)

public:
    enum DRIVER_PROPERTY_TYPE {
        OS = 0,
        PLATFORM = 1,
        PLATFORM_VERSION = 2,
        VENDOR = 3,
        CHIPSET = 4,
        DRIVER = 5,
        CPU_VENDOR = 6,
        CPU_TYPE = 7,
        GFX_CAPABILITY = 8,
        USER_STRING = 9,
        USER_INT = 10,
        USER_FLOAT = 11,
        USER_BOOL = 12,
        NUM_PROPERTY_TYPES = 13
    };
    enum SECTION_OVERRIDE_MODE { USE_DEFAULT_SECTION = 0, IGNORE_SETTING = 1 };
    enum TOKEN_TYPE { TT_PROPERTY = 0, TT_SETTING = 1 };
    enum OPERATOR { OP_EQUAL = 0, OP_GREATER_EQUAL = 1, OP_NOT_EQUAL = 2, OP_NUM_OPERATORS = 3 };
    enum DATA_TYPE { DT_STRING = 0, DT_INT = 1, DT_FLOAT = 2, DT_BOOL = 3 };

    static const char* const _propertyTypeNames[NUM_PROPERTY_TYPES];
    static const char* const _operatorStrings[OP_NUM_OPERATORS];
    static constexpr int kMaxLineLength = 4094;
    // Blocks nested deeper than this do not parse.
    static constexpr int kMaxNesting = 64;

    struct Token;
    struct TokenList;

    void userConstruct() override;
    void userDestruct() override;

    bool load(const char* fileName, const char* path);
    bool loadFromMemory(const char* text, const char* name);
    void unload();
    bool applySettings(kvRegistry* registry, int section, bool override);
    bool applyInternalSettings(kvRegistry* registry, int section, bool override);
    void detectAllProperties(kvContextList* contexts);
    // What the graphics layer runs when it opens its render context: unless
    // GFX "ignoreDriverDatabase" (written back) is true, detects again with
    // the contexts, applies "drivers.ini" (searched as load does, under path)
    // and then the compiled-in rules to the GFX section, overriding nothing.
    // A null registry is the engine's main one. False when ignored.
    bool configureForRenderContext(kvRegistry* registry, kvContextList* contexts, const char* path = nullptr);

    void setProperty(DRIVER_PROPERTY_TYPE type, const char* text);
    const char* getProperty(DRIVER_PROPERTY_TYPE type) const;
    void setSubProperty(DRIVER_PROPERTY_TYPE type, const char* name, const char* value);
    const char* getSubProperty(DRIVER_PROPERTY_TYPE type, const char* name) const;
    void setSectionOverrideSource(kvRegistry* source, int section, SECTION_OVERRIDE_MODE mode);

    // Parses the rule text from its start; complete is false when a block did
    // not parse (the blocks before it are in the list).
    TokenList* getTokenStream(bool* complete = nullptr);
    void deleteTokenStream(TokenList* list);

    static DATA_TYPE getPropertyDataType(DRIVER_PROPERTY_TYPE type);
    static bool testExpression(DATA_TYPE type, const char* propertyValue, OPERATOR op, const char* ruleValue);
    static bool testExpression(const char* a, OPERATOR op, const char* b);
    static bool testExpression(int a, OPERATOR op, int b);
    static bool testExpression(float a, OPERATOR op, float b);
    static bool testExpression(bool a, OPERATOR op, bool b);

    static bool detectOperatingSystem(std::string* out);
    static bool detectCpuVendor(std::string* out);
    static bool detectCpuType(std::string* out);

    const char* getDatabaseFileName() const;
    const char* getRawDatabase() const;
    int getCurrentLine() const { return _currentLine; }

    kvRegistry* _overrideSource = nullptr;
    int32_t _overrideSourceSection = -1;
    int32_t _overrideMode = USE_DEFAULT_SECTION;
    int32_t _currentLine = 0;
    bool _verbose = false;
    KV_FIELD_HANDLES(_overrideSourceSection, _overrideMode)

private:
    struct State;
    void readDatabase(const char* text, size_t length, bool stopAtNul);
    void applyToken(const Token* token, kvRegistry* registry, int section);
    int getSectionMapping(const char* name, kvRegistry* registry, int section);

    State* _state = nullptr;
};

// A four-part driver version.
class kvDriverVersion : public kvObject {
    KV_DECLARE_CLASS(kvDriverVersion)

public:
    void set(uint16_t v1, uint16_t v2, uint16_t v3, uint16_t v4);
    void set(uint64_t packed);
    std::string formatString(bool hex) const;

    uint16_t _v1 = 0;
    uint16_t _v2 = 0;
    uint16_t _v3 = 0;
    uint16_t _v4 = 0;
    KV_FIELD_HANDLES(_v1, _v2, _v3, _v4)
};

// Processor capabilities from the operating system's processor description,
// read once. Capabilities 2 and 3 answer the address of a kept text.
enum KV_CPU_CAP {
    KV_CPU_CAP_VENDOR = 0,
    KV_CPU_CAP_TYPE = 1,
    KV_CPU_CAP_VENDOR_STRING = 2,
    KV_CPU_CAP_MODEL_NAME = 3,
    KV_CPU_CAP_CPUID = 4,
    KV_CPU_CAP_FPU = 5,
    KV_CPU_CAP_MMXEXT = 22,
    KV_CPU_CAP_MMX = 23,
    KV_CPU_CAP_FXSR = 24,
    KV_CPU_CAP_3DNOWEXT = 25,
    KV_CPU_CAP_3DNOW = 26,
    KV_CPU_CAP_SSE2 = 27,
    KV_CPU_CAP_SSE = 28,
    KV_CPU_CAP_SSE2_ALT = 29,
    KV_CPU_CAP_MHZ = 58
};
uintptr_t kvGetCPUCaps(int cap);
// The same answers from a given processor description, read afresh
// (null path: the machine's own).
uintptr_t kvGetCPUCapsFromFile(const char* path, int cap);

// The compiled-in rules.
extern const char* const kvDriverDatabaseString;

} // namespace Zuz::Core
