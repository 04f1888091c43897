// The facade and the SND functions: the choices they make from their tables
// and arguments, and a run without a sound device.
#include "AudioTestSupport.h"

#include "main/audio/SND.h"
#include "main/audio/clALBuffer.h"
#include "main/audio/clAudioControl.h"
#include "main/audio/clAudioDataManage.h"
#include "main/audio/clAudioDevice.h"
#include "main/audio/clAudioPerformance.h"
#include "main/audio/clAudioStreamManage.h"
#include "tables/audio/AudioTables.h"
#include "tools/soundgen/SoundSet.h"

#include <cmath>
#include <cstring>

using namespace nsAudioTest;
using nsAudio::clAudio;
using nsAudio::clAudioDataManage;

namespace {

// The tone held by a loaded 16-bit PCM sound.
double toneOfLoaded(const nsAudio::clAudioPerformance* sound) {
    if (!sound)
        return 0.0;
    const clWaveFile& w = sound->getALBufferPtr()->getWave();
    std::vector<float> s;
    for (uint32_t i = 0; i + 1 < w.getDataSize(); i += 2)
        s.push_back(static_cast<int16_t>(w.getData()[i] | (w.getData()[i + 1] << 8)) / 32768.0f);
    return zeroCrossingFrequency(s, static_cast<int>(w.sampleRate));
}

double toneOfLoop(int loopSound) {
    return nsSoundGen::toneOf(nsAudio::kLoopWaveDescs[loopSound].path);
}

class FacadeTest : public AudioFixture {};

} // namespace

TEST(AudioFacadeTables, EngineTypeFromCarTypeAndTuning) {
    struct stCase {
        int carType;
        int tuning;
        int type;
    };
    const std::vector<stCase> cases = {
        {9, 23, 20}, // tuning above 11 reads row 11: column 3
        {9, 0, 4},    {9, 2, 4},  {9, 8, 12},  {15, 0, 0},  {33, 0, 24},
        {33, 11, 26}, {41, 7, 1}, {42, 0, -1}, {-1, 0, -1},
    };
    for (const stCase& c : cases) {
        EXPECT_EQ(nsAudio::GetEngineTypeFromCarType(c.carType, c.tuning), c.type)
            << c.carType << "/" << c.tuning;
    }
}

TEST(AudioFacadeTables, TrackTitlesAndFiles) {
    EXPECT_EQ(nsAudio::getMusicTitle(nsAudio::BGM_NONE), L"NO BGM");
    EXPECT_EQ(nsAudio::getMusicTitle(nsAudio::BGM_TEST), L"K2R5export");
    EXPECT_EQ(nsAudio::getMusicTitle(static_cast<nsAudio::emBgmType>(40)), L"xxx");
    EXPECT_EQ(nsAudio::getMusicTitle(static_cast<nsAudio::emBgmType>(55)),
              nsAudio::getMusicTitle(static_cast<nsAudio::emBgmType>(63))); // one title per Ten group
    for (int t = 0; t < 40; ++t) {
        const std::wstring title = nsAudio::getMusicTitle(static_cast<nsAudio::emBgmType>(t));
        EXPECT_GE(title.size(), 13u) << t;
        EXPECT_LE(title.size(), 37u) << t;
    }
    EXPECT_STREQ(nsAudio::kBgmTracks[100].path, "/tmp/sys_04.wav");
    EXPECT_FLOAT_EQ(nsAudio::kBgmTracks[100].relativeVolume, 2.5f);
    EXPECT_FLOAT_EQ(nsAudio::kBgmTracks[101].relativeVolume, 1.0f);
}

