# Build helpers shared by every folder.
#
#   zz_library([DEPS ...] [PUBLIC_DEPS ...] [SOURCES ...])
#       One static library per folder, named after its path (engine/core/io
#       -> engine_core_io). Without SOURCES every *.cpp of the folder is used;
#       a folder without any is a header-only (interface) library.
#   zz_executable(NAME <name> SOURCES ... [DEPS ...])
#   zz_test(NAME <name> [LABELS ...] SOURCES ... [DEPS ...] [SANITIZE] [SERIAL] [TIMEOUT s])
#       GoogleTest binary linked with tests/support; every test runs in its own process. Its tests are
#       labelled with their area (the folder: card, link, race, ..., engine, tables, tools, sim) and
#       the LABELS given (old subN numbers are dropped). SANITIZE also
#       builds it in the sanitizer and fuzz builds (target zz_sanitize_tests, label sanitize), the
#       only suites those builds hold; SERIAL runs its tests alone.
#   zz_fuzz(NAME <name> SOURCES ... [DEPS ...] [SECONDS n])
#       libFuzzer target, built only with -DZZ_FUZZ=ON under clang; CI runs it
#       for a bounded time.
#   zz_bench(NAME <name> SOURCES ... [DEPS ...])
#   zz_add_subdirs(): adds every direct sub-folder that has a CMakeLists.txt.

include_guard(GLOBAL)
include(GoogleTest)
find_package(Threads REQUIRED)

# The Python interpreter, found once for every generator script and test: the program behind the
# first python3 on PATH (a version manager's shim there costs half a second a start). Tests read the
# path from the build tree's cache (zz::test::python3()).
if(NOT ZZ_PYTHON3)
  find_program(ZZ_PYTHON3_ON_PATH python3 REQUIRED)
  execute_process(COMMAND ${ZZ_PYTHON3_ON_PATH} -c "import sys; print(sys.executable)"
    OUTPUT_VARIABLE zz_python3 OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE zz_python3_status)
  if(NOT zz_python3_status EQUAL 0 OR NOT EXISTS "${zz_python3}")
    set(zz_python3 ${ZZ_PYTHON3_ON_PATH})
  endif()
  set(ZZ_PYTHON3 ${zz_python3} CACHE FILEPATH "The Python interpreter of the build and the tests")
endif()
set(Python3_EXECUTABLE ${ZZ_PYTHON3})
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(ZZ_WARNINGS -Wall -Wextra -Woverloaded-virtual -Wshadow)
if(ZZ_WERROR)
  list(APPEND ZZ_WARNINGS -Werror)
endif()
set(ZZ_COMMON_FLAGS -ffp-contract=off -fno-fast-math)

# Debug information: the build type's level unless ZZ_DEBUG_INFO names one (1 keeps function names
# and line tables, enough for every stack a sanitizer or a crash prints). The sanitizer and fuzz
# builds default to 1: full information there made a CI run's three build folders outgrow the disk.
set(ZZ_DEBUG_INFO "" CACHE STRING "Debug-information level for every target (empty: the build type's)")
if(ZZ_DEBUG_INFO STREQUAL "" AND (ZZ_SANITIZE OR ZZ_FUZZ))
  set(ZZ_DEBUG_INFO 1)
endif()
if(NOT ZZ_DEBUG_INFO STREQUAL "")
  add_compile_options(-g${ZZ_DEBUG_INFO})
endif()

