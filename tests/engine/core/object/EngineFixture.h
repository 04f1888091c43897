#pragma once

#include "tests/support/engine/RunningEngine.h"

#include <string>

// Starts the engine for one test and checks on the way out that every
// object and block it made has gone.
class EngineTest : public zz::test::RunningEngine {};

// Standard output of fn, with every hexadecimal address replaced by "0x@".
std::string capturePrinted(void (*fn)(void*), void* data);
std::string maskAddresses(const std::string& text);
