// Lookups of a run by time and odometer, and the smoothing of recorded collisions.
#include "main/race/trail/CSampler.h"

#include "main/race/course/CSlit.h"
#include "main/race/curve/Curve.h"
#include "main/race/sys/VorqMessage.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Vorq {

namespace {

// The integer part of a float that may lie far outside the int range.
int Trunc(float f) {
    if (!(f > -2.0e9f))
        return f != f ? 0 : -2000000000;
    if (f > 2.0e9f)
        return 2000000000;
    return static_cast<int>(f);
}

float Clamp01(float v) {
    if (v > 1.0f)
        return 1.0f;
    return v > 0.0f ? v : 0.0f;
}

geo::CVector2 PlanePos(const SSampleInfo070426& s) {
    return {s.fOdo, s.fPX};
}

} // namespace

void CSampler::IndexRule(int* index, float* rate, float f) const {
    if (!(f > 0.0f))
        f = 0.0f;
    int i = Trunc(f);
    float r = f - static_cast<float>(i);
    const int hi = nSampleNum - 2;
    const int lo = hi < 1 ? (hi < 0 ? 0 : hi) : 1;
    if (i < lo) {
        i = lo;
        r = 0.0f;
    }
    if (i > hi) {
        i = hi < 0 ? 0 : hi;
        r = 1.0f;
    }
    *index = i;
    *rate = r;
}

SSampleInfo070426 CSampler::GetSample(float inter) const {
    if (nSampleNum < 1 || !pSampleAry)
        return SSampleInfo070426{};
    if (nSampleNum < 2)
        return pSampleAry[0];
    const float t = inter > 0.0f ? inter : 0.0f;
    int i;
    float r;
    IndexRule(&i, &r, t / static_cast<float>(nInterval));
    return pSampleAry[i].Bridge(pSampleAry[i + 1], r);
}

void CSampler::CurRateFromInter(int* index, float* rate, float inter) const {
    IndexRule(index, rate, inter * (1.0f / static_cast<float>(nInterval)));
}

float CSampler::InterFromCurRate(int index, float rate) const {
    return static_cast<float>(nInterval) * (static_cast<float>(index) + rate);
}

float CSampler::SpeedOf(float inter, float SSampleInfo070426::*field) const {
    if (nSampleNum < 3 || !pSampleAry)
        return 0.0f;
    int i;
    float r;
    const float inv = 1.0f / static_cast<float>(nInterval);
    IndexRule(&i, &r, inter * inv);
    const float a = pSampleAry[i - 1].*field;
    const float b = pSampleAry[i].*field;
    const float c = pSampleAry[i + 1].*field;
    const float now = b + (c - b) * r;
    const float before = a + (b - a) * r;
    return (now - before) * inv * 60.0f;
}

float CSampler::GetdOdo(float inter) const {
    return SpeedOf(inter, &SSampleInfo070426::fOdo);
}

float CSampler::GetdPX(float inter) const {
    return SpeedOf(inter, &SSampleInfo070426::fPX);
}

float CSampler::InterFromOdo_Dual(const SSampleInfo070426* other, float w, float odo, float hint) const {
    if (nSampleNum < 3 || !pSampleAry)
        return 0.0f;
    const SSampleInfo070426* own = pSampleAry.get();
    const SSampleInfo070426* dual = other != nullptr ? other : own;
    const auto d = [&](int i) { return own[i].fOdo + (dual[i].fOdo - own[i].fOdo) * w; };
    const float interval = static_cast<float>(nInterval);
    int start = Trunc(hint * (1.0f / interval));
    start = std::clamp(start, 1, nSampleNum - 2);

    if (d(start) >= odo) {
        for (int i = start - 1; i >= 0; --i) {
            const float di = d(i);
            if (di < odo) {
                const float den = d(i + 1) - di;
                if (den == 0.0f)
                    return interval * static_cast<float>(i);
                return interval * (static_cast<float>(i) + (odo - di) / den);
            }
        }
        return 0.0f;
    }
    for (int i = start + 1; i < nSampleNum - 1; ++i) {
        const float di = d(i);
        if (di > odo) {
            const float dp = d(i - 1);
            const float den = di - dp;
            if (den == 0.0f)
                return interval * static_cast<float>(i - 1);
            return interval * (static_cast<float>(i - 1) + (odo - dp) / den);
        }
    }
    return 0.0f;
}

