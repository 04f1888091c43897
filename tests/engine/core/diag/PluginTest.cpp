#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "DiagFixture.h"
#include "engine/core/ark/kvArkCore.h"
#include "engine/core/base/kvEngineSettings.h"
#include "engine/core/io/kvFolder.h"
#include "engine/core/io/kvPluginHelper.h"
#include "engine/core/io/kvRegistry.h"
#include "tests/support/TempFolder.h"

using namespace Zuz;
using namespace Zuz::Core;
namespace fs = std::filesystem;

static std::vector<std::string> gRegistered;

extern "C" void* diagMakeLibrary(int (*registerFunction)()) {
    kvLinuxLibrary* library = kvLinuxLibrary::_instantiate();
    library->_registerFunction = registerFunction;
    return library;
}
extern "C" void diagPluginRegistered(const char* name) {
    gRegistered.push_back(name);
}

namespace {

class PluginTest : public DiagEngineTest {
protected:
    void SetUp() override {
        DiagEngineTest::SetUp();
        gRegistered.clear();
        fs::create_directories(_root + "/plugins");
        kvEngineSettings::setEnginePath(_root);
        _registry = kvRegistry::getMainRegistry();
        ASSERT_NE(_registry, nullptr);
        _plugins = _registry->findSection("PLUGINS", true);
        _helper = kvPluginHelper::_instantiate();
        ASSERT_NE(_helper, nullptr);
    }
    void TearDown() override {
        if (_helper)
            _helper->release();
        DiagEngineTest::TearDown();
    }
    static void copyPlugin(const char* module, const std::string& to) {
        fs::copy_file(zz::test::programDir() + "/" + module + ".so", to,
                      fs::copy_options::overwrite_existing);
    }
    std::vector<std::string> names(kvStringRefList* list) {
        std::vector<std::string> out;
        for (int i = 0; list && i < list->getCount(); ++i)
            out.push_back(fs::path(list->get(i).c_str()).filename().string());
        if (list)
            list->release();
        return out;
    }
    EngineSettingsScope _settings;
    zz::test::TempFolder _rootFolder{"diag-kvroot"};
    std::string _root = _rootFolder.path();
    kvRegistry* _registry = nullptr;
    int _plugins = -1;
    kvPluginHelper* _helper = nullptr;
};

TEST_F(PluginTest, DefaultRepositoriesFromSettings) {
    _registry->setValue(_plugins, "LOADORDERFirst", "a.so");
    _registry->setValue(_plugins, "loadOrderSecond", "b.so");
    _helper->loadDefaultRepositories();
    kvPluginRepositoryList* list = _helper->getRepositoryList("Kelvane");
    ASSERT_EQ(list->getCount(), 1);
    EXPECT_STREQ(list->get(0)->_location.c_str(), "plugins");
    EXPECT_EQ(list->get(0)->_locationType, kvPluginRepository::KELVANE_BASE);
    kvFolder* folder = _helper->getRepositoryFolder(list->get(0));
    EXPECT_EQ(std::string(folder->getFolderName()), _root + "/plugins");
    folder->decrementRefCount();
    list->release();

    _registry->setValue(_plugins, "Extra", " $(KelvaneRoot)/x ,  /abs/y, $(ApplicationRoot)z ");
    _helper->removeRepository("Kelvane");
    _helper->loadDefaultRepositories();
    list = _helper->getRepositoryList("Extra");
    ASSERT_EQ(list->getCount(), 3);
    EXPECT_STREQ(list->get(0)->_location.c_str(), "/x");
    EXPECT_EQ(list->get(0)->_locationType, kvPluginRepository::KELVANE_BASE);
    EXPECT_EQ(list->get(1)->_locationType, kvPluginRepository::ABSOLUTE_BASE);
    EXPECT_EQ(list->get(2)->_locationType, kvPluginRepository::APPLICATION_BASE);
    const char* expected[] = {"//x", "/abs/y", "./z"};
    for (int i = 0; i < 3; ++i) {
        kvFolder* f = _helper->getRepositoryFolder(list->get(i));
        EXPECT_EQ(std::string(f->getFolderName()), i == 0 ? _root + "/" + "/x" : expected[i]);
        f->decrementRefCount();
    }
    list->release();
    EXPECT_EQ(_helper->getRepositoryList("Kelvane")->getCount(),
              0); // a named repository replaces the default
    kvPluginRepositoryList* none = _helper->getRepositoryList(nullptr);
    EXPECT_EQ(none->getCount(), 0);
    none->release();
}

TEST_F(PluginTest, PluginListFollowsTheLoadOrder) {
    const std::string folder = _root + "/plugins";
    for (const char* name : {"one.so", "three.so", "two.so", "four.SO", ".so", "notes.txt", "xso"})
        std::ofstream(folder + "/" + name) << "x";
    fs::create_directories(folder + "/dir.so");
    _helper->appendRepository("Game", "plugins", kvPluginRepository::KELVANE_BASE);
    _registry->setValue(_plugins, "loadOrderGame", "two.so, one.so");
    const std::vector<std::string> list = names(_helper->getPluginList("Game"));
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], "two.so");
    EXPECT_EQ(list[1], "one.so");
    EXPECT_EQ(std::set<std::string>(list.begin() + 2, list.end()),
              (std::set<std::string>{"three.so", "four.SO"}));
    EXPECT_TRUE(names(_helper->getPluginList("Other")).empty());
}

