// Parameter sets of the rivals, the target opponent, linked cars and traffic.
#include "main/race/car/CRivalSetting.h"
#include "main/race/course/StageData.h"
#include "main/util/text/clLog.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

using namespace Vorq;

namespace {

void Quiet(int, const char*) {}

STireDimension Dim() {
    STireDimension d;
    d.vFront = {730, 300, 1230};
    d.vRear = {695, 300, -1170};
    d.nPattern = 5;
    return d;
}

// A data folder of our own with a story text and the shipped Ten text.
class Rival : public ::testing::Test {
protected:
    void SetUp() override {
        clLogBuf::setSink(Quiet);
        mkdir((dir + "/carconfig").c_str(), 0755);
        std::ofstream(dir + "/carconfig/VorqConfigStory.txt") << R"(ECharacter_02_Zekaro
  Band
  { 0.4, 1 }
  { 10, 20, 2, 3, -4, -3, 5, 6, 7, 8 }
  Feature
  { 4, 1, 2, 1, 0, true }
  StartConfig DEFAULT
  EventFirst Chase
  1000
  EventLast NONE
ECharacter_Exhibition_2
  Band
  { 0.9, 2 }
  { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }
  Feature
  { 0, 0, 0, 0, 1, false }
  StartConfig DEFAULT
  EventFirst NONE
  EventLast Blow
  99
)";
        std::ifstream ten(std::string(ZZ_SOURCE_DIR) + "/data/carconfig/VorqConfigTenFight.txt");
        std::ofstream(dir + "/carconfig/VorqConfigTenFight.txt") << ten.rdbuf();
        setenv("ARCADE_DATA_DIR", dir.c_str(), 1);
        CRivalSetting::StaticInit();
    }
    void TearDown() override {
        CRivalSetting::StaticEnd();
        unsetenv("ARCADE_DATA_DIR");
        clLogBuf::setSink(nullptr);
    }
    zz::test::TempFolder folder{"rivaldata"};
    std::string dir = folder.path();
    CRivalSetting s;
};

} // namespace

TEST_F(Rival, StoryRivalFromItsOwnBlockOrTheAssistBlock) {
    const ECharacter c = CharacterName_To_Character("02_Zekaro");
    const SRivalSettingSet own = *s.GetSettingPt(EStage_Free_Metro, ECarType_FD3S, c, 0, Dim(), 2, 0, 500.0f);
    EXPECT_FLOAT_EQ(own.fLevel, 0.4f);
    EXPECT_FLOAT_EQ(own.HitBox.fMass, 1.6f); // feature 4 into the hit box's last value
    EXPECT_FLOAT_EQ(own.fFeatureAry[0], 0.3f);
    EXPECT_TRUE(own.bFeature2);
    EXPECT_FALSE(own.bFeature1);
    EXPECT_TRUE(own.bFeatureSw);
    EXPECT_EQ(own.nEventFirst, 2);
    EXPECT_FLOAT_EQ(own.fEventFirstOdo, 1000500.0f);
    EXPECT_EQ(own.Band.nBehaviorNum, 1);
    const SBandBehavior& b = own.Band.aBehavior[0];
    EXPECT_FLOAT_EQ(b.Switching.fTimeHolding, 3.0f);
    EXPECT_FLOAT_EQ(b.Chase.fBoostMin, 1.2f);  // word 2: 1 + b1 / 100
    EXPECT_FLOAT_EQ(b.Chase.fDiff, -60000.0f); // word 5: b5 = -3
    EXPECT_FLOAT_EQ(b.Wait.fDiff, 0.0f);       // word 10: b4 = -4 gives 0
    EXPECT_FLOAT_EQ(b.Switching.fTimeSwitching, 2.0f + 0.0001f * 60000.0f);
    // level select 1, two losses: -2, -7, -12 hundredths on the last three progress values
    EXPECT_FLOAT_EQ(own.Band.Progress.fShiftBase, 0.07f - 0.07f);
    EXPECT_FLOAT_EQ(own.Acc.fSpeedCoef, 122500000.0f + (168777776.0f - 122500000.0f) * 0.4f);
    EXPECT_EQ(own.Body.fTrackF, 1460.0f);

    const SRivalSettingSet helped =
        *s.GetSettingPt(EStage_Free_Metro, ECarType_FD3S, c, 0, Dim(), 0, 2, 0.0f);
    EXPECT_FLOAT_EQ(helped.fLevel, 0.9f);
    EXPECT_TRUE(helped.bFeature1);
    EXPECT_EQ(helped.nEventFirst, 2); // own start and events
    EXPECT_EQ(helped.nEventLast, 0);
    EXPECT_EQ(helped.fEventLastOdo, FLT_MAX);
}

