#include "main/race/car/CTire.h"

#include "main/race/course/CSlit.h"

#include <algorithm>
#include <cmath>

namespace Vorq {

using geo::CAngle;
using geo::CVector3;

namespace {

// clang-format off
constexpr STireDiver kSlipSide = {{-1.0f, 0.0f, 1.0f}, 2, 0.112821f, 0.107692f};
constexpr STireDiver kAngleTrac = {{0.0f, 0.04f, 0.241538f, 1.0f}, 3, 0.166667f, 0.074359f};
constexpr STireDiver kSlipTrac = {{-1.0f, -0.148462f, 0.0f, 0.117949f, 1.0f}, 4, 0.112821f, 0.107692f};
constexpr STireTable kTrac = {kAngleTrac, {0.989744f, 0.85f, 0.450513f, 0.097436f},
                              kSlipTrac, {-0.989744f, -0.573974f, 0.0f, 1.35f, 1.5f}, 1.0f};
// clang-format on

} // namespace

const STireData TireDataAry[2] = {
    {{{{0.0f, 0.04f, 0.23f, 0.33f, 0.5f, 1.0f}, 5, 0.166667f, 0.074359f},
      {0.0f, 0.355f, 0.805f, 0.92f, 1.04f, 1.1f},
      kSlipSide,
      {1.0f, 1.0f, 1.0f},
      1.833f},
     kTrac,
     4909.8f,
     1500.0f},
    {{{{0.0f, 0.04f, 0.24f, 0.5f, 1.0f}, 4, 0.166667f, 0.074359f},
      {0.0f, 0.355f, 0.805f, 1.0f, 1.1f},
      kSlipSide,
      {1.0f, 1.0f, 1.0f},
      1.833f},
     kTrac,
     4909.8f,
     1500.0f},
};

void CTire::Init(const STireData& data) {
    Init(data.Side, data.Trac, data.fLoad, data.fLowSpeed);
}

void CTire::Init(const STireTable& side, const STireTable& trac, float load, float lowSpeed) {
    pSide = &side;
    pTrac = &trac;
    fLoad = load;
    fLowSpeed = lowSpeed;
}

int CTire::GetTargetCur(const STireDiver& axis, float v) const {
    const int n = std::clamp(axis.n, 1, 11);
    if (n < 2 || v < axis.x[1])
        return 1;
    for (int i = 2; i <= n - 1; ++i)
        if (v < axis.x[i])
            return i;
    return n;
}

float CTire::GetTableValue(const STireTable& t, float a, float s) const {
    const int i = GetTargetCur(t.Angle, a);
    const int j = GetTargetCur(t.Slip, s);
    const float* x = t.Angle.x;
    const float* y = t.Slip.x;
    const float fa = t.va[i - 1] + (t.va[i] - t.va[i - 1]) * (a - x[i - 1]) / (x[i] - x[i - 1]);
    const float fs = t.vs[j - 1] + (t.vs[j] - t.vs[j - 1]) * (s - y[j - 1]) / (y[j] - y[j - 1]);
    return fa * fs;
}

STireInput CTire::GetTireInput(CAngle slip, float speed, float rim, float ground, float load) const {
    STireInput in;
    float r = rim, g = ground;
    if (r == 0.0f) {
        in.bForward = g >= 0.0f;
        in.fSlipRatio = g != 0.0f ? 1.0f : 0.0f;
    } else {
        in.bForward = r > 0.0f;
        if (r < 0.0f) {
            r = -r;
            g = -g;
        }
        g = std::max(g, 0.0f);
        in.fSlipRatio = r <= g ? (g - r) / g : (g - r) / r;
    }
    const float m = std::max(std::fabs(r), std::fabs(g));
    if (m <= fLowSpeed)
        in.fSlipRatio *= m / fLowSpeed;

    int32_t a = slip.Units();
    if (a >= 16384)
        a = 32768 - a;
    else if (a <= -16384)
        a = -32768 - a;
    const float sp = std::fabs(speed);
    if (sp <= fLowSpeed)
        a = int32_t(sp / fLowSpeed * float(a));
    in.aSlip = CAngle::FromUnits(a);
    in.fLoad = load;
    return in;
}

CVector3 CTire::GetForce(const STireInput& in) const {
    const float a = std::fabs(in.aSlip.Rad()) * (2.0f / CAngle::PIF);
    const float s = in.fSlipRatio;
    float lon = GetTableValue(*pTrac, a, s) * pTrac->fMu * in.fLoad;
    if (!in.bForward)
        lon = -lon;
    float lat = GetTableValue(*pSide, a, s) * pSide->fMu * in.fLoad;
    if (in.aSlip.Units() >= 0)
        lat = -lat;
    return {lat, in.fLoad, lon};
}

namespace {

float Squeal(float q, float t) {
    return 1.0f - t > 0.0f ? std::max((q - t) / (1.0f - t), 0.0f) : 0.0f;
}

} // namespace

float CTire::GetSoundAngle(CAngle slip) const {
    return Squeal(std::fabs(slip.Rad()) * (2.0f / CAngle::PIF), pSide->Angle.fSound);
}

float CTire::GetSoundSlip(float slip) const {
    return Squeal(std::fabs(slip), pTrac->Slip.fSound);
}

void CTouch::SetPlain(const geo::CMatrix& m, const CVector3& p, const SBodyData& body, CSlit& slit) {
    const CVector3 X = m.Row(0), Z = m.Row(2);
    vCornerAry[0] = p - X * (body.fTrackF * 0.5f) - Z * body.fAxleF;
    vCornerAry[1] = p + X * (body.fTrackF * 0.5f) - Z * body.fAxleF;
    vCornerAry[2] = p - X * (body.fTrackR * 0.5f) + Z * body.fAxleR;
    vCornerAry[3] = p + X * (body.fTrackR * 0.5f) + Z * body.fAxleR;
    for (auto& f : fSurfaceAry)
        f = 0.0f;
    fSurface = 0.0f;
    CVector3 sum;
    for (int i = 0; i < 4; ++i) {
        bTouchAry[i] = true;
        CVector3& c = vCornerAry[i];
        c.y = slit.GetY_OfNeighbor({c.z, c.x});
        sum += c;
    }
    Plain.vPos = sum * 0.25f;
    Plain.vNormal = (vCornerAry[1] - vCornerAry[2]).Cross(vCornerAry[0] - vCornerAry[3]).GetNormalize();
    bool any = false;
    for (bool t : bTouchAry)
        any |= t;
    nNoTouch = any ? 0 : nNoTouch + 1;
}

} // namespace Vorq
