#include "main/race/trail/CSampler.h"

#include "main/race/course/StageData.h"
#include "main/race/sys/VorqMessage.h"
#include "main/util/system/nsDurableFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace Vorq {

namespace {

// Runs are at most a few hundred kilobytes; a file far beyond that is not a run.
constexpr size_t kMaxFileBytes = 64u << 20;

SAreaData* AreaOf(int32_t id) {
    return (id >= EAreaId_NONE && id <= EAreaId_TERMINAL) ? pAreaAry[id] : nullptr;
}

// The file's bytes are gathered in memory and then replace the file durably
// (temporary file beside it, flushed, renamed over it), so that a cut leaves
// the old or the new file.
class CAtomicFile {
public:
    explicit CAtomicFile(const char* path) : sPath(path) {}

    bool IsOpen() const { return !sPath.empty(); }

    // Adds the bytes to the running byte sum, then writes them.
    bool SumWrite(const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i)
            nSum += p[i];
        return Write(data, size);
    }
    bool Write(const void* data, size_t size) {
        sBytes.append(static_cast<const char*>(data), size);
        return true;
    }
    bool SumWrite32(uint32_t v) {
        const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        return SumWrite(b, 4);
    }

    bool Commit() {
        std::string why;
        if (!nsDurableFile::replace({sPath, sPath + ".tmp", {}}, sBytes, false, &why)) {
            ErrPrint("trail file %s\n", why.c_str());
            return false;
        }
        return true;
    }

    uint32_t nSum = 0;

private:
    std::string sPath;
    std::string sBytes;
};

// Reads little-endian words from a byte block, summing what it reads.
struct SReader {
    const uint8_t* pData;
    size_t nSize;
    size_t nPos = 0;
    uint32_t nSum = 0;

    size_t Left() const { return nSize - nPos; }
    bool Bytes(uint8_t* out, size_t n, bool sum = true) {
        if (Left() < n)
            return false;
        if (n == 0)
            return true;
        std::memcpy(out, pData + nPos, n);
        if (sum)
            for (size_t i = 0; i < n; ++i)
                nSum += out[i];
        nPos += n;
        return true;
    }
    bool Word(uint32_t* v, bool sum = true) {
        uint8_t b[4];
        if (!Bytes(b, 4, sum))
            return false;
        *v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        return true;
    }
    bool Int(int32_t* v) {
        uint32_t u;
        if (!Word(&u))
            return false;
        *v = int32_t(u);
        return true;
    }
};

// The words before the samples, each added to the byte sum; the step that failed, or 0.
int WriteHead(CAtomicFile& file, const CSampler& s, bool current) {
    const int areas = s.pAreaPtAry ? s.nAreaNum : 0;
    if (!file.SumWrite32(s.nVersion))
        return 10;
    if (!file.SumWrite32(uint32_t(areas)))
        return 20;
    for (int i = 0; i < areas; ++i) {
        const SAreaData* a = s.pAreaPtAry[i];
        if (!file.SumWrite32(uint32_t(a != nullptr ? a->eAreaId : EAreaId_NONE)))
            return current ? 30 : 20;
    }
    if (current && !file.SumWrite32(uint32_t(s.eStage)))
        return 35;
    if (current && !file.SumWrite32(uint32_t(s.nOtherSeed)))
        return 37;
    if (!file.SumWrite32(uint32_t(s.nInterval)))
        return 40;
    if (!file.SumWrite32(uint32_t(s.nSampleNum)))
        return 50;
    return 0;
}

} // namespace

void CSampler::SetFileName(const char* path) {
    pFileName.reset();
    if (path == nullptr)
        return;
    const size_t n = std::strlen(path);
    pFileName = std::make_unique<char[]>(n + 1);
    std::memcpy(pFileName.get(), path, n + 1);
}

void CSampler::SamplingConfig(float seconds, int interval) {
    nInterval = interval < 1 ? 1 : interval;
    const float frames = seconds * 60.0f / static_cast<float>(nInterval);
    // Negative, not-a-number or absurd lengths give an empty recorder rather than a wild size.
    int max = (frames >= 0.0f && frames < 1.0e8f) ? static_cast<int>(frames) + 1 : 0;
    nSampleMax = max;
    nSampleNum = 0;
    pSampleAry = std::make_unique<SSampleInfo070426[]>(static_cast<size_t>(max));
}

