#include "main/util/lua/nsLuaData.h"

#include "main/util/lua/lua40.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

namespace nsLuaData {

namespace {

struct stState {
    std::size_t used = 0;
    std::size_t limit = 0;
    bool enforcing = false;
    std::uint64_t instructionLimit = 0;
    std::uint64_t instructions = 0;
    std::chrono::nanoseconds timeLimit{0};
    std::chrono::steady_clock::time_point deadline;
};

// Instructions between two looks at the counters and the clock: small enough
// that one costly instruction (a concatenation of long strings) cannot carry a
// run far past its deadline.
constexpr int kHookStep = 100;

void* limitedAlloc(void* ud, void* ptr, std::size_t osize, std::size_t nsize) {
    auto* s = static_cast<stState*>(ud);
    const std::size_t old = ptr ? osize : 0;
    if (nsize == 0) {
        std::free(ptr);
        s->used -= old;
        return nullptr;
    }
    if (s->enforcing && nsize > old && s->used - old + nsize > s->limit)
        return nullptr;
    void* p = std::realloc(ptr, nsize);
    if (!p)
        return nullptr;
    s->used = s->used - old + nsize;
    return p;
}

stState* dataState(lua_State* L) {
    void* ud = nullptr;
    if (lua_getallocf(L, &ud) != limitedAlloc)
        return nullptr;
    return static_cast<stState*>(ud);
}

// While a record runs: the instruction and time limits, and no function
// call of any kind besides the chunk itself (a data record calls nothing, so
// the check before the run and the run can never disagree about code).
void recordHook(lua_State* L, lua_Debug* ar) {
    if (ar->event == LUA_HOOKCALL || ar->event == LUA_HOOKTAILCALL) {
        if (lua_getinfo(L, "S", ar) == 0 || std::strcmp(ar->what, "main") != 0)
            luaL_error(L, "a record calls nothing");
        return;
    }
    stState* s = dataState(L);
    if (!s)
        return;
    s->instructions += kHookStep;
    if (s->instructions > s->instructionLimit)
        luaL_error(L, "instruction limit reached");
    if (std::chrono::steady_clock::now() > s->deadline)
        luaL_error(L, "time limit reached");
}

// The compiled chunk on top of the stack, read from its own binary form:
// false when it holds a function of its own (a closure), or when the form is
// not the one this reader knows (then nothing of it is trusted).
class clChunkReader {
public:
    explicit clChunkReader(const std::string& bytes) : b_(bytes) {}

    bool mainHasNoFunctions() {
        static const char kHeader[] = "\x1bLua\x54\x00\x19\x93\r\n\x1a\n\x04\x08\x08";
        const std::size_t headerSize = sizeof kHeader - 1;
        if (b_.compare(0, headerSize, kHeader, headerSize) != 0)
            return false;
        at_ = headerSize;
        const lua_Integer checkInt = 0x5678;
        const lua_Number checkNum = 370.5;
        if (!same(&checkInt, sizeof checkInt) || !same(&checkNum, sizeof checkNum))
            return false;
        std::size_t n = 0;
        // Upvalue count of the chunk, then its function: source, lines,
        // parameters, vararg flag, stack size, code, constants, upvalues and
        // the nested functions.
        if (!skip(1) || !skipString() || !size(n) || !size(n) || !skip(3))
            return false;
        if (!size(n) || n > b_.size() / 4 || !skip(n * 4))
            return false;
        std::size_t constants = 0;
        if (!size(constants))
            return false;
        for (std::size_t i = 0; i < constants; ++i) {
            if (at_ >= b_.size())
                return false;
            const unsigned char tag = static_cast<unsigned char>(b_[at_++]);
            switch (tag) {
            case 0x00: // nil
            case 0x01: // false
            case 0x11: // true
                break;
            case 0x03: // integer
            case 0x13: // float
                if (!skip(8))
                    return false;
                break;
            case 0x04: // short string
            case 0x14: // long string
                if (!skipString())
                    return false;
                break;
            default:
                return false;
            }
        }
        std::size_t upvalues = 0;
        if (!size(upvalues) || upvalues > b_.size() || !skip(upvalues * 3))
            return false;
        std::size_t functions = 0;
        return size(functions) && functions == 0;
    }

private:
    bool same(const void* v, std::size_t n) {
        if (at_ + n > b_.size() || std::memcmp(b_.data() + at_, v, n) != 0)
            return false;
        at_ += n;
        return true;
    }
    bool skip(std::size_t n) {
        if (n > b_.size() - at_)
            return false;
        at_ += n;
        return true;
    }
    // A size: 7 bits a byte, most significant first, the last byte marked.
    bool size(std::size_t& out) {
        out = 0;
        for (int i = 0; i < 10 && at_ < b_.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(b_[at_++]);
            out = (out << 7) | (c & 0x7F);
            if (c & 0x80)
                return true;
        }
        return false;
    }
    bool skipString() {
        std::size_t n = 0;
        return size(n) && (n == 0 || skip(n - 1));
    }

