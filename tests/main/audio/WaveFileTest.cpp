// The RIFF reader against files made by sox and files laid out by hand, and
// the IMA ADPCM decoder against sox's own decoder.
#include "AudioTestSupport.h"

#include "main/audio/ImaAdpcm.h"
#include "main/audio/clWaveFile.h"

#include <cstring>
#include <functional>
#include <sstream>

using namespace nsAudioTest;

namespace {

std::vector<uint8_t> dataOf(const std::vector<uint8_t>& file) {
    const std::size_t at = findChunk(file, "data");
    EXPECT_NE(at, std::string::npos);
    const uint32_t size = le32At(file, at + 4);
    return std::vector<uint8_t>(file.begin() + static_cast<long>(at + 8),
                                file.begin() + static_cast<long>(at + 8 + size));
}

void fixRiffSize(std::vector<uint8_t>& file) {
    const uint32_t size = static_cast<uint32_t>(file.size() - 8);
    for (int i = 0; i < 4; ++i)
        file[4 + i] = static_cast<uint8_t>(size >> (8 * i));
}

void appendChunk(std::vector<uint8_t>& file, const char* id, const std::vector<uint8_t>& body) {
    putChunk(file, id, body);
    fixRiffSize(file);
}

// A LIST chunk of odd size (an INFO list holding a 5-byte comment).
std::vector<uint8_t> oddList() {
    std::vector<uint8_t> body = {'I', 'N', 'F', 'O', 'I', 'C', 'M', 'T'};
    putLe32(body, 5);
    body.insert(body.end(), {'n', 'o', 't', 'e', 's'});
    return body;
}

struct stSoxCase {
    const char* name;
    std::vector<std::string> soxArgs; // the output file is appended
    std::function<void(std::vector<uint8_t>&)> edit;
    uint16_t tag;
    uint16_t channels;
    uint16_t bits;
    uint32_t dataSize;
};

} // namespace

TEST(WaveFile, FilesMadeBySoxGiveTheirFormatAndDataChunk) {
    const std::vector<stSoxCase> cases = {
        {"mono 16", {"-n", "-r", "22050", "-c", "1", "-b", "16"}, nullptr, 1, 1, 16, 4410},
        {"stereo 8", {"-n", "-r", "22050", "-c", "2", "-b", "8"}, nullptr, 1, 2, 8, 4410},
        {"odd-sized data chunk, then a list",
         {"-n", "-r", "22050", "-c", "1", "-b", "8", "-L"},
         [](std::vector<uint8_t>& f) {
             // one sample of 8 bits: the data chunk is 1 byte and its pad byte follows
             const std::size_t at = findChunk(f, "data");
             f.resize(at + 8);
             f[at + 4] = 1;
             f[at + 5] = f[at + 6] = f[at + 7] = 0;
             f.insert(f.end(), {0x9C, 0x00});
             appendChunk(f, "LIST", oddList());
         },
         1,
         1,
         8,
         1},
        {"list chunk after the data",
         {"-n", "-r", "22050", "-c", "1", "-b", "16"},
         [](std::vector<uint8_t>& f) { appendChunk(f, "LIST", oddList()); },
         1,
         1,
         16,
         4410},
        {"18-byte format chunk",
         {"-n", "-r", "22050", "-c", "1", "-b", "16"},
         [](std::vector<uint8_t>& f) {
             const std::size_t at = findChunk(f, "fmt ");
             f[at + 4] = 18;
             f.insert(f.begin() + static_cast<long>(at + 8 + 16), {0, 0}); // cbSize 0
             fixRiffSize(f);
         },
         1,
         1,
         16,
         4410},
    };
    for (const stSoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("in.wav");
        std::vector<std::string> args = c.soxArgs;
        args.insert(args.end(), {path, "synth", "0.1", "sine", "440"});
        sox(args);
        std::vector<uint8_t> bytes = readBytes(path);
        if (c.edit) {
            c.edit(bytes);
            writeBytes(path, bytes);
        }

        clWaveFile wave;
        ASSERT_TRUE(wave.loadFile(path.c_str())) << wave.error();
        EXPECT_EQ(wave.formatTag, c.tag);
        EXPECT_EQ(wave.channels, c.channels);
        EXPECT_EQ(wave.sampleRate, 22050u);
        EXPECT_EQ(wave.bitsPerSample, c.bits);
        EXPECT_EQ(wave.chunkSize, c.dataSize);
        EXPECT_EQ(wave.riffSize, ((le32At(bytes, 4) + 1u) & ~1u) - 4u);
        const std::vector<uint8_t> expected = dataOf(bytes);
        ASSERT_EQ(expected.size(), c.dataSize);
        ASSERT_NE(wave.getData(), nullptr);
        EXPECT_EQ(std::memcmp(wave.getData(), expected.data(), expected.size()), 0);
        for (uint32_t i = 0; i < clWaveFile::kDataPadding; ++i)
            EXPECT_EQ(wave.getData()[c.dataSize + i], 0) << "padding byte " << i;
    }
}

