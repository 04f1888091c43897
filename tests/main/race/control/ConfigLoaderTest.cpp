// The labelled race configuration texts: the shipped story and Ten texts, and hand-made
// texts with the grammar's corner cases and with damage.
#include "main/race/control/CConfigLoader.h"
#include "main/race/course/StageData.h"
#include "main/util/text/clLog.h"
#include "tables/characters/CharacterNames.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace Vorq;

namespace {

const std::string kStory = std::string(ZZ_SOURCE_DIR) + "/data/carconfig/VorqConfigStory.txt";
const std::string kTen = std::string(ZZ_SOURCE_DIR) + "/data/carconfig/VorqConfigTenFight.txt";

std::vector<std::string> gReports;

void Collect(int, const char* text) {
    gReports.emplace_back(text);
}

class Config : public ::testing::Test {
protected:
    void SetUp() override {
        gReports.clear();
        clLogBuf::setSink(Collect);
    }
    void TearDown() override { clLogBuf::setSink(nullptr); }
    std::string Write(const std::string& text) {
        const std::string path = folder.file("config" + std::to_string(++written) + ".txt");
        std::ofstream(path) << text;
        return path;
    }
    bool Reported(const std::string& part) const {
        for (const std::string& r : gReports)
            if (r.find(part) != std::string::npos)
                return true;
        return false;
    }
    zz::test::TempFolder folder{"vorqconfig"};
    int written = 0;
};

const char* kRival = R"(
xx ECharacter_02_Zekaro = {
  Band
  { 0.5, 2 }
  { 1, 2, 3, 4, -4, 5, 6, 7, 8, 9 }
  Feature
  { 1, 2, 1, 0, 1, true }
  StartConfig Custom
  { 100, -2700, 150 }
  EventFirst Chase
  1200
  EventLast HalfSpin
  8000
}
ECharacter_02_Zekaro
  Band
  { 0.75, 1 }
  { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }
  Feature
  { 0, 0, 0, 0, 0, false }
  StartConfig DEFAULT
  EventFirst NONE
  EventLast Spin
  5000
)";

} // namespace

TEST_F(Config, ShippedStoryTextNamesEveryRivalOfTheCharacterTable) {
    int rivals = 0;
    for (int s = 1; s < ESeries_TERMINAL; ++s) {
        SCOPED_TRACE(gESeriesName[s]);
        const SStorySeries st = CConfigLoader::GetStorySeries(kStory.c_str(), 0, ESeries(s));
        EXPECT_NE(st.RaceField.eStage, EStage_NONE);
        EXPECT_NE(st.RaceField.eStartAreaId, EAreaId_NONE);
        // a chapter races on its story stage, and that stage's list holds the start
        const SStageData& stage = StageAry[st.RaceField.eStage];
        EXPECT_EQ(std::string(stage.pName).rfind("Series", 0), 0u) << stage.pName;
        bool onList = false;
        for (SAreaData* const* a = stage.ppArea; a != nullptr && *a != nullptr; ++a)
            onList = onList || (*a)->eAreaId == st.RaceField.eStartAreaId;
        EXPECT_TRUE(onList) << stage.pName;
        EXPECT_GE(st.nCharacterNum, 1);
        for (int i = 0; i < st.nCharacterNum; ++i) {
            EXPECT_NE(st.eCharacterAry[i], ECharacter_NONE);
            ++rivals;
        }
    }
    EXPECT_GT(rivals, 139);
    for (int c = 1; c < ECharacter_TERMINAL; ++c)
        for (int lap = 0; lap < 2; ++lap) {
            const SStoryRivalFeature f =
                CConfigLoader::GetStoryRivalFeature(kStory.c_str(), ECharacter(c), lap);
            EXPECT_EQ(f.eCharacter, c) << gECharacterName[c];
            EXPECT_GT(f.fLevel, 0.0f) << gECharacterName[c];
        }
    EXPECT_TRUE(gReports.empty()) << (gReports.empty() ? "" : gReports.front());
}

TEST_F(Config, ShippedTenTextFillsTheTable) {
    const STenFightTable t = CConfigLoader::GetTenFightTable(kTen.c_str());
    EXPECT_TRUE(gReports.empty());
    EXPECT_GT(t.fPower_BossAry[7], 0.9f);
    EXPECT_EQ(t.fPhaseCurve31[30], 1.0f);
    int32_t sum = 0;
    for (size_t i = 0; i < sizeof t; ++i)
        sum += reinterpret_cast<const signed char*>(&t)[i];
    EXPECT_EQ(t.GetCheckSum(), sum);
    EXPECT_EQ(CConfigLoader::GetTenFightTime(kTen.c_str(), 12).fRestTime,
              CConfigLoader::GetTenFightTime(kTen.c_str(), 10).fRestTime);
    EXPECT_NE(CConfigLoader::GetTenFightTime(kTen.c_str(), 0).fRestTime,
              CConfigLoader::GetTenFightTime(kTen.c_str(), 10).fRestTime);
}

