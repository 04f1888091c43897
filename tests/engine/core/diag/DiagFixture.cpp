#include "DiagFixture.h"

#include <cstdlib>
#include <filesystem>

#include "engine/core/ark/kvArkCore.h"
#include "engine/core/base/kvEngineSettings.h"

using namespace Zuz::Core;

namespace {

std::optional<std::string> takeVariable(const char* name) {
    const char* value = std::getenv(name);
    std::optional<std::string> kept;
    if (value)
        kept = value;
    unsetenv(name);
    return kept;
}

void putVariable(const char* name, const std::optional<std::string>& value) {
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}

} // namespace

EngineSettingsScope::EngineSettingsScope()
    : _enginePath(takeVariable(kvEngineSettings::kEnginePathVariable)),
      _pluginFolder(takeVariable(kvEngineSettings::kPluginFolderVariable)) {
    kvEngineSettings::reset();
}

EngineSettingsScope::~EngineSettingsScope() {
    kvEngineSettings::reset();
    putVariable(kvEngineSettings::kEnginePathVariable, _enginePath);
    putVariable(kvEngineSettings::kPluginFolderVariable, _pluginFolder);
}

WorkingFolderScope::WorkingFolderScope(const std::string& folder) : _old(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
}

WorkingFolderScope::~WorkingFolderScope() {
    std::error_code ignored;
    std::filesystem::current_path(_old, ignored);
}
