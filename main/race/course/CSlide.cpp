#include "main/race/course/CSlide.h"

#include "main/race/curve/Curve.h"
#include "main/race/sys/VorqMessage.h"

#include <cmath>

namespace Vorq {

void CSlide::Drive(geo::CAngle slip) {
    if (pSlideData == nullptr) {
        ErrPrint("CSlide::Drive: no slide data\n");
        fSlide = fSlideA = fSlideB = fSlideC = fSlideLast = 0.0f;
        return;
    }
    const SSlideData& d = *pSlideData;
    const float deg = std::fabs(float(slip.Units()) * geo::CAngle::ANG2DEG);
    float r = Smooth(deg, d.fAngleMin + 4.0f, d.fAngleMax - 12.0f, d.fAngleMax, d.fAngleMin);
    if (slip.Units() < 0)
        r = -r;
    fSlide = r;
    fSlideA = r * d.fGainA;
    fSlideB = r * d.fGainB;
    fSlideC = 0.0f;
    fSlideLast = r;
}

} // namespace Vorq
