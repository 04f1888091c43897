#pragma once

// Files the content tool makes together: their paths under the data folder's parent (as
// the game names them, "data/...") and how to make them at given places.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace nsContent {

struct stOutput {
    std::vector<std::string> paths;                                  // "data/...", made together
    std::function<bool(const std::vector<std::string>& files)> make; // writes them at `files`
    // Whether a file already there is one this tool made (unset: any file is); a file made
    // by another tool under the same name is made again.
    std::function<bool(const std::string& file)> isOurs = {};

    // One file.
    static stOutput one(std::string path, std::function<bool(const std::string& file)> make) {
        return {{std::move(path)},
                [make = std::move(make)](const std::vector<std::string>& f) { return make(f[0]); }};
    }
};

using OutputList = std::vector<stOutput>;

// A small deterministic hash, for the choices that only have to look varied.
inline std::uint32_t mixHash(std::uint32_t a, std::uint32_t b = 0, std::uint32_t c = 0) {
    std::uint64_t x = (std::uint64_t(a) << 32 | b) ^ (std::uint64_t(c) * 0x9E3779B97F4A7C15ull);
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 31;
    return static_cast<std::uint32_t>(x);
}

// A value in [0, 1) from a hash.
inline float unitHash(std::uint32_t h) {
    return static_cast<float>(h >> 8) / 16777216.0f;
}

} // namespace nsContent
