#pragma once

#include "main/race/course/SAreaData.h"
#include "main/race/geo/CMatrix.h"

#include <cstdint>

namespace Vorq {

// One recorded sample of a run: 48 bytes, laid out as in the trail file.
struct SSampleInfo070426 {
    static constexpr int BYTES = 48;

    float fOdo = 0.0f;
    float fPX = 0.0f;
    float fH = 0.0f;
    float fSpeed = 0.0f;
    geo::CEuler Rot{geo::CAngle(), geo::CAngle(), geo::CAngle(), geo::CEuler::ZXY};
    EAreaId eArea = EAreaId_NONE;
    float fBoost = 1.0f;
    float fWall = 0.0f;
    float fHit = 0.0f;
    int16_t nHitId = 0;
    int16_t nHitType = 0;

    void Reset() { *this = SSampleInfo070426{}; }
    void HitInfoMerge(const SSampleInfo070426& other);
    void HitInfoOverWrite(const SSampleInfo070426& other);
    float GetPathLength(const SSampleInfo070426& other) const;
    SSampleInfo070426 Bridge(const SSampleInfo070426& other, float t) const;
    void Print() const;

    // The file layout, little-endian; the two padding bytes are written as 0.
    void Encode(uint8_t out[BYTES]) const;
    static SSampleInfo070426 Decode(const uint8_t in[BYTES]);
    // Every float finite, a known area and rotation order.
    bool IsValid() const;
};

// The sample of the older file version: the first 36 bytes, without the hit fields.
struct SSampleInfo061201 {
    static constexpr int BYTES = 36;

    float fOdo = 0.0f;
    float fPX = 0.0f;
    float fH = 0.0f;
    float fSpeed = 0.0f;
    geo::CEuler Rot{geo::CAngle(), geo::CAngle(), geo::CAngle(), geo::CEuler::ZXY};
    EAreaId eArea = EAreaId_NONE;
    float fBoost = 1.0f;

    SSampleInfo070426 To_070426() const;
};

// A packed form of an old sample (24 bytes); no file holds it.
struct SSamplePack070426 {
    float fOdo = 0.0f;
    int16_t nPX = 0;
    int16_t nH = 0;
    int16_t nSpeed = 0;
    int16_t nRot[3] = {};
    int16_t nRotOrder = 0;
    int16_t nArea = 0;
    float fBoost = 0.0f;

    void Set(const SSampleInfo061201& old);
};

} // namespace Vorq
