#include "DiagFixture.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/kvArkCore.h"
#include "engine/core/kvEngineSettings.h"
#include "tests/support/TempFolder.h"

extern char** environ;

using namespace Zuz::Core;

std::string runProgram(const std::vector<std::string>& argv, int* status) {
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string out;
    if (rc == 0) {
        char buffer[4096];
        ssize_t n;
        while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
            out.append(buffer, size_t(n));
    }
    close(fds[0]);
    int st = -1;
    if (rc == 0)
        waitpid(pid, &st, 0);
    if (status)
        *status = rc == 0 && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

std::string makeTempFolder(const char* tag) {
    return zz::test::makeTempFolder(std::string("diag-") + tag);
}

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
