// The sound control: one-shot bindings, gains and pitches, loops, others, and
// what the listener hears of them.
#include "AudioTestSupport.h"

#include "main/audio/clALBuffer.h"
#include "main/audio/clAudioControl.h"
#include "main/audio/clAudioDataManage.h"
#include "main/audio/clAudioPerformance.h"
#include "tables/audio/AudioTables.h"
#include "tools/soundgen/SoundSet.h"

#include <AL/al.h>

using namespace nsAudioTest;
using nsAudio::clAudioControl;
using nsAudio::clAudioDataManage;

namespace {

class ControlTest : public AudioFixture {
protected:
    void SetUp() override {
        AudioFixture::SetUp();
        control = nsAudio::clAudio::audioControl;
        audio->initializeOneshot();
    }

    int boundCount() const {
        int n = 0;
        for (int i = 0; i < clAudioControl::kBindings; ++i)
            n += control->getBinding(i) != -1;
        return n;
    }
    static ALuint oneshotSource(int id) {
        return clAudioDataManage::GetOneshotDescPtr(id)->sound->getALBufferPtr()->getSourceName();
    }
    static ALuint loopSource(int slot) {
        return clAudioDataManage::GetLoopDescPtr(slot)->sound->getALBufferPtr()->getSourceName();
    }
    static float sourceFloat(ALuint source, ALenum what) {
        ALfloat v = -1.0f;
        alGetSourcef(source, what, &v);
        return v;
    }

    clAudioControl* control = nullptr;
};

} // namespace

TEST_F(ControlTest, ACursorOneShotSoundsAtItsOwnToneForHalfASecond) {
    audio->playOneshot(nsAudio::ONESHOT_CURSOR, 0.0f);
    frames(60);
    const std::vector<float> l = left();
    const int tone = nsSoundGen::toneOf(nsAudio::kOneshotWaveDescs[nsAudio::ONESHOT_CURSOR].path);
    EXPECT_NEAR(zeroCrossingFrequency(l, kRate), tone, 2.0);
    EXPECT_GT(rms(l), 0.02);
    // Centred: both speakers alike.
    EXPECT_NEAR(rms(l), rms(right()), rms(l) * 0.01);
    // It ended after half a second and gave its binding back.
    const std::vector<float> tail(l.end() - kRate / 4, l.end());
    EXPECT_EQ(peak(tail), 0.0);
    EXPECT_FALSE(audio->isPlayingOneshot(nsAudio::ONESHOT_CURSOR));
    EXPECT_EQ(boundCount(), 0);
}

TEST_F(ControlTest, TwentyFourOneShotsAtOnceAndTheTwentyFifthIsDropped) {
    for (int id = 30; id < 54; ++id)
        audio->playOneshot(id, 0.0f);
    EXPECT_EQ(boundCount(), 24);
    audio->playOneshot(nsAudio::ONESHOT_CURSOR, 0.0f);
    EXPECT_FALSE(audio->isPlayingOneshot(nsAudio::ONESHOT_CURSOR));
    audio->playOneshot(40, 0.0f); // a repeat keeps one binding and starts again
    EXPECT_EQ(boundCount(), 24);
    EXPECT_TRUE(audio->isPlayingOneshot(40));

    frame();
    EXPECT_EQ(boundCount(), 24) << "all still playing";
    renderOnly(kRate); // every one has ended
    frame();
    EXPECT_EQ(boundCount(), 0);
    audio->playOneshot(nsAudio::ONESHOT_CURSOR, 0.0f);
    EXPECT_TRUE(audio->isPlayingOneshot(nsAudio::ONESHOT_CURSOR));
}

TEST_F(ControlTest, BindingsOfUnknownOrStoppedOneShotsLastUntilTheNextUpdate) {
    audio->playOneshot(80, 0.0f);
    audio->playOneshot(-2, 0.0f);
    EXPECT_EQ(boundCount(), 2);
    audio->playOneshot(-1, 0.0f); // -1 marks a free binding: it holds nothing
    EXPECT_EQ(boundCount(), 2);
    audio->playOneshot(nsAudio::ONESHOT_SELECT, 0.0f);
    audio->stopOneshot(nsAudio::ONESHOT_SELECT);
    EXPECT_FALSE(audio->isPlayingOneshot(nsAudio::ONESHOT_SELECT));
    EXPECT_EQ(boundCount(), 3);
    frame();
    EXPECT_EQ(boundCount(), 0);
}

