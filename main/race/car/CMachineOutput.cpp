#include "main/race/boundary/VorqConv.h"
#include "main/race/car/CMachine.h"
#include "main/race/curve/Curve.h"
#include "main/race/sys/VorqMessage.h"

#include <algorithm>
#include <cmath>

namespace Vorq {

using geo::CAngle;
using geo::CMatrix;
using geo::CVector3;

namespace {

// display slots hold the body's wheels 1, 0, 3, 2
constexpr int kSlotWheel[4] = {1, 0, 3, 2};

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

} // namespace

void CMachine::GetInfoCarDisp(SInfoCarDisp* out) const {
    out->bDisp = true;
    CMatrix half;
    half.Set(CAngle::FromUnits(0x8000), 1, {});
    CMatrix body = Body.mBody.GetMul(half);
    body.SetPos(Body.vPos * 0.01f);
    ConvMat(&out->mBody, body);
    for (int s = 0; s < 4; ++s) {
        const int w = kSlotWheel[s];
        CMatrix spin;
        spin.Set(-Body.aSpinAry[w], 0, {});
        CMatrix m = Body.mWheelAry[w].GetMul(spin);
        m.SetPos(Body.vWheelAry[w] * 0.01f);
        ConvMat(&out->mTireAry[s], m);
        CMatrix local = Body.mWheelLocalAry[w];
        local.SetPos(Body.vWheelLocalAry[w] * 0.01f);
        ConvMat(&out->mTireLocalAry[s], local);
    }
    for (int w = 0; w < 4; ++w)
        out->fTireSpinAry[w] = float(Body.aSpinAry[w].Units()) * 9.58738e-05f;
    out->bBrakeLamp = IO.fBrake > 0.2f;
    out->bLampSub = false;
    out->bPassing = Passing.bOn;
}

void CMachine::GetInfoCarEffect(SInfoCarEffect* out) const {
    for (int s = 0; s < 4; ++s) {
        ConvVec(&out->vContactAry[s], Body.vContactAry[kSlotWheel[s]] * 0.01f);
        out->fSmokeAry[s] = fSmoke[kSlotWheel[s]];
    }
    ConvVec(&out->vVelocity, vVel);
    out->bFlag = false;
    out->fSpinSmokeAry[0] = fSpinSmoke[1];
    out->fSpinSmokeAry[1] = fSpinSmoke[0];
    out->fDustAry[0][0] = fDust[1];
    out->fDustAry[0][1] = fDust[0];
    out->fDustAry[1][0] = fDust[3];
    out->fDustAry[1][1] = fDust[2];
    out->fSpark = fSpark;
    ConvVec(&out->vSparkPos, vSparkPos * 0.01f);
    ConvVec(&out->vCarVelocity, vCarVelocity * 0.01f);
    out->bBackfire = bBackfire;
}

SSampleInfo070426 CMachine::GetSampleInfo() const {
    SSampleInfo070426 s;
    s.Reset();
    s.fOdo = Slit.fOdo;
    s.fPX = Slit.fPX;
    s.fH = Body.vPos.y - Slit.fY;
    s.fSpeed = vVel.Length() * Multi.fSpeedScale * Band.fBoost;
    s.Rot.Set(Body.mBody, geo::CEuler::ZXY);
    const SAreaData* area = Slit.GetArea();
    s.eArea = area != nullptr ? area->eAreaId : EAreaId_NONE;
    s.fBoost = Band.fBoost;
    s.fWall = Hit.Wall.bHit ? Hit.Wall.fDSpeed : 0.0f;
    s.fHit = Hit.Car.fDSpeed;
    s.nHitId = int16_t(Hit.Car.nKind);
    s.nHitType = int16_t(eCarType);
    return s;
}

void CMachine::GetLxPacket(SLxPacketRival* out) const {
    out->Euler.Set(Body.mBody, geo::CEuler::ZXY);
    out->aSteer = Body.aSteer;
    out->vPos = Body.vPos;
    out->aSpin0 = Body.aSpinAry[0];
    out->aSpin2 = Body.aSpinAry[2];
    for (int i = 0; i < 4; ++i)
        out->fCornerHeight[i] = Body.fHeightAry[i];
    out->fOdo = Slit.fOdo;
    out->fOdoSpeed = (Slit.fOdo - Slit.fOdoPrev) * 60.0f;
    out->fOdoMax = Slit.fOdoMax;
    out->fPX = Slit.fPX;
    out->bBrakeLamp = IO.fBrake > 0.2f;
    out->bPassing = Passing.bOn;
    out->fRpm = SE.fEngineRpm;
    const float P0 = pPower->fPower[0], P2 = pPower->fPower[2];
    const float r1 = Multi.fPlanarRate * Band.fBoost, r2 = Multi.fVerticalRate * Band.fBoost;
    out->vVel = mFrame.GetMul({EulerP.vVel.y * P0 * r1, EulerV.fVel * P2 * r2, EulerP.vVel.x * P0 * r1});
    out->vAcc = mFrame.GetMul(
        {EulerP.vAcc.y * P0 * r1 * r1, EulerV.fAcc * P2 * r2 * r2, EulerP.vAcc.x * P0 * r1 * r1});
    out->fHeight = Body.vPos.y - Slit.fY;
    const SAreaData* area = Slit.GetArea();
    out->nAreaId = area != nullptr ? int32_t(area->eAreaId) : 0;
}

SPotentialInfo CMachine::GetPotentialInfo() const {
    // the second word is 0 for the player's car
    return {nIndex,    ECarType_NONE,
            Slit.fOdo, (Slit.fOdo - Slit.fOdoPrev) * 60.0f,
            Slit.fPX,  (Slit.fPX - Slit.fPXPrev) * 60.0f};
}

void CMachine::Set_SE_Effect_Reactive() {
    const float v = fV;
    const float vn = v * 1.0909091e-05f;
    const float R = Trans.Engine.GetRevRate();
    const float A = IO.fAccel, B = IO.fBrake, S = IO.fHandle;
    const SHitPushBack& car = Hit.Car;
    const SHitPushBack& wall = Hit.Wall;
    CInfoSEMc& se = SE;

    // 1. jolts
    auto jolts = [&] {
        if (v > 20000.0f) {
            if (wall.bHit)
                CamEff.Request(0.7f + 0.0001f * wall.fDSpeed, 0.5f, 0.9f);
            if (car.bHit)
                CamEff.Request(0.7f + 0.0001f * car.fDSpeed, 0.5f, 0.9f);
        }
    };
    jolts();
    CamEff.Drive();

    // 2. road features
    const SAreaData* area = Slit.GetArea();
    const float az = Slit.fOdo - Slit.fSigmaAZMax;
    const float azPrev = Slit.fOdoPrev - Slit.fSigmaAZMax;
    const bool guardRail = area != nullptr && area->CheckGuardRail(az, Slit.fPX) != 0;
    const bool gap = area != nullptr && area->CheckGap(az, azPrev) != 0;
    const bool zebra = area != nullptr && area->CheckZebra(az, azPrev, Slit.fPX) != 0;

    // 3. turbo and backfire
    const bool upshift = Trans.nGearPrev < Trans.nGear;
    Fire.Drive(R, A, upshift);
    Turbo.Drive(R, A, upshift);

    // 4. steering force base
    Reactive.fViscosity = 0.4962222f;
    Reactive.fReflect = 0.0f;
    Reactive.fSpring =
        std::clamp(1.6f * fLoad - 0.6f, 0.0f, 1.6f) * (1.0f - 0.32f * std::fabs(fDrift)) * 0.53f;
    const float wob = v > 88888.89f ? 0.037f : (v > 81666.664f ? 0.03f : 0.0f);
    Reactive.fCenterOffset = fDrift * fFeatureRate * 0.75f + wob * GetInvFreq(Slit.fOdo * 1.5384615e-06f);

    // 5. engine
    se.fEngineVol = se.fConfig[0];
    se.fEngineRpm = QuadlicCut(R, 0.65f, 1.0f, 0.0f) * 8999.0f;
    se.bAccelSwPrev = se.bAccelSw;
    se.bAccelSw = se.bAccelSw ? A > 0.3f : A > 0.5f;
    se.bAccelOn = se.bAccelSw && !se.bAccelSwPrev;
    se.bAccelOff = !se.bAccelSw && se.bAccelSwPrev;
    se.bShiftUp = upshift;
    se.bShiftDown = Trans.nGear < Trans.nGearPrev && Trans.nGear != 0;

    // 6. turbine
    if (R > se.fRevSmooth)
        se.fRevSmooth += (R - se.fRevSmooth) * 0.07f;
    else
        se.fRevSmooth = R;
    se.nTurbineFreq = int32_t(se.fRevSmooth * 8000.0f) - 11500;
    se.fTurbineVol = se.fConfig[2] * AreaSin(se.fRevSmooth, 0.9f, 0.1f) * (0.75f + 0.25f * A);

    // 7. air
    se.fAirEnergy *= 0.986f;
    if (A - se.fAccelPrev > 0.05f)
        se.fAirEnergy += 1.3f * (A - se.fAccelPrev);
    se.fAirEnergy = std::clamp(se.fAirEnergy, 0.0f, 2.0f);
    const float kAir = 0.33f + 0.66f * se.fAirEnergy;
    se.fAirLevel = kAir > 1.0f ? A : (kAir < 0.0f ? 0.0f : A * kAir);
    se.fAirOut += std::clamp(se.fAirLevel - se.fAirOut, -0.05f, 0.05f);
    se.fAirVol = se.fAirOut * se.fConfig[1];
    se.nAirFreq = 22000;
    se.fAccelPrev = upshift ? 0.0f : A;

    // 8. rev
    se.fRevVol = (R > 0.86f && std::fabs(TireIn.aSlip.Deg()) < 5.0f) ? 0.47f : 0.0f;

    // 9. brake
    se.fBrakeLevel = B > se.fBrakeLevel ? std::min(B, se.fBrakeLevel + 0.07f) : B;
    se.fBrakePulse *= 0.984f;
    if (B - se.fBrakePrev > 0.05f)
        se.fBrakePulse += 10.0f * (B - se.fBrakePrev);
    se.fBrakePulse = Clamp01(se.fBrakePulse);
    se.nBrakeFreq = int32_t(v * 0.032727275f) + 1000;
    se.fBrakeVol =
        (0.8f + 0.2f * se.fBrakePulse) * se.fConfig[5] * se.fBrakeLevel * Wedge(v, 27777.777f, 2777.7778f);
    se.fBrakePrev = B;
    se.fBrakeIn = B;

    // 10. slip
    const float m = float(std::abs(TireIn.aSlip.Units())) / 16384.0f;
    const float w1 = Wedge(m, 0.17f, 0.015f), w2 = Wedge(m, 0.21f, 0.025f), w3 = Wedge(m, 0.5f, 0.35f);
    se.nSlipTarget = int32_t(w2 * 9000.0f) + int32_t(m * 1500.0f) + int32_t(w3 * A * 14000.0f);
    se.nSlipFreq += int32_t(float(se.nSlipTarget - se.nSlipFreq) * 0.1f);
    se.fSlipVol = Clamp01(w1) * fRatio7;

    // 11. tyre smoke
    const float s = (m - 0.05f) * 9.0f + 0.3f * Wedge(-TireIn.fSlipRatio, 0.2f, 0.15f);
    const float front = nEffectClass > 1 ? 2.0f * (m - 0.1f) : s;
    const float k = 0.2f * Body.Roll.fRatio;
    const float smoke[4] = {(1.0f + k) * front, (1.0f - k) * front, (1.0f + k) * s, (1.0f - k) * s};
    for (int i = 0; i < 4; ++i)
        fSmoke[i] = Body.bTouchAry[i] ? Clamp01(smoke[i]) : 0.0f;

    // 12. wheel-spin smoke
    float d = std::min(std::max(Wedge(-TireIn.fSlipRatio, 0.63f, 0.17f), 0.0f),
                       Clamp01(0.1f + 0.05f * float(nPowerLevel)));
    if (v < 2777.7778f)
        d = 0.0f;
    fSpinSmoke[0] = Body.bTouchAry[2] ? Clamp01((1.0f + k) * d) : 0.0f;
    fSpinSmoke[1] = Body.bTouchAry[3] ? Clamp01((1.0f - k) * d) : 0.0f;
    for (float& dust : fDust)
        dust = 0.0f;

    // 13. blow-off and backfire
    se.bBlowOffReq = Turbo.bBlowOff && !Turbo.bBlowOffPrev;
    se.fBlowOffVol = se.fConfig[4];
    se.bBackfireReq = bBackfire = Fire.GetFire();
    se.fBackfireVol = se.fConfig[3];
    se.nBackfireFreq = se.nConfig;

    // 14, 15. road marks
    if (zebra) {
        se.bRoadMarkReq = true;
        se.fRoadMarkVol = Clamp01(v * 6.0e-06f + 0.3f);
        se.nRoadMarkFreq = int32_t(v * 0.08727273f) + 13000;
    } else if (gap) {
        se.bRoadMarkReq = true;
        se.fRoadMarkVol = Clamp01(v * 4.909091e-06f + 0.35f);
        se.nRoadMarkFreq = int32_t(v * 0.16363637f) + 11000;
    } else {
        se.bRoadMarkReq = false;
    }
    const float kickSign = S <= 0.0f ? -1.0f : 1.0f;
    if (gap)
        Reactive.fReflect += kickSign * (0.21f + 0.07f * Wedge(vn, 0.8f, 0.3f));
    else if (zebra)
        Reactive.fReflect += kickSign * (0.2f + 0.11f * Wedge(vn, 0.7f, 0.3f));
    if (zebra)
        CamEff.Request(0.15f + 1.6363638e-06f * v, 0.5f, 0.9f);
    if (gap)
        CamEff.Request(0.18f + 1.8545455e-06f * v, 0.5f, 0.9f);

    // 16. wall loop
    se.fWallVol = (wall.bHit && wall.bHitPrev) ? fRatio65 : 0.0f;
    se.nWallFreq = 0;

    // 17. effect block
    vSparkPos = wall.vPoint + CVector3(0.0f, 450.0f, 0.0f);
    vCarVelocity = vVel * (Band.fBoost * Multi.fSpeedScale);
    fSpark = (wall.bHit && guardRail) ? fRatio65 : 0.0f;

    // 18. landing
    se.bLandingReq = false;
    if (Sus.Spring.bBottom && !Sus.Spring.bBottomPrev) {
        const float b = Clamp01(-0.0005f * vVelLocal.y);
        se.bLandingReq = true;
        se.fLandingVol = 0.4f + 0.55f * b;
        se.nLandingFreq = 33000;
        MesPrint("fBumpRate = %5.2f / fVolBump=%5.2f \n", b, se.fLandingVol);
    }

    // 19. wall contact sounds
    const int32_t wallFreq = int32_t(v * 0.09818182f) + 17000;
    se.nRubFreq = se.nScrapeFreq = se.nCrashFreq = wallFreq;
    se.bRubReq = se.bScrapeReq = se.bCrashReq = false;
    se.fScrapeVol = 0.0f;
    if (wall.bHit) {
        if (wall.fDSpeed > 20000.0f) {
            se.bCrashReq = true;
            se.fCrashVol = 1.0f;
        } else if (se.nWallScrape == 0) {
            se.bScrapeReq = true;
            se.fScrapeVol = (0.7f * AreaSin(wall.fDSpeed, 15000.0f, 0.0f) + 0.3f) * fRatio65;
            se.nAwayFromRail = guardRail ? 0 : 1;
        } else {
            se.nWallScrape = 0;
            se.bRubReq = true;
            se.fRubVol = 0.7f;
        }
    }

    // 20. jolts again
    jolts();

    // 21. car contact sound
    ++se.nFrame;
    if (car.bHit) {
        se.bScrapeReq = true;
        if (car.nKind != se.nContactPartner || se.nFrame - se.nContactLast > 45)
            se.nContactStart = se.nFrame;
        se.nContactLast = se.nFrame;
        se.nContactPartner = car.nKind;
        const float vol = std::clamp(1.0f - float(se.nFrame - se.nContactStart) * 0.022222223f, 0.4f, 1.0f) *
                          (0.65f * AreaSin(car.fDSpeed, 13000.0f, 0.0f) + 0.45f);
        if (vol > se.fScrapeVol) {
            se.fScrapeVol = vol;
            se.nScrapeFreq = int32_t(v * 0.043636367f) + 16000;
        }
    }

    // 22. wall kick
    if (wall.bHit) {
        const float dx = mFrameT.GetMul(wall.vDSpeed).x;
        const float mag = wall.bHitPrev ? 0.2f : 0.5f;
        Reactive.fReflect += (dx <= 0.0f ? mag : -mag) * fRatio65;
    }

    // 23. car kick
    if (car.bHit) {
        const float dx = mFrameT.GetMul(car.vDSpeed).x;
        const float sgn = dx <= 0.0f ? -1.0f : 1.0f;
        if (car.bHitPrev) {
            Reactive.fReflect += sgn * 0.2f;
            Reactive.fCenterOffset += sgn * 0.02f;
        } else {
            Reactive.fReflect += sgn * 0.47f;
        }
    }
}

} // namespace Vorq