# The LLVM linker when the compiler can use it: a build links some hundred test programs against
# the same static libraries, and it links them in about half the time. It resolves symbols whatever
# the order of the libraries, so tools/check-layers.py --build holds the libraries' calls to their
# declared layers instead.
option(ZZ_USE_LLD "Link with the LLVM linker (lld) when the compiler accepts it" ON)
if(ZZ_USE_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" ZZ_HAVE_LLD)
  if(ZZ_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

if(ZZ_SANITIZE OR ZZ_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(ZZ_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

add_custom_target(zz_sanitize_tests)
add_custom_target(zz_fuzz_targets)

# One precompiled header for every test program: GoogleTest, the standard headers most tests use and
# tests/support/TestPaths.h (which every test is given anyway). It is built once, by zz_test_pch, and
# reused by all tests, which share its compile flags (their own definitions come on top and must not
# be used by the headers in it). Only system headers and one header of ours, named through the include
# path, go in, so the generated header reads the same in every checkout and the compiler cache keeps
# hitting from any folder. With -DZZ_PCH=OFF each test includes only what it names (plus TestPaths.h):
# a build with it checks that no test relies on the header for an include of its own.
option(ZZ_PCH "Compile the test programs with one precompiled header" ON)
set(ZZ_TEST_PCH_HEADERS
  <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <filesystem>
  <fstream> <functional> <map> <memory> <mutex> <optional> <random> <set> <sstream> <string>
  <string_view> <thread> <unordered_map> <utility> <vector> <gtest/gtest.h> <tests/support/TestPaths.h>)
# CMake gives gcc -Winvalid-pch, so with -Werror a header gcc cannot use fails the build instead of
# silently compiling everything again; clang refuses such a header on its own.
set(ZZ_PCH_FLAGS "")
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # Without it clang records the headers' times in the header it builds: made again from unchanged
  # files it would differ, and every test compiled with it would miss the compiler cache.
  set(ZZ_PCH_FLAGS "SHELL:-Xclang -fno-pch-timestamp")
  # The gcc spelling, which clang's driver accepts too (-include finds the .pch beside the header):
  # the compiler cache knows -include and makes its path relative to the checkout, whereas the paths
  # CMake passes through -Xclang stay absolute, and every checkout folder would then miss the cache.
  set(CMAKE_CXX_COMPILE_OPTIONS_USE_PCH -include <PCH_HEADER>)
  # The header itself is made with the compiler's own -include, not the driver's: the driver's
  # would load the .pch about to be replaced, which clang refuses once a header in it or a flag has
  # changed (the build then stops until the file is deleted by hand).
  set(CMAKE_CXX_COMPILE_OPTIONS_CREATE_PCH -x c++-header -Xclang -include -Xclang <PCH_HEADER>)
endif()

# Test sources gcc compiles without the precompiled header. gcc 12 optimises a unit that uses one a
# little differently, and in these its -Warray-bounds then reports false positives inside libstdc++'s
# string concatenation (std::string + "...") that the same code compiled from the plain headers does
# not get. A test that fails so with the header and builds with -DZZ_PCH=OFF belongs here.
set(ZZ_PCH_SKIP_SOURCES
  tests/engine/core/diag/RegularExpressionTest.cpp
  tests/engine/core/sys/ReportTest.cpp
  tests/main/card/device/CardDeviceTest.cpp
  tests/main/race/control/ConfigLoaderTest.cpp
  tests/tools/carrow/CarRowTest.cpp
  tests/tools/racerun/RaceRunTest.cpp
)

function(zz_test_pch_target)
  if(NOT ZZ_PCH OR TARGET zz_test_pch)
    return()
  endif()
  find_package(GTest REQUIRED)
  set(stub ${PROJECT_BINARY_DIR}/zz_test_pch.cpp)
  if(NOT EXISTS ${stub})
    file(WRITE ${stub} "// Builds the precompiled header the test programs share.\n")
  endif()
  add_library(zz_test_pch OBJECT ${stub})
  zz_target_defaults(zz_test_pch)
  target_compile_options(zz_test_pch PRIVATE ${ZZ_PCH_FLAGS})
  target_link_libraries(zz_test_pch PRIVATE GTest::gtest)
  target_precompile_headers(zz_test_pch PRIVATE ${ZZ_TEST_PCH_HEADERS})
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # Made without the compiler cache: the cache does not see the headers the compiler's own
    # -include brings in, and would hand back a header made from an older TestPaths.h.
    set_target_properties(zz_test_pch PROPERTIES CXX_COMPILER_LAUNCHER "")
  endif()
endfunction()

function(zz_target_defaults target)
  target_compile_options(${target} PRIVATE ${ZZ_WARNINGS} ${ZZ_COMMON_FLAGS})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
endfunction()

function(zz_path_name out)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" name "${rel}")
  set(${out} ${name} PARENT_SCOPE)
endfunction()

function(zz_library)
  cmake_parse_arguments(A "" "NAME" "SOURCES;DEPS;PUBLIC_DEPS" ${ARGN})
  if(A_NAME)
    set(name ${A_NAME})
  else()
    zz_path_name(name)
  endif()
  if(NOT A_SOURCES)
    file(GLOB A_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  endif()
  if(NOT A_SOURCES)
    # A folder of headers only: an interface library carries its include folders and dependencies.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
    target_link_libraries(${name} INTERFACE ${A_PUBLIC_DEPS} ${A_DEPS})
    set(ZZ_LAST_LIBRARY ${name} PARENT_SCOPE)
    return()
  endif()
  add_library(${name} STATIC ${A_SOURCES})
  zz_target_defaults(${name})
  target_link_libraries(${name} PUBLIC ${A_PUBLIC_DEPS} ${A_DEPS})
  set(ZZ_LAST_LIBRARY ${name} PARENT_SCOPE)
endfunction()

function(zz_executable)
  cmake_parse_arguments(A "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_executable(${A_NAME} ${A_SOURCES})
  zz_target_defaults(${A_NAME})
  target_link_libraries(${A_NAME} PRIVATE ${A_DEPS})
endfunction()

# Fixture sources that many test programs list: each is compiled once, into an object library that
# every program listing the source links instead (all of its objects go in, so the classes a fixture
# registers at start-up stay). A program keeps naming the source as before. Each entry: the source,
# then the library its code calls.
set(ZZ_SHARED_TEST_SOURCES
  tests/engine/core/object/EngineFixture.cpp engine_core
  tests/engine/core/kvb/KvbSupport.cpp engine_core
  tests/engine/core/kvb/KvbTestClasses.cpp engine_core
  tests/engine/gfx/support/GfxFixture.cpp engine_agle
  tests/engine/gfx/support/RecordingContext.cpp engine_agle
  tests/engine/agle/AgleFixture.cpp engine_agle
  tests/main/render/RenderFixture.cpp main_render
  tests/engine/sg/DrawSanitizerOptions.cpp ""
)

# Splits SOURCES into the program's own sources and the shared fixture libraries to link instead.
function(zz_split_shared_sources own_out shared_out)
  set(own "")
  set(shared "")
  foreach(source IN LISTS ARGN)
    get_filename_component(absolute ${source} ABSOLUTE)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${absolute})
    list(FIND ZZ_SHARED_TEST_SOURCES ${relative} at)
    if(at LESS 0)
      list(APPEND own ${source})
      continue()
    endif()
    get_filename_component(stem ${relative} NAME_WE)
    set(library zz_fixture_${stem})
    if(NOT TARGET ${library})
      math(EXPR dep_at "${at} + 1")
      list(GET ZZ_SHARED_TEST_SOURCES ${dep_at} dep)
      find_package(GTest REQUIRED)
      add_library(${library} OBJECT EXCLUDE_FROM_ALL ${absolute})
      zz_target_defaults(${library})
      target_compile_options(${library} PRIVATE -include ${PROJECT_SOURCE_DIR}/tests/support/TestPaths.h)
      target_link_libraries(${library} PUBLIC ${dep} test_support GTest::gtest GTest::gmock)
    endif()
    list(APPEND shared ${library})
  endforeach()
  set(${own_out} ${own} PARENT_SCOPE)
  set(${shared_out} ${shared} PARENT_SCOPE)
endfunction()

# The area label of a test defined in the current folder: its module under tests/main (card, link,
# race, audio, ...), or engine, tables, tools or sim for the other trees (tests/README.md lists them).
function(zz_test_area out)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" ";" parts "${rel}")
  list(GET parts 0 top)
  set(area ${top})
  if(top STREQUAL "main")
    list(LENGTH parts n)
    if(n GREATER 1)
      list(GET parts 1 area)
    endif()
  elseif(top STREQUAL "support")
    set(area tools)
  elseif(top MATCHES "^\\.\\.")
    set(area other)
  endif()
  set(${out} ${area} PARENT_SCOPE)
endfunction()

function(zz_test)
  cmake_parse_arguments(A "SANITIZE;SERIAL" "NAME;TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  # The sanitizer build (ZZ_SANITIZE) and the fuzz build (ZZ_FUZZ, which sanitizes too) hold only
  # the suites marked SANITIZE; CI runs them from its one fuzz build.
  if((ZZ_SANITIZE OR ZZ_FUZZ) AND NOT A_SANITIZE)
    return()
  endif()
  find_package(GTest REQUIRED)
  zz_split_shared_sources(A_SOURCES shared ${A_SOURCES})
  add_executable(${A_NAME} ${A_SOURCES})
  zz_target_defaults(${A_NAME})
  target_link_libraries(${A_NAME} PRIVATE ${shared} ${A_DEPS} test_support GTest::gtest GTest::gtest_main
    GTest::gmock)
  # The tests' folders are found at run time (no absolute path on the command line, so the compiler
  # cache hits from any checkout folder). The precompiled header holds TestPaths.h when it is on.
  set(paths_header ${PROJECT_SOURCE_DIR}/tests/support/TestPaths.h)
  if(ZZ_PCH)
    target_compile_options(${A_NAME} PRIVATE ${ZZ_PCH_FLAGS})
    target_precompile_headers(${A_NAME} REUSE_FROM zz_test_pch)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      foreach(source IN LISTS A_SOURCES)
        get_filename_component(source ${source} ABSOLUTE)
        file(RELATIVE_PATH source ${PROJECT_SOURCE_DIR} ${source})
        if(source IN_LIST ZZ_PCH_SKIP_SOURCES)
          set_source_files_properties(${PROJECT_SOURCE_DIR}/${source} TARGET_DIRECTORY ${A_NAME}
            PROPERTIES SKIP_PRECOMPILE_HEADERS ON COMPILE_OPTIONS "-include;${paths_header}")
        endif()
      endforeach()
    endif()
  else()
    target_compile_options(${A_NAME} PRIVATE -include ${paths_header})
  endif()
  zz_test_area(area)
  set(labels ${area})
  foreach(label IN LISTS A_LABELS)
    # Old planning numbers (subN) are dropped: the area label says where a test belongs.
    if(NOT label MATCHES "^sub[0-9]*$" AND NOT label IN_LIST labels)
      list(APPEND labels ${label})
    endif()
  endforeach()
  if(A_SANITIZE)
    list(APPEND labels sanitize)
    add_dependencies(zz_sanitize_tests ${A_NAME})
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  gtest_discover_tests(${A_NAME}
    PROPERTIES TIMEOUT ${A_TIMEOUT}
    DISCOVERY_TIMEOUT 60)
  # gtest_discover_tests cannot pass a list of labels through its PROPERTIES,
  # so the labels are set by a script CTest reads after the discovered tests.
  set(label_script ${CMAKE_CURRENT_BINARY_DIR}/${A_NAME}_labels.cmake)
  # SERIAL: tests that keep real time against a simulated device run alone,
  # so a loaded machine does not starve their timers.
  set(serial "")
  if(A_SERIAL)
    set(serial " RUN_SERIAL TRUE")
  endif()
  file(WRITE ${label_script}
    "foreach(t IN LISTS ${A_NAME}_TESTS)\n"
    "  set_tests_properties(\"\${t}\" PROPERTIES LABELS \"${labels}\"${serial})\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${label_script})
endfunction()

# Fuzz runs start from seed inputs inside each format: the files of tests/fuzz-seeds/<name>/ (small,
# kept in the repository) and those tests/fuzz-seeds/make_seeds.py writes at build time with our own
# writers and standard tools. New inputs the fuzzer finds go to the build folder's <name>.corpus.
# -DZZ_FUZZ_SECONDS=n runs every target n seconds instead of its own bound (a longer run on demand).
set(ZZ_FUZZ_SECONDS "" CACHE STRING "Seconds of every fuzz run (empty: each target's own bound)")
function(zz_fuzz)
  cmake_parse_arguments(A "" "NAME;SECONDS" "SOURCES;DEPS" ${ARGN})
  if(NOT ZZ_FUZZ)
    return()
  endif()
  if(NOT A_SECONDS)
    set(A_SECONDS 20)
  endif()
  if(NOT ZZ_FUZZ_SECONDS STREQUAL "")
    set(A_SECONDS ${ZZ_FUZZ_SECONDS})
  endif()
  add_executable(${A_NAME} ${A_SOURCES})
  zz_target_defaults(${A_NAME})
  target_link_libraries(${A_NAME} PRIVATE ${A_DEPS})
  target_link_options(${A_NAME} PRIVATE -fsanitize=fuzzer)
  add_dependencies(zz_fuzz_targets ${A_NAME})
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${A_NAME}.corpus)
  file(MAKE_DIRECTORY ${corpus})
  set(seed_dirs "")
  set(kept ${PROJECT_SOURCE_DIR}/tests/fuzz-seeds/${A_NAME})
  if(IS_DIRECTORY ${kept})
    list(APPEND seed_dirs ${kept})
  endif()
  set(made ${CMAKE_CURRENT_BINARY_DIR}/${A_NAME}.seeds)
  set(script ${PROJECT_SOURCE_DIR}/tests/fuzz-seeds/make_seeds.py)
  add_custom_command(OUTPUT ${made}.stamp
    COMMAND ${CMAKE_COMMAND} -E make_directory ${made}
    COMMAND ${ZZ_PYTHON3} ${script} ${A_NAME} ${made}
    COMMAND ${CMAKE_COMMAND} -E touch ${made}.stamp
    DEPENDS ${script} ${PROJECT_SOURCE_DIR}/tests/engine/core/kvb/kvb_check.py
    COMMENT "Seed inputs of ${A_NAME}")
  add_custom_target(${A_NAME}_seeds DEPENDS ${made}.stamp)
  add_dependencies(${A_NAME} ${A_NAME}_seeds)
  list(APPEND seed_dirs ${made})
  add_test(NAME ${A_NAME}
    COMMAND ${A_NAME} -max_total_time=${A_SECONDS} -rss_limit_mb=2048 -timeout=10 ${corpus} ${seed_dirs})
  set_tests_properties(${A_NAME} PROPERTIES LABELS fuzz TIMEOUT 600)
  if(A_SECONDS GREATER 500)
    math(EXPR limit "${A_SECONDS} + 300")
    set_tests_properties(${A_NAME} PROPERTIES TIMEOUT ${limit})
  endif()
endfunction()

function(zz_bench)
  cmake_parse_arguments(A "" "NAME" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  zz_split_shared_sources(A_SOURCES shared ${A_SOURCES})
  add_executable(${A_NAME} ${A_SOURCES})
  zz_target_defaults(${A_NAME})
  target_link_libraries(${A_NAME} PRIVATE ${shared} ${A_DEPS} benchmark::benchmark benchmark::benchmark_main)
  # A smoke run in the test suite (label bench): every benchmark once, for the least time, so one that
  # no longer sets up or crashes shows; no figure is judged.
  if(ZZ_TESTS AND NOT (ZZ_SANITIZE OR ZZ_FUZZ))
    add_test(NAME ${A_NAME}_smoke
      COMMAND ${A_NAME} --benchmark_min_time=0.001 --benchmark_repetitions=1
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
    set_tests_properties(${A_NAME}_smoke PROPERTIES LABELS bench TIMEOUT 300)
  endif()
endfunction()

function(zz_add_subdirs)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
