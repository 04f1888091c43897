#include "main/race/other/SLxPacketOther.h"

#include <cmath>
#include <cstring>

namespace Vorq {

namespace {

void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

void PutF(uint8_t* p, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    Put32(p, v);
}

void Put16(uint8_t* p, int16_t v) {
    p[0] = uint8_t(uint16_t(v));
    p[1] = uint8_t(uint16_t(v) >> 8);
}

uint32_t Get32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

float GetF(const uint8_t* p) {
    const uint32_t v = Get32(p);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

int16_t Get16(const uint8_t* p) {
    return int16_t(uint16_t(p[0] | p[1] << 8));
}

} // namespace

void SLxPacketOther::Encode(uint8_t out[BYTES]) const {
    Put16(out + 0, Rot.x.Units());
    Put16(out + 2, Rot.y.Units());
    Put16(out + 4, Rot.z.Units());
    Put16(out + 6, 0);
    Put32(out + 8, uint32_t(Rot.order));
    PutF(out + 12, vPos.x);
    PutF(out + 16, vPos.y);
    PutF(out + 20, vPos.z);
    Put16(out + 24, aSpin.Units());
    Put16(out + 26, 0);
    for (int i = 0; i < 4; ++i)
        PutF(out + 28 + 4 * i, fSusAry[i]);
    Put32(out + 44, uint32_t(eCarType));
    Put32(out + 48, uint32_t(nSerial));
    PutF(out + 52, fSEBase);
    PutF(out + 56, vVel.x);
    PutF(out + 60, vVel.y);
    PutF(out + 64, vVel.z);
}

bool SLxPacketOther::Decode(const uint8_t in[BYTES], SLxPacketOther* out) {
    SLxPacketOther r{};
    r.Rot = geo::CEuler(geo::CAngle(Get16(in + 0)), geo::CAngle(Get16(in + 2)), geo::CAngle(Get16(in + 4)),
                        geo::CEuler::Eorder(int32_t(Get32(in + 8))));
    r.vPos = {GetF(in + 12), GetF(in + 16), GetF(in + 20)};
    r.aSpin = geo::CAngle(Get16(in + 24));
    r.nReserved = 0;
    for (int i = 0; i < 4; ++i)
        r.fSusAry[i] = GetF(in + 28 + 4 * i);
    r.eCarType = ECarType(int32_t(Get32(in + 44)));
    r.nSerial = int32_t(Get32(in + 48));
    r.fSEBase = GetF(in + 52);
    r.vVel = {GetF(in + 56), GetF(in + 60), GetF(in + 64)};

    const float floats[] = {r.vPos.x,     r.vPos.y,  r.vPos.z, r.fSusAry[0], r.fSusAry[1], r.fSusAry[2],
                            r.fSusAry[3], r.fSEBase, r.vVel.x, r.vVel.y,     r.vVel.z};
    for (float f : floats)
        if (!std::isfinite(f))
            return false;
    if (r.Rot.order < geo::CEuler::XYZ || r.Rot.order > geo::CEuler::ZYX)
        return false;
    if (r.nSerial < 0)
        return false;
    // An empty slot carries only its serial 0.
    if (r.nSerial != 0 && (r.eCarType < ECarType_RC2 || r.eCarType > ECarType_TRUCK))
        return false;
    *out = r;
    return true;
}

} // namespace Vorq