TEST(WaveFile, ImpossibleOrUnknownFilesAreRefusedAndLeaveTheReaderEmpty) {
    const std::vector<uint8_t> fmt = pcmFormat(1, 22050, 16);
    const std::vector<uint8_t> samples(100, 0x11);
    auto chunks = [](std::initializer_list<std::pair<const char*, std::vector<uint8_t>>> list) {
        std::vector<uint8_t> out;
        for (const auto& [id, body] : list)
            putChunk(out, id, body);
        return out;
    };
    std::vector<uint8_t> adpcmFmt16 = fmt;
    adpcmFmt16[0] = 0xFE;
    adpcmFmt16[1] = 0xFF;
    std::vector<uint8_t> dataPastEnd = riffFile(chunks({{"fmt ", fmt}}));
    dataPastEnd.insert(dataPastEnd.end(), {'d', 'a', 't', 'a'});
    putLe32(dataPastEnd, 1000);
    dataPastEnd.insert(dataPastEnd.end(), 10, 0);
    fixRiffSize(dataPastEnd);
    std::vector<uint8_t> fmtPastEnd = riffFile({});
    fmtPastEnd.insert(fmtPastEnd.end(), {'f', 'm', 't', ' '});
    putLe32(fmtPastEnd, 40);
    fmtPastEnd.insert(fmtPastEnd.end(), fmt.begin(), fmt.end());
    fixRiffSize(fmtPastEnd);
    std::vector<uint8_t> notRiff = riffFile(chunks({{"fmt ", fmt}, {"data", samples}}));
    notRiff[3] = 'X';

    struct stCase {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* why;
    };
    const std::vector<stCase> cases = {
        {"shorter than the RIFF header", {'R', 'I', 'F', 'F', 4, 0, 0, 0}, "shorter than a RIFF header"},
        {"not RIFF", notRiff, "not a RIFF WAVE file"},
        {"data chunk past the end", dataPastEnd, "runs past the end"},
        {"format chunk past the end", fmtPastEnd, "format chunk runs past the end"},
        {"format chunk of 12 bytes",
         riffFile(chunks({{"fmt ", std::vector<uint8_t>(fmt.begin(), fmt.begin() + 12)}, {"data", samples}})),
         "shorter than 16"},
        {"ADPCM format without its extension", riffFile(chunks({{"fmt ", adpcmFmt16}, {"data", samples}})),
         "lacks its extension"},
        {"no data chunk", riffFile(chunks({{"fmt ", fmt}})), "no data chunk"},
        {"no format chunk", riffFile(chunks({{"data", samples}})), "no format chunk"},
    };
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(std::string(c.bytes.begin(), c.bytes.end()));
        clWaveFile wave;
        EXPECT_FALSE(wave.loadFile(in));
        EXPECT_NE(wave.error().find(c.why), std::string::npos) << wave.error();
        EXPECT_EQ(wave.formatTag, 0);
        EXPECT_EQ(wave.getData(), nullptr);
        EXPECT_EQ(wave.chunkSize, 0u);
    }
}

TEST(WaveFile, FormatsOtherThanPcmAndFourBitAdpcmAreRefused) {
    struct stCase {
        const char* name;
        std::vector<std::string> encoding;
        const char* why;
    };
    const std::vector<stCase> cases = {
        {"32-bit float (format tag 3, 18-byte format chunk)",
         {"-e", "floating-point", "-b", "32"},
         "unsupported format tag 0x0003"},
        {"24-bit extensible (format tag 0xFFFE)", {"-b", "24"}, "is not the 4-bit ADPCM format"},
        {"IMA ADPCM under its usual tag 0x0011", {"-e", "ima-adpcm"}, "unsupported format tag 0x0011"},
    };
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("in.wav");
        std::vector<std::string> args = {"-n", "-r", "22050", "-c", "1"};
        args.insert(args.end(), c.encoding.begin(), c.encoding.end());
        args.insert(args.end(), {path, "synth", "0.05", "sine", "440"});
        sox(args);
        clWaveFile wave;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(wave.loadFile(path.c_str()));
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(path), std::string::npos) << said;
        EXPECT_NE(said.find(c.why), std::string::npos) << said;
        EXPECT_EQ(wave.getData(), nullptr);
    }
}

