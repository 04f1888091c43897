#include "main/race/trail/SSampleInfo070426.h"

#include "main/race/course/StageData.h"
#include "main/race/sys/VorqMessage.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace Vorq {

namespace {

void Put32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

void Put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void PutF(uint8_t* p, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    Put32(p, v);
}

uint32_t Get32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

int16_t Get16(const uint8_t* p) {
    return int16_t(uint16_t(p[0] | p[1] << 8));
}

float GetF(const uint8_t* p) {
    const uint32_t v = Get32(p);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

geo::CAngle BridgeAngle(geo::CAngle a, geo::CAngle b, float t) {
    const int16_t diff = (b - a).Units();
    const float step = static_cast<float>(diff) * t;
    // A step outside the 32-bit range (t far outside 0..1) saturates before the cast.
    const int32_t n = std::fabs(step) < 2.0e9f ? static_cast<int32_t>(step) : 0;
    return a + geo::CAngle::FromUnits(n);
}

int16_t Saturate(float v) {
    if (v > 32767.0f)
        return 32767;
    if (v < -32766.0f)
        return -32766;
    if (v != v)
        return 0;
    return static_cast<int16_t>(v);
}

} // namespace

void SSampleInfo070426::HitInfoMerge(const SSampleInfo070426& o) {
    if (o.fWall > fWall)
        fWall = o.fWall;
    if (o.fHit > fHit)
        fHit = o.fHit;
    if (o.nHitType > nHitType) {
        nHitType = o.nHitType;
        nHitId = o.nHitId;
    }
}

void SSampleInfo070426::HitInfoOverWrite(const SSampleInfo070426& o) {
    fWall = o.fWall;
    fHit = o.fHit;
    nHitId = o.nHitId;
    nHitType = o.nHitType;
}

float SSampleInfo070426::GetPathLength(const SSampleInfo070426& o) const {
    const float dz = o.fOdo - fOdo;
    const float dx = o.fPX - fPX;
    return std::sqrt(dz * dz + dx * dx);
}

SSampleInfo070426 SSampleInfo070426::Bridge(const SSampleInfo070426& o, float t) const {
    SSampleInfo070426 r = *this;
    r.fOdo = fOdo + (o.fOdo - fOdo) * t;
    r.fPX = fPX + (o.fPX - fPX) * t;
    r.fH = fH + (o.fH - fH) * t;
    r.fSpeed = fSpeed + (o.fSpeed - fSpeed) * t;
    r.fBoost = fBoost + (o.fBoost - fBoost) * t;
    r.fWall = fWall + (o.fWall - fWall) * t;
    r.fHit = fHit + (o.fHit - fHit) * t;
    r.Rot.x = BridgeAngle(Rot.x, o.Rot.x, t);
    r.Rot.y = BridgeAngle(Rot.y, o.Rot.y, t);
    r.Rot.z = BridgeAngle(Rot.z, o.Rot.z, t);
    r.eArea = o.eArea;
    if (o.nHitType > nHitType) {
        r.nHitType = o.nHitType;
        r.nHitId = o.nHitId;
    }
    return r;
}

void SSampleInfo070426::Print() const {
    const char* name = AreaId_To_AreaName(eArea);
    MesPrint("Odo: %f [ %s ] / fPX= %f, H= %f, Speed= %f, Boost=%f, (rot)(%x, %x, %x) Wall=%f Hit=%f(Id:%d "
             "Type:%d) \n",
             fOdo, name != nullptr ? name : "", fPX, fH, fSpeed, fBoost, unsigned(uint16_t(Rot.x.Units())),
             unsigned(uint16_t(Rot.y.Units())), unsigned(uint16_t(Rot.z.Units())), fWall, fHit, nHitId,
             nHitType);
}

void SSampleInfo070426::Encode(uint8_t out[BYTES]) const {
    PutF(out + 0, fOdo);
    PutF(out + 4, fPX);
    PutF(out + 8, fH);
    PutF(out + 12, fSpeed);
    Put16(out + 16, uint16_t(Rot.x.Units()));
    Put16(out + 18, uint16_t(Rot.y.Units()));
    Put16(out + 20, uint16_t(Rot.z.Units()));
    Put16(out + 22, 0);
    Put32(out + 24, uint32_t(Rot.order));
    Put32(out + 28, uint32_t(eArea));
    PutF(out + 32, fBoost);
    PutF(out + 36, fWall);
    PutF(out + 40, fHit);
    Put16(out + 44, uint16_t(nHitId));
    Put16(out + 46, uint16_t(nHitType));
}

SSampleInfo070426 SSampleInfo070426::Decode(const uint8_t in[BYTES]) {
    SSampleInfo070426 s;
    s.fOdo = GetF(in + 0);
    s.fPX = GetF(in + 4);
    s.fH = GetF(in + 8);
    s.fSpeed = GetF(in + 12);
    s.Rot.x = geo::CAngle(Get16(in + 16));
    s.Rot.y = geo::CAngle(Get16(in + 18));
    s.Rot.z = geo::CAngle(Get16(in + 20));
    s.Rot.order = geo::CEuler::Eorder(int32_t(Get32(in + 24)));
    s.eArea = EAreaId(int32_t(Get32(in + 28)));
    s.fBoost = GetF(in + 32);
    s.fWall = GetF(in + 36);
    s.fHit = GetF(in + 40);
    s.nHitId = Get16(in + 44);
    s.nHitType = Get16(in + 46);
    return s;
}

bool SSampleInfo070426::IsValid() const {
    for (float f : {fOdo, fPX, fH, fSpeed, fBoost, fWall, fHit})
        if (!std::isfinite(f))
            return false;
    if (Rot.order < geo::CEuler::XYZ || Rot.order > geo::CEuler::ZYX)
        return false;
    return eArea >= EAreaId_NONE && eArea <= EAreaId_TERMINAL && pAreaAry[eArea] != nullptr;
}

SSampleInfo070426 SSampleInfo061201::To_070426() const {
    SSampleInfo070426 s;
    s.fOdo = fOdo;
    s.fPX = fPX;
    s.fH = fH;
    s.fSpeed = fSpeed;
    s.Rot = Rot;
    s.eArea = eArea;
    s.fBoost = fBoost;
    s.fWall = s.fHit = 0.0f;
    s.nHitId = s.nHitType = 0;
    return s;
}

void SSamplePack070426::Set(const SSampleInfo061201& old) {
    fOdo = old.fOdo;
    nPX = Saturate(old.fPX);
    nH = Saturate(old.fH);
    nSpeed = Saturate(old.fSpeed * 0.00036f);
    nRot[0] = old.Rot.x.Units();
    nRot[1] = old.Rot.y.Units();
    nRot[2] = old.Rot.z.Units();
    nRotOrder = static_cast<int16_t>(old.Rot.order);
    nArea = static_cast<int16_t>(old.eArea);
    fBoost = old.fBoost;
}

} // namespace Vorq
