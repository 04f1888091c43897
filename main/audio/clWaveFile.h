#pragma once
// Reader of RIFF WAVE files: the format chunk and the whole data chunk.
//
// Sound files are outside input: every chunk is checked against what is left
// of the file, a file that is not RIFF/WAVE, lacks its format or data chunk,
// has a format chunk too short for its tag, or a format other than PCM (1) or
// the board's 4-bit ADPCM (0xFFFE, an IMA ADPCM layout) is refused, and nothing is
// ever read past the end of the file. A refused file leaves the reader empty
// (format tag 0, no data).
#include <cstdint>
#include <istream>
#include <memory>
#include <string>

class clWaveFile {
public:
    static constexpr uint16_t kFormatPcm = 1;
    static constexpr uint16_t kFormatAdpcm = 0xFFFE;
    // Zero bytes kept after the data, so decoders may read a little ahead.
    static constexpr uint32_t kDataPadding = 31;

    clWaveFile();
    ~clWaveFile();
    clWaveFile(const clWaveFile&) = delete;
    clWaveFile& operator=(const clWaveFile&) = delete;

    // Frees the data.
    void release();

    // Reads the file; false (with a line on standard error naming the file and
    // the fault) when it cannot be opened or is refused.
    bool loadFile(const char* path);
    // The same on a stream the caller opened; the fault is left in error().
    bool loadFile(std::istream& in);

    const std::string& error() const { return m_error; }
    const uint8_t* getData() const { return data.get(); }
    uint32_t getDataSize() const { return chunkSize; }

    // Header fields, as read (little-endian).
    char riffId[4];
    uint32_t riffSize; // after loading: (RIFF size + 1) rounded down to even, minus 4
    char formId[4];
    uint16_t formatTag; // 0 until a format chunk is read
    uint16_t channels;
    uint32_t sampleRate;
    uint32_t byteRate;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    uint16_t extensionSize; // read only when the tag is not PCM
    uint16_t extensionWord; // (samples per block for the ADPCM format)
    char chunkId[4];
    uint32_t chunkSize;              // after a load: the size of the data chunk
    std::unique_ptr<uint8_t[]> data; // the data chunk, then kDataPadding zero bytes
    uint64_t dataOffset;             // where the data chunk's bytes start in the file

private:
    void clear();
    bool fail(std::string why);

    std::string m_error;
};
