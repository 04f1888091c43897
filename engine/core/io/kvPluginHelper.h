#pragma once

// Plug-in repositories and the loading of the plug-ins they hold. Plug-ins
// load only from below the plug-in folder: the one the engine settings name
// (set by the program, else ARCADE_PLUGIN_DIR), else the CORE key
// "pluginFolder" of the main registry, else "plugins" under the engine path
// (KV_ROOT). Without any of them nothing loads.

#include <string>

#include "engine/core/io/kvLibrary.h"
#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvObjectList.h"
#include "engine/core/object/kvStringRef.h"
#include "engine/core/object/kvStringRefList.h"

namespace Zuz::Core {

class kvFolder;

class kvPluginRepository : public kvObject {
    KV_DECLARE_CLASS(kvPluginRepository)

public:
    enum LOCATION_TYPE { ABSOLUTE_BASE = 0, KELVANE_BASE = 1, APPLICATION_BASE = 2 };

    const char* getName() const { return _name.c_str(); }
    void setName(const char* name) { _name.set(name); }

    kvStringRef _name;
    kvStringRef _location;
    int32_t _locationType = ABSOLUTE_BASE;
    KV_FIELD_HANDLES(_name, _location, _locationType)
};

KV_OBJECT_LIST_CLASS(kvPluginRepositoryList, kvPluginRepository)

class kvPluginHelper : public kvObject {
    KV_DECLARE_CLASS(kvPluginHelper)

public:
    void userConstruct() override;
    void userRelease() override;

    void appendRepository(const char* name, const char* location, kvPluginRepository::LOCATION_TYPE type);
    void appendRepository(const char* name, const char* location);
    void removeRepository(const char* name);
    // New lists and folders, counted for the caller.
    kvPluginRepositoryList* getRepositoryList(const char* name);
    kvFolder* getRepositoryFolder(kvPluginRepository* repository);
    kvStringRefList* getPluginList(const char* name);
    void loadPlugin(const char* fileName, const char* repositoryName);
    kvLibraryList* loadAllPlugins(const char* repositoryName);
    void loadDefaultRepositories();

    // The folder plug-ins must lie in (canonical), empty when none is set.
    static std::string getPluginFolder();
    // Whether path (a plug-in file) lies inside the plug-in folder.
    static bool isInsidePluginFolder(const char* path);

    // The engine's helper, made on first use with the default repositories.
    static kvPluginHelper* getGlobalPluginHelper();

    kvStringRef _pluginExtension;
    kvPluginRepositoryList* _repositoryList = nullptr;
    kvLibraryLoader* _libraryLoader = nullptr;
    kvLibraryList* _loadedPlugins = nullptr;
    KV_FIELD_HANDLES(_pluginExtension, _repositoryList, _libraryLoader, _loadedPlugins)

private:
    kvLibrary* openPlugin(const std::string& path);
};

} // namespace Zuz::Core
