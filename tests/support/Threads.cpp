#include "tests/support/Threads.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace zz::test {

pid_t threadId() {
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

bool isBlocked(pid_t thread) {
    const std::string task = "/proc/self/task/" + std::to_string(thread);
    // The state is the field after the name, which is in parentheses and may hold spaces.
    std::ifstream statFile(task + "/stat");
    std::string stat;
    std::getline(statFile, stat);
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] != 'S')
        return false;
    // The system call it sleeps in: its number first, or "running".
    std::ifstream callFile(task + "/syscall");
    long number = -1;
    return static_cast<bool>(callFile >> number) && number >= 0;
}

std::vector<pid_t> threadIds() {
    std::vector<pid_t> ids;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", ec))
        ids.push_back(static_cast<pid_t>(std::stol(entry.path().filename().string())));
    std::sort(ids.begin(), ids.end());
    return ids;
}

bool waitUntilNewThreadsBlocked(const std::vector<pid_t>& before, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        bool any = false, allBlocked = true;
        for (pid_t id : threadIds())
            if (!std::binary_search(before.begin(), before.end(), id)) {
                any = true;
                allBlocked = allBlocked && isBlocked(id);
            }
        if (any && allBlocked)
            return true;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::yield();
    }
}

bool waitUntilBlocked(pid_t thread, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!isBlocked(thread)) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::yield();
    }
    return true;
}

} // namespace zz::test