void CSampler::SmoothZoneCoordinate(int a, int m, int b) {
    if (!(a < m && m < b) || a < 0 || b > nSampleNum - 1)
        return;
    SSampleInfo070426* s = pSampleAry.get();
    const geo::CVector2 p0 = PlanePos(s[a]);
    const geo::CVector2 p3 = PlanePos(s[b]);
    const float l1 = GetPathLength(a, m);
    const float l2 = GetPathLength(m, b);
    const geo::CVector2 t0 = (PlanePos(s[a + 1]) - p0).GetNormalize() * (l1 * 0.5f);
    const geo::CVector2 t1 = (p3 - PlanePos(s[b - 1])).GetNormalize() * (l2 * 0.5f);

    const float p = static_cast<float>(m - a);
    const float q = static_cast<float>(b - m);
    const float D = (q - p) * (q - p);
    const float Q = p * q * (p + q);
    const float k = (std::sqrt(D * D + 4.0f * (p + q) * Q) - D) / (2.0f * Q);
    const float sp = 2.0f * p / (p * k + 1.0f);
    const float sq = 2.0f * q / (q * k + 1.0f);

    const geo::CVector2 c0 = p0 - t0, c1 = p0 + t0, c2 = p3 - t1, c3 = p3 + t1;
    const auto b0 = [](float u) { return (1.0f - u) * (1.0f - u) * 0.5f; };
    const auto b1 = [](float u) { return u - u * u + 0.5f; };
    const auto b2 = [](float u) { return u * u * 0.5f; };

    for (int i = a; i <= b; ++i) {
        geo::CVector2 pos;
        if (static_cast<float>(i) <= static_cast<float>(a) + sp) {
            const float j = static_cast<float>(i - a);
            const float u = j / p + (k - 1.0f / p) * j * (j + 1.0f) / (2.0f * sp);
            pos = c0 * b0(u) + c1 * b1(u) + c2 * b2(u);
        } else {
            const float r = static_cast<float>(b - i);
            const float u = 1.0f - r / q - (k - 1.0f / q) * r * (r + 1.0f) / (2.0f * sq);
            pos = c1 * b0(u) + c2 * b1(u) + c3 * b2(u);
        }
        s[i].fOdo = pos.x;
        s[i].fPX = pos.y;
    }
}

geo::CAngle CSampler::Sub_GetPseudoSlipAng(const geo::CVector2* positions, const geo::CAngle* headings,
                                           int first, int last, int i) const {
    const int d = 24 / nInterval;
    const int a = std::max(first, std::min(i, last - d));
    const int b = std::min(a + d, last);
    const geo::CVector2 delta = positions[b] - positions[a];
    geo::CAngle dir;
    if (delta.Length2() > 19290.127f)
        dir = geo::CAngle::FromRad(std::atan2(-delta.y, -delta.x));
    return dir - headings[a];
}

geo::CAngle CSampler::Sub_GetPseudoPhi(const geo::CVector2* positions, const geo::CAngle* headings, int first,
                                       int last, int i) const {
    return Sub_GetPseudoSlipAng(positions, headings, first, last, i) + headings[i];
}

float CSampler::Sub_GetPseudoPhiRate(int first, int last, int i) const {
    const int t = i - first;
    const float interval = static_cast<float>(nInterval);
    const float in = Clamp01(static_cast<float>(t) * interval / 18.0f);
    const float out = Clamp01(static_cast<float>(last - first - t) * interval / 18.0f);
    return std::min(in, out);
}

void CSampler::CorrectZonePhi(const geo::CVector2* positions, const geo::CAngle* headings, int first,
                              int last) {
    first = std::max(first, 0);
    last = std::min(last, nSampleNum - 1);
    for (int i = first; i <= last; ++i) {
        const geo::CAngle slip = Sub_GetPseudoSlipAng(positions, headings, first, last, i);
        const float w = Sub_GetPseudoPhiRate(first, last, i);
        pSampleAry[i].Rot.y =
            headings[i] + geo::CAngle::FromUnits(Trunc(w * static_cast<float>(slip.Units())));
    }
}

