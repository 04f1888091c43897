#include "main/race/other/COtherRandomTable.h"

#include <cmath>
#include <vector>

namespace Vorq {

uint32_t COtherRandomTable::Next() {
    nState = nState * 1664525u + 1013904223u;
    return nState;
}

float COtherRandomTable::Sub_GetRandomSqrt(int power) {
    const float u = Uniform(Next());
    float r = u;
    const float root = std::sqrt(u);
    for (int i = 0; i < power; ++i)
        r *= root;
    return r;
}

void COtherRandomTable::Init(const SOtherDisposalConfig& config, int seed) {
    if (pData)
        return;
    nNum = 0;
    nState = static_cast<uint32_t>(seed) & 0xFFu;
    Current = {0.0f, 0, ECarType_RC2, 0, 0.0f, 0.0f};
    if (!config.bRandom)
        return;

    const float spread = static_cast<float>(Next() >> 8) * 1.1920929e-07f - 1.0f;
    const int n = static_cast<int>((spread * 0.015f + 1.0f) * 450.0f);
    std::vector<SOtherRandomData> all;
    all.reserve(static_cast<size_t>(n));
    float pos = 0.001f;
    for (int k = 0; k < n; ++k) {
        pos = (Sub_GetRandomSqrt(0) + config.fRandomGap) + pos;
        const uint32_t a = Next();
        const uint32_t b = Next();
        const uint32_t c = Next();
        const ECarType type = config.GetType(Uniform(c));
        const uint32_t d = Next();
        const int lane = static_cast<int>(static_cast<float>(d >> 8) * 2.3818016e-07f);
        all.push_back({pos, lane, type, k, Uniform(b), Uniform(a)});
    }
    if (all.empty())
        return;
    const float scale = (1.0f / all.back().fPos) * CYCLE;
    for (SOtherRandomData& e : all)
        e.fPos *= scale;

    // A lane keeps an entry only 27 m or more behind the one before it.
    float last[4] = {};
    std::vector<SOtherRandomData> kept;
    for (const SOtherRandomData& e : all) {
        if (e.fPos - last[e.nLane] >= 27000.0f) {
            last[e.nLane] = e.fPos;
            kept.push_back(e);
        }
    }
    nNum = static_cast<int32_t>(kept.size());
    pData = std::make_unique<SOtherRandomData[]>(kept.size() + 1);
    for (size_t i = 0; i < kept.size(); ++i)
        pData[i] = kept[i];
    pData[kept.size()] = {CYCLE, 0, ECarType_KZH100G, 0, 0.0f, 0.0f};
}

SOtherRandomData* COtherRandomTable::GetData(float position, float areaStart, float density) {
    if (nNum == 0 || !pData)
        return nullptr;
    const float s = position > 0.0f ? position : 0.0f;
    const float m = std::fmod(s, CYCLE);
    int lo = 0;
    int hi = nNum - 1;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (m > pData[mid + 1].fPos)
            lo = mid + 1;
        else
            hi = mid;
    }
    const SOtherRandomData& e = pData[lo];
    if (density * 160000.0f < e.fR1)
        return nullptr;
    Current = e;
    Current.fPos = (s - m) + e.fPos - areaStart;
    return &Current;
}

void COtherRandomTable::End() {
    pData.reset();
    nNum = 0;
}

} // namespace Vorq
