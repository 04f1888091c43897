#include "main/race/curve/Curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace Vorq;

namespace {

struct Case {
    const char* name;
    std::function<float(float)> f;
    float x;
    float want;
};

} // namespace

TEST(Curve, ValuesAtGivenPoints) {
    const Case cases[] = {
        {"Wedge below", [](float x) { return Wedge(x, 10, 0); }, -1, 0},
        {"Wedge mid", [](float x) { return Wedge(x, 10, 0); }, 5, 0.5f},
        {"Wedge end", [](float x) { return Wedge(x, 10, 0); }, 10, 1},
        {"Wedge beyond", [](float x) { return Wedge(x, 10, 0); }, 20, 1},
        {"Wedge reversed start", [](float x) { return Wedge(x, 0, 10); }, 0, 1},
        {"Wedge reversed mid", [](float x) { return Wedge(x, 0, 10); }, 7.5f, 0.25f},
        {"Wedge reversed end", [](float x) { return Wedge(x, 0, 10); }, 10, 0},
        {"Parabolic mid", [](float x) { return Parabolic(x, 1, 0); }, 0.5f, 0.25f},
        {"Parabolic tangent", [](float x) { return Parabolic(x, 1, 0); }, 2, 3},
        {"Parabolic below", [](float x) { return Parabolic(x, 1, 0); }, -1, 0},
        {"ParabolicCut beyond", [](float x) { return ParabolicCut(x, 1, 0); }, 2, 1},
        {"ParabolicCut mid", [](float x) { return ParabolicCut(x, 1, 0); }, 0.5f, 0.25f},
        {"Quadlic mid", [](float x) { return Quadlic(x, 0.5f, 1, 0); }, 0.5f, 0.375f},
        {"Quadlic end", [](float x) { return Quadlic(x, 0.5f, 1, 0); }, 1, 1},
        {"Quadlic beyond", [](float x) { return Quadlic(x, 0.5f, 1, 0); }, 2, 2.5f},
        {"QuadlicCut beyond", [](float x) { return QuadlicCut(x, 0.5f, 1, 0); }, 2, 1},
        {"QuadlicCut mid", [](float x) { return QuadlicCut(x, 0.5f, 1, 0); }, 0.5f, 0.375f},
        {"AreaCos mid", [](float x) { return AreaCos(x, 1, 0); }, 0.5f, 0.5f},
        {"AreaCos end", [](float x) { return AreaCos(x, 1, 0); }, 1, 1},
        {"AreaCos beyond", [](float x) { return AreaCos(x, 1, 0); }, 1.5f, 1},
        {"AreaSin end", [](float x) { return AreaSin(x, 1, 0); }, 1, 1},
        {"AreaSin below", [](float x) { return AreaSin(x, 1, 0); }, -0.5f, 0},
        {"UnivWedge before", [](float x) { return UnivWedge(x, 0, 10, 5, 1); }, -5, 5},
        {"UnivWedge mid", [](float x) { return UnivWedge(x, 0, 10, 5, 1); }, 5, 3},
        {"UnivWedge after", [](float x) { return UnivWedge(x, 0, 10, 5, 1); }, 20, 1},
        {"UnivWedge pedal", [](float x) { return UnivWedge(x, 0.2f, 1, 0, 1); }, 0.6f, 0.5f},
        {"Limiter pass", [](float x) { return LimiterSmooth(x, 0.5f, 1); }, 0.3f, 0.3f},
        {"Limiter bend", [](float x) { return LimiterSmooth(x, 0.5f, 1); }, 1.0f, 0.875f},
        {"Limiter ceiling", [](float x) { return LimiterSmooth(x, 0.5f, 1); }, 1.5f, 1},
        {"Limiter far", [](float x) { return LimiterSmooth(x, 0.5f, 1); }, 9, 1},
        {"Limiter no floor", [](float x) { return LimiterSmooth(x, 0.5f, 1); }, -7, -7},
        {"Limiter scaled", [](float x) { return LimiterSmooth(x, 1000, 2000); }, 2000, 1750},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.f(c.x), c.want, 1e-6f) << c.name;
}

// AreaSin's quarter sine goes through the 16-bit angle: pi/4 is 8192 units exactly.
TEST(Curve, AngleCurvesStepLikeStoredAngles) {
    EXPECT_FLOAT_EQ(AreaSin(0.5f, 1, 0), std::sin(8192 * 9.5873802e-05f));
    // 0.3 * pi is 9830.4 units: the fraction is dropped before the cosine
    EXPECT_FLOAT_EQ(AreaCos(0.3f, 1, 0), (1.0f - std::cos(9830 * 9.5873802e-05f)) * 0.5f);
}