TEST_F(ControlTest, OneShotGainsFollowTheVolumeInUseExceptTheCreditStarts) {
    audio->setMasterVolPer(0.5f);  // game 0.275
    audio->setAttractVolPer(1.0f); // attract 0.55, now in use
    struct stCase {
        int id;
        float volPer;
        float gain;
    };
    const std::vector<stCase> cases = {
        {nsAudio::ONESHOT_CURSOR, 1.0f, 0.55f},
        {nsAudio::ONESHOT_CURSOR, 0.5f, 0.275f},
        {nsAudio::ONESHOT_CRASH1, 1.0f, 1.65f},     // base volume 3.0: above 1 and kept
        {nsAudio::ONESHOT_GAMESTART, 0.1f, 0.275f}, // the game volume, the factor unused
        {nsAudio::ONESHOT_CHALLENG, 0.1f, 0.275f},
        {nsAudio::ONESHOT_CUTIN2_TEN, 1.0f, 1.1f}, // base volume 2.0
    };
    for (const stCase& c : cases) {
        audio->setOneshotVolPer(c.id, c.volPer);
        audio->playOneshot(c.id, 0.0f);
        EXPECT_FLOAT_EQ(sourceFloat(oneshotSource(c.id), AL_GAIN), c.gain) << c.id;
    }
    audio->setOneshotFrequency(nsAudio::ONESHOT_CURSOR, 44100);
    audio->playOneshot(nsAudio::ONESHOT_CURSOR, 0.0f);
    EXPECT_FLOAT_EQ(sourceFloat(oneshotSource(nsAudio::ONESHOT_CURSOR), AL_PITCH), 2.0f);
}

// Gains above 1 are heard as asked: a crash at 1.65 is three times as loud as
// the same crash at 0.55.
TEST_F(ControlTest, GainsAboveOneAreHeard) {
    auto level = [&](float volPer) {
        audio->setOneshotVolPer(nsAudio::ONESHOT_CRASH1, volPer);
        clearCapture();
        audio->playOneshot(nsAudio::ONESHOT_CRASH1, 0.0f);
        renderOnly(kRate / 4);
        return rms(left());
    };
    const double loud = level(1.0f);
    const double quiet = level(1.0f / 3.0f);
    EXPECT_GT(quiet, 0.0);
    EXPECT_NEAR(loud / quiet, 3.0, 0.03);
}

// One-shots are placed at the origin, or at (pan, 0, 0); the game keeps the
// listener at the origin, so they are heard centred or to one side, which
// side depending on where the listener faces.
TEST_F(ControlTest, OneShotsAreHeardWhereTheListenerHasThem) {
    struct stCase {
        const char* name;
        float at[3];
        float pan;
        int louder; // -1 left, 0 centred, 1 right
    };
    const std::vector<stCase> cases = {
        {"facing -z, centred", {0, 0, -1}, 0.0f, 0},
        {"facing -z, pan +2", {0, 0, -1}, 2.0f, 1},
        {"facing -z, pan -2", {0, 0, -1}, -2.0f, -1},
        {"facing +z as in a race, pan +2", {0, 0, 1}, 2.0f, -1},
    };
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.name);
        audio->resetListenerParam();
        audio->setListenerOrientation(c.at[0], c.at[1], c.at[2], 0.0f, 1.0f, 0.0f);
        clearCapture();
        // Each case from the origin: a centred request leaves the source where it was.
        clAudioDataManage::GetOneshotDescPtr(nsAudio::ONESHOT_CURSOR)
            ->sound->getALBufferPtr()
            ->setPosition(0, 0, 0);
        audio->playOneshot(nsAudio::ONESHOT_CURSOR, c.pan);
        frames(10);
        const double l = rms(left());
        const double r = rms(right());
        ASSERT_GT(l + r, 0.0);
        if (c.louder == 0)
            EXPECT_NEAR(l, r, l * 0.01);
        else if (c.louder > 0)
            EXPECT_GT(r, 2.0 * l);
        else
            EXPECT_GT(l, 2.0 * r);
    }
}

