#pragma once
#include "tests/support/engine/RunningEngine.h" // IWYU pragma: export
using RunningEngine = zz::test::RunningEngine;
