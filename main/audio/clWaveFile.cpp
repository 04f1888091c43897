#include "main/audio/clWaveFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>

namespace {

uint16_t le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint32_t evenUp(uint32_t size) {
    return (size + 1u) & ~1u;
}

bool readBytes(std::istream& in, void* to, std::size_t n) {
    in.read(static_cast<char*>(to), static_cast<std::streamsize>(n));
    return static_cast<std::size_t>(in.gcount()) == n;
}

} // namespace

clWaveFile::clWaveFile() {
    clear();
}

clWaveFile::~clWaveFile() = default;

void clWaveFile::release() {
    data.reset();
}

void clWaveFile::clear() {
    std::memset(riffId, 0, sizeof riffId);
    std::memset(formId, 0, sizeof formId);
    std::memset(chunkId, 0, sizeof chunkId);
    riffSize = 0;
    formatTag = 0;
    channels = 0;
    sampleRate = 0;
    byteRate = 0;
    blockAlign = 0;
    bitsPerSample = 0;
    extensionSize = 0;
    extensionWord = 0;
    chunkSize = 0;
    dataOffset = 0;
    data.reset();
}

bool clWaveFile::fail(std::string why) {
    clear();
    m_error = std::move(why);
    return false;
}

bool clWaveFile::loadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        const int err = errno;
        release();
        m_error = std::string("cannot open: ") + std::strerror(err);
        std::fprintf(stderr, "audio: %s: %s\n", path, m_error.c_str());
        return false;
    }
    const bool ok = loadFile(in);
    if (!ok)
        std::fprintf(stderr, "audio: %s: %s\n", path, m_error.c_str());
    return ok;
}

bool clWaveFile::loadFile(std::istream& in) {
    clear();
    m_error.clear();

    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    in.seekg(0, std::ios::beg);
    if (end < 0 || !in)
        return fail("cannot find the size of the file");
    const uint64_t fileSize = static_cast<uint64_t>(end);
    uint64_t pos = 0;

    uint8_t head[12];
    if (!readBytes(in, head, sizeof head))
        return fail("shorter than a RIFF header");
    pos = sizeof head;
    std::memcpy(riffId, head, 4);
    std::memcpy(formId, head + 8, 4);
    if (std::memcmp(riffId, "RIFF", 4) != 0 || std::memcmp(formId, "WAVE", 4) != 0)
        return fail("not a RIFF WAVE file");
    const uint32_t declared = evenUp(le32(head + 4)) - 4u;
    uint32_t remaining = declared;

    bool haveFormat = false;
    bool haveData = false;
    uint32_t dataSize = 0;
    while (remaining != 0) {
        uint8_t header[8];
        if (pos > fileSize || fileSize - pos < sizeof header)
            break;
        in.seekg(static_cast<std::streamoff>(pos));
        if (!readBytes(in, header, sizeof header))
            break;
        pos += sizeof header;
        std::memcpy(chunkId, header, 4);
        chunkSize = le32(header + 4);
        const uint32_t size = chunkSize;
        const uint64_t left = fileSize - pos;

        if (std::memcmp(chunkId, "fmt ", 4) == 0) {
            if (size < 16)
                return fail("format chunk of " + std::to_string(size) + " bytes is shorter than 16");
            if (size > left)
                return fail("format chunk runs past the end of the file");
            uint8_t f[20];
            if (!readBytes(in, f, 16))
                return fail("format chunk cannot be read");
            formatTag = le16(f);
            channels = le16(f + 2);
            sampleRate = le32(f + 4);
            byteRate = le32(f + 8);
            blockAlign = le16(f + 12);
            bitsPerSample = le16(f + 14);
            if (formatTag != kFormatPcm) {
                if (formatTag != kFormatAdpcm) {
                    char tag[16];
                    std::snprintf(tag, sizeof tag, "0x%04X", formatTag);
                    return fail(std::string("unsupported format tag ") + tag);
                }
                if (size < 20)
                    return fail("ADPCM format chunk of " + std::to_string(size) +
                                " bytes lacks its extension");
                if (!readBytes(in, f + 16, 4))
                    return fail("format chunk cannot be read");
                extensionSize = le16(f + 16);
                extensionWord = le16(f + 18);
                if (bitsPerSample != 4)
                    return fail("format tag 0xFFFE with " + std::to_string(bitsPerSample) +
                                " bits per sample is not the 4-bit ADPCM format");
            }
            haveFormat = true;
        } else if (std::memcmp(chunkId, "data", 4) == 0) {
            if (size > left)
                return fail("data chunk of " + std::to_string(size) +
                            " bytes runs past the end of the file (" + std::to_string(left) + " bytes left)");
            std::unique_ptr<uint8_t[]> bytes(new (std::nothrow)
                                                 uint8_t[static_cast<std::size_t>(size) + kDataPadding]);
            if (!bytes)
                return fail("no memory for " + std::to_string(size) + " bytes of data");
            if (!readBytes(in, bytes.get(), size))
                return fail("data chunk cannot be read");
            std::memset(bytes.get() + size, 0, kDataPadding);
            data = std::move(bytes); // a later data chunk replaces an earlier one
            dataSize = size;
            dataOffset = pos;
            haveData = true;
        } else if (size > left) {
            break; // a chunk we do not use, cut short: nothing more follows
        }
        pos += size;
        if (size & 1u)
            ++pos; // the pad byte after an odd-sized chunk
        remaining = remaining - evenUp(size) - 8u;
    }

    if (!haveFormat)
        return fail("no format chunk");
    if (!haveData)
        return fail("no data chunk");
    riffSize = declared;
    chunkSize = dataSize;
    return true;
}
