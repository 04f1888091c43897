// The facade's parts on their own: time keeper, running order, per-mode tables, Ten samples,
// cameras' blend, and the getters around a race.
#include "RaceFixture.h"

#include "main/race/course/CFloatEdit.h"
#include "main/race/seq/CSeqCam.h"
#include "main/race/seq/CTenRolling.h"
#include "main/race/seq/CTimeKeeper.h"
#include "main/race/seq/SeqField.h"
#include "main/title/WixTitle.h"

#include <cfloat>
#include <cmath>
#include <cstring>

using namespace Vorq;

TEST(TimeKeeper, SplitsAreTakenInsideTheFrameOnePerFrame) {
    const float odo[4] = {0.0f, 1000.0f, 1010.0f, 5000.0f};
    const float time[4] = {100.0f, 30.0f, 20.0f, 0.0f};
    CTimeKeeper tk;
    tk.Init(odo, time, 4);
    tk.Drive(400.0f, true);  // 1 frame
    tk.Drive(1100.0f, true); // crosses 1000 and 1010: only 1000 now, 600/700 of the frame in
    EXPECT_NEAR(tk.pSplitAry[1], 1.0f / 60.0f + (600.0f / 700.0f) / 60.0f, 1e-6f);
    EXPECT_EQ(tk.nNext, 2);
    EXPECT_FLOAT_EQ(tk.fExtendTime, 30.0f);
    tk.Drive(1100.0f, true); // the second one in the next frame; d = 0 takes the time as it is
    EXPECT_EQ(tk.nNext, 3);
    EXPECT_FLOAT_EQ(tk.pSplitAry[2], 2.0f / 60.0f);
    EXPECT_FLOAT_EQ(tk.GetExtendTime(), 20.0f); // the later extension replaced the earlier
    EXPECT_FLOAT_EQ(tk.GetExtendTime(), 0.0f);
    tk.Drive(6000.0f, true);
    EXPECT_EQ(tk.nNext, 4);
    const float goal = tk.pSplitAry[3];
    tk.Drive(7000.0f, true);
    tk.Drive(8000.0f, false);
    EXPECT_FLOAT_EQ(tk.fTime, goal); // frozen at the goal
}

TEST(TimeKeeper, TenPassIsTakenAtTheFourMetreGap) {
    const float odo[3] = {0.0f, FLT_MAX, FLT_MAX};
    const float time[3] = {60.0f, 10.0f, 0.0f};
    CTimeKeeper tk;
    tk.Init(odo, time, 3);
    float rival = 10000.0f;
    tk.Drive_10(8000.0f, &rival, true); // 2000 behind
    rival = 10100.0f;
    tk.Drive_10(14200.0f, &rival, true); // gap from -2000 to 4100: 4000 reached at 6000/6100
    EXPECT_TRUE(tk.CheckDefeat_10());
    EXPECT_NEAR(tk.fTime, (1.0f + 6000.0f / 6100.0f) / 60.0f, 1e-6f);
    EXPECT_FLOAT_EQ(tk.pSplitAry[1], tk.fTime);
    const float t = tk.fTime;
    tk.Drive_10(20000.0f, &rival, true); // the clock stands until the next rival
    EXPECT_FLOAT_EQ(tk.fTime, t);
    tk.Prep_10();
    float negative = -500.0f; // counts as 0
    tk.Drive_10(3000.0f, &negative, false);
    EXPECT_FALSE(tk.CheckDefeat_10());
}

