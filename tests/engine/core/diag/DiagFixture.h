#pragma once

#include "tests/support/engine/RunningEngine.h"

#include <string>
#include <vector>

// Starts the engine for one test and stops it afterwards.
class DiagEngineTest : public zz::test::RunningEngine {
protected:
    DiagEngineTest() { leftovers = Leftovers::Ignored; }
};

// Runs a program (no shell) and returns its standard output; exit status in *status.
std::string runProgram(const std::vector<std::string>& argv, int* status = nullptr);

// A fresh empty folder under the test's temporary area.
std::string makeTempFolder(const char* tag);
