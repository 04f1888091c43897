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

// What a reader found wrong with one value; the value then reads as its
// default (missing, not a number) or as the reader converted and limited it.
struct stLuaReadNote {
    enum emKind { kMissing, kNotANumber, kText, kFraction, kOutOfRange };
    std::string key;
    emKind kind = kMissing;
    std::string given;    // the value as the text gave it (empty when missing)
    long long stored = 0; // what the field now holds
    long long lower = 0;  // the field's range
    unsigned long long upper = 0;
};

// "PcbId: 7 is outside 0..3, read as 3" and the like.
std::string describe(const stLuaReadNote& note);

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

    template <class T, T L, T H, T D, T F>
    void operator()(teBound<T, L, H, D, F>& value, const std::string& name) {
        if (!lua_)
            return;
        stRaw raw;
        if (!readInteger(name, raw)) {
            error_ = 1;
            value = D;
            note(name, raw.present ? stLuaReadNote::kNotANumber : stLuaReadNote::kMissing, raw, value.get(),
                 L, H);
            return;
        }
        value = convert<T>(raw.value);
        if (!notes_)
            return;
        const bool inRange = std::is_same_v<T, bool>
                                 ? (raw.value == 0 || raw.value == 1)
                                 : static_cast<__int128>(raw.value) >= static_cast<__int128>(L) &&
                                       static_cast<__int128>(raw.value) <= static_cast<__int128>(H);
        // One note per value: the worst of what is wrong with it.
        if (!inRange)
            note(name, stLuaReadNote::kOutOfRange, raw, value.get(), L, H);
        else if (!raw.integral)
            note(name, stLuaReadNote::kFraction, raw, value.get(), L, H);
        else if (raw.text)
            note(name, stLuaReadNote::kText, raw, value.get(), L, H);
    }

    // Every value that reads as missing, not a number, out of range,
    // fractional or given as text is also noted here, once, with its key
    // (nowhere by default).
    void setNotes(std::vector<stLuaReadNote>* notes) { notes_ = notes; }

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

    struct stRaw {
        bool present = false; // a value other than nil
        bool text = false;    // a string that reads as a number
        bool integral = true; // no fraction was cut off
        std::int64_t value = 0;
        std::string given;
    };

    // The global prefix + name as an integer truncated toward zero; false
    // when it is not a number (or a string that converts to one).
    bool readInteger(const std::string& name, stRaw& raw) const;

    template <class T>
    void note(const std::string& name, stLuaReadNote::emKind kind, const stRaw& raw, T stored, T lower,
              T upper) {
        if (!notes_)
            return;
        stLuaReadNote n;
        n.key = prefix_ + name;
        n.kind = kind;
        n.given = raw.given;
        n.stored = static_cast<long long>(stored);
        n.lower = static_cast<long long>(lower);
        n.upper = static_cast<unsigned long long>(upper);
        notes_->push_back(std::move(n));
    }

    int error_ = 0;
    std::vector<stLuaReadNote>* notes_ = nullptr;
    bool ownsState_ = false;
    clLuaObject* lua_ = nullptr;
    std::vector<std::string> prefixes_;
    std::string prefix_;
};
