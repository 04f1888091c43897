#pragma once
// IMA ADPCM as WAV files lay it out: blocks of blockAlign bytes, each opening
// with a 4-byte header per channel (the first sample, 16-bit, and the step
// index), then 4-byte groups of eight 4-bit codes per channel, interleaved,
// low nibble first.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nsAudio {

// The decoder's state for one channel: the predicted sample and the step index.
struct stImaChannel {
    int predictor = 0;
    int index = 0;

    // Applies one 4-bit code and returns the new sample.
    int16_t expand(unsigned code);
    // The step size the next code is scaled by.
    int step() const;
};

// Sample frames in a full block; 0 when the layout is impossible (channels
// other than 1 or 2, or a block that is not a header plus whole groups).
int imaSamplesPerBlock(int blockAlign, int channels);

// Decodes every block to interleaved 16-bit samples (appended to out). A last
// block cut short gives its header sample and its whole groups. False, with
// the reason in why, for an impossible layout.
bool decodeImaAdpcm(const uint8_t* data, std::size_t size, int channels, int blockAlign,
                    std::vector<int16_t>& out, std::string* why = nullptr);

} // namespace nsAudio
