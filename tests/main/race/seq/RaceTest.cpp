// Whole races, headless: every mode's way to its end, with the per-frame invariants.
#include "RaceFixture.h"

#include "main/race/car/CMachine.h"
#include "main/race/control/SCarryover.h"
#include "main/race/other/COtherGen.h"
#include "main/race/rival/CRivalCar.h"
#include "main/race/seq/CBranch.h"
#include "main/race/seq/CSeqCam.h"
#include "main/race/seq/CTimeKeeper.h"

#include <cfloat>
#include <unistd.h>

using namespace racetest;
using racerun::EDrive;
using racerun::SOptions;

TEST_F(Race, TimeAttackDrivenByThePilotReachesTheGoalWithItsSplits) {
    const SConfigPlay c = TimeAttack(EStage_TA_HakoneFor);
    SOptions o;
    o.fPilotKmh = 160.0f;
    o.nMaxFrames = 60 * 200;
    Checker check;
    const racerun::SSummary s = racerun::Run(c, o, std::ref(check));
    EXPECT_EQ(s.eFinal, EPlayState_Goal) << racerun::FormatSummary(s);
    ASSERT_TRUE(s.bResult);
    EXPECT_TRUE(s.Result.bGoal);
    EXPECT_EQ(s.Result.nRank, 0);
    // three intermediate checkpoints and the goal, each later than the one before
    ASSERT_EQ(s.Splits.size(), 4u);
    for (size_t i = 1; i < s.Splits.size(); ++i)
        EXPECT_GT(s.Splits[i], s.Splits[i - 1]);
    EXPECT_FLOAT_EQ(s.Result.fTime, s.Splits.back());
    EXPECT_NEAR(s.Result.fRunDist, c.RaceField.fGoalOdo - c.RaceField.fStartAZ, 3000.0f);
    EXPECT_EQ(check.Count(EPlayState_GoalWait), 1); // outside the versus it lasts one frame
    EXPECT_EQ(check.Count(EPlayState_CountDown), 240);
}

TEST_F(Race, AnIdleRaceEndsInTimeUpAfterTheSlowDown) {
    const SConfigPlay c = TimeAttack(EStage_TA_HakoneBack);
    SOptions o;
    o.eDrive = EDrive::Idle;
    o.nMaxFrames = 60 * 200;
    o.nFramesAfterEnd = 30;
    Checker check;
    const racerun::SSummary s = racerun::Run(c, o, std::ref(check));
    EXPECT_EQ(s.eFinal, EPlayState_TimeUp);
    ASSERT_TRUE(s.bResult);
    EXPECT_FALSE(s.Result.bGoal);
    // 150 s of rest time, run down frame by frame from the end of the count-down
    EXPECT_EQ(check.Count(EPlayState_Run), 9000);
    // a car standing still leaves the slow-down at once, waits one frame, and the race is up
    EXPECT_EQ(check.Count(EPlayState_SlowDown), 1);
    EXPECT_EQ(check.Count(EPlayState_StopWait), 1);
    EXPECT_EQ(check.Count(EPlayState_TimeUp), 31);
    EXPECT_FLOAT_EQ(check.frames.back().fRest, 0.0f);
    WixTitle::_TitleRunningLog_ log{};
    ASSERT_TRUE(Vorq::CSeq::GetPlayLog(&log));
    EXPECT_TRUE(log.timeUp);
    EXPECT_FALSE(log.retired);
    EXPECT_FALSE(log.anyContact);
    EXPECT_EQ(log.fastCount, 0);
}

TEST_F(Race, ReversingPastTheLimitRetires) {
    SConfigPlay c = TimeAttack(EStage_TA_HakoneFor);
    c.MyCar.eTransMission = ETransmission_MT;
    SOptions o;
    o.eDrive = EDrive::Script;
    std::string err;
    ASSERT_TRUE(racerun::ParseScript("1 0 0 0 -1\n250 0 1 0 -2\n", &o.Script, &err)) << err;
    o.nMaxFrames = 60 * 60;
    Checker check;
    float retireRestMin = 4.0f;
    const racerun::SSummary s = racerun::Run(c, o, [&](const racerun::SFrame& f) {
        check(f);
        retireRestMin = std::min(retireRestMin, Vorq::CState::GetRetireRestTime());
    });
    EXPECT_EQ(s.eFinal, EPlayState_Retire) << racerun::FormatSummary(s);
    EXPECT_TRUE(s.bResult);
    EXPECT_FLOAT_EQ(retireRestMin, 0.0f);
    // the title log kept after the race says how it ended
    WixTitle::_TitleRunningLog_ log{};
    ASSERT_TRUE(Vorq::CSeq::GetPlayLog(&log));
    EXPECT_TRUE(log.retired);
    EXPECT_FALSE(log.timeUp);
    EXPECT_NE(log.lastArea, 0); // where it stood when it retired
    // once reversing it got no further back than the limit behind its furthest point
    float furthest = 0.0f, least = 1e30f;
    for (const auto& f : check.frames) {
        if (f.nFrame < 250)
            continue;
        furthest = std::max(furthest, f.fMcOdo);
        least = std::min(least, f.fMcOdo);
    }
    EXPECT_GT(furthest - least, 25000.0f);
    EXPECT_LT(furthest - least, 33000.0f); // 30 m and the last frames' overshoot
}

