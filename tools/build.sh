#!/usr/bin/env bash
# Configures and builds the project into build/ (or $BUILD_DIR). The run command and the test command
# both build through here with the same flags, so running one after the other builds once and both
# share the compiler cache: every compiler warning is an error (as in CI), and debug information is
# line tables only (the build folders of a CI run must fit on the machine's disk).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} \
  -DZZ_WERROR=ON -DZZ_DEBUG_INFO=1 "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
