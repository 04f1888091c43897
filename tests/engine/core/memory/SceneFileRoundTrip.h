#pragma once
#include "tests/support/engine/SceneFiles.h" // IWYU pragma: export
using zz::test::writeAndReadBack;
