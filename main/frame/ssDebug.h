#pragma once
#include <cstdint>

// Raises SIGUSR1 so that a debugger stops here; returns 1.
int raiseAssertion();

// Hooks around code whose engine objects are to be counted; they count nothing
// in the shipped program.
namespace ssDebug {

struct stCheckKelvaneObjects {
    std::uint32_t m_begin;
    std::uint32_t m_end;
};

void InitCheckKelvaneObjects();
void beginCheckKelvaneObjects(const char* label);
void endCheckKelvaneObjects();

} // namespace ssDebug
