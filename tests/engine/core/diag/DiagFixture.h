#pragma once

#include "tests/support/Programs.h"
#include "tests/support/TempFolder.h"
#include "tests/support/engine/RunningEngine.h"

#include <filesystem>
#include <optional>
#include <string>

// Starts the engine for one test and stops it afterwards.
class DiagEngineTest : public zz::test::RunningEngine {
protected:
    DiagEngineTest() { leftovers = Leftovers::Ignored; }
};

// Forgets what the engine settings were given and unsets the environment
// variables behind them for its lifetime; puts all of it back afterwards.
class EngineSettingsScope {
public:
    EngineSettingsScope();
    ~EngineSettingsScope();
    EngineSettingsScope(const EngineSettingsScope&) = delete;
    EngineSettingsScope& operator=(const EngineSettingsScope&) = delete;

private:
    std::optional<std::string> _enginePath;
    std::optional<std::string> _pluginFolder;
};

// Works in another folder for its lifetime.
class WorkingFolderScope {
public:
    explicit WorkingFolderScope(const std::string& folder);
    ~WorkingFolderScope();
    WorkingFolderScope(const WorkingFolderScope&) = delete;
    WorkingFolderScope& operator=(const WorkingFolderScope&) = delete;

private:
    std::filesystem::path _old;
};
