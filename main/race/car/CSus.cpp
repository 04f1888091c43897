#include "main/race/car/CSus.h"

#include <algorithm>

namespace Vorq {

namespace {

// clang-format off
#define NORMAL_BUMP 0, 200.908f, 289.295f, 342.529f, 384.78f, 423.601f, 461.35f, 498.764f, 536.073f, 573.35f, \
    610.617f, 647.88f, 685.142f, 722.404f, 759.666f, 796.928f, 834.19f, 871.452f, 908.714f, 945.976f, 983.237f, \
    1020.5f, 1057.76f, 1095.02f, 1132.29f, 1169.55f, 1206.81f, 1244.07f, 1281.33f, 1318.59f, 1355.86f, 1393.12f, \
    1430.38f
#define NORMAL_REBOUND 0, 688.42f, 938.813f, 1129.97f, 1291.58f, 1434.76f, 1565.09f, 1685.83f, 1799.06f, 1906.24f, \
    2008.39f, 2106.28f, 2200.51f, 2291.57f, 2379.81f, 2465.56f, 2549.07f, 2630.56f, 2710.22f, 2788.2f, 2864.64f, \
    2939.66f, 3013.37f, 3085.86f, 3157.21f, 3227.5f, 3296.79f, 3365.14f, 3432.61f, 3499.24f, 3565.09f, 3630.19f, \
    3694.58f
#define HARD_BUMP 0, 270.129f, 388.968f, 460.543f, 517.352f, 569.548f, 620.302f, 670.607f, 720.771f, 770.891f, \
    820.997f, 871.099f, 921.2f, 971.3f, 1021.4f, 1071.5f, 1121.6f, 1171.7f, 1221.8f, 1271.9f, 1322.0f, 1372.1f, \
    1422.2f, 1472.3f, 1522.4f, 1572.5f, 1622.6f, 1672.7f, 1722.8f, 1772.9f, 1823.0f, 1873.1f, 1923.2f
#define HARD_REBOUND 0, 897.102f, 1223.4f, 1472.5f, 1683.1f, 1869.68f, 2039.52f, 2196.85f, 2344.42f, 2484.08f, \
    2617.19f, 2744.76f, 2867.56f, 2986.21f, 3101.21f, 3212.95f, 3321.78f, 3427.97f, 3531.77f, 3633.39f, 3733.01f, \
    3830.77f, 3926.82f, 4021.28f, 4114.26f, 4205.85f, 4296.15f, 4385.22f, 4473.14f, 4559.98f, 4645.78f, 4730.62f, \
    4814.53f
// clang-format on

} // namespace

const SSusData normalSus = {{0.0f, 0.080006f, 247.478f, -120.0f, 120.0f},
                            {{NORMAL_BUMP}, 32, 3000.0f},
                            {{NORMAL_REBOUND}, 32, 3000.0f}};
const SSusData hardSus = {
    {0.0f, 0.16f, 175.0f, -90.0f, 120.0f}, {{HARD_BUMP}, 32, 3000.0f}, {{HARD_REBOUND}, 32, 3000.0f}};
const SSusData heavySus = {
    {0.0f, 0.16f, 175.0f, -70.0f, 120.0f}, {{HARD_BUMP}, 32, 3000.0f}, {{HARD_REBOUND}, 32, 3000.0f}};

float CDumper::GetTableForce(const SDumperData& d, float v) const {
    if (!(v >= 0.0f))
        return 0.0f;
    const int n = std::clamp(d.n, 1, 64);
    const float step = d.fRange / float(n);
    const float q = v / step;
    if (!(q < float(n)))
        return d.fForce[n];
    const int i = int(q);
    const float f = (v - float(i) * step) / step;
    return d.fForce[i] * (1.0f - f) + d.fForce[i + 1] * f;
}

float CDumper::GetForce(float v) const {
    if (v >= 0.0f)
        return -GetTableForce(*pRebound, v);
    return GetTableForce(*pBump, -v);
}

float CSpring::GetForce(float e) {
    const SSpringData& d = *pData;
    bBottomPrev = bBottom;
    bTopPrev = bTop;
    bBottom = bTop = false;
    if (e > d.fUpper) {
        bTop = true;
        return 0.0f;
    }
    float x;
    if (e >= d.fLower) {
        x = d.fL0 - e;
    } else {
        bBottom = true;
        x = d.fL0 - d.fLower;
    }
    return (d.fK2 * x + d.fK1) * x;
}

void CSus::Init(const SDumperData& bump, const SDumperData& rebound, const SSpringData& spring) {
    Dumper.pBump = &bump;
    Dumper.pRebound = &rebound;
    Spring.pData = &spring;
    Spring.bBottom = Spring.bBottomPrev = Spring.bTop = Spring.bTopPrev = false;
}

float CSus::GetForce(float e, float v) {
    if (e > Spring.pData->fUpper)
        return 0.0f;
    return std::max(0.0f, Spring.GetForce(e) + Dumper.GetForce(v));
}

} // namespace Vorq
