#include "tests/support/Programs.h"

#include "tests/support/TestPaths.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

extern char** environ;

namespace zz::test {

const std::string& python3() {
    static const std::string path = [] {
        std::ifstream cache(binaryDir() + "/CMakeCache.txt");
        const std::string key = "ZZ_PYTHON3:FILEPATH=";
        for (std::string line; std::getline(cache, line);)
            if (line.compare(0, key.size(), key) == 0)
                return line.substr(key.size());
        return std::string("python3");
    }();
    return path;
}

RunResult runProgram(const std::vector<std::string>& argv, ErrorOutput errors) {
    RunResult result;
    if (argv.empty())
        return result;
    // Close-on-exec, so a program another thread starts meanwhile does not hold the write end open.
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    if (errors == ErrorOutput::Captured)
        posix_spawn_file_actions_adddup2(&actions, ends[1], 2);
    else if (errors == ErrorOutput::Discarded)
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(ends[0], buffer, sizeof buffer);
        if (n > 0)
            result.output.append(buffer, std::size_t(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(ends[0]);
    if (spawned != 0)
        return result;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return result;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

PipedProgram startPiped(const std::string& path) {
    PipedProgram program;
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return program;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    const int spawned = posix_spawn(&program.pid, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        program.pid = -1;
        close(pipeFds[0]);
        return program;
    }
    program.out = fdopen(pipeFds[0], "r");
    return program;
}

} // namespace zz::test