void CSampler::SamplingStart(EStage stage, int seed) {
    eStage = stage;
    nOtherSeed = seed;
    if (bSampling)
        return;
    bSampling = true;
    HitInfo.Reset();
    nAreaNum = 0;
    nFrame = 0;
    nSampleNum = 0;
}

bool CSampler::Sampling(const SSampleInfo070426& sample) {
    if (nSampleNum >= nSampleMax || !pSampleAry)
        return false;
    HitInfo.HitInfoMerge(sample);
    if (nFrame % nInterval == 0) {
        SSampleInfo070426& s = pSampleAry[nSampleNum];
        s = sample;
        s.HitInfoOverWrite(HitInfo);
        HitInfo.Reset();
        ++nSampleNum;
    }
    ++nFrame;
    return true;
}

bool CSampler::StageIsValid(EStage stage) const {
    return nVersion == VERSION_061201 || stage == eStage;
}

void CSampler::SetAreaPtAry() {
    pAreaPtAry.reset();
    nAreaNum = 0;
    if (nSampleNum < 1 || !pSampleAry)
        return;
    std::vector<SAreaData*> list{AreaOf(pSampleAry[0].eArea)};
    int level = 0;
    int top = 0;
    for (int i = 1; i < nSampleNum; ++i) {
        const SSampleInfo070426& prev = pSampleAry[i - 1];
        const SSampleInfo070426& cur = pSampleAry[i];
        if (cur.eArea == prev.eArea)
            continue;
        level += prev.fOdo >= cur.fOdo ? -1 : 1;
        if (level > top) {
            top = level;
            list.push_back(AreaOf(cur.eArea));
        }
    }
    nAreaNum = top + 1;
    pAreaPtAry = std::make_unique<SAreaData*[]>(static_cast<size_t>(nAreaNum) + 1);
    for (int i = 0; i < nAreaNum; ++i)
        pAreaPtAry[i] = list[static_cast<size_t>(i)];
    pAreaPtAry[nAreaNum] = nullptr;
}

void CSampler::FreeRun() {
    pAreaPtAry.reset();
    nAreaNum = 0;
    pSampleAry.reset();
    nSampleMax = 0;
    nSampleNum = 0;
}

void CSampler::Release() {
    pFileName.reset();
    FreeRun();
}

bool CSampler::Fail(const char* what) {
    pLastError = what;
    ErrPrint("trail file %s: %s\n", pFileName ? pFileName.get() : "", what);
    return false;
}

bool CSampler::Save() {
    return Save070426();
}

bool CSampler::Save070426() {
    const char* name = pFileName ? pFileName.get() : "";
    if (nSampleNum < 1 || !pSampleAry)
        return Fail("no samples to save");
    CAtomicFile file(name);
    if (!file.IsOpen()) {
        MesPrint("--(CSampler::Save) cant open write file %s \n", name);
        return Fail("cannot open the file for writing");
    }
    nVersion = VERSION_070426;
    const auto fail = [&](int step, int size) {
        MesPrint("########### (CSampler::Save) write file %s  Write Error(err no=%d, size=%d)! \n", name,
                 step, size);
        return Fail("write error");
    };
    if (const int step = WriteHead(file, *this, true))
        return fail(step, 4);

    const size_t m = static_cast<size_t>(nSampleNum);
    std::vector<uint8_t> block(m * SSampleInfo070426::BYTES);
    uint8_t rec[SSampleInfo070426::BYTES];
    for (size_t i = 0; i < m; ++i) {
        pSampleAry[i].Encode(rec);
        for (size_t k = 0; k < SSampleInfo070426::BYTES; ++k)
            block[k * m + i] = rec[k];
    }
    for (size_t j = block.size() - 1; j >= 1; --j)
        block[j] = uint8_t(block[j] - block[j - 1]);
    if (!file.SumWrite(block.data(), block.size()))
        return fail(80, int(block.size()));
    const uint32_t sum = file.nSum;
    const uint8_t tail[4] = {uint8_t(sum), uint8_t(sum >> 8), uint8_t(sum >> 16), uint8_t(sum >> 24)};
    if (!file.Write(tail, 4))
        return fail(90, 4);
    if (!file.Commit())
        return fail(90, 4);
    pLastError = "";
    return true;
}

