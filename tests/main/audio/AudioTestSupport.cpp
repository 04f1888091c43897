#include "AudioTestSupport.h"

#include "main/audio/clAudioDevice.h"
#include "main/audio/clAudioManage.h"
#include "main/util/system/nsProcess.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>

namespace nsAudioTest {

std::string testDataDir() {
    return AUDIO_TEST_DATA_DIR;
}

void sox(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"sox"};
    argv.insert(argv.end(), args.begin(), args.end());
    nsProcess::stOptions options;
    options.quiet = true;
    const nsProcess::stResult r = nsProcess::run(argv, options);
    ASSERT_TRUE(r.ok()) << nsProcess::describe(argv);
}

std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

void putLe16(std::vector<uint8_t>& out, unsigned v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void putLe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void putChunk(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& body, bool pad) {
    out.insert(out.end(), id, id + 4);
    putLe32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    if (pad && (body.size() & 1u))
        out.push_back(0);
}

uint32_t le32At(const std::vector<uint8_t>& b, std::size_t at) {
    return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
           (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

std::vector<uint8_t> riffFile(const std::vector<uint8_t>& chunks) {
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    putLe32(out, static_cast<uint32_t>(4 + chunks.size()));
    out.insert(out.end(), {'W', 'A', 'V', 'E'});
    out.insert(out.end(), chunks.begin(), chunks.end());
    return out;
}

std::vector<uint8_t> pcmFormat(unsigned channels, uint32_t rate, unsigned bits) {
    std::vector<uint8_t> f;
    putLe16(f, 1);
    putLe16(f, channels);
    putLe32(f, rate);
    putLe32(f, rate * channels * bits / 8);
    putLe16(f, channels * bits / 8);
    putLe16(f, bits);
    return f;
}

std::size_t findChunk(const std::vector<uint8_t>& bytes, const char* id) {
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        if (std::memcmp(&bytes[at], id, 4) == 0)
            return at;
        const uint32_t size = le32At(bytes, at + 4);
        at += 8 + size + (size & 1u);
    }
    return std::string::npos;
}

double rms(const std::vector<float>& s) {
    if (s.empty())
        return 0.0;
    double sum = 0.0;
    for (const float v : s)
        sum += static_cast<double>(v) * v;
    return std::sqrt(sum / static_cast<double>(s.size()));
}

double peak(const std::vector<float>& s) {
    double p = 0.0;
    for (const float v : s)
        p = std::max(p, std::fabs(static_cast<double>(v)));
    return p;
}

double zeroCrossingFrequency(const std::vector<float>& s, int rate) {
    const double threshold = peak(s) * 0.1;
    std::size_t first = s.size();
    std::size_t last = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (std::fabs(s[i]) > threshold) {
            first = std::min(first, i);
            last = i;
        }
    if (first >= last)
        return 0.0;
    std::size_t firstCrossing = 0;
    std::size_t lastCrossing = 0;
    int crossings = 0;
    for (std::size_t i = first + 1; i <= last; ++i)
        if ((s[i - 1] < 0.0f) != (s[i] < 0.0f)) {
            if (crossings == 0)
                firstCrossing = i;
            lastCrossing = i;
            ++crossings;
        }
    if (crossings < 2)
        return 0.0;
    return (crossings - 1) / 2.0 * rate / static_cast<double>(lastCrossing - firstCrossing);
}

double toneAmplitude(const std::vector<float>& s, int rate, double f) {
    const double w = 2.0 * std::numbers::pi * f / rate;
    const double coeff = 2.0 * std::cos(w);
    double s1 = 0.0;
    double s2 = 0.0;
    for (const float v : s) {
        const double s0 = v + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    return 2.0 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(s.size());
}

void AudioFixture::SetUp() {
    ::setenv("ARCADE_DATA_DIR", dataDir().c_str(), 1);
    nsAudio::clAudioDevice::useLoopback(outputRate(), outputChannels());
    audio = nsAudio::clAudio::create();
    ASSERT_NE(nsAudio::clAudioManage::context, nullptr) << "the loopback device did not open";
    audio->setAttractVolPer(1.0f);
    audio->setMasterVolPer(1.0f);
}

void AudioFixture::TearDown() {
    if (audio) {
        audio->quitSystem();
        delete audio;
        audio = nullptr;
    }
}

void AudioFixture::frame() {
    audio->update();
    renderOnly(kFrameSamples);
}

void AudioFixture::frames(int n) {
    for (int i = 0; i < n; ++i)
        frame();
}

void AudioFixture::renderOnly(int sampleFrames) {
    const std::size_t at = m_capture.size();
    m_capture.resize(at +
                     static_cast<std::size_t>(outputChannels()) * static_cast<std::size_t>(sampleFrames));
    ASSERT_TRUE(
        nsAudio::clAudioDevice::render(nsAudio::clAudioManage::device, m_capture.data() + at, sampleFrames));
}

std::vector<float> AudioFixture::channel(int c) const {
    std::vector<float> out;
    const std::size_t step = static_cast<std::size_t>(outputChannels());
    out.reserve(m_capture.size() / step);
    for (std::size_t i = static_cast<std::size_t>(c); i < m_capture.size(); i += step)
        out.push_back(m_capture[i]);
    return out;
}

} // namespace nsAudioTest
