#pragma once

#include <cstdint>

// The MT19937 generator step on a bare state, with the linear-congruential (69069) seeding of the
// original 1998 reference. The generator objects keep the state in their fields.
namespace Zuz::Utils::MersenneTwister {

inline constexpr int N = 624;
inline constexpr int M = 397;

void seed(uint32_t* mt, int& mti, uint32_t s);
// Regenerates the state first when mti >= N.
uint32_t next(uint32_t* mt, int& mti);

} // namespace Zuz::Utils::MersenneTwister
