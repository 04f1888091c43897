#pragma once

#include "main/race/control/SConfigPlay.h"
#include "main/race/course/CAreaProcessor.h"
#include "main/race/pace/SPotentialInfo.h"

namespace Vorq {

class COtherGen;

// The size and timing of the hump a car raises in other cars' steering charts.
struct SPotentialData {
    float fStrength;
    float fHalfWidth;   // mm
    float fNearTime;    // s
    float fFarTime;     // s
    float fAheadLimit;  // mm
    float fBehindLimit; // mm

    SPotentialData Bridge(const SPotentialData& other, float t) const;
};

extern const SPotentialData Potential_Capital;

// The record for a car type: traffic types have their own, wider with kind true.
const SPotentialData* ReferPotentialData(const ECarType& type, bool kind);

class CPotentialData {
public:
    explicit CPotentialData(const SPotentialData* data = nullptr, float strength = 1.0f)
        : pData(data), fStrength(strength) {}
    float GetPotential(float lateralDistance) const;
    // The hump's height factor for a car n mm behind the owner, reached in t seconds.
    float GetGrad(float n, float t) const;

    const SPotentialData* pData;
    float fStrength;
};

// A steering chart across the road, centred on its owner: walls, valleys and humps are added
// each frame and the owner steers down the slope at its own cell.
class CPotential {
public:
    static constexpr int CELLS = 81;
    static constexpr int OWN = 40;
    static constexpr float CELL_WIDTH = 200.0f;

    void Prep(const SPotentialInfo& owner);
    void AddChartLaneSide(float left, float right);
    void AddChartLaneSide(const SPathInfo& path);
    void AddChartLaneOn(const SPathInfo& path, float weight);
    void AddChart_Tracking(float lateral, float weight);
    void AddChart_Tracking(const SPotentialInfo& car, float weight);
    void AddChart_Avoid(const SPotentialInfo& car, bool kind);
    void AddChartOtherGen(const COtherGen& traffic, bool kind);
    float GetChartPeak(float lateral) const;
    void ValleyChart(float lateral);
    float GetSteer() const;
    void DispChart(int x, int y) const;

    // Offset of cell i from the owner, mm.
    static float Offset(int i) { return float(i) * CELL_WIDTH - 8000.0f; }
    // The cell of a lateral position, before any limit.
    int CellOf(float lateral) const;

    float fChart[CELLS] = {};
    SPotentialInfo Owner;
};

} // namespace Vorq
