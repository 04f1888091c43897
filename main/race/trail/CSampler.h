#pragma once

#include "main/race/trail/SSampleInfo070426.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Vorq {

struct SSmoothZone {
    int32_t nStart;
    int32_t nMid;
    int32_t nEnd;
};

// A recorded run: records a car's samples during a race, writes and reads trail files,
// and answers lookups by run time ("inter", frames since sampling started) and odometer.
class CSampler {
public:
    static constexpr uint32_t VERSION_070426 = 0x0070426A;
    static constexpr uint32_t VERSION_061201 = 0x0061201A;
    static constexpr int32_t OLD_VERSION_SEED = 0x12345678;

    CSampler() = default;
    CSampler(const CSampler&) = delete;
    CSampler& operator=(const CSampler&) = delete;

    // Recording.
    void SetFileName(const char* path);
    void SamplingConfig(float seconds, int interval);
    void SamplingStart(EStage stage, int seed);
    bool Sampling(const SSampleInfo070426& sample);
    bool StageIsValid(EStage stage) const;
    void SetAreaPtAry();
    // Frees the name, the samples and the area list.
    void Release();

    // Trail files; writes replace the file as a whole.
    bool Save();
    bool Save070426();
    bool Save061201();
    bool Load();
    // Reads a trail file's bytes; what Load does after reading the file.
    bool LoadBytes(const uint8_t* data, size_t size);
    void Copy(const CSampler& source);
    // Why the last Load or Save failed; empty after a success.
    const char* LastError() const { return pLastError; }

    float GetMaxSpeed() const;
    float GetPathLength(int first, int last) const;
    void PrintSample() const;
    void PrintArea() const;

    // Lookups by run time and odometer.
    SSampleInfo070426 GetSample(float inter) const;
    void CurRateFromInter(int* index, float* rate, float inter) const;
    float InterFromCurRate(int index, float rate) const;
    float GetdOdo(float inter) const;
    float GetdPX(float inter) const;
    float InterFromOdo_Dual(const SSampleInfo070426* other, float weight, float odo, float hint) const;

    // Smoothing of collision jolts, in place.
    void SmoothCarHit(bool withTraffic);
    void SmoothZoneCoordinate(int first, int hit, int last);
    void CorrectZonePhi(const geo::CVector2* positions, const geo::CAngle* headings, int first, int last);
    geo::CAngle Sub_GetPseudoPhi(const geo::CVector2* positions, const geo::CAngle* headings, int first,
                                 int last, int i) const;
    geo::CAngle Sub_GetPseudoSlipAng(const geo::CVector2* positions, const geo::CAngle* headings, int first,
                                     int last, int i) const;
    float Sub_GetPseudoPhiRate(int first, int last, int i) const;
    void SmoothCoordinate();

    std::unique_ptr<char[]> pFileName;
    uint32_t nVersion = 0;
    std::unique_ptr<SSampleInfo070426[]> pSampleAry;
    int32_t nSampleMax = 0;
    int32_t nSampleNum = 0;
    // The areas of the run in the order first reached, closed by a null entry.
    std::unique_ptr<SAreaData*[]> pAreaPtAry;
    int32_t nAreaNum = 0;
    EStage eStage = EStage(0);
    int32_t nOtherSeed = 0;
    int32_t nInterval = 3;
    int32_t nFrame = 0;
    bool bSampling = false;
    SSampleInfo070426 HitInfo;

private:
    bool Fail(const char* what);
    void FreeRun();
    // Index and rate of a run time, limited to 1 .. nSampleNum - 2.
    void IndexRule(int* index, float* rate, float f) const;
    float SpeedOf(float inter, float SSampleInfo070426::*field) const;
    void SmoothZones(const geo::CVector2* positions, const geo::CAngle* headings, const SSmoothZone* zones,
                     int zoneNum, bool traffic, const char* title);

    const char* pLastError = "";
};

} // namespace Vorq