TEST(TenSeq, PhasesCountDownsSwitchesAndGrades) {
    setenv("ARCADE_DATA_DIR", (std::string(ZZ_SOURCE_DIR) + "/data").c_str(), 1);
    CTenSeq::Init(0);
    EXPECT_EQ(CTenSeq::nPhase, -1);
    ASSERT_TRUE(CTenSeq::NextPhase());
    EXPECT_FLOAT_EQ(CTenSeq::fTDec_CountDown, 7.5f);
    while (CTenSeq::nPhase < CTenSeq::nMaxPhase - 1)
        CTenSeq::NextPhase();
    EXPECT_FLOAT_EQ(CTenSeq::GetCountDownSec(), 8.0f);
    EXPECT_FALSE(CTenSeq::NextPhase());
    EXPECT_EQ(CTenSeq::nPhase, 9);
    struct {
        float cd;
        bool name, cut, gear, two, force3rd;
    } rows[] = {{6.0f, false, false, false, false, true}, {5.0f, true, false, false, false, true},
                {4.0f, false, true, false, false, true},  {2.75f, false, false, false, false, false},
                {1.0f, false, false, true, true, false},  {0.1f, false, false, false, true, false}};
    for (const auto& r : rows) {
        CTenSeq::fTDec_CountDown = r.cd;
        EXPECT_EQ(CTenSeq::SwName(), r.name) << r.cd;
        EXPECT_EQ(CTenSeq::SwCutIn(), r.cut) << r.cd;
        EXPECT_EQ(CTenSeq::SwGear(), r.gear) << r.cd;
        EXPECT_EQ(CTenSeq::Sw2D(), r.two) << r.cd;
        EXPECT_EQ(CTenSeq::SwForce3rdView(), r.force3rd) << r.cd;
    }
    EXPECT_EQ(CTenSeq::GetResult(CTenSeq::fResultRestTime), 2);
    EXPECT_EQ(CTenSeq::GetResult(CTenSeq::fResultRestTime2), 1);
    EXPECT_EQ(CTenSeq::GetResult(CTenSeq::fResultRestTime + 1.0f), 3);
    unsetenv("ARCADE_DATA_DIR");
}

TEST(RunningOrder, FurtherFirstAndThePlayerWinsTies) {
    SOdoList l{};
    const float odo[4] = {500.0f, 500.0f, 900.0f, 0.0f};
    for (int i = 0; i < 4; ++i)
        l.fOdo[i] = odo[i];
    l.SetRank();
    EXPECT_EQ(l.nCarId_OfRank[0], 2);
    EXPECT_EQ(l.nCarId_OfRank[1], 0);
    EXPECT_EQ(l.nCarId_OfRank[2], 1);
    EXPECT_EQ(l.nCarId_OfRank[3], 3);
    EXPECT_EQ(l.nRank[0], 1);
    EXPECT_EQ(l.nRank[3], 3);
}

TEST(ModeTables, FieldsGridsSplitsAndTraffic) {
    const SConfigRaceField other = GetConfigRaceField_TimeAttack(EStage_Free_Metro);
    EXPECT_FLOAT_EQ(other.fStartAZ, 50000.0f);
    EXPECT_FLOAT_EQ(other.fGoalOdo, GetStageLength(EStage_Free_Metro) - 1000000.0f);
    const SConfigRaceField ta = GetConfigRaceField_TimeAttack(EStage_TA_C1In);
    EXPECT_FLOAT_EQ(ta.fGoalOdo, ta.fStartAZ + 13771708.0f);
    EXPECT_EQ(GetConfigRaceField_TenFight(EStage_Ten_C1In, 25).eStartAreaId,
              GetConfigRaceField_TenFight(EStage_Ten_C1In, 10).eStartAreaId);
    EXPECT_EQ(GetConfigRaceField_TenFight(EStage_Ten_C1In, -3).eStartAreaId,
              GetConfigRaceField_TenFight(EStage_Ten_C1In, 0).eStartAreaId);
    EXPECT_FLOAT_EQ(GetConfigRaceField_TenFight(EStage_Ten_C1In, 0).fGoalOdo, FLT_MAX);

    EXPECT_FLOAT_EQ(GetSeqStartOfs_TenFight(2, 0).fOfsPX, -2700.0f);
    EXPECT_FLOAT_EQ(GetSeqStartOfs_TenFight(2, 1).fOfsPX, 2700.0f);
    EXPECT_FLOAT_EQ(GetSeqStartOfs_Battle(3, 1).fOfsAZ, 5500.0f);
    EXPECT_FLOAT_EQ(GetSeqStartOfs_Universal(1, 1).fSpeed, 33333.332f);

    const SSplitTime tokyo =
        GetSplitTime(EGameMode_TimeAttack, EStage_TA_TokyoAll, 0, ESeries(0), 0, 9e7f, 1000.0f);
    EXPECT_EQ(tokyo.nNum, 8);
    EXPECT_FLOAT_EQ(tokyo.fTimeAry[0], 360.0f);
    EXPECT_FLOAT_EQ(tokyo.fOdoAry[1], 8371790.5f + 1000.0f);
    EXPECT_FLOAT_EQ(tokyo.fOdoAry[7], 9e7f);
    EXPECT_FLOAT_EQ(tokyo.fTimeAry[7], 0.0f);

    const int pw[3] = {16, 0, 0}, hd[3] = {16, 0, 0};
    // versus: the average of power plus handling decides; 32 is the quieter set, 33 the busy one
    EXPECT_EQ(GetpOtherDisposalConfig(EGameMode_Battle, EStage_Branch_Metro, 0, ESeries(0), false, 0, 1, 16,
                                      16, pw, hd),
              &OtherDisposalConfig_TrafficA);
    const int pw2[3] = {17, 0, 0};
    EXPECT_EQ(GetpOtherDisposalConfig(EGameMode_Battle, EStage_Branch_Metro, 0, ESeries(0), false, 0, 1, 17,
                                      16, pw2, hd),
              &OtherDisposalConfig_TrafficB);
    EXPECT_EQ(GetpOtherDisposalConfig(EGameMode_Target, EStage_TA_HakoneFor, 0, ESeries(0), false, 0, 0, 0, 0,
                                      pw, hd),
              &OtherDisposalConfig_NoTrafficD);
    EXPECT_EQ(GetpOtherDisposalConfig(EGameMode_TimeAttack, EStage_TA_HakoneFor, 0, ESeries(0), true, 0, 0, 0,
                                      0, pw, hd),
              &OtherDisposalConfig_HakoneTraffic);
}

