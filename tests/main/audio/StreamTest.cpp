// Music: one stream's refill, loop, end and progress, and the manager's gains,
// fades, cross-fades and seamless play list, on tracks written for each test.
#include "AudioTestSupport.h"

#include "main/audio/SND.h"
#include "main/audio/clAudioStream.h"
#include "main/audio/clAudioStreamManage.h"
#include "tables/audio/AudioTables.h"
#include "tools/soundgen/SoundSet.h"

#include <AL/al.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

using namespace nsAudioTest;

namespace {

constexpr uint32_t kChunk = clAudioStream::kChunkSize;

class StreamTest : public AudioFixture {
protected:
    // The tracks of each test live in a data folder of its own.
    std::string dataDir() const override { return m_dir.path(); }

    void SetUp() override {
        writeLua(0.0f, 0.1f, 0.4f, 0.5f);
        AudioFixture::SetUp();
        manager = nsAudio::clAudio::audioStream;
    }

    void writeLua(float none, float small, float middle, float large) {
        std::ofstream out(m_dir.file("audio.lua"));
        out << "BGM_VOLUME_TYPE_NONE = " << none << "\nBGM_VOLUME_TYPE_SMALL = " << small
            << "\nBGM_VOLUME_TYPE_MIDDLE = " << middle << "\nBGM_VOLUME_TYPE_LARGE = " << large << "\n";
    }

    // A mono 16-bit track of `bytes` bytes of data holding a tone.
    void writeTrack(int track, uint32_t bytes, int tone) {
        std::vector<int16_t> samples(bytes / 2);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] =
                static_cast<int16_t>(10000.0 * std::sin(2.0 * std::numbers::pi * tone * i / 22050.0));
        const std::string path = nsSoundGen::targetPath(m_dir.path(), nsAudio::kBgmTracks[track].path);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::string error;
        ASSERT_TRUE(nsSoundGen::writePcmWav(path, 22050, 1, samples, &error)) << error;
    }

    static float gainOf(const clAudioStream& s) {
        ALfloat g = -1.0f;
        alGetSourcef(s.getSourceName(), AL_GAIN, &g);
        return g;
    }
    static ALint queuedOf(const clAudioStream& s) {
        ALint n = -1;
        alGetSourcei(s.getSourceName(), AL_BUFFERS_QUEUED, &n);
        return n;
    }

    TempDir m_dir;
    clAudioStreamManage* manager = nullptr;
};

} // namespace

TEST_F(StreamTest, ANonLoopingTrackFinishesOnceItsLastBufferDrains) {
    writeTrack(101, 2 * kChunk + kChunk / 2, 500); // three chunks, the last half full
    clAudioStream stream;
    stream.create();
    stream.setVolume(1.0f);
    ASSERT_TRUE(stream.play(nsAudio::BGM_TEST));
    stream.setLoop(false);
    EXPECT_EQ(queuedOf(stream), 3);
    EXPECT_EQ(stream.getProgress(), 100u) << "all data was read by the first fill";

    int updates = 0;
    while (!stream.isFinished() && updates < 600) {
        renderOnly(kFrameSamples);
        stream.update();
        ++updates;
        if (!stream.isFinished()) {
            EXPECT_TRUE(stream.isPlaying());
        }
    }
    ASSERT_TRUE(stream.isFinished());
    EXPECT_EQ(queuedOf(stream), 0) << "every buffer was given back";
    // Three buffers of 8192 samples at 22050 Hz play for 1.11 s (67 frames);
    // the buffers the source gave back meanwhile are taken one per frame.
    EXPECT_GE(updates, 67);
    EXPECT_LE(updates, 70);
    // Every sample was heard, then the padding of the last buffer as silence.
    const std::vector<float> l = left();
    std::size_t lastSound = 0;
    for (std::size_t i = 0; i < l.size(); ++i)
        if (std::fabs(l[i]) > 1e-4f)
            lastSound = i;
    const std::size_t heard = (2 * kChunk + kChunk / 2) / 2 * 2; // 20480 samples at twice the rate
    EXPECT_NEAR(static_cast<double>(lastSound), static_cast<double>(heard), 4.0);
    EXPECT_NEAR(zeroCrossingFrequency(std::vector<float>(l.begin(), l.begin() + kRate / 2), kRate), 500.0,
                2.0);
    EXPECT_EQ(stream.getBgmType(), nsAudio::BGM_TEST);
    EXPECT_TRUE(stream.stop());
    EXPECT_EQ(stream.getBgmType(), nsAudio::BGM_NONE);
    EXPECT_EQ(stream.getProgress(), 0u);
    stream.release();
}