TEST_F(Race, RetireSwitchedOffKeepsTheCarReversing) {
    SConfigPlay c = TimeAttack(EStage_TA_HakoneFor);
    c.MyCar.eTransMission = ETransmission_MT;
    c.MyCar.bRetireEnable = false;
    SOptions o;
    o.eDrive = EDrive::Script;
    std::string err;
    ASSERT_TRUE(racerun::ParseScript("1 0 0 0 -1\n250 0 1 0 -2\n", &o.Script, &err)) << err;
    o.nMaxFrames = 60 * 20;
    Checker check;
    const racerun::SSummary s = racerun::Run(c, o, std::ref(check));
    EXPECT_EQ(s.eFinal, EPlayState_Run);
    EXPECT_FLOAT_EQ(Vorq::CState::GetRetireRestTime(), 4.0f);
}

TEST_F(Race, ATenRaceCyclesItsRivalsToTheEnd) {
    SConfigPlay c{};
    c.eGameMode = EGameMode_TenFight;
    c.MyCar = {ECarType_BNR34, 23, 23, ETransmission_AT, EPlayView_3rd, true, true, false};
    c.RaceField = GetConfigRaceField_TenFight(EStage_Ten_C1In, 0);
    c.TenFight.nLevel = 0;
    SOptions o;
    o.fPilotKmh = 300.0f;
    o.nMaxFrames = 60 * 60 * 12;
    o.nFramesAfterEnd = 2;
    Checker check;
    int madeRivals = 0;
    int goalCamera = 0; // frames the goal camera ran
    const racerun::SSummary s = racerun::Run(c, o, [&](const racerun::SFrame& f) {
        check(f);
        madeRivals += f.bPlaced ? 1 : 0;
        goalCamera += Vorq::CSeqCamGoal::eState == 1 ? 1 : 0;
    });
    EXPECT_GT(goalCamera, 0); // a Ten race's goal always starts it
    EXPECT_EQ(s.eFinal, EPlayState_Goal) << racerun::FormatSummary(s) << "\n"
                                         << racerun::FormatFrame(check.frames.back());
    EXPECT_EQ(s.nMaxTenPhase, 9);
    EXPECT_EQ(madeRivals, 10);
    EXPECT_EQ(check.Count(EPlayState_Defeat) >= 10, true);
    ASSERT_TRUE(s.bResult);
    EXPECT_GE(s.Result.nTenFightResult, 1);
    EXPECT_LE(s.Result.nTenFightResult, 3);
}

