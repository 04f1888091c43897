#include "main/race/band/CAntiStall.h"

#include <cmath>

namespace Vorq {

geo::CVector2 CAntiStall::GetForce(geo::CAngle a, float rate, float scale, float speed) const {
    if (pParam == nullptr)
        return {};
    const SParam& p = *pParam;
    const float r = rate < 0.0f ? 0.0f : (rate > 1.0f ? 1.0f : rate);
    const float hi = p.fHighSpeed0 + (p.fHighSpeed1 - p.fHighSpeed0) * r;
    const float lo = p.fLowSpeed0 + (p.fLowSpeed1 - p.fLowSpeed0) * r;
    const float f = (hi - speed) / (hi - lo);
    float force;
    if (f > 1.0f)
        force = p.fForceMax;
    else if (f < 0.0f)
        force = 0.0f;
    else
        force = p.fForceMax * f;

    const float limit = std::sin(geo::CAngle::FromRad(p.fAngleMax).Rad());
    float s = std::sin(a.Rad());
    if (s > limit)
        s = limit;
    else if (s < -limit)
        s = -limit;
    return {-std::fabs(s * force * scale * std::cos(a.Rad())), 0.0f};
}

} // namespace Vorq