TEST_F(StreamTest, ALoopingTrackNeverFinishesAndProgressOnlyRises) {
    writeTrack(101, 90 * kChunk, 700); // more than the 80 buffers hold
    clAudioStream stream;
    stream.create();
    stream.setVolume(1.0f);
    ASSERT_TRUE(stream.play(nsAudio::BGM_TEST));
    unsigned last = stream.getProgress();
    EXPECT_EQ(last, 80u * 100u / 90u);
    bool wrapped = false;
    for (int i = 0; i < 3600; ++i) { // 60 s: more than one pass of 33 s
        renderOnly(kFrameSamples);
        stream.update();
        ASSERT_FALSE(stream.isFinished()) << i;
        const unsigned now = stream.getProgress();
        ASSERT_LE(now, 100u);
        if (now < last) {
            wrapped = true; // the read position went back to the start
        } else if (!wrapped) {
            EXPECT_GE(now, last);
        }
        last = now;
    }
    EXPECT_TRUE(wrapped);
    EXPECT_TRUE(stream.isPlaying());
    clearCapture();
    renderOnly(kRate / 2);
    EXPECT_NEAR(zeroCrossingFrequency(left(), kRate), 700.0, 2.0);
    stream.release();
}

TEST_F(StreamTest, PauseKeepsThePlaceAndResumeGoesOnFromIt) {
    writeTrack(101, 4 * kChunk, 600);
    clAudioStream stream;
    stream.create();
    ASSERT_TRUE(stream.play(nsAudio::BGM_TEST));
    EXPECT_FALSE(stream.play()) << "resuming a playing stream";
    renderOnly(5000);
    ALint before = 0;
    alGetSourcei(stream.getSourceName(), AL_SAMPLE_OFFSET, &before);
    EXPECT_TRUE(stream.pause());
    EXPECT_FALSE(stream.pause());
    renderOnly(5000);
    EXPECT_TRUE(stream.play());
    ALint after = 0;
    alGetSourcei(stream.getSourceName(), AL_SAMPLE_OFFSET, &after);
    EXPECT_EQ(after, before);
    EXPECT_TRUE(stream.stop());
    EXPECT_FALSE(stream.pause()) << "pausing a stopped stream";
    stream.release();
}

TEST_F(StreamTest, VolumeAndRefusedTracks) {
    clAudioStream stream;
    stream.create();
    stream.setVolume(2.0f);
    EXPECT_EQ(stream.getVolume(), 1.0f);
    EXPECT_FLOAT_EQ(gainOf(stream), 0.3f);
    stream.setVolume(-1.0f);
    EXPECT_EQ(stream.getVolume(), 0.0f);
    EXPECT_FLOAT_EQ(gainOf(stream), 0.0f);

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(stream.play(nsAudio::BGM_TEST)) << "no file";
    EXPECT_EQ(stream.getBgmType(), nsAudio::BGM_TEST);
    EXPECT_EQ(stream.getState(), clAudioStream::STATE_STOPPED);
    // A track in the effects' ADPCM format is refused.
    const std::string path = nsSoundGen::targetPath(m_dir.path(), nsAudio::kBgmTracks[101].path);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(nsSoundGen::writeAdpcmWav(path, 22050, 1, 256, std::vector<int16_t>(505 * 4, 0), nullptr));
    EXPECT_FALSE(stream.play(nsAudio::BGM_TEST));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("K2R5export.wav"), std::string::npos) << said;
    EXPECT_EQ(stream.getState(), clAudioStream::STATE_STOPPED);
    stream.release();
}

