#include "main/race/control/CReactive.h"

#include <algorithm>
#include <cmath>

namespace Vorq {

void CReactive::Init() {
    nCnt = 0;
    bEnable = false;
    nLastEnable = 0;
    nLastDisable = -50;
    fReflectPrev = 0.0f;
    Out = {};
}

void CReactive::Drive(const SReactiveParam& in) {
    ++nCnt;
    const int32_t n = static_cast<int32_t>(nCnt);
    if (bEnable)
        nLastEnable = n;
    else
        nLastDisable = n;
    if ((nCnt & 1u) == 0) {
        fReflectPrev = in.fReflect;
        return;
    }
    float k = std::fabs(fReflectPrev) > std::fabs(in.fReflect) ? fReflectPrev : in.fReflect;
    float r;
    if (bEnable) {
        r = std::min(float(n - nLastDisable) * 0.01f, 1.0f);
        if (r < 0.0f) {
            r = 0.0f;
            k = 0.0f;
        }
    } else {
        const float t = float(n - nLastEnable) * 0.01f;
        r = t <= 1.0f ? (t >= 0.0f ? 1.0f - t : 1.0f) : 0.0f;
    }
    k *= r;
    Out.fCenterOffset = std::clamp(r * in.fCenterOffset, -1.0f, 1.0f);
    Out.fSpring = std::clamp((in.fSpring - 0.3f) * r + 0.3f, 0.0f, 1.0f);
    Out.fViscosity = std::clamp((in.fViscosity - 0.5f) * r + 0.5f, 0.0f, 1.0f);
    Out.fReflect = std::clamp(k, -1.0f, 1.0f);
    fReflectPrev = in.fReflect;
}

} // namespace Vorq