void CSampler::SmoothZones(const geo::CVector2* positions, const geo::CAngle* headings,
                           const SSmoothZone* zones, int zoneNum, bool traffic, const char* title) {
    const SSampleInfo070426* s = pSampleAry.get();
    const auto contact = [&](int i) {
        return s[i].fHit > 400.0f && (traffic ? s[i].nHitId > 3 : s[i].nHitId < 4);
    };
    const int gap = 20 / nInterval;
    std::vector<int> knots;
    std::vector<SSmoothZone> subs;
    for (int z = 0; z < zoneNum; ++z) {
        const int start = zones[z].nStart;
        const int end = zones[z].nEnd;
        MesPrint(title, z, start, end);
        knots.assign(1, start);
        subs.assign(1, SSmoothZone{start, start, start});
        int lastContact = -20000;
        bool open = false;
        const auto close = [&] {
            knots.push_back(lastContact);
            subs.back().nEnd = lastContact;
            open = false;
        };
        for (int i = start + 1; i <= end - 1; ++i) {
            if (contact(i)) {
                if (i - lastContact > gap) {
                    if (open)
                        close();
                    knots.push_back(i);
                    subs.push_back({i, i, i});
                } else {
                    open = true;
                }
                lastContact = i;
            }
            if (i == end - 1 && open)
                close();
        }
        knots.push_back(end);
        subs.push_back({end, end, end});

        for (size_t k = 1; k + 2 < knots.size(); ++k) {
            const int m = knots[k];
            if (s[m].fHit >= 3000.0f) {
                const int n = Trunc(UnivWedge(s[m].fHit, 3000.0f, 30000.0f, 2.0f, 16.0f));
                SmoothZoneCoordinate(std::max(m - n, knots[k - 1]), m, std::min(m + n, knots[k + 1]));
            }
        }
        for (size_t k = 1; k + 1 < subs.size(); ++k) {
            const SSmoothZone& sz = subs[k];
            const int w1 = Trunc(UnivWedge(s[sz.nStart].fHit, 3000.0f, 30000.0f, 1.0f, 11.0f));
            const int w2 = Trunc(UnivWedge(s[sz.nEnd].fHit, 3000.0f, 30000.0f, 1.0f, 11.0f));
            const int first = std::max((subs[k - 1].nEnd + sz.nStart) / 2, sz.nStart - w1);
            const int last = std::min((subs[k + 1].nStart + sz.nEnd) / 2, sz.nEnd + w2);
            if (first <= last)
                CorrectZonePhi(positions, headings, first, last);
        }
    }
}

void CSampler::SmoothCarHit(bool withTraffic) {
    const int n = nSampleNum;
    if (n < 100 || !pSampleAry || !pAreaPtAry || nAreaNum < 1)
        return;
    SSampleInfo070426* s = pSampleAry.get();
    const int firstArea = s[0].eArea;
    if (firstArea < EAreaId_NONE || firstArea > EAreaId_TERMINAL || pAreaAry[firstArea] == nullptr)
        return;

    CAreaProcessorStraight proc;
    proc.Init(pAreaPtAry.get());
    CSlit slit;
    slit.Init(proc);
    slit.SetFirst(pAreaAry[firstArea], s[0].fOdo, 0.0f, s[0].fPX);
    std::vector<geo::CVector2> positions(static_cast<size_t>(n));
    std::vector<geo::CAngle> headings(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        slit.Consist(s[i].fOdo, s[i].fPX);
        positions[static_cast<size_t>(i)] = slit.vPos;
        headings[static_cast<size_t>(i)] = s[i].Rot.y;
    }

    std::vector<SSmoothZone> wall;
    {
        const int span = 40 / nInterval;
        int zoneStart = 0;
        int prevBoundary = 0;
        for (int i = 0; i < n; ++i) {
            if (!(s[i].fWall > 4000.0f || i == n - 1))
                continue;
            if (i - prevBoundary > span) {
                wall.push_back({zoneStart, (zoneStart + i) / 2, i});
                MesPrint("[Wall] : %4d - %4d \n", zoneStart, i);
                zoneStart = i;
            }
            prevBoundary = i;
        }
    }

    std::vector<SSmoothZone> traffic;
    for (const SSmoothZone& w : wall) {
        int cut = w.nStart;
        for (int i = w.nStart; i <= w.nEnd; ++i) {
            if ((s[i].fHit > 3000.0f && s[i].nHitId > 3) || i == w.nEnd) {
                traffic.push_back({cut, (cut + i) / 2, i});
                MesPrint("[OtherHit] : %4d - %4d \n", cut, i);
                cut = i;
            }
        }
    }

    SmoothZones(positions.data(), headings.data(), traffic.data(), int(traffic.size()), false,
                "<OtherHit %d> (%d - %d)-----------\n");
    if (withTraffic) {
        for (int i = 0; i < n; ++i)
            headings[static_cast<size_t>(i)] = s[i].Rot.y;
        SmoothZones(positions.data(), headings.data(), wall.data(), int(wall.size()), true,
                    "<Ot-WallHit %d> (%d - %d)-----------\n");
    }
}

void CSampler::SmoothCoordinate() {
    for (int i = 0; i < nSampleNum; ++i) {
        const float hit = pSampleAry[i].fHit;
        if (!(hit >= 3000.0f))
            continue;
        const int n = Trunc(UnivWedge(hit, 3000.0f, 30000.0f, 2.0f, 16.0f));
        if (i - n < 0 || i + n >= nSampleNum)
            continue;
        // The zone reaches as far after the hit as before it, so it always ends inside the run.
        SmoothZoneCoordinate(i - n, i, i + n);
        i += n;
    }
}

} // namespace Vorq
