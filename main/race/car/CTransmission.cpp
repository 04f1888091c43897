#include "main/race/car/CTransmission.h"

#include <algorithm>
#include <cmath>

namespace Vorq {

namespace {

constexpr float kRadPerSecToRpm = 9.549296f;
constexpr float kNeverUp = 277777760.0f;
// Down-shift margins by gear: 11 km/h from first, 8 km/h above.
constexpr float kDownMargin[10] = {0.0f,       3055.5554f, 2222.2222f, 2222.2222f, 2222.2222f,
                                   2222.2222f, 2222.2222f, 2222.2222f, 2222.2222f, 2222.2222f};

#define TORQUE_CURVE                                                                                         \
    {                                                                                                        \
        0.431034f, 0.448276f, 0.482759f, 0.524138f, 0.596552f, 0.682759f, 0.772414f, 0.855172f, 0.917241f,   \
            0.958621f, 0.993103f, 0.993103f, 0.993103f, 0.988621f, 0.855172f, 0.582759f, 0.003448f           \
    }

int32_t TruncUnits(float v) {
    if (!(v > -2147483520.0f))
        return v != v ? 0 : -2147483520;
    return v > 2147483520.0f ? 2147483520 : static_cast<int32_t>(v);
}

} // namespace

const SEngineData EngineDataAry[3] = {
    {TORQUE_CURVE, 16, 110240.0f, 10000.0f, 4900.0f, 56.152f, 50.0f},
    {TORQUE_CURVE, 16, 110240.0f, 10000.0f, 4900.0f, 56.152f, 50.0f},
    {TORQUE_CURVE, 16, 110240.0f, 10000.0f, 4900.0f, 56.152f, 50.0f},
};

const SGearData GearDataAry[6] = {
    {{2.2f, 1.4f, 0.9f, 0.7f}, 4, 7.7f, 73500.0f, 0.8f, 0.63f},
    {{2.2f, 1.25f, 0.99f, 0.83f, 0.7f}, 5, 7.7f, 73500.0f, 0.8f, 0.65f},
    {{2.2f, 1.5f, 1.2f, 0.98f, 0.82f, 0.7f}, 6, 7.7f, 73500.0f, 0.8f, 0.65f},
    {{2.5f, 1.15f, 0.84f, 0.7f}, 4, 7.11f, 73500.0f, 0.8f, 0.63f},
    {{2.5f, 1.23f, 0.93f, 0.78f, 0.7f}, 5, 7.11f, 73500.0f, 0.8f, 0.65f},
    {{2.5f, 1.34f, 1.07f, 0.89f, 0.77f, 0.7f}, 6, 7.11f, 73500.0f, 0.8f, 0.65f},
};

const SWheelData normalWheel = {300.0f, 3000.0f};

float CEngine::GetRevRate() const {
    return std::clamp(fOmega * kRadPerSecToRpm * (1.0f / pData->fMaxRpm), 0.0f, 1.0f);
}

float CEngine::GetTorque(float accel) {
    const SEngineData& d = *pData;
    float A = accel;
    float rpm = fOmega * kRadPerSecToRpm;
    if (!bRevCut && rpm > 0.99f * d.fMaxRpm)
        bRevCut = true;
    if (bRevCut) {
        if (rpm >= 0.965f * d.fMaxRpm) {
            A = 0.0f;
            rpm = d.fMaxRpm;
        } else {
            bRevCut = false;
        }
    }
    rpm = std::max(rpm, 0.0f);
    const int n = std::clamp(d.n, 1, 32);
    const float step = d.fMaxRpm / float(n);
    const float q = rpm / step;
    const int i = q < 31.0f ? int(q) : 31;
    const float f = (rpm - float(i) * step) / step;
    const float K = (1.0f - f) * d.fTorque[i] + f * d.fTorque[i + 1];
    float F = std::fabs(fOmega) * d.fFrictionRate + d.fFrictionBase;
    if (fOmega <= 0.0f)
        F = -F;
    return A * (K * d.fTorqueScale + F) - F;
}

void CWheel::Integrate(float inertia, float q, float brakeTorque) {
    const float dtw = fGain * fDT;
    const float bt = std::fabs(brakeTorque);
    if (fOmegaStart == 0.0f && std::fabs(q) < bt) {
        fOmega = 0.0f;
        return;
    }
    const float dir = fOmegaStart != 0.0f ? fOmegaStart : q;
    const float signedBt = dir > 0.0f ? -bt : bt;
    fOmega = fOmegaStart + (q + signedBt) / inertia * dtw;
    if ((fOmega < 0.0f) != (fOmegaStart < 0.0f) && fOmegaStart != 0.0f && std::fabs(q) < bt)
        fOmega = 0.0f;
    aRot += geo::CAngle::FromUnits(TruncUnits(dtw * fOmega * geo::CAngle::RAD2ANG));
}

void CWheel::Drive(float inertia, float torque, float brake, float road) {
    fOmegaStart = fOmega;
    Integrate(inertia, torque - road * pData->fRadius, brake * pData->fRadius);
}

int CTransmission::GearCount() const {
    return std::clamp(pGearData->nGear, 1, 6);
}

void CTransmission::InitATSpeed(const SEngineData& e, const SWheelData& w, const SGearData& g) {
    const int n = std::clamp(g.nGear, 1, 6);
    auto v = [&](float fraction, int k) {
        return e.fMaxRpm * fraction * geo::CAngle::PIF2 * w.fRadius / 60.0f / (g.fRatio[k - 1] * g.fFinal);
    };
    for (int k = 1; k < n; ++k)
        fUpSpeed[k] = v(g.fUp, k);
    fUpSpeed[n] = kNeverUp;
    for (int k = 1; k < n; ++k)
        fDownSpeed[k] = std::min(v(g.fDown, k + 1), fUpSpeed[k] - kDownMargin[k]);
    fUpSpeed[1] = -kNeverUp;
}

float CTransmission::GetTopSpeed() const {
    const SEngineData& e = *Engine.pData;
    const SGearData& g = *pGearData;
    const int n = GearCount();
    return e.fMaxRpm * g.fUp * geo::CAngle::PIF2 * Wheel.pData->fRadius / 60.0f /
           (g.fRatio[n - 1] * g.fFinal);
}

int CTransmission::SearchGearPos(float speed) const {
    const int n = GearCount();
    if (speed < fUpSpeed[1])
        return 1;
    for (int k = 2; k <= n; ++k)
        if (speed < fUpSpeed[k])
            return k;
    return n;
}

void CTransmission::SetFirst(float speed) {
    const float r = Wheel.pData->fRadius;
    Wheel.fOmega = Wheel.fOmegaStart = speed / r;
    Wheel.aRot = {};
    nGear = nGearPrev = SearchGearPos(speed);
    nClutch = 4;
    Engine.bRevCut = false;
    Engine.fOmega = Engine.fOmegaPrev = pGearData->fRatio[nGear - 1] * pGearData->fFinal * speed / r;
}

float CTransmission::GetGearRatio() const {
    const SGearData& g = *pGearData;
    if (nGear == 0)
        return 0.0f;
    if (nGear < 0)
        return -g.fFinal * g.fRatio[0];
    return g.fRatio[std::min(nGear, 6) - 1] * g.fFinal;
}

void CTransmission::MTShift(const CIOBase& io) {
    nGearPrev = nGear;
    nGear = std::min(io.nGear, GearCount());
}

void CTransmission::ATShift(float speed, bool reverse) {
    nGearPrev = nGear;
    if (reverse) {
        nGear = -1;
        return;
    }
    const int n = GearCount();
    if (nGear <= 0)
        nGear = 1;
    if (nGear < n && speed > fUpSpeed[nGear])
        ++nGear;
    if (nGear > 1 && speed < fDownSpeed[nGear - 1])
        --nGear;
}

void CTransmission::SetState() {
    if (nClutch != 0 && nGear != nGearPrev)
        nClutch = nGear == 0 ? 1 : 2;
}

bool CTransmission::CheckClutchMeet() const {
    const float R = GetGearRatio();
    const float now = Engine.fOmega - R * Wheel.fOmega;
    const float before = Engine.fOmegaPrev - R * Wheel.fOmegaStart;
    return (now < 0.0f) != (before < 0.0f);
}

float CTransmission::GetClutchTorque() const {
    const float c = pGearData->fClutchTorque;
    return GetGearRatio() * Wheel.fOmega > Engine.fOmega ? c : -c;
}

void CTransmission::ClutchMeet() {
    if (nClutch != 0)
        nClutch = 4;
}

void CTransmission::TransOn() {
    if (nClutch == 0)
        nClutch = nGear > 0 ? 2 : 1;
}

void CTransmission::Drive(float road, float brake, const CIOBase& io, float speed, bool reverse) {
    const float dt = fGain * fDT;
    Engine.fOmegaPrev = Engine.fOmega;
    Wheel.fOmegaStart = Wheel.fOmega;
    if (!bAutomatic && !bATOverride)
        MTShift(io);
    else
        ATShift(speed, reverse);
    bATOverride = false;
    SetState();

    const float A = nClutch == 2 ? 0.0f : io.fAccel;
    const float te = Engine.GetTorque(A);
    const float R = GetGearRatio();
    const float Ie = Engine.pData->fInertia;
    const float Iw = Wheel.pData->fInertia;
    const float r = Wheel.pData->fRadius;
    const float bt = brake * r;
    switch (nClutch) {
    case 0:
    case 1:
        Engine.fOmega += dt * te / Ie;
        Wheel.Integrate(Iw, -road * r, bt);
        break;
    case 2: {
        const float Tc = GetClutchTorque();
        Engine.fOmega += dt * (te + Tc) / Ie;
        Wheel.Integrate(Iw, -R * Tc - road * r, bt);
        if (CheckClutchMeet())
            ClutchMeet();
        break;
    }
    case 4:
        Wheel.Integrate(Iw + Ie * R * R, te * R - road * r, bt);
        Engine.fOmega = R * Wheel.fOmega;
        break;
    default:
        break;
    }
}

const float CTurbo::fBoostTbl[4][18] = {
    {-0.5f, -0.5f, -0.45f, -0.35f, -0.1f, -0.05f, -0.0f, 0.0f, 0.0f, 0.05f, 0.35f, 0.6f, 0.6f, 0.6f, 0.6f,
     0.6f, 0.6f, 0.6f},
    {-0.5f, -0.5f, -0.45f, -0.35f, -0.1f, -0.05f, -0.0f, 0.0f, 0.0f, 0.05f, 0.55f, 0.9f, 0.9f, 0.9f, 0.9f,
     0.9f, 0.9f, 0.9f},
    {-0.5f, -0.5f, -0.45f, -0.35f, -0.1f, -0.05f, -0.0f, 0.0f, 0.0f, 0.05f, 0.8f, 1.2f, 1.2f, 1.2f, 1.2f,
     1.2f, 1.2f, 1.2f},
    {-0.5f, -0.5f, -0.45f, -0.35f, -0.1f, -0.05f, -0.0f, 0.0f, 0.0f, 0.05f, 0.9f, 1.5f, 1.5f, 1.5f, 1.5f,
     1.5f, 1.5f, 1.5f},
};

void CTurbo::Init(int row) {
    *this = CTurbo();
    pBoost = fBoostTbl[std::clamp(row, 0, 3)];
}

void CTurbo::Drive(float rev, float accel, bool trigger) {
    float A = accel;
    if (trigger) {
        nHold = 10;
        fHoldAccel = 0.6f * accel;
    }
    nHold = std::max(nHold - 1, 0);
    if (nHold > 0)
        A = fHoldAccel;
    const float x = std::clamp(rev, 0.0f, 1.0f) * 16.0f;
    const int i = std::min(int(x), 16);
    const float f = x - float(i);
    const float* B = pBoost;
    const float target = B[0] + ((1.0f - f) * B[i] + f * B[i + 1] - B[0]) * A;
    for (int k = 0; k < 5; ++k)
        fHistory[k] = fHistory[k + 1];
    bBlowOffPrev = bBlowOff;
    fBoost += (target - fBoost) * 0.3f;
    fHistory[5] = fBoost;
    const float h0 = fHistory[0];
    if (!bBlowOff)
        bBlowOff = h0 > 0.2f && fBoost - h0 < -0.27f;
    else if (fBoost < 0.0f || fBoost - h0 < -0.05f)
        bBlowOff = false;
}

void CFire::Drive(float rev, float accel, bool trigger) {
    float A = accel;
    if (trigger) {
        nHold = 10;
        fHoldAccel = 0.0f;
    }
    nHold = std::max(nHold - 1, 0);
    if (nHold > 0)
        A = fHoldAccel;
    for (int k = 0; k < 5; ++k)
        fAccelHistory[k] = fAccelHistory[k + 1];
    fAccelHistory[5] = A;
    for (int k = 0; k < 4; ++k)
        fRevHistory[k] = fRevHistory[k + 1];
    fRevHistory[4] = fRevHistory[5] = rev;
    if (nFire > 0) {
        --nFire;
        return;
    }
    const float r0 = fRevHistory[0], a0 = fAccelHistory[0];
    if (r0 > 0.7f) {
        if (a0 > 0.8f && a0 - A > 0.5f)
            nFire = 38;
        else if (r0 - rev > 0.5f)
            nFire = 35;
    }
}

} // namespace Vorq
