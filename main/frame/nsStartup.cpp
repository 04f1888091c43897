#include "main/frame/nsStartup.h"

#include "main/util/system/nsProcess.h"

#include <cstdio>

namespace nsStartup {

namespace {

constexpr int kNotStarted = 127;
constexpr int kSignalBase = 128;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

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
    // The child inherits the caller's mask; this runs before the program has
    // other threads, so swapping it for the duration is safe.
    sigset_t ownMask;
    if (childMask)
        pthread_sigmask(SIG_SETMASK, childMask, &ownMask);
    std::fflush(nullptr);
    const nsProcess::stResult result = nsProcess::run(words);
    if (childMask)
        pthread_sigmask(SIG_SETMASK, &ownMask, nullptr);

    if (!result.started) {
        std::fprintf(stderr, "[startup] cannot run the start-up script: %s\n",
                     nsProcess::describe(words).c_str());
        return kNotStarted;
    }
    if (result.exited)
        return result.status;
    if (result.signal != 0)
        return kSignalBase + result.signal;
    return kNotStarted;
}

} // namespace nsStartup