TEST_F(Race, AStoryRaceSuspendedWritesTheCarryOverAndTheNextRaceResumesFromIt) {
    SConfigPlay c{};
    c.eGameMode = EGameMode_Story;
    c.MyCar = {ECarType_BNR34, 20, 20, ETransmission_AT, EPlayView_3rd, true, true, false};
    c.Story.nLap = 0;
    c.Story.eSeries = ESeries(1); // the first chapter is suspended 3.5 km on
    c.Story.nCharacterNum = 1;
    c.Story.eCharacterAry[0] = ECharacter(1);
    c.Story.eCarTypeAry[0] = ECarType_FD3S;
    c.RaceField = GetConfigRaceField_Story(c.Story.eSeries, c.Story.nLap);
    SOptions o;
    o.fPilotKmh = 180.0f;
    o.nMaxFrames = 60 * 200;
    Checker check;
    const racerun::SSummary s = racerun::Run(c, o, std::ref(check));
    ASSERT_EQ(s.eFinal, EPlayState_Suspend) << racerun::FormatSummary(s);
    EXPECT_FALSE(s.bResult); // a suspended race has no result yet
    const racerun::SFrame& last = check.frames.back();

    Vorq::SCarryover saved;
    saved.SetDefault();
    ASSERT_TRUE(saved.Load(this->carry.c_str()));
    EXPECT_EQ(saved.eStage, c.RaceField.eStage);
    EXPECT_NEAR(saved.TravelDist, last.fMcOdo - c.RaceField.fStartAZ, 1.0f);
    EXPECT_NEAR(saved.RestTime, last.fRest, 1e-3f);
    EXPECT_NEAR(saved.TotalTime, last.fTime, 1e-3f);
    EXPECT_TRUE(saved.bExistAry[0]);
    EXPECT_TRUE(saved.bExistAry[1]);
    EXPECT_FALSE(saved.bExistAry[2]);
    EXPECT_GT(saved.fSpeedAry[0], 30000.0f);

    // the next race of the chapter starts running where the last one stopped
    Vorq::CSeq::nRandomSeedOverride = 7;
    Vorq::CSeq::Init(c);
    EXPECT_EQ(Vorq::CState::eState, EPlayState_Run);
    // placed at the stored point, then stepped once so every output is valid
    EXPECT_NEAR(Vorq::CSeq::pMachine->Slit.fOdo, last.fMcOdo + saved.fSpeedAry[0] / 60.0f, 100.0f);
    EXPECT_NEAR(Vorq::CSeq::pMachine->Slit.fPX, saved.FirstPointAry[0].fPX, 50.0f);
    EXPECT_FLOAT_EQ(Vorq::CState::fTDec_Rest, saved.RestTime);
    EXPECT_FLOAT_EQ(Vorq::CSeq::pTimeKeeper->fTime, saved.TotalTime);
    EXPECT_FLOAT_EQ(Vorq::CSeq::fStartOdo, c.RaceField.fStartAZ);
    ASSERT_NE(Vorq::CSeq::pRivalCarAry[0], nullptr);
    EXPECT_NEAR(Vorq::CSeq::pRivalCarAry[0]->Slit.fOdo, last.fRivalOdo[0] + saved.fSpeedAry[1] / 60.0f,
                150.0f);
    ASSERT_NE(Vorq::CSeq::GetCutInInfoPt(), nullptr);
    EXPECT_NEAR(Vorq::CSeq::GetCutInInfoPt()->fStartDist, saved.TravelDist * 0.001f, 1e-3f);
    Vorq::CSeq::End();
}

TEST_F(Race, AStoryRaceThatEndsOtherwiseWritesNoCarryOver) {
    SConfigPlay c{};
    c.eGameMode = EGameMode_Story;
    c.MyCar = {ECarType_BNR34, 20, 20, ETransmission_AT, EPlayView_3rd, true, true, false};
    c.Story.eSeries = ESeries(1);
    c.Story.nCharacterNum = 1;
    c.Story.eCharacterAry[0] = ECharacter(1);
    c.Story.eCarTypeAry[0] = ECarType_FD3S;
    c.RaceField = GetConfigRaceField_Story(c.Story.eSeries, 0);
    SOptions o;
    o.eDrive = EDrive::Idle;
    o.nMaxFrames = 60 * 30;
    racerun::Run(c, o);
    EXPECT_FALSE(std::filesystem::exists(carry));
}

TEST_F(Race, TheSameSeedGivesTheSameTrace) {
    const SConfigPlay c = TimeAttack(EStage_TA_C1In, true);
    SOptions o;
    o.fPilotKmh = 180.0f;
    o.nMaxFrames = 60 * 40;
    o.nSeed = 4242;
    const racerun::SSummary a = racerun::Run(c, o);
    const racerun::SSummary b = racerun::Run(c, o);
    EXPECT_EQ(a.nTraceHash, b.nTraceHash);
    EXPECT_EQ(a.nFrames, b.nFrames);
}

