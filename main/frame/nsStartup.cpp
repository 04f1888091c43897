#include "main/frame/nsStartup.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

extern char** environ;

namespace nsStartup {

namespace {

constexpr int kNotStarted = 127;
constexpr int kSignalBase = 128;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

} // namespace

std::vector<std::string> scriptArguments(std::string_view setting, int argc, const char* const* argv) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < setting.size()) {
        while (i < setting.size() && isBlank(setting[i]))
            ++i;
        const std::size_t start = i;
        while (i < setting.size() && !isBlank(setting[i]))
            ++i;
        if (i > start)
            words.emplace_back(setting.substr(start, i - start));
    }
    for (int a = 1; a < argc; ++a)
        words.emplace_back(argv[a]);
    return words;
}

int runScript(const std::vector<std::string>& words, const sigset_t* childMask) {
    if (words.empty()) {
        std::fprintf(stderr, "[startup] no start-up script is set\n");
        return kNotStarted;
    }
    std::vector<char*> args;
    args.reserve(words.size() + 1);
    for (const std::string& word : words)
        args.push_back(const_cast<char*>(word.c_str()));
    args.push_back(nullptr);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    if (childMask) {
        posix_spawnattr_setsigmask(&attr, childMask);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
    }
    std::fflush(nullptr);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, args[0], nullptr, &attr, args.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (error != 0) {
        std::fprintf(stderr, "[startup] cannot run %s: %s\n", args[0], std::strerror(error));
        return kNotStarted;
    }

    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            std::fprintf(stderr, "[startup] lost the start-up script: %s\n", std::strerror(errno));
            return kNotStarted;
        }
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return kSignalBase + WTERMSIG(status);
    return kNotStarted;
}

} // namespace nsStartup