TEST(TenRolling, SampleCountsFollowTheFloatJustBelowSixty) {
    CTenSample s;
    s.Init(7.5f + 0.7f);
    EXPECT_EQ(s.nNum, 493);
    EXPECT_EQ(CTenSample::GetCurFromTime(7.5f), 449);
}

// On the Kessun loop a car past the trigger is moved on to 815 m of the next lap; the skipped
// road counts as driven and the mileage leaves it out.
TEST(TenWarp, KessunLoopMovesTheCarOnOnlyPastTheTrigger) {
    Vorq::Init_AllArea();
    const EStage stage = EStage_Ten_Kessun;
    CAreaProcessorLoop proc;
    proc.Init(Vorq::StageAry[stage].ppArea);
    const float length = GetStageLength(stage);
    ASSERT_GT(length, 33200000.0f);
    const auto placeAt = [&](CSlit& s, float lz) {
        float start = 0.0f;
        SAreaData* const* a = Vorq::StageAry[stage].ppArea;
        while (start + (*a)->fLength <= lz) {
            start += (*a)->fLength;
            ++a;
        }
        SFirstPoint fp;
        fp.nAreaCur = int32_t(a - Vorq::StageAry[stage].ppArea);
        fp.pArea = *a;
        fp.fAZ = lz - start;
        fp.fSigmaAZMax = start;
        fp.fPX = 0.0f;
        s.SetFirst(fp);
    };
    CSlit s;
    s.Init(proc);
    placeAt(s, 1000000.0f);
    CTenWarp warp;
    warp.Init(stage, s);
    EXPECT_FALSE(warp.CheckMcWarp(s));

    placeAt(s, 33199000.0f);
    EXPECT_FALSE(warp.CheckMcWarp(s));
    placeAt(s, 33201000.0f);
    ASSERT_TRUE(warp.CheckMcWarp(s));
    const float lz = proc.GetLZ({s.GetArea(), s.fOdo - s.fSigmaAZMax});
    const float odo = s.fOdo;
    const float moved = warp.Warp_AndGetNewOdo(s);
    EXPECT_NEAR(moved - odo, 815000.0f + (length - lz), 1.0f);
    EXPECT_EQ(warp.nWarpCount, 1);
    EXPECT_NEAR(warp.ConvertOdoForMileage(s), odo - (moved - odo), 1.0f);
}

TEST(Cameras, RollBridgesTheShorterWay) {
    SCamInfo a, b;
    a.vView = b.vView = {0, 0, 1};
    a.aRoll = geo::CAngle::FromUnits(30000);
    b.aRoll = geo::CAngle::FromUnits(-30000);
    EXPECT_EQ(a.Bridge(b, 0.5f).aRoll.Units(), -32768);
}

