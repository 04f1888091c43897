#pragma once
// Runs a program with an argument vector (posix_spawnp), never through a
// shell: no character of an argument can change what is run.
#include <string>
#include <vector>

namespace nsProcess {

struct stOptions {
    std::string stdinPath;  // standard input from this file when not empty
    std::string stdoutPath; // standard output to this file (truncated) when not empty
    bool quiet = false;     // standard output and error to /dev/null (unless stdoutPath)
};

struct stResult {
    bool started = false; // the program could be started
    bool exited = false;  // it ended by itself; `status` is its exit status
    int status = -1;
    int signal = 0; // the signal that ended it, when it did not exit
    // Ran and exited with status 0.
    bool ok() const { return started && exited && status == 0; }
};

// Runs argv[0] (searched in PATH when it has no "/") with the arguments argv
// and waits for it.
stResult run(const std::vector<std::string>& argv, const stOptions& options = stOptions());

// The arguments as one readable line (for logs and recordings): arguments
// holding blanks or quotes are shown in single quotes.
std::string describe(const std::vector<std::string>& argv);

} // namespace nsProcess
