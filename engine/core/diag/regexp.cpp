#include "engine/core/diag/regexp.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/core/object/kvCoreHeap.h"

namespace Zuz::Core {

namespace {

enum Opcode : unsigned char {
    END = 0,
    BOL = 1,
    EOL = 2,
    ANY = 3,
    ANYOF = 4,
    ANYBUT = 5,
    BRANCH = 6,
    BACK = 7,
    EXACTLY = 8,
    NOTHING = 9,
    STAR = 10,
    PLUS = 11,
    OPEN = 20,
    CLOSE = 30
};

// Flags of a parsed piece.
constexpr int HASWIDTH = 1; // cannot match the empty string
constexpr int SIMPLE = 2;   // exactly one character
constexpr int SPSTART = 4;  // starts with * or +
constexpr int WORST = 0;

constexpr long kMaxProgram = 32766;
// A match deeper than this gives up rather than exhausting the stack: by levels, and by the bytes
// the levels take (a frame's size depends on the compiler and its checks; half the usual 8 MiB
// stack leaves room for the caller).
constexpr int kMaxMatchDepth = 20000;
constexpr std::uintptr_t kMaxMatchStackBytes = std::uintptr_t(4) << 20;

const char* const kMeta = "^$.[()|?+*\\";

bool isMult(char c) {
    return c == '*' || c == '+' || c == '?';
}

void (*gErrorFunction)(const char*) = nullptr;

unsigned char op(const char* p) {
    return static_cast<unsigned char>(*p);
}
int nextOffset(const char* p) {
    return ((static_cast<unsigned char>(p[1]) & 0xFF) << 8) + static_cast<unsigned char>(p[2]);
}
char* operand(char* p) {
    return p + 3;
}
const char* operand(const char* p) {
    return p + 3;
}

template <class P> P nextNode(P p) {
    if (!p)
        return nullptr;
    const int offset = nextOffset(p);
    if (offset == 0)
        return nullptr;
    return op(p) == BACK ? p - offset : p + offset;
}

class Compiler {
public:
    explicit Compiler(const char* pattern) : _parse(pattern) {}

    // First pass: size only.
    bool size(long& out) {
        _emit = false;
        _size = 1;
        _groups = 1;
        int flags;
        if (!reg(false, flags))
            return false;
        out = _size;
        return true;
    }

    bool emit(char* program, int& flags) {
        _emit = true;
        _code = program;
        _groups = 1;
        *_code++ = char(kRegexpMagic);
        return reg(false, flags) != nullptr;
    }

private:
    char* fail(const char* text) {
        regerror(text);
        _failed = true;
        return nullptr;
    }

    // In the sizing pass nodes are stand-ins: any non-null pointer will do.
    char* node(unsigned char code) {
        if (!_emit) {
            _size += 3;
            return &_dummy;
        }
        char* at = _code;
        *_code++ = char(code);
        *_code++ = 0;
        *_code++ = 0;
        return at;
    }

    void byte(char c) {
        if (!_emit) {
            ++_size;
            return;
        }
        *_code++ = c;
    }

    // Moves the operand at `at` up to put an opcode in front of it.
    void insert(unsigned char code, char* at) {
        if (!_emit) {
            _size += 3;
            return;
        }
        std::memmove(at + 3, at, size_t(_code - at));
        _code += 3;
        at[0] = char(code);
        at[1] = 0;
        at[2] = 0;
    }

    void tail(char* p, char* value) {
        if (!_emit)
            return;
        char* scan = p;
        for (char* next; (next = nextNode(scan)) != nullptr;)
            scan = next;
        const long offset = op(scan) == BACK ? scan - value : value - scan;
        scan[1] = char((offset >> 8) & 0xFF);
        scan[2] = char(offset & 0xFF);
    }

    void opTail(char* p, char* value) {
        if (!_emit || !p || op(p) != BRANCH)
            return;
        tail(operand(p), value);
    }

