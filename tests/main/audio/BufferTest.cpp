// One sound's buffer and source on OpenAL Soft, and the list of loaded sounds.
#include "AudioTestSupport.h"

#include "main/audio/AudioPaths.h"
#include "main/audio/ImaAdpcm.h"
#include "main/audio/clALBuffer.h"
#include "main/audio/clAudioControl.h"
#include "main/audio/clAudioManage.h"
#include "main/audio/clAudioPerformance.h"
#include "tools/soundgen/SoundSet.h"

#include <AL/al.h>

#include <cmath>
#include <memory>

using namespace nsAudioTest;
using nsAudio::clALBuffer;

namespace {

class BufferTest : public AudioFixture {};

struct stBufferFormat {
    ALint channels = 0;
    ALint bits = 0;
    ALint size = 0;
    ALint frequency = 0;
};

stBufferFormat formatOf(const clALBuffer& b) {
    stBufferFormat f;
    alGetBufferi(b.getBufferName(), AL_CHANNELS, &f.channels);
    alGetBufferi(b.getBufferName(), AL_BITS, &f.bits);
    alGetBufferi(b.getBufferName(), AL_SIZE, &f.size);
    alGetBufferi(b.getBufferName(), AL_FREQUENCY, &f.frequency);
    return f;
}

std::vector<float> sourceVector(ALuint source, ALenum what) {
    ALfloat v[3] = {};
    alGetSource3f(source, what, &v[0], &v[1], &v[2]);
    return {v[0], v[1], v[2]};
}

float sourceFloat(ALuint source, ALenum what) {
    ALfloat v = -1.0f;
    alGetSourcef(source, what, &v);
    return v;
}

} // namespace

TEST_F(BufferTest, PcmFilesAreHandedOverInTheFormatTheirHeaderNames) {
    TempDir dir;
    struct stCase {
        const char* name;
        unsigned channels;
        unsigned bits;
        ALint alChannels;
        ALint alBits;
    };
    const std::vector<stCase> cases = {
        {"mono 16", 1, 16, 1, 16},
        {"mono 8", 1, 8, 1, 8},
        {"stereo 16", 2, 16, 2, 16},
        {"stereo 8", 2, 8, 2, 8},
        {"six channels of 8 bits go as stereo 8", 6, 8, 2, 8},
    };
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> chunks;
        putChunk(chunks, "fmt ", pcmFormat(c.channels, 22050, c.bits));
        putChunk(chunks, "data", std::vector<uint8_t>(120, 0x80));
        const std::string path = dir.file("f.wav");
        writeBytes(path, riffFile(chunks));
        clALBuffer buffer;
        ASSERT_TRUE(buffer.load(path.c_str()));
        const stBufferFormat f = formatOf(buffer);
        EXPECT_EQ(f.channels, c.alChannels);
        EXPECT_EQ(f.bits, c.alBits);
        EXPECT_EQ(f.frequency, 22050);
        EXPECT_EQ(f.size, 120);
    }
}

TEST_F(BufferTest, RefusedOrMissingFilesLeaveASilentBufferAndReportFailure) {
    clALBuffer buffer;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(buffer.load("/nonexistent/crash.wav"));
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(formatOf(buffer).size, 0);
    buffer.play();
    renderOnly(735);
    EXPECT_EQ(peak(left()), 0.0);
}

namespace {

// Output at the sounds' own rate, one channel: a buffer played at gain 1 comes
// out sample for sample.
class ExactOutputTest : public AudioFixture {
protected:
    int outputRate() const override { return nsSoundGen::kRate; }
    int outputChannels() const override { return 1; }
};

} // namespace

// The board's ADPCM files are decoded here and heard exactly as the decoder
// gives them.
TEST_F(ExactOutputTest, AdpcmIsHeardAsTheDecoderDecodesIt) {
    const std::string file = nsAudio::dataFile("data/sound/race_se/crash1.wav");
    const nsSoundGen::stSoundFile* const gen = nsSoundGen::findSound("data/sound/race_se/crash1.wav");
    ASSERT_NE(gen, nullptr);
    ASSERT_TRUE(gen->adpcm);

    clALBuffer buffer;
    ASSERT_TRUE(buffer.load(file.c_str()));
    EXPECT_EQ(buffer.getAdpcmPath(), clALBuffer::ADPCM_SOFTWARE);
    const clWaveFile& wave = buffer.getWave();
    std::vector<int16_t> decoded;
    ASSERT_TRUE(nsAudio::decodeImaAdpcm(wave.getData(), wave.getDataSize(), 1, wave.blockAlign, decoded));
    const stBufferFormat f = formatOf(buffer);
    EXPECT_EQ(f.bits, 16);
    EXPECT_EQ(f.size, static_cast<ALint>(decoded.size() * 2));

    alSourcei(buffer.getSourceName(), AL_SOURCE_RELATIVE, AL_TRUE);
    buffer.setVolume(1.0f, 0.0f);
    buffer.play();
    renderOnly(static_cast<int>(decoded.size()));
    const std::vector<float> heard = left();
    for (std::size_t i = 0; i < decoded.size(); ++i)
        ASSERT_EQ(heard[i], decoded[i] / 32768.0f) << "sample " << i;
    EXPECT_NEAR(zeroCrossingFrequency(heard, nsSoundGen::kRate), gen->frequency, 2.0);
}

