#include "engine/utils/kvMersenneTwister.h"

namespace Zuz::Utils::MersenneTwister {

namespace {
constexpr uint32_t matrixA = 0x9908B0DFu;
constexpr uint32_t upperMask = 0x80000000u;
constexpr uint32_t lowerMask = 0x7FFFFFFFu;

void regenerate(uint32_t* mt) {
    for (int k = 0; k < N; ++k) {
        const uint32_t y = (mt[k] & upperMask) | (mt[(k + 1) % N] & lowerMask);
        mt[k] = mt[(k + M) % N] ^ (y >> 1) ^ ((y & 1) ? matrixA : 0u);
    }
}
} // namespace

void seed(uint32_t* mt, int& mti, uint32_t s) {
    for (int i = 0; i < N; ++i) {
        mt[i] = s & 0xFFFF0000u;
        s = 69069u * s + 1u;
        mt[i] |= (s & 0xFFFF0000u) >> 16;
        s = 69069u * s + 1u;
    }
    mti = N;
}

uint32_t next(uint32_t* mt, int& mti) {
    // A state index read from outside may be anything; anything out of range regenerates.
    if (mti >= N || mti < 0) {
        regenerate(mt);
        mti = 0;
    }
    uint32_t y = mt[mti++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

} // namespace Zuz::Utils::MersenneTwister
