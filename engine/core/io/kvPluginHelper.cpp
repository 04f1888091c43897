#include "engine/core/io/kvPluginHelper.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <strings.h>
#include <vector>

#include "engine/core/base/kvEngineSettings.h"
#include "engine/core/io/kvFolder.h"
#include "engine/core/io/kvRegistry.h"
#include "engine/core/object/kvClassRegistry.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/core/object/kvStringMetaField.h"
#include "engine/core/object/kvStringObj.h"
#include "engine/core/object/kvStringRefList.h"

namespace Zuz::Core {

KV_IMPLEMENT_CLASS(kvPluginRepository, kvObject)
KV_FIELDS(kvPluginRepository)
KV_FIELD(_name, kvStringMetaField);
KV_FIELD(_location, kvStringMetaField);
KV_FIELD(_locationType, kvIntMetaField)->setDefault(0);
KV_FIELDS_END

KV_IMPLEMENT_OBJECT_LIST(kvPluginRepositoryList, kvObjectList, kvPluginRepository)

KV_IMPLEMENT_CLASS(kvPluginHelper, kvObject)
KV_FIELDS(kvPluginHelper)
KV_FIELD(_pluginExtension, kvStringMetaField)->setDefault(".so");
KV_OBJECT_FIELD(_repositoryList, kvPluginRepositoryList)->_construct = true;
KV_OBJECT_FIELD(_libraryLoader, kvLibraryLoader);
KV_OBJECT_FIELD(_loadedPlugins, kvLibraryList)->_construct = true;
KV_FIELDS_END

namespace {

std::string pathIn(const kvFolder* folder, const char* name) {
    kvStringObj* path = folder->getPathToFile(name);
    std::string text = path ? path->get() : "";
    if (path)
        path->release();
    return text;
}

namespace fs = std::filesystem;

std::string enginePath() {
    return kvEngineSettings::enginePath();
}

std::string trim(const std::string& text) {
    size_t a = 0, b = text.size();
    while (a < b && std::isspace(static_cast<unsigned char>(text[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1])))
        --b;
    return text.substr(a, b - a);
}

std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> items;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        const std::string item =
            trim(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!item.empty())
            items.push_back(item);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return items;
}

std::string readPluginsKey(const char* key) {
    kvRegistry* main = kvRegistry::getMainRegistry();
    if (!main)
        return {};
    const int section = main->findSection("PLUGINS", true);
    std::string value;
    main->getValue(section, key, value, "", false);
    return value;
}

bool endsWithExtension(const std::string& name, const char* extension) {
    std::string ext = extension ? extension : "";
    if (!ext.empty() && ext[0] == '.')
        ext.erase(0, 1);
    if (ext.empty() || name.size() <= ext.size() + 1)
        return false;
    const size_t at = name.size() - ext.size();
    if (name[at - 1] != '.')
        return false;
    for (size_t i = 0; i < ext.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[at + i])) !=
            std::tolower(static_cast<unsigned char>(ext[i])))
            return false;
    return true;
}

std::string orderName(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.size() >= 4 && name[name.size() - 4] == '.')
        name.erase(name.size() - 4);
    return name;
}

kvPluginHelper* gGlobalHelper = nullptr;
bool gStopHookAdded = false;

void dropGlobalHelper() {
    if (gGlobalHelper)
        gGlobalHelper->release();
    gGlobalHelper = nullptr;
}

} // namespace

std::string kvPluginHelper::getPluginFolder() {
    std::string folder = trim(kvEngineSettings::pluginFolder());
    if (folder.empty())
        if (kvRegistry* main = kvRegistry::getMainRegistry()) {
            main->getValue(kvRegistry::kCore, "pluginFolder", folder, "", false);
            folder = trim(folder);
        }
    if (folder.empty()) {
        const std::string root = enginePath();
        if (root.empty())
            return {};
        folder = root + "/plugins";
    }
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(fs::absolute(folder, error), error);
    return error ? std::string() : canonical.string();
}

