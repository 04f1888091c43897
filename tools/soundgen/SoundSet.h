#pragma once
// Our own sound data: every file the sound tables name, each holding a tone of
// its own frequency, so that a capture of the output tells which sound played.
// Engine layers and loops hold whole cycles and loop without a click; one-shots
// are short with soft edges; the crash and backfire one-shots are stored as
// ADPCM (format tag 0xFFFE, IMA ADPCM blocks) so that path is exercised.
#include <cstdint>
#include <string>
#include <vector>

namespace nsSoundGen {

inline constexpr int kRate = 22050;

enum class emKind { Engine, Oneshot, Loop, Other, Music };

struct stSoundFile {
    std::string path; // as the tables name it ("data/sound/..." or an absolute path)
    emKind kind;
    int frequency; // Hz of the tone
    int channels;  // 1, or 2 for the speaker-test sounds
    int leftGain;  // stereo files: which channels carry the tone (0 or 1)
    int rightGain;
    int frames; // sample frames
    bool adpcm;
};

// Every distinct file, each once, in table order.
const std::vector<stSoundFile>& soundSet();
// The entry of a file (as the tables name it); null when no table names it.
const stSoundFile* findSound(const std::string& path);
// The tone frequency of a file; 0 when no table names it.
int toneOf(const std::string& path);

// The samples of a file (interleaved 16-bit).
std::vector<int16_t> samplesOf(const stSoundFile& file);

// WAV writers (canonical 44-byte header for PCM). Written to a temporary file
// beside the target and renamed over it.
bool writePcmWav(const std::string& path, int rate, int channels, const std::vector<int16_t>& samples,
                 std::string* error);
// IMA ADPCM with the board's format tag 0xFFFE; blockAlign bytes per block.
bool writeAdpcmWav(const std::string& path, int rate, int channels, int blockAlign,
                   const std::vector<int16_t>& samples, std::string* error);
// Encodes 16-bit samples to IMA ADPCM blocks (the last block padded with silence).
std::vector<uint8_t> encodeImaAdpcm(const std::vector<int16_t>& samples, int channels, int blockAlign);

// Where a file goes: names under "data/" go into dataDir; others stand as they are.
std::string targetPath(const std::string& dataDir, const std::string& path);

struct stGenerateOptions {
    bool effects = true;       // engine layers, one-shots, loops, others
    bool music = true;         // the music tracks under the data folder
    bool outsideFiles = false; // also tracks outside the data folder (/tmp/sys_04.wav)
};
// Writes the chosen files; false with the first failure in error.
bool generate(const std::string& dataDir, const stGenerateOptions& options, std::string* error);

} // namespace nsSoundGen
