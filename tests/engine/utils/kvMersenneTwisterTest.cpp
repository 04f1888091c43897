#include "engine/utils/kvMersenneTwister.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

using namespace Zuz::Utils;

namespace {

struct Generator {
    uint32_t mt[MersenneTwister::N];
    int mti = 0;
    explicit Generator(uint32_t s) { MersenneTwister::seed(mt, mti, s); }
    uint32_t operator()() { return MersenneTwister::next(mt, mti); }
};

} // namespace

// Expected words from an independent transcription of the 1998 reference (seeding by 69069).
TEST(MersenneTwister, ReproducesTheReferenceSequences) {
    const struct {
        uint32_t seed;
        uint32_t first[4];
        uint32_t at623, at624, at1299;
    } table[] = {
        {5150, {0xcdb83dd3, 0xd10604d7, 0xf11df354, 0xcd1139a9}, 0x1bca2800, 0xafb44022, 0x6ff4e381},
        {4357, {0xaae64ac3, 0x5e7c47da, 0xb98e8121, 0xb010f327}, 0x23219742, 0x3e44719d, 0x4d76db12},
        {0, {0x1c75c7c9, 0xda9649c5, 0x84e243e5, 0xa75c2a2f}, 0x35a2b6df, 0x50c6b262, 0x8d6c7678},
        {1, {0xd3f6b9e5, 0xef284157, 0x0d3639c7, 0x22f28abf}, 0x9679c2d7, 0x8e1531aa, 0x060cb54b},
        {0xffffffff, {0x4ad3d4d0, 0x4c02dc33, 0x7834ab35, 0x9c6ad9c2}, 0xb0b13fd5, 0xf961e58d, 0x9f40a170},
    };
    for (const auto& c : table) {
        Generator g(c.seed);
        EXPECT_EQ(g.mti, MersenneTwister::N);
        uint32_t out[1300];
        for (uint32_t& o : out)
            o = g();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(out[i], c.first[i]) << "seed " << c.seed << " output " << i;
        EXPECT_EQ(out[623], c.at623) << "seed " << c.seed;
        EXPECT_EQ(out[624], c.at624) << "seed " << c.seed; // the state was regenerated before this one
        EXPECT_EQ(out[1299], c.at1299) << "seed " << c.seed;
    }
}

// The generation step is the standard MT19937 one: the standard engine started from our seeded state
// produces the same words. Its own seeding differs.
TEST(MersenneTwister, GenerationMatchesTheStandardEngineFromTheSameState) {
    Generator g(5150);
    std::stringstream state;
    for (uint32_t w : g.mt)
        state << w << ' ';
    state << MersenneTwister::N;
    std::mt19937 reference;
    state >> reference;
    ASSERT_FALSE(state.fail());
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(g(), reference()) << "output " << i;

    std::mt19937 seededTheModernWay(5150);
    Generator ours(5150);
    EXPECT_NE(ours(), seededTheModernWay());
}

TEST(MersenneTwister, OutOfRangeIndexRegenerates) {
    Generator a(7), b(7);
    b.mti = -5;
    EXPECT_EQ(a(), b());
}
