#include "main/race/oncomer/COnComerManager.h"

#include "main/race/boundary/VorqConv.h"
#include "main/race/control/SConfigPlay.h"
#include "main/race/control/clCarDispManager.h"
#include "main/race/course/StageData.h"

namespace Vorq {

const SOnComerCar OnComerPattern[14] = {
    {30000.0f, 3, ECarType_NZE121},   {60000.0f, 1, ECarType_TRUCK},   {80000.0f, 0, ECarType_KZH100G},
    {130000.0f, 2, ECarType_TRUCK},   {350000.0f, 2, ECarType_NZE121}, {370000.0f, 3, ECarType_TRUCK},
    {440000.0f, 0, ECarType_KZH100G}, {470000.0f, 1, ECarType_TRUCK},  {640000.0f, 3, ECarType_KZH100G},
    {670000.0f, 2, ECarType_TRUCK},   {740000.0f, 1, ECarType_RC2},    {770000.0f, 0, ECarType_TRUCK},
    {900000.0f, 2, ECarType_TRUCK},   {1000000.0f, 0, ECarType_NONE},
};

namespace {

// 140 km/h at 60 frames per second, and the same step wrapped by the loop.
constexpr float kStep = 648.14813f;
constexpr float kStepWrapped = 999351.875f;

float BodyHeight(int32_t type) {
    switch (type) {
    case ECarType_KZH100G:
        return 357.5f;
    case ECarType_TRUCK:
        return 375.5f;
    default:
        return 287.5f;
    }
}

clCarDispManager* Disp() {
    return teSingleton<clCarDispManager>::getInstance();
}

bool ValidStage(int32_t stage) {
    return stage > EStage_NONE && stage < EStage_TERMINAL;
}

} // namespace

void COnComerManager::Init() {
    for (uint8_t& u : abDispUse)
        u = 0;
    nNum = 0;
    while (OnComerPattern[nNum].eCarType != ECarType_NONE)
        ++nNum;
    pDispId = std::make_unique<int32_t[]>(static_cast<size_t>(nNum));
    pDispIdPrev = std::make_unique<int32_t[]>(static_cast<size_t>(nNum));
    for (int i = 0; i < nNum; ++i)
        pDispId[i] = pDispIdPrev[i] = -1;
    fStageLength = 1.0f;
    fPZ = fScroll = fOdoMod = 0.0f;
}

float COnComerManager::WindowOffset(float pz) const {
    const float r = pz - fPZ;
    return r < 0.0f ? r + LOOP : r;
}

bool COnComerManager::IsInDispArea(float pz) const {
    return WindowOffset(pz) < WINDOW;
}

float COnComerManager::Odo_FromPZ(float pz) const {
    float o = WindowOffset(pz) + fOdo - AHEAD;
    if (o < 0.0f)
        o += fStageLength;
    else if (o >= fStageLength)
        o -= fStageLength;
    return o;
}

void COnComerManager::Drive(const SOnComerOrigin& origin) {
    if (!pDispId)
        return;
    float s = fScroll - kStep;
    if (s < 0.0f)
        s = fScroll + kStepWrapped;
    fScroll = s;
    fOdo = origin.fOriginAZ;
    eStage = ValidStage(origin.nCode) ? EStage(origin.nCode) : EStage_NONE;
    const float turns = fOdo * 0.000001f;
    const float whole =
        (turns > -2.0e9f && turns < 2.0e9f) ? static_cast<float>(static_cast<int32_t>(turns)) : 0.0f;
    fOdoMod = fOdo - whole * LOOP;
    fPZ = s + fOdoMod;
    if (fPZ >= LOOP)
        fPZ -= LOOP;

    if (eStage == EStage_NONE) {
        Sweep();
        return;
    }
    fStageLength = GetStageLength(eStage);
    for (int i = 0; i < nNum; ++i) {
        pDispIdPrev[i] = pDispId[i];
        const int slot = pDispId[i];
        if (WindowOffset(OnComerPattern[i].fPZ) >= WINDOW) {
            if (slot >= 0) {
                abDispUse[slot] = 0;
                if (clCarDispManager* m = Disp())
                    m->freeOnComerCar(slot);
                pDispId[i] = -1;
            }
        } else if (slot < 0) {
            for (int k = 0; k < DISP_MAX; ++k) {
                if (abDispUse[k] == 0) {
                    abDispUse[k] = 1;
                    pDispId[i] = k;
                    if (clCarDispManager* m = Disp())
                        m->setupOnComerCar(k, OnComerPattern[i].eCarType);
                    break;
                }
            }
        }
    }
}

SPathInfo COnComerManager::PathInfo_FromOdo(float odo) const {
    if (!ValidStage(eStage) || StageAry[eStage].ppArea == nullptr)
        return {nullptr, 0.0f};
    SAreaData* const* areas = StageAry[eStage].ppArea;
    float start = 0.0f;
    for (int i = 0; areas[i] != nullptr; ++i) {
        const float end = start + areas[i]->fLength;
        if (end > odo)
            return {areas[i], odo - start};
        start = end;
    }
    return {areas[0], 0.0f};
}

int COnComerManager::Cur_FromId(int slot) const {
    if (slot < 0 || slot >= DISP_MAX)
        return -1;
    for (int i = 0; pDispId && i < nNum; ++i)
        if (pDispId[i] == slot)
            return i;
    return -1;
}

geo::CMatrix COnComerManager::GetMatrix_FromPathInfo(const SPathInfo& path, int lane) const {
    const SAreaData& area = *path.pArea;
    const float d = path.fAZ;
    const int i = area.SearchSectionCur(d);
    const SSectionData& a = area.pSection[i];
    const SSectionData& b = area.pSection[i + 1];
    const float span = b.fAZ - a.fAZ;
    const float t = span != 0.0f ? (d - a.fAZ) / span : 0.0f;
    const float lateral = area.GetLaneData(d).fLanePX[lane < 0 ? 0 : (lane > 3 ? 3 : lane)];
    const geo::CVector3 p0 = a.GetV3At(lateral);
    const geo::CVector3 p1 = b.GetV3At(lateral);
    const geo::CVector3 dir = p1 - p0;
    const geo::CVector3 s0{a.fSideX, a.fSideY, a.fSideZ};
    const geo::CVector3 s1{b.fSideX, b.fSideY, b.fSideZ};
    const geo::CVector3 lat = s0 + (s1 - s0) * t;
    const geo::CVector3 up = lat.Cross(dir).GetNormalize();
    const geo::CVector3 h{lat.z, 0.0f, -lat.x};
    const geo::CVector3 right = up.Cross(h).GetNormalize();
    const geo::CVector3 fwd = right.Cross(up);
    geo::CMatrix m;
    m.SetRow(0, right);
    m.SetRow(1, up);
    m.SetRow(2, fwd);
    m.SetPos(p0 + dir * t);
    return m;
}

bool COnComerManager::GetInfoDisp(int slot, SInfoOnComerDisp* out) const {
    const int cur = Cur_FromId(slot);
    if (cur < 0 || out == nullptr)
        return false;
    const SOnComerCar& car = OnComerPattern[cur];
    const SPathInfo path = PathInfo_FromOdo(Odo_FromPZ(car.fPZ));
    if (path.pArea == nullptr)
        return false;
    geo::CMatrix m = GetMatrix_FromPathInfo(path, car.nLane);
    m.SetPos((m.GetPos() + m.Row(1) * BodyHeight(car.eCarType)) * 0.01f);
    ConvMat(&out->mPose, m);
    return true;
}

void COnComerManager::Sweep() {
    clCarDispManager* m = Disp();
    for (int k = 0; k < DISP_MAX; ++k) {
        if (abDispUse[k] != 0 && m != nullptr)
            m->freeOnComerCar(k);
        abDispUse[k] = 0;
    }
    for (int i = 0; pDispId && i < nNum; ++i)
        pDispId[i] = pDispIdPrev[i] = -1;
}

void COnComerManager::End() {
    if (pDispId)
        Sweep();
    pDispId.reset();
    pDispIdPrev.reset();
}

} // namespace Vorq