// OpenAL's own IMA4 format, when chosen, takes the same blocks whole.
TEST_F(ExactOutputTest, AdpcmCanGoToOpenALsImaFourFormat) {
    clALBuffer::allowImaFourInOpenAL(true);
    const std::string file = nsAudio::dataFile("data/sound/race_se/crash1.wav");
    clALBuffer buffer;
    ASSERT_TRUE(buffer.load(file.c_str()));
    clALBuffer::allowImaFourInOpenAL(false);
    ASSERT_EQ(buffer.getAdpcmPath(), clALBuffer::ADPCM_IMA4);
    const stBufferFormat f = formatOf(buffer);
    EXPECT_EQ(f.channels, 1);
    EXPECT_EQ(f.frequency, nsSoundGen::kRate);
    buffer.play();
    renderOnly(nsSoundGen::kRate / 4);
    const double tone = nsSoundGen::toneOf("data/sound/race_se/crash1.wav");
    const std::vector<float> heard = left();
    EXPECT_GT(toneAmplitude(heard, nsSoundGen::kRate, tone), 0.2);
    EXPECT_GT(toneAmplitude(heard, nsSoundGen::kRate, tone),
              20.0 * toneAmplitude(heard, nsSoundGen::kRate, 1.5 * tone));
}

TEST_F(BufferTest, SourceOperationsSetGainPitchAndPlace) {
    const std::string file = nsAudio::dataFile("data/sound/system_se/cursor.wav");
    clALBuffer buffer;
    ASSERT_TRUE(buffer.load(file.c_str()));
    const ALuint source = buffer.getSourceName();

    buffer.setPosition(1.0f, 2.0f, 3.0f);
    buffer.setVolume(0.5f, 0.0f); // gain only
    EXPECT_FLOAT_EQ(sourceFloat(source, AL_GAIN), 0.5f);
    EXPECT_EQ(sourceVector(source, AL_POSITION), (std::vector<float>{1.0f, 2.0f, 3.0f}));

    buffer.setVolume(-1.0f, 2.0f); // gain 0, and placed at the pan
    EXPECT_FLOAT_EQ(sourceFloat(source, AL_GAIN), 0.0f);
    EXPECT_EQ(sourceVector(source, AL_POSITION), (std::vector<float>{2.0f, 0.0f, 0.0f}));
    float stored[3] = {};
    buffer.getPosition(stored);
    EXPECT_EQ(stored[0], 1.0f) << "the pan does not change the stored position";

    buffer.setVolume(1.65f, 0.0f); // above 1: kept, so it is heard so
    EXPECT_FLOAT_EQ(sourceFloat(source, AL_GAIN), 1.65f);

    buffer.setFreq(-3.0f);
    EXPECT_FLOAT_EQ(buffer.getFreq(), 0.0f);
    buffer.setFreq(1.5f);
    EXPECT_FLOAT_EQ(buffer.getFreq(), 1.5f);
    buffer.setVelocity(4.0f, 5.0f, 6.0f);
    EXPECT_EQ(sourceVector(source, AL_VELOCITY), (std::vector<float>{4.0f, 5.0f, 6.0f}));
}

TEST_F(BufferTest, StopDetachesAndPlayStartsAgainFromTheBeginning) {
    const std::string file = nsAudio::dataFile("data/sound/system_se/cursor.wav");
    clALBuffer buffer;
    ASSERT_TRUE(buffer.load(file.c_str()));
    const ALuint source = buffer.getSourceName();
    buffer.setFreq(1.0f);
    EXPECT_EQ(buffer.play(), AL_NO_ERROR);
    renderOnly(4000);
    EXPECT_TRUE(buffer.isPlaying());
    ALint offset = 0;
    alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
    EXPECT_GT(offset, 0);

    EXPECT_EQ(buffer.stop(), AL_NO_ERROR);
    EXPECT_FALSE(buffer.isPlaying());
    ALint attached = -1;
    alGetSourcei(source, AL_BUFFER, &attached);
    EXPECT_EQ(attached, 0);

    EXPECT_EQ(buffer.play(), AL_NO_ERROR);
    alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
    EXPECT_EQ(offset, 0);
    EXPECT_TRUE(buffer.isPlaying());

    // A sound that still plays starts again from its beginning.
    renderOnly(2000);
    buffer.play();
    alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
    EXPECT_EQ(offset, 0);
}

