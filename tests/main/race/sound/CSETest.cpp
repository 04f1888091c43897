// The car sound control against a recording stand-in of the audio functions.
#include "main/race/sound/CSE.h"
#include "AudioRecorder.h"
#include "main/audio/race/clRaceSoundOut.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Vorq;

namespace {

bool Has(const std::string& line) {
    return std::find(gAudioLog.begin(), gAudioLog.end(), line) != gAudioLog.end();
}

class Sound : public ::testing::Test {
protected:
    void SetUp() override {
        gAudioLog.clear();
        gOneshotPlaying = gValbPlaying = false;
        clRaceSoundOut::install();
        CSE::Init();
    }
    void TearDown() override { CSE::End(); }
};

} // namespace

TEST_F(Sound, PlayerRequestClampsRpmAndScalesVolumes) {
    CSE::Mc_Load(5, 10, 3);
    CSE::Mc_Load(5, 10, 3); // a loaded slot loads once
    EXPECT_EQ(std::count(gAudioLog.begin(), gAudioLog.end(), "EngineInit 0 5 10"), 1);
    CInfoSEMc s;
    s.Init(true, false);
    struct {
        float rpm;
        const char* sent;
    } cases[] = {{12000, "Rpm 0 8999"}, {100, "Rpm 0 300"}, {4500.7f, "Rpm 0 4500"}};
    for (auto c : cases) {
        gAudioLog.clear();
        s.fEngineRpm = c.rpm;
        s.fEngineVol = 1.0f;
        CSE::Mc_Req(&s);
        EXPECT_TRUE(Has(c.sent)) << c.rpm;
        EXPECT_TRUE(Has("EngineVol 0 0.7300"));
        EXPECT_FALSE(Has("FrequencyRev 22000")); // no rev sound on this car
    }
    // muted: nothing reaches the audio layer until the mute is cancelled
    CSE::Mc_Mute();
    gAudioLog.clear();
    CSE::Mc_Req(&s);
    EXPECT_TRUE(gAudioLog.empty());
    CSE::MuteCancelAll();
    CSE::Mc_Req(&s);
    EXPECT_FALSE(gAudioLog.empty());
}

TEST_F(Sound, OneShotsAlternateAndWaitForTheirChannel) {
    CSE::Mc_Load(5, 10, 3);
    CInfoSEMc s;
    s.Init(true, true);
    s.bBackfireReq = true;
    s.nBackfireFreq = 22500;
    s.fBackfireVol = 1.0f;
    CSE::Mc_Req(&s); // nCnt 1
    EXPECT_TRUE(Has("ShotPlay 9"));
    gAudioLog.clear();
    CSE::Mc_Req(&s); // nCnt 2
    EXPECT_TRUE(Has("ShotPlay 10"));
    s.bBackfireReq = false;
    s.bScrapeReq = true;
    gAudioLog.clear();
    CSE::Mc_Req(&s); // nCnt 3: the ordinary scrape
    EXPECT_TRUE(Has("ShotPlay 6"));
    gAudioLog.clear();
    CSE::Mc_Req(&s); // nCnt 4
    EXPECT_TRUE(Has("ShotPlay 5"));
    s.nAwayFromRail = 1;
    gOneshotPlaying = true;
    gAudioLog.clear();
    CSE::Mc_Req(&s);
    EXPECT_FALSE(Has("ShotPlay 50")); // still playing
}

TEST_F(Sound, TrafficChannelsAreRentedWithinThirtyMetres) {
    CSE::OtAll_Load();
    CSE::SetBasePos({}, geo::CMatrix::Identity());
    COtherSE a, b, c, truck;
    a.Init(ECarType_NZE121, 0);
    b.Init(ECarType_NZE121, 0);
    c.Init(ECarType_RC2, 0);
    truck.Init(ECarType_TRUCK, 0);
    a.vPos = {0, 0, 10000};
    b.vPos = {0, 0, -10000};
    c.vPos = {5000, 0, 0};
    truck.vPos = {0, 0, 20000};
    auto frame = [&](std::initializer_list<COtherSE*> cars) {
        CSE::OtAll_Prep();
        for (COtherSE* s : cars)
            CSE::Ot_Req(s);
        CSE::OtAll_Sweep();
    };
    frame({&a, &b, &c, &truck});
    EXPECT_EQ(a.nEntry, 0);
    EXPECT_EQ(b.nEntry, 1);
    EXPECT_EQ(c.nEntry, -1);    // both car channels taken: silent
    EXPECT_EQ(truck.nEntry, 0); // the truck bank, channel 5
    EXPECT_TRUE(Has("OtherPlay 5"));
    a.vPos = {0, 0, 40000}; // beyond 30 m: its channel stops at once
    gAudioLog.clear();
    frame({&a, &b, &c, &truck});
    EXPECT_EQ(a.nEntry, -1);
    EXPECT_TRUE(Has("OtherStop 0"));
    EXPECT_EQ(c.nEntry, 0);
    gAudioLog.clear();
    frame({&c}); // the others stopped requesting: swept
    EXPECT_TRUE(Has("OtherStop 1"));
    EXPECT_TRUE(Has("OtherStop 5"));
}

TEST_F(Sound, BossToneAndRivalGears) {
    CTenSE t;
    t.Set(20000.0f);
    EXPECT_EQ(t.nFreq[1], 14000 + int(38000.0f * (1.0f - 20000.0f / 45000.0f)));
    EXPECT_FLOAT_EQ(t.fVol[1], 0.75f);
    t.Set(50000.0f);
    EXPECT_EQ(t.nFreq[1], 14000);
    EXPECT_EQ(t.fVol[1], 0.0f);
    CSE::Mc_Load(5, 10, 3);
    gAudioLog.clear();
    t.Set(20000.0f);
    CSE::Ten_Req(&t);
    EXPECT_TRUE(Has("VolumeTR2 0.5475"));

    CRivalSE r;
    r.Init(100.0f, 1.0f, 0.0f);
    r.SetFirst(0.0f);
    r.Drive({}, 50.0f);
    EXPECT_EQ(r.nGear, 1);
    r.Drive({}, 50.0f);
    EXPECT_EQ(r.nGear, 2);
    r.Drive({}, 50.0f);
    EXPECT_EQ(r.nGear, 2);
}