TEST_F(Config, RivalBlocksEventsAndIndexes) {
    const std::string p = Write(kRival);
    const ECharacter c = CharacterName_To_Character("02_Zekaro");
    ASSERT_NE(c, ECharacter_NONE);
    const SStoryRivalFeature a = CConfigLoader::GetStoryRivalFeature(p.c_str(), c, -1);
    EXPECT_FLOAT_EQ(a.fLevel, 0.5f);
    EXPECT_EQ(a.nBandParamAry[4], -4);
    EXPECT_TRUE(a.bFeatureSw);
    EXPECT_TRUE(a.bStartConfig);
    EXPECT_FLOAT_EQ(a.fStartOfsAZ, 100000.0f);
    EXPECT_FLOAT_EQ(a.fStartSpeed, 150 * 277.77777f);
    EXPECT_EQ(a.eEventFirst, 2);
    EXPECT_FLOAT_EQ(a.fEventFirstOdo, 1200000.0f);
    EXPECT_EQ(a.eEventLast, 4); // HalfSpin although it also holds Spin
    const SStoryRivalFeature b = CConfigLoader::GetStoryRivalFeature(p.c_str(), c, 5);
    EXPECT_FLOAT_EQ(b.fLevel, 0.75f);
    EXPECT_FALSE(b.bStartConfig);
    EXPECT_FLOAT_EQ(b.fStartSpeed, 33333.3f);
    EXPECT_EQ(b.eEventFirst, 0);
    EXPECT_EQ(b.eEventLast, 3);
    EXPECT_TRUE(gReports.empty());
}

TEST_F(Config, SeriesCornerCases) {
    const std::string p = Write(R"(Series_01A = {
  RaceField Direct
  TA_C1In TkC1_In 100 5000 -2700 Left
  Characters
  2
  02_Zekaro
  Nobody
  NONE
  MyFirstKmh
  Suspend_Carryover 0 true
  RestTime
}
)");
    const SStorySeries s = CConfigLoader::GetStorySeries(p.c_str(), 3, ESeries(1));
    EXPECT_EQ(s.RaceField.eStage, StageName_To_Stage("TA_C1In"));
    EXPECT_FLOAT_EQ(s.RaceField.fStartAZ, 100000.0f);
    EXPECT_FLOAT_EQ(s.RaceField.fGoalOdo, 5100000.0f);
    EXPECT_EQ(s.RaceField.eConstruction, EConstruction_Left);
    EXPECT_EQ(s.nCharacterNum, 2);
    EXPECT_NE(s.eCharacterAry[0], ECharacter_NONE);
    EXPECT_EQ(s.eCharacterAry[1], ECharacter_NONE); // not in the table
    EXPECT_FLOAT_EQ(s.fMyFirstSpeed, 33333.3f);     // no number: the default, reported
    EXPECT_TRUE(Reported("MyFirstKmh"));
    EXPECT_EQ(s.fSuspendOdo, FLT_MAX);
    EXPECT_TRUE(s.bSuspendCarryover);
    EXPECT_EQ(s.fRestTime, 369.0f);
}

