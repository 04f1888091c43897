#include "main/util/lua/clLuaReader.h"

#include "main/util/lua/lua40.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

clLuaReader::clLuaReader(std::istream& in) {
    std::string text;
    std::istream::int_type c;
    std::streambuf* buf = in.rdbuf();
    bool atNul = false;
    bool tooLong = false;
    if (buf) {
        while ((c = buf->sbumpc()) != std::char_traits<char>::eof()) {
            if (c == 0) {
                atNul = true;
                break;
            }
            if (text.size() == nsLuaData::kMaxRecordBytes) {
                tooLong = true;
                break;
            }
            text.push_back(static_cast<char>(c));
        }
    }
    ownsState_ = true;
    if (tooLong) {
        // Nothing of an over-long text runs, and the caller's stream shows
        // that it was not read to its end.
        in.setstate(std::ios::failbit);
        lua_ = clLuaObject::fromData({}, "record").release();
        lua_->markFailed();
        return;
    }
    if (!atNul)
        in.clear();
    lua_ = clLuaObject::fromData(text, "record").release();
}

clLuaReader::clLuaReader(clLuaObject* lua) : lua_(lua) {}

clLuaReader::~clLuaReader() {
    if (ownsState_)
        delete lua_;
}

void clLuaReader::push(const std::string& part) {
    prefixes_.push_back(part);
    prefix_ += part;
}

void clLuaReader::pop() {
    if (prefixes_.empty())
        return;
    prefixes_.pop_back();
    prefix_.clear();
    for (const auto& p : prefixes_)
        prefix_ += p;
}

bool clLuaReader::readInteger(const std::string& name, stRaw& raw) const {
    lua_State* L = lua_->state();
    if (!L)
        return false;
    const std::string key = prefix_ + name;
    const int top = lua_gettop(L);
    lua_getglobal(L, key.c_str());
    raw.present = !lua_isnil(L, -1);
    if (lua_type(L, -1) == LUA_TSTRING) {
        std::size_t len = 0;
        const char* s = lua_tolstring(L, -1, &len);
        raw.given = "\"" + std::string(s, std::min<std::size_t>(len, 40)) + "\"";
        raw.text = true;
    } else if (lua_type(L, -1) == LUA_TNUMBER) {
        char buf[64];
        if (lua_isinteger(L, -1))
            std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(lua_tointeger(L, -1)));
        else
            std::snprintf(buf, sizeof buf, "%.14g", static_cast<double>(lua_tonumber(L, -1)));
        raw.given = buf;
    } else if (raw.present) {
        raw.given = lua_typename(L, lua_type(L, -1));
    }
    bool ok = false;
    if (lua_isinteger(L, -1)) {
        raw.value = static_cast<std::int64_t>(lua_tointeger(L, -1));
        ok = true;
    } else if (lua_isnumber(L, -1)) {
        int isnum = 0;
        const lua_Integer i = lua_tointegerx(L, -1, &isnum);
        if (isnum) {
            raw.value = static_cast<std::int64_t>(i);
            ok = true;
        } else {
            const double d = static_cast<double>(lua_tonumber(L, -1));
            if (!std::isnan(d)) {
                const double t = std::trunc(d);
                raw.integral = t == d;
                if (t >= 9223372036854775807.0)
                    raw.value = std::numeric_limits<std::int64_t>::max();
                else if (t <= -9223372036854775808.0)
                    raw.value = std::numeric_limits<std::int64_t>::min();
                else
                    raw.value = static_cast<std::int64_t>(t);
                ok = true;
            }
        }
    }
    lua_settop(L, top);
    return ok;
}

std::string describe(const stLuaReadNote& note) {
    const std::string range = std::to_string(note.lower) + ".." + std::to_string(note.upper);
    const std::string stored = std::to_string(note.stored);
    switch (note.kind) {
    case stLuaReadNote::kMissing:
        return note.key + ": missing, read as " + stored;
    case stLuaReadNote::kNotANumber:
        return note.key + ": " + note.given + " is not a number, read as " + stored;
    case stLuaReadNote::kText:
        return note.key + ": " + note.given + " is a number given as text, read as " + stored;
    case stLuaReadNote::kFraction:
        return note.key + ": " + note.given + " is not a whole number, read as " + stored;
    case stLuaReadNote::kOutOfRange:
        return note.key + ": " + note.given + " is outside " + range + ", read as " + stored;
    }
    return note.key;
}
