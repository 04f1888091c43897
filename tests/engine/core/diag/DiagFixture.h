#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Starts the engine for one test and stops it afterwards.
class DiagEngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// Runs a program (no shell) and returns its standard output; exit status in *status.
std::string runProgram(const std::vector<std::string>& argv, int* status = nullptr);

// A fresh empty folder under the test's temporary area.
std::string makeTempFolder(const char* tag);
