#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "DiagFixture.h"
#include "engine/core/ark/kvArkCore.h"
#include "engine/core/io/kvDriverDatabase.h"
#include "engine/core/io/kvRegistry.h"
#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvContext.h"
#include "engine/core/object/kvSmartPointer.h"
#include "tests/support/TempFolder.h"

using namespace Zuz;
using namespace Zuz::Core;

namespace diagtest {

// A render context that reports a graphics platform, as another graphics
// layer's context would.
class tstRenderContext : public kvContext {
    KV_DECLARE_CLASS(tstRenderContext)

public:
    void detectDriverDatabaseProperties(kvDriverDatabase* database) override {
        ++asked;
        database->setProperty(kvDriverDatabase::PLATFORM, "ogl");
        database->setProperty(kvDriverDatabase::VENDOR, "Intel");
    }
    int asked = 0;
};

KV_IMPLEMENT_CLASS(tstRenderContext, kvContext)
KV_NO_FIELDS(tstRenderContext)

} // namespace diagtest

namespace {

using DB = kvDriverDatabase;
using diagtest::tstRenderContext;

class DriverDatabaseTest : public DiagEngineTest {
protected:
    void SetUp() override {
        DiagEngineTest::SetUp();
        _db = DB::_instantiate();
        ASSERT_NE(_db, nullptr);
        _registry.adopt(kvRegistry::_instantiate());
    }
    void TearDown() override {
        _registry = nullptr;
        _db->release();
        DiagEngineTest::TearDown();
    }
    std::string value(int section, const char* key) {
        std::string out;
        return _registry->getValue(section, key, out, "<absent>", false) ? out : "<absent>";
    }
    DB* _db = nullptr;
    kvSmartPointer<kvRegistry> _registry;
};

TEST_F(DriverDatabaseTest, BuiltInRulesByProcessor) {
    const struct {
        const char* vendor;
        const char* type;
        const char* efficiency;
    } cases[] = {
        {"intel", "pentium_4", "1.2"}, // does not begin with pentium_3
        {"intel", "pentium_3", "1.0"},
        {"amd", "athlon64", "1.0"},
        {"cyrix", "486", "1.0"},
    };
    for (const auto& c : cases) {
        kvSmartPointer<kvRegistry> registry;
        registry.adopt(kvRegistry::_instantiate());
        _db->setProperty(DB::CPU_VENDOR, c.vendor);
        _db->setProperty(DB::CPU_TYPE, c.type);
        EXPECT_TRUE(_db->applyInternalSettings(registry.get(), kvRegistry::kGfx, false));
        std::string out;
        EXPECT_TRUE(registry->getValue(kvRegistry::kGfx, "CPUVertexBlendEfficiency", out, "", false));
        EXPECT_EQ(out, c.efficiency) << c.vendor << " " << c.type;
        EXPECT_TRUE(registry->getValue(kvRegistry::kGfx, "GPUVertexShaderPerfRating", out, "", false));
        EXPECT_EQ(out, "4.0");
        // Without a platform no graphics rule applies.
        EXPECT_FALSE(registry->getValue(kvRegistry::kGfx, "maxTexStages", out, "", false));
        EXPECT_STREQ(_db->getDatabaseFileName(), "<internal driver database>");
        EXPECT_STREQ(_db->getRawDatabase(), ""); // used once per load
    }
}

TEST_F(DriverDatabaseTest, GraphicsRulesWhenAPlatformIsSet) {
    _db->setProperty(DB::PLATFORM, "ogl");
    _db->setProperty(DB::CHIPSET, "Rage Pro LT");
    _db->setProperty(DB::VENDOR, "ATI Technologies");
    _registry->setValue(kvRegistry::kGfx, "disableTXADD", "false");
    EXPECT_TRUE(_db->applyInternalSettings(_registry.get(), kvRegistry::kGfx, false));
    EXPECT_EQ(value(kvRegistry::kGfx, "disableTXADD"), "false"); // existing keys win
    EXPECT_EQ(value(kvRegistry::kGfx, "disableVertexArrays"), "true");
    EXPECT_EQ(value(kvRegistry::kGfx, "noVertexArraysInDLists"), "true");
    EXPECT_EQ(value(kvRegistry::kGfx, "cantTexSubImage"), "<absent>");
    _db->setProperty(DB::PLATFORM, "dx8");
    _db->setProperty(DB::VENDOR, "000010DE");
    _db->setProperty(DB::CHIPSET, "00000251");
    kvSmartPointer<kvRegistry> registry;
    registry.adopt(kvRegistry::_instantiate());
    EXPECT_TRUE(_db->applyInternalSettings(registry.get(), kvRegistry::kGfx, true));
    std::string out;
    registry->getValue(kvRegistry::kGfx, "GPUTLPerfRating", out, "", false);
    EXPECT_EQ(out, "1.3"); // the later block of the same application wins
}

TEST_F(DriverDatabaseTest, OverrideDecidesWhoseKeyStays) {
    _registry->setValue(kvRegistry::kGfx, "maxTexStages", "4");
    ASSERT_TRUE(_db->loadFromMemory("SETTINGS { maxTexStages = 1\n other = 2 }", "mem"));
    EXPECT_TRUE(_db->applySettings(_registry.get(), kvRegistry::kGfx, false));
    EXPECT_EQ(value(kvRegistry::kGfx, "maxTexStages"), "4");
    EXPECT_EQ(value(kvRegistry::kGfx, "other"), "2");
    ASSERT_TRUE(_db->loadFromMemory("SETTINGS { maxTexStages = 1 }", "mem"));
    EXPECT_TRUE(_db->applySettings(_registry.get(), kvRegistry::kGfx, true));
    EXPECT_EQ(value(kvRegistry::kGfx, "maxTexStages"), "1");
}

TEST_F(DriverDatabaseTest, RuleGrammar) {
    _db->setProperty(DB::USER_STRING, "Hello");
    _db->setProperty(DB::USER_INT, "16");
    _db->setProperty(DB::USER_BOOL, "true");
    _db->setProperty(DB::USER_FLOAT, "2.5");
    const struct {
        const char* rules;
        bool complete;
        const char* key;
        const char* expected;
    } cases[] = {
        {"SETTINGS { k != v }", true, "k", "v"}, // any operator assigns
        {"SETTINGS { k >= v }", true, "k", "v"},
        {"SETTINGS\n{\n k = a value with blanks   ; comment\n}\n  ; trailing comment\n\n", true, "k",
         "a value with blanks"},
        {"USER_INT = 0x10 { SETTINGS { k = hex } }", true, "k", "hex"},
        {"USER_INT >= 017 { SETTINGS { k = octal } }", true, "k", "octal"}, // 16 >= 15
        {"USER_INT = twelve { SETTINGS { k = x } }", true, "k", "<absent>"},
        {"USER_BOOL >= true { SETTINGS { k = x } }", true, "k", "<absent>"},
        {"USER_BOOL = T { SETTINGS { k = bool } }", true, "k", "bool"},
        {"USER_BOOL != false { SETTINGS { k = bool } }", true, "k", "bool"},
        {"USER_FLOAT >= 2.25 { SETTINGS { k = float } }", true, "k", "float"},
        {"USER_STRING = hello { SETTINGS { k = case } }", true, "k", "case"},
        {"USER_STRING >= HEL { SETTINGS { k = prefix } }", true, "k", "prefix"},
        {"USER_STRING >= Help { SETTINGS { k = x } }", true, "k", "<absent>"},
        {"DRIVER = x { SETTINGS { k = unset } }", true, "k", "<absent>"}, // no value: skipped
        {"SETTINGS { k = first }\nBOGUS = 1 { SETTINGS { k = second } }", false, "k", "first"},
        {"SETTINGS { k = first }\nSETTINGS { k = }", false, "k", "first"},
        {"SETTINGS { k => v }", false, "k", "<absent>"},
        {"USER_INT = 16 { SETTINGS { k = open }", false, "k", "<absent>"},
        {"SETTINGS { k = 1 } SETTINGS { k = 2 }", true, "k", "2"},
    };
    for (const auto& c : cases) {
        kvSmartPointer<kvRegistry> registry;
        registry.adopt(kvRegistry::_instantiate());
        ASSERT_TRUE(_db->loadFromMemory(c.rules, "rules"));
        EXPECT_EQ(_db->applySettings(registry.get(), kvRegistry::kUtils, false), c.complete) << c.rules;
        std::string out;
        const bool found = registry->getValue(kvRegistry::kUtils, c.key, out, "", false);
        EXPECT_EQ(found ? out : std::string("<absent>"), c.expected) << c.rules;
    }
}

TEST_F(DriverDatabaseTest, DeepNestingStopsTheParse) {
    std::string rules;
    for (int i = 0; i < 10000; ++i)
        rules += "OS = linux {\n";
    _db->setProperty(DB::OS, "linux");
    ASSERT_TRUE(_db->loadFromMemory(rules.c_str(), "deep"));
    EXPECT_FALSE(_db->applySettings(_registry.get(), kvRegistry::kGfx, false));
}

TEST_F(DriverDatabaseTest, SubPropertiesAndSections) {
    _db->setSubProperty(DB::GFX_CAPABILITY, "MAX_TEXTURES", "8");
    _db->setSubProperty(DB::GFX_CAPABILITY, "MAX_TEXTURES", "4"); // replaces
    EXPECT_STREQ(_db->getSubProperty(DB::GFX_CAPABILITY, "MAX_TEXTURES"), "4");
    EXPECT_EQ(_db->getSubProperty(DB::GFX_CAPABILITY, "OTHER"), nullptr);
    EXPECT_EQ(_db->getSubProperty(DB::VENDOR, "MAX_TEXTURES"), nullptr);
    ASSERT_TRUE(
        _db->loadFromMemory("GFX_CAPABILITY(MAX_TEXTURES) >= 3 { SETTINGS(Shader) { textures = many } }\n"
                            "GFX_CAPABILITY(MISSING) >= 0 { SETTINGS { never = 1 } }\n"
                            "SETTINGS { plain = 1 }",
                            "subs"));
    EXPECT_TRUE(_db->applySettings(_registry.get(), kvRegistry::kGfx, false));
    EXPECT_EQ(value(_registry->findSection("Shader", false), "textures"), "many");
    EXPECT_EQ(value(kvRegistry::kGfx, "never"), "<absent>");
    EXPECT_EQ(value(kvRegistry::kGfx, "plain"), "1");

    // A mapping registry renames sections; what it lacks is skipped or kept by mode.
    kvRegistry* mapping = kvRegistry::_instantiate();
    const int mapSection = mapping->findSection("MAP", true);
    mapping->setValue(mapSection, "Named", "Renamed");
    const char* rules = "SETTINGS(Named) { a = 1 }\nSETTINGS(Other) { b = 2 }\nSETTINGS { c = 3 }";
    for (const auto mode : {DB::IGNORE_SETTING, DB::USE_DEFAULT_SECTION}) {
        kvSmartPointer<kvRegistry> registry;
        registry.adopt(kvRegistry::_instantiate());
        _db->setSectionOverrideSource(mapping, mapSection, mode);
        ASSERT_TRUE(_db->loadFromMemory(rules, "map"));
        EXPECT_TRUE(_db->applySettings(registry.get(), kvRegistry::kGfx, false));
        std::string out;
        EXPECT_TRUE(registry->getValue(registry->findSection("Renamed", false), "a", out, "", false));
        const bool ignoring = mode == DB::IGNORE_SETTING;
        EXPECT_EQ(registry->findSection("Other", false) >= 0, !ignoring);
        EXPECT_EQ(registry->getValue(kvRegistry::kGfx, "c", out, "", false), !ignoring);
    }
    _db->setSectionOverrideSource(nullptr, 5, DB::IGNORE_SETTING);
    EXPECT_EQ(_db->_overrideSourceSection, -1);
    EXPECT_EQ(_db->_overrideMode, DB::USE_DEFAULT_SECTION);
    mapping->release();
}

TEST_F(DriverDatabaseTest, LoadsFromFileAndReplacesText) {
    const zz::test::TempFolder scratch("diag-drivers");
    const std::string& folder = scratch.path();
    std::ofstream(folder + "/drivers.ini") << "SETTINGS\r\n{\r\n fromFile = yes\r\n}\r\n";
    std::ofstream(folder + "/other.ini") << "SETTINGS { second = yes }";
    EXPECT_FALSE(_db->load("absent.ini", folder.c_str()));
    ASSERT_TRUE(_db->load(nullptr, folder.c_str()));
    EXPECT_EQ(std::string(_db->getDatabaseFileName()), folder + "/drivers.ini");
    ASSERT_TRUE(_db->load("other.ini", folder.c_str())); // a second load replaces the first text
    EXPECT_TRUE(_db->applySettings(_registry.get(), kvRegistry::kGfx, false));
    EXPECT_EQ(value(kvRegistry::kGfx, "second"), "yes");
    EXPECT_EQ(value(kvRegistry::kGfx, "fromFile"), "<absent>");
    ASSERT_TRUE(_db->load("drivers.ini", folder.c_str()));
    EXPECT_TRUE(_db->applySettings(_registry.get(), kvRegistry::kGfx, false));
    EXPECT_EQ(value(kvRegistry::kGfx, "fromFile"), "yes");
    EXPECT_FALSE(_db->loadFromMemory(nullptr, "x"));
}

TEST_F(DriverDatabaseTest, RenderContextSetUpLayersIniFileOverDriversFileOverBuiltInRules) {
    const zz::test::TempFolder scratch("diag-context");
    const std::string& folder = scratch.path();
    std::ofstream(folder + "/drivers.ini")
        << "SETTINGS {\n maxTexStages = 2\n CPUVertexBlendEfficiency = 0.7\n"
           " fromFile = yes\n}\n";
    const zz::test::TempFolder emptyFolder("diag-nofile");
    const std::string& empty = emptyFolder.path();
    const struct {
        const char* name;
        const char* folder;
        const char* ignore; // GFX "ignoreDriverDatabase" as the ini file gives it; null: absent
        bool applied;
        const char* maxTexStages;
        const char* efficiency;
        const char* fromFile;
        const char* perfRating;
        const char* ignoreAfter;
    } cases[] = {
        {"all three", folder.c_str(), nullptr, true, "4", "0.7", "yes", "4.0", "false"},
        // The built-in value depends on this machine's processor.
        {"no drivers file", empty.c_str(), "false", true, "4", nullptr, "<absent>", "4.0", "false"},
        {"ignored", folder.c_str(), "true", false, "4", "<absent>", "<absent>", "<absent>", "true"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kvSmartPointer<kvRegistry> registry;
        registry.adopt(kvRegistry::_instantiate());
        registry->setValue(kvRegistry::kGfx, "maxTexStages", "4"); // from kelvane.ini
        if (c.ignore)
            registry->setValue(kvRegistry::kGfx, "ignoreDriverDatabase", c.ignore);
        EXPECT_EQ(_db->configureForRenderContext(registry.get(), nullptr, c.folder), c.applied);
        std::string out;
        auto get = [&](const char* key) {
            return registry->getValue(kvRegistry::kGfx, key, out, "", false) ? out : std::string("<absent>");
        };
        EXPECT_EQ(get("maxTexStages"), c.maxTexStages);
        if (c.efficiency)
            EXPECT_EQ(get("CPUVertexBlendEfficiency"), c.efficiency);
        else
            EXPECT_NE(get("CPUVertexBlendEfficiency"), "<absent>");
        EXPECT_EQ(get("fromFile"), c.fromFile);
        EXPECT_EQ(get("GPUVertexShaderPerfRating"), c.perfRating);
        EXPECT_EQ(get("ignoreDriverDatabase"), c.ignoreAfter);
        // Detected again only when not ignored.
        EXPECT_EQ(std::string(_db->getProperty(DB::OS)), c.applied ? "linux" : "");
        _db->setProperty(DB::OS, "");
    }
}

TEST_F(DriverDatabaseTest, RenderContextsAreAskedForTheirProperties) {
    kvContextList* contexts = kvContextList::_instantiate();
    tstRenderContext* context = tstRenderContext::_instantiate();
    contexts->append(context);
    const zz::test::TempFolder none("diag-none");
    EXPECT_TRUE(_db->configureForRenderContext(_registry.get(), contexts, none.path().c_str()));
    EXPECT_EQ(context->asked, 1);
    EXPECT_STREQ(_db->getProperty(DB::PLATFORM), "ogl");
    // The built-in rule for that platform and vendor applied.
    EXPECT_EQ(value(kvRegistry::kGfx, "disableVertexArrays"), "true");
    contexts->release();
    context->release();
}

TEST_F(DriverDatabaseTest, RenderContextSetUpDefaultsToTheMainRegistry) {
    kvRegistry* main = kvRegistry::getMainRegistry();
    ASSERT_NE(main, nullptr);
    const zz::test::TempFolder noDrivers("diag-main");
    EXPECT_TRUE(_db->configureForRenderContext(nullptr, nullptr, noDrivers.path().c_str()));
    std::string out;
    EXPECT_TRUE(main->getValue(kvRegistry::kGfx, "GPUTLPerfRating", out, "", false));
    EXPECT_TRUE(main->getValue(kvRegistry::kGfx, "ignoreDriverDatabase", out, "", false));
    EXPECT_EQ(out, "false");
}

TEST_F(DriverDatabaseTest, ProcessorDescription) {
    const zz::test::TempFolder scratch("diag-cpu");
    const std::string& folder = scratch.path();
    const std::string path = folder + "/cpuinfo";
    std::ofstream(path) << "processor\t: 0\nvendor_id\t: AuthenticAMD\ncpu family\t: 6\nmodel\t\t: 8\n"
                           "model name\t: First\nflags\t\t: fpu sse mmx\ncpu MHz\t\t: 999.6\n\n"
                           "processor\t: 1\nvendor_id\t: GenuineIntel\ncpu family\t: 15\nmodel\t\t: 2\n"
                           "model name\t: Second\nflags\t\t: fpu sse2 cmov\ncpu MHz\t\t: 2399.4\n"
                           "model number\t: 77\n";
    EXPECT_EQ(kvGetCPUCapsFromFile(path.c_str(), 0), 2u);  // the last processor wins
    EXPECT_EQ(kvGetCPUCapsFromFile(path.c_str(), 1), 23u); // pentium 4
    EXPECT_STREQ(reinterpret_cast<const char*>(kvGetCPUCapsFromFile(path.c_str(), 2)), "GenuineIntel");
    EXPECT_STREQ(reinterpret_cast<const char*>(kvGetCPUCapsFromFile(path.c_str(), 3)), "Second");
    EXPECT_EQ(kvGetCPUCapsFromFile(path.c_str(), 4), 1u);
    EXPECT_EQ(kvGetCPUCapsFromFile(path.c_str(), 5), 1u);  // fpu
    EXPECT_EQ(kvGetCPUCapsFromFile(path.c_str(), 19), 1u); // cmov
    EXPECT_EQ(kvGetCPUCapsFromFile(path.c_str(), 23), 1u); // mmx from the first processor stays
    EXPECT_EQ(kvGetCPUCapsFromFile(path.c_str(), 27), 1u);
    EXPECT_EQ(kvGetCPUCapsFromFile(path.c_str(), 28), 1u); // "sse" inside "sse2"
    EXPECT_EQ(kvGetCPUCapsFromFile(path.c_str(), 26), 0u);
    EXPECT_EQ(kvGetCPUCapsFromFile(path.c_str(), 58), 2399u);
    EXPECT_EQ(kvGetCPUCapsFromFile(path.c_str(), 40), 0u);
    EXPECT_EQ(kvGetCPUCapsFromFile((folder + "/none").c_str(), 0), 0u);
    EXPECT_EQ(kvGetCPUCapsFromFile((folder + "/none").c_str(), 4), 0u);

    // The machine's own description: whatever it says, detection sets the OS.
    _db->detectAllProperties(nullptr);
    EXPECT_STREQ(_db->getProperty(DB::OS), "linux");
}

TEST(DriverVersion, Formats) {
    ASSERT_EQ(kvRefKelvane(kKelvaneVersion), 0);
    kvDriverVersion* v = kvDriverVersion::_instantiate();
    v->set(0x0001000200030004ull);
    EXPECT_EQ(v->formatString(true), "0001.0002.0003.0004");
    v->set(6, 14, 10, 9371);
    EXPECT_EQ(v->formatString(false), "00006.00014.00010.09371");
    v->release();
    kvReleaseKelvane();
}

} // namespace