TEST_F(Rival, TenRivalsByLevelAndPhase) {
    const STenFightTable& t = *CRivalSetting::pTFTable;
    const int k = CRivalSetting::TenStageIndex(EStage_Ten_C1Out);
    EXPECT_EQ(k, 1);
    EXPECT_EQ(CRivalSetting::TenStageIndex(EStage_Ten_C1In), 0);
    const float c3 = t.fLevelCurve10[3];
    const SRivalSettingSet first = *s.GetSettingPt(EStage_Ten_C1Out, ECarType_Z31, Dim(), 3, 1);
    EXPECT_FLOAT_EQ(first.fLevel, t.fPowerLv1_1st + (t.fPowerLv10_1st - t.fPowerLv1_1st) * c3);
    EXPECT_EQ(first.nEventLast, 2);
    EXPECT_EQ(first.fEventLastOdo, FLT_MAX);
    const SRivalSettingSet boss = *s.GetSettingPt(EStage_Ten_C1Out, ECarType_Z31, Dim(), 3, 9);
    EXPECT_FLOAT_EQ(boss.fLevel,
                    t.fPowerLv1_BossAry[k] + (t.fPowerLv10_BossAry[k] - t.fPowerLv1_BossAry[k]) * c3);
    EXPECT_FLOAT_EQ(boss.Band.aBehavior[0].Barrier.fBoostMin, 0.8f);
    const SRivalSettingSet lv10 = *s.GetSettingPt(EStage_Ten_C1Out, ECarType_Z31, Dim(), 10, 30);
    EXPECT_FLOAT_EQ(lv10.fLevel, t.fPower_BossAry[k]);
    EXPECT_FLOAT_EQ(lv10.Band.Time.fSecOfs, 21.0f);
    EXPECT_EQ(CRivalSetting::GetTenFightCharIndex(12, 17), 17);
    EXPECT_EQ(CRivalSetting::GetTenFightCharIndex(12, 31), 0);
    EXPECT_EQ(CRivalSetting::GetTenFightCharIndex(-1, 3), 0);
    EXPECT_EQ(CRivalSetting::GetTenFightCarType(10, 30), ECarType_S30);
    EXPECT_EQ(CRivalSetting::GetTenFightCarType(-1, 0), ECarType_Z31);
}

TEST_F(Rival, TargetLinkAndTrafficSets) {
    CTargetSetting t;
    EXPECT_EQ(t.GetSettingPt(ECarType_BNR34, Dim())->nCarType, 0);
    EXPECT_EQ(t.Set.HitBox.vVrt[0].x, pHitBox[ECarType_BNR34]->vVrt[0].x);
    CLxRivalSetting l;
    EXPECT_EQ(l.GetSettingPt(ECarType_BNR34, STireDimension())->nCarType, 0);
    EXPECT_EQ(l.Set.Body.fTrackF, normalBody.fTrackF); // unreadable dimensions keep the built-in body
    EXPECT_EQ(COtherSetting::GetSettingPtPt(ECarType_NONE), &COtherSetting::NZE121);
    EXPECT_EQ(COtherSetting::GetSettingPtPt(ECarType_TRUCK)->pHitBox, pHitBox[ECarType_TRUCK]);
    EXPECT_EQ(COtherSetting::GetSettingPtPt(ECarType_KZH100G)->pBody->fHeight, 357.5f);

    const SRivalSettingSet tg =
        *s.GetSettingPt(EStage_Free_Metro, ECarType_BNR34, Dim(), 10, 10, 20, 20, false);
    EXPECT_GE(tg.fLevel, 0.0f);
    EXPECT_LE(tg.fLevel, 1.0f);
    EXPECT_FLOAT_EQ(tg.Tune.fTop, 1.0f);
}