TEST(Curve, SmoothStepsReachTheirEndsExactly) {
    // rising (x0 = 0, x1 = 10) and falling (x0 = 10, x1 = 0) ranges, knees inside
    for (const bool falling : {false, true}) {
        const float x0 = falling ? 10.0f : 0.0f, x1 = falling ? 0.0f : 10.0f;
        const float k = falling ? 7.0f : 3.0f, a = falling ? 8.0f : 2.0f, b = falling ? 3.0f : 7.0f;
        const float out = falling ? 4.0f : -4.0f; // distance past an end, away from the range
        for (const float at0 : {x0, x0 + out}) {
            EXPECT_EQ(SoleSmooth(at0, k, x1, x0), 0.0f);
            EXPECT_EQ(SoleSmoothSym(at0, k, x1, x0), 0.0f);
            EXPECT_EQ(Smooth(at0, a, b, x1, x0), 0.0f);
        }
        for (const float at1 : {x1, x1 - out}) {
            EXPECT_EQ(SoleSmooth(at1, k, x1, x0), 1.0f);
            EXPECT_EQ(SoleSmoothSym(at1, k, x1, x0), 1.0f);
            EXPECT_EQ(Smooth(at1, a, b, x1, x0), 1.0f);
        }
    }
}

// Each step joins its pieces with matching value and slope and rises monotonically.
TEST(Curve, SmoothStepsAreContinuousAndRising) {
    const std::function<float(float)> steps[] = {
        [](float x) { return SoleSmooth(x, 3, 10, 0); },
        [](float x) { return SoleSmoothSym(x, 6, 10, 0); },
        [](float x) { return Smooth(x, 2, 7, 10, 0); },
        [](float x) { return Smooth(x, 6, 9, 10, 0); },
    };
    for (const auto& f : steps) {
        float prev = f(0);
        float prevSlope = (f(0.001f) - f(0)) / 0.001f;
        for (int i = 1; i <= 1000; ++i) {
            const float x = i * 0.01f;
            const float y = f(x);
            EXPECT_GE(y, prev - 1e-6f) << x;
            EXPECT_LE(y - prev, 0.0045f) << "jump at " << x; // slope stays below 2 / (1 + sb - sa) / 10
            const float slope = (f(x + 0.001f) - f(x)) / 0.001f;
            if (i < 1000) {
                EXPECT_NEAR(slope, prevSlope, 0.05f) << "kink at " << x;
            }
            prev = y;
            prevSlope = slope;
        }
    }
    // the straight middle piece of Smooth
    EXPECT_NEAR(Smooth(5, 2, 7, 10, 0), (2 * 0.5f - 0.2f) / 1.5f, 1e-6f);
}

TEST(Curve, LimiterLeavesIdentityWithSlopeOneAndMeetsCeilingFlat) {
    const float k = 0.5f;
    EXPECT_NEAR((LimiterSmoothReguler(k + 1e-3f, k) - LimiterSmoothReguler(k, k)) / 1e-3f, 1.0f, 2e-3f);
    EXPECT_NEAR((LimiterSmoothReguler(1.5f, k) - LimiterSmoothReguler(1.5f - 1e-3f, k)) / 1e-3f, 0.0f, 2e-3f);
    EXPECT_FLOAT_EQ(LimiterSmooth(1500, 500, 1000), 1000);
    EXPECT_FLOAT_EQ(LimiterSmooth(400, 500, 1000), 400);
}

TEST(Curve, InvFreqNoise) {
    EXPECT_NEAR(GetInvFreq(0), 0.976356f, 1e-6f);
    EXPECT_EQ(GetInvFreq(1.0f), GetInvFreq(0));
    EXPECT_EQ(GetInvFreq(-0.0005f), GetInvFreq(0)); // truncation toward zero
    const float first[] = {0.976356f, 0.900396f, 0.811494f, 0.716654f, 0.621495f};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(GetInvFreq((i + 0.5f) / 1024), first[i], 1e-6f) << i;
    // negative inputs wrap: -1/1024 is entry 1023
    EXPECT_EQ(GetInvFreq(-1.5f / 1024), GetInvFreq(1023.5f / 1024));
    EXPECT_EQ(GetInvFreq(3.25f), GetInvFreq(0.25f));

    double sum = 0, sq = 0;
    float lo = 1e9f, hi = -1e9f;
    int loAt = -1, hiAt = -1;
    for (int i = 0; i < 1024; ++i) {
        const float v = GetInvFreq((i + 0.5f) / 1024);
        sum += v;
        sq += double(v) * v;
        if (v < lo)
            lo = v, loAt = i;
        if (v > hi)
            hi = v, hiAt = i;
    }
    EXPECT_NEAR(sum / 1024, 0.0, 1e-5);
    EXPECT_NEAR(std::sqrt(sq / 1024), 0.904, 5e-4);
    EXPECT_EQ(loAt, 722);
    EXPECT_NEAR(lo, -1.5796f, 1e-4f);
    EXPECT_EQ(hiAt, 986);
    EXPECT_NEAR(hi, 1.9787f, 1e-4f);
}

TEST(Curve, InvFreqTakesAnyFloat) {
    const float inf = std::numeric_limits<float>::infinity();
    for (float x : {std::numeric_limits<float>::quiet_NaN(), inf, -inf, 3e38f, -3e38f, 2147483648.0f})
        EXPECT_TRUE(std::isfinite(GetInvFreq(x))) << x;
    EXPECT_EQ(GetInvFreq(3e38f), GetInvFreq(0)); // a whole number of periods
}