TEST_F(BufferTest, AfterReleaseSourceOperationsDoNothing) {
    const std::string file = nsAudio::dataFile("data/sound/system_se/cursor.wav");
    clALBuffer buffer;
    ASSERT_TRUE(buffer.load(file.c_str()));
    const ALuint source = buffer.getSourceName();
    const ALuint name = buffer.getBufferName();
    buffer.release();
    EXPECT_EQ(buffer.getSourceName(), 0u);
    EXPECT_FALSE(alIsSource(source));
    EXPECT_FALSE(alIsBuffer(name));
    buffer.setVolume(1.0f, 1.0f);
    buffer.setLooping(true);
    buffer.setPosition(1.0f, 1.0f, 1.0f);
    EXPECT_FALSE(buffer.isPlaying());
    float pos[3] = {7.0f, 7.0f, 7.0f};
    buffer.getPosition(pos);
    EXPECT_EQ(pos[0], 7.0f);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_NE(buffer.getWave().getData(), nullptr) << "the wave data stays loaded";
}

TEST(OpenALErrors, AreNamedOnStandardOutput) {
    const std::vector<std::pair<int, const char*>> cases = {
        {0xA001, "AL_INVALID_NAME\n"},      {0xA002, "AL_INVALID_ENUM\n"},  {0xA003, "AL_INVALID_VALUE\n"},
        {0xA004, "AL_INVALID_OPERATION\n"}, {0xA005, "AL_OUT_OF_MEMORY\n"}, {0, "OTHER ERROR_STATE\n"},
        {0xA006, "OTHER ERROR_STATE\n"},
    };
    for (const auto& [code, text] : cases) {
        ::testing::internal::CaptureStdout();
        nsAudio::PrintOpenALErrorState(code);
        std::fflush(stdout);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), text) << code;
    }
}

namespace {

class SoundListTest : public AudioFixture {
protected:
    std::vector<nsAudio::clAudioPerformance*> list() const {
        std::vector<nsAudio::clAudioPerformance*> out;
        for (auto* p = nsAudio::clAudioManage::ms_pPerformance; p; p = p->getNextPtr())
            out.push_back(p);
        return out;
    }
};

} // namespace

TEST_F(SoundListTest, SoundsAreListedInLoadOrderAndRemovedOnce) {
    nsAudio::clAudioManage& manage = *nsAudio::clAudio::audioControl;
    const std::string file = nsAudio::dataFile("data/sound/system_se/select.wav");
    auto* const x = manage.loadSound(file.c_str());
    auto* const y = manage.loadSound(file.c_str());
    auto* const z = manage.loadSound(file.c_str());
    EXPECT_EQ(list(), (std::vector<nsAudio::clAudioPerformance*>{x, y, z}));

    EXPECT_TRUE(manage.deleteSound(y));
    EXPECT_EQ(list(), (std::vector<nsAudio::clAudioPerformance*>{x, z}));
    EXPECT_TRUE(manage.deleteSound(x));
    EXPECT_EQ(list(), (std::vector<nsAudio::clAudioPerformance*>{z}));

    nsAudio::clAudioPerformance stranger; // never in the list
    EXPECT_FALSE(manage.deleteSound(&stranger));
    EXPECT_FALSE(manage.deleteSound(nullptr));
    EXPECT_EQ(list(), (std::vector<nsAudio::clAudioPerformance*>{z}));
    EXPECT_TRUE(manage.deleteSound(z));
    EXPECT_FALSE(manage.deleteSound(&stranger)) << "on an empty list";
    EXPECT_TRUE(list().empty());
}

TEST_F(SoundListTest, AMissingFileStillGivesAnEntryThatPlaysNothing) {
    nsAudio::clAudioManage& manage = *nsAudio::clAudio::audioControl;
    ::testing::internal::CaptureStderr();
    auto* const p = manage.loadSound("/nonexistent/x.wav");
    ::testing::internal::GetCapturedStderr();
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->getALBufferPtr(), nullptr);
    p->play();
    renderOnly(735);
    EXPECT_EQ(peak(left()), 0.0);
}

TEST_F(SoundListTest, ReleaseEmptiesTheListAndDeletesEveryName) {
    nsAudio::clAudioManage& manage = *nsAudio::clAudio::audioControl;
    const std::string file = nsAudio::dataFile("data/sound/system_se/select.wav");
    std::vector<std::pair<ALuint, ALuint>> names;
    for (int i = 0; i < 3; ++i) {
        auto* const p = manage.loadSound(file.c_str());
        names.emplace_back(p->getALBufferPtr()->getSourceName(), p->getALBufferPtr()->getBufferName());
        p->play();
    }
    for (const auto& [source, buffer] : names) {
        EXPECT_TRUE(alIsSource(source));
        EXPECT_TRUE(alIsBuffer(buffer));
    }
    // Taking one entry out deletes its names at once.
    auto* const head = nsAudio::clAudioManage::ms_pPerformance;
    ASSERT_TRUE(manage.deleteSound(head));
    EXPECT_FALSE(alIsSource(names[0].first));
    EXPECT_FALSE(alIsBuffer(names[0].second));
    manage.release();
    EXPECT_EQ(nsAudio::clAudioManage::ms_pPerformance, nullptr);
    EXPECT_EQ(nsAudio::clAudioManage::context, nullptr);
    EXPECT_EQ(nsAudio::clAudioManage::device, nullptr);
}
