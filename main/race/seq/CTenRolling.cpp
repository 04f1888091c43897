#include "main/race/seq/CTenRolling.h"

#include "main/race/course/CAreaProcessor.h"
#include "main/race/course/StageData.h"
#include "main/race/sys/VorqMessage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Vorq {

namespace {

constexpr float kJustBelow60 = 59.999996f;
constexpr float kProfileReach = 2500000.0f;

const STFWarp TFWarp_NONE = {0.0f, 3.4028235e38f, 3.4028235e38f};
const STFWarp TFWarp_Kessun = {815000.0f, 33200000.0f, 36500000.0f};
const STFWarp TFWarp_K1 = {1630986.75f, 37400000.0f, 40500000.0f};

float LoopPos(const CSlit& slit) {
    if (slit.pAreaProc == nullptr || slit.GetArea() == nullptr)
        return 0.0f;
    return slit.pAreaProc->GetLZ({slit.GetArea(), slit.fOdo - slit.fSigmaAZMax});
}

} // namespace

void CInterim::Init(const CSlit& slit, const CPaceMaker& pmA, const CPaceMaker& pmB) {
    List.clear();
    if (slit.pAreaProc == nullptr || slit.GetArea() == nullptr)
        return;
    const CAreaProcessorKeep keep(slit.pAreaProc);
    SAreaProcessorInfo info = slit.AreaInfo;
    float areaStart = slit.fSigmaAZMax;
    const float end = slit.fOdo + kProfileReach;
    int cell = info.pArea->GetSpeedCellCur(slit.fOdo - areaStart);
    // a course whose cells never reach the end still stops: at most a few thousand cells
    for (int guard = 0; guard < 100000; ++guard) {
        const SAreaData* a = info.pArea;
        if (a == nullptr || a->pSpeed == nullptr)
            break;
        if (cell >= a->nSpeed) {
            if (slit.pAreaProc->ReferAreaNext(info) == nullptr)
                break;
            areaStart += a->fLength;
            slit.pAreaProc->MoveToNext(info);
            cell = 0;
            continue;
        }
        const SSpeedCell& c = a->pSpeed[cell];
        const float odo = areaStart + c.fAZ;
        float v = std::min(pmA.Blend(c.fSpeed), pmB.Blend(c.fSpeed)) - 9722.222f;
        if (v <= 5555.5557f)
            v = 5555.5557f;
        List.push_back({odo, v, 0.0f});
        if (odo >= end)
            break;
        ++cell;
    }
    for (size_t i = 1; i < List.size(); ++i) {
        const float d = List[i].fOdo - List[i - 1].fOdo;
        List[i].fT = List[i - 1].fT + 2.0f * d / (List[i].fV + List[i - 1].fV);
    }
}

int CInterim::GetCurFromOdo(float odo) const {
    const int n = int(List.size());
    for (int i = 0; i + 1 < n; ++i)
        if (List[size_t(i) + 1].fOdo > odo)
            return i;
    return std::max(n - 2, 0);
}

int CInterim::GetCurFromT(float t) const {
    const int n = int(List.size());
    for (int i = 0; i + 1 < n; ++i)
        if (List[size_t(i) + 1].fT > t)
            return i;
    return std::max(n - 2, 0);
}

float CInterim::Accel(int i) const {
    if (size_t(i) + 1 >= List.size())
        return 0.0f;
    const SInterimData& p0 = List[size_t(i)];
    const SInterimData& p1 = List[size_t(i) + 1];
    const float dt = p1.fT - p0.fT;
    return dt != 0.0f ? (p1.fV - p0.fV) / dt : 0.0f;
}

float CInterim::Cur_dT2Odo(int i, float dt) const {
    if (List.empty())
        return 0.0f;
    const SInterimData& p0 = List[size_t(i)];
    return p0.fOdo + p0.fV * dt + 0.5f * Accel(i) * dt * dt;
}

float CInterim::Cur_dT2Speed(int i, float dt) const {
    if (List.empty())
        return 0.0f;
    return List[size_t(i)].fV + Accel(i) * dt;
}

float CInterim::Cur_dOdo2Speed(int i, float d) const {
    if (List.size() < 2)
        return List.empty() ? 0.0f : List[0].fV;
    const SInterimData& p0 = List[size_t(i)];
    const SInterimData& p1 = List[size_t(i) + 1];
    const float len = p1.fOdo - p0.fOdo;
    const float sq = p0.fV * p0.fV + (len != 0.0f ? (p1.fV * p1.fV - p0.fV * p0.fV) * d / len : 0.0f);
    return std::sqrt(std::max(sq, 0.0f));
}