    const std::string& b_;
    std::size_t at_ = 0;
};

int appendDump(lua_State*, const void* p, std::size_t n, void* ud) {
    static_cast<std::string*>(ud)->append(static_cast<const char*>(p), n);
    return 0;
}

bool chunkHasNoFunctions(lua_State* L) {
    std::string bytes;
    if (lua_dump(L, appendDump, &bytes, 1) != 0)
        return false;
    return clChunkReader(bytes).mainHasNoFunctions();
}

int panic(lua_State* L) {
    const char* msg = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "?";
    std::cerr << "lua: unprotected error: " << msg << std::endl;
    std::abort();
}

// The tokens of Lua text as far as the check needs them.
enum class Tok { End, Name, Keyword, Number, String, Punct };

struct stToken {
    Tok kind = Tok::End;
    std::string_view text;
};

bool isNameStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isNameChar(char c) {
    return isNameStart(c) || isDigit(c);
}
bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isKeyword(std::string_view w) {
    static constexpr std::string_view kWords[] = {
        "and", "break", "do",  "else", "elseif", "end",    "false",  "for",  "function", "goto",  "if",
        "in",  "local", "nil", "not",  "or",     "repeat", "return", "then", "true",     "until", "while"};
    for (auto k : kWords)
        if (k == w)
            return true;
    return false;
}

class clLexer {
public:
    explicit clLexer(std::string_view s) : s_(s) {}

    // False on text the lexer cannot follow (unfinished string or comment):
    // the compiler refuses such text anyway.
    bool next(stToken& t) {
        skipSpaceAndComments();
        if (bad_)
            return false;
        if (i_ >= s_.size()) {
            t = {Tok::End, {}};
            return true;
        }
        const std::size_t start = i_;
        const char c = s_[i_];
        if (isNameStart(c)) {
            while (i_ < s_.size() && isNameChar(s_[i_]))
                ++i_;
            const auto w = s_.substr(start, i_ - start);
            t = {isKeyword(w) ? Tok::Keyword : Tok::Name, w};
            return true;
        }
        if (isDigit(c)) {
            if (!numeral(i_))
                return fail();
            t = {Tok::Number, s_.substr(start, i_ - start)};
            return true;
        }
        if (c == '.' && i_ + 1 < s_.size() && isDigit(s_[i_ + 1])) {
            if (!numeral(i_ + 1))
                return fail();
            t = {Tok::Number, s_.substr(start, i_ - start)};
            return true;
        }
        if (c == '"' || c == '\'') {
            ++i_;
            while (i_ < s_.size() && s_[i_] != c) {
                if (s_[i_] == '\\')
                    ++i_;
                else if (s_[i_] == '\n' || s_[i_] == '\r')
                    return fail();
                ++i_;
            }
            if (i_ >= s_.size())
                return fail();
            ++i_;
            t = {Tok::String, s_.substr(start, i_ - start)};
            return true;
        }
        if (c == '[') {
            const int level = longBracketLevel(i_);
            if (level >= 0) {
                if (!skipLongBracket(level))
                    return fail();
                t = {Tok::String, s_.substr(start, i_ - start)};
                return true;
            }
        }
        static constexpr std::string_view kLong[] = {
            "...", "..", "==", "~=", "<=", ">=", "<<", ">>", "//", "::"};
        for (auto p : kLong) {
            if (s_.substr(i_, p.size()) == p) {
                i_ += p.size();
                t = {Tok::Punct, p};
                return true;
            }
        }
        ++i_;
        t = {Tok::Punct, s_.substr(start, 1)};
        return true;
    }

private:
    bool fail() {
        bad_ = true;
        return false;
    }

