#include "TrailFixture.h"

#include <cmath>

using namespace Vorq;

namespace {

// A run of n samples along the first course area, headings all `heading`.
void CourseRun(CSampler& s, int n, int16_t heading = 0) {
    Init_AllArea();
    const float len = pAreaAry[1]->fLength;
    s.SamplingConfig(float(n) / 60.0f, 1);
    s.SamplingStart(EStage(1), 0);
    for (int i = 0; i < n; ++i) {
        SSampleInfo070426 x;
        x.fOdo = len * 0.1f + len * 0.8f * float(i) / float(n);
        x.fPX = 0.0f;
        x.eArea = EAreaId(1);
        x.Rot.y = geo::CAngle(heading);
        s.Sampling(x);
    }
    s.SetAreaPtAry();
    s.nInterval = 3;
}

std::vector<uint8_t> Bytes(const CSampler& s) {
    std::vector<uint8_t> out(size_t(s.nSampleNum) * 48);
    for (int i = 0; i < s.nSampleNum; ++i)
        s.pSampleAry[i].Encode(out.data() + 48 * i);
    return out;
}

TEST(RunSmoothing, ShortRunsStayAsRecorded) {
    CSampler s;
    CourseRun(s, 99, 5000);
    for (int i : {20, 40, 60}) {
        s.pSampleAry[i].fHit = 20000.0f;
        s.pSampleAry[i].nHitId = 1;
        s.pSampleAry[i].fPX = 800.0f;
    }
    const auto before = Bytes(s);
    s.SmoothCarHit(true);
    EXPECT_EQ(Bytes(s), before);
}

TEST(RunSmoothing, IsolatedContactTurnsHeadingsOnly) {
    CSampler s;
    CourseRun(s, 150, 9000);
    const int c = 70;
    s.pSampleAry[c].fHit = 10000.0f; // window of 3 samples each side
    s.pSampleAry[c].nHitId = 2;
    const auto before = Bytes(s);
    s.SmoothCarHit(true);
    for (int i = 0; i < s.nSampleNum; ++i) {
        EXPECT_EQ(s.pSampleAry[i].fOdo, SSampleInfo070426::Decode(before.data() + 48 * i).fOdo) << i;
        EXPECT_EQ(s.pSampleAry[i].fPX, 0.0f) << i;
        const int16_t h = s.pSampleAry[i].Rot.y.Units();
        if (i > c - 3 && i < c + 3)
            EXPECT_NE(h, 9000) << "sample " << i << " turns toward its travel";
        else
            EXPECT_EQ(h, 9000) << "sample " << i;
    }
}

TEST(RunSmoothing, TrafficContactsNeedTheFlag) {
    CSampler a, b;
    CourseRun(a, 150, 9000);
    a.pSampleAry[70].fHit = 1000.0f;
    a.pSampleAry[70].nHitId = 104;
    b.Copy(a);
    a.SmoothCarHit(false);
    b.SmoothCarHit(true);
    EXPECT_EQ(a.pSampleAry[70].Rot.y.Units(), 9000);
    EXPECT_NE(b.pSampleAry[70].Rot.y.Units(), 9000);
}

TEST(RunSmoothing, ZoneCurveKeepsEndsAndStraightensAJolt) {
    CSampler s;
    s.SamplingConfig(1.0f, 1);
    s.SamplingStart(EStage(1), 0);
    for (int i = 0; i < 30; ++i) {
        SSampleInfo070426 x;
        x.fOdo = 100.0f * float(i);
        x.fPX = 50.0f;
        x.eArea = EAreaId(1);
        s.Sampling(x);
    }
    // A straight run at an even pace goes through the curve unchanged.
    s.SmoothZoneCoordinate(5, 10, 15);
    for (int i = 5; i <= 15; ++i) {
        EXPECT_NEAR(s.pSampleAry[i].fOdo, 100.0f * float(i), 0.05f) << i;
        EXPECT_NEAR(s.pSampleAry[i].fPX, 50.0f, 0.05f) << i;
    }
    // A jolt sideways around sample 10 is taken out: the curve leaves and arrives along the run.
    for (int i = 8; i <= 12; ++i)
        s.pSampleAry[i].fPX = 50.0f + 300.0f * float(3 - std::abs(i - 10));
    s.SmoothZoneCoordinate(5, 10, 15);
    for (int i = 5; i <= 15; ++i)
        EXPECT_NEAR(s.pSampleAry[i].fPX, 50.0f, 0.05f) << i;
    EXPECT_FLOAT_EQ(s.pSampleAry[5].fOdo, 500.0f);
    EXPECT_FLOAT_EQ(s.pSampleAry[15].fOdo, 1500.0f);
    EXPECT_NEAR(s.pSampleAry[10].fOdo, 1000.0f, 0.05f) << "the middle of an even zone";

    // Uneven sides: the ends stay, the curve still runs forward.
    s.pSampleAry[22].fPX = 700.0f;
    s.SmoothZoneCoordinate(20, 22, 29);
    EXPECT_NEAR(s.pSampleAry[20].fOdo, 2000.0f, 0.05f);
    EXPECT_NEAR(s.pSampleAry[29].fOdo, 2900.0f, 0.05f);
    EXPECT_NEAR(s.pSampleAry[29].fPX, 50.0f, 0.05f);
    for (int i = 21; i <= 29; ++i)
        EXPECT_GT(s.pSampleAry[i].fOdo, s.pSampleAry[i - 1].fOdo) << i;

    // Nothing happens unless the hit lies strictly inside.
    const auto before = Bytes(s);
    s.SmoothZoneCoordinate(5, 5, 10);
    s.SmoothZoneCoordinate(5, 10, 10);
    s.SmoothZoneCoordinate(-3, 2, 6);
    s.SmoothZoneCoordinate(25, 27, 40);
    EXPECT_EQ(Bytes(s), before);
}

TEST(RunSmoothing, HeadingCorrectionParts) {
    CSampler s;
    CourseRun(s, 40);
    std::vector<geo::CVector2> pos(40);
    std::vector<geo::CAngle> head(40, geo::CAngle(int16_t(1000)));
    for (int i = 0; i < 40; ++i)
        pos[size_t(i)] = {-500.0f * float(i), 0.0f}; // moving toward -z: course forward, heading 0
    EXPECT_EQ(s.Sub_GetPseudoSlipAng(pos.data(), head.data(), 10, 30, 15).Units(), -1000);
    EXPECT_EQ(s.Sub_GetPseudoPhi(pos.data(), head.data(), 10, 30, 15).Units(), 0);
    for (int i = 0; i < 40; ++i)
        pos[size_t(i)] = {0.0f, 500.0f * float(i)}; // moving toward +x
    EXPECT_EQ(s.Sub_GetPseudoSlipAng(pos.data(), head.data(), 10, 30, 15).Units(), -16384 - 1000);
    // Standing still: no direction of travel.
    for (int i = 0; i < 40; ++i)
        pos[size_t(i)] = {1.0f * float(i), 0.0f};
    EXPECT_EQ(s.Sub_GetPseudoSlipAng(pos.data(), head.data(), 10, 30, 15).Units(), -1000);

    const struct {
        int i;
        float w;
    } rates[] = {{10, 0.0f}, {13, 0.5f}, {16, 1.0f}, {20, 1.0f}, {27, 0.5f}, {30, 0.0f}};
    for (const auto& r : rates)
        EXPECT_FLOAT_EQ(s.Sub_GetPseudoPhiRate(10, 30, r.i), r.w) << r.i;
}

TEST(RunSmoothing, SimplePassStaysInsideTheRun) {
    CSampler s;
    CourseRun(s, 30);
    s.pSampleAry[1].fHit = 30000.0f;  // too close to the start for its window
    s.pSampleAry[28].fHit = 30000.0f; // too close to the end
    s.pSampleAry[15].fHit = 3000.0f;
    s.pSampleAry[15].fPX = 400.0f;
    s.SmoothCoordinate();
    EXPECT_NEAR(s.pSampleAry[15].fPX, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(s.pSampleAry[1].fPX, 0.0f);
}

} // namespace