bool CSampler::Save061201() {
    const char* name = pFileName ? pFileName.get() : "";
    if (nSampleNum < 1 || !pSampleAry)
        return Fail("no samples to save");
    CAtomicFile file(name);
    if (!file.IsOpen()) {
        MesPrint("--(CSampler::Save) cant open write file %s \n", name);
        return Fail("cannot open the file for writing");
    }
    nVersion = VERSION_061201;
    const auto fail = [&](int step, int size) {
        MesPrint("--(CSampler::Save) write file %s  Write Error(err no=%d, size=%d)! \n", name, step, size);
        return Fail("write error");
    };
    if (const int step = WriteHead(file, *this, false))
        return fail(step, 4);
    uint8_t rec[SSampleInfo070426::BYTES];
    for (int i = 0; i < nSampleNum; ++i) {
        pSampleAry[i].Encode(rec);
        if (!file.Write(rec, SSampleInfo061201::BYTES))
            return fail(60, SSampleInfo061201::BYTES);
    }
    if (!file.Commit())
        return fail(60, 0);
    pLastError = "";
    return true;
}

bool CSampler::Load() {
    const char* name = pFileName ? pFileName.get() : "";
    FILE* f = pFileName ? std::fopen(name, "rb") : nullptr;
    if (f == nullptr) {
        MesPrint("--(CSampler::Load) cant open read file %s \n", name);
        return Fail("cannot open the file");
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    bool tooBig = false;
    for (;;) {
        const size_t n = std::fread(chunk, 1, sizeof chunk, f);
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (bytes.size() > kMaxFileBytes) {
            tooBig = true;
            break;
        }
        if (n < sizeof chunk)
            break;
    }
    const bool readError = std::ferror(f) != 0;
    std::fclose(f);
    if (tooBig || readError) {
        FreeRun();
        MesPrint("--(CSampler::Load) read file %s\tData Read Error(err no=%d, size=%d)! \n", name, 10, 0);
        return Fail(tooBig ? "file too large for a run" : "read error");
    }
    return LoadBytes(bytes.data(), bytes.size());
}

bool CSampler::LoadBytes(const uint8_t* data, size_t size) {
    const char* name = pFileName ? pFileName.get() : "";
    SReader in{data, data != nullptr ? size : 0};
    const auto fail = [&](int step, int bytes, const char* what) {
        MesPrint("--(CSampler::Load) read file %s\tData Read Error(err no=%d, size=%d)! \n", name, step,
                 bytes);
        FreeRun();
        return Fail(what);
    };

    uint32_t version = 0;
    if (!in.Word(&version))
        return fail(10, 4, "file too short for a version word");
    if (version != VERSION_070426 && version != VERSION_061201) {
        MesPrint("--(CSampler::Load) read file %s ver (%x) is invalid\n", name, version);
        return fail(20, 4, "unknown version word");
    }
    const bool current = version == VERSION_070426;

    pAreaPtAry.reset();
    nAreaNum = 0;
    int32_t areas = 0;
    if (!in.Int(&areas) || areas < 0 || static_cast<size_t>(areas) > in.Left() / 4)
        return fail(30, 4, "bad area count");
    auto list = std::make_unique<SAreaData*[]>(static_cast<size_t>(areas) + 1);
    for (int32_t i = 0; i < areas; ++i) {
        int32_t id = 0;
        in.Int(&id);
        list[i] = AreaOf(id);
        if (list[i] == nullptr)
            return fail(30, 4, "unknown area id");
    }
    list[areas] = nullptr;

    int32_t stage = 0;
    int32_t seed = OLD_VERSION_SEED;
    if (current) {
        if (!in.Int(&stage) || stage < 0 || stage >= EStage_TERMINAL)
            return fail(45, 4, "bad stage");
        if (!in.Int(&seed))
            return fail(47, 4, "file ends before the traffic seed");
    }

    pSampleAry.reset();
    nSampleMax = nSampleNum = 0;
    int32_t interval = 0;
    if (!in.Int(&interval) || interval < 1)
        return fail(50, 4, "bad sampling interval");
    int32_t count = 0;
    if (!in.Int(&count) || count < 0)
        return fail(60, 4, "bad sample count");
    const size_t m = static_cast<size_t>(count);
    const size_t recordBytes = current ? SSampleInfo070426::BYTES : SSampleInfo061201::BYTES;
    if (m > in.Left() / recordBytes)
        return fail(80, int(recordBytes), "file ends before its samples");

    auto samples = std::make_unique<SSampleInfo070426[]>(m);
    if (current) {
        std::vector<uint8_t> block(m * recordBytes);
        in.Bytes(block.data(), block.size());
        for (size_t j = 1; j < block.size(); ++j)
            block[j] = uint8_t(block[j] + block[j - 1]);
        uint8_t rec[SSampleInfo070426::BYTES];
        for (size_t i = 0; i < m; ++i) {
            for (size_t k = 0; k < SSampleInfo070426::BYTES; ++k)
                rec[k] = block[k * m + i];
            samples[i] = SSampleInfo070426::Decode(rec);
        }
        const uint32_t sum = in.nSum;
        uint32_t stored = 0;
        if (!in.Word(&stored, false))
            return fail(85, 4, "file ends before its byte sum");
        if (stored != sum) {
            MesPrint("########### (CSample::Load Sum ERROR ! sum(%x) != infile(%x)\n", sum, stored);
            return fail(88, 4, "byte sum mismatch");
        }
    } else {
        uint8_t rec[SSampleInfo070426::BYTES] = {};
        for (size_t i = 0; i < m; ++i) {
            in.Bytes(rec, SSampleInfo061201::BYTES);
            samples[i] = SSampleInfo070426::Decode(rec);
            samples[i].fWall = samples[i].fHit = 0.0f;
            samples[i].nHitId = samples[i].nHitType = 0;
        }
    }
    for (size_t i = 0; i < m; ++i)
        if (!samples[i].IsValid())
            return fail(80, int(recordBytes), "sample out of range");

    nVersion = version;
    pAreaPtAry = std::move(list);
    nAreaNum = areas;
    eStage = EStage(stage);
    nOtherSeed = seed;
    nInterval = interval;
    pSampleAry = std::move(samples);
    nSampleMax = nSampleNum = count;
    pLastError = "";
    return true;
}

void CSampler::Copy(const CSampler& src) {
    if (&src == this)
        return;
    Release();
    if (src.pFileName)
        SetFileName(src.pFileName.get());
    nVersion = src.nVersion;
    nSampleNum = src.nSampleNum;
    nSampleMax = src.nSampleMax;
    if (src.pSampleAry) {
        pSampleAry = std::make_unique<SSampleInfo070426[]>(static_cast<size_t>(nSampleMax));
        for (int i = 0; i < nSampleNum; ++i)
            pSampleAry[i] = src.pSampleAry[i];
    } else {
        nSampleNum = nSampleMax = 0;
    }
    nAreaNum = src.nAreaNum;
    if (src.pAreaPtAry) {
        pAreaPtAry = std::make_unique<SAreaData*[]>(static_cast<size_t>(nAreaNum) + 1);
        for (int i = 0; i < nAreaNum; ++i)
            pAreaPtAry[i] = src.pAreaPtAry[i];
        pAreaPtAry[nAreaNum] = nullptr;
    } else {
        nAreaNum = 0;
    }
    eStage = src.eStage;
    nOtherSeed = src.nOtherSeed;
    nInterval = src.nInterval;
    nFrame = src.nFrame;
    bSampling = src.bSampling;
}

float CSampler::GetMaxSpeed() const {
    float max = 0.0f;
    for (int i = 0; i < nSampleNum; ++i)
        if (pSampleAry[i].fSpeed > max)
            max = pSampleAry[i].fSpeed;
    return max;
}

float CSampler::GetPathLength(int first, int last) const {
    if (first < 0)
        first = 0;
    if (last > nSampleNum - 1)
        last = nSampleNum - 1;
    float sum = 0.0f;
    for (int i = first; i < last; ++i)
        sum += pSampleAry[i].GetPathLength(pSampleAry[i + 1]);
    return sum;
}

void CSampler::PrintSample() const {
    if (nSampleNum < 1) {
        MesPrint("----- NO SAMPLE DATA. ------");
        return;
    }
    MesPrint(" --------");
    for (int i = 0; i < nSampleNum; ++i)
        pSampleAry[i].Print();
    MesPrint(" --------");
}

void CSampler::PrintArea() const {
    if (!pAreaPtAry) {
        MesPrint("----- NO SampleArea DATA. ------");
        return;
    }
    for (int i = 0; i < nAreaNum && pAreaPtAry[i] != nullptr; ++i)
        MesPrint("%s\n", pAreaPtAry[i]->pName);
}

} // namespace Vorq
