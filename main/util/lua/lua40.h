#pragma once
// The Lua 4.0.1 calls the game was written against, over Debian's Lua 5.4.
//
// Every call that runs Lua code is protected (lua_pcall): a Lua error never
// aborts the process. Results use the 4.0 codes below (0 is success); the
// error text goes to standard error. Chunks are loaded as text only.
//
// Calls whose 4.0 form equals the 5.4 one (lua_getglobal, lua_setglobal,
// lua_isnumber, lua_tonumber, lua_tostring, lua_pushnumber, lua_pushstring,
// lua_gettop, lua_settop, lua_pop, lua_close, lua_register, ...) come straight
// from <lua.h>. lua_call of 4.0 was protected and returned a code: use
// lua40_call; 5.4's lua_call is the unprotected call.
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <cstddef>

// Result codes of Lua 4.0.
enum : int {
    LUA40_OK = 0,
    LUA40_ERRRUN = 1,
    LUA40_ERRFILE = 2,
    LUA40_ERRSYNTAX = 3,
    LUA40_ERRMEM = 4,
    LUA40_ERRERR = 5,
};

// A new state with no libraries; the stack size of 4.0 is only a hint (5.4
// grows its stack as needed). Null when no memory is left.
lua_State* lua_open(int stacksize = 0);

// Runs a file / a NUL-terminated text / a buffer once as a chunk (no results
// are kept on the stack). A missing file gives LUA40_ERRFILE.
int lua_dofile(lua_State* L, const char* filename);
int lua_dostring(lua_State* L, const char* text);
int lua_dobuffer(lua_State* L, const char* buffer, std::size_t size, const char* name);

// The standard libraries of 4.0 (base, string, math, debug, io).
void lua_baselibopen(lua_State* L);
void lua_strlibopen(lua_State* L);
void lua_mathlibopen(lua_State* L);
void lua_dblibopen(lua_State* L);
void lua_iolibopen(lua_State* L);

// 4.0's lua_call: calls the function below `nargs` arguments, protected;
// returns a 4.0 code and leaves `nresults` results (none on error).
int lua40_call(lua_State* L, int nargs, int nresults);

// 4.0's lua_getn: the length of the table at `index` (raw, no metamethods).
int lua_getn(lua_State* L, int index);

namespace nsLua {

// Whether Lua errors are written to standard error (on by default; fuzz
// targets switch it off).
void setReportErrors(bool on);
bool reportErrors();

// The 4.0 code for a 5.4 status.
int code40(int status54);

// Runs the function on top of the stack below `nargs` arguments under
// lua_pcall; on error the message is written to standard error with `where`.
int protectedCall(lua_State* L, int nargs, int nresults, const char* where);

} // namespace nsLua
