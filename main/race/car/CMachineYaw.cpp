#include "main/race/car/CMachine.h"

#include "main/race/curve/Curve.h"
#include "main/race/sys/VorqMessage.h"

#include <algorithm>
#include <cmath>

namespace Vorq {

using geo::CAngle;
using geo::CVector2;
using geo::CVector3;

float fRateMuRate = 1.0f;

namespace {

constexpr float kRad2Deg = 57.295776f;

float SignOf(float v) {
    return v < 0.0f ? -1.0f : 1.0f;
}

} // namespace

float GetArrangedSteer(float x, float a, float b) {
    const float s = std::fabs(x);
    const float k = b / a;
    float r;
    if (k >= 0.6666667f) {
        if (k < 0.99f && s >= 2.0f * k - 1.0f) {
            const float m = 1.0f - s;
            r = b - 0.25f * a * a / (a - b) * m * m;
        } else {
            r = a * s;
        }
    } else if (s < 0.5f * k) {
        r = a * s;
    } else if (s < 1.5f * k) {
        const float m = 1.5f - s * a / b;
        r = b - 0.5f * b * m * m;
    } else {
        r = b;
    }
    return x < 0.0f ? -r : r;
}

void CMachine::DriveYaw(float load, float loadFactor) {
    const float back = vVelLocal.z, side = vVelLocal.x;
    fU = std::sqrt(back * back + side * side);
    fV = fU * Multi.fSpeedScale;
    fRatio65 = std::clamp(fV * 5.5384618e-05f, 0.0f, 1.0f);
    fRatio7 = std::clamp(fV * 0.00051428576f, 0.0f, 1.0f);

    const CAngle alpha = CAngle::FromRad(std::atan2(side, back));
    TireIn = Tire.GetTireInput(alpha, fU, Trans.Wheel.pData->fRadius * Trans.Wheel.fOmega, -back, load);
    const CVector3 f = Tire.GetForce(TireIn);

    float k = 0.0f;
    for (float ofs : {0.0f, 40000.0f, -40000.0f})
        k = std::max(k, std::fabs(Slit.GetApproxInvR_Sporadically(ofs, 100000.0f)));
    fCurveR = k != 0.0f ? 1.0f / k : 100000000.0f;

    const float mass = pBody->fMass;
    Trans.Drive(-f.z, fGravity * mass * IO.fBrake * Brake.GetG(fV) * Multi.fBrakeGain, IO, EulerP.fSpeed,
                false);

    CVector2 resist;
    if (fU != 0.0f) {
        const float R = pDrag->fC0 + pDrag->fC1 * fU + pDrag->fC2 * fU * fU;
        resist = CVector2(back, side) * (R / fU);
    }

    const float r = std::clamp(fU / fEnvSpeed, 0.0f, 1.0f);
    const float mg = mass * fGravity;
    const CVector2 slope(mg * mFrame.Row(2).y * r, mg * mFrame.Row(0).y * r);

    const float P = std::clamp(4.0f * (-0.2f - TireIn.fSlipRatio), 0.0f, 1.0f);

    const SSteerResponse& sr = *pSteerResponse;
    const float Q = sr.fBase + sr.fLiftOff * (1.0f - IO.fAccel) + sr.fBrake * IO.fBrake;
    fSteer = GetArrangedSteer(IO.fHandle, Q, 1.0f);

    const float betaDeg = float(TireIn.aSlip.Units()) * 0.0054931640625f;
    float delta = Smooth(std::fabs(betaDeg), 9.9999f, 10.0f, 24.0f, 5.0f) * SignOf(betaDeg);
    const float W = UnivWedge(fCurveR, 150000.0f, 550000.0f, 1.6f, 0.4f);
    delta = LimiterSmooth(std::fabs(delta), 0.8f * W, W) * SignOf(delta);
    fDrift = delta;

    const float N =
        Handling.GetN2(fSteer, EulerYaw.fOmega, TireIn.aSlip, fV, fDrift, fFeatureRate, P, 0.0f, 0.0f);

    const SYawLimit& yl = *pYawLimit;
    const float u1 = std::max(fU, yl.fMinSpeed);
    float omegaMax = yl.fLatAcc * fGravity / (u1 * yl.fSpeedCoef + yl.fConst) * kRad2Deg;
    const float lift = ((1.0f - IO.fAccel) + IO.fBrake) * 0.13f;
    omegaMax *= lift <= 0.07f ? 1.0f + lift : 1.07f;

    const float w = EulerYaw.fOmega * kRad2Deg;
    const float fade = N * loadFactor <= 0.0f ? AreaSin(w, -0.85f * omegaMax, -omegaMax)
                                              : AreaSin(omegaMax - w, 0.15f * omegaMax, 0.0f);

    const float lat =
        f.x * (1.0f + 0.1f * (1.0f - QuadlicCut(IO.fAccel, -0.5f, 1.0f, 0.0f))) * GetMuRate(Slit);
    const float k0 = fYawTuneRateBalance, k1 = fYawTuneRate;
    const CVector2 S = AntiStallForce(TireIn.aSlip, k0 + (k1 - k0) * IO.fAccel, lat, fV);

    float tyreBack = f.z * Multi.fLonGain;
    float resBack = -resist.x * Multi.fLonGain;
    float stallBack = S.x * Multi.fLatGain;
    if (tyreBack < 0.0f) {
        const float top = fV <= 83888.89f ? 1.0f : fV <= 85555.555f ? 0.8f : fV <= 87222.22f ? 0.65f : 0.5f;
        tyreBack *= top;
        resBack *= top;
        stallBack *= top;
    }
    const CVector2 force(tyreBack + resBack - slope.x * Multi.fSlopeGain * fYawCourseRate + stallBack,
                         lat * Multi.fLatGain - resist.y * Multi.fLatGain - slope.y * Multi.fSlopeGain +
                             S.y * Multi.fLatGain);

    CVector2 vel(back, side);
    if (IO.bStop) {
        const float m = fU - 462.96298f / Multi.fSpeedScale;
        if (m > 1388.8889f)
            vel = vel * (m / fU);
        else
            vel = vel * 0.96f;
    }
    EulerP.Drive(vel, force);
    EulerYaw.Drive(fade * N * loadFactor * 0.4f);
}

float CMachine::GetMuRate(const CSlitAdv& slit) {
    const SYawGainData& D = *pYawGain;
    const float kappa = slit.GetApproxInvR_Sporadically(D.fOffset * 0.5f, D.fRange);
    if (std::fabs(kappa) < 1e-06f)
        return 1.0f;
    const float px = slit.fPX;
    float f = 0.0f;
    if (px < 0.0f)
        f = slit.fPXLeft != 0.0f ? -px / slit.fPXLeft : 0.0f;
    else
        f = slit.fPXRight != 0.0f ? px / slit.fPXRight : 0.0f;
    const float invK = 1.0f / kappa;
    float g = 0.0f;
    if (invK > 0.0f && f > 0.0f)
        g = 3.3333333f * f;
    else if (invK <= 0.0f && f < 0.0f)
        g = -3.3333333f * f;
    g = std::clamp(g, 0.0f, 1.0f);
    const float rate = std::min(1.0f + g * std::fabs(kappa) * D.fGain * 0.4f, D.fMax);
    fRateMuRate = Wedge(rate, D.fMax, 1.0f);
    MesFont(0, 13, "MuRate= %f  ", rate);
    return rate;
}

CVector2 CMachine::AntiStallForce(CAngle slip, float strength, float lateral, float speed) const {
    const SYawWedgeData& C = *pYawWedge;
    const float k = std::clamp(strength, 0.0f, 1.0f);
    const float U = C.fUpper0 + (C.fUpper1 - C.fUpper0) * k;
    const float Lo = C.fLower0 + (C.fLower1 - C.fLower0) * k;
    const float t = (U - speed) / (U - Lo);
    const float m = t > 1.0f ? C.fForce : (t >= 0.0f ? C.fForce * t : 0.0f);
    const float sL = std::sin(CAngle::FromRad(C.fAngle * (1.0f - 0.45f * fRateMuRate)).Rad());
    const float s = std::clamp(std::sin(slip.Rad()), -sL, sL);
    return {-std::fabs(s * m * lateral * std::cos(slip.Rad())), 0.0f};
}

CVector3 CMachine::RoadSidePush() const {
    const float w = pBody->fTrackR * 0.5f;
    const SYawDampingData& E = *pYawDamping;
    const float px = Slit.fPX;
    float t;
    if (px <= 0.0f)
        t = std::clamp(((px - w) - (Slit.fPXLeft + E.fWidth)) / E.fWidth, -1.0f, 0.0f);
    else
        t = std::clamp((px + w + (E.fWidth - Slit.fPXRight)) / E.fWidth, 0.0f, 1.0f);
    const float push = t * fRatio65 * E.fPush;
    const float phi = float(Slit.aPhi.Units()) * 9.58738e-05f;
    return {std::cos(phi) * push, 0.0f, -std::sin(phi) * push};
}

float CMachine::RoadDirect(float curveRadius) const {
    const CAngle theta = fV > 1000.0f ? CAngle::FromRad(std::atan2(vVel.x, vVel.z)) : aHeading;
    const CAngle phi = Slit.GetApproxPhi_Sporadically(0.0f, 40000.0f) + CAngle::FromUnits(0x8000);
    float d = float((theta - phi).Units()) * CAngle::ANG2DEG;
    if (d < -90.0f)
        d += 180.0f;
    else if (d > 90.0f)
        d -= 180.0f;
    const float sign = d > 0.0f ? 1.0f : (d < 0.0f ? -1.0f : 0.0f);
    return sign * AreaCos(std::fabs(d), 12.0f, 2.0f) * -0.004361111f *
           Wedge(std::fabs(curveRadius), 500000.0f, 350000.0f) * fRatio65;
}

} // namespace Vorq