    char* reg(bool paren, int& flags) {
        flags = HASWIDTH;
        char* ret = nullptr;
        int group = 0;
        if (paren) {
            if (_groups >= kRegexpSubexpressions)
                return fail("too many ()");
            group = _groups++;
            ret = node(static_cast<unsigned char>(OPEN + group));
        }
        int branchFlags;
        char* br = branch(branchFlags);
        if (!br)
            return nullptr;
        if (ret)
            tail(ret, br);
        else
            ret = br;
        if (!(branchFlags & HASWIDTH))
            flags &= ~HASWIDTH;
        flags |= branchFlags & SPSTART;
        while (*_parse == '|') {
            ++_parse;
            br = branch(branchFlags);
            if (!br)
                return nullptr;
            tail(ret, br);
            if (!(branchFlags & HASWIDTH))
                flags &= ~HASWIDTH;
            flags |= branchFlags & SPSTART;
        }
        char* ender =
            node(paren ? static_cast<unsigned char>(CLOSE + group) : static_cast<unsigned char>(END));
        tail(ret, ender);
        if (_emit)
            for (char* b = ret; b; b = nextNode(b))
                opTail(b, ender);
        if (paren) {
            if (*_parse++ != ')')
                return fail("unmatched ()");
        } else if (*_parse != '\0') {
            return fail(*_parse == ')' ? "unmatched ()" : "junk on end");
        }
        return ret;
    }

    char* branch(int& flags) {
        flags = WORST;
        char* ret = node(BRANCH);
        char* chain = nullptr;
        while (*_parse != '\0' && *_parse != '|' && *_parse != ')') {
            int pieceFlags;
            char* latest = piece(pieceFlags);
            if (!latest)
                return nullptr;
            flags |= pieceFlags & HASWIDTH;
            if (!chain)
                flags |= pieceFlags & SPSTART;
            else
                tail(chain, latest);
            chain = latest;
        }
        if (!chain)
            node(NOTHING);
        return ret;
    }

    char* piece(int& flags) {
        int atomFlags;
        char* ret = atom(atomFlags);
        if (!ret)
            return nullptr;
        const char c = *_parse;
        if (!isMult(c)) {
            flags = atomFlags;
            return ret;
        }
        if (!(atomFlags & HASWIDTH) && c != '?')
            return fail("*+ operand could be empty");
        flags = c != '+' ? (WORST | SPSTART) : (WORST | HASWIDTH);
        if (c == '*' && (atomFlags & SIMPLE)) {
            insert(STAR, ret);
        } else if (c == '*') {
            // x* becomes (x&|): a branch holding x and a back link, or nothing.
            insert(BRANCH, ret);
            opTail(ret, node(BACK));
            opTail(ret, ret);
            tail(ret, node(BRANCH));
            tail(ret, node(NOTHING));
        } else if (c == '+' && (atomFlags & SIMPLE)) {
            insert(PLUS, ret);
        } else if (c == '+') {
            // x+ becomes x(&|): x, then a branch back to x or nothing.
            char* next = node(BRANCH);
            tail(ret, next);
            tail(node(BACK), ret);
            tail(next, node(BRANCH));
            tail(ret, node(NOTHING));
        } else {
            insert(BRANCH, ret);
            tail(ret, node(BRANCH));
            char* next = node(NOTHING);
            tail(ret, next);
            opTail(ret, next);
        }
        ++_parse;
        if (isMult(*_parse))
            return fail("nested *?+");
        return ret;
    }

    char* atom(int& flags) {
        flags = WORST;
        char* ret = nullptr;
        const char c = *_parse++;
        switch (c) {
        case '^':
            return node(BOL);
        case '$':
            return node(EOL);
        case '.':
            flags |= HASWIDTH | SIMPLE;
            return node(ANY);
        case '[': {
            if (*_parse == '^') {
                ret = node(ANYBUT);
                ++_parse;
            } else {
                ret = node(ANYOF);
            }
            if (*_parse == ']' || *_parse == '-')
                byte(*_parse++);
            while (*_parse != '\0' && *_parse != ']') {
                if (*_parse == '-') {
                    ++_parse;
                    if (*_parse == ']' || *_parse == '\0') {
                        byte('-');
                    } else {
                        const int first = static_cast<unsigned char>(_parse[-2]) + 1;
                        const int last = static_cast<unsigned char>(*_parse);
                        if (last + 1 < first - 1)
                            return fail("invalid [] range");
                        for (int v = first; v <= last; ++v)
                            byte(char(v));
                        ++_parse;
                    }
                } else {
                    byte(*_parse++);
                }
            }
            byte('\0');
            if (*_parse != ']')
                return fail("unmatched []");
            ++_parse;
            flags |= HASWIDTH | SIMPLE;
            return ret;
        }
        case '(': {
            int groupFlags;
            ret = reg(true, groupFlags);
            if (!ret)
                return nullptr;
            flags |= groupFlags & (HASWIDTH | SPSTART);
            return ret;
        }
        case '\0':
        case '|':
        case ')':
            return fail("internal urp");
        case '?':
        case '+':
        case '*':
            return fail("?+* follows nothing");
        case '\\':
            if (*_parse == '\0')
                return fail("trailing \\");
            ret = node(EXACTLY);
            byte(*_parse++);
            byte('\0');
            flags |= HASWIDTH | SIMPLE;
            return ret;
        default: {
            --_parse;
            size_t length = std::strcspn(_parse, kMeta);
            if (length == 0)
                return fail("internal disaster");
            if (length > 1 && isMult(_parse[length]))
                --length;
            flags |= HASWIDTH;
            if (length == 1)
                flags |= SIMPLE;
            ret = node(EXACTLY);
            for (; length > 0; --length)
                byte(*_parse++);
            byte('\0');
            return ret;
        }
        }
    }