TEST_F(Race, AStoryRaceWithTrafficIsTheSameTwiceForOneSeed) {
    SConfigPlay c{};
    c.eGameMode = EGameMode_Story;
    c.MyCar = {ECarType_BNR34, 20, 20, ETransmission_AT, EPlayView_3rd, true, true, false};
    c.Story.nLap = 1; // traffic
    c.Story.eSeries = ESeries(2);
    c.Story.nCharacterNum = 1;
    c.Story.eCharacterAry[0] = ECharacter(1);
    c.Story.eCarTypeAry[0] = ECarType_FD3S;
    c.RaceField = GetConfigRaceField_Story(c.Story.eSeries, 1);
    SOptions o;
    o.fPilotKmh = 150.0f;
    o.nMaxFrames = 60 * 30;
    o.nSeed = 99;
    ASSERT_NE(c.RaceField.eStage, EStage_Free_Metro);
    Checker check;
    int traffic = 0;
    const racerun::SSummary a = racerun::Run(c, o, [&](const racerun::SFrame& f) {
        check(f);
        if (Vorq::CSeq::pOtherGen != nullptr)
            for (bool alive : Vorq::CSeq::pOtherGen->abAlive)
                traffic += alive ? 1 : 0;
    });
    EXPECT_GT(traffic, 0) << Vorq::Stage_To_StageName(c.RaceField.eStage);
    const racerun::SSummary b = racerun::Run(c, o);
    EXPECT_EQ(a.nTraceHash, b.nTraceHash);
    EXPECT_GT(check.frames.back().nRivals, 0);
}

// A free-driving stage follows the player's own course: lookups ahead and behind (the camera,
// the HUD lines, the road under the wheels) must not move it.
TEST_F(Race, ThePlayerAloneOnAFreeDrivingStageRunsOnWithoutJumps) {
    SConfigPlay c = TimeAttack(EStage_Free_Metro);
    c.RaceField.fGoalOdo = FLT_MAX; // a free-driving stage has no goal of its own
    SOptions o;
    o.fPilotKmh = 200.0f;
    o.nMaxFrames = 60 * 90;
    Checker check;
    racerun::Run(c, o, std::ref(check));
    ASSERT_FALSE(check.frames.empty());
    EXPECT_GT(check.frames.back().fMcOdo - check.frames.front().fMcOdo, 2.0e6f); // over 2 km
}

// Alone on a stage with junctions the player's own side of the road picks each branch: the
// agreement passes the line, decides in the next frame and waits for the next fork.
TEST_F(Race, AloneOnAJunctionStageTheSideOfTheRoadPicksTheBranch) {
    struct SRun {
        std::vector<const Vorq::SAreaData*> forks, taken;
        std::vector<Vorq::EBranchState> states;
        bool bDeciding = false; // the HUD showed the choice coming with the distance to the line
        int nSide[4] = {};      // frames the HUD showed each junction state
    };
    const auto drive = [&](float px) {
        SConfigPlay c = TimeAttack(EStage_Branch_Metro);
        c.RaceField.fGoalOdo = FLT_MAX;
        SOptions o;
        o.fPilotKmh = 180.0f;
        o.fPilotPX = px;
        o.nMaxFrames = 60 * 120;
        Checker check;
        SRun run;
        const Vorq::SAreaData* last = nullptr;
        racerun::Run(c, o, [&](const racerun::SFrame& f) {
            check(f);
            const Vorq::SAreaData* now = Vorq::CSeq::pMachine->Slit.GetArea();
            if (last != nullptr && now != last && last->pNext[1] != nullptr) {
                run.forks.push_back(last);
                run.taken.push_back(now);
            }
            last = now;
            if (run.states.empty() || run.states.back() != Vorq::CBranch::eState)
                run.states.push_back(Vorq::CBranch::eState);
            S2DInfoJctSelect js{};
            if (Vorq::CSeq::Get2DInfoJctSelect(&js)) {
                run.nSide[js.eJctState] += 1;
                run.bDeciding =
                    run.bDeciding || (js.eJctState == EJctState_DECIDING && js.fDecideDist > 0.0f);
            }
        });
        return run;
    };
    for (float px : {-3000.0f, 3000.0f}) {
        SCOPED_TRACE(px);
        const SRun run = drive(px);
        ASSERT_GE(run.forks.size(), 1u);
        EXPECT_TRUE(run.bDeciding);
        EXPECT_GT(run.nSide[px > 0.0f ? EJctState_Right : EJctState_Left], 0);
        EXPECT_EQ(run.nSide[px > 0.0f ? EJctState_Left : EJctState_Right], 0);
        for (size_t i = 0; i < run.forks.size(); ++i)
            EXPECT_EQ(run.taken[i], run.forks[i]->pNext[px > 0.0f ? 1 : 0]) << run.forks[i]->pName;
        // Not -> SelfCrs -> WaitAll -> Not, once per fork
        ASSERT_GE(run.states.size(), 4u);
        constexpr Vorq::EBranchState cycle[3] = {Vorq::EBranchState_Not, Vorq::EBranchState_SelfCrs,
                                                 Vorq::EBranchState_WaitAll};
        for (size_t i = 0; i < run.states.size(); ++i)
            EXPECT_EQ(run.states[i], cycle[i % 3]) << i;
    }
}