TEST_F(FacadeTest, WorkedValues) {
    // The engine a car type and tuning load.
    ASSERT_TRUE(audio->initializeEngine(0, 9, 23));
    EXPECT_EQ(clAudioDataManage::GetPlayerDescPtr(0)->engineTable,
              clAudioDataManage::GetEngineDescPtr(20, 0));
    ASSERT_TRUE(audio->initializeEngine(1, 9, 0));
    EXPECT_EQ(clAudioDataManage::GetPlayerDescPtr(1)->engineTable, clAudioDataManage::GetEngineDescPtr(4, 0));
    EXPECT_FALSE(audio->initializeEngine(2, 42, 0));
    EXPECT_EQ(audio->getEngineType(7, 42, 0), -1);

    // The loop sounds a car type and tuning load.
    struct stLoopCase {
        int carType, tuning, brakeStep, slot, loopSound;
    };
    const std::vector<stLoopCase> loops = {
        {9, 23, 23, 1, 3}, {9, 23, 23, 2, 6}, {9, 5, 0, 1, 2}, {9, 0, 0, 1, 1},
        {9, 0, 0, 0, 4},   {9, 0, 0, 3, 0},   {9, 0, 0, 5, 9}, {9, 0, 0, 10, 14},
    };
    for (const stLoopCase& c : loops) {
        audio->initializeLoop(c.carType, c.tuning, c.brakeStep);
        EXPECT_NEAR(toneOfLoaded(clAudioDataManage::GetLoopDescPtr(c.slot)->sound), toneOfLoop(c.loopSound),
                    1.0)
            << "slot " << c.slot;
    }
    EXPECT_EQ(clAudioDataManage::GetLoopDescPtr(4)->sound, nullptr) << "loop slot 4 is never loaded";

    // Music requests outside the table are refused before the stream manager.
    EXPECT_FALSE(audio->playStream(static_cast<nsAudio::emBgmType>(102), nsAudio::SND_CTL_RESTART));
    EXPECT_FALSE(audio->playStream(static_cast<nsAudio::emBgmType>(-2), nsAudio::SND_CTL_RESTART));
    EXPECT_TRUE(audio->playStream(nsAudio::BGM_NONE, nsAudio::SND_CTL_RESTART));
}

TEST_F(FacadeTest, TheValveFollowsTheLastLoopInitialisation) {
    clAudio::currentCarType = -1; // as at start-up, whatever an earlier test in this program chose
    audio->initializeOneshot();
    audio->playValb();
    EXPECT_FALSE(audio->isPlayingValb()) << "no car type yet";
    for (int id = 0; id < 3; ++id)
        EXPECT_FALSE(audio->isPlayingOneshot(id));

    const std::vector<std::pair<int, int>> cases = {
        {33, nsAudio::ONESHOT_VALB3}, {1, nsAudio::ONESHOT_VALB2}, {0, nsAudio::ONESHOT_VALB1}};
    for (const auto& [carType, valve] : cases) {
        audio->initializeLoop(carType, 0, 0);
        nsAudio::SNDPlayValb();
        EXPECT_TRUE(audio->isPlayingOneshot(valve)) << carType;
        EXPECT_TRUE(nsAudio::SNDIsPlayingValb());
        nsAudio::SNDVolumeValb(0.5f);
        EXPECT_FLOAT_EQ(audio->getOneshotVolPer(valve), 0.5f);
        nsAudio::SNDStopValb();
        EXPECT_FALSE(audio->isPlayingOneshot(valve));
    }
    audio->releaseLoop();
    EXPECT_EQ(clAudio::currentCarType, 0) << "releasing keeps the car type";
}

