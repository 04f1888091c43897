#include "TrailFixture.h"

#include <cmath>

using namespace Vorq;

namespace {

// A run of n samples at interval 3 moving `step` mm per sample.
void MakeRun(CSampler& s, int n, float step = 1000.0f, float start = 0.0f) {
    s.SamplingConfig(float(n) * 3.0f / 60.0f, 3);
    s.SamplingStart(EStage(1), 0);
    for (int i = 0; i < n; ++i) {
        SSampleInfo070426 x;
        x.fOdo = start + step * float(i);
        x.fPX = float(i) * 10.0f;
        x.eArea = EAreaId(1 + i % 2);
        x.nHitType = int16_t(i);
        x.nHitId = int16_t(100 + i);
        for (int f = 0; f < 3; ++f)
            s.Sampling(x);
    }
    ASSERT_EQ(s.nSampleNum, n);
}

TEST(RunLookup, TimeClampsAndBlends) {
    CSampler s;
    MakeRun(s, 20);
    for (float t : {0.0f, -5.0f, -1e30f, std::nanf("")}) {
        const SSampleInfo070426 x = s.GetSample(t);
        EXPECT_FLOAT_EQ(x.fOdo, 1000.0f) << t;
        EXPECT_FLOAT_EQ(x.fPX, 10.0f);
        EXPECT_EQ(x.eArea, s.pSampleAry[2].eArea) << "a blend takes its upper sample's area";
        EXPECT_EQ(x.nHitType, 2);
        EXPECT_EQ(x.nHitId, 102);
    }
    const SSampleInfo070426 mid = s.GetSample(7.5f);
    EXPECT_FLOAT_EQ(mid.fOdo, 2500.0f);
    EXPECT_FLOAT_EQ(mid.fPX, 25.0f);
    for (float t : {57.0f, 60.0f, 1000.0f, 1e30f}) {
        const SSampleInfo070426 end = s.GetSample(t);
        EXPECT_FLOAT_EQ(end.fOdo, 19000.0f) << t;
        EXPECT_EQ(end.eArea, s.pSampleAry[19].eArea);
    }
    int i;
    float r;
    s.CurRateFromInter(&i, &r, 7.5f);
    EXPECT_EQ(i, 2);
    EXPECT_NEAR(r, 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(s.InterFromCurRate(i, r), 7.5f);
    s.CurRateFromInter(&i, &r, 1.0f);
    EXPECT_EQ(i, 1);
    EXPECT_FLOAT_EQ(r, 0.0f);
    s.CurRateFromInter(&i, &r, 500.0f);
    EXPECT_EQ(i, 18);
    EXPECT_FLOAT_EQ(r, 1.0f);
}

TEST(RunLookup, SpeedsPerSecond) {
    CSampler s;
    MakeRun(s, 20);
    for (float t : {0.0f, 4.0f, 30.0f, 55.0f})
        EXPECT_NEAR(s.GetdOdo(t), 1000.0f * 60.0f / 3.0f, 0.5f) << t;
    EXPECT_NEAR(s.GetdPX(10.0f), 10.0f * 20.0f, 1e-3f);
}

TEST(RunLookup, TimeFromOdometer) {
    CSampler s;
    MakeRun(s, 20);
    for (float hint : {-5.0f, 0.0f, 6.0f, 21.0f, 30.0f, 1000.0f})
        EXPECT_FLOAT_EQ(s.InterFromOdo_Dual(s.pSampleAry.get(), 0.0f, 7000.0f, hint), 21.0f) << hint;
    EXPECT_FLOAT_EQ(s.InterFromOdo_Dual(nullptr, 0.0f, 7250.0f, 0.0f), 21.75f);
    EXPECT_FLOAT_EQ(s.InterFromOdo_Dual(nullptr, 0.0f, 0.0f, 30.0f), 0.0f);
    EXPECT_FLOAT_EQ(s.InterFromOdo_Dual(nullptr, 0.0f, -10.0f, 30.0f), 0.0f);
    EXPECT_FLOAT_EQ(s.InterFromOdo_Dual(nullptr, 0.0f, 18500.0f, 30.0f), 0.0f);

    // Halfway between this run and one 500 mm ahead of it.
    CSampler other;
    MakeRun(other, 20, 1000.0f, 500.0f);
    EXPECT_FLOAT_EQ(s.InterFromOdo_Dual(other.pSampleAry.get(), 0.5f, 7250.0f, 3.0f), 21.0f);
    EXPECT_FLOAT_EQ(s.InterFromOdo_Dual(other.pSampleAry.get(), 1.0f, 7500.0f, 50.0f), 21.0f);
}

TEST(RunLookup, ShortRunsNeverReadPastTheirSamples) {
    for (int n = 0; n < 3; ++n) {
        CSampler s;
        if (n > 0)
            MakeRun(s, n);
        const SSampleInfo070426 x = s.GetSample(4.0f);
        EXPECT_TRUE(std::isfinite(x.fOdo));
        if (n > 0) {
            EXPECT_LE(x.fOdo, 1000.0f * float(n - 1));
        }
        EXPECT_FLOAT_EQ(s.GetdOdo(4.0f), 0.0f);
        EXPECT_FLOAT_EQ(s.InterFromOdo_Dual(nullptr, 0.0f, 500.0f, 0.0f), 0.0f);
    }
}

TEST(SampleRecord, BridgeTakesTheShortWayRound) {
    SSampleInfo070426 a, b;
    a.Rot.y = geo::CAngle(int16_t(0xFFF0));
    b.Rot.y = geo::CAngle(int16_t(0x0010));
    a.Rot.x = geo::CAngle(int16_t(30000));
    b.Rot.x = geo::CAngle(int16_t(-30000)); // 5536 units apart across the half turn
    a.fOdo = 100.0f;
    b.fOdo = 300.0f;
    a.eArea = EAreaId(1);
    b.eArea = EAreaId(2);
    a.nHitType = 3;
    a.nHitId = 1;
    b.nHitType = 2;
    b.nHitId = 7;
    const SSampleInfo070426 h = a.Bridge(b, 0.5f);
    EXPECT_EQ(h.Rot.y.Units(), 0);
    EXPECT_EQ(h.Rot.x.Units(), int16_t(30000 + 2768));
    EXPECT_FLOAT_EQ(h.fOdo, 200.0f);
    EXPECT_EQ(h.Rot.order, a.Rot.order);
    const SSampleInfo070426 z = a.Bridge(b, 0.0f);
    EXPECT_FLOAT_EQ(z.fOdo, 100.0f);
    EXPECT_EQ(z.eArea, EAreaId(2));
    EXPECT_EQ(z.nHitType, 3);
    EXPECT_EQ(z.nHitId, 1);
    b.nHitType = 4;
    EXPECT_EQ(a.Bridge(b, 0.0f).nHitId, 7);
    EXPECT_FLOAT_EQ(a.GetPathLength(b), 200.0f);
}

TEST(SampleRecord, ResetAndMerge) {
    SSampleInfo070426 s;
    s.fBoost = 3.0f;
    s.fOdo = 5.0f;
    s.Rot.order = geo::CEuler::XYZ;
    s.Reset();
    EXPECT_FLOAT_EQ(s.fBoost, 1.0f);
    EXPECT_FLOAT_EQ(s.fOdo, 0.0f);
    EXPECT_EQ(s.Rot.order, geo::CEuler::ZXY);

    SSampleInfo070426 hit;
    hit.fWall = 10.0f;
    hit.fHit = 2.0f;
    hit.nHitType = -1;
    hit.nHitId = 9;
    s.HitInfoMerge(hit);
    EXPECT_FLOAT_EQ(s.fWall, 10.0f);
    EXPECT_EQ(s.nHitId, 0) << "a lower type keeps the id";
    s.HitInfoOverWrite(hit);
    EXPECT_EQ(s.nHitId, 9);
    EXPECT_EQ(s.nHitType, -1);
}

TEST(SampleRecord, OldSamplesAndPacks) {
    SSampleInfo061201 old;
    old.fOdo = 12345.5f;
    old.fPX = 40000.0f;
    old.fH = -50000.0f;
    old.fSpeed = 30000.0f; // 108 km/h
    old.Rot = geo::CEuler(geo::CAngle(int16_t(1)), geo::CAngle(int16_t(-2)), geo::CAngle(int16_t(3)),
                          geo::CEuler::Eorder(0x10004));
    old.eArea = EAreaId(0x10002);
    old.fBoost = 0.75f;
    const SSampleInfo070426 cur = old.To_070426();
    EXPECT_FLOAT_EQ(cur.fOdo, 12345.5f);
    EXPECT_FLOAT_EQ(cur.fHit, 0.0f);
    EXPECT_EQ(cur.nHitType, 0);

    SSamplePack070426 p;
    p.Set(old);
    EXPECT_FLOAT_EQ(p.fOdo, 12345.5f);
    EXPECT_EQ(p.nPX, 32767);
    EXPECT_EQ(p.nH, -32766);
    EXPECT_EQ(p.nSpeed, 10);
    EXPECT_EQ(p.nRot[1], -2);
    EXPECT_EQ(p.nRotOrder, 4);
    EXPECT_EQ(p.nArea, 2);
    EXPECT_FLOAT_EQ(p.fBoost, 0.75f);
    old.fPX = -7.9f;
    old.fH = std::nanf("");
    p.Set(old);
    EXPECT_EQ(p.nPX, -7);
    EXPECT_EQ(p.nH, 0);
}

TEST(SampleRecord, MaxSpeedAndPathLength) {
    CSampler s;
    EXPECT_FLOAT_EQ(s.GetMaxSpeed(), 0.0f);
    s.SamplingConfig(1.0f, 1);
    s.SamplingStart(EStage(1), 0);
    for (float v : {-5.0f, -2.0f}) {
        SSampleInfo070426 x;
        x.fSpeed = v;
        s.Sampling(x);
    }
    EXPECT_FLOAT_EQ(s.GetMaxSpeed(), 0.0f);
    CSampler r;
    MakeRun(r, 10);
    EXPECT_NEAR(r.GetPathLength(2, 5), 3.0f * std::sqrt(1000.0f * 1000.0f + 100.0f), 1e-2f);
    EXPECT_FLOAT_EQ(r.GetPathLength(5, 2), 0.0f);
}

} // namespace
