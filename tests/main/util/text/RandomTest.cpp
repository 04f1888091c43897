#include "main/util/text/clRandom.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace {

std::uint32_t fixedSeed() {
    return 4242;
}

} // namespace

TEST(clRandom, FixedBounds) {
    clRandom a(5, 5);
    clRandom b(7, 3);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(a.draw(), 5);
        EXPECT_EQ(b.draw(), 7);
    }
}

TEST(clRandom, Factors) {
    EXPECT_EQ(clRandom::factor(2), 1u << 30);
    EXPECT_EQ(clRandom::factor(3), 1u << 24);
    EXPECT_EQ(clRandom::factor(6), 1u << 22);
    EXPECT_EQ(clRandom::factor(100), 1u << 14);
    EXPECT_EQ(clRandom::factor(256), 1u << 23);
    EXPECT_EQ(clRandom::factor(1000), 1u << 8);
    EXPECT_EQ(clRandom::factor(1000000), 2u);
    EXPECT_EQ(clRandom::factor(0x7FFFFFFFu), 2u);
    EXPECT_EQ(clRandom::factor(0x80000000u), 1u);
}

TEST(clRandom, SameSeedSameSequenceStandardMt19937) {
    clRandom a(0, 255, 99);
    clRandom b(0, 255, 99);
    std::mt19937 ref(99);
    for (int i = 0; i < 100; ++i) {
        const int va = a.draw();
        EXPECT_EQ(va, b.draw());
        const std::uint32_t u = ref();
        EXPECT_EQ(va, static_cast<int>((u >> 23) & 0xFF)); // bits 23 to 30
    }
}

TEST(clRandom, TwoValuesUseBit30) {
    clRandom r(10, 11, 7);
    std::mt19937 ref(7);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(r.draw(), 10 + static_cast<int>((ref() >> 30) & 1u));
}

TEST(clRandom, SixValuesDistribution) {
    // Over the 1024 values of the top ten bits: results 0..3 come up 171 times, 4 and 5 170 times.
    int counts[6] = {};
    const std::uint32_t f = clRandom::factor(6);
    for (std::uint32_t top = 0; top < 1024; ++top) {
        const std::uint32_t u = top << 22;
        ++counts[(u / f) % 6];
    }
    EXPECT_EQ(counts[0], 171);
    EXPECT_EQ(counts[3], 171);
    EXPECT_EQ(counts[4], 170);
    EXPECT_EQ(counts[5], 170);
}

TEST(clRandom, WidestSpan) {
    clRandom r(1, 0x7FFFFFFF, 3);
    std::mt19937 ref(3);
    for (int i = 0; i < 1000; ++i) {
        const int v = r.draw();
        EXPECT_GE(v, 1);
        EXPECT_EQ(v, 1 + static_cast<int>((ref() / 2) % 0x7FFFFFFFu));
    }
}

TEST(clRandom, NegativeBoundsAndFullSpan) {
    clRandom r(-3, 3, 11);
    std::set<int> seen;
    for (int i = 0; i < 500; ++i) {
        const int v = r.draw();
        EXPECT_GE(v, -3);
        EXPECT_LE(v, 3);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 7u);
    clRandom full(INT32_MIN, INT32_MAX, 5);
    std::mt19937 ref(5);
    EXPECT_EQ(full.draw(), static_cast<int>(static_cast<std::uint32_t>(INT32_MIN) + ref()));
}

TEST(clRandom, InjectedSeedSource) {
    clRandom::setSeedSource(fixedSeed);
    clRandom a(0, 1000);
    clRandom b(0, 1000);
    clRandom::setSeedSource(nullptr);
    clRandom c(0, 1000, 4242);
    for (int i = 0; i < 20; ++i) {
        const int v = a.draw();
        EXPECT_EQ(v, b.draw());
        EXPECT_EQ(v, c.draw());
    }
}

TEST(clRandom, ClockSeedsDiffer) {
    EXPECT_GT(clRandom::timer_, 1.0e9);
    std::set<std::uint32_t> seeds;
    for (int i = 0; i < 20; ++i)
        seeds.insert(clRandom::clockSeed());
    EXPECT_GT(seeds.size(), 1u);
}
