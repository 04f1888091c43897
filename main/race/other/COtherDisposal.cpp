#include "main/race/other/COtherDisposal.h"

namespace Vorq {

void COtherDisposal::Init(const SOtherDisposalConfig& config, int seed, CAreaProcessorBase& processor,
                          int lxNum, int selfPlayerNo) {
    COtherSeeker::Init(config, seed, processor, lxNum, selfPlayerNo);
    fSpeed = config.fSpeed;
}

void COtherDisposal::SetFirst(SAreaProcessorInfo& info, float areaStart, float distanceInArea) {
    COtherSeeker::SetFirst(info, areaStart, distanceInArea, FIRST_AHEAD);
}

float COtherDisposal::GetShiftDistSub_GetPaceV(float odometer, const CPaceMaker& pace,
                                               float paceScale) const {
    const CAreaProcessorKeep keep(pAreaProc);
    SAreaProcessorInfo copy = Cursor;
    float start = fCursorStart;
    if (copy.pArea == nullptr || pAreaProc == nullptr || odometer >= start + copy.pArea->fLength)
        return -1.0f;
    while (odometer <= start) {
        if (pAreaProc->GetAreaPrev(copy) == nullptr)
            return -1.0f;
        pAreaProc->MoveToPrev(copy);
        if (copy.pArea == nullptr)
            return -1.0f;
        start -= copy.pArea->fLength;
    }
    const SSpeedCell cell = copy.pArea->GetSpeedCell(odometer - start);
    // The cell's eight values are its distance, one more value and six reference speeds;
    // the pace maker's first weight takes the last speed.
    const float* v = cell.fSpeed;
    return paceScale * (pace.fRate22Pow * v[5] + pace.fRate22Handle * v[4] + pace.fRate600ps * v[3] +
                        pace.fRate10Pow * v[2] + pace.fRate10Handle * v[1] + pace.fRateNorm * v[0]);
}

float COtherDisposal::GetShiftDistSub_GetT(float from, float to, const CPaceMaker& pace,
                                           float paceScale) const {
    const float span = to - from;
    // A stretch beyond any course is not integrated.
    if (!(span > -1.0e9f && span < 1.0e9f))
        return -1.0f;
    const int n = static_cast<int>(span) / 40000 + 1;
    if (n <= 0)
        return -1.0f;
    const float step = span / static_cast<float>(n);
    float v = GetShiftDistSub_GetPaceV(from, pace, paceScale);
    if (v <= 0.0f)
        return -1.0f;
    float t = 0.0f;
    float p = from;
    for (int i = 0; i < n; ++i) {
        p += step;
        const float next = GetShiftDistSub_GetPaceV(p, pace, paceScale);
        if (next <= 0.0f)
            return -1.0f;
        t += 2.0f * step / (v + next);
        v = next;
    }
    return t;
}

float COtherDisposal::GetShiftDist(float start, float length, const CPaceMaker& pace, float paceScale) const {
    float from = start;
    float to = start + length;
    float total = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float t = GetShiftDistSub_GetT(from, to, pace, paceScale);
        if (t <= 0.0f)
            return -1.0f;
        const float shift = t * fSpeed;
        total += shift;
        from = to;
        to = to + shift;
    }
    return total;
}

SOtherDisposalInfo COtherDisposal::GetDisposalInfo(float leaderOdo, const CPaceMaker& pace, float paceScale) {
    const float shift = GetShiftDist(leaderOdo, PLACE_AHEAD, pace, paceScale);
    return Seek(leaderOdo, PLACE_AHEAD, shift);
}

} // namespace Vorq
