// Volumes, slot settings, the listener and the Doppler set-up.
#include "AudioTestSupport.h"

#include "main/audio/clAudioControl.h"
#include "main/audio/clAudioManage.h"
#include "tables/audio/AudioTables.h"
#include "tools/soundgen/SoundSet.h"

#include <AL/al.h>

#include <cmath>
#include <limits>

using namespace nsAudioTest;
using nsAudio::clAudioManage;

TEST(AudioVolumes, AreStoredScaledAndTheLastSetIsInUse) {
    clAudioManage manage; // no device: volumes are plain state
    EXPECT_FLOAT_EQ(manage.getMasterVolumePer(), 0.03f) << "before any volume is set";
    EXPECT_FLOAT_EQ(clAudioManage::ms_fUseVolumePer, 0.03f);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<std::pair<float, float>> cases = {{1.5f, 0.55f}, {-0.2f, 0.0f}, {0.5f, 0.275f},
                                                        {1.0f, 0.55f}, {0.0f, 0.0f},  {nan, 0.0f}};
    for (const auto& [given, stored] : cases) {
        manage.setMasterVolumePer(given);
        EXPECT_FLOAT_EQ(manage.getMasterVolumePer(), stored) << given;
        manage.setAttractVolumePer(given);
        EXPECT_FLOAT_EQ(manage.getAttractVolumePer(), stored) << given;
    }

    manage.setMasterVolumePer(0.5f);
    manage.setAttractVolumePer(1.0f);
    EXPECT_FLOAT_EQ(clAudioManage::ms_fUseVolumePer, 0.55f) << "the last set is in use";
    manage.switchVolumeType(nsAudio::VOLUME_TYPE_GAME);
    EXPECT_FLOAT_EQ(clAudioManage::ms_fUseVolumePer, 0.275f);
    manage.switchVolumeType(static_cast<nsAudio::emVolumeType>(2));
    EXPECT_FLOAT_EQ(clAudioManage::ms_fUseVolumePer, 0.275f) << "other types change nothing";
    manage.switchVolumeType(nsAudio::VOLUME_TYPE_ATTRACT);
    EXPECT_FLOAT_EQ(clAudioManage::ms_fUseVolumePer, 0.55f);
}

namespace {
class ManageTest : public AudioFixture {};
} // namespace

TEST_F(ManageTest, SlotsStartWithTheirDefaults) {
    const clAudioManage& m = *nsAudio::clAudio::audioControl;
    for (uint8_t i = 0; i < nsAudio::kEngineCount; ++i) {
        EXPECT_EQ(m.getEngineRpm(i), 9000);
        EXPECT_FLOAT_EQ(m.getEngineVolPer(i), 1.0f);
    }
    for (uint8_t i = 0; i < nsAudio::kLoopCount; ++i) {
        EXPECT_EQ(m.getLoopFrequency(i), 0);
        EXPECT_FLOAT_EQ(m.getLoopVolPer(i), 1.0f);
    }
    for (uint8_t i = 0; i < nsAudio::kOneshotCount; ++i) {
        EXPECT_EQ(m.getOneshotFrequency(i), 22050);
        EXPECT_FLOAT_EQ(m.getOneshotVolPer(i), 1.0f);
    }
    for (uint8_t i = 0; i < nsAudio::kOtherCount; ++i)
        EXPECT_EQ(m.getOtherFrequency(i), 22050);
}

