// The engine sound: layer levels, volumes and pitches over rpm, the muffler
// level, and one car's engine heard through the facade.
#include "AudioTestSupport.h"

#include "main/audio/EngineSound.h"
#include "main/audio/clALBuffer.h"
#include "main/audio/clAudioControl.h"
#include "main/audio/clAudioDataManage.h"
#include "main/audio/clAudioPerformance.h"
#include "tools/soundgen/SoundSet.h"

#include <AL/al.h>

#include <math.h>

using namespace nsAudioTest;
using nsAudio::engine_table;

namespace {

struct stCalc {
    long volume;
    long frequency;
};

stCalc calc(const engine_table& row, long rpm, long base = 22050) {
    stCalc r{};
    nsAudio::engine_calc(&row, rpm, base, r.volume, r.frequency);
    return r;
}

} // namespace

TEST(EngineSound, LayerVolumesOfTypeZeroAtThreeThousandRpm) {
    const engine_table* rows = nsAudio::clAudioDataManage::GetEngineDescPtr(0, 0);
    // level 4667 -> 4905; level 3810; level 0; level 0
    EXPECT_EQ(calc(rows[0], 3000).volume, 4905);
    EXPECT_EQ(calc(rows[1], 3000).volume, nsAudio::volume_adjust(3810));
    EXPECT_EQ(calc(rows[2], 3000).volume, 0);
    EXPECT_EQ(calc(rows[3], 3000).volume, 0);
}

TEST(EngineSound, TheVolumeCurveLiftsQuietLevels) {
    const std::vector<std::pair<long, long>> cases = {{0, 0}, {1000, 3197}, {2500, 4124}, {5000, 5000}};
    for (const auto& [level, volume] : cases)
        EXPECT_EQ(nsAudio::volume_adjust(level), volume) << level;
}

TEST(EngineSound, LevelsAndPitchesAcrossARow) {
    const engine_table row = {1000, 2000, 3000, 6000, 8000};
    // base x 2^((rpm - base rpm) / 3205), in single precision
    auto pitched = [](long rpm) {
        return static_cast<long>(22050.0f * powf(2.0f, static_cast<float>(rpm - 3000) * (1.0f / 3205.0f)));
    };
    const long half = nsAudio::volume_adjust(2500);
    struct stCase {
        long rpm;
        long volume;
        long frequency;
    };
    const std::vector<stCase> cases = {
        {999, 0, 22050},          // below the fade-in: silent at its own pitch
        {1000, 0, pitched(1000)}, // the fade-in starts
        {1500, half, pitched(1500)},
        {3000, 5000, 22050}, // its recorded rpm: its own frequency
        {6000, 5000, pitched(6000)},
        {6205, nsAudio::volume_adjust(4487), 44100}, // an octave above, fading out
        {7000, half, pitched(7000)},
        {8000, 0, pitched(8000)}, // the fade-out end: silent, the pitch still follows
        {8001, 0, 22050},         // one above: back to its own frequency
    };
    for (const stCase& c : cases) {
        const stCalc r = calc(row, c.rpm);
        EXPECT_EQ(r.volume, c.volume) << c.rpm;
        EXPECT_EQ(r.frequency, c.frequency) << c.rpm;
    }

    const engine_table silent = {10000, 10000, 10000, 10000, 10000};
    EXPECT_EQ(calc(silent, 9999).volume, 0);
    EXPECT_EQ(calc(silent, 10000).volume, 5000);
    EXPECT_EQ(calc(silent, 10000).frequency, 22050);

    const engine_table startsFull = {0, 0, 4065, 2813, 5625};
    EXPECT_EQ(calc(startsFull, 0).volume, 5000);
    const engine_table stopsAtD = {0, 3937, 5085, 9000, 9000};
    EXPECT_EQ(calc(stopsAtD, 9000).volume, 5000);
    EXPECT_EQ(calc(stopsAtD, 9001).volume, 0);
}

namespace {

class EngineTest : public AudioFixture {
protected:
    nsAudio::engine_player* player(int car) { return nsAudio::clAudioDataManage::GetPlayerDescPtr(car); }
};

} // namespace

TEST_F(EngineTest, TheMufflerFollowsTheAcceleratorAndJumpsOnShifts) {
    nsAudio::clAudioControl& c = *nsAudio::clAudio::audioControl;
    ASSERT_TRUE(audio->initializeEngine(0, 15, 0));
    audio->playEngine(0);
    nsAudio::engine_player* p = player(0);
    EXPECT_EQ(p->mufflerLevel, 1000.0f);

    audio->accelOn(0);
    audio->accelOn(0); // the second changes nothing
    std::vector<float> levels;
    for (int i = 0; i < 5; ++i) {
        c.update();
        levels.push_back(p->mufflerLevel);
    }
    EXPECT_EQ(levels, (std::vector<float>{2000, 3000, 4000, 5000, 5000}));
    EXPECT_EQ(audio->getAccelState(0), 1);

    audio->shiftUp(0); // silent, then back to full in 13 updates
    EXPECT_EQ(p->mufflerLevel, 0.0f);
    for (int i = 0; i < 12; ++i)
        c.update();
    EXPECT_EQ(p->mufflerLevel, 4800.0f);
    c.update();
    EXPECT_EQ(p->mufflerLevel, 5000.0f);

    audio->shiftDown(0);
    EXPECT_EQ(p->mufflerLevel, 5000.0f) << "not 10000";
    audio->accelOff(0);
    c.update();
    EXPECT_EQ(p->mufflerLevel, 4000.0f);
    EXPECT_EQ(audio->getAccelState(0), 0);
    audio->shiftDown(0); // off: to 5000, then down by 8 per update
    c.update();
    EXPECT_EQ(p->mufflerLevel, 4992.0f);
}