TEST_F(StreamTest, TheGainComesFromTheVolumesAndTheCardsFactor) {
    writeTrack(5, 4 * kChunk, 600);
    audio->setMasterVolPer(1.0f);
    audio->setStreamVolPer(1.0f);
    ASSERT_TRUE(audio->playStream(static_cast<nsAudio::emBgmType>(5), nsAudio::SND_CTL_RESTART));
    const clAudioStream& s = manager->getStream(0);
    EXPECT_FLOAT_EQ(manager->getVolumeFactor(nsAudio::BGM_VOLUME_TYPE_MIDDLE), 0.4f);
    struct stCase {
        nsAudio::emBgmVolumeType type;
        float gain;
    };
    // x = 1.0 x 2.5 x 1.0 x factor, limited to 1; the gain is 0.3 x.
    const std::vector<stCase> cases = {{nsAudio::BGM_VOLUME_TYPE_SMALL, 0.075f},
                                       {nsAudio::BGM_VOLUME_TYPE_MIDDLE, 0.3f},
                                       {nsAudio::BGM_VOLUME_TYPE_LARGE, 0.3f},
                                       {nsAudio::BGM_VOLUME_TYPE_NONE, 0.0f}};
    for (const stCase& c : cases) {
        nsAudio::SNDStreamSetVolumeTypeFromCard(c.type);
        EXPECT_FLOAT_EQ(gainOf(s), c.gain) << c.type;
    }
    nsAudio::SNDStreamSetVolumeTypeFromCard(nsAudio::BGM_VOLUME_TYPE_SMALL);
    audio->setMasterVolPer(1.5f);
    EXPECT_EQ(manager->getMasterVolumePer(), 1.0f);
    audio->setAttractVolPer(0.5f); // the attract volume is now in use
    EXPECT_FLOAT_EQ(gainOf(s), 0.3f * 0.5f * 2.5f * 0.1f);
}

TEST_F(StreamTest, StartingTracks) {
    writeTrack(5, 4 * kChunk, 600);
    writeTrack(6, 4 * kChunk, 800);
    audio->setMasterVolPer(1.0f);
    ASSERT_TRUE(audio->playStream(static_cast<nsAudio::emBgmType>(5), nsAudio::SND_CTL_RESTART));
    frames(20);
    EXPECT_GT(audio->getStreamProgress(), 0u);
    ALint offset = 0;
    const ALuint source = manager->getStream(0).getSourceName();
    alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
    const ALint playing = offset;

    audio->playStream(static_cast<nsAudio::emBgmType>(5), nsAudio::SND_CTL_CONTINUE); // goes on
    alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
    EXPECT_EQ(offset, playing);
    audio->playStream(nsAudio::BGM_NONE, nsAudio::SND_CTL_RESTART); // goes on too
    EXPECT_EQ(audio->getPlayingStreamType(), 5);
    audio->playStream(static_cast<nsAudio::emBgmType>(5), nsAudio::SND_CTL_RESTART); // anew
    alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
    EXPECT_EQ(offset, 0);

    audio->setNoPlayStream(true);
    EXPECT_FALSE(audio->playStream(static_cast<nsAudio::emBgmType>(6), nsAudio::SND_CTL_RESTART));
    EXPECT_EQ(audio->getPlayingStreamType(), 5);
    audio->stopStream();
    EXPECT_EQ(audio->getPlayingStreamType(), nsAudio::BGM_NONE);
    EXPECT_STREQ(audio->getStreamFileName(static_cast<nsAudio::emBgmType>(102)), "");
    EXPECT_STREQ(nsAudio::getStreamFileName(nsAudio::BGM_TEST), "data/sound/bgm/test/K2R5export.wav");
}

