#include "main/util/lua/clLuaObject.h"
#include "main/util/lua/lua40.h"
#include "main/util/lua/nsLuaData.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::string tempPath(const std::string& leaf) {
    return std::string(::testing::TempDir()) + "util_lua_" + std::to_string(getpid()) + "_" + leaf;
}

double globalNumber(lua_State* L, const char* name) {
    lua_getglobal(L, name);
    const double v = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return v;
}

} // namespace

TEST(lua40, DostringRunsAndReportsCodes) {
    lua_State* L = lua_open(1024);
    ASSERT_NE(L, nullptr);
    lua_baselibopen(L);
    EXPECT_EQ(lua_dostring(L, "x = 1 + 2"), 0);
    EXPECT_EQ(globalNumber(L, "x"), 3.0);
    EXPECT_EQ(lua_dostring(L, "x = = 1"), LUA40_ERRSYNTAX);
    EXPECT_EQ(lua_dostring(L, "error('boom')"), LUA40_ERRRUN);
    EXPECT_EQ(lua_dostring(L, "y = nil + 1"), LUA40_ERRRUN);
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(lua_dofile(L, "/nonexistent/file.lua"), LUA40_ERRFILE);
    lua_close(L);
}

TEST(lua40, LibrariesOpenByName) {
    lua_State* L = lua_open(1024);
    EXPECT_NE(lua_dostring(L, "x = string.len('abc')"), 0); // no string library yet
    lua_baselibopen(L);
    lua_strlibopen(L);
    lua_mathlibopen(L);
    lua_dblibopen(L);
    EXPECT_EQ(lua_dostring(L, "x = string.len('abc') + math.floor(2.5)"), 0);
    EXPECT_EQ(globalNumber(L, "x"), 5.0);
    EXPECT_EQ(lua_dostring(L, "assert(debug.traceback ~= nil)"), 0);
    lua_close(L);
}

TEST(lua40, ProtectedCallReturnsCodeAndKeepsProcess) {
    lua_State* L = lua_open(0);
    lua_baselibopen(L);
    ASSERT_EQ(lua_dostring(L, "function f(a, b) return a * b end function g() error('bad') end"), 0);
    lua_getglobal(L, "f");
    lua_pushnumber(L, 6);
    lua_pushnumber(L, 7);
    ASSERT_EQ(lua40_call(L, 2, 1), 0);
    EXPECT_EQ(lua_tonumber(L, -1), 42.0);
    lua_pop(L, 1);
    lua_getglobal(L, "g");
    EXPECT_EQ(lua40_call(L, 0, 1), LUA40_ERRRUN);
    EXPECT_EQ(lua_gettop(L), 0);
    ASSERT_EQ(lua_dostring(L, "t = {1, 2, 3}"), 0);
    lua_getglobal(L, "t");
    EXPECT_EQ(lua_getn(L, -1), 3);
    lua_close(L);
}

TEST(clLuaObject, ConfigurationFileWithLibrariesAndFunctionCall) {
    const std::string path = tempPath("config.lua");
    {
        std::ofstream f(path);
        f << "SCREEN_XSIZE = 800\nNAME = string.upper('abc')\n"
             "function VariableGet(name) if name == 'VSYNC' then return 1 end return 0 end\n";
    }
    clLuaObject lua(path.c_str(), 1024);
    EXPECT_TRUE(lua.hasRun());
    EXPECT_FALSE(lua.failed());
    double x = 0;
    EXPECT_TRUE(lua.getNumber("SCREEN_XSIZE", x));
    EXPECT_EQ(x, 800.0);
    std::string name;
    EXPECT_TRUE(lua.getString("NAME", name));
    EXPECT_EQ(name, "ABC");
    EXPECT_FALSE(lua.getNumber("MISSING", x));

    ASSERT_TRUE(lua.selectFunction("VariableGet"));
    EXPECT_STREQ(lua.selectedFunction(), "VariableGet");
    lua.pushString("VSYNC");
    ASSERT_TRUE(lua.call(1));
    EXPECT_EQ(lua_tonumber(lua.state(), -1), 1.0);
    lua_pop(lua.state(), 1);
    EXPECT_EQ(lua.selectedFunction(), nullptr);
    EXPECT_FALSE(lua.selectFunction("SCREEN_XSIZE"));
    std::remove(path.c_str());
}

TEST(clLuaObject, MissingConfigurationFileFails) {
    clLuaObject lua("/nonexistent/config.lua", 1024);
    EXPECT_TRUE(lua.hasRun());
    EXPECT_TRUE(lua.failed());
}

TEST(nsLuaData, AcceptsDataAndExpressions) {
    EXPECT_TRUE(nsLuaData::isDataOnly("a = 1\nb = -2\nc = 2 * 3 + a\n-- a comment with function()\n"));
    EXPECT_TRUE(nsLuaData::isDataOnly("s = \"function(x)\" t = 'while' u = [[for i]] --[==[ do end ]==]"));
    EXPECT_TRUE(nsLuaData::isDataOnly("local x = 3 y = x // 2 z = (x) w = {1, 2} v = not (x == 3)"));
    EXPECT_TRUE(nsLuaData::isDataOnly(""));
}

TEST(nsLuaData, RefusesCode) {
    const char* code[] = {
        "os.execute('true')",
        "a = 1 dofile('x.lua')",
        "print 'x'",
        "f{1}",
        "x = ('a'):rep(10)",
        "while true do end",
        "for i = 1, 10 do a = i end",
        "repeat until false",
        "do a = 1 end",
        "::top:: goto top",
        "local function f() end",
        "f = function() end",
        "a = t[1](2)",
        "a = 1\n(f)()",
        "\x1bLua",
        "a = 'unfinished",
    };
    for (const char* c : code)
        EXPECT_FALSE(nsLuaData::isDataOnly(c)) << c;
}

TEST(nsLuaData, EmptyEnvironment) {
    lua_State* L = nsLuaData::open();
    ASSERT_NE(L, nullptr);
    EXPECT_EQ(nsLuaData::run(L, "a = 5\nb = a + 1\nc = print"), 0);
    EXPECT_EQ(globalNumber(L, "b"), 6.0);
    lua_getglobal(L, "c");
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);
    // Text only: a precompiled chunk is refused.
    EXPECT_NE(nsLuaData::run(L, std::string("\x1bLua\x54\x00", 6)), 0);
    nsLuaData::close(L);
}

TEST(nsLuaData, MemoryLimit) {
    nsLuaData::stLimits limits;
    limits.memoryBytes = 64 * 1024;
    lua_State* L = nsLuaData::open(limits);
    ASSERT_NE(L, nullptr);
    std::string text = "t = {";
    for (int i = 0; i < 20000; ++i)
        text += std::to_string(i) + ",";
    text += "}\nafter = 1\n";
    EXPECT_EQ(nsLuaData::run(L, text), LUA40_ERRMEM);
    // The state is still usable for look-ups after a refused run.
    lua_getglobal(L, "after");
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);
    nsLuaData::close(L);
}

TEST(nsLuaData, InstructionLimit) {
    nsLuaData::stLimits limits;
    limits.instructions = 2000;
    lua_State* L = nsLuaData::open(limits);
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "a" + std::to_string(i) + " = " + std::to_string(i) + "\n";
    EXPECT_EQ(nsLuaData::run(L, text), LUA40_ERRRUN);
    // Assignments before the limit stay.
    EXPECT_EQ(globalNumber(L, "a0"), 0.0);
    lua_getglobal(L, "a4999");
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);
    nsLuaData::close(L);
}
