#include "main/race/car/CLogger.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace Vorq {

void CWallLogger::Drive(const SHitPushBack& wall) {
    if (wall.bHit && !wall.bHitPrev) {
        ++nCount;
        fTotal += wall.fDSpeed;
    }
}

int CWallLogger::GetPlayStyle() const {
    if (fTotal > 300000.0f || nCount >= 31)
        return 1;
    if (fTotal >= 20000.0f || nCount >= 7)
        return 0;
    return -1;
}

void CHitLogger::Drive(const SHitPushBack& car, const geo::CVector3& v, const geo::CVector3& side, float) {
    ++nFrame;
    const float speed = v.Length();
    if (car.bHit && car.nKind <= 3 && car.nKind <= nKind && speed > 10000.0f) {
        const float c = (v * (1.0f / speed)).Dot(car.vDSpeed);
        const geo::CVector3 d = car.fDSpeed > 0.01f ? car.vDSpeed * (1.0f / car.fDSpeed) : geo::CVector3();
        const float w = std::fabs(d.Dot(side)) * 0.8f + 0.2f;
        nFrameHit = nFrame;
        nKind = car.nKind;
        fStrength += std::max(0.0f, -c) * w;
    }
    if (nFrame - nFrameHit == 10) {
        fTotal += std::clamp(fStrength, 0.0f, 2500.0f);
        fStrength = 0.0f;
        nKind = 32767;
    }
}

int CHitLogger::GetPlayStyle() const {
    if (fTotal < 3500.0f)
        return -1;
    if (fTotal < 7500.0f)
        return 0;
    return 1;
}

namespace {

void AddBytes(const void* data, size_t n, unsigned* sum) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i)
        *sum += p[i];
}

} // namespace

unsigned Sum_fwrite(const void* data, unsigned size, unsigned count, FILE* file, unsigned* sum) {
    AddBytes(data, size_t(size) * count, sum);
    return unsigned(std::fwrite(data, size, count, file));
}

unsigned Sum_fread(void* data, unsigned size, unsigned count, FILE* file, unsigned* sum) {
    const size_t got = std::fread(data, size, count, file);
    AddBytes(data, size_t(size) * count, sum);
    return unsigned(got);
}

} // namespace Vorq
