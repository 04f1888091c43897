#pragma once
// One Lua state with the flags the Lua-text reader and the configuration
// loaders use: has-run, failed, and the Lua function selected for a call.
//
// Two kinds:
// - configuration (the program's own files under data/): base, string, math
//   and debug libraries, the file run once with lua_dofile;
// - data (records from stores, other cabinets, USB memory): no libraries,
//   text only, instruction and memory limits (nsLuaData).
#include "main/util/lua/nsLuaData.h"

#include <memory>
#include <string>
#include <string_view>

struct lua_State;

class clLuaObject {
public:
    // Configuration: opens a state with the base, string, math and debug
    // libraries and runs `fileName` once.
    clLuaObject(const char* fileName, int stackSize);
    ~clLuaObject();

    clLuaObject(const clLuaObject&) = delete;
    clLuaObject& operator=(const clLuaObject&) = delete;

    // Data: a data state that has run `text` once (see nsLuaData).
    static std::unique_ptr<clLuaObject> fromData(std::string_view text, const char* name = "record",
                                                 const nsLuaData::stLimits& limits = nsLuaData::stLimits());
    // Data read from a file; a file that cannot be read counts as a failed run.
    static std::unique_ptr<clLuaObject>
    fromDataFile(const std::string& path, const nsLuaData::stLimits& limits = nsLuaData::stLimits());

    lua_State* state() const { return state_; }
    // Marks the state as one whose run failed (a text that was never run).
    void markFailed() { failed_ = true; }
    bool hasRun() const { return hasRun_; }
    bool failed() const { return failed_; }

    // Globals of the state: false when missing or of another type.
    bool getNumber(const char* name, double& out) const;
    bool getString(const char* name, std::string& out) const;

    // A call of a Lua function by name: select it, push its arguments, call.
    // selectFunction is false (and selects nothing) when the global is not a
    // function. call runs it protected, keeps `results` results on the stack
    // and ends the selection; false on a Lua error.
    bool selectFunction(const char* name);
    void pushNumber(double v);
    void pushString(const char* s);
    bool call(int results);
    const char* selectedFunction() const { return selected_.empty() ? nullptr : selected_.c_str(); }

private:
    clLuaObject() = default;

    lua_State* state_ = nullptr;
    bool hasRun_ = false;
    bool failed_ = false;
    std::string selected_;
    int selectedArgs_ = 0;
};