TEST_F(FacadeTest, PositionsAndNumbersReachTheRightSlots) {
    audio->setEnginePos(0, geo::CVector3(1.0f, 2.0f, 3.0f));
    for (int slot = 0; slot < nsAudio::kLoopCount; ++slot)
        EXPECT_EQ(nsAudio::clAudioManage::ms_Loop[slot].position[2], 3.0f) << slot;
    audio->setEnginePos(1, 7.0f, 8.0f, 9.0f);
    EXPECT_EQ(nsAudio::clAudioManage::ms_Engine[1].position[0], 7.0f);
    EXPECT_EQ(nsAudio::clAudioManage::ms_Loop[0].position[0], 1.0f)
        << "only the player's engine moves the loops";

    audio->setLoopFreq(4, 1234); // kind 4 is the valve: no frequency
    EXPECT_EQ(audio->getLoopFreq(4), 0);
    EXPECT_TRUE(audio->setLoopPos(4, 5.0f, 5.0f, 5.0f));
    EXPECT_EQ(nsAudio::clAudioManage::ms_Loop[4].position[0], 5.0f);
    EXPECT_FALSE(audio->setLoopPos(14, 6.0f, 6.0f, 6.0f));
    EXPECT_EQ(nsAudio::clAudioManage::ms_Loop[14].position[0], 1.0f);

    nsAudio::SNDFrequencyTR2(300);
    EXPECT_EQ(audio->getLoopFreq(10), 300);
    audio->setLoopDefaultFreq();
    EXPECT_EQ(audio->getLoopFreq(10), 22050);
    EXPECT_EQ(audio->getLoopFreq(4), 0);

    EXPECT_TRUE(audio->setEngineRpm(256, 1234)) << "the low 8 bits: car 0";
    EXPECT_EQ(audio->getEngineRpm(0), 1234);
    audio->setEngineVelocity(3, 1.0f, 0.0f, 0.0f); // every car alike
    EXPECT_EQ(nsAudio::clAudioManage::ms_Engine[0].velocity[0], 1.0f);
    EXPECT_EQ(nsAudio::clAudioManage::ms_Engine[2].velocity[0], 1.0f);
}

TEST_F(FacadeTest, VolumeStepsReachEffectsAndMusicAlike) {
    struct stCase {
        int step;
        float music;   // as the music stores it
        float effects; // as the effects store it (x 0.55)
    };
    const std::vector<stCase> cases = {
        {15, 1.0f, 0.55f}, {0, 0.0f, 0.0f}, {30, 1.0f, 0.55f}, {6, 6 * 0.06666667f, 6 * 0.06666667f * 0.55f}};
    for (const stCase& c : cases) {
        nsAudio::SNDSetMasterVolumeType(c.step);
        EXPECT_FLOAT_EQ(nsAudio::SNDGetMasterVolume(), c.effects) << c.step;
        EXPECT_FLOAT_EQ(clAudio::audioStream->getMasterVolumePer(), c.music) << c.step;
        nsAudio::SNDSetAttractVolumeType(c.step);
        EXPECT_FLOAT_EQ(nsAudio::SNDGetAttractVolume(), c.effects) << c.step;
        EXPECT_FLOAT_EQ(clAudio::audioStream->getAttractVolumePer(), c.music) << c.step;
    }
    EXPECT_EQ(15 * 0.06666667f, 1.0f) << "step 15 is exactly full";

    nsAudio::SNDSetMasterVolume(0.5f);
    nsAudio::SNDSetAttractVolume(1.0f);
    nsAudio::SNDSwitchVolumeType(static_cast<nsAudio::emVolumeType>(2)); // changes neither
    EXPECT_FLOAT_EQ(nsAudio::clAudioManage::ms_fUseVolumePer, 0.55f);
    nsAudio::SNDSwitchVolumeType(nsAudio::VOLUME_TYPE_GAME);
    EXPECT_FLOAT_EQ(nsAudio::clAudioManage::ms_fUseVolumePer, 0.275f);
}

TEST_F(FacadeTest, EngineFileNamesComeFromTheTables) {
    char* names[14];
    std::fill(std::begin(names), std::end(names), reinterpret_cast<char*>(1));
    audio->getEngineFileName(-1, 0, names);
    for (char* n : names)
        EXPECT_EQ(n, nullptr);
    std::fill(std::begin(names), std::end(names), reinterpret_cast<char*>(1));
    nsAudio::SNDEngineGetFilename(50, 0, names);
    for (char* n : names)
        EXPECT_EQ(n, nullptr);

    nsAudio::SNDEngineGetFilename(15, 0, names); // engine type 0
    EXPECT_STREQ(names[0], "data/sound/engine/s61n_e11.wav");
    EXPECT_STREQ(names[3], "data/sound/engine/s61n_e14.wav");
    EXPECT_EQ(names[4], nullptr);
    EXPECT_STREQ(names[7], "data/sound/engine/s61n_m11.wav");
    EXPECT_EQ(names[13], nullptr);
}

