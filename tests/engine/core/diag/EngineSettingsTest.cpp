#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "DiagFixture.h"
#include "engine/core/ark/kvArkCore.h"
#include "engine/core/base/kvEngineSettings.h"
#include "engine/core/io/kvDriverDatabase.h"
#include "engine/core/io/kvRegistry.h"
#include "engine/core/object/kvSmartPointer.h"
#include "tests/support/TempFolder.h"

using namespace Zuz;
using namespace Zuz::Core;

namespace {

using Text = std::optional<std::string>;

void setVariable(const char* name, const Text& value) {
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}

TEST(EngineSettingsTest, WhatTheProgramSetsWinsOverTheEnvironment) {
    struct Case {
        const char* what;
        Text environmentRoot, environmentPlugins, setRoot, setPlugins;
        std::string root, plugins;
    };
    const Case cases[] = {
        {"nothing named", {}, {}, {}, {}, "", ""},
        {"environment only", "/env/root", "/env/plugins", {}, {}, "/env/root", "/env/plugins"},
        {"program over environment", "/env/root", "/env/plugins", "/set/root", "set/plugins", "/set/root",
         "set/plugins"},
        {"program's empty value", "/env/root", "/env/plugins", "", "", "", ""},
        {"one from each", "/env/root", {}, {}, "/set/plugins", "/env/root", "/set/plugins"},
        {"empty variable", "", "", {}, {}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EngineSettingsScope scope;
        setVariable(kvEngineSettings::kEnginePathVariable, c.environmentRoot);
        setVariable(kvEngineSettings::kPluginFolderVariable, c.environmentPlugins);
        if (c.setRoot)
            kvEngineSettings::setEnginePath(*c.setRoot);
        if (c.setPlugins)
            kvEngineSettings::setPluginFolder(*c.setPlugins);
        EXPECT_EQ(kvEngineSettings::enginePath(), c.root);
        EXPECT_EQ(kvEngineSettings::pluginFolder(), c.plugins);

        // Forgetting what was set goes back to the environment, read afresh.
        kvEngineSettings::reset();
        EXPECT_EQ(kvEngineSettings::enginePath(), c.environmentRoot.value_or(""));
        EXPECT_EQ(kvEngineSettings::pluginFolder(), c.environmentPlugins.value_or(""));
        setenv(kvEngineSettings::kEnginePathVariable, "/later", 1);
        EXPECT_EQ(kvEngineSettings::enginePath(), "/later");
    }
}

TEST(EngineSettingsTest, TheEngineKeepsThePathItStartsWith) {
    struct Case {
        const char* what;
        Text environmentRoot, setRoot;
        const char* kept; // null: no engine path
    };
    const Case cases[] = {
        {"nothing named", {}, {}, nullptr},
        {"environment", "/env/root", {}, "/env/root"},
        {"program", "/env/root", "/set/root", "/set/root"},
        {"program names none", "/env/root", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EngineSettingsScope scope;
        setVariable(kvEngineSettings::kEnginePathVariable, c.environmentRoot);
        if (c.setRoot)
            kvEngineSettings::setEnginePath(*c.setRoot);
        ASSERT_EQ(kvGetKelvaneRefCount(), 0);
        ASSERT_EQ(kvRefKelvane(kKelvaneVersion), 0);
        const char* kept = ArkCore->getKelvanePath();
        if (c.kept)
            EXPECT_STREQ(kept, c.kept);
        else
            EXPECT_TRUE(kept == nullptr || *kept == '\0') << kept;
        kvReleaseKelvane();
    }
}

// The ini registry and the driver database look for their files under the
// engine path the settings give when neither the working folder nor the
// caller names one.
class EngineSettingsReadersTest : public DiagEngineTest {
protected:
    void SetUp() override {
        DiagEngineTest::SetUp();
        for (const std::string& folder : {_fromProgram, _fromEnvironment}) {
            std::ofstream(folder + "/kelvane.ini") << "[APPS]\nfrom = " << folder << "\n";
            std::ofstream(folder + "/drivers.ini") << "SETTINGS { from = yes }";
        }
    }
    // The folder the registry and the database read from; empty when neither finds its file.
    std::pair<std::string, std::string> folderRead() {
        WorkingFolderScope inside(_here);
        std::pair<std::string, std::string> read;
        kvSmartPointer<kvRegistry> registry;
        registry.adopt(kvRegistry::_instantiate());
        if (registry && registry->load("", ""))
            registry->getValue(kvRegistry::kApps, "from", read.first, "", false);
        kvDriverDatabase* database = kvDriverDatabase::_instantiate();
        if (database && database->load(nullptr, nullptr)) {
            const std::string file = database->getDatabaseFileName();
            read.second = file.substr(0, file.rfind('/'));
        }
        if (database)
            database->release();
        return read;
    }
    EngineSettingsScope _scope;
    zz::test::TempFolder _hereFolder{"diag-here"}, _programFolder{"diag-program"},
        _environmentFolder{"diag-environment"};
    std::string _here = _hereFolder.path(), _fromProgram = _programFolder.path(),
                _fromEnvironment = _environmentFolder.path();
};

TEST_F(EngineSettingsReadersTest, FilesAreFoundUnderTheEnginePathTheSettingsGive) {
    using Read = std::pair<std::string, std::string>;
    EXPECT_EQ(folderRead(), Read("", ""));

    setenv(kvEngineSettings::kEnginePathVariable, _fromEnvironment.c_str(), 1);
    EXPECT_EQ(folderRead(), Read(_fromEnvironment, _fromEnvironment));

    kvEngineSettings::setEnginePath(_fromProgram);
    EXPECT_EQ(folderRead(), Read(_fromProgram, _fromProgram));

    kvEngineSettings::setEnginePath("");
    EXPECT_EQ(folderRead(), Read("", ""));
}

} // namespace
