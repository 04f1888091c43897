#include "main/race/curve/CTable.h"

#include <cmath>

namespace Vorq {

namespace {

struct Segment {
    int32_t i; // segment index, clamped to 0 .. n-1 where the caller needs a pair
    float f;
    float n;
};

// The segment index is bounded before the conversion so that no input reaches past the table.
Segment Locate(const STableData& t, float x) {
    const float inv = 1.0f / float(t.nDiv);
    const float n = 1.0f / inv;
    const float s = x * n;
    int32_t i = 0;
    if (s >= float(t.nDiv))
        i = t.nDiv;
    else if (s > 0.0f)
        i = static_cast<int32_t>(s);
    return {i, (x - float(i) * inv) * n, n};
}

bool Usable(const STableData& t) {
    return t.nDiv >= 1 && t.pValue != nullptr;
}

float Inner(const float* V, const Segment& s, int32_t n) {
    // rounding of x * n can land on n just below x = 1: use the last segment's end
    if (s.i >= n)
        return V[n];
    return V[s.i] * (1.0f - s.f) + V[s.i + 1] * s.f;
}

} // namespace

float CTable::Get(const STableData& t, float x) {
    if (!Usable(t))
        return 0.0f;
    const float* V = t.pValue;
    const int32_t n = t.nDiv;
    const Segment s = Locate(t, x);
    if (s.i <= 0)
        return V[0] + (V[1] - V[0]) * s.n * x;
    if (s.i >= n)
        return V[n] + (V[n] - V[n - 1]) * s.n * (x - 1.0f);
    return Inner(V, s, n);
}

float CTable::GetCut(const STableData& t, float x) {
    if (!Usable(t))
        return 0.0f;
    const float* V = t.pValue;
    const int32_t n = t.nDiv;
    if (x <= 0.0f)
        return V[0];
    if (x >= 1.0f)
        return V[n];
    if (x != x)
        return V[0];
    return Inner(V, Locate(t, x), n);
}

} // namespace Vorq
