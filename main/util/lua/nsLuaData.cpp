#include "main/util/lua/nsLuaData.h"

#include "main/util/lua/lua40.h"

#include <cstdlib>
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
};

constexpr int kHookStep = 1000;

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

void countHook(lua_State* L, lua_Debug*) {
    stState* s = dataState(L);
    if (!s)
        return;
    s->instructions += kHookStep;
    if (s->instructions > s->instructionLimit)
        luaL_error(L, "instruction limit reached");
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

bool isNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isNameChar(char c) { return isNameStart(c) || isDigit(c); }

bool isKeyword(std::string_view w) {
    static constexpr std::string_view kWords[] = {"and",   "break", "do",     "else", "elseif", "end",
                                                  "false", "for",   "function", "goto", "if",     "in",
                                                  "local", "nil",   "not",    "or",   "repeat", "return",
                                                  "then",  "true",  "until",  "while"};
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
        if (isDigit(c) || (c == '.' && i_ + 1 < s_.size() && isDigit(s_[i_ + 1]))) {
            ++i_;
            while (i_ < s_.size()) {
                const char d = s_[i_];
                if ((d == '+' || d == '-') && (s_[i_ - 1] == 'e' || s_[i_ - 1] == 'E' || s_[i_ - 1] == 'p' ||
                                               s_[i_ - 1] == 'P')) {
                    ++i_;
                    continue;
                }
                if (!(isNameChar(d) || d == '.'))
                    break;
                ++i_;
            }
            t = {Tok::Number, s_.substr(start, i_ - start)};
            return true;
        }
        if (c == '"' || c == '\'') {
            ++i_;
            while (i_ < s_.size() && s_[i_] != c) {
                if (s_[i_] == '\\')
                    ++i_;
                else if (s_[i_] == '\n')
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
        static constexpr std::string_view kLong[] = {"...", "..", "==", "~=", "<=", ">=", "<<", ">>", "//", "::"};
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
                while (i_ < s_.size() && s_[i_] != '\n')
                    ++i_;
                continue;
            }
            if (c == '#' && i_ == 0 && s_.size() > 1 && s_[1] == '!') {
                while (i_ < s_.size() && s_[i_] != '\n')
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
        const bool args =
            (t.kind == Tok::Punct && (t.text == "(" || t.text == "{")) || t.kind == Tok::String;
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
    if (!isDataOnly(text, &why)) {
        if (nsLua::reportErrors())
            std::cerr << "lua: " << (name ? name : "record") << ": not data (" << why << "), nothing run" << std::endl;
        return LUA40_ERRSYNTAX;
    }
    stState* s = dataState(L);
    if (s) {
        s->instructions = 0;
        s->enforcing = true;
        lua_sethook(L, countHook, LUA_MASKCOUNT, kHookStep);
    }
    std::string chunk = "=";
    chunk += name ? name : "record";
    int status = luaL_loadbufferx(L, text.data(), text.size(), chunk.c_str(), "t");
    int code;
    if (status != LUA_OK) {
        const char* msg = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "(error)";
        if (nsLua::reportErrors())
            std::cerr << "lua: " << msg << std::endl;
        lua_pop(L, 1);
        code = nsLua::code40(status);
    } else {
        code = nsLua::protectedCall(L, 0, 0, chunk.c_str() + 1);
    }
    if (s) {
        lua_sethook(L, nullptr, 0, 0);
        s->enforcing = false;
    }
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