TEST_F(ManageTest, SettersCheckTheNumberAndTheValue) {
    clAudioManage& m = *nsAudio::clAudio::audioControl;
    const float nan = std::numeric_limits<float>::quiet_NaN();

    EXPECT_TRUE(m.setEngineVolPer(0, 0.25f));
    EXPECT_FALSE(m.setEngineVolPer(0, 1.5f));
    EXPECT_FALSE(m.setEngineVolPer(0, nan));
    EXPECT_FALSE(m.setEngineVolPer(0, -0.1f));
    EXPECT_FLOAT_EQ(m.getEngineVolPer(0), 0.25f) << "refused values keep the old one";
    EXPECT_TRUE(m.setEngineVolPer(1.5f)) << "the all-cars form answers true";
    EXPECT_FLOAT_EQ(m.getEngineVolPer(0), 0.25f);
    EXPECT_TRUE(m.setEngineVolPer(0.75f));
    EXPECT_FLOAT_EQ(m.getEngineVolPer(3), 0.75f);

    EXPECT_TRUE(m.setLoopVolPer(0, 1.5f)) << "effects have no upper limit";
    EXPECT_FLOAT_EQ(m.getLoopVolPer(0), 1.5f);
    EXPECT_FALSE(m.setOneshotVolPer(3, nan));
    EXPECT_FALSE(m.setOtherVolPer(0, -1.0f));

    const std::vector<std::pair<int, int>> rpms = {{12000, 10000}, {-5, 0}, {10000, 10000}, {4321, 4321}};
    for (const auto& [given, stored] : rpms) {
        EXPECT_TRUE(m.setEngineRpm(0, given));
        EXPECT_EQ(m.getEngineRpm(0), stored) << given;
    }

    // Numbers out of their family's range are refused; getters answer 0.
    EXPECT_FALSE(m.setEngineRpm(4, 1000));
    EXPECT_FALSE(m.setLoopFrequency(15, 1));
    EXPECT_FALSE(m.setOneshotFrequency(80, 44100));
    EXPECT_EQ(m.getOneshotFrequency(80), 0);
    EXPECT_FALSE(m.setOtherPosition(8, 1.0f, 2.0f, 3.0f));
    EXPECT_EQ(m.getOtherVolPer(8), 0.0f);
    EXPECT_EQ(m.getEngineRpm(255), 0);
}

TEST_F(ManageTest, TheListenerPositionIsSentByTheNextUpdate) {
    nsAudio::clAudioControl& c = *nsAudio::clAudio::audioControl;
    c.resetListener();
    c.setListenerPosition(3.0f, 4.0f, 5.0f);
    ALfloat p[3] = {};
    alGetListener3f(AL_POSITION, &p[0], &p[1], &p[2]);
    EXPECT_EQ(p[0], 0.0f);
    c.update();
    alGetListener3f(AL_POSITION, &p[0], &p[1], &p[2]);
    EXPECT_EQ(p[0], 3.0f);
    EXPECT_EQ(p[2], 5.0f);

    // Velocity and orientation go at once.
    c.setListenerVelocity(1.0f, 2.0f, 3.0f);
    alGetListener3f(AL_VELOCITY, &p[0], &p[1], &p[2]);
    EXPECT_EQ(p[1], 2.0f);
    c.setListenerOrientation(0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    ALfloat o[6] = {};
    alGetListenerfv(AL_ORIENTATION, o);
    EXPECT_EQ(o[2], 1.0f);
    c.setListenerEnvironment(3); // no environment effects here: nothing happens
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

// The speed of sound is 343.3 units per second: a listener closing on a sound
// at a tenth of it hears the sound 10 % higher.
TEST_F(ManageTest, DopplerShiftFollowsTheSpeedOfSound) {
    EXPECT_FLOAT_EQ(alGetFloat(AL_SPEED_OF_SOUND), 343.3f);
    EXPECT_FLOAT_EQ(alGetFloat(AL_DOPPLER_FACTOR), 1.0f);
    EXPECT_FLOAT_EQ(alGetFloat(AL_DOPPLER_VELOCITY), 1.0f);

    audio->resetListenerParam();
    ASSERT_TRUE(audio->initializeLoop(0, 0, 0));
    const int tone = nsSoundGen::toneOf(nsAudio::kLoopWaveDescs[4].path); // air 1 in slot 0
    audio->playLoop(nsAudio::CAR_SOUND_AIR);
    audio->setLoopPos(0, 0.0f, 0.0f, -10.0f); // in front of the listener
    frame();
    clearCapture();
    frames(60);
    EXPECT_NEAR(zeroCrossingFrequency(left(), kRate), tone, tone * 0.005);

    audio->setListenerVelocity(0.0f, 0.0f, -34.33f); // towards the sound
    clearCapture();
    frames(60);
    EXPECT_NEAR(zeroCrossingFrequency(left(), kRate), tone * 1.1, tone * 0.005);
}
