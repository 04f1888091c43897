#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/object/kvObject.h"
#include "tests/support/Programs.h"
#include "tests/support/TempFolder.h"
#include "tests/support/engine/RunningEngine.h"
#include "tests/support/engine/SceneFiles.h"

// Starts the engine with the test classes for one test, gives it a fresh
// folder, and checks on the way out that every object and block has gone.
class KvbTest : public zz::test::RunningEngine {
protected:
    void SetUp() override;
    std::string path(const std::string& name) const { return _folder + "/" + name; }

    zz::test::TempFolder _scratch{"kvbtest"};
    std::string _folder = _scratch.path();
};

// Field-by-field comparison of two object graphs; empty when they are equal,
// else where they differ.
std::string compareGraphs(Zuz::Core::kvObject* a, Zuz::Core::kvObject* b);

using zz::test::runProgram;
using zz::test::RunResult;

// Clears every reference field of every object of a directory.
namespace Zuz::Core {
class kvDirectory;
}
void dropAllReferences(Zuz::Core::kvDirectory* directory);

using zz::test::writeNamedByPosition;

std::string checkerPath();
std::vector<unsigned char> readBytes(const std::string& file);
void writeBytes(const std::string& file, const std::vector<unsigned char>& bytes);