TEST(WaveFile, ChunksTheReaderDoesNotNeedMayBeCutShortOrRepeated) {
    const std::vector<uint8_t> fmt = pcmFormat(1, 22050, 16);
    const std::vector<uint8_t> first(6, 0x01);
    const std::vector<uint8_t> second(4, 0x02);

    // A trailing chunk cut short, and a RIFF size far beyond the file.
    std::vector<uint8_t> chunks;
    putChunk(chunks, "fmt ", fmt);
    putChunk(chunks, "data", first);
    chunks.insert(chunks.end(), {'L', 'I', 'S', 'T'});
    putLe32(chunks, 5000);
    chunks.insert(chunks.end(), {'I', 'N'});
    std::vector<uint8_t> cut = riffFile(chunks);
    cut[4] = cut[5] = cut[6] = cut[7] = 0xFF;
    std::istringstream cutIn(std::string(cut.begin(), cut.end()));
    clWaveFile wave;
    ASSERT_TRUE(wave.loadFile(cutIn)) << wave.error();
    EXPECT_EQ(wave.chunkSize, 6u);
    EXPECT_EQ(wave.riffSize, 0xFFFFFFFCu); // (0xFFFFFFFF + 1) rounded down to even, minus 4, in 32 bits

    // Two data chunks: the later one is kept (and the earlier one freed).
    std::vector<uint8_t> twice;
    putChunk(twice, "data", first);
    putChunk(twice, "fmt ", fmt);
    putChunk(twice, "data", second);
    const std::vector<uint8_t> file = riffFile(twice);
    std::istringstream twiceIn(std::string(file.begin(), file.end()));
    ASSERT_TRUE(wave.loadFile(twiceIn)) << wave.error();
    EXPECT_EQ(wave.chunkSize, 4u);
    EXPECT_EQ(wave.getData()[0], 0x02);
    EXPECT_EQ(wave.dataOffset, 12u + 8u + 6u + 8u + 16u + 8u);
}

TEST(WaveFile, AMissingFileIsReportedByName) {
    clWaveFile wave;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(wave.loadFile("/nonexistent/sound.wav"));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("/nonexistent/sound.wav"), std::string::npos) << said;
    EXPECT_EQ(wave.formatTag, 0);
}

// sox writes IMA ADPCM under tag 0x0011; the board's files carry the same
// blocks under 0xFFFE. Ours must decode them to sox's samples, bit for bit.
TEST(ImaAdpcm, DecodesToTheSamplesSoxDecodes) {
    struct stCase {
        const char* name;
        std::vector<std::string> tones;
        int channels;
        bool cutLastBlock;
    };
    const std::vector<stCase> cases = {
        {"mono", {"sine", "440"}, 1, false},
        {"stereo", {"sine", "440", "sine", "1250"}, 2, false},
        {"mono noise", {"whitenoise"}, 1, false},
        {"mono, last block cut short", {"sine", "300"}, 1, true},
    };
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string ima = dir.file("ima.wav");
        std::vector<std::string> args = {"-n", "-r",        "22050", "-c",    std::to_string(c.channels),
                                         "-e", "ima-adpcm", ima,     "synth", "0.3"};
        args.insert(args.end(), c.tones.begin(), c.tones.end());
        sox(args);
        std::vector<uint8_t> bytes = readBytes(ima);
        const std::size_t data = findChunk(bytes, "data");
        ASSERT_NE(data, std::string::npos);
        if (c.cutLastBlock) {
            const uint32_t size = le32At(bytes, data + 4) - 100; // the last block loses 100 bytes
            bytes.resize(data + 8 + size);
            for (int i = 0; i < 4; ++i)
                bytes[data + 4 + i] = static_cast<uint8_t>(size >> (8 * i));
            fixRiffSize(bytes);
            writeBytes(ima, bytes);
        }
        const std::string raw = dir.file("pcm.raw");
        sox({ima, "-t", "raw", "-e", "signed", "-b", "16", "-L", raw});
        const std::vector<uint8_t> reference = readBytes(raw);

        // The board's tag on the same blocks.
        const std::size_t fmt = findChunk(bytes, "fmt ");
        bytes[fmt + 8] = 0xFE;
        bytes[fmt + 9] = 0xFF;
        std::istringstream in(std::string(bytes.begin(), bytes.end()));
        clWaveFile wave;
        ASSERT_TRUE(wave.loadFile(in)) << wave.error();
        EXPECT_EQ(wave.formatTag, clWaveFile::kFormatAdpcm);
        EXPECT_EQ(wave.extensionWord, nsAudio::imaSamplesPerBlock(wave.blockAlign, wave.channels));

        std::vector<int16_t> decoded;
        ASSERT_TRUE(nsAudio::decodeImaAdpcm(wave.getData(), wave.getDataSize(), wave.channels,
                                            wave.blockAlign, decoded));
        ASSERT_EQ(decoded.size() * 2, reference.size());
        for (std::size_t i = 0; i < decoded.size(); ++i) {
            const auto expected = static_cast<int16_t>(reference[2 * i] | (reference[2 * i + 1] << 8));
            ASSERT_EQ(decoded[i], expected) << "sample " << i;
        }
    }
}

TEST(ImaAdpcm, ImpossibleLayoutsAreRefused) {
    const uint8_t data[64] = {};
    std::vector<int16_t> out;
    std::string why;
    EXPECT_FALSE(nsAudio::decodeImaAdpcm(data, sizeof data, 3, 48, out, &why));
    EXPECT_NE(why.find("3 channels"), std::string::npos);
    EXPECT_FALSE(nsAudio::decodeImaAdpcm(data, sizeof data, 1, 4, out));  // a header and no group
    EXPECT_FALSE(nsAudio::decodeImaAdpcm(data, sizeof data, 2, 36, out)); // not whole groups of 8 bytes
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(nsAudio::imaSamplesPerBlock(256, 1), 505);
    EXPECT_EQ(nsAudio::imaSamplesPerBlock(512, 2), 505);
}
