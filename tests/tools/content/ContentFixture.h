#pragma once

// The content tool run once per test program into a scratch data folder, and scene files
// read back through the engine's own reader.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/math/kvMatrix44f.h"
#include "engine/math/kvVec3f.h"
#include "tests/support/TempFolder.h"

namespace Zuz::Core {
class kvKVBFile;
}
namespace Zuz::Sg {
class kvNode;
}

namespace contenttest {

// The data folder every test of the program reads (made on first use) and the tool's
// output of that first run.
const std::string& dataFolder();
const std::string& firstRunOutput();

// A scene file read through the engine (the engine runs while one of these lives).
class clReadScene {
public:
    explicit clReadScene(const std::string& file);
    ~clReadScene();
    clReadScene(const clReadScene&) = delete;
    clReadScene& operator=(const clReadScene&) = delete;

    // The scene information's graph; null when the file did not read.
    Zuz::Sg::kvNode* root() const { return _root; }

private:
    Zuz::Core::kvKVBFile* _file = nullptr;
    Zuz::Sg::kvNode* _root = nullptr;
};

struct stTriangle {
    Zuz::Math::kvVec3f p[3];
};

// The triangles of every geometry named `name` under `root`, in world space.
std::vector<stTriangle> trianglesNamed(Zuz::Sg::kvNode* root, const char* name);

// The first node of `root`'s graph (depth first) with this name and exactly this class
// name; null when none.
Zuz::Sg::kvNode* findExact(Zuz::Sg::kvNode* root, const char* name, const char* className);

// Starts the engine for one test.
class ContentTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

} // namespace contenttest