    const char* _parse;
    bool _emit = false;
    bool _failed = false;
    long _size = 0;
    int _groups = 1;
    char* _code = nullptr;
    char _dummy = 0;
};

class Matcher {
public:
    Matcher(regexp* program, const char* bol) : _program(program), _bol(bol) {}

    bool tryAt(const char* at) {
        _input = at;
        _stackStart = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
        for (int i = 0; i < kRegexpSubexpressions; ++i) {
            _program->startp[i] = nullptr;
            _program->endp[i] = nullptr;
        }
        if (!match(_program->program + 1, 0))
            return false;
        _program->startp[0] = at;
        _program->endp[0] = _input;
        return true;
    }

    // Once a try has gone too deep the search as a whole gives up: a later
    // start could only report a match that is not the leftmost one.
    bool tooDeep() const { return _tooDeep; }

private:
    bool match(const char* prog, int depth) {
        if (depth > kMaxMatchDepth || stackUsed() > kMaxMatchStackBytes) {
            _tooDeep = true;
            return false;
        }
        const char* scan = prog;
        while (scan) {
            const char* next = nextNode(scan);
            const unsigned char code = op(scan);
            switch (code) {
            case BOL:
                if (_input != _bol)
                    return false;
                break;
            case EOL:
                if (*_input != '\0')
                    return false;
                break;
            case ANY:
                if (*_input == '\0')
                    return false;
                ++_input;
                break;
            case EXACTLY: {
                const char* text = operand(scan);
                const size_t length = std::strlen(text);
                if (std::strncmp(text, _input, length) != 0)
                    return false;
                _input += length;
                break;
            }
            case ANYOF:
                if (*_input == '\0' || !std::strchr(operand(scan), *_input))
                    return false;
                ++_input;
                break;
            case ANYBUT:
                if (*_input == '\0' || std::strchr(operand(scan), *_input))
                    return false;
                ++_input;
                break;
            case NOTHING:
            case BACK:
                break;
            case BRANCH: {
                if (!next || op(next) != BRANCH) {
                    next = operand(scan);
                    break;
                }
                do {
                    const char* save = _input;
                    if (match(operand(scan), depth + 1))
                        return true;
                    _input = save;
                    scan = nextNode(scan);
                } while (scan && op(scan) == BRANCH);
                return false;
            }
            case STAR:
            case PLUS: {
                const char nextChar = next && op(next) == EXACTLY ? *operand(next) : '\0';
                const int minimum = code == STAR ? 0 : 1;
                const char* save = _input;
                long count = repeat(operand(scan));
                if (count < 0)
                    return false;
                while (count >= minimum) {
                    if (nextChar == '\0' || *_input == nextChar)
                        if (match(next, depth + 1))
                            return true;
                    --count;
                    _input = save + count;
                }
                return false;
            }
            case END:
                return true;
            default:
                if (code > OPEN && code < OPEN + kRegexpSubexpressions) {
                    const int n = code - OPEN;
                    const char* save = _input;
                    if (!match(next, depth + 1))
                        return false;
                    if (!_program->startp[n])
                        _program->startp[n] = save;
                    return true;
                }
                if (code > CLOSE && code < CLOSE + kRegexpSubexpressions) {
                    const int n = code - CLOSE;
                    const char* save = _input;
                    if (!match(next, depth + 1))
                        return false;
                    if (!_program->endp[n])
                        _program->endp[n] = save;
                    return true;
                }
                regerror("memory corruption");
                return false;
            }
            scan = next;
        }
        regerror("corrupted pointers");
        return false;
    }