bool kvPluginHelper::isInsidePluginFolder(const char* path) {
    const std::string folder = getPluginFolder();
    if (folder.empty() || !path || !*path)
        return false;
    std::error_code error;
    // Symbolic links are followed: the file itself must lie below the folder.
    const fs::path file = fs::weakly_canonical(fs::absolute(path, error), error);
    if (error)
        return false;
    const fs::path root(folder);
    auto f = file.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++f) {
        if (r->empty())
            continue;
        if (f == file.end() || *f != *r)
            return false;
    }
    return f != file.end();
}

kvPluginHelper* kvPluginHelper::getGlobalPluginHelper() {
    if (!gGlobalHelper) {
        gGlobalHelper = kvPluginHelper::_instantiate();
        if (gGlobalHelper)
            gGlobalHelper->loadDefaultRepositories();
        if (!gStopHookAdded) {
            gStopHookAdded = true;
            kvAddCoreService({nullptr, &dropGlobalHelper});
        }
    }
    return gGlobalHelper;
}

void kvPluginHelper::userConstruct() {
    kvLibraryLoader* loader = kvLibraryLoader::create(getMemoryPool());
    kvSmartPointerAssign(_libraryLoader, loader);
    if (loader)
        loader->release();
}

void kvPluginHelper::userRelease() {
    if (_libraryLoader)
        for (int i = 0; i < _loadedPlugins->getCount(); ++i)
            _libraryLoader->unload(_loadedPlugins->get(i));
}

void kvPluginHelper::appendRepository(const char* name, const char* location,
                                      kvPluginRepository::LOCATION_TYPE type) {
    kvPluginRepository* repository = kvPluginRepository::_instantiate(getMemoryPool());
    if (!repository)
        return;
    repository->setName(name);
    repository->_location.set(location);
    repository->_locationType = type;
    _repositoryList->append(repository);
    repository->release();
}

void kvPluginHelper::appendRepository(const char* name, const char* location) {
    static const char kKelvaneRoot[] = "$(KelvaneRoot)";
    static const char kApplicationRoot[] = "$(ApplicationRoot)";
    const char* text = location ? location : "";
    if (std::strncmp(text, kKelvaneRoot, sizeof kKelvaneRoot - 1) == 0)
        appendRepository(name, text + sizeof kKelvaneRoot - 1, kvPluginRepository::KELVANE_BASE);
    else if (std::strncmp(text, kApplicationRoot, sizeof kApplicationRoot - 1) == 0)
        appendRepository(name, text + sizeof kApplicationRoot - 1, kvPluginRepository::APPLICATION_BASE);
    else
        appendRepository(name, text, kvPluginRepository::ABSOLUTE_BASE);
}

void kvPluginHelper::removeRepository(const char* name) {
    const std::string wanted = name ? name : "";
    for (int i = _repositoryList->getCount() - 1; i >= 0; --i)
        if (wanted == _repositoryList->get(i)->getName())
            _repositoryList->remove(i);
}

kvPluginRepositoryList* kvPluginHelper::getRepositoryList(const char* name) {
    kvPluginRepositoryList* list = kvPluginRepositoryList::_instantiate(getMemoryPool());
    if (!list || !name)
        return list;
    for (int i = 0; i < _repositoryList->getCount(); ++i)
        if (std::strcmp(_repositoryList->get(i)->getName(), name) == 0)
            list->append(_repositoryList->get(i));
    return list;
}

kvFolder* kvPluginHelper::getRepositoryFolder(kvPluginRepository* repository) {
    kvFolder* folder = kvFolder::_instantiateFromPool(getMemoryPool());
    if (!folder || !repository)
        return folder;
    switch (repository->_locationType) {
    case kvPluginRepository::ABSOLUTE_BASE:
        folder->setFolderName(repository->_location.c_str());
        break;
    case kvPluginRepository::KELVANE_BASE:
        folder->setFolderName(enginePath().c_str());
        folder->appendRelativePath(repository->_location.c_str());
        break;
    case kvPluginRepository::APPLICATION_BASE:
        folder->setFolderName(".");
        folder->appendRelativePath(repository->_location.c_str());
        break;
    default:
        break;
    }
    return folder;
}