// Two cars 3 m apart: the two-car shot looks halfway between their midpoint and the rival,
// from 5 m behind the midpoint on the line from the rival and 1.5 m up, with a 20 degree roll.
TEST(Cameras, TwoCarShotOfCarsThreeMetresApart) {
    const SCamInfo c = Camlet_TenMcAndRi({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 3000.0f});
    EXPECT_NEAR(c.vPos.x, 0.0f, 1e-3f);
    EXPECT_NEAR(c.vPos.y, 2000.0f, 1e-2f);
    EXPECT_NEAR(c.vPos.z, -3500.0f, 1e-2f);
    // looked-at point (0, 500, 2250)
    const float len = std::hypot(1500.0f, 5750.0f);
    EXPECT_NEAR(c.vView.x, 0.0f, 1e-5f);
    EXPECT_NEAR(c.vView.y, 1500.0f / len, 1e-4f);
    EXPECT_NEAR(c.vView.z, -5750.0f / len, 1e-4f);
    EXPECT_EQ(c.aRoll.Units(), 3640);
    EXPECT_NEAR(c.fFov, 2.0 * std::atan2(2400.0, double(len)) * 57.29578, 0.01);
}

class Facade : public racetest::Race {};

TEST_F(Facade, GettersBeforeDuringAndAfterARace) {
    WixTitle::_TitleRunningLog_ log{};
    log.fastCount = 99;
    ASSERT_FALSE(CSeq::bIsInitialized);
    ASSERT_TRUE(CSeq::GetPlayLog(&log));
    SReactiveParam force{};
    EXPECT_FALSE(CSeq::GetReactiveParam(force));

    SConfigPlay c = racetest::TimeAttack(EStage_TA_HakoneFor);
    CSeq::Init(c);
    CSeq::pConfig->MyCar.nTunePower = 5; // a second set-up leaves this race alone
    CSeq::Init(c);
    EXPECT_EQ(CSeq::pConfig->MyCar.nTunePower, 5);
    EXPECT_TRUE(CSeq::GetReactiveParam(force));
    EXPECT_EQ(CSeq::GetCutInInfoPt(), nullptr);
    EXPECT_EQ(CSeq::GetRivalLoadNumber(), -1);
    SPlayResult result{};
    result.nRank = 42;
    EXPECT_FALSE(CSeq::GetPlayResult(&result));
    EXPECT_EQ(result.nRank, 42);
    S2DInfoStory story{};
    EXPECT_FALSE(CSeq::Get2DInfoStory(&story));
    S2DInfoTimeAttack timeAttack{};
    EXPECT_TRUE(CSeq::Get2DInfoTimeAttack(&timeAttack));
    SInfoCarDisp disp;
    EXPECT_FALSE(CSeq::GetInfoOtherCarDisp(3, &disp, nullptr));
    EXPECT_FALSE(CSeq::GetInfoOtherCarDisp(16, &disp, nullptr));
    Zuz::Math::kvVec3f a, b;
    EXPECT_TRUE(CSeq::GetInfoSplitLine(&a, &b));
    EXPECT_FALSE(CSeq::GetInfoGoalLine(&a, &b)); // 8 km on: beyond the next area
    EXPECT_EQ(a.x, 0.0f);
    S2DInfoMeter meter{};
    for (int f = 0; f < 10; ++f) {
        CSeq::Exec(clGameInput{});
        CSeq::Get2DInfoMeter(&meter);
        EXPECT_TRUE(meter.fRevNeedle >= 0.04f && meter.fRevNeedle <= 1.0f);
    }
    CSeq::End();
    EXPECT_FALSE(CSeq::GetReactiveParam(force));
    EXPECT_EQ(CSeq::GetCutInInfoPt(), nullptr);
    SPlayState state{};
    CSeq::GetPlayState(&state);
    EXPECT_EQ(state.eState, EPlayState_CountDown);
    EXPECT_TRUE(CSeq::GetPlayLog(&log));
    EXPECT_EQ(log.fastCount, 0);
    CSeq::End(); // a second end does nothing
}

// After a race the title judgement works on the log the race kept, not on the caller's.
TEST_F(Facade, TitleJudgementReadsTheLogOfTheRace) {
    CSeq::Init(racetest::TimeAttack(EStage_TA_HakoneFor));
    CSeq::End();
    WixTitle::_TitleRunningLog_ kept{};
    ASSERT_TRUE(CSeq::GetPlayLog(&kept));

    WixTitle::_TitleData_ d;
    d.gameMode = 4;
    std::memset(&d.runningLog, 0xA5, sizeof d.runningLog);
    WixTitle::_TITLEDATALIST_ out;
    WixTitle::GetTitleList(d, out);
    EXPECT_EQ(0, std::memcmp(&kept, &d.runningLog, sizeof kept));
}

