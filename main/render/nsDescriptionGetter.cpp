#include "main/render/nsDescriptionGetter.h"

#include "main/util/lua/clLuaObject.h"
#include "main/util/lua/lua40.h"

namespace {

// Leaves exactly one value on the stack of the state: the getter's answer, or nil.
void pushAnswer(clLuaObject& lua, const char* name, std::initializer_list<int> args) {
    lua_State* L = lua.state();
    const int top = lua_gettop(L);
    if (lua.selectFunction(name)) {
        for (int a : args)
            lua.pushNumber(a);
        if (!lua.call(1)) {
            lua_settop(L, top);
            lua_pushnil(L);
        }
        return;
    }
    lua_getglobal(L, name);
    for (int a : args) {
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            lua_pushnil(L);
            return;
        }
        lua_rawgeti(L, -1, static_cast<lua_Integer>(a) + 1);
        lua_remove(L, -2);
    }
}

} // namespace

namespace nsDescriptionGetter {

double number(clLuaObject& lua, const char* name, std::initializer_list<int> args) {
    lua_State* L = lua.state();
    if (!L || !name)
        return 0;
    pushAnswer(lua, name, args);
    const double value = lua_type(L, -1) == LUA_TNUMBER ? lua_tonumber(L, -1) : 0;
    lua_pop(L, 1);
    return value;
}

std::string string(clLuaObject& lua, const char* name, std::initializer_list<int> args) {
    lua_State* L = lua.state();
    if (!L || !name)
        return {};
    pushAnswer(lua, name, args);
    std::string value;
    if (lua_type(L, -1) == LUA_TSTRING) {
        std::size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        value.assign(text, length);
    }
    lua_pop(L, 1);
    return value;
}

} // namespace nsDescriptionGetter
