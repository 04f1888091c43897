#include "main/race/link/SLxPacket.h"

#include "main/race/course/CourseIds.h"

#include <cmath>
#include <cstring>

namespace Vorq {

namespace {

void Put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

void PutF(uint8_t* p, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    Put32(p, v);
}

uint16_t Get16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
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

void PutVec(uint8_t* p, const geo::CVector3& v) {
    PutF(p, v.x);
    PutF(p + 4, v.y);
    PutF(p + 8, v.z);
}

geo::CVector3 GetVec(const uint8_t* p) {
    return {GetF(p), GetF(p + 4), GetF(p + 8)};
}

bool Finite(const geo::CVector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

geo::CAngle Angle(const uint8_t* p) {
    return geo::CAngle(int16_t(Get16(p)));
}

} // namespace

void SLxPacketBranch::Reset() {
    for (int i = 0; i < 4; ++i)
        fOdo[i] = fPX[i] = 0.0f;
}

void SLxPacketBranch::Accumulate(const SLxPacketBranch& other) {
    for (int i = 0; i < 4; ++i) {
        fOdo[i] += other.fOdo[i];
        fPX[i] += other.fPX[i];
    }
}

void SLxPacketBranch::Divide(int n) {
    if (n < 1)
        return;
    for (int i = 0; i < 4; ++i) {
        fOdo[i] /= float(n);
        fPX[i] /= float(n);
    }
}

int SLxPacketBranch::GetPcbId_OfMaxOdo() const {
    int k = 0;
    for (int i = 1; i < 4; ++i)
        if (fOdo[i] > fOdo[k])
            k = i;
    return k;
}

// Rival part, 104 bytes:
//   0 Euler x, y, z (int16 each), 6 two zero bytes, 8 Euler order (int32),
//  12 steering angle (int16), 14 spin of wheel 0 (int16), 16 spin of wheel 2 (int16), 18 two zero bytes,
//  20 position x, y, z, 32 four corner heights, 48 odometer, 52 odometer speed, 56 furthest odometer,
//  60 lateral offset, 64 brake lamp (byte), 65 headlight flash (byte), 66 two zero bytes,
//  68 engine rpm, 72 velocity x, y, z, 84 acceleration x, y, z, 96 height above the road,
// 100 area id (int32).
void EncodeRival(const SLxPacketRival& r, uint8_t out[SLxPacket::RIVAL_BYTES]) {
    std::memset(out, 0, SLxPacket::RIVAL_BYTES);
    Put16(out + 0, uint16_t(r.Euler.x.Units()));
    Put16(out + 2, uint16_t(r.Euler.y.Units()));
    Put16(out + 4, uint16_t(r.Euler.z.Units()));
    Put32(out + 8, uint32_t(r.Euler.order));
    Put16(out + 12, uint16_t(r.aSteer.Units()));
    Put16(out + 14, uint16_t(r.aSpin0.Units()));
    Put16(out + 16, uint16_t(r.aSpin2.Units()));
    PutVec(out + 20, r.vPos);
    for (int i = 0; i < 4; ++i)
        PutF(out + 32 + 4 * i, r.fCornerHeight[i]);
    PutF(out + 48, r.fOdo);
    PutF(out + 52, r.fOdoSpeed);
    PutF(out + 56, r.fOdoMax);
    PutF(out + 60, r.fPX);
    out[64] = r.bBrakeLamp ? 1 : 0;
    out[65] = r.bPassing ? 1 : 0;
    PutF(out + 68, r.fRpm);
    PutVec(out + 72, r.vVel);
    PutVec(out + 84, r.vAcc);
    PutF(out + 96, r.fHeight);
    Put32(out + 100, uint32_t(r.nAreaId));
}

bool DecodeRival(const uint8_t in[SLxPacket::RIVAL_BYTES], SLxPacketRival* out) {
    SLxPacketRival r{};
    const int32_t order = int32_t(Get32(in + 8));
    if (order < 0 || order > 5)
        return false;
    r.Euler = geo::CEuler(Angle(in + 0), Angle(in + 2), Angle(in + 4), geo::CEuler::Eorder(order));
    r.aSteer = Angle(in + 12);
    r.aSpin0 = Angle(in + 14);
    r.aSpin2 = Angle(in + 16);
    r.vPos = GetVec(in + 20);
    for (int i = 0; i < 4; ++i)
        r.fCornerHeight[i] = GetF(in + 32 + 4 * i);
    r.fOdo = GetF(in + 48);
    r.fOdoSpeed = GetF(in + 52);
    r.fOdoMax = GetF(in + 56);
    r.fPX = GetF(in + 60);
    if (in[64] > 1 || in[65] > 1)
        return false;
    r.bBrakeLamp = in[64];
    r.bPassing = in[65];
    r.fRpm = GetF(in + 68);
    r.vVel = GetVec(in + 72);
    r.vAcc = GetVec(in + 84);
    r.fHeight = GetF(in + 96);
    const float floats[] = {r.fCornerHeight[0],
                            r.fCornerHeight[1],
                            r.fCornerHeight[2],
                            r.fCornerHeight[3],
                            r.fOdo,
                            r.fOdoSpeed,
                            r.fOdoMax,
                            r.fPX,
                            r.fRpm,
                            r.fHeight};
    for (float f : floats)
        if (!std::isfinite(f))
            return false;
    if (!Finite(r.vPos) || !Finite(r.vVel) || !Finite(r.vAcc))
        return false;
    r.nAreaId = int32_t(Get32(in + 100));
    if (r.nAreaId < 0 || r.nAreaId > EAreaId_TERMINAL)
        return false;
    *out = r;
    return true;
}

void SLxPacket::Clear() {
    *this = SLxPacket{};
}

// Packet, little-endian:
//   0 version (uint16), 2 sender cabinet id (byte), 3 zero byte, 4 frame counter (uint32),
//   8 rival part (104 bytes), 112 twelve traffic records (68 bytes each),
// 928 race state (int32), 932 branch part: four odometers, four lateral positions,
// 964 decision line odometer, 968 branch state (int32), 972 finish part: four odometers,
// 988 finished flag (int32 0 or 1); 992 bytes in all.
void SLxPacket::Encode(uint8_t out[BYTES]) const {
    std::memset(out, 0, BYTES);
    Put16(out + 0, VERSION);
    out[2] = uint8_t(nPcbId);
    Put32(out + 4, nCnt);
    EncodeRival(Rival, out + OFS_RIVAL);
    for (int i = 0; i < OTHER_NUM; ++i)
        OtherAry[i].Encode(out + OFS_OTHER + size_t(i) * SLxPacketOther::BYTES);
    Put32(out + OFS_STATE, uint32_t(eState));
    for (int i = 0; i < 4; ++i) {
        PutF(out + OFS_BRANCH + 4 * size_t(i), Branch.fOdo[i]);
        PutF(out + OFS_BRANCH + 16 + 4 * size_t(i), Branch.fPX[i]);
    }
    PutF(out + OFS_BRANCH + 32, fDecideOdo);
    Put32(out + OFS_BRANCH + 36, uint32_t(eBranchState));
    for (int i = 0; i < 4; ++i)
        PutF(out + OFS_FINISH + 4 * size_t(i), Finish.fOdo[i]);
    Put32(out + OFS_FINISH + 16, Finish.bFinished ? 1u : 0u);
}

bool SLxPacket::Decode(const uint8_t* in, size_t len, SLxPacket* out) {
    if (in == nullptr || len != BYTES || Get16(in) != VERSION || in[3] != 0)
        return false;
    SLxPacket p{};
    p.nPcbId = in[2];
    if (p.nPcbId > 3)
        return false;
    p.nCnt = Get32(in + 4);
    if (!DecodeRival(in + OFS_RIVAL, &p.Rival))
        return false;
    for (int i = 0; i < OTHER_NUM; ++i)
        if (!SLxPacketOther::Decode(in + OFS_OTHER + size_t(i) * SLxPacketOther::BYTES, &p.OtherAry[i]))
            return false;
    p.eState = int32_t(Get32(in + OFS_STATE));
    if (p.eState < 0 || p.eState > 10)
        return false;
    for (int i = 0; i < 4; ++i) {
        p.Branch.fOdo[i] = GetF(in + OFS_BRANCH + 4 * size_t(i));
        p.Branch.fPX[i] = GetF(in + OFS_BRANCH + 16 + 4 * size_t(i));
        p.Finish.fOdo[i] = GetF(in + OFS_FINISH + 4 * size_t(i));
        if (!std::isfinite(p.Branch.fOdo[i]) || !std::isfinite(p.Branch.fPX[i]) ||
            !std::isfinite(p.Finish.fOdo[i]))
            return false;
    }
    p.fDecideOdo = GetF(in + OFS_BRANCH + 32);
    // the decision line is "never" (the largest float) away from a junction
    if (std::isnan(p.fDecideOdo))
        return false;
    p.eBranchState = int32_t(Get32(in + OFS_BRANCH + 36));
    if (p.eBranchState < 0 || p.eBranchState > 3)
        return false;
    const uint32_t fin = Get32(in + OFS_FINISH + 16);
    if (fin > 1)
        return false;
    p.Finish.bFinished = fin == 1;
    *out = p;
    return true;
}

} // namespace Vorq