    // A numeral exactly as Lua 5.4 reads one, from its first digit at `at`
    // (after a leading '.', the digit that follows it): "0x" or "0X" makes it
    // hexadecimal with the exponent marks p and P, else the marks are e and E;
    // a mark may be followed by one sign; any hexadecimal digit or '.' goes on
    // (so in "0xe-1" the e is a digit and the '-' ends the numeral). A numeral
    // that touches a letter is malformed: false.
    bool numeral(std::size_t at) {
        const char first = s_[at];
        i_ = at + 1;
        const char* expo = "Ee";
        if (first == '0' && i_ < s_.size() && (s_[i_] == 'x' || s_[i_] == 'X')) {
            ++i_;
            expo = "Pp";
        }
        while (i_ < s_.size()) {
            const char d = s_[i_];
            if (d == expo[0] || d == expo[1]) {
                ++i_;
                if (i_ < s_.size() && (s_[i_] == '-' || s_[i_] == '+'))
                    ++i_;
            } else if (isHexDigit(d) || d == '.') {
                ++i_;
            } else {
                break;
            }
        }
        return !(i_ < s_.size() && isNameStart(s_[i_]));
    }

    // The level of a long bracket "[==[" opening at `at`, or -1.
    int longBracketLevel(std::size_t at) const {
        std::size_t j = at + 1;
        int level = 0;
        while (j < s_.size() && s_[j] == '=') {
            ++level;
            ++j;
        }
        return (j < s_.size() && s_[j] == '[') ? level : -1;
    }

    bool skipLongBracket(int level) {
        i_ += static_cast<std::size_t>(level) + 2;
        std::string close = "]" + std::string(static_cast<std::size_t>(level), '=') + "]";
        const std::size_t end = s_.find(close, i_);
        if (end == std::string_view::npos)
            return false;
        i_ = end + close.size();
        return true;
    }

    void skipSpaceAndComments() {
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
                ++i_;
                continue;
            }
            if (c == '-' && i_ + 1 < s_.size() && s_[i_ + 1] == '-') {
                i_ += 2;
                if (i_ < s_.size() && s_[i_] == '[') {
                    const int level = longBracketLevel(i_);
                    if (level >= 0) {
                        if (!skipLongBracket(level))
                            bad_ = true;
                        if (bad_)
                            return;
                        continue;
                    }
                }
                // As in Lua, a comment line ends at either line-end character.
                while (i_ < s_.size() && s_[i_] != '\n' && s_[i_] != '\r')
                    ++i_;
                continue;
            }
            return;
        }
    }

    std::string_view s_;
    std::size_t i_ = 0;
    bool bad_ = false;
};

bool refuse(std::string* why, std::string text) {
    if (why)
        *why = std::move(text);
    return false;
}

} // namespace

lua_State* open(const stLimits& limits) {
    auto* s = new stState;
    s->limit = limits.memoryBytes;
    s->instructionLimit = limits.instructions;
    s->timeLimit = limits.time;
    lua_State* L = lua_newstate(limitedAlloc, s);
    if (!L) {
        delete s;
        return nullptr;
    }
    lua_atpanic(L, panic);
    return L;
}

