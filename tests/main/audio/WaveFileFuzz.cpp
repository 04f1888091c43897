// The RIFF reader and the ADPCM decoder on arbitrary bytes.
#include "main/audio/ImaAdpcm.h"
#include "main/audio/clWaveFile.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    clWaveFile wave;
    if (wave.loadFile(in) && wave.formatTag == clWaveFile::kFormatAdpcm) {
        std::vector<int16_t> pcm;
        nsAudio::decodeImaAdpcm(wave.getData(), wave.getDataSize(), wave.channels, wave.blockAlign, pcm);
    }
    return 0;
}