TEST_F(PluginTest, LoadsPluginsFromThePluginFolder) {
    const std::string folder = _root + "/plugins";
    copyPlugin("diag_plugin_full", folder + "/full.so");
    copyPlugin("diag_plugin_plain", folder + "/plain.so");
    copyPlugin("diag_plugin_empty", folder + "/empty.so");
    _helper->appendRepository("Game", "$(KelvaneRoot)plugins");
    _registry->setValue(_plugins, "loadOrderGame", "full.so,plain.so,empty.so");
    kvLibraryList* loaded = _helper->loadAllPlugins("Game");
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->getCount(), 2); // the empty plug-in delivers no object
    EXPECT_EQ(gRegistered, std::vector<std::string>{"full"});
    EXPECT_NE(loaded->get(0)->_registerFunction, nullptr);
    EXPECT_EQ(loaded->get(0)->registerAll(), 42);
    EXPECT_EQ(loaded->get(1)->_registerFunction, nullptr);
    EXPECT_EQ(loaded->get(1)->registerAll(), 0);
    EXPECT_NE(static_cast<kvLinuxLibrary*>(loaded->get(1))->_handle, nullptr);
    loaded->release();

    gRegistered.clear();
    _helper->loadPlugin("full.so", "Game");
    _helper->loadPlugin("absent.so", "Game");
    EXPECT_EQ(gRegistered, std::vector<std::string>{"full"});
}

TEST_F(PluginTest, RefusesPluginsOutsideThePluginFolder) {
    const zz::test::TempFolder outsideFolder("diag-outside");
    const std::string& outside = outsideFolder.path();
    copyPlugin("diag_plugin_full", outside + "/full.so");
    const std::string folder = _root + "/plugins";
    fs::create_symlink(outside + "/full.so", folder + "/link.so");
    fs::create_directories(folder + "/sub");
    _helper->appendRepository("Abroad", outside.c_str());
    _helper->appendRepository("Inside", folder.c_str());
    _helper->appendRepository("Climb", (folder + "/sub").c_str());

    kvLibraryList* loaded = _helper->loadAllPlugins("Abroad");
    EXPECT_EQ(loaded->getCount(), 0);
    loaded->release();
    loaded = _helper->loadAllPlugins("Inside"); // a link that leads out is refused too
    EXPECT_EQ(loaded->getCount(), 0);
    loaded->release();
    _helper->loadPlugin(("../../" + fs::path(outside).filename().string() + "/full.so").c_str(), "Climb");
    _helper->loadPlugin("../../../../../../../../../../../../tmp/full.so", "Climb");
    EXPECT_TRUE(gRegistered.empty());

    // The CORE key names another folder: only that one is trusted.
    _registry->setValue(kvRegistry::kCore, "pluginFolder", outside.c_str());
    loaded = _helper->loadAllPlugins("Abroad");
    EXPECT_EQ(loaded->getCount(), 1);
    loaded->release();
    EXPECT_EQ(gRegistered, std::vector<std::string>{"full"});
    _registry->setValue(kvRegistry::kCore, "pluginFolder", "");

    // Without an engine path there is no plug-in folder at all.
    gRegistered.clear();
    kvEngineSettings::setEnginePath("");
    EXPECT_EQ(kvPluginHelper::getPluginFolder(), "");
    _helper->loadPlugin("full.so", "Abroad");
    EXPECT_TRUE(gRegistered.empty());
}