float CInterim::Cur_dOdo2T(int i, float d) const {
    if (List.size() < 2)
        return 0.0f;
    const SInterimData& p0 = List[size_t(i)];
    const SInterimData& p1 = List[size_t(i) + 1];
    const float dV = p1.fV - p0.fV;
    if (std::fabs(dV) < 27.777777f)
        return p0.fT + d / p0.fV;
    const float dT = p1.fT - p0.fT;
    const float root = std::sqrt(std::max(p0.fV * p0.fV * dT * dT + 2.0f * dV * d * dT, 0.0f));
    return p0.fT + (root - p0.fV * dT) / dV;
}

float CInterim::T2Odo(float t) const {
    if (List.empty())
        return 0.0f;
    const int i = GetCurFromT(t);
    return Cur_dT2Odo(i, t - List[size_t(i)].fT);
}

float CInterim::T2Speed(float t) const {
    if (List.empty())
        return 0.0f;
    const int i = GetCurFromT(t);
    return Cur_dT2Speed(i, t - List[size_t(i)].fT);
}

float CInterim::Odo2T(float odo) const {
    if (List.empty())
        return 0.0f;
    const int i = GetCurFromOdo(odo);
    return Cur_dOdo2T(i, odo - List[size_t(i)].fOdo);
}

float CInterim::Odo2Speed(float odo) const {
    if (List.empty())
        return 0.0f;
    const int i = GetCurFromOdo(odo);
    return Cur_dOdo2Speed(i, odo - List[size_t(i)].fOdo);
}

void CInterim::PrintAll() const {
    MesPrint("-------- Interim nNum = %d  \n", int(List.size()));
    for (size_t i = 0; i < List.size(); ++i)
        MesPrint("[%d] Odo= %d,  V= %d,  T= %f\n", int(i), int(List[i].fOdo), int(List[i].fV), List[i].fT);
    MesPrint("------- (interim fin) ----\n");
}

void CTenSample::Init(float T) {
    End();
    fSamplingTime = T;
    nNum = int(T * kJustBelow60) + 2;
    pAry = new float[size_t(nNum) * 2]();
    nCur = 0;
}

int CTenSample::GetCurFromTime(float t) {
    return int(t * kJustBelow60);
}

void CTenSample::SetArySpeed(const CInterim& profile, float t0) {
    if (profile.List.empty()) {
        for (int i = 0; i < nNum; ++i)
            pAry[2 * i + 1] = 0.0f;
        return;
    }
    int seg = profile.GetCurFromT(t0);
    const int last = std::max(int(profile.List.size()) - 2, 0);
    for (int i = 0; i < nNum; ++i) {
        const float t = t0 + float(i) / 60.0f;
        if (seg < last && profile.List[size_t(seg) + 1].fT <= t)
            ++seg;
        pAry[2 * i + 1] = profile.Cur_dT2Speed(seg, t - profile.List[size_t(seg)].fT);
    }
}

void CTenSample::SetAryOdo(float odo, float t) {
    if (nNum <= 0)
        return;
    pAry[0] = 0.0f;
    for (int i = 1; i < nNum; ++i)
        pAry[2 * i] = pAry[2 * (i - 1)] + (Speed(i) + Speed(i - 1)) * 0.008333334f;
    const int k = std::clamp(GetCurFromTime(t), 0, nNum - 1);
    const float shift = odo - pAry[2 * k];
    for (int i = 0; i < nNum; ++i)
        pAry[2 * i] += shift;
}

void CTenSample::Copy(const CTenSample& other) {
    Init(other.fSamplingTime);
    std::memcpy(pAry, other.pAry, sizeof(float) * 2 * size_t(nNum));
    nCur = other.nCur;
}

void CTenSample::End() {
    delete[] pAry;
    pAry = nullptr;
    nNum = 0;
    nCur = 0;
}

void CTenSample::PrintAll() const {
    MesPrint("num=%d  (SamplingTime=%7.3f)\n", nNum, fSamplingTime);
    for (int i = 0; i < nNum; ++i)
        MesPrint("(%3d)  Odo= %7.1f / V= %5.1f \n", i, Odo(i), Speed(i));
}

