#pragma once

// A small regular-expression compiler and backtracking matcher. Patterns
// compile into a byte program in one block from an engine pool.

namespace Zuz::Core {

class kvMemoryPool;

constexpr int kRegexpSubexpressions = 10;
constexpr unsigned char kRegexpMagic = 0x9C;

struct regexp {
    const char* startp[kRegexpSubexpressions];
    const char* endp[kRegexpSubexpressions];
    char regstart;
    char reganch;
    const char* regmust;
    int regmlen;
    char program[1];
};

// Null on error (reported through the error function). The block comes from
// pool and goes back to it through kvCoreHeap::release.
regexp* regcomp(const char* pattern, kvMemoryPool* pool);
// 1 for a match anywhere in subject, 0 otherwise.
int regexec(regexp* program, const char* subject);
// The same, trying positions from start on while "^" still means the
// beginning of subject.
int regexecFrom(regexp* program, const char* subject, const char* start);
void regerror(const char* text);
void set_regerror_func(void (*function)(const char*));

} // namespace Zuz::Core
