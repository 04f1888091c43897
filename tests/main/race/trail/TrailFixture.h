#pragma once

#include "main/race/trail/CSampler.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace trailtest {

// A scratch folder removed with the fixture.
struct TempDir : zz::test::TempFolder {
    TempDir() : TempFolder("trailtest") {}
    std::string File(const char* name) const { return file(name); }
};

inline std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

inline void PutU32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

inline void PutF32(std::vector<uint8_t>& b, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    PutU32(b, v);
}

// Samples of a car that moves 1000 mm per stored sample through two areas.
inline Vorq::SSampleInfo070426 Sample(int i, EAreaId area) {
    Vorq::SSampleInfo070426 s;
    s.fOdo = 1000.0f * float(i) + 0.5f;
    s.fPX = -1800.0f + float(i % 7) * 3.25f;
    s.fH = 10.0f + float(i % 3);
    s.fSpeed = 25000.0f + float(i);
    s.Rot = geo::CEuler(geo::CAngle(int16_t(i * 3)), geo::CAngle(int16_t(-i * 11)), geo::CAngle(int16_t(i)),
                        geo::CEuler::ZXY);
    s.eArea = area;
    s.fBoost = 1.0f + float(i % 5) * 0.01f;
    s.fWall = float(i % 11);
    s.fHit = float(i % 13) * 2.0f;
    s.nHitId = int16_t(i % 4);
    s.nHitType = int16_t(i % 6);
    return s;
}

// Records n stored samples at interval 3 (one sample per call on stored frames).
inline void Record(Vorq::CSampler& s, int n, EAreaId first = EAreaId(1), EAreaId second = EAreaId(2)) {
    s.SamplingConfig(float(n) * 3.0f / 60.0f, 3);
    s.SamplingStart(EStage(5), 0x2468ACE);
    for (int f = 0; f < n * 3; ++f) {
        Vorq::SSampleInfo070426 x = Sample(f / 3, f / 3 < n / 2 ? first : second);
        x.fWall = x.fHit = 0.0f;
        x.nHitId = x.nHitType = 0;
        if (f % 3 == 0) {
            x = Sample(f / 3, f / 3 < n / 2 ? first : second);
        }
        s.Sampling(x);
    }
    s.bSampling = false;
    s.SetAreaPtAry();
}

} // namespace trailtest
