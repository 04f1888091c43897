#include "main/util/lua/clLuaObject.h"
#include "main/util/lua/lua40.h"
#include "main/util/lua/nsLuaData.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// A file in the test program's own scratch folder, which goes when the program ends.
std::string tempPath(const std::string& leaf) {
    static const zz::test::TempFolder folder("util_lua");
    return folder.file(leaf);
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

namespace {

bool isNil(lua_State* L, const char* name) {
    lua_getglobal(L, name);
    const bool nil = lua_isnil(L, -1);
    lua_pop(L, 1);
    return nil;
}

} // namespace

// Numerals are scanned as Lua scans them, so a comment or string cannot start
// where the check thinks a number goes on.
TEST(nsLuaData, NumeralsAreScannedAsLuaScansThem) {
    struct stCase {
        const char* text;
        bool check; // what the text check says
        bool runs;  // whether the record runs through
    };
    const stCase cases[] = {
        // In a hexadecimal numeral e is a digit: "0xe-" is 14 minus something, and
        // "---[[" opens a one-line comment, not a long one.
        {"year_ = 0xe---[[\npwned = (function() return 7 end)()\n--]]\n", false, false},
        // Here "[[" opens a long string: data, which fails when it runs.
        {"year_ = 0xE+-[[\npwned = t()\n]]\n", true, false},
        {"a = 0xe-1", true, true},
        {"a = 1e-3 b = 1E+2 c = 0x1p-2 d = 0X1P+4 e = .5 f = 3. g = 0xA.8", true, true},
        {"a = 3..2", true, false},                       // one malformed numeral, which Lua refuses
        {"a = .0x1", true, false},                       // likewise
        {"a = 1x", false, false},                        // a numeral touching a letter
        {"a = 1 -- comment\rpwned = f()", false, false}, // a carriage return ends a comment line
        {"a = 'text\rmore'", false, false},
        {"#!/usr/bin/lua\na = 1", true, false}, // no first-line skip for records
    };
    testing::internal::CaptureStderr();
    for (const stCase& c : cases) {
        EXPECT_EQ(nsLuaData::isDataOnly(c.text), c.check) << c.text;
        lua_State* L = nsLuaData::open();
        EXPECT_EQ(nsLuaData::run(L, c.text) == 0, c.runs) << c.text;
        EXPECT_TRUE(isNil(L, "pwned")) << c.text;
        nsLuaData::close(L);
    }
    testing::internal::GetCapturedStderr();
    lua_State* L = nsLuaData::open();
    ASSERT_EQ(nsLuaData::run(L, "a = 0xe-1 b = 0x1p-2 c = 0xA.8"), 0);
    EXPECT_EQ(globalNumber(L, "a"), 13.0);
    EXPECT_EQ(globalNumber(L, "b"), 0.25);
    EXPECT_EQ(globalNumber(L, "c"), 10.5);
    nsLuaData::close(L);
}

// The run-time layer on its own: whatever text reaches it, a chunk with a
// function of its own never runs, and no call of any kind is made.
TEST(nsLuaData, RunTimeLayerRefusesClosuresAndCallsWithoutTheTextCheck) {
    testing::internal::CaptureStderr();
    const char* code[] = {
        "pwned = (function() return 7 end)()",
        "f = function() end pwned = 1",
        "pwned = 1 local function g() end",
    };
    for (const char* c : code) {
        lua_State* L = nsLuaData::open();
        EXPECT_EQ(nsLuaData::runChunk(L, c), LUA40_ERRSYNTAX) << c;
        EXPECT_TRUE(isNil(L, "pwned")) << c;
        nsLuaData::close(L);
    }
    // A call of anything the state holds, even one put there from outside.
    lua_State* L = nsLuaData::open();
    lua_pushcfunction(L, [](lua_State* S) -> int {
        lua_pushinteger(S, 1);
        lua_setglobal(S, "called");
        return 0;
    });
    lua_setglobal(L, "f");
    EXPECT_EQ(nsLuaData::runChunk(L, "before = 1 f() after = 1"), LUA40_ERRRUN);
    EXPECT_EQ(nsLuaData::runChunk(L, "t = {} x = f\n(x)()"), LUA40_ERRRUN);
    EXPECT_EQ(nsLuaData::runChunk(L, "return f()"), LUA40_ERRRUN); // a tail call
    EXPECT_TRUE(isNil(L, "called"));
    EXPECT_EQ(globalNumber(L, "before"), 1.0);
    EXPECT_TRUE(isNil(L, "after"));
    // Plain data still runs under the same layer.
    EXPECT_EQ(nsLuaData::runChunk(L, "a = 2 * 3 s = 'x' .. 1 t = {1, 2, k = 3}"), 0);
    EXPECT_EQ(globalNumber(L, "a"), 6.0);
    nsLuaData::close(L);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("a record calls nothing"), std::string::npos) << err;
}

// A record with neither loop nor call can still be slow: long strings joined
// line after line. The deadline stops it.
TEST(nsLuaData, ARunStopsAtItsDeadline) {
    std::string text = "a = 'x'\n";
    for (int i = 0; i < 22; ++i)
        text += "a = a .. a\n"; // 4 MiB
    for (int i = 0; i < 3000; ++i)
        text += "b = a .. a .. a\n";
    text += "done = 1\n";
    ASSERT_TRUE(nsLuaData::isDataOnly(text));
    nsLuaData::stLimits limits;
    limits.memoryBytes = std::size_t(512) << 20; // so that only time can stop it
    limits.time = std::chrono::milliseconds(100);
    lua_State* L = nsLuaData::open(limits);
    testing::internal::CaptureStderr();
    EXPECT_EQ(nsLuaData::run(L, text), LUA40_ERRRUN);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("time limit"), std::string::npos) << err;
    EXPECT_TRUE(isNil(L, "done"));
    // The next run has a deadline of its own.
    EXPECT_EQ(nsLuaData::run(L, "x = 1"), 0);
    nsLuaData::close(L);
}

TEST(nsLuaData, TextLongerThanARecordIsRefused) {
    lua_State* L = nsLuaData::open();
    std::string text = "a = 1\n--";
    text.append(nsLuaData::kMaxRecordBytes - text.size(), 'x');
    EXPECT_EQ(nsLuaData::run(L, text), 0);
    text.push_back('x');
    testing::internal::CaptureStderr();
    EXPECT_EQ(nsLuaData::run(L, "b = 1" + text), LUA40_ERRSYNTAX);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(isNil(L, "b"));
    nsLuaData::close(L);
}
