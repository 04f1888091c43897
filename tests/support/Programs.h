#pragma once

// Running another program from a test (a reference tool, a checker script, a compiler): started with an
// argument vector, never through a shell, so a path with spaces or quotes in it stays one argument.

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

namespace zz::test {

// What a program gave back: its exit status and what it wrote to its standard output.
struct RunResult {
    // The exit status; -1 when the program could not be started or did not end by exiting (a signal).
    int status = -1;
    std::string output;
};

// Where the program's standard error goes.
enum class ErrorOutput {
    Kept,     // to the test's own standard error, where the test log shows it
    Captured, // into `output`, after or between the standard output as the program wrote it
    Discarded // nowhere
};

// The Python interpreter the build found (its cache's ZZ_PYTHON3); tests start scripts with it, never
// with whatever python3 comes first on PATH.
const std::string& python3();

// Runs argv[0] (found on PATH unless it names a path) with the arguments and waits until it ends.
RunResult runProgram(const std::vector<std::string>& argv, ErrorOutput errors = ErrorOutput::Kept);

// A program left running, its standard output on a pipe the test reads as it goes.
struct PipedProgram {
    pid_t pid = -1;
    FILE* out = nullptr; // null when the pipe could not be made or the program could not be started
};

// Starts the program at `path` with no arguments, its standard error discarded. The test ends it
// (kill, waitpid) and closes `out`.
PipedProgram startPiped(const std::string& path);

} // namespace zz::test
