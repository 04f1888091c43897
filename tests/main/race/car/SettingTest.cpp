// The player car's parameter set.
#include "main/race/car/CSetting.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

using namespace Vorq;

namespace {

STireDimension Dim() {
    STireDimension d;
    d.vFront = {730, 300, 1230};
    d.vRear = {695, 300, -1170};
    d.nPattern = 5;
    return d;
}

class Setting : public ::testing::Test {
protected:
    void SetUp() override { CSetting::Init(); }
    const SSettingSet& Make(EStage stage, ECarType car, int p, int h, bool card = true,
                            ETransmission t = ETransmission_MT, const STireDimension& d = Dim()) {
        return *s.GetSettingPt(stage, car, card, p, h, t, d);
    }
    CSetting s;
};

} // namespace

TEST_F(Setting, TuneCurvesRunFromZeroToOne) {
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(CSetting::fLevAryMu_Ary[k][0], 0.0f);
        EXPECT_EQ(CSetting::fLevAryTop_Ary[k][23], 1.0f);
    }
    EXPECT_NEAR(CSetting::fLevAryAcc_Ary[1][10], 0.9524f, 1e-4);
    EXPECT_EQ(CSetting::fLevAryAcc_Ary[1][19], CSetting::fLevAryAcc_Ary[1][10]);
}

TEST_F(Setting, LevelsSpanTheTuneRowsPlusTheCarsFeatures) {
    // NONE has no features: the rows themselves
    const SSettingSet& lo = Make(EStage_Free_Metro, ECarType_NONE, 0, 0);
    EXPECT_FLOAT_EQ(lo.Tune.fTop, 1.0f);
    EXPECT_FLOAT_EQ(lo.Tune.fAcc, 0.95f);
    const SSettingSet& hi = Make(EStage_Free_Metro, ECarType_NONE, 23, 23);
    EXPECT_FLOAT_EQ(hi.Tune.fTop, 1.387f);
    EXPECT_FLOAT_EQ(hi.Tune.fAcc, 1.06f);
    EXPECT_FLOAT_EQ(hi.Tune.fGrip, 1.205f);
    // 38RS: acc +1, top +3, grip -2
    const SSettingSet& rs = Make(EStage_Free_Metro, ECarType_38RS, 0, 0);
    EXPECT_FLOAT_EQ(rs.Tune.fTop, 1.0f + 3 * 0.33333334f * 0.0035f);
    EXPECT_FLOAT_EQ(rs.Tune.fAcc, 0.95f + 1 * 0.33333334f * 0.014f);
    EXPECT_FLOAT_EQ(rs.Tune.fGrip, 1.0f - 2 * 0.33333334f * 0.011f);
    EXPECT_FLOAT_EQ(rs.fCamDistOfs, 50.0f);
    EXPECT_EQ(rs.nEffectClass, 3);
}

TEST_F(Setting, BalanceGuestLevelsAndTransmission) {
    Make(EStage_Free_Hakone, ECarType_BNR34, 23, 0);
    EXPECT_EQ(s.fBalance, 1.0f);
    EXPECT_EQ(s.nCourseKind, 0);
    const SSettingSet& guest = Make(EStage_Free_Metro, ECarType_BNR34, 0, 0, false, ETransmission_AT);
    EXPECT_EQ(guest.nSoundPower, 4);
    EXPECT_EQ(guest.nSoundHandling, 3);
    EXPECT_EQ(guest.nPowerLevel, 0);
    EXPECT_FLOAT_EQ(guest.Power.fPower[1], 1.067f);
    EXPECT_TRUE(guest.bAutomatic);
    EXPECT_FLOAT_EQ(Make(EStage_Free_Metro, ECarType_BNR34, 0, 0).Power.fPower[1], 1.07f);
}