    // How many times the single-character node at p matches in a row.
    long repeat(const char* p) {
        const char* scan = _input;
        const char* text = operand(p);
        long count = 0;
        switch (op(p)) {
        case ANY:
            count = long(std::strlen(scan));
            scan += count;
            break;
        case EXACTLY:
            while (*text == *scan && *scan != '\0') {
                ++count;
                ++scan;
            }
            break;
        case ANYOF:
            while (*scan != '\0' && std::strchr(text, *scan)) {
                ++count;
                ++scan;
            }
            break;
        case ANYBUT:
            while (*scan != '\0' && !std::strchr(text, *scan)) {
                ++count;
                ++scan;
            }
            break;
        default:
            regerror("internal foulup");
            return -1;
        }
        _input = scan;
        return count;
    }

    // The stack grows down from where the try began.
    std::uintptr_t stackUsed() const {
        const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
        return _stackStart > here ? _stackStart - here : 0;
    }

    regexp* _program;
    const char* _bol;
    const char* _input = nullptr;
    std::uintptr_t _stackStart = 0;
    bool _tooDeep = false;
};

} // namespace

void regerror(const char* text) {
    if (gErrorFunction)
        gErrorFunction(text);
}

void set_regerror_func(void (*function)(const char*)) {
    gErrorFunction = function;
}

regexp* regcomp(const char* pattern, kvMemoryPool* pool) {
    if (!pattern) {
        regerror("NULL argument");
        return nullptr;
    }
    long size = 0;
    {
        Compiler sizing(pattern);
        if (!sizing.size(size))
            return nullptr;
    }
    if (size > kMaxProgram) {
        regerror("regexp too big");
        return nullptr;
    }
    auto* r = static_cast<regexp*>(kvCoreHeap::allocate(pool, offsetof(regexp, program) + size_t(size)));
    if (!r) {
        regerror("out of space");
        return nullptr;
    }
    std::memset(r, 0, offsetof(regexp, program) + size_t(size));
    Compiler writer(pattern);
    int flags = 0;
    if (!writer.emit(r->program, flags)) {
        kvCoreHeap::release(r);
        return nullptr;
    }
    const char* scan = r->program + 1;
    const char* second = nextNode(scan);
    if (second && op(second) == END) {
        scan = operand(scan);
        if (op(scan) == EXACTLY)
            r->regstart = *operand(scan);
        else if (op(scan) == BOL)
            r->reganch = 1;
        if (flags & SPSTART) {
            const char* longest = nullptr;
            size_t length = 0;
            for (; scan; scan = nextNode(scan)) {
                if (op(scan) == EXACTLY && std::strlen(operand(scan)) >= length) {
                    longest = operand(scan);
                    length = std::strlen(longest);
                }
            }
            r->regmust = longest;
            r->regmlen = int(length);
        }
    }
    return r;
}

int regexecFrom(regexp* program, const char* subject, const char* start) {
    if (!program || !subject || !start) {
        regerror("NULL parameter");
        return 0;
    }
    if (static_cast<unsigned char>(program->program[0]) != kRegexpMagic) {
        regerror("corrupted program");
        return 0;
    }
    if (program->regmust && !std::strstr(start, program->regmust))
        return 0;
    Matcher matcher(program, subject);
    if (program->reganch)
        return start == subject && matcher.tryAt(start) ? 1 : 0;
    const char* s = start;
    if (program->regstart != '\0') {
        while ((s = std::strchr(s, program->regstart)) != nullptr) {
            if (matcher.tryAt(s))
                return 1;
            if (matcher.tooDeep())
                return 0;
            ++s;
        }
        return 0;
    }
    do {
        if (matcher.tryAt(s))
            return 1;
        if (matcher.tooDeep())
            return 0;
    } while (*s++ != '\0');
    return 0;
}

int regexec(regexp* program, const char* subject) {
    return regexecFrom(program, subject, subject);
}

} // namespace Zuz::Core