// Engine type 0 (car type 15, tuning 0) at 3000 rpm: layers at 4905, the
// curve of 3810, 0 and 0, each heard at that volume x 0.55 / 5000.
TEST_F(EngineTest, TheEngineOfOneCarAtItsWorkedRpm) {
    ASSERT_EQ(audio->getEngineType(0, 15, 0), 0);
    ASSERT_TRUE(audio->initializeEngine(0, 15, 0));
    audio->playEngine(0);
    nsAudio::engine_player* p = player(0);
    for (int layer = 0; layer < nsAudio::kEngineSounds; ++layer) {
        const bool present = layer % 7 < 4;
        ASSERT_EQ(p->sounds[layer] != nullptr, present) << layer;
        if (present) {
            ALfloat gain = -1.0f;
            alGetSourcef(p->sounds[layer]->getALBufferPtr()->getSourceName(), AL_GAIN, &gain);
            EXPECT_EQ(gain, 0.0f) << "silent until the first computation";
        }
    }
    audio->setEngineRpm(0, 3000);
    frame();
    const std::vector<int> volumes = {4905, static_cast<int>(nsAudio::volume_adjust(3810)), 0, 0, 0, 0, 0};
    for (int layer = 0; layer < 7; ++layer) {
        EXPECT_EQ(audio->getEngineVol(0, layer), volumes[layer]) << layer;
        if (layer < 4) {
            ALfloat gain = -1.0f;
            alGetSourcef(p->sounds[layer]->getALBufferPtr()->getSourceName(), AL_GAIN, &gain);
            EXPECT_FLOAT_EQ(gain, static_cast<float>(volumes[layer]) * 0.55f * 0.0002f) << layer;
        }
    }
    EXPECT_EQ(audio->getEngineVol(0, 7), 0);
    EXPECT_EQ(audio->getEngineFreq(0, -1), 0);
    // Muffler: idle level 1000 scales the same curve.
    EXPECT_EQ(audio->getMufflerVol(0, 0),
              static_cast<int>(static_cast<float>(nsAudio::volume_adjust(4667)) * 1000.0f * 0.0002f));
}

// Engine layer 1 of type 0 is recorded at 5085 rpm; 3205 rpm above, it plays
// at exactly twice its frequency.
TEST_F(EngineTest, PitchDoublesAnOctaveAboveTheRecordedRpm) {
    ASSERT_TRUE(audio->initializeEngine(0, 15, 0));
    audio->playEngine(0);
    nsAudio::engine_player* p = player(0);
    const ALuint layer1 = p->sounds[1]->getALBufferPtr()->getSourceName();
    const int tone = nsSoundGen::toneOf(nsAudio::kEngineWaveDescs[101].path);

    audio->setEngineRpm(0, 5085);
    frame();
    ALfloat pitch = 0.0f;
    alGetSourcef(layer1, AL_PITCH, &pitch);
    EXPECT_EQ(pitch, 1.0f);
    EXPECT_EQ(audio->getEngineFreq(0, 1), 22050);

    audio->setEngineRpm(0, 5085 + 3205);
    frame();
    alGetSourcef(layer1, AL_PITCH, &pitch);
    EXPECT_EQ(pitch, 2.0f);
    EXPECT_EQ(audio->getEngineFreq(0, 1), 44100);

    clearCapture();
    frames(30);
    const std::vector<float> l = left();
    EXPECT_GT(toneAmplitude(l, kRate, 2.0 * tone), 10.0 * toneAmplitude(l, kRate, tone));
}

TEST_F(EngineTest, ACarWithoutALoadedTypeComputesNothing) {
    nsAudio::clAudioControl& c = *nsAudio::clAudio::audioControl;
    ASSERT_TRUE(audio->initializeEngine(0, 15, 0));
    audio->playEngine(0);
    audio->setEngineRpm(0, 3000);
    frame();
    const int before = audio->getEngineVol(0, 0);
    c.EngSndCtrl(2, 3000); // never loaded
    EXPECT_EQ(audio->getEngineVol(0, 0), before);
    EXPECT_FALSE(audio->initializeEngine(1, 42, 0)) << "car type 42 has no engine";
    EXPECT_EQ(player(1)->engineTable, nullptr);

    // Released layers are gone, the tables stay and computing finds no sound.
    audio->releaseEngine(0);
    EXPECT_NE(player(0)->engineTable, nullptr);
    frame();
    EXPECT_EQ(audio->getEngineVol(0, 0), 0);
}