TEST_F(Config, DamagedTextsLoadWhatTheyCanAndReportTheRest) {
    // a value line with a syntax error, an unknown ramp start, and no block at all
    const std::string p = Write(R"(ECharacter_02_Zekaro
  Band
  { 0.5 oops }
  { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }
  Feature
  { 1, 2, 1, 0, 1, true }
  StartConfig DEFAULT
  EventFirst NONE
  EventLast NONE
Series_01B
  RaceField ByRamp
  Free_Metro Nowhere 5000 0 Both
  Characters
  0
  NONE
  NONE
  NONE
  MyFirstKmh 150
  Suspend_Carryover 0 false
  RestTime 250
)");
    const SStoryRivalFeature f =
        CConfigLoader::GetStoryRivalFeature(p.c_str(), CharacterName_To_Character("02_Zekaro"), 0);
    EXPECT_EQ(f.fLevel, 0.0f); // the broken line keeps the default
    EXPECT_TRUE(Reported("fLevel"));
    EXPECT_EQ(f.nBandParamAry[9], 10); // the rest loads
    EXPECT_EQ(f.nFeatureAry[1], 2);
    gReports.clear();
    const SStorySeries s = CConfigLoader::GetStorySeries(p.c_str(), 0, ESeries(2));
    EXPECT_TRUE(Reported("Not EXIST"));
    EXPECT_EQ(s.RaceField.eStartAreaId, EAreaId_NONE);
    EXPECT_FLOAT_EQ(s.fMyFirstSpeed, 150 * 277.77777f);
    EXPECT_EQ(s.fRestTime, 250.0f);
    gReports.clear();
    const SStorySeries missing = CConfigLoader::GetStorySeries(p.c_str(), 0, ESeries(3));
    EXPECT_TRUE(Reported("cannot find"));
    EXPECT_EQ(missing.fRestTime, 300.0f);
    gReports.clear();
    const SStorySeries none = CConfigLoader::GetStorySeries("/nonexistent/story.txt", 0, ESeries(3));
    EXPECT_TRUE(Reported("File Open Error"));
    EXPECT_EQ(none.RaceField.fGoalOdo, 100000000.0f);
}

TEST_F(Config, LongLinesAndBinaryGarbageNeverOverrun) {
    std::string junk(5000, 'x');
    junk += "\nECharacter_02_Zekaro\n";
    junk += std::string(300, '{') + "\n";
    for (int i = 0; i < 256; ++i)
        junk += char(i);
    const std::string p = Write(junk);
    const SStoryRivalFeature f =
        CConfigLoader::GetStoryRivalFeature(p.c_str(), CharacterName_To_Character("02_Zekaro"), 0);
    EXPECT_EQ(f.fLevel, 0.0f);
    EXPECT_FALSE(gReports.empty());
}

TEST_F(Config, NameLookups) {
    EXPECT_EQ(CarType_FromString("CT9A"), ECarType_CT9A);
    EXPECT_EQ(CarType_FromString("9A"), ECarType_CT9A);
    EXPECT_EQ(CarType_FromString("nothing"), ECarType_NONE);
    EXPECT_EQ(Transmission_FromString("T"), ETransmission_AT);
    EXPECT_EQ(Transmission_FromString("MT"), ETransmission_MT);
    EXPECT_EQ(GameMode_FromString("Ten"), EGameMode_TenFight);
    EXPECT_EQ(Series_FromString("80C"), ESeries(87));
    EXPECT_EQ(CharacterName_To_Character("Exhibition_3"), ECharacter_Exhibition_3);
    EXPECT_EQ(CharacterName_To_Character("Exhibition"), ECharacter_NONE);
    char line[] = "{ a, b }\t c\n";
    CutBlank(line);
    EXPECT_STREQ(line, "{a,b}c");
}

TEST_F(Config, DeveloperPlayText) {
    const std::string p = Write(R"(GameMode
Story
ConfigMyCar
FD3S
12
7
MT
3rd
true
false
true
ConfigRaceField
Free_Metro
Left
TkC1_In
10
20
-2700
ConfigStory
1
2
05
2
02_Zekaro BNR34
Exhibition_1 Z33
NONE NONE
)");
    EXPECT_EQ(CConfigLoader::GetMode(p.c_str()), EGameMode_Story);
    const SConfigMyCar car = CConfigLoader::GetMyCar(p.c_str());
    EXPECT_EQ(car.eCarType, ECarType_FD3S);
    EXPECT_EQ(car.nTunePower, 12);
    EXPECT_EQ(car.eTransMission, ETransmission_MT);
    EXPECT_EQ(car.ePlayView, EPlayView_3rd);
    EXPECT_TRUE(car.bRetireEnable && !car.bIsCardPlay && car.bFreeReverse);
    const SConfigRaceField rf = CConfigLoader::GetRaceField(p.c_str());
    EXPECT_EQ(rf.eConstruction, EConstruction_Left);
    EXPECT_FLOAT_EQ(rf.fGoalOdo, 20000.0f);
    const SConfigStory st = CConfigLoader::GetStory(p.c_str());
    EXPECT_EQ(st.nLoss, 2);
    EXPECT_EQ(st.eCarTypeAry[1], ECarType_Z33);
    EXPECT_EQ(st.eCharacterAry[1], ECharacter_Exhibition_1);
    EXPECT_EQ(CConfigLoader::GetBattle(p.c_str()).nRndSeed, 0x12345678);
}
