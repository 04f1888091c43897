#include "main/util/lua/clLuaObject.h"

#include "main/util/lua/lua40.h"

#include <cstdio>

clLuaObject::clLuaObject(const char* fileName, int stackSize) {
    state_ = lua_open(stackSize);
    if (!state_) {
        failed_ = true;
        return;
    }
    lua_baselibopen(state_);
    lua_strlibopen(state_);
    lua_mathlibopen(state_);
    lua_dblibopen(state_);
    failed_ = lua_dofile(state_, fileName) != 0;
    hasRun_ = true;
}

std::unique_ptr<clLuaObject> clLuaObject::fromData(std::string_view text, const char* name,
                                                   const nsLuaData::stLimits& limits) {
    std::unique_ptr<clLuaObject> o(new clLuaObject);
    o->state_ = nsLuaData::open(limits);
    o->failed_ = nsLuaData::run(o->state_, text, name) != 0;
    o->hasRun_ = true;
    return o;
}

std::unique_ptr<clLuaObject> clLuaObject::fromDataFile(const std::string& path,
                                                       const nsLuaData::stLimits& limits) {
    std::string text;
    if (!nsLuaData::readFile(path, text)) {
        std::unique_ptr<clLuaObject> o(new clLuaObject);
        o->state_ = nsLuaData::open(limits);
        o->hasRun_ = true;
        o->failed_ = true;
        return o;
    }
    return fromData(text, path.c_str(), limits);
}

clLuaObject::~clLuaObject() {
    if (!selected_.empty())
        std::fputs("*** error lua *** ", stdout);
    nsLuaData::close(state_);
}

bool clLuaObject::getNumber(const char* name, double& out) const {
    if (!state_)
        return false;
    const int top = lua_gettop(state_);
    lua_getglobal(state_, name);
    const bool ok = lua_type(state_, -1) == LUA_TNUMBER;
    if (ok)
        out = lua_tonumber(state_, -1);
    lua_settop(state_, top);
    return ok;
}

bool clLuaObject::getString(const char* name, std::string& out) const {
    if (!state_)
        return false;
    const int top = lua_gettop(state_);
    lua_getglobal(state_, name);
    const bool ok = lua_type(state_, -1) == LUA_TSTRING;
    if (ok) {
        std::size_t len = 0;
        const char* s = lua_tolstring(state_, -1, &len);
        out.assign(s, len);
    }
    lua_settop(state_, top);
    return ok;
}

bool clLuaObject::selectFunction(const char* name) {
    if (!state_ || !selected_.empty())
        return false;
    lua_getglobal(state_, name);
    if (!lua_isfunction(state_, -1)) {
        lua_pop(state_, 1);
        return false;
    }
    selected_ = name;
    selectedArgs_ = 0;
    return true;
}

void clLuaObject::pushNumber(double v) {
    if (selected_.empty())
        return;
    lua_pushnumber(state_, v);
    ++selectedArgs_;
}

void clLuaObject::pushString(const char* s) {
    if (selected_.empty())
        return;
    lua_pushstring(state_, s);
    ++selectedArgs_;
}

bool clLuaObject::call(int results) {
    if (selected_.empty())
        return false;
    const int code = nsLua::protectedCall(state_, selectedArgs_, results, selected_.c_str());
    selected_.clear();
    selectedArgs_ = 0;
    return code == 0;
}
