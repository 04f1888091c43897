#include "main/race/course/CPaceMaker.h"

#include "main/race/sys/VorqMessage.h"

#include <algorithm>

namespace Vorq {

void CPaceMaker::Init(int power, int handling) {
    *this = CPaceMaker{};
    if (power + handling > 20) {
        const float p = std::clamp((power - 10) / 13.0f, 0.0f, 1.0f);
        const float h = std::clamp((handling - 10) / 13.0f, 0.0f, 1.0f);
        fRate22Pow = p;
        fRate22Handle = h;
        fRate600ps = 1.0f - p - h;
        return;
    }
    const float P = std::clamp(power * 0.1f, 0.0f, 1.0f);
    const float H = std::clamp(handling * 0.1f, 0.0f, 1.0f);
    if (P <= H) {
        fRate600ps = H;
        fRateNorm = 1.0f - P;
        fRate10Pow = P - H;
    } else {
        fRate600ps = P;
        fRateNorm = 1.0f - H;
        fRate10Handle = H - P;
    }
}

void CPaceMaker::Init(float level, float balance) {
    *this = CPaceMaker{};
    fRate22Pow = (1.0f - balance) * level * 0.5f;
    fRate22Handle = (1.0f + balance) * level * 0.5f;
    fRateNorm = 1.0f - level;
}

void CPaceMaker::PrintParameter() const {
    MesPrint("(norm)%f (10handle)%f (10pow)%f (600ps)%f (22handle)%f (22pow)%f\n", fRateNorm, fRate10Handle,
             fRate10Pow, fRate600ps, fRate22Handle, fRate22Pow);
}

} // namespace Vorq
