#pragma once
// Whole races through the facade, with the checks that must hold on every frame.
#include "main/race/car/CMachine.h"
#include "main/race/car/CSetting.h"
#include "main/race/control/clGameInput.h"
#include "main/race/course/StageData.h"
#include "main/race/rival/CRivalCar.h"
#include "main/race/seq/CState.h"
#include "main/race/seq/SeqField.h"
#include "tests/support/TempFolder.h"
#include "tools/racerun/RaceRunner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace racetest {

inline SConfigPlay TimeAttack(EStage stage, bool traffic = false) {
    SConfigPlay c{};
    c.eGameMode = EGameMode_TimeAttack;
    c.MyCar = {ECarType_BNR34, 23, 23, ETransmission_AT, EPlayView_3rd, true, true, false};
    c.RaceField = GetConfigRaceField_TimeAttack(stage);
    c.TimeAttack.bOtherIsExist = traffic;
    c.TimeAttack.eCarType = ECarType_NZE121;
    c.Battle.nRndSeed = 0x12345678;
    c.Sampling.bAutoSampling = true;
    return c;
}

inline bool Edge(EPlayState a, EPlayState b) {
    if (a == b)
        return true;
    switch (a) {
    case EPlayState_CountDown:
        return b == EPlayState_Run;
    case EPlayState_Run:
        return b == EPlayState_Defeat || b == EPlayState_Retire || b == EPlayState_SlowDown ||
               b == EPlayState_GoalWait || b == EPlayState_Suspend;
    case EPlayState_SlowDown:
        return b == EPlayState_StopWait || b == EPlayState_GoalWait;
    case EPlayState_StopWait:
        return b == EPlayState_GoalWait || b == EPlayState_TimeUp;
    case EPlayState_GoalWait:
        return b == EPlayState_Goal;
    case EPlayState_Defeat:
        return b == EPlayState_CountDown || b == EPlayState_Goal;
    default:
        return false;
    }
}

// Collects every frame and checks the invariants against the frame before.
struct Checker {
    std::vector<racerun::SFrame> frames;
    int failures = 0;

    void operator()(const racerun::SFrame& f) {
        if (failures < 5)
            Check(f);
        frames.push_back(f);
    }

    void Fail(const racerun::SFrame& f, const std::string& what) {
        ++failures;
        ADD_FAILURE() << "frame " << f.nFrame << ": " << what << "\n" << racerun::FormatFrame(f);
    }

    void Check(const racerun::SFrame& f) {
        if (!f.bFinite)
            Fail(f, "a record is not finite");
        // ranks: a permutation, ordered by distance
        bool seen[4] = {};
        for (int r : f.nRank)
            if (r >= 0 && r < 4)
                seen[r] = true;
        for (bool s : seen)
            if (!s)
                Fail(f, "ranks are not a permutation");
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                if (f.fOdo[i] > f.fOdo[j] && f.nRank[i] > f.nRank[j])
                    Fail(f, "a car further on ranks behind");
        if (frames.empty())
            return;
        const racerun::SFrame& p = frames.back();
        if (!Edge(p.eState, f.eState))
            Fail(f, std::string("transition ") + Vorq::CState::StateName(p.eState) + " -> " +
                        Vorq::CState::StateName(f.eState));
        // the rest time falls by one frame per running frame, unless a checkpoint extended it
        const bool extended = frames.size() >= 2 && p.nNext != frames[frames.size() - 2].nNext;
        if (p.eState == EPlayState_Run && !extended && p.fRest > 0.02f) {
            const float d = p.fRest - f.fRest;
            if (std::fabs(d - 1.0f / 60.0f) > 2e-4f)
                Fail(f, "rest time fell by " + std::to_string(d));
        }
        if (!f.bPlaced && !p.bPlaced) {
            if (std::fabs(f.fMcOdo - p.fMcOdo) > 2500.0f)
                Fail(f, "the player's distance jumped by " + std::to_string(f.fMcOdo - p.fMcOdo));
            for (int i = 0; i < 3; ++i)
                if (f.fRivalOdo[i] != 0.0f && p.fRivalOdo[i] != 0.0f &&
                    std::fabs(f.fRivalOdo[i] - p.fRivalOdo[i]) > 2500.0f)
                    Fail(f, "rival " + std::to_string(i) + " jumped by " +
                                std::to_string(f.fRivalOdo[i] - p.fRivalOdo[i]));
        }
    }

    int Count(EPlayState s) const {
        int n = 0;
        for (const auto& f : frames)
            n += f.eState == s ? 1 : 0;
        return n;
    }
};

// A private carry-over file and the shipped configuration texts for each test.
class Race : public ::testing::Test {
protected:
    void SetUp() override {
        carry = (dir / "carry.txt").string();
        setenv("ARCADE_CARRYOVER_FILE", carry.c_str(), 1);
        setenv("ARCADE_DATA_DIR", (std::string(ZZ_SOURCE_DIR) + "/data").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("ARCADE_CARRYOVER_FILE");
        unsetenv("ARCADE_DATA_DIR");
    }

    zz::test::TempFolder folder{"racetest"};
    std::filesystem::path dir = folder.path();
    std::string carry;
};

} // namespace racetest
