#pragma once
// A random integer between two bounds (both included) from an MT19937
// generator that each instance seeds with the nanoseconds elapsed since the
// program started. Make a fresh instance for each random choice.
//
// Tests inject seeds: either per instance (the three-argument constructor) or
// for every instance made while a seed source is set (setSeedSource).
#include <cstdint>
#include <random>

class clRandom {
public:
    clRandom(int min, int max);
    clRandom(int min, int max, std::uint32_t seed);

    // The next value: min when min >= max, else one MT19937 output mapped into [min, max].
    int draw();

    // The seed an instance made now would take.
    static std::uint32_t clockSeed();

    // Where new instances take their seeds from; null restores the clock.
    using tdSeedSource = std::uint32_t (*)();
    static void setSeedSource(tdSeedSource source);

    // Wall-clock seconds since the epoch at program start.
    static const double timer_;

    // The factor f of a span of n values (n = 2 .. 2^31): a draw is min + (u / f) mod n.
    static std::uint32_t factor(std::uint32_t n);

private:
    void seed(std::uint32_t s);

    struct stBounds {
        int min;
        int max;
    };
    struct stGenerator {
        std::mt19937 engine;
        stBounds bounds;
    };

    bool fixed_;
    int min_;
    std::mt19937 engine_;
    stBounds distribution_;
    stGenerator generator_;
};
