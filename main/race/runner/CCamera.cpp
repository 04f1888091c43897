#include "main/race/runner/CCamera.h"

namespace Vorq {

CCamera MakeRunnerCamera(const geo::CVector3& roadPoint, geo::CAngle heading) {
    constexpr float kEyeHeight = 1000.0f;
    constexpr float kLookAhead = 1000.0f;
    constexpr float kToEngine = 0.01f;
    geo::CMatrix turn;
    turn.Set(heading, 1, {});
    const geo::CVector3 eye = roadPoint + geo::CVector3(0.0f, kEyeHeight, 0.0f);
    const geo::CVector3 at = eye + turn.GetMul(geo::CVector3(0.0f, 0.0f, kLookAhead));
    CCamera cam;
    cam.mPose.LookAt(eye * kToEngine, at * kToEngine, {0.0f, 1.0f, 0.0f});
    cam.aFov = geo::CAngle::FromDeg(65.0f);
    return cam;
}

} // namespace Vorq