TEST_F(ControlTest, OnlyNonPositionalOneShotsFollowTheListener) {
    audio->setListenerPos(5.0f, 0.0f, 0.0f);
    audio->setOneshotPosition(nsAudio::ONESHOT_HANABI1, 1.0f, 2.0f, 3.0f);
    audio->playOneshot(nsAudio::ONESHOT_HANABI1, 0.0f);
    audio->playOneshot(nsAudio::ONESHOT_CURSOR, 0.0f);
    frame();
    const auto& cursor = nsAudio::clAudioManage::ms_Oneshot[nsAudio::ONESHOT_CURSOR];
    const auto& hanabi = nsAudio::clAudioManage::ms_Oneshot[nsAudio::ONESHOT_HANABI1];
    EXPECT_EQ(cursor.position[0], 5.0f);
    EXPECT_EQ(hanabi.position[0], 1.0f);
    EXPECT_EQ(hanabi.position[2], 3.0f);
}

TEST_F(ControlTest, ALoopIsSilentUntilTheNextUpdateAndItsFrequencyIsAnOffset) {
    ASSERT_TRUE(audio->initializeLoop(0, 0, 0));
    audio->setLoopFreq(nsAudio::CAR_SOUND_SLIP, 500); // reset by the start
    audio->playLoop(nsAudio::CAR_SOUND_SLIP);
    const ALuint source = loopSource(3);
    EXPECT_TRUE(audio->isPlayingLoop(nsAudio::CAR_SOUND_SLIP));
    EXPECT_EQ(sourceFloat(source, AL_GAIN), 0.0f);
    EXPECT_EQ(audio->getLoopFreq(3), 0);
    frame();
    EXPECT_FLOAT_EQ(sourceFloat(source, AL_GAIN), 1.55f * 0.55f); // base volume 1.55
    EXPECT_FLOAT_EQ(sourceFloat(source, AL_PITCH), 1.0f);

    const std::vector<std::pair<int, float>> offsets = {
        {22050, 2.0f}, {-11025, 0.5f}, {-30000, 0.0f}, {200000, 180000.0f / 22050.0f}};
    for (const auto& [offset, pitch] : offsets) {
        audio->setLoopFreq(nsAudio::CAR_SOUND_SLIP, offset);
        frame();
        EXPECT_FLOAT_EQ(sourceFloat(source, AL_PITCH), pitch) << offset;
    }
    audio->setLoopFreq(nsAudio::CAR_SOUND_SLIP, 0);
    clearCapture();
    frames(30);
    EXPECT_NEAR(zeroCrossingFrequency(left(), kRate), nsSoundGen::toneOf(nsAudio::kLoopWaveDescs[0].path),
                2.0);
    audio->stopLoop(nsAudio::CAR_SOUND_SLIP);
    EXPECT_FALSE(audio->isPlayingLoop(nsAudio::CAR_SOUND_SLIP));
}

TEST_F(ControlTest, AnOtherSoundIsAudibleAtOnceAndFollowsItsSlot) {
    audio->initializeOther();
    audio->setOtherVolPer(5, 0.5f);
    audio->playOther(5);
    const ALuint source = clAudioDataManage::GetOtherDescPtr(5)->sound->getALBufferPtr()->getSourceName();
    EXPECT_FLOAT_EQ(sourceFloat(source, AL_GAIN), 0.5f * 0.55f);
    audio->setOtherPos(5, 0.0f, 0.0f, -3.0f);
    frame();
    // The frequency is an offset on the sound's own 22050 Hz, and starts at 22050.
    EXPECT_FLOAT_EQ(sourceFloat(source, AL_PITCH), 2.0f);
    audio->setOtherFreq(5, 0);
    frame();
    EXPECT_FLOAT_EQ(sourceFloat(source, AL_PITCH), 1.0f);
    ALfloat p[3] = {};
    alGetSource3f(source, AL_POSITION, &p[0], &p[1], &p[2]);
    EXPECT_EQ(p[2], -3.0f);
    EXPECT_TRUE(audio->isPlayingOther(5));
    audio->stopOther(5);
    EXPECT_FALSE(audio->isPlayingOther(5));
    audio->releaseOther();
    EXPECT_EQ(clAudioDataManage::GetOtherDescPtr(5)->sound, nullptr);
}
