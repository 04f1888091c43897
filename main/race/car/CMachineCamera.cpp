#include "main/race/boundary/VorqConv.h"
#include "main/race/car/CMachine.h"
#include "main/race/curve/Curve.h"

#include <algorithm>
#include <cmath>

namespace Vorq {

using geo::CAngle;
using geo::CEuler;
using geo::CMatrix;
using geo::CVector3;

namespace {

constexpr float kDeg = 0.0174533f;

CAngle Deg(float d) {
    return CAngle::FromRad(d * kDeg);
}

CMatrix EulerMatrix(CAngle x, CAngle y, CAngle z) {
    CMatrix m;
    m.Set(CEuler(x, y, z, CEuler::ZXY), CVector3());
    return m;
}

// The camera pose (rows right, up, back; position in mm) into a record's view matrix.
void Fill(SInfoCarCamera* out, CMatrix camera, const CVector3& eye, float fov, float nearPlane,
          float effect) {
    camera.SetPos(eye * 0.01f);
    Zuz::Math::kvMatrix44f m = ConvMat(camera);
    m.invert(m);
    out->mView = m;
    out->fFovY = fov;
    out->fNear = nearPlane;
    out->fSpeedEffect1 = out->fSpeedEffect2 = effect;
}

CVector3 ContactMean(const CBodyBasic& b) {
    return (b.vContactAry[0] + b.vContactAry[1] + b.vContactAry[2] + b.vContactAry[3]) * 0.25f;
}

} // namespace

void CMachine::GetInfoCarCamera(SInfoCarCamera* out, EPlayView view, bool wall) {
    CamSway.Drive(Slit.fOdo, fV);
    const float j1 = CamEff.fOut1, j2 = CamEff.fOut2;
    const float sa = CamSway.fA, sb = CamSway.fB;
    const float effect = UnivWedge(fV, 72222.22f, 77777.77f, 0.0f, 0.96f);
    const CVector3 r = mFrame.Row(0), u = mFrame.Row(1), b = mFrame.Row(2);

    if (view == EPlayView_3rd) {
        const CMatrix M = EulerMatrix(Deg(j1), Deg(-1.5f * fDrift + j2), CAngle());
        const CVector3 f = CVector3(-r.z, 0.0f, r.x).GetNormalize();
        const CVector3 Z = (b + (f - b) * 0.4f).GetNormalize();
        const CVector3 g = CVector3(b.z, 0.0f, -b.x).GetNormalize();
        const CVector3 Xp = r + (g - r) * 0.5f;
        const CVector3 Y = Z.Cross(Xp).GetNormalize();
        const CVector3 X = Y.Cross(Z);
        const CVector3 c = ContactMean(Body);
        const float h = (Body.vPos - c).Dot(u) - pBody->fHeight;
        const CVector3 look = c + u * (0.75f * h);
        const CVector3 e = M.GetMul(CVector3(0.0f, fCamHeight, fCamDist));
        const CVector3 eye = look + X * e.x + Y * e.y + Z * e.z;
        const float p = std::atan2(fCamHeight - 1400.0f - 40.0f * sb, fCamDist);
        const float q = std::atan2(15.0f * sa, fCamDist);
        CMatrix basis;
        basis.SetRow(0, X);
        basis.SetRow(1, Y);
        basis.SetRow(2, Z);
        const CMatrix cam = basis.GetMul(EulerMatrix(CAngle::FromRad(-p), CAngle::FromRad(q), CAngle()));
        float nearPlane = 5.0f;
        if (wall) {
            const float phi = Slit.aPhi.Rad();
            const float s = std::sin(phi) * b.z - std::cos(phi) * b.x;
            const float lateral = Slit.fPX + s * fCamDist;
            const float as = std::fabs(s);
            if (as > 0.001f) {
                const float k = as < 0.85f ? 0.8f * as : (as - 0.85f) * 2.1333337f + 0.68f;
                float d = 500.0f;
                if (lateral < Slit.fPXLeft)
                    d = (Slit.fPXLeft - lateral) / k;
                else if (lateral > Slit.fPXRight)
                    d = (lateral - Slit.fPXRight) / k;
                nearPlane = d >= 500.0f ? d * 0.01f : 5.0f;
            }
        }
        Fill(out, cam, eye, 1.2740909f, nearPlane, effect);
        return;
    }
    if (view == EPlayView_1st) {
        const CVector3 w(-r.z, 0.0f, r.x);
        const float gamma = std::atan2(u.Dot(w), b.Dot(w));
        const CMatrix E = EulerMatrix(CAngle::FromRad(-0.5f * gamma + (0.5f * sb + j1) * kDeg),
                                      Deg(fDrift + j2 + 0.05f * sa), Deg(-5.5f * fDrift));
        const CVector3 B = Body.mBody.Row(2);
        CMatrix frame;
        frame.SetRow(0, r);
        frame.SetRow(1, B.Cross(r));
        frame.SetRow(2, B);
        const CMatrix cam = frame.GetMul(E);
        CMatrix body = Body.mBody;
        body.SetPos(Body.vPos);
        const CVector3 eye = body.GetMul(CVector3(0.0f, fEyeHeight, 600.0f));
        Fill(out, cam, eye, 1.1519178f, 5.0f, effect);
        return;
    }
    // side view
    const CMatrix M = EulerMatrix(Deg(0.5f * sb + j1), Deg(fDrift + j2 + 0.05f * sa), CAngle());
    CMatrix body = Body.mBody;
    body.SetPos(Body.vPos);
    const CVector3 P = body.GetMul(CVector3(3700.0f, -200.0f, 0.0f));
    CMatrix rot = Body.mBody;
    rot.SetPos({});
    const CVector3 d =
        rot.GetMul(M.GetMul(CVector3(0.0f, 0.01f * (20.0f + 0.1f * Body.Pitch.fRatio), -10.0f)));
    CMatrix look;
    look.LookAt(P + d, P, CVector3(0.0f, 1.0f, 0.0f));
    CMatrix quarter;
    quarter.Set(CAngle::FromUnits(16384), 1, {});
    CMatrix cam = look.GetMul(quarter);
    Fill(out, cam, P, 1.3089975f, 5.0f, 0.0f);
}

void CMachine::GetInfoCarMirror(SInfoCarCamera* out) const {
    const float q = std::clamp((fV * 0.0036f - 220.0f) * 0.009090909f, 0.0f, 1.0f);
    const float n = GetInvFreq(Slit.fOdo * 2.5000002e-06f);
    const CVector3 eye = (ContactMean(Body) + mFrame.GetMul(CVector3(0.0f, 1300.0f, 700.0f))) * 0.01f;
    CVector3 target = eye + mFrame.GetMul(CVector3(0.0f, -1.0f, 10.0f));
    target.y -= 0.18f * q * n;
    CMatrix cam;
    cam.LookAt(eye, target, CVector3(0.0f, 1.0f, 0.0f));
    Fill(out, cam, eye * 100.0f, 1.0821042f, 5.0f, 0.0f);
}

void CMcPilot::SetFirst(const CMachine& car) {
    fTargetPX = 0.0f;
    fTargetSpeed = 27777.777f;
    fHandle = fAccel = fBrake = 0.0f;
    nGear = 2;
    fPX[0] = fPX[1] = fPX[2] = car.Slit.fPX;
}

void CMcPilot::Drive(const CMachine& car) {
    const float s = car.Band.fBoost * car.fV;
    nGear = car.Trans.SearchGearPos(car.EulerP.fSpeed);
    fBrake = std::clamp((s - fTargetSpeed) * 0.001f, 0.0f, 1.0f);
    fAccel = std::clamp(1.0f - 0.001f * (600.0f - fTargetSpeed + s), 0.0f, 1.0f);

    const float px = car.Slit.fPX;
    const float d1 = px - fPX[0];
    const float d2 = fPX[0] - fPX[1];
    fPX[2] = fPX[1];
    fPX[1] = fPX[0];
    fPX[0] = px;
    const float P = px + 24.0f * d1 + 0.08f * (60.0f * d1 - 60.0f * d2);

    const float k = car.fV * 0.0036f - 30.0f;
    float L = k * 177.77779f;
    if (k * 0.1777778f > 150.0f)
        L = 150000.0f;
    else if (k * 0.1777778f < 10.0f)
        L = 10000.0f;
    const CAngle phi = car.Slit.GetApproxPhi_Sporadically(L, 5000.0f);

    const float full = 12.0f * 0.0174533f * 10430.378f;
    const float e = fTargetPX - P;
    const float c1 =
        (e > 0.0f ? 1.0f : (e < 0.0f ? -1.0f : 0.0f)) * AreaSin(std::fabs(e), 4000.0f, 300.0f) * full;
    const float c2 = (1.0f - AreaSin(P - car.Slit.fPXLeft, 2000.0f, 0.0f)) * full;
    const float c3 = (1.0f - AreaSin(car.Slit.fPXRight - P, 2000.0f, 0.0f)) * full;
    const CAngle h = phi - CAngle::FromUnits(int32_t(c1)) - CAngle::FromUnits(int32_t(c2)) +
                     CAngle::FromUnits(int32_t(c3));
    const float dev =
        float((car.aHeading + CAngle::FromUnits(0x8000) - h).Units()) * geo::CAngle::ANG2DEG * 0.05f;
    fHandle = std::clamp(-dev, -1.0f, 1.0f);
}

} // namespace Vorq
