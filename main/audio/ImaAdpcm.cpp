#include "main/audio/ImaAdpcm.h"

#include <algorithm>

namespace nsAudio {
namespace {

constexpr int16_t kStepTable[89] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

constexpr int8_t kIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

} // namespace

int stImaChannel::step() const {
    return kStepTable[index];
}

int16_t stImaChannel::expand(unsigned code) {
    const int stepSize = kStepTable[index];
    int diff = stepSize >> 3;
    if (code & 4)
        diff += stepSize;
    if (code & 2)
        diff += stepSize >> 1;
    if (code & 1)
        diff += stepSize >> 2;
    predictor += (code & 8) ? -diff : diff;
    predictor = std::clamp(predictor, -32768, 32767);
    index = std::clamp(index + kIndexTable[code & 15], 0, 88);
    return static_cast<int16_t>(predictor);
}

int imaSamplesPerBlock(int blockAlign, int channels) {
    if (channels < 1 || channels > 2 || blockAlign <= 4 * channels || blockAlign % (4 * channels) != 0)
        return 0;
    return (blockAlign / channels - 4) * 2 + 1;
}

bool decodeImaAdpcm(const uint8_t* data, std::size_t size, int channels, int blockAlign,
                    std::vector<int16_t>& out, std::string* why) {
    if (imaSamplesPerBlock(blockAlign, channels) == 0) {
        if (why)
            *why = "impossible IMA ADPCM layout: " + std::to_string(channels) + " channels, blocks of " +
                   std::to_string(blockAlign) + " bytes";
        return false;
    }
    const std::size_t header = 4u * static_cast<std::size_t>(channels);
    const std::size_t group = 4u * static_cast<std::size_t>(channels);
    stImaChannel state[2];
    for (std::size_t at = 0; at < size; at += static_cast<std::size_t>(blockAlign)) {
        const std::size_t blockBytes = std::min(size - at, static_cast<std::size_t>(blockAlign));
        if (blockBytes < header)
            break;
        const uint8_t* block = data + at;
        for (int c = 0; c < channels; ++c) {
            const uint8_t* h = block + 4 * c;
            state[c].predictor = static_cast<int16_t>(h[0] | (h[1] << 8));
            state[c].index = std::min<int>(h[2], 88);
            out.push_back(static_cast<int16_t>(state[c].predictor));
        }
        const std::size_t groups = (blockBytes - header) / group;
        for (std::size_t g = 0; g < groups; ++g) {
            const uint8_t* codes = block + header + g * group;
            int16_t samples[2][8];
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < 4; ++i) {
                    const uint8_t byte = codes[4 * c + i];
                    samples[c][2 * i] = state[c].expand(byte & 15u);
                    samples[c][2 * i + 1] = state[c].expand(byte >> 4);
                }
            for (int s = 0; s < 8; ++s)
                for (int c = 0; c < channels; ++c)
                    out.push_back(samples[c][s]);
        }
    }
    return true;
}

} // namespace nsAudio
