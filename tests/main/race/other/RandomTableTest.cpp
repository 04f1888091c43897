#include "main/race/other/COtherRandomTable.h"
#include "main/race/other/COtherSeeker.h"

#include <gtest/gtest.h>

using namespace Vorq;

namespace {

TEST(TrafficConfig, KindsByShare) {
    const SOtherDisposalConfig& c = OtherDisposalConfigAry[0];
    const struct {
        float r;
        ECarType type;
    } cases[] = {{0.0f, ECarType_RC2},      {0.2499f, ECarType_RC2}, {0.25f, ECarType_NZE121},
                 {0.74f, ECarType_KZH100G}, {0.75f, ECarType_TRUCK}, {0.9999f, ECarType_TRUCK}};
    for (const auto& k : cases)
        EXPECT_EQ(c.GetType(k.r), k.type) << k.r;
    EXPECT_FLOAT_EQ(OtherDisposalConfigAry[5].fSpeed, 16666.666f);
    EXPECT_FLOAT_EQ(OtherDisposalConfigAry[6].fSeedThreshold, 0.0f);
    EXPECT_TRUE(OtherDisposalConfigAry[1].bFarCurve);
    EXPECT_FLOAT_EQ(OtherDisposalConfigAry[7].fDensity[3], 5.5555556e-6f);
}

TEST(TrafficRandom, GeneratorSequence) {
    COtherRandomTable t;
    t.nState = 120;
    EXPECT_EQ(t.Next(), 1213647223u);
    EXPECT_FLOAT_EQ(COtherRandomTable::Uniform(1213647223u), 4740809.0f / 16777216.0f);
    EXPECT_FLOAT_EQ(COtherRandomTable::Uniform(0xFFFFFFFFu), 16777215.0f / 16777216.0f);
    t.nState = 120;
    const float u = COtherRandomTable::Uniform(1213647223u);
    EXPECT_FLOAT_EQ(t.Sub_GetRandomSqrt(2), u * std::sqrt(u) * std::sqrt(u));
}

TEST(TrafficRandom, TableShapeAndSeedLowByte) {
    COtherRandomTable a, b, c;
    a.Init(OtherDisposalConfigAry[0], 0x12345678);
    b.Init(OtherDisposalConfigAry[0], 0x78);
    c.Init(OtherDisposalConfigAry[0], 0x79);
    ASSERT_GT(a.nNum, 100);
    ASSERT_LT(a.nNum, 457);
    ASSERT_EQ(a.nNum, b.nNum);
    for (int i = 0; i <= a.nNum; ++i) {
        EXPECT_EQ(a.pData[i].fPos, b.pData[i].fPos);
        EXPECT_EQ(a.pData[i].nSerial, b.pData[i].nSerial);
    }
    bool differs = c.nNum != a.nNum;
    for (int i = 0; !differs && i < a.nNum; ++i)
        differs = a.pData[i].fPos != c.pData[i].fPos;
    EXPECT_TRUE(differs);

    float last[4] = {};
    int prevSerial = -1;
    for (int i = 0; i < a.nNum; ++i) {
        const SOtherRandomData& e = a.pData[i];
        ASSERT_GE(e.nLane, 0);
        ASSERT_LE(e.nLane, 3);
        ASSERT_GE(e.eType, ECarType_RC2);
        ASSERT_LE(e.eType, ECarType_TRUCK);
        ASSERT_GT(e.nSerial, prevSerial);
        ASSERT_GE(e.fPos - last[e.nLane], 27000.0f) << "lane spacing at entry " << i;
        ASSERT_LE(e.fPos, 18000000.0f * 1.0001f);
        ASSERT_GE(e.fR1, 0.0f);
        ASSERT_LT(e.fR2, 1.0f);
        last[e.nLane] = e.fPos;
        prevSerial = e.nSerial;
    }
    // The sentinel closes the table.
    EXPECT_FLOAT_EQ(a.pData[a.nNum].fPos, 18000000.0f);
    EXPECT_EQ(a.pData[a.nNum].eType, ECarType_KZH100G);
    // Built once: a second Init keeps the table.
    const int n = a.nNum;
    a.Init(OtherDisposalConfigAry[7], 1);
    EXPECT_EQ(a.nNum, n);
    a.End();
    EXPECT_EQ(a.pData, nullptr);
    EXPECT_EQ(a.nNum, 0);

    COtherRandomTable seeds;
    seeds.Init(OtherDisposalConfigAry[4], 0x12345678);
    EXPECT_EQ(seeds.nNum, 0);
    EXPECT_EQ(seeds.GetData(1000.0f, 0.0f, 1.0f), nullptr);
}

TEST(TrafficRandom, LookupByPosition) {
    COtherRandomTable t;
    t.Init(OtherDisposalConfigAry[0], 0x12345678);
    ASSERT_GT(t.nNum, 2);
    const float p1 = t.pData[1].fPos;
    // A whole number of cycles: entry 0.
    const SOtherRandomData* e = t.GetData(36000000.0f, 1000.0f, 1.0f);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->nSerial, t.pData[0].nSerial);
    EXPECT_FLOAT_EQ(e->fPos, 36000000.0f + t.pData[0].fPos - 1000.0f);
    // At entry 1 still entry 0; just beyond it, entry 1.
    EXPECT_EQ(t.GetData(p1, 0.0f, 1.0f)->nSerial, t.pData[0].nSerial);
    EXPECT_EQ(t.GetData(p1 + 1.0f, 0.0f, 1.0f)->nSerial, t.pData[1].nSerial);
    // Negative positions count as 0.
    EXPECT_EQ(t.GetData(-5.0f, 0.0f, 1.0f)->nSerial, t.pData[0].nSerial);
    // Density: an entry is used when its first value is at most density x 160000.
    const float r1 = t.pData[1].fR1;
    EXPECT_EQ(t.GetData(p1 + 1.0f, 0.0f, r1 / 160000.0f * 0.999f), nullptr);
    EXPECT_NE(t.GetData(p1 + 1.0f, 0.0f, r1 / 160000.0f * 1.001f), nullptr);
}

TEST(TrafficSeeds, HashOfASeed) {
    const struct {
        float az;
        int lane;
        float hash;
    } cases[] = {{10000.0f, 0, 0.0f},
                 {10000.0f, 1, 0.0625f},
                 {20000.0f, 0, 0.0625f},
                 {150000.0f, 0, 0.6875f},
                 {10000.0f, 18, 0.12890625f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(COtherSeeker::GetRandomLike_FromSeed({c.az, c.lane, ECarType_RC2, 0}), c.hash)
            << c.az << " " << c.lane;
}

} // namespace
