#include "main/util/lua/lua40.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iostream>
#include <string>

namespace nsLua {

namespace {
std::atomic<bool> g_report{true};
}

void setReportErrors(bool on) {
    g_report.store(on);
}
bool reportErrors() {
    return g_report.load();
}

int code40(int status54) {
    switch (status54) {
    case LUA_OK:
        return LUA40_OK;
    case LUA_ERRSYNTAX:
        return LUA40_ERRSYNTAX;
    case LUA_ERRMEM:
        return LUA40_ERRMEM;
    case LUA_ERRERR:
        return LUA40_ERRERR;
    case LUA_ERRFILE:
        return LUA40_ERRFILE;
    default:
        return LUA40_ERRRUN;
    }
}

namespace {

void reportError(lua_State* L, const char* where) {
    const char* msg = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "(error object is not a string)";
    if (reportErrors())
        std::cerr << "lua: " << (where ? where : "?") << ": " << msg << std::endl;
    lua_pop(L, 1);
}

} // namespace

int protectedCall(lua_State* L, int nargs, int nresults, const char* where) {
    const int status = lua_pcall(L, nargs, nresults, 0);
    if (status != LUA_OK) {
        reportError(L, where);
        return code40(status);
    }
    return LUA40_OK;
}

} // namespace nsLua

namespace {

int loadAndRun(lua_State* L, int loadStatus, const char* where) {
    if (loadStatus != LUA_OK) {
        const char* msg = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "(error)";
        if (nsLua::reportErrors())
            std::cerr << "lua: " << (where ? where : "?") << ": " << msg << std::endl;
        lua_pop(L, 1);
        return nsLua::code40(loadStatus);
    }
    return nsLua::protectedCall(L, 0, 0, where);
}

} // namespace

lua_State* lua_open(int /*stacksize*/) {
    return luaL_newstate();
}

int lua_dofile(lua_State* L, const char* filename) {
    if (!L || !filename)
        return LUA40_ERRFILE;
    return loadAndRun(L, luaL_loadfilex(L, filename, "t"), filename);
}

int lua_dostring(lua_State* L, const char* text) {
    if (!L || !text)
        return LUA40_ERRRUN;
    return lua_dobuffer(L, text, std::strlen(text), text);
}

int lua_dobuffer(lua_State* L, const char* buffer, std::size_t size, const char* name) {
    if (!L || (!buffer && size))
        return LUA40_ERRRUN;
    // Like 4.0, a chunk from a string is named after its first characters.
    std::string chunk = "=";
    chunk.append(name ? name : "?", name ? std::min<std::size_t>(std::strlen(name), 40) : 1);
    const std::size_t nl = chunk.find('\n');
    if (nl != std::string::npos)
        chunk.resize(nl);
    return loadAndRun(L, luaL_loadbufferx(L, buffer ? buffer : "", size, chunk.c_str(), "t"),
                      chunk.c_str() + 1);
}

namespace {

void openLib(lua_State* L, const char* name, lua_CFunction f) {
    luaL_requiref(L, name, f, 1);
    lua_pop(L, 1);
}

} // namespace

void lua_baselibopen(lua_State* L) {
    openLib(L, LUA_GNAME, luaopen_base);
}
void lua_strlibopen(lua_State* L) {
    openLib(L, LUA_STRLIBNAME, luaopen_string);
}
void lua_mathlibopen(lua_State* L) {
    openLib(L, LUA_MATHLIBNAME, luaopen_math);
}
void lua_dblibopen(lua_State* L) {
    openLib(L, LUA_DBLIBNAME, luaopen_debug);
}
void lua_iolibopen(lua_State* L) {
    openLib(L, LUA_IOLIBNAME, luaopen_io);
    openLib(L, LUA_OSLIBNAME, luaopen_os);
}

int lua40_call(lua_State* L, int nargs, int nresults) {
    return nsLua::protectedCall(L, nargs, nresults, "call");
}

int lua_getn(lua_State* L, int index) {
    return static_cast<int>(lua_rawlen(L, index));
}