TEST_F(Setting, HandlingLevelSelectsBrakeSuspensionAndSway) {
    struct Case {
        ECarType car;
        int h;
        const SSusData* sus;
        float brakeX1;
        float swayGain;
    } cases[] = {
        {ECarType_BNR34, 0, &normalSus, 61111.11f, 4.082e-05f},
        {ECarType_BNR34, 1, &normalSus, 72222.22f, 4.082e-05f},
        {ECarType_BNR34, 2, &hardSus, 72222.22f, 3.292e-05f},
        {ECarType_BNR34, 6, &heavySus, 72222.22f, 3.092e-05f},
        {ECarType_BNR34, 9, &heavySus, 86111.11f, 3.092e-05f},
        {ECarType_NZE121, 20, &normalSus, 86111.11f, 4.082e-05f},
        {ECarType_KZH100G, 20, &normalSus, 86111.11f, 4.082e-05f},
    };
    for (const Case& c : cases) {
        const SSettingSet& set = Make(EStage_Free_Metro, c.car, 5, c.h);
        EXPECT_EQ(std::memcmp(&set.Sus, c.sus, sizeof(SSusData)), 0) << c.car << " h " << c.h;
        EXPECT_EQ(set.Brake.fX1, c.brakeX1) << c.h;
        EXPECT_EQ(set.Sway.fGain, c.swayGain) << c.car << " h " << c.h;
    }
    EXPECT_EQ(Make(EStage_Free_Metro, ECarType_KZH100G, 0, 0).fCamHeightOfs, 800.0f);
}

TEST_F(Setting, TyreDimensionsGoIntoTheBodyAndUnreadableOnesLeaveTheBuiltInBody) {
    const SSettingSet& set = Make(EStage_Free_Metro, ECarType_BNR34, 5, 5);
    EXPECT_EQ(set.Body.fTrackF, 1460.0f);
    EXPECT_EQ(set.Body.fAxleR, 1170.0f);
    EXPECT_EQ(set.Body.fHeight, 300.0f);
    EXPECT_EQ(set.Body.nPattern, 5);
    const SSettingSet& none =
        Make(EStage_Free_Metro, ECarType_BNR34, 5, 5, true, ETransmission_MT, STireDimension());
    EXPECT_EQ(std::memcmp(&none.Body, &normalBody, sizeof(SBodyData)), 0);
}

namespace {

// Every car kind at every power and handling level, as raw bytes of the sets.
std::string DumpAll() {
    CSetting::Init();
    CSetting s;
    std::string out;
    for (EStage stage : {EStage_Free_Hakone, EStage_Free_Metro})
        for (int car = 0; car < 42; ++car)
            for (int lev = 0; lev < 24; ++lev)
                for (bool at : {false, true}) {
                    const SSettingSet* set = s.GetSettingPt(stage, ECarType(car), lev % 2 == 0, lev, 23 - lev,
                                                            at ? ETransmission_AT : ETransmission_MT, Dim());
                    // Env and Power hold no padding; the other members go through their values
                    out.append(reinterpret_cast<const char*>(&set->Env), offsetof(SSettingSet, HitBox));
                    out.append(reinterpret_cast<const char*>(&set->Tune), sizeof set->Tune);
                    char buf[256];
                    std::snprintf(buf, sizeof buf, "%a %a %a %a %a %a %a %d|", set->Engine.fTorqueScale,
                                  set->Gear.fFinal, set->Brake.fG0, set->Brake.fG1, set->fFeatureRate,
                                  set->YawLimit.fLatAcc, set->Body.fTrackF, set->Gear.nGear);
                    out += buf;
                }
    return out;
}

} // namespace

TEST(SettingDump, IdenticalAcrossTwoRuns) {
    int fd[2];
    ASSERT_EQ(pipe(fd), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fd[0]);
        const std::string d = DumpAll();
        size_t off = 0;
        while (off < d.size()) {
            const ssize_t n = write(fd[1], d.data() + off, d.size() - off);
            if (n <= 0)
                _exit(2);
            off += size_t(n);
        }
        _exit(0);
    }
    close(fd[1]);
    std::string child;
    char buf[65536];
    ssize_t n;
    while ((n = read(fd[0], buf, sizeof buf)) > 0)
        child.append(buf, size_t(n));
    close(fd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string mine = DumpAll();
    EXPECT_GT(mine.size(), 1000u);
    EXPECT_TRUE(child == mine);
}
