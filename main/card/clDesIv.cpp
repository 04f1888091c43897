#include "main/card/clDesIv.h"

#include <algorithm>
#include <random>
#include <time.h>

namespace {
// Start of the program on the real-time clock, in seconds.
double startSeconds() {
    static const double start = [] {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
    }();
    return start;
}
const double kStartAtLoad = startSeconds();
} // namespace

bool clDesIv::empty() const {
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

void clDesIv::setRandom(std::uint32_t seed) {
    std::mt19937 gen(seed);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>((gen() >> 23) & 0xFF);
    if (empty())
        bytes[0] = 1;
}

void clDesIv::setRandom() {
    (void)kStartAtLoad;
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    const double now = static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
    const auto elapsed = static_cast<long long>((now - startSeconds()) * 1e9);
    setRandom(static_cast<std::uint32_t>(elapsed));
}
