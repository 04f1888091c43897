#include "main/race/course/CSlide.h"

#include <gtest/gtest.h>

using namespace Vorq;

namespace {

const SSlideData kData{10.0f, 40.0f, 2.0f, -3.0f};

geo::CAngle Deg(float d) {
    return geo::CAngle::FromUnits(int32_t(d * geo::CAngle::DEG2ANG));
}

} // namespace

TEST(CSlide, ZeroUpToMinimumAndFullFromMaximum) {
    struct {
        float deg;
        float want;
    } const cases[] = {{0, 0}, {5, 0}, {9.9f, 0}, {-9.9f, 0}, {40.1f, 1}, {60, 1}, {-60, -1}, {-179, -1}};
    CSlide s;
    s.Init(&kData);
    for (const auto& c : cases) {
        s.Drive(Deg(c.deg));
        EXPECT_EQ(s.fSlide, c.want) << c.deg;
        EXPECT_EQ(s.fSlideA, c.want * 2.0f) << c.deg;
        EXPECT_EQ(s.fSlideB, c.want * -3.0f) << c.deg;
        EXPECT_EQ(s.fSlideC, 0.0f);
        EXPECT_EQ(s.fSlideLast, c.want);
    }
}

TEST(CSlide, SignFollowsTheSlipAngle) {
    CSlide s;
    s.Init(&kData);
    s.Drive(Deg(25));
    const float r = s.fSlide;
    EXPECT_GT(r, 0.2f);
    EXPECT_LT(r, 0.8f);
    s.Drive(-Deg(25));
    EXPECT_EQ(s.fSlide, -r);
    EXPECT_EQ(s.fSlideA, -r * 2.0f);
    // the most negative angle has no positive twin and still gives -1
    s.Drive(geo::CAngle::FromUnits(-32768));
    EXPECT_EQ(s.fSlide, -1.0f);
}

TEST(CSlide, WithoutDataOutputsStayZero) {
    CSlide s;
    s.Drive(Deg(50));
    EXPECT_EQ(s.fSlide, 0.0f);
    EXPECT_EQ(s.fSlideA, 0.0f);
}
