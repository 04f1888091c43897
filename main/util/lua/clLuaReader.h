#pragma once
// Reads a record back from Lua text (see clLuaWriter). A reader never fails:
// a missing or malformed key gives the field's default and sets the error
// flag; numbers are truncated toward zero, converted to the value type and
// clamped into the field's range.
#include "main/util/lua/clLuaObject.h"
#include "main/util/text/teBound.h"

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

class clLuaReader {
public:
    static constexpr bool kReading = true;

    // Reads `in` up to a NUL character (left just after it) or its end (its
    // state is then cleared) and runs the text as data (nsLuaData): text
    // holding code runs nothing, so every value reads as missing. A text longer
    // than nsLuaData::kMaxRecordBytes is not run either, and the stream is
    // left failed there.
    explicit clLuaReader(std::istream& in);
    // Over a state that the caller owns and has run; null reads nothing.
    explicit clLuaReader(clLuaObject* lua);
    ~clLuaReader();

    clLuaReader(const clLuaReader&) = delete;
    clLuaReader& operator=(const clLuaReader&) = delete;

    void operator()(const std::string&) {}

    template <class T, T L, T H, T D, T F> void operator()(teBound<T, L, H, D, F>& value, const std::string& name) {
        if (!lua_)
            return;
        std::int64_t n = 0;
        if (!readInteger(name, n)) {
            error_ = 1;
            value = D;
            return;
        }
        value = convert<T>(n);
    }

    void push(const std::string& part);
    void pop();

    // 1 once any value was missing or not a number; never cleared.
    int error() const { return error_; }
    clLuaObject* lua() const { return lua_; }

private:
    template <class T> static T convert(std::int64_t n) {
        if constexpr (std::is_same_v<T, bool>)
            return n != 0;
        else
            return static_cast<T>(static_cast<std::uint64_t>(n));
    }

    // The global prefix + name as an integer truncated toward zero; false
    // when it is not a number (or a string that converts to one).
    bool readInteger(const std::string& name, std::int64_t& out) const;

    int error_ = 0;
    bool ownsState_ = false;
    clLuaObject* lua_ = nullptr;
    std::vector<std::string> prefixes_;
    std::string prefix_;
};
