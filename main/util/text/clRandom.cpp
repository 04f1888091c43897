#include "main/util/text/clRandom.h"

#include <atomic>
#include <ctime>

namespace {

double wallClockNow() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

std::atomic<clRandom::tdSeedSource> g_seedSource{nullptr};

} // namespace

const double clRandom::timer_ = wallClockNow();

void clRandom::setSeedSource(tdSeedSource source) {
    g_seedSource.store(source);
}

std::uint32_t clRandom::clockSeed() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    // In extended precision, so the count keeps single nanoseconds.
    const long double now =
        static_cast<long double>(ts.tv_sec) + static_cast<long double>(ts.tv_nsec) * 1e-9L;
    const long double elapsed = (now - static_cast<long double>(timer_)) * 1e9L;
    const std::int64_t count = static_cast<std::int64_t>(elapsed);
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(count));
}

clRandom::clRandom(int min, int max) : clRandom(min, max, 0) {
    const tdSeedSource source = g_seedSource.load();
    seed(source ? source() : clockSeed());
}

clRandom::clRandom(int min, int max, std::uint32_t s)
    : fixed_(min >= max), min_(min), distribution_{min, max}, generator_{engine_, distribution_} {
    seed(s);
}

void clRandom::seed(std::uint32_t s) {
    engine_.seed(s);
    generator_ = stGenerator{engine_, distribution_};
}

std::uint32_t clRandom::factor(std::uint32_t n) {
    std::uint32_t base = 1u << 31;
    std::uint32_t f = 2;
    if (base % n == 0)
        return base / n;
    while ((base / n) / 32 >= n) {
        base /= 2;
        f *= 2;
    }
    return f;
}

int clRandom::draw() {
    if (fixed_)
        return min_;
    const std::uint32_t n = static_cast<std::uint32_t>(generator_.bounds.max) -
                            static_cast<std::uint32_t>(generator_.bounds.min) + 1u;
    const std::uint32_t u = static_cast<std::uint32_t>(generator_.engine());
    std::uint32_t offset;
    if (n == 0) // the full 32-bit span: every output is a value
        offset = u;
    else
        offset = (u / factor(n)) % n;
    return static_cast<int>(static_cast<std::uint32_t>(generator_.bounds.min) + offset);
}