TEST_F(StreamTest, ACrossFadeOfOneFrameSwapsTheStreamsAtOnce) {
    writeTrack(5, 4 * kChunk, 600);
    writeTrack(6, 4 * kChunk, 900);
    audio->setMasterVolPer(1.0f);
    ASSERT_TRUE(audio->playStream(static_cast<nsAudio::emBgmType>(5), nsAudio::SND_CTL_RESTART));
    frames(10);
    ASSERT_TRUE(audio->setNextBgm(static_cast<nsAudio::emBgmType>(6)));
    EXPECT_FALSE(audio->setNextBgm(static_cast<nsAudio::emBgmType>(6))) << "already prepared";
    EXPECT_FALSE(audio->setNextBgm(static_cast<nsAudio::emBgmType>(5))) << "already playing";
    EXPECT_TRUE(manager->getStream(1).isPaused());
    EXPECT_EQ(audio->getNextStreamType(), 6);

    audio->fadeCrossStream(1, 1);
    frame();
    EXPECT_EQ(manager->getCurrentStream(), 1);
    EXPECT_EQ(audio->getPlayingStreamType(), 6);
    EXPECT_EQ(manager->getStream(0).getState(), clAudioStream::STATE_STOPPED);
    EXPECT_FLOAT_EQ(gainOf(manager->getStream(1)), 0.3f); // 1.0 x 2.5 x 1.0 x 0.4 -> 1.0
    clearCapture();
    frames(30);
    EXPECT_NEAR(zeroCrossingFrequency(left(), kRate), 900.0, 2.0);
}

TEST_F(StreamTest, ACrossFadeOverTwoSecondsMovesBothLevelsAndSwapsAtTheEnd) {
    writeTrack(5, 20 * kChunk, 600);
    writeTrack(6, 20 * kChunk, 900);
    audio->setMasterVolPer(1.0f);
    nsAudio::SNDStreamSetVolumeTypeFromCard(nsAudio::BGM_VOLUME_TYPE_SMALL); // x = 0.25, below the limit
    ASSERT_TRUE(audio->playStream(static_cast<nsAudio::emBgmType>(5), nsAudio::SND_CTL_RESTART));
    frame();
    ASSERT_TRUE(nsAudio::SNDStreamSetNextBgm(static_cast<nsAudio::emBgmType>(6)));
    nsAudio::SNDStreamCrossFade(120, 120);
    frame();
    EXPECT_TRUE(manager->getStream(1).isPlaying()) << "the prepared track starts on the first update";
    const float step = 0.3f * 0.25f / 120.0f;
    EXPECT_NEAR(gainOf(manager->getStream(0)), 0.3f * 0.25f - step, 1e-6);
    EXPECT_NEAR(gainOf(manager->getStream(1)), step, 1e-6);
    for (int i = 2; i <= 120; ++i) {
        frame();
        ASSERT_TRUE(manager->isCrossFading()) << i;
        ASSERT_EQ(manager->getCurrentStream(), 0) << i;
    }
    frame(); // the 121st
    EXPECT_FALSE(manager->isCrossFading());
    EXPECT_EQ(manager->getCurrentStream(), 1);
    EXPECT_EQ(manager->getStream(0).getState(), clAudioStream::STATE_STOPPED);
    EXPECT_FLOAT_EQ(gainOf(manager->getStream(1)), 0.3f * 0.25f);
}

TEST_F(StreamTest, AFadeOutStopsBothStreamsWhenItEnds) {
    writeTrack(5, 20 * kChunk, 600);
    writeTrack(6, 20 * kChunk, 900);
    audio->setMasterVolPer(1.0f);
    ASSERT_TRUE(audio->playStream(static_cast<nsAudio::emBgmType>(5), nsAudio::SND_CTL_RESTART));
    ASSERT_TRUE(audio->setNextBgm(static_cast<nsAudio::emBgmType>(6)));
    nsAudio::SNDStreamFadeOut(120);
    for (int i = 1; i <= 120; ++i) {
        frame();
        ASSERT_TRUE(manager->getStream(0).isPlaying()) << i;
    }
    frame();
    EXPECT_EQ(manager->getStream(0).getState(), clAudioStream::STATE_STOPPED);
    EXPECT_EQ(manager->getStream(1).getState(), clAudioStream::STATE_STOPPED);
    EXPECT_EQ(manager->getCurrentStream(), 0);
    EXPECT_EQ(gainOf(manager->getStream(0)), 0.0f);
}