// The folder the settings name (by the program or by ARCADE_PLUGIN_DIR) is
// the default repository and the only folder plug-ins load from: neither the
// engine path's plug-ins nor the CORE key's folder are trusted beside it.
TEST_F(PluginTest, PluginsLoadOnlyFromTheFolderTheSettingsName) {
    enum Naming { kByProgram, kByEnvironment, kByProgramRelative };
    for (const Naming naming : {kByProgram, kByEnvironment, kByProgramRelative}) {
        SCOPED_TRACE(naming);
        gRegistered.clear();
        const zz::test::TempFolder namedFolder("diag-named");
        const std::string& named = namedFolder.path();
        std::string folder = named + "/plugins";
        fs::create_directories(folder);
        std::optional<WorkingFolderScope> inside;
        if (naming == kByProgram)
            kvEngineSettings::setPluginFolder(folder);
        else if (naming == kByEnvironment)
            setenv(kvEngineSettings::kPluginFolderVariable, folder.c_str(), 1);
        else {
            inside.emplace(named); // the program's default names "plugins" in the working folder
            kvEngineSettings::setPluginFolder("plugins");
        }
        copyPlugin("diag_plugin_full", folder + "/full.so");
        copyPlugin("diag_plugin_plain", _root + "/plugins/plain.so");
        _registry->setValue(kvRegistry::kCore, "pluginFolder", (_root + "/plugins").c_str());

        EXPECT_EQ(kvPluginHelper::getPluginFolder(), fs::canonical(folder).string());
        _helper->removeRepository("Kelvane");
        _helper->loadDefaultRepositories();
        kvLibraryList* loaded = _helper->loadAllPlugins("Kelvane");
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->getCount(), 1);
        loaded->release();
        EXPECT_EQ(gRegistered, std::vector<std::string>{"full"});

        // A repository below the engine path is still listed, but nothing of it loads.
        _helper->appendRepository("Engine", "$(KelvaneRoot)plugins");
        EXPECT_EQ(names(_helper->getPluginList("Engine")), std::vector<std::string>{"plain.so"});
        loaded = _helper->loadAllPlugins("Engine");
        EXPECT_EQ(loaded->getCount(), 0);
        loaded->release();
        _helper->removeRepository("Engine");

        _registry->setValue(kvRegistry::kCore, "pluginFolder", "");
        kvEngineSettings::reset();
        unsetenv(kvEngineSettings::kPluginFolderVariable);
        kvEngineSettings::setEnginePath(_root);
    }
    // Nothing named: the engine path's folder, as before.
    EXPECT_EQ(kvPluginHelper::getPluginFolder(), fs::canonical(_root + "/plugins").string());
}

TEST_F(PluginTest, NoLoaderNoLibraries) {
    kvSmartPointerAssign(_helper->_libraryLoader, static_cast<kvLibraryLoader*>(nullptr));
    EXPECT_EQ(_helper->loadAllPlugins("Kelvane"), nullptr);
    _helper->loadPlugin("x.so", "Kelvane");
    kvLinuxLibraryLoader* loader = kvLinuxLibraryLoader::_instantiate();
    EXPECT_EQ(loader->load("/nonexistent/library.so"), nullptr);
    EXPECT_EQ(loader->load(nullptr), nullptr);
    loader->release();
}

} // namespace
