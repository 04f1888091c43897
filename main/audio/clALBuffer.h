#pragma once
// One sound effect: one OpenAL buffer and one OpenAL source, with its WAV data.
#include "main/audio/clWaveFile.h"

#include <cstdint>

namespace nsAudio {

// Writes the name of an OpenAL error code on standard output.
void PrintOpenALErrorState(int code);

class clALBuffer {
public:
    // How ADPCM data reached OpenAL.
    enum emAdpcmPath : int32_t {
        ADPCM_NONE = 0,     // not ADPCM, or not handed over
        ADPCM_BOARD = 1,    // the board's own ADPCM entry point
        ADPCM_IMA4 = 2,     // OpenAL's IMA4 format with the file's block alignment
        ADPCM_SOFTWARE = 3, // decoded here to 16-bit PCM
    };

    clALBuffer();
    ~clALBuffer();
    clALBuffer(const clALBuffer&) = delete;
    clALBuffer& operator=(const clALBuffer&) = delete;

    // Reads the file and hands its data to the buffer; false when the file is
    // refused or OpenAL refuses the data (the buffer then stays silent).
    bool load(const char* path);
    bool setFileFormat();

    // Restarts the sound from its beginning; the last OpenAL error.
    int play();
    // Stops it and detaches the buffer; the last OpenAL error.
    int stop();
    bool isPlaying() const;
    // Gain (negative becomes 0); a non-zero pan also places the source at (pan, 0, 0).
    void setVolume(float gain, float pan);
    void setFreq(float pitch);
    float getFreq() const;
    void setLooping(bool on);
    void setPosition(float x, float y, float z);
    void setVelocity(float x, float y, float z);
    void getPosition(float* out) const;
    // Deletes the source and the buffer; the wave data stays loaded.
    void release();

    uint32_t getBufferName() const { return buffer; }
    uint32_t getSourceName() const { return source; }
    const clWaveFile& getWave() const { return wave; }
    emAdpcmPath getAdpcmPath() const { return m_adpcmPath; }

    // Whether ADPCM may go to OpenAL's IMA4 format when the board's entry point
    // is missing. Off by default: OpenAL Soft 1.19 drops the first sample of
    // every block and ends each block with a zero sample (a click per block),
    // so the data is decoded here to 16-bit PCM instead.
    static void allowImaFourInOpenAL(bool on);

private:
    bool handAdpcm();

    uint32_t buffer;
    uint32_t source;
    float position[3];
    float velocity[3];
    clWaveFile wave;
    emAdpcmPath m_adpcmPath = ADPCM_NONE;
};

} // namespace nsAudio
