#include "main/race/other/SOtherDisposalConfig.h"

#include "main/race/sys/VorqMessage.h"

namespace Vorq {

namespace {

constexpr float kQuarter[4] = {0.25f, 0.25f, 0.25f, 0.25f};

constexpr SOtherDisposalConfig Config(bool random, float d1, float d2, float d3, float d4, float c0, float c1,
                                      float spare, float speed, float threshold, float gap, bool far) {
    return {random,
            {d1, d2, d3, d4},
            {kQuarter[0], kQuarter[1], kQuarter[2], kQuarter[3]},
            c0,
            c1,
            spare,
            speed,
            threshold,
            gap,
            far};
}

} // namespace

// Densities are cars per mm, curvatures 1/mm.
const SOtherDisposalConfig OtherDisposalConfigAry[8] = {
    Config(true, 0, 2e-6f, 4.1666667e-6f, 4.1666667e-6f, 6.6666666e-6f, 11.111111e-6f, 1, 20833.332f, 1.0f,
           0.95f, false),
    Config(true, 0, 2e-6f, 3.5714286e-6f, 4e-6f, 2.8571428e-6f, 5.5555556e-6f, 0, 27777.777f, 1.0f, 0.84f,
           true),
    Config(true, 0, 2e-6f, 3.5714286e-6f, 4e-6f, 3.0303031e-6f, 5.5555556e-6f, 0, 27777.777f, 1.0f, 0.85f,
           false),
    Config(false, 0, 1.25e-6f, 4.1666667e-6f, 4.1666667e-6f, 2.8571428e-6f, 10e-6f, 0.25f, 33333.332f, 0.67f,
           0.84f, false),
    Config(false, 0, 1.25e-6f, 4.1666667e-6f, 4.1666667e-6f, 2.8571428e-6f, 10e-6f, 0.25f, 33333.332f, 1.0f,
           0.83f, false),
    Config(false, 0, 1.25e-6f, 4.1666667e-6f, 4.1666667e-6f, 2.8571428e-6f, 10e-6f, 0.25f, 16666.666f, 1.0f,
           0.82f, false),
    Config(false, 0, 1.25e-6f, 4.1666667e-6f, 4.1666667e-6f, 2.8571428e-6f, 10e-6f, 0, 33333.332f, 0.0f,
           0.01f, false),
    Config(true, 0, 2.857143e-6f, 5e-6f, 5.5555556e-6f, 4e-6f, 10e-6f, 1, 27777.777f, 1.0f, 0.001f, false),
};

const SOtherDisposalConfig OtherDisposalConfig_Default =
    Config(false, 0, 1.25e-6f, 4.1666667e-6f, 4.1666667e-6f, 2.8571428e-6f, 10e-6f, 0.25f, 27777.777f, 1.0f,
           0.0f, false);

ECarType SOtherDisposalConfig::GetType(float r) const {
    if (r < fTypeShare[0])
        return ECarType_RC2;
    if (r < fTypeShare[0] + fTypeShare[1])
        return ECarType_NZE121;
    if (r < fTypeShare[0] + fTypeShare[1] + fTypeShare[2])
        return ECarType_KZH100G;
    return ECarType_TRUCK;
}

void SOtherDisposalInfo::Print() const {
    MesPrint("area:%s, az=%f, sigma=%f, lane=%d, type=%d, sw=%d\n", pArea != nullptr ? pArea->pName : "NULL",
             fAZ, fSigma, nLane, int(eType), nSw);
}

} // namespace Vorq