void CTenRolling::Init(float cd, ECourse course, const CSlit& mcSlit, float mcPX, float riPX,
                       const CPaceMaker& mcPace, const CPaceMaker& riPace) {
    eCourse = course;
    fMcPX = mcPX;
    fRiPX = riPX;
    CInterim profile;
    profile.Init(mcSlit, mcPace, riPace);

    float line = profile.T2Odo(profile.Odo2T(mcSlit.fOdo) + cd);
    const float lastOdo = profile.List.empty() ? line : profile.List.back().fOdo;
    const bool hakone = course == ECourse_Hakone;
    const float len = hakone ? 25000.0f : 40000.0f;
    const float ahead = hakone ? 45000.0f : 30000.0f;
    const float limit = hakone ? 1.0f / 130000.0f : 1.0f / 220000.0f;
    const float first = line;
    for (;;) {
        if (line >= lastOdo)
            break;
        const SPathInfo p = mcSlit.GetPathInfo_InterArea(line);
        const bool lane = p.pArea != nullptr && p.pArea->CheckLaneChangeEnable(p.fAZ) != 0;
        const bool calm = profile.Accel(profile.GetCurFromOdo(line)) >= -2000.0f;
        const float d = line - mcSlit.fOdo;
        const bool straight = std::fabs(mcSlit.GetApproxInvR_Sporadically(d, len)) <= limit &&
                              std::fabs(mcSlit.GetApproxInvR_Sporadically(d + ahead, len)) <= limit;
        if (lane && calm && straight)
            break;
        line += 20000.0f;
    }
    MesPrint(" %d -> %d (%d)\n", int(first * 0.001f), int(line * 0.001f), int((line - first) * 0.001f));
    const float tS = profile.Odo2T(line);

    smpMc.Init(cd + 0.7f);
    smpMc.SetArySpeed(profile, tS - cd);
    smpMc.SetAryOdo(line, cd);

    const int k = std::clamp(CTenSample::GetCurFromTime(cd), 0, smpMc.nNum - 1);
    const int j = std::clamp(CTenSample::GetCurFromTime(cd - 0.7f), 0, k);
    const int m = std::clamp(CTenSample::GetCurFromTime(cd + 0.5f), 0, smpMc.nNum - 1);
    const float dOdo = smpMc.Odo(m) - smpMc.Odo(k);
    const float dV = smpMc.Speed(m) - smpMc.Speed(k);
    const float delta = (2.0f * ((cd - 0.7f) * 8000.0f + dOdo) - 0.7f * dV) / (2.0f * (cd - 0.7f) + 0.7f);

    smpRi.Copy(smpMc);
    for (int i = 0; i < smpRi.nNum; ++i) {
        float add;
        if (i < j)
            add = delta;
        else if (i < k)
            add = delta + float(i - j) / float(k - j) * (dV - delta);
        else
            add = dV;
        smpRi.pAry[2 * i + 1] += add;
    }
    smpRi.SetAryOdo(line + dOdo, cd);
    fMcStartSpeed = smpMc.Speed(k);
}

void CTenRolling::End() {
    smpMc.End();
    smpRi.End();
}

const STFWarp& CTenWarp::GetTFWarp(EStage stage) {
    if (stage == EStage_Ten_Kessun)
        return TFWarp_Kessun;
    if (stage == EStage_Ten_K1)
        return TFWarp_K1;
    return TFWarp_NONE;
}

void CTenWarp::Init(EStage stage, const CSlit& slit) {
    eStage = stage;
    fOfs = LoopPos(slit) - (slit.fOdo - slit.fSigmaAZMax);
    nWarpCount = 0;
    fTotalWarp = 0.0f;
}

bool CTenWarp::CheckMcWarp(const CSlit& slit) const {
    return LoopPos(slit) > GetTFWarp(eStage).fWarpTriggerLZ;
}

float CTenWarp::Warp_AndGetNewOdo(const CSlit& slit) {
    const float w = GetTFWarp(eStage).fWarpToLZ + (GetStageLength(eStage) - LoopPos(slit));
    ++nWarpCount;
    fTotalWarp += w;
    return slit.fOdo + w;
}

float CTenWarp::GetDropoutOdo(const CSlit& slit) const {
    const STFWarp& w = GetTFWarp(eStage);
    if (w.fDropoutLZ >= 3.0e38f)
        return w.fDropoutLZ;
    const float L = GetStageLength(eStage);
    const float n = L > 0.0f ? std::trunc((slit.fOdo + fOfs) / L) : 0.0f;
    return w.fDropoutLZ - fOfs + n * L;
}

} // namespace Vorq
