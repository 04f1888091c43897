#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test:
#   1. the whole build and its GoogleTest suites through CTest;
#   2. one clang build under AddressSanitizer/UBSan: the suites marked for it run again there, and
#      each fuzz target runs for a bounded time under libFuzzer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
bash "$root/tools/install-deps.sh"

# Includes follow the libraries' declared layers (no include climbs a layer or closes a cycle).
python3 "$root/tools/check-layers.py"
# Every C++ file follows .clang-format.
bash "$root/tools/check-format.sh"

build=${BUILD_DIR:-$root/build}
# The same build as the run command's (tools/build.sh holds the flags).
bash "$root/tools/build.sh"
# The built libraries call only into the libraries they depend on (none links by luck of the order).
python3 "$root/tools/check-layers.py" --build "$build"
(cd "$build" && ctest --output-on-failure -j"$jobs" --timeout 600)

if [ "${ZZ_SKIP_EXTRA:-0}" != 1 ]; then
  # The fuzz build sanitizes every library and holds the suites marked for the sanitizer run as
  # well (linked without the fuzzer's runtime), so the engine is compiled once for both.
  san=$build-sanitize
  CC=clang CXX=clang++ cmake -S "$root" -B "$san" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZZ_FUZZ=ON -DZZ_WERROR=ON >/dev/null
  cmake --build "$san" -j"$jobs" --target zz_sanitize_tests zz_fuzz_targets
  (cd "$san" && ctest --output-on-failure -j"$jobs" -L sanitize --no-tests=ignore)
  (cd "$san" && ctest --output-on-failure -j"$jobs" -L fuzz --no-tests=ignore)
fi
