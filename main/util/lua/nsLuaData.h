#pragma once
// Lua text from stores, other cabinets and USB memory is data, not code.
//
// A data state has no libraries at all (an empty environment: no print, no
// dofile, no os, no string methods), runs text only (binary chunks are
// refused), and runs under an instruction limit and a time limit (both checked
// in a count hook) and a memory limit (its own allocator). Before anything
// runs, the text is checked to hold no code: no function definition, loop,
// goto or call of any kind, its numerals scanned exactly as Lua scans them;
// then the compiled chunk must hold no function of its own. While it runs, a
// call hook refuses every function call, so a text that slipped past the
// check still calls nothing. A text that fails a check runs nothing.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct lua_State;

namespace nsLuaData {

struct stLimits {
    std::size_t memoryBytes = 32u << 20;
    std::uint64_t instructions = 20'000'000;
    // A record of the cabinet runs in well under a millisecond.
    std::chrono::nanoseconds time = std::chrono::seconds(2);
};

// The largest record text any reader takes (file, stream or string).
inline constexpr std::size_t kMaxRecordBytes = std::size_t(16) << 20;

// A data state, or null when no memory is left. Close it with close().
lua_State* open(const stLimits& limits = stLimits());
// Closes a data state or any other state.
void close(lua_State* L);

// True when `text` holds nothing but assignments of values and expressions:
// no function, while, for, repeat, until, do, goto, labels, method calls or
// calls. `why` gets the reason when it is not.
bool isDataOnly(std::string_view text, std::string* why = nullptr);

// Checks and runs `text` once as a chunk of the data state L; returns a 4.0
// code (0 success; LUA40_ERRSYNTAX when the check or the compiler refuses the
// text, LUA40_ERRRUN or LUA40_ERRMEM when the run fails or meets a limit).
// Globals assigned before a failing statement stay.
int run(lua_State* L, std::string_view text, const char* name = "record");

// The run-time layer of run() alone, without the text check: compiles
// `text`, refuses a chunk that holds a function of its own, and runs it with
// every call refused and the limits of L. The same codes as run().
int runChunk(lua_State* L, std::string_view text, const char* name = "record");

// The text of a file, at most `maxBytes` long; false when it cannot be read
// or is longer.
bool readFile(const std::string& path, std::string& text, std::size_t maxBytes = kMaxRecordBytes);

} // namespace nsLuaData
