#pragma once
#include <signal.h>

#include <string>
#include <string_view>
#include <vector>

// The cabinet's start-up script, run before anything else of the game.
namespace nsStartup {

// The words of the start-up setting (split at blanks), then every program
// argument after the program's name as one word each, unchanged.
std::vector<std::string> scriptArguments(std::string_view setting, int argc, const char* const* argv);

// Runs the command with an argument vector (the first word is looked up on
// PATH) and waits for it. The child gets childMask as its signal mask when one
// is given. Returns 0 when it exited with 0, else the status the program ends
// with: the script's exit code, 128 plus the signal that killed it, or 127
// when it could not be started.
int runScript(const std::vector<std::string>& words, const sigset_t* childMask);

} // namespace nsStartup