kvStringRefList* kvPluginHelper::getPluginList(const char* name) {
    kvStringRefList* result = kvStringRefList::_instantiate(getMemoryPool());
    if (!result)
        return nullptr;
    const std::vector<std::string> order =
        splitList(readPluginsKey((std::string("loadOrder") + (name ? name : "")).c_str()));
    auto rankOf = [&](const std::string& entry) {
        const std::string key = orderName(entry);
        for (size_t i = 0; i < order.size(); ++i)
            if (order[i] == key)
                return int(i);
        return -1;
    };
    std::vector<std::string> entries;
    kvPluginRepositoryList* repositories = getRepositoryList(name);
    for (int r = 0; repositories && r < repositories->getCount(); ++r) {
        kvFolder* folder = getRepositoryFolder(repositories->get(r));
        kvStringRefList* files = folder ? folder->getFiles() : nullptr;
        for (int f = 0; files && f < files->getCount(); ++f) {
            {
                const std::string file = files->get(f).c_str();
                if (!endsWithExtension(file, _pluginExtension.c_str()))
                    continue;
                const std::string entry = pathIn(folder, file.c_str());
                const int rank = rankOf(entry);
                size_t at = entries.size();
                if (rank >= 0) {
                    for (size_t i = 0; i < entries.size(); ++i) {
                        const int other = rankOf(entries[i]);
                        if (other < 0 || other > rank) {
                            at = i;
                            break;
                        }
                    }
                }
                entries.insert(entries.begin() + long(at), entry);
            }
        }
        if (files)
            files->release();
        if (folder)
            folder->decrementRefCount();
    }
    if (repositories)
        repositories->release();
    for (const std::string& entry : entries)
        result->append(entry.c_str());
    return result;
}

kvLibrary* kvPluginHelper::openPlugin(const std::string& path) {
    if (!_libraryLoader || !isInsidePluginFolder(path.c_str()))
        return nullptr;
    kvLibrary* library = _libraryLoader->load(path.c_str());
    if (!library)
        return nullptr;
    library->registerAll();
    _loadedPlugins->append(library);
    return library;
}

kvLibraryList* kvPluginHelper::loadAllPlugins(const char* repositoryName) {
    if (!_libraryLoader)
        return nullptr;
    kvLibraryList* loaded = kvLibraryList::_instantiate(getMemoryPool());
    kvStringRefList* paths = getPluginList(repositoryName);
    for (int i = 0; paths && i < paths->getCount(); ++i) {
        if (kvLibrary* library = openPlugin(paths->get(i).c_str())) {
            if (loaded)
                loaded->append(library);
            library->release();
        }
    }
    if (paths)
        paths->release();
    return loaded;
}

void kvPluginHelper::loadPlugin(const char* fileName, const char* repositoryName) {
    if (!_libraryLoader || !fileName)
        return;
    kvPluginRepositoryList* repositories = getRepositoryList(repositoryName);
    for (int r = 0; repositories && r < repositories->getCount(); ++r) {
        kvFolder* folder = getRepositoryFolder(repositories->get(r));
        if (!folder)
            continue;
        if (kvLibrary* library = openPlugin(pathIn(folder, fileName)))
            library->release();
        folder->decrementRefCount();
    }
    if (repositories)
        repositories->release();
}

void kvPluginHelper::loadDefaultRepositories() {
    const int before = _repositoryList->getCount();
    if (kvRegistry* main = kvRegistry::getMainRegistry()) {
        const int section = main->findSection("PLUGINS", true);
        const int keys = main->getKeyCount(section);
        for (int k = 0; k < keys; ++k) {
            std::string key;
            if (!main->getKeyName(section, unsigned(k), key))
                continue;
            if (key.size() >= 9 && strncasecmp(key.c_str(), "loadOrder", 9) == 0)
                continue;
            std::string value;
            main->getValue(section, key.c_str(), value, "", false);
            for (const std::string& item : splitList(value))
                appendRepository(key.c_str(), item.c_str());
        }
    }
    if (_repositoryList->getCount() != before)
        return;
    // Without named repositories the plug-in folder the settings name is the
    // one repository; else the one below the engine path.
    const std::string folder = trim(kvEngineSettings::pluginFolder());
    if (!folder.empty())
        appendRepository("Kelvane", folder.c_str(), kvPluginRepository::ABSOLUTE_BASE);
    else
        appendRepository("Kelvane", "plugins", kvPluginRepository::KELVANE_BASE);
}

} // namespace Zuz::Core
