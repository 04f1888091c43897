#include "engine/core/base/kvEngineSettings.h"

#include <cstdlib>
#include <mutex>
#include <optional>

namespace Zuz::Core {

namespace {

struct Settings {
    std::mutex lock;
    std::optional<std::string> enginePath;
    std::optional<std::string> pluginFolder;
};

Settings& settings() {
    static Settings* const kSettings = new Settings; // outlives every static destructor that may ask
    return *kSettings;
}

std::string setOrEnvironment(const std::optional<std::string>& set, const char* variable) {
    if (set)
        return *set;
    const char* value = std::getenv(variable);
    return value ? value : "";
}

} // namespace

std::string kvEngineSettings::enginePath() {
    Settings& s = settings();
    std::lock_guard<std::mutex> hold(s.lock);
    return setOrEnvironment(s.enginePath, kEnginePathVariable);
}

std::string kvEngineSettings::pluginFolder() {
    Settings& s = settings();
    std::lock_guard<std::mutex> hold(s.lock);
    return setOrEnvironment(s.pluginFolder, kPluginFolderVariable);
}

void kvEngineSettings::setEnginePath(std::string_view path) {
    Settings& s = settings();
    std::lock_guard<std::mutex> hold(s.lock);
    s.enginePath.emplace(path);
}

void kvEngineSettings::setPluginFolder(std::string_view folder) {
    Settings& s = settings();
    std::lock_guard<std::mutex> hold(s.lock);
    s.pluginFolder.emplace(folder);
}

void kvEngineSettings::reset() {
    Settings& s = settings();
    std::lock_guard<std::mutex> hold(s.lock);
    s.enginePath.reset();
    s.pluginFolder.reset();
}

} // namespace Zuz::Core
