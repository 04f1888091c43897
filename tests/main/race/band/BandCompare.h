#pragma once

#include "main/race/band/SBandData.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace bandtest {

static_assert(sizeof(Vorq::SBandBehavior) == 22 * sizeof(float));

inline std::array<float, 22> Floats(const Vorq::SBandBehavior& b) {
    std::array<float, 22> f{};
    std::memcpy(f.data(), &b, sizeof b);
    return f;
}

inline void ExpectBehaviorNear(const Vorq::SBandBehavior& got, const Vorq::SBandBehavior& want) {
    const auto g = Floats(got);
    const auto w = Floats(want);
    for (size_t i = 0; i < g.size(); ++i) {
        const float tol = 1e-5f * (std::abs(w[i]) > 1.0f ? std::abs(w[i]) : 1.0f);
        EXPECT_NEAR(g[i], w[i], tol) << "float " << i;
    }
}

} // namespace bandtest
