#pragma once

// Where a test finds the source tree, the build tree and its own folder. They are found at run time
// from the test program's place (the build tree holds CMakeCache.txt, which names the source tree), so
// no absolute path is compiled into a test and the compiler cache serves a checkout in any folder.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace zz::test {

// The folder of the running test program.
inline const std::string& programDir() {
    static const std::string dir = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    return dir;
}

// The build tree: the nearest folder above the program that holds CMakeCache.txt.
inline const std::string& binaryDir() {
    static const std::string dir = [] {
        for (std::filesystem::path p = programDir(); !p.empty(); p = p.parent_path()) {
            if (std::filesystem::exists(p / "CMakeCache.txt"))
                return p.string();
            if (p == p.parent_path())
                break;
        }
        std::fprintf(stderr, "no CMakeCache.txt above %s\n", programDir().c_str());
        std::abort();
    }();
    return dir;
}

// The source tree the build tree was configured from.
inline const std::string& sourceDir() {
    static const std::string dir = [] {
        std::ifstream cache(binaryDir() + "/CMakeCache.txt");
        const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
        for (std::string line; std::getline(cache, line);) {
            if (line.compare(0, key.size(), key) == 0)
                return line.substr(key.size());
        }
        std::fprintf(stderr, "%s/CMakeCache.txt names no source tree\n", binaryDir().c_str());
        std::abort();
    }();
    return dir;
}

} // namespace zz::test

// Older spellings kept for the tests that use them.
#define ZZ_SOURCE_DIR (::zz::test::sourceDir().c_str())
#define ZZ_BINARY_DIR (::zz::test::binaryDir().c_str())