TEST_F(Facade, FeatureRatesAndReversingByMode) {
    SConfigPlay c{};
    c.eGameMode = EGameMode_TenFight;
    c.MyCar = {ECarType_BNR34, 10, 10, ETransmission_AT, EPlayView_3rd, true, true, false};
    c.RaceField = GetConfigRaceField_TenFight(EStage_Ten_C1In, 0);
    CSeq::Init(c);
    EXPECT_FLOAT_EQ(CSetting::fRateFeatureMu, 0.6f);
    EXPECT_FALSE(CSeq::pMachine->bFreeReverse);
    EXPECT_EQ(CSeq::pRivalCarAry[0], nullptr);
    // after the first count-down frame the screen is told to load the rival the next frame makes
    CSeq::Exec(clGameInput{});
    EXPECT_EQ(CSeq::GetRivalLoadNumber(), 0);
    EXPECT_EQ(CSeq::pRivalCarAry[0], nullptr);
    CSeq::Exec(clGameInput{});
    EXPECT_EQ(CSeq::GetRivalLoadNumber(), -1);
    EXPECT_NE(CSeq::pRivalCarAry[0], nullptr);
    CSeq::End();

    SConfigPlay n = racetest::TimeAttack(EStage_TA_HakoneFor);
    n.eGameMode = EGameMode_NONE;
    CSeq::Init(n);
    EXPECT_FLOAT_EQ(CSetting::fRateFeatureMu, 1.0f);
    EXPECT_TRUE(CSeq::pMachine->bFreeReverse);
    EXPECT_EQ(CState::eState, EPlayState_NONE);
    CSeq::End();
}

TEST_F(Facade, SetUpClearsTheDeveloperEditorsValuesAndEachFrameShowsIt) {
    Vorq::ExtFloatEdit.fValueAry[0] = 1.5f;
    Vorq::ExtFloatEdit.fValueAry[3] = -2.0f;
    CSeq::Init(racetest::TimeAttack(EStage_TA_HakoneFor));
    for (float v : Vorq::ExtFloatEdit.fValueAry)
        EXPECT_EQ(v, 0.0f);
    const int shown = Vorq::ExtFloatEdit.nFrame;
    CSeq::Exec(clGameInput{});
    CSeq::Exec(clGameInput{});
    EXPECT_EQ(Vorq::ExtFloatEdit.nFrame, shown + 2);
    CSeq::End();
}

// A configuration the race cannot be set up from is refused before anything is made: a stage that is
// not a course, or a game mode out of range. The facade stays empty and a good one sets up after.
TEST_F(Facade, UnknownStageOrGameModeIsRefused) {
    const struct {
        EStage stage;
        EGameMode mode;
        const char* error;
    } cases[] = {
        {EStage_NONE, EGameMode_TimeAttack, "unknown stage 0"},
        {EStage(EStage_TERMINAL), EGameMode_TimeAttack, "unknown stage"},
        {EStage(-3), EGameMode_Story, "unknown stage -3"},
        {EStage_TA_HakoneFor, EGameMode(EGameMode_TERMINAL), "unknown game mode"},
        {EStage_TA_HakoneFor, EGameMode(-1), "unknown game mode -1"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.error);
        SConfigPlay c = racetest::TimeAttack(EStage_TA_HakoneFor);
        c.RaceField.eStage = k.stage;
        c.eGameMode = k.mode;
        EXPECT_FALSE(CSeq::Init(c));
        EXPECT_EQ(std::string(CSeq::GetInitError()).rfind(k.error, 0), 0u) << CSeq::GetInitError();
        EXPECT_FALSE(CSeq::bIsInitialized);
        EXPECT_EQ(CSeq::pMachine, nullptr);
        CSeq::End();
    }
    EXPECT_TRUE(CSeq::Init(racetest::TimeAttack(EStage_TA_HakoneFor)));
    EXPECT_STREQ(CSeq::GetInitError(), "");
    EXPECT_NE(CSeq::pMachine, nullptr);
    CSeq::End();
}
