#pragma once
// Shared pieces of the sound tests: temporary folders, WAV bytes laid out by
// hand, sox, tone analysis, and a running facade on OpenAL Soft's loopback
// device, rendered one game frame (735 sample frames at 44100 Hz) per update.
#include "main/audio/clAudio.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace nsAudioTest {

// A folder removed with everything in it when the object goes.
struct TempDir : zz::test::TempFolder {
    TempDir() : TempFolder("audio") {}
};

// The folder of generated sound data (with audio.lua) made for the tests.
std::string testDataDir();

// Runs sox with these arguments; fails the test when it does not succeed.
void sox(const std::vector<std::string>& args);

std::vector<uint8_t> readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// Little-endian helpers for laying out RIFF files by hand.
void putLe16(std::vector<uint8_t>& out, unsigned v);
void putLe32(std::vector<uint8_t>& out, uint32_t v);
void putChunk(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& body, bool pad = true);
uint32_t le32At(const std::vector<uint8_t>& bytes, std::size_t at);
// A RIFF/WAVE file of these chunks (the RIFF size counted from them).
std::vector<uint8_t> riffFile(const std::vector<uint8_t>& chunks);
// A PCM format chunk body of 16 bytes.
std::vector<uint8_t> pcmFormat(unsigned channels, uint32_t rate, unsigned bits);
// The offset of a chunk's header in a RIFF file, or npos.
std::size_t findChunk(const std::vector<uint8_t>& bytes, const char* id);

// Tone analysis of one channel.
double rms(const std::vector<float>& samples);
double peak(const std::vector<float>& samples);
// Frequency from the zero crossings of the part louder than a tenth of the peak.
double zeroCrossingFrequency(const std::vector<float>& samples, int rate);
// Amplitude of the component at f (Goertzel).
double toneAmplitude(const std::vector<float>& samples, int rate, double f);

// A facade on the loopback device with the generated data.
class AudioFixture : public ::testing::Test {
protected:
    static constexpr int kRate = 44100;
    static constexpr int kFrameSamples = 735; // one 60 Hz frame

    void SetUp() override;
    void TearDown() override;
    // The data folder the facade is made with, and the loopback device's format.
    virtual std::string dataDir() const { return testDataDir(); }
    virtual int outputRate() const { return kRate; }
    virtual int outputChannels() const { return 2; }

    // One game frame: the facade's update, then a frame's worth of output.
    void frame();
    void frames(int n);
    // Output without an update.
    void renderOnly(int sampleFrames);
    void clearCapture() { m_capture.clear(); }
    std::vector<float> left() const { return channel(0); }
    std::vector<float> right() const { return channel(outputChannels() - 1); }
    std::vector<float> channel(int c) const;

    nsAudio::clAudio* audio = nullptr;

private:
    std::vector<float> m_capture; // interleaved, outputChannels() channels
};

} // namespace nsAudioTest
