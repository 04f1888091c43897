#pragma once
// Runs the real program in a folder of the test's own: headless, silent, with
// a store, data folder and devices of its own and the system actions only
// recorded, so that nothing of this machine is touched.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace nsArcadeProcess {

struct stOutcome {
    int status = -1; // exit code of the program, or -1 when it did not exit normally
    int signal = 0;  // the signal that ended it
    std::string out;
    std::string err;
};

inline std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The environment of a run in `dir`; `extra` comes first, so it wins over the
// defaults (getenv takes the first entry of a name).
inline std::vector<std::string> environment(const std::filesystem::path& dir,
                                            const std::vector<std::string>& extra) {
    std::vector<std::string> env = extra;
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "ARCADE_", 7) != 0 && std::strncmp(*e, "TZ=", 3) != 0)
            env.emplace_back(*e);
    }
    for (const std::string& e :
         {std::string("ARCADE_HEADLESS=1"), std::string("ARCADE_SYSTEM_ACTIONS=record"),
          "ARCADE_STORE_ROOT=" + (dir / "store").string(), "ARCADE_DATA_DIR=" + (dir / "data").string(),
          "ARCADE_TTY_JVS=" + (dir / "no-jvs").string(), "ARCADE_TTY_FFB=" + (dir / "no-ffb").string(),
          "ARCADE_TTY_CARD=" + (dir / "no-card").string(), std::string("ARCADE_STARTUP=true"),
          std::string("ALSOFT_DRIVERS=null")})
        env.push_back(e);
    return env;
}

inline stOutcome run(const std::filesystem::path& dir, const std::vector<std::string>& args,
                     const std::vector<std::string>& env) {
    std::filesystem::create_directories(dir / "store");
    std::vector<std::string> envText = environment(dir, env);
    const std::string program = std::string(ZZ_BINARY_DIR) + "/main/app/arcade";
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const std::string outPath = (dir / "stdout").string();
    const std::string errPath = (dir / "stderr").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid = 0;
    const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    stOutcome outcome;
    EXPECT_EQ(error, 0) << std::strerror(error);
    if (error != 0)
        return outcome;
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    outcome.out = readText(outPath);
    outcome.err = readText(errPath);
    return outcome;
}

} // namespace nsArcadeProcess
