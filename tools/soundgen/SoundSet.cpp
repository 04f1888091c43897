#include "tools/soundgen/SoundSet.h"

#include "main/audio/ImaAdpcm.h"
#include "main/audio/emAudioTypes.h"
#include "tables/audio/AudioTables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <unistd.h>

namespace nsSoundGen {
namespace {

constexpr int kEngineBase = 100; // engine wave i: 100 + 3 i Hz
constexpr int kEngineSpacing = 3;
constexpr int kOtherBase = 600; // every other file, in table order: 600 + 12 k Hz
constexpr int kOtherSpacing = 12;
constexpr double kAmplitude = 12000.0;
constexpr int kAdpcmBlockAlign = 256; // 505 sample frames per mono block
constexpr int kAdpcmFramesPerBlock = 505;
constexpr int kLoopFrames = kRate;        // 1 s: whole cycles of an integer frequency
constexpr int kOneshotFrames = kRate / 2; // 0.5 s
constexpr int kMusicFrames = 3 * kRate;   // 3 s
constexpr int kEdgeFrames = kRate / 200;  // 5 ms soft edges of one-shots

bool isAdpcmOneshot(int id) {
    return (id >= nsAudio::ONESHOT_CRASH1 && id <= nsAudio::ONESHOT_BACKFIRE2) ||
           id == nsAudio::ONESHOT_CRASH6;
}

std::vector<stSoundFile> buildSet() {
    std::vector<stSoundFile> set;
    for (int i = 0; i < nsAudio::kEngineWaveCount; ++i)
        set.push_back({nsAudio::kEngineWaveDescs[i].path, emKind::Engine, kEngineBase + kEngineSpacing * i, 1,
                       1, 1, kLoopFrames, false});
    int k = 0;
    auto add = [&](const char* path, emKind kind, int channels, int left, int right, int frames, bool adpcm) {
        for (const stSoundFile& f : set)
            if (f.path == path)
                return; // named twice: one file
        set.push_back({path, kind, kOtherBase + kOtherSpacing * k++, channels, left, right, frames, adpcm});
    };
    for (int id = 0; id < nsAudio::kOneshotSoundCount; ++id) {
        const char* const path = nsAudio::kOneshotWaveDescs[id].path;
        const bool adpcm = isAdpcmOneshot(id);
        // Multiple of the ADPCM block so the file holds whole blocks.
        const int frames = adpcm ? kAdpcmFramesPerBlock * 22 : kOneshotFrames;
        if (id == nsAudio::ONESHOT_SOUNDTEST_LR)
            add(path, emKind::Oneshot, 2, 1, 1, frames, false);
        else if (id == nsAudio::ONESHOT_SOUNDTEST_L)
            add(path, emKind::Oneshot, 2, 1, 0, frames, false);
        else if (id == nsAudio::ONESHOT_SOUNDTEST_R)
            add(path, emKind::Oneshot, 2, 0, 1, frames, false);
        else
            add(path, emKind::Oneshot, 1, 1, 1, frames, adpcm);
    }
    for (const nsAudio::stLoopWaveDesc& d : nsAudio::kLoopWaveDescs)
        add(d.path, emKind::Loop, 1, 1, 1, kLoopFrames, false);
    for (const nsAudio::stLoopWaveDesc& d : nsAudio::kOtherWaveDescs)
        add(d.path, emKind::Other, 1, 1, 1, kLoopFrames, false);
    for (const nsAudio::stBgmTrack& t : nsAudio::kBgmTracks)
        add(t.path, emKind::Music, 1, 1, 1, kMusicFrames, false);
    return set;
}

void putLe16(std::vector<uint8_t>& out, unsigned v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void putLe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void putId(std::vector<uint8_t>& out, const char* id) {
    out.insert(out.end(), id, id + 4);
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path target(path);
    if (target.has_parent_path())
        fs::create_directories(target.parent_path(), ec);
    const std::string temp = path + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            if (error)
                *error = "cannot write " + temp;
            fs::remove(temp, ec);
            return false;
        }
    }
    fs::rename(temp, target, ec);
    if (ec) {
        if (error)
            *error = "cannot rename " + temp + " to " + path + ": " + ec.message();
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

// Chooses each code by the step the decoder will scale it with, then lets the
// decoder itself apply it, so both stay in step.
unsigned encodeSample(nsAudio::stImaChannel& channel, int sample) {
    int diff = sample - channel.predictor;
    unsigned code = 0;
    if (diff < 0) {
        code = 8;
        diff = -diff;
    }
    int s = channel.step();
    for (unsigned bit = 4; bit != 0; bit >>= 1, s >>= 1) {
        if (diff >= s) {
            code |= bit;
            diff -= s;
        }
    }
    channel.expand(code);
    return code;
}

} // namespace

const std::vector<stSoundFile>& soundSet() {
    static const std::vector<stSoundFile> set = buildSet();
    return set;
}

const stSoundFile* findSound(const std::string& path) {
    for (const stSoundFile& f : soundSet())
        if (f.path == path)
            return &f;
    return nullptr;
}

int toneOf(const std::string& path) {
    const stSoundFile* const f = findSound(path);
    return f ? f->frequency : 0;
}

std::vector<int16_t> samplesOf(const stSoundFile& file) {
    std::vector<int16_t> out;
    out.reserve(static_cast<std::size_t>(file.frames) * file.channels);
    const bool soft = file.kind == emKind::Oneshot;
    for (int i = 0; i < file.frames; ++i) {
        double v = kAmplitude * std::sin(2.0 * std::numbers::pi * file.frequency * i / kRate);
        if (soft) {
            const int edge = std::min(i, file.frames - 1 - i);
            if (edge < kEdgeFrames)
                v *= static_cast<double>(edge) / kEdgeFrames;
        }
        const auto s = static_cast<int16_t>(std::lround(v));
        if (file.channels == 1) {
            out.push_back(s);
        } else {
            out.push_back(static_cast<int16_t>(s * file.leftGain));
            out.push_back(static_cast<int16_t>(s * file.rightGain));
        }
    }
    return out;
}

bool writePcmWav(const std::string& path, int rate, int channels, const std::vector<int16_t>& samples,
                 std::string* error) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    putId(out, "RIFF");
    putLe32(out, 36 + dataBytes);
    putId(out, "WAVE");
    putId(out, "fmt ");
    putLe32(out, 16);
    putLe16(out, 1);
    putLe16(out, static_cast<unsigned>(channels));
    putLe32(out, static_cast<uint32_t>(rate));
    putLe32(out, static_cast<uint32_t>(rate * channels * 2));
    putLe16(out, static_cast<unsigned>(channels * 2));
    putLe16(out, 16);
    putId(out, "data");
    putLe32(out, dataBytes);
    for (const int16_t s : samples)
        putLe16(out, static_cast<uint16_t>(s));
    return writeFile(path, out, error);
}

std::vector<uint8_t> encodeImaAdpcm(const std::vector<int16_t>& samples, int channels, int blockAlign) {
    const int framesPerBlock = (blockAlign / channels - 4) * 2 + 1;
    const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
    std::vector<uint8_t> out;
    nsAudio::stImaChannel enc[2];
    auto sampleAt = [&](std::size_t frame, int c) -> int {
        return frame < frames ? samples[frame * channels + c] : 0;
    };
    for (std::size_t first = 0; first < frames; first += static_cast<std::size_t>(framesPerBlock)) {
        for (int c = 0; c < channels; ++c) {
            enc[c].predictor = sampleAt(first, c);
            putLe16(out, static_cast<uint16_t>(static_cast<int16_t>(enc[c].predictor)));
            out.push_back(static_cast<uint8_t>(enc[c].index));
            out.push_back(0);
        }
        for (int group = 0; group < (framesPerBlock - 1) / 8; ++group) {
            for (int c = 0; c < channels; ++c) {
                for (int b = 0; b < 4; ++b) {
                    const std::size_t frame = first + 1 + static_cast<std::size_t>(group * 8 + 2 * b);
                    const unsigned lo = encodeSample(enc[c], sampleAt(frame, c));
                    const unsigned hi = encodeSample(enc[c], sampleAt(frame + 1, c));
                    out.push_back(static_cast<uint8_t>(lo | (hi << 4)));
                }
            }
        }
    }
    return out;
}

bool writeAdpcmWav(const std::string& path, int rate, int channels, int blockAlign,
                   const std::vector<int16_t>& samples, std::string* error) {
    const std::vector<uint8_t> data = encodeImaAdpcm(samples, channels, blockAlign);
    const int framesPerBlock = (blockAlign / channels - 4) * 2 + 1;
    std::vector<uint8_t> out;
    putId(out, "RIFF");
    putLe32(out, static_cast<uint32_t>(4 + 8 + 20 + 8 + 4 + 8 + data.size()));
    putId(out, "WAVE");
    putId(out, "fmt ");
    putLe32(out, 20);
    putLe16(out, 0xFFFE);
    putLe16(out, static_cast<unsigned>(channels));
    putLe32(out, static_cast<uint32_t>(rate));
    putLe32(out, static_cast<uint32_t>(static_cast<long>(rate) * blockAlign / framesPerBlock));
    putLe16(out, static_cast<unsigned>(blockAlign));
    putLe16(out, 4);
    putLe16(out, 2);
    putLe16(out, static_cast<unsigned>(framesPerBlock));
    putId(out, "fact");
    putLe32(out, 4);
    putLe32(out, static_cast<uint32_t>(samples.size() / static_cast<std::size_t>(channels)));
    putId(out, "data");
    putLe32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() & 1u)
        out.push_back(0);
    return writeFile(path, out, error);
}

std::string targetPath(const std::string& dataDir, const std::string& path) {
    static constexpr char kPrefix[] = "data/";
    if (path.compare(0, sizeof kPrefix - 1, kPrefix) == 0)
        return dataDir + "/" + path.substr(sizeof kPrefix - 1);
    return path;
}

bool generate(const std::string& dataDir, const stGenerateOptions& options, std::string* error) {
    for (const stSoundFile& f : soundSet()) {
        const bool music = f.kind == emKind::Music;
        if (music ? !options.music : !options.effects)
            continue;
        const bool outside = f.path.compare(0, 5, "data/") != 0;
        if (outside && !options.outsideFiles)
            continue;
        const std::string target = targetPath(dataDir, f.path);
        const std::vector<int16_t> samples = samplesOf(f);
        const bool ok =
            f.adpcm ? writeAdpcmWav(target, kRate, f.channels, kAdpcmBlockAlign * f.channels, samples, error)
                    : writePcmWav(target, kRate, f.channels, samples, error);
        if (!ok)
            return false;
    }
    return true;
}

} // namespace nsSoundGen