TEST_F(StreamTest, AFadeInRisesFromSilenceEvenRightAfterStartUp) {
    writeTrack(5, 20 * kChunk, 600);
    audio->setMasterVolPer(1.0f);
    nsAudio::SNDStreamSetVolumeTypeFromCard(nsAudio::BGM_VOLUME_TYPE_SMALL);
    ASSERT_TRUE(audio->playStream(static_cast<nsAudio::emBgmType>(5), nsAudio::SND_CTL_RESTART));
    nsAudio::SNDStreamFadeIn(10);
    std::vector<float> gains;
    for (int i = 0; i < 12; ++i) {
        frame();
        gains.push_back(gainOf(manager->getStream(0)));
    }
    EXPECT_NEAR(gains[0], 0.075f / 10.0f, 1e-6);
    for (std::size_t i = 1; i < 10; ++i)
        EXPECT_GT(gains[i], gains[i - 1]) << i;
    EXPECT_FLOAT_EQ(gains[11], 0.075f);
}

TEST_F(StreamTest, TheSeamlessListStartsTheNextTrackWhereTheFirstEnds) {
    writeTrack(5, 3 * kChunk, 600);
    writeTrack(6, 3 * kChunk, 900);
    audio->setMasterVolPer(1.0f);
    ASSERT_TRUE(audio->playStream(static_cast<nsAudio::emBgmType>(5), nsAudio::SND_CTL_RESTART));
    nsAudio::SNDStreamAddSeamlessPlayList(static_cast<nsAudio::emBgmType>(6));
    EXPECT_FALSE(manager->getStream(0).getLoop());
    int updates = 0;
    while (manager->getCurrentStream() == 0 && updates < 600) {
        frame();
        ++updates;
    }
    ASSERT_EQ(manager->getCurrentStream(), 1);
    EXPECT_TRUE(manager->getStream(1).isPlaying());
    EXPECT_TRUE(manager->getStream(1).getLoop());
    EXPECT_EQ(manager->getStream(0).getState(), clAudioStream::STATE_STOPPED);
    clearCapture();
    frames(300); // 5 s: the second track loops on
    EXPECT_TRUE(manager->getStream(1).isPlaying());
    const std::vector<float> l = left();
    EXPECT_NEAR(zeroCrossingFrequency(std::vector<float>(l.end() - kRate, l.end()), kRate), 900.0, 2.0);
}

// A stream holding a prepared track takes another one in its place.
TEST_F(StreamTest, PreparingAnotherTrackReplacesThePreparedOne) {
    writeTrack(5, 20 * kChunk, 600);
    writeTrack(6, 20 * kChunk, 900);
    writeTrack(7, 20 * kChunk, 1200);
    audio->setMasterVolPer(1.0f);
    ASSERT_TRUE(audio->playStream(static_cast<nsAudio::emBgmType>(5), nsAudio::SND_CTL_RESTART));
    ASSERT_TRUE(audio->setNextBgm(static_cast<nsAudio::emBgmType>(6)));
    ASSERT_TRUE(audio->setNextBgm(static_cast<nsAudio::emBgmType>(7)));
    EXPECT_EQ(audio->getNextStreamType(), 7);
    audio->fadeCrossStream(1, 1);
    frame();
    clearCapture();
    frames(30);
    EXPECT_NEAR(zeroCrossingFrequency(left(), kRate), 1200.0, 2.0);
}

TEST_F(StreamTest, MissingVolumeFactorsSilenceTheMusic) {
    std::filesystem::remove(m_dir.file("audio.lua"));
    ::testing::internal::CaptureStderr();
    clAudioStreamManage fresh;
    ::testing::internal::GetCapturedStderr();
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(fresh.getVolumeFactor(t), 0.0f);
}
