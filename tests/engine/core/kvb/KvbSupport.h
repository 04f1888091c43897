#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/kvObject.h"

// Starts the engine with the test classes for one test, gives it a fresh
// folder, and checks on the way out that every object and block has gone.
class KvbTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string path(const std::string& name) const { return _folder + "/" + name; }

    std::string _folder;
};

// Field-by-field comparison of two object graphs; empty when they are equal,
// else where they differ.
std::string compareGraphs(Zuz::Core::kvObject* a, Zuz::Core::kvObject* b);

// Runs a program with an argument vector; its standard output and exit status.
struct RunResult {
    int status = -1;
    std::string output;
};
RunResult runProgram(const std::vector<std::string>& argv);

// Clears every reference field of every object of a directory.
namespace Zuz::Core {
class kvDirectory;
}
void dropAllReferences(Zuz::Core::kvDirectory* directory);

// Writes objects to a scene file, each under its position as entry name ("0", "1", ...), without
// shared entries (a shared write keeps only the first name of entries that differ in nothing
// else); false when the write fails.
bool writeNamedByPosition(const std::string& file, const std::vector<Zuz::Core::kvObject*>& objects);

std::string checkerPath();
std::vector<unsigned char> readBytes(const std::string& file);
void writeBytes(const std::string& file, const std::vector<unsigned char>& bytes);
