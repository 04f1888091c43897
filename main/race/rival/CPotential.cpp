#include "main/race/rival/CPotential.h"

#include "main/race/curve/Curve.h"
#include "main/race/other/COtherGen.h"
#include "main/race/sys/VorqMessage.h"

#include <cmath>

namespace Vorq {

namespace {

constexpr float kFar = 3.4028235e+38f;

// Traffic records by type 38..41, for kind false and kind true.
constexpr SPotentialData kTraffic[2][4] = {
    {{0.85f, 1900.0f, 1.1f, 2.4f, 2000.0f, -15000.0f},
     {0.85f, 2000.0f, 1.1f, 2.5f, 2000.0f, -16000.0f},
     {0.9f, 2100.0f, 1.1f, 2.6f, 2000.0f, -18000.0f},
     {1.0f, 2300.0f, 1.3f, 2.8f, 2000.0f, -20000.0f}},
    {{1.0f, 2200.0f, 1.1f, 2.4f, 2000.0f, -15000.0f},
     {1.0f, 2300.0f, 1.1f, 2.5f, 2000.0f, -16000.0f},
     {1.0f, 2400.0f, 1.1f, 2.6f, 2000.0f, -18000.0f},
     {1.0f, 2500.0f, 1.3f, 2.8f, 2000.0f, -20000.0f}},
};

float Clamp(float v, float lo, float hi) {
    if (v > hi)
        return hi;
    return v > lo ? v : lo;
}

int Trunc(float f) {
    if (!(f > -1.0e6f))
        return f != f ? 0 : -1000000;
    return f < 1.0e6f ? static_cast<int>(f) : 1000000;
}

// Steps 3 and 4 of a hump: its height factor, or 0 when the car does not matter now.
float HumpGrad(const SPotentialData& r, float n, float t, float strength) {
    if (t > r.fFarTime && (n > r.fAheadLimit || n < r.fBehindLimit))
        return 0.0f;
    float f = Clamp((r.fFarTime - t) / (r.fFarTime - r.fNearTime), 0.0f, 1.0f);
    if (t < 0.0f)
        f = 0.0f;
    const float g = (r.fBehindLimit < n && n < r.fAheadLimit) ? 1.0f : 0.0f;
    return (f > g ? f : g) * strength;
}

} // namespace

const SPotentialData Potential_Capital = {1.0f, 2100.0f, 1.0f, 2.3f, 2000.0f, -7000.0f};

SPotentialData SPotentialData::Bridge(const SPotentialData& o, float t) const {
    return {
        fStrength + (o.fStrength - fStrength) * t,       fHalfWidth + (o.fHalfWidth - fHalfWidth) * t,
        fNearTime + (o.fNearTime - fNearTime) * t,       fFarTime + (o.fFarTime - fFarTime) * t,
        fAheadLimit + (o.fAheadLimit - fAheadLimit) * t, fBehindLimit + (o.fBehindLimit - fBehindLimit) * t};
}

const SPotentialData* ReferPotentialData(const ECarType& type, bool kind) {
    if (type >= ECarType_RC2 && type <= ECarType_TRUCK)
        return &kTraffic[kind ? 1 : 0][type - ECarType_RC2];
    return &Potential_Capital;
}

float CPotentialData::GetPotential(float d) const {
    const float hw = pData->fHalfWidth;
    if (-hw < d && d < hw)
        return (hw - std::fabs(d)) * fStrength;
    return 0.0f;
}

float CPotentialData::GetGrad(float n, float t) const {
    return HumpGrad(*pData, n, t, pData->fStrength);
}

void CPotential::Prep(const SPotentialInfo& owner) {
    for (float& c : fChart)
        c = 0.0f;
    Owner = owner;
}

void CPotential::AddChartLaneSide(float left, float right) {
    const float l = left - Owner.fPX;
    const float r = right - Owner.fPX;
    for (int i = 0; i < CELLS; ++i) {
        const float o = Offset(i);
        fChart[i] += (l - o > 0.0f ? l - o : 0.0f) + (o - r > 0.0f ? o - r : 0.0f);
    }
}

void CPotential::AddChartLaneSide(const SPathInfo& path) {
    if (path.pArea == nullptr)
        return;
    const SLaneData lane = path.pArea->GetLaneData(path.fAZ);
    AddChartLaneSide(lane.fLanePX[0], lane.fLanePX[3]);
}

void CPotential::AddChartLaneOn(const SPathInfo& path, float weight) {
    if (path.pArea == nullptr)
        return;
    const SLaneData lane = path.pArea->GetLaneData(path.fAZ);
    float q[4];
    for (int k = 0; k < 4; ++k)
        q[k] = lane.fLanePX[k] - Owner.fPX;
    const float m0 = (q[0] + q[1]) / 2.0f;
    const float m1 = (q[1] + q[2]) / 2.0f;
    const float m2 = (q[2] + q[3]) / 2.0f;
    for (int i = 0; i < CELLS; ++i) {
        const float o = Offset(i);
        const int k = o < m0 ? 0 : (o < m1 ? 1 : (o < m2 ? 2 : 3));
        fChart[i] += std::fabs(o - q[k]) * weight;
    }
}

void CPotential::AddChart_Tracking(float lateral, float weight) {
    const float t = lateral - Owner.fPX;
    for (int i = 0; i < CELLS; ++i)
        fChart[i] += Parabolic(std::fabs(Offset(i) - t), 1000.0f, 0.0f) * weight * 500.0f;
}

void CPotential::AddChart_Tracking(const SPotentialInfo& car, float weight) {
    AddChart_Tracking(car.fPX, weight);
}

void CPotential::AddChart_Avoid(const SPotentialInfo& car, bool kind) {
    const float d = Owner.fOdo;
    const float v = Owner.fOdoSpeed;
    const float t = car.fOdoSpeed == v ? kFar : (car.fOdo - d) / (v - car.fOdoSpeed);
    const SPotentialData& r = *ReferPotentialData(car.eCarType, kind);
    const float s = HumpGrad(r, d - car.fOdo, t, r.fStrength);
    if (!(s > 0.005f))
        return;
    for (int i = 0; i < CELLS; ++i) {
        const float x = std::fabs(Offset(i) + Owner.fPX - car.fPX);
        if (x < r.fHalfWidth)
            fChart[i] += (r.fHalfWidth - x) * s;
    }
}

void CPotential::AddChartOtherGen(const COtherGen& traffic, bool kind) {
    for (int i = 0; i < COtherGen::SLOT_NUM; ++i)
        if (traffic.abAlive[i])
            AddChart_Avoid(traffic.aCar[i].GetPotentialInfo(), kind);
}

int CPotential::CellOf(float lateral) const {
    return Trunc((lateral - Owner.fPX) * 0.0050000004f) + OWN;
}

float CPotential::GetChartPeak(float lateral) const {
    int k = CellOf(lateral);
    k = k > 80 ? 80 : (k < 0 ? 0 : k);
    float peak = -kFar;
    if (k < OWN) {
        for (int i = k; i < OWN; ++i)
            peak = fChart[i] > peak ? fChart[i] : peak;
    } else if (k >= OWN + 2) {
        for (int i = OWN + 1; i < k; ++i)
            peak = fChart[i] > peak ? fChart[i] : peak;
    }
    return peak;
}

void CPotential::ValleyChart(float lateral) {
    int c = CellOf(lateral);
    if (c <= 1)
        c = 2;
    if (c > 78)
        c = 78;
    float old[CELLS];
    for (int i = 0; i < CELLS; ++i)
        old[i] = fChart[i];
    float m = -kFar;
    for (int i = c + 1; i < CELLS; ++i) {
        const float d = old[i] - old[i - 1];
        m = d > m ? d : m;
        if (m > 0.0f)
            fChart[i] = fChart[i - 1] + m;
    }
    m = -kFar;
    for (int i = c - 1; i >= 0; --i) {
        const float d = old[i] - old[i + 1];
        m = d > m ? d : m;
        if (m > 0.0f)
            fChart[i] = fChart[i + 1] + m;
    }
}

float CPotential::GetSteer() const {
    const float v = fChart[OWN];
    int left = 38, right = 42;
    float k = 0.005f / 2.0f;
    if (v > 1300.0f) {
        left = 34;
        right = 46;
        k = 0.005f / 6.0f;
    }
    const float gl = (v - fChart[left]) * k;
    const float gr = (fChart[right] - v) * k;
    float g;
    if (gl > 0.0f && gr < 0.0f)
        g = std::fabs(gr) >= std::fabs(gl) ? gr : gl;
    else
        g = (gl + gr) / 2.0f;
    return -Clamp(g, -1.0f, 1.0f);
}

void CPotential::DispChart(int x, int y) const {
    char row[64];
    for (int j = 1; j <= 6; ++j) {
        const float level = 500.0f * float(j);
        for (int i = 9; i <= 71; ++i) {
            const float v = fChart[i];
            row[i - 9] = v > level + 333.0f ? 'O' : (v > level + 166.5f ? 'o' : (v > level ? '_' : ' '));
        }
        row[63] = '\0';
        MesFont(x, y + 6 - j, "%s", row);
    }
    MesFont(x + 30, y + 6, "^^^");
}

} // namespace Vorq
