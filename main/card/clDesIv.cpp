#include "main/card/clDesIv.h"

#include <algorithm>
#include <random>

#include "main/util/text/clRandom.h"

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
    setRandom(clRandom::clockSeed());
}
