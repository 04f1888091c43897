#include "TrailFixture.h"

#include "main/util/system/nsProcess.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

using namespace Vorq;
using namespace trailtest;

namespace {

// The trail file decoded from its bytes as laid down for the format, independent of the reader.
struct DecodedTrail {
    uint32_t version = 0;
    std::vector<int32_t> areas;
    int32_t stage = 0, seed = 0, interval = 0;
    std::vector<std::vector<uint8_t>> records; // 48 bytes each
    uint32_t storedSum = 0, computedSum = 0;
};

DecodedTrail Decode(const std::vector<uint8_t>& b) {
    DecodedTrail d;
    d.version = U32(b, 0);
    const uint32_t n = U32(b, 4);
    for (uint32_t i = 0; i < n; ++i)
        d.areas.push_back(int32_t(U32(b, 8 + 4 * i)));
    size_t at = 8 + 4 * n;
    d.stage = int32_t(U32(b, at));
    d.seed = int32_t(U32(b, at + 4));
    d.interval = int32_t(U32(b, at + 8));
    const uint32_t m = U32(b, at + 12);
    at += 16;
    std::vector<uint8_t> block(b.begin() + long(at), b.begin() + long(at + 48 * m));
    for (size_t j = 1; j < block.size(); ++j)
        block[j] = uint8_t(block[j] + block[j - 1]);
    for (uint32_t i = 0; i < m; ++i) {
        std::vector<uint8_t> rec(48);
        for (int k = 0; k < 48; ++k)
            rec[size_t(k)] = block[size_t(k) * m + i];
        d.records.push_back(rec);
    }
    at += 48 * m;
    for (size_t i = 0; i < at; ++i)
        d.computedSum += b[i];
    d.storedSum = U32(b, at);
    EXPECT_EQ(b.size(), at + 4);
    return d;
}

float F32(const std::vector<uint8_t>& r, size_t at) {
    const uint32_t v = U32(r, at);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

int16_t S16(const std::vector<uint8_t>& r, size_t at) {
    return int16_t(uint16_t(r[at] | r[at + 1] << 8));
}

TEST(TrailRecording, CapacityAndStoredFrames) {
    CSampler s;
    s.SamplingConfig(270.0f, 3);
    EXPECT_EQ(s.nSampleMax, 5401);
    EXPECT_EQ(s.nInterval, 3);
    s.SamplingStart(EStage(3), 7);
    for (int f = 0; f <= 16200; ++f) {
        SSampleInfo070426 x;
        x.fOdo = float(f);
        ASSERT_TRUE(s.Sampling(x)) << "frame " << f;
    }
    EXPECT_EQ(s.nSampleNum, 5401);
    for (int i : {0, 1, 2, 1000, 5400})
        EXPECT_FLOAT_EQ(s.pSampleAry[i].fOdo, float(3 * i));
    SSampleInfo070426 x;
    EXPECT_FALSE(s.Sampling(x));
    EXPECT_EQ(s.nFrame, 16201);
    // A second start while sampling changes only the stage and seed.
    s.SamplingStart(EStage(9), 8);
    EXPECT_EQ(s.nSampleNum, 5401);
    EXPECT_EQ(s.eStage, EStage(9));
    EXPECT_EQ(s.nOtherSeed, 8);
}

TEST(TrailRecording, ContactsBetweenSamplesAreCarried) {
    CSampler s;
    s.SamplingConfig(1.0f, 3);
    s.SamplingStart(EStage(1), 0);
    const struct {
        float wall, hit;
        int16_t id, type;
    } frames[] = {
        {0, 0, 0, 0},     // frame 0: stored, no contact
        {500, 0, 2, 1},   // frame 1: a wall touch
        {0, 800, 3, 4},   // frame 2: a car contact of higher type
        {100, 300, 1, 4}, // frame 3: stored; weaker, same type: id stays 3
        {0, 0, 0, 0},     // 4
        {0, 0, 0, 0},     // 5
        {0, 0, 0, 0},     // frame 6: stored, the merge was reset
    };
    for (const auto& f : frames) {
        SSampleInfo070426 x;
        x.fWall = f.wall;
        x.fHit = f.hit;
        x.nHitId = f.id;
        x.nHitType = f.type;
        s.Sampling(x);
    }
    ASSERT_EQ(s.nSampleNum, 3);
    EXPECT_FLOAT_EQ(s.pSampleAry[1].fWall, 500.0f);
    EXPECT_FLOAT_EQ(s.pSampleAry[1].fHit, 800.0f);
    EXPECT_EQ(s.pSampleAry[1].nHitId, 3);
    EXPECT_EQ(s.pSampleAry[1].nHitType, 4);
    EXPECT_FLOAT_EQ(s.pSampleAry[2].fWall, 0.0f);
    EXPECT_EQ(s.pSampleAry[2].nHitType, 0);
}

TEST(TrailRecording, AreaListFollowsFirstEntries) {
    CSampler s;
    s.SamplingConfig(1.0f, 1);
    s.SamplingStart(EStage(1), 0);
    // A into B, back into A, into B again, then C.
    const struct {
        float odo;
        int area;
    } path[] = {{100, 1}, {200, 1}, {300, 2}, {250, 1}, {290, 1}, {310, 2}, {400, 2}, {500, 3}};
    for (const auto& p : path) {
        SSampleInfo070426 x;
        x.fOdo = p.odo;
        x.eArea = EAreaId(p.area);
        s.Sampling(x);
    }
    s.SetAreaPtAry();
    ASSERT_EQ(s.nAreaNum, 3);
    EXPECT_EQ(s.pAreaPtAry[0], pAreaAry[1]);
    EXPECT_EQ(s.pAreaPtAry[1], pAreaAry[2]);
    EXPECT_EQ(s.pAreaPtAry[2], pAreaAry[3]);
    EXPECT_EQ(s.pAreaPtAry[3], nullptr);
}

TEST(TrailFile, LayoutOfAWrittenRun) {
    TempDir dir;
    CSampler s;
    Record(s, 40);
    s.SetFileName(dir.File("run.trail").c_str());
    ASSERT_TRUE(s.Save());
    EXPECT_EQ(s.nVersion, CSampler::VERSION_070426);
    const std::vector<uint8_t> bytes = ReadAll(dir.File("run.trail"));
    ASSERT_EQ(bytes.size(), 8u + 4u * 2 + 16u + 48u * 40 + 4u);
    const DecodedTrail d = Decode(bytes);
    EXPECT_EQ(d.version, 0x0070426Au);
    EXPECT_EQ(d.areas, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(d.stage, 5);
    EXPECT_EQ(d.seed, 0x2468ACE);
    EXPECT_EQ(d.interval, 3);
    EXPECT_EQ(d.storedSum, d.computedSum);
    ASSERT_EQ(d.records.size(), 40u);
    for (int i = 0; i < 40; ++i) {
        const auto& r = d.records[size_t(i)];
        const SSampleInfo070426& x = s.pSampleAry[i];
        EXPECT_EQ(F32(r, 0), x.fOdo);
        EXPECT_EQ(F32(r, 4), x.fPX);
        EXPECT_EQ(F32(r, 8), x.fH);
        EXPECT_EQ(F32(r, 12), x.fSpeed);
        EXPECT_EQ(S16(r, 16), x.Rot.x.Units());
        EXPECT_EQ(S16(r, 18), x.Rot.y.Units());
        EXPECT_EQ(S16(r, 20), x.Rot.z.Units());
        EXPECT_EQ(S16(r, 22), 0) << "padding is written as zero";
        EXPECT_EQ(int32_t(U32(r, 24)), 4);
        EXPECT_EQ(int32_t(U32(r, 28)), x.eArea);
        EXPECT_EQ(F32(r, 32), x.fBoost);
        EXPECT_EQ(F32(r, 36), x.fWall);
        EXPECT_EQ(F32(r, 40), x.fHit);
        EXPECT_EQ(S16(r, 44), x.nHitId);
        EXPECT_EQ(S16(r, 46), x.nHitType);
    }

    // Another tool sees the version word at the front.
    nsProcess::stOptions opt;
    opt.stdoutPath = dir.File("xxd.txt");
    ASSERT_TRUE(nsProcess::run({"xxd", "-l4", dir.File("run.trail")}, opt).ok());
    const std::vector<uint8_t> shown = ReadAll(dir.File("xxd.txt"));
    EXPECT_EQ(std::string(shown.begin(), shown.end()).substr(0, 19), "00000000: 6a42 7000");
}

TEST(TrailFile, WrittenReadBackAndCopiedIsByteIdentical) {
    TempDir dir;
    CSampler rec;
    Record(rec, 120);
    rec.SetFileName(dir.File("a.trail").c_str());
    ASSERT_TRUE(rec.Save());

    CSampler read;
    read.SetFileName(dir.File("a.trail").c_str());
    ASSERT_TRUE(read.Load()) << read.LastError();
    EXPECT_EQ(read.nSampleNum, 120);
    EXPECT_EQ(read.nSampleMax, 120);
    EXPECT_EQ(read.nAreaNum, 2);
    EXPECT_EQ(read.eStage, EStage(5));
    EXPECT_EQ(read.nOtherSeed, 0x2468ACE);
    EXPECT_TRUE(read.StageIsValid(EStage(5)));
    EXPECT_FALSE(read.StageIsValid(EStage(6)));
    for (int i = 0; i < 120; ++i) {
        uint8_t a[48], b[48];
        rec.pSampleAry[i].Encode(a);
        read.pSampleAry[i].Encode(b);
        ASSERT_EQ(std::memcmp(a, b, 48), 0) << "sample " << i;
    }

    CSampler copy;
    copy.Copy(read);
    read.Release();
    EXPECT_EQ(read.nSampleNum, 0);
    copy.SetFileName(dir.File("b.trail").c_str());
    ASSERT_TRUE(copy.Save());
    EXPECT_EQ(ReadAll(dir.File("a.trail")), ReadAll(dir.File("b.trail")));
}

TEST(TrailFile, SaveWithoutSamplesWritesNothing) {
    TempDir dir;
    CSampler s;
    s.SetFileName(dir.File("empty.trail").c_str());
    s.SamplingConfig(10.0f, 3);
    EXPECT_FALSE(s.Save());
    EXPECT_FALSE(s.Save061201());
    EXPECT_EQ(::access(dir.File("empty.trail").c_str(), F_OK), -1);

    CSampler bad;
    Record(bad, 10);
    bad.SetFileName(dir.File("missing-folder/x.trail").c_str());
    EXPECT_FALSE(bad.Save());
    EXPECT_STRNE(bad.LastError(), "");
}

TEST(TrailFile, FailedSaveKeepsTheOldFile) {
    TempDir dir;
    CSampler s;
    Record(s, 30);
    const std::string path = dir.File("keep.trail");
    s.SetFileName(path.c_str());
    ASSERT_TRUE(s.Save());
    const auto before = ReadAll(path);
    s.pSampleAry.reset();
    s.nSampleNum = 0;
    EXPECT_FALSE(s.Save());
    EXPECT_EQ(ReadAll(path), before);
    // No temporary file is left beside it.
    const auto entries = std::filesystem::directory_iterator(dir.path());
    EXPECT_EQ(std::distance(begin(entries), end(entries)), 1);
}

TEST(TrailFile, SaveIntoAFolderThatCannotBeWrittenFailsAndKeepsTheOldFile) {
    TempDir dir;
    CSampler s;
    Record(s, 30);
    const std::string path = dir.File("keep.trail");
    s.SetFileName(path.c_str());
    ASSERT_TRUE(s.Save());
    const auto before = ReadAll(path);
    Record(s, 12);
    s.SetFileName(path.c_str());
    // The folder cannot take the temporary file; root writes anyway, so the
    // temporary name is taken by a folder instead.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0500), 0);
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        ::chmod(dir.path().c_str(), 0700);
        ASSERT_EQ(::mkdir((path + ".tmp").c_str(), 0700), 0);
    }
    EXPECT_FALSE(s.Save());
    EXPECT_FALSE(s.Save061201());
    ::chmod(dir.path().c_str(), 0700);
    EXPECT_STREQ(s.LastError(), "write error");
    EXPECT_EQ(ReadAll(path), before);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    const std::vector<std::string> left = asRoot ? std::vector<std::string>{"keep.trail", "keep.trail.tmp"}
                                                 : std::vector<std::string>{"keep.trail"};
    EXPECT_EQ(names, left);
}

class TrailDamage : public ::testing::Test {
protected:
    void SetUp() override {
        CSampler s;
        Record(s, 20);
        s.SetFileName(path.c_str());
        ASSERT_TRUE(s.Save());
        good = ReadAll(path);
    }

    // Loads bytes through the file reader, into a recorder that held a run before.
    bool LoadBytes(const std::vector<uint8_t>& bytes, CSampler& s) {
        WriteAll(path, bytes);
        Record(s, 8);
        s.SetFileName(path.c_str());
        return s.Load();
    }

    // Rewrites the closing byte sum so that only the content check can refuse the file.
    static void Resum(std::vector<uint8_t>& b) {
        uint32_t sum = 0;
        for (size_t i = 0; i + 4 < b.size(); ++i)
            sum += b[i];
        for (int i = 0; i < 4; ++i)
            b[b.size() - 4 + size_t(i)] = uint8_t(sum >> (8 * i));
    }

    TempDir dir;
    std::string path = dir.File("d.trail");
    std::vector<uint8_t> good;
};

TEST_F(TrailDamage, FlippedBytesAreRefused) {
    const size_t sizes = good.size();
    const struct {
        size_t at;
        const char* error;
    } cases[] = {
        {0, "unknown version word"},
        {3, "unknown version word"},
        {7, "bad area count"},
        {4, "unknown area id"}, // 130 areas: the words after the two ids are no areas
        {8, "unknown area id"},
        {17, "bad stage"},
        {16, "byte sum mismatch"}, // another stage that exists
        {20, "byte sum mismatch"}, // seed
        {24, "byte sum mismatch"}, // interval 131
        {27, "bad sampling interval"},
        {28, "file ends before its samples"},
        {32, "byte sum mismatch"}, // first block byte
        {sizes / 2, "byte sum mismatch"},
        {sizes - 5, "byte sum mismatch"}, // last block byte
        {sizes - 1, "byte sum mismatch"}, // the sum itself
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bad = good;
        bad[c.at] ^= 0x80;
        CSampler s;
        EXPECT_FALSE(LoadBytes(bad, s)) << "byte " << c.at;
        EXPECT_EQ(s.nSampleNum, 0);
        EXPECT_EQ(s.nSampleMax, 0);
        EXPECT_EQ(s.nAreaNum, 0);
        EXPECT_EQ(s.pSampleAry, nullptr);
        EXPECT_STREQ(s.LastError(), c.error) << "byte " << c.at;
    }
}

TEST_F(TrailDamage, EveryTruncationIsRefused) {
    for (size_t n = 0; n < good.size(); ++n) {
        CSampler s;
        Record(s, 8);
        ASSERT_FALSE(s.LoadBytes(good.data(), n)) << n << " bytes";
        ASSERT_EQ(s.nSampleNum, 0);
    }
}

TEST_F(TrailDamage, SamplesOutsideTheirRangeAreRefused) {
    // Offsets of fields within sample 0 in the plane block: byte k of sample 0 is at 32 + k * 20.
    const auto setField = [&](std::vector<uint8_t>& b, size_t k0, std::vector<uint8_t> value) {
        // Decode the block, change sample 0, encode again.
        const size_t m = 20, at = 32;
        std::vector<uint8_t> block(b.begin() + at, b.begin() + long(at + 48 * m));
        for (size_t j = 1; j < block.size(); ++j)
            block[j] = uint8_t(block[j] + block[j - 1]);
        for (size_t i = 0; i < value.size(); ++i)
            block[(k0 + i) * m] = value[i];
        for (size_t j = block.size() - 1; j >= 1; --j)
            block[j] = uint8_t(block[j] - block[j - 1]);
        std::copy(block.begin(), block.end(), b.begin() + at);
        Resum(b);
    };
    const struct {
        const char* what;
        size_t offset;
        std::vector<uint8_t> value;
    } cases[] = {
        {"NaN odometer", 0, {0x00, 0x00, 0xC0, 0x7F}},
        {"infinite boost", 32, {0x00, 0x00, 0x80, 0x7F}},
        {"rotation order 6", 24, {6, 0, 0, 0}},
        {"negative rotation order", 24, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"area 0", 28, {0, 0, 0, 0}},
        {"area past the table", 28, {200, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bad = good;
        setField(bad, c.offset, c.value);
        CSampler s;
        EXPECT_FALSE(LoadBytes(bad, s)) << c.what;
        EXPECT_STREQ(s.LastError(), "sample out of range") << c.what;
    }
    // The helper itself keeps a good file good.
    std::vector<uint8_t> same = good;
    setField(same, 0, {good[32], good[52], good[72], good[92]});
    CSampler s;
    EXPECT_TRUE(LoadBytes(same, s)) << s.LastError();
}

TEST_F(TrailDamage, OpenFailureLeavesTheRecorderAsItWas) {
    CSampler s;
    Record(s, 12);
    s.SetFileName(dir.File("none.trail").c_str());
    EXPECT_FALSE(s.Load());
    EXPECT_EQ(s.nSampleNum, 12);
    EXPECT_STREQ(s.LastError(), "cannot open the file");
}

// A file of the older version, made byte by byte.
std::vector<uint8_t> OldFile(int samples, int recordsWritten) {
    std::vector<uint8_t> b;
    PutU32(b, 0x0061201A);
    PutU32(b, 1);
    PutU32(b, 2);
    PutU32(b, 3); // interval
    PutU32(b, uint32_t(samples));
    for (int i = 0; i < recordsWritten; ++i) {
        PutF32(b, 100.0f * float(i));
        PutF32(b, 5.0f);
        PutF32(b, 1.0f);
        PutF32(b, 20000.0f);
        b.insert(b.end(), {0x10, 0x00, 0x20, 0x00, 0x30, 0x00, 0xAA, 0xBB}); // angles and padding
        PutU32(b, 4);
        PutU32(b, 2);
        PutF32(b, 1.25f);
    }
    return b;
}

TEST_F(TrailDamage, OlderVersionLoads) {
    CSampler s;
    ASSERT_TRUE(LoadBytes(OldFile(3, 3), s)) << s.LastError();
    EXPECT_EQ(s.nVersion, CSampler::VERSION_061201);
    EXPECT_EQ(s.eStage, EStage(0));
    EXPECT_EQ(s.nOtherSeed, 0x12345678);
    ASSERT_EQ(s.nSampleNum, 3);
    EXPECT_EQ(s.nAreaNum, 1);
    EXPECT_EQ(s.pAreaPtAry[0], pAreaAry[2]);
    EXPECT_FLOAT_EQ(s.pSampleAry[2].fOdo, 200.0f);
    EXPECT_EQ(s.pSampleAry[1].Rot.y.Units(), 0x20);
    EXPECT_FLOAT_EQ(s.pSampleAry[1].fBoost, 1.25f);
    EXPECT_FLOAT_EQ(s.pSampleAry[1].fWall, 0.0f);
    EXPECT_FLOAT_EQ(s.pSampleAry[1].fHit, 0.0f);
    EXPECT_EQ(s.pSampleAry[1].nHitType, 0);
    for (int st : {0, 5, 100})
        EXPECT_TRUE(s.StageIsValid(EStage(st)));
    // A file that ends before its samples is refused rather than padded.
    CSampler t;
    EXPECT_FALSE(LoadBytes(OldFile(3, 2), t));
}

TEST_F(TrailDamage, OlderVersionIsWrittenWithPlainRecords) {
    CSampler s;
    Record(s, 6);
    s.SetFileName(path.c_str());
    ASSERT_TRUE(s.Save061201());
    const auto b = ReadAll(path);
    ASSERT_EQ(b.size(), 4u + 4u + 8u + 4u + 4u + 36u * 6);
    EXPECT_EQ(U32(b, 0), 0x0061201Au);
    EXPECT_EQ(U32(b, 16), 3u);
    EXPECT_EQ(U32(b, 20), 6u);
    EXPECT_EQ(F32(b, 24 + 36 * 5), s.pSampleAry[5].fOdo);
    CSampler back;
    ASSERT_TRUE(LoadBytes(b, back));
    EXPECT_FLOAT_EQ(back.pSampleAry[5].fSpeed, s.pSampleAry[5].fSpeed);
}

TEST(TrailFile, HugeCountsAreRefusedBeforeAllocating) {
    // A header claiming two billion samples in a short file.
    std::vector<uint8_t> b;
    PutU32(b, 0x0070426A);
    PutU32(b, 0);
    PutU32(b, 1);
    PutU32(b, 0);
    PutU32(b, 3);
    PutU32(b, 0x7FFFFFFF);
    CSampler s;
    EXPECT_FALSE(s.LoadBytes(b.data(), b.size()));
    EXPECT_STREQ(s.LastError(), "file ends before its samples");
    EXPECT_FALSE(s.LoadBytes(nullptr, 0));
}

} // namespace
