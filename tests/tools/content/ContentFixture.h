#pragma once

// The content tool run once per test program into a scratch data folder, and scene files
// read back through the engine's own reader.

#include <gtest/gtest.h>

#include <lua.hpp>

#include <cstdlib>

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

// The data folder every test of the program reads (made once under the build tree: the test
// program's group of files, or everything but the movies, which have a test of their own) and
// the tool's output of this process's run.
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

// Lua: runs the files in one state as the race frame does; calls a global function with
// number or string arguments and gives back its result as text.
class clLuaFiles {
public:
    explicit clLuaFiles(const std::vector<std::string>& files) : _l(luaL_newstate()) {
        luaL_openlibs(_l);
        for (const std::string& f : files)
            ok = ok && luaL_dofile(_l, f.c_str()) == LUA_OK;
    }
    ~clLuaFiles() { lua_close(_l); }
    clLuaFiles(const clLuaFiles&) = delete;
    clLuaFiles& operator=(const clLuaFiles&) = delete;
    std::string call(const char* fn, const std::vector<std::string>& args = {}) {
        lua_getglobal(_l, fn);
        if (!lua_isfunction(_l, -1)) {
            lua_pop(_l, 1);
            return "<missing>";
        }
        for (const std::string& a : args) {
            char* end = nullptr;
            const double v = std::strtod(a.c_str(), &end);
            if (!a.empty() && *end == '\0')
                lua_pushnumber(_l, v);
            else
                lua_pushstring(_l, a.c_str());
        }
        if (lua_pcall(_l, static_cast<int>(args.size()), 1, 0) != LUA_OK) {
            const std::string e = lua_tostring(_l, -1);
            lua_pop(_l, 1);
            return "<error " + e + ">";
        }
        const char* s = lua_tostring(_l, -1);
        const std::string r = s ? s : "<nil>";
        lua_pop(_l, 1);
        return r;
    }
    double number(const char* global) {
        lua_getglobal(_l, global);
        const double v = lua_tonumber(_l, -1);
        lua_pop(_l, 1);
        return v;
    }
    bool ok = true;

private:
    lua_State* _l;
};

// Starts the engine for one test.
class ContentTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

} // namespace contenttest