// Quitting frees every loaded sound; a facade made afterwards starts afresh.
TEST(AudioFacadeLife, AFacadeMadeAgainAfterQuittingLoadsAfresh) {
    ::setenv("ARCADE_DATA_DIR", testDataDir().c_str(), 1);
    nsAudio::clAudioDevice::useLoopback(44100, 2);
    for (int round = 0; round < 2; ++round) {
        clAudio* const audio = clAudio::create();
        audio->setMasterVolPer(1.0f);
        audio->initializeOneshot();
        audio->initializeOther();
        audio->initializeEngine(0, 9, 0);
        audio->initializeLoop(9, 0, 0);
        audio->playEngine(0);
        audio->playOneshot(nsAudio::ONESHOT_CURSOR, 0.0f);
        EXPECT_TRUE(audio->isPlayingOneshot(nsAudio::ONESHOT_CURSOR)) << round;
        audio->update();
        audio->quitSystem();
        EXPECT_EQ(clAudioDataManage::GetOneshotDescPtr(nsAudio::ONESHOT_CURSOR)->sound, nullptr);
        EXPECT_EQ(clAudioDataManage::GetPlayerDescPtr(0)->sounds[0], nullptr);
        delete audio;
    }
}

// Without a sound device the program runs on silently after one warning.
TEST(AudioWithoutDevice, EveryCallWorksAndNothingIsHeard) {
    ::setenv("ARCADE_DATA_DIR", testDataDir().c_str(), 1);
    ::setenv("ALSOFT_DRIVERS", "none-such", 1); // no back end can open a device
    nsAudio::clAudioDevice::useDefaultDevice();
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    clAudio* const audio = clAudio::create();
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(teSingleton<clAudio>::sm_instance, audio);
    EXPECT_EQ(clAudio::create(), audio);
    const bool silent = nsAudio::clAudioManage::context == nullptr;
    nsAudio::SNDSetMasterVolumeType(10);
    nsAudio::SNDOneshotInitialize();
    nsAudio::SNDOneshotPlay(nsAudio::ONESHOT_CURSOR, 0.0f);
    nsAudio::SNDEngineInitialize(0, 9, 0);
    nsAudio::SNDEnginePlay(0);
    nsAudio::SNDEngineSetRpm(0, 5000);
    nsAudio::SNDLoopInitialize(9, 0, 0);
    nsAudio::SNDPlayTurbin();
    nsAudio::SNDOtherInitialize();
    nsAudio::SNDOtherPlay(nsAudio::OTHER_1);
    nsAudio::SNDStreamPlay(nsAudio::BGM_TEST, nsAudio::SND_CTL_RESTART);
    for (int i = 0; i < 3; ++i)
        audio->update();
    audio->quitSystem();
    delete audio;
    std::fflush(stdout);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(teSingleton<clAudio>::sm_instance, nullptr);
    if (silent) {
        const std::string warning = "runs on without sound";
        const std::size_t first = said.find(warning);
        EXPECT_NE(first, std::string::npos) << said;
        EXPECT_EQ(said.find(warning, first + 1), std::string::npos) << "one warning only";
        EXPECT_EQ(printed, "") << "no OpenAL error lines without a device";
    }
}

// A race run headless or a tool calls the sound functions before any facade exists: nothing plays,
// nothing crashes, and every question answers its zero value.
TEST(AudioFacadeAbsent, CallsWithoutAFacadeDoNothing) {
    ASSERT_EQ(teSingleton<nsAudio::clAudio>::sm_instance, nullptr);
    nsAudio::SNDListenerSetOri(0, 0, 1, 0, 1, 0);
    nsAudio::SNDListenerSetPos(1, 2, 3);
    nsAudio::SNDEnginePlay(0);
    nsAudio::SNDEngineSetRpm(0, 4000);
    nsAudio::SNDSetMasterVolume(0.5f);
    EXPECT_EQ(nsAudio::SNDGetMasterVolume(), 0.0f);
    EXPECT_EQ(nsAudio::SNDEngineGetAccelState(0), 0);
    EXPECT_FALSE(nsAudio::SNDIsPlayingAir());
}