void close(lua_State* L) {
    if (!L)
        return;
    stState* s = dataState(L);
    lua_close(L);
    delete s;
}

bool isDataOnly(std::string_view text, std::string* why) {
    if (!text.empty() && text[0] == '\x1b')
        return refuse(why, "binary chunk");
    clLexer lex(text);
    stToken prev;
    stToken t;
    while (true) {
        if (!lex.next(t))
            return refuse(why, "unfinished string or comment");
        if (t.kind == Tok::End)
            return true;
        if (t.kind == Tok::Keyword &&
            (t.text == "function" || t.text == "while" || t.text == "for" || t.text == "repeat" ||
             t.text == "until" || t.text == "do" || t.text == "goto"))
            return refuse(why, "code: " + std::string(t.text));
        if (t.kind == Tok::Punct && (t.text == "::" || t.text == ":"))
            return refuse(why, "code: " + std::string(t.text));
        // A call: arguments after what can end a prefix expression.
        const bool args = (t.kind == Tok::Punct && (t.text == "(" || t.text == "{")) || t.kind == Tok::String;
        const bool prefixEnd =
            prev.kind == Tok::Name || (prev.kind == Tok::Punct && (prev.text == ")" || prev.text == "]"));
        if (args && prefixEnd)
            return refuse(why, "code: call after " + std::string(prev.text));
        prev = t;
    }
}

int run(lua_State* L, std::string_view text, const char* name) {
    if (!L)
        return LUA40_ERRMEM;
    std::string why;
    if (text.size() <= kMaxRecordBytes && !isDataOnly(text, &why)) {
        if (nsLua::reportErrors())
            std::cerr << "lua: " << (name ? name : "record") << ": not data (" << why << "), nothing run"
                      << std::endl;
        return LUA40_ERRSYNTAX;
    }
    return runChunk(L, text, name);
}

int runChunk(lua_State* L, std::string_view text, const char* name) {
    if (!L)
        return LUA40_ERRMEM;
    if (text.size() > kMaxRecordBytes) {
        if (nsLua::reportErrors())
            std::cerr << "lua: " << (name ? name : "record") << ": longer than a record may be, nothing run"
                      << std::endl;
        return LUA40_ERRSYNTAX;
    }
    stState* s = dataState(L);
    std::string chunk = "=";
    chunk += name ? name : "record";
    const int status = luaL_loadbufferx(L, text.data(), text.size(), chunk.c_str(), "t");
    if (status != LUA_OK) {
        const char* msg = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "(error)";
        if (nsLua::reportErrors())
            std::cerr << "lua: " << msg << std::endl;
        lua_pop(L, 1);
        return nsLua::code40(status);
    }
    if (!chunkHasNoFunctions(L)) {
        if (nsLua::reportErrors())
            std::cerr << "lua: " << (name ? name : "record") << ": not data (holds a function), nothing run"
                      << std::endl;
        lua_pop(L, 1);
        return LUA40_ERRSYNTAX;
    }
    if (s) {
        s->instructions = 0;
        s->enforcing = true;
        s->deadline = std::chrono::steady_clock::now() + s->timeLimit;
    }
    lua_sethook(L, recordHook, LUA_MASKCALL | (s ? LUA_MASKCOUNT : 0), kHookStep);
    const int code = nsLua::protectedCall(L, 0, 0, chunk.c_str() + 1);
    lua_sethook(L, nullptr, 0, 0);
    if (s)
        s->enforcing = false;
    return code;
}

bool readFile(const std::string& path, std::string& text, std::size_t maxBytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    text.clear();
    char buf[8192];
    while (in) {
        in.read(buf, sizeof buf);
        const std::size_t n = static_cast<std::size_t>(in.gcount());
        if (text.size() + n > maxBytes)
            return false;
        text.append(buf, n);
    }
    return in.eof();
}

} // namespace nsLuaData
