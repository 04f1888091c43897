#include "main/race/geo/CAngle.h"

#include <cmath>

namespace geo {

const CAngle CAngle::aZERO{0};
const CAngle CAngle::aPIFHALF{16384};
const CAngle CAngle::aPIF{32767};
const CAngle CAngle::aPIF2{32767};

CAngle CAngle::FromRad(float rad) {
    return FromUnitsF(rad * RAD2ANG);
}

CAngle CAngle::FromUnitsF(float units) {
    // Out-of-range or NaN input must not reach the integer conversion.
    if (!(units > -2147483520.0f)) {
        units = (units != units) ? 0.0f : -2147483520.0f;
    } else if (units > 2147483520.0f) {
        units = 2147483520.0f;
    }
    const int32_t truncated = static_cast<int32_t>(units);
    return FromUnits(truncated);
}

} // namespace geo
