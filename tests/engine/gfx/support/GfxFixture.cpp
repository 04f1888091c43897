#include "tests/engine/gfx/support/GfxFixture.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "engine/agle/kvAGLEPlatform.h"
#include "engine/gfx/kvGfxLibrary.h"

extern char** environ;

using namespace Zuz::Gfx;

void GfxTest::SetUp() {
    EngineTest::SetUp();
    kvGfxPlatform platform = kvAGLEMakePlatform();
    platform.visualContext = &kvRecordingVisualContext::getClassTypeSafe;
    kvSetGfxPlatform(&platform);
    Zuz::libKVGfx_arkRegister();
}

void GfxTest::TearDown() {
    if (_context)
        _context->release();
    _context = nullptr;
    kvSetGfxPlatform(nullptr);
    EngineTest::TearDown();
}

kvRecordingVisualContext* GfxTest::makeContext() {
    Zuz::Core::kvObject* made = kvVisualContext::_instantiateFromPool(nullptr);
    EXPECT_NE(made, nullptr);
    if (!made)
        return nullptr;
    EXPECT_TRUE(made->isOfType(kvRecordingVisualContext::getClassMetaSafe()));
    _context = static_cast<kvRecordingVisualContext*>(made);
    return _context;
}

std::string gfxDataPath(const std::string& name) {
    const std::filesystem::path folder =
        std::filesystem::path(ZZ_BINARY_DIR) / "tests" / "engine" / "gfx" / "data";
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

int runProgram(const std::vector<std::string>& argv, std::string* output) {
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, size_t(n));
    close(pipeFds[0]);
    if (spawned != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    if (output)
        *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
