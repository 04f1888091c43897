#include "main/race/link/CLxOtherGen.h"

#include "main/race/boundary/VorqConv.h"
#include "main/race/car/CRivalSetting.h"
#include "main/race/control/clCarDispManager.h"
#include "main/race/link/CLinx.h"

namespace Vorq {

namespace {

clCarDispManager* Disp() {
    return teSingleton<clCarDispManager>::getInstance();
}

geo::CMatrix Pose(const SLxPacketOther& r) {
    geo::CMatrix m;
    m.Set(r.Rot, r.vPos);
    return m;
}

} // namespace

CLxOtherGen::CLxOtherGen(int otherNum, int ownNum) : nLxPacketOtherNum(otherNum), nOwnNum(ownNum) {}

void CLxOtherGen::ResetSerialNo_() {
    for (int32_t& s : nSerialAry)
        s = 0;
}

void CLxOtherGen::ResetFlag() {
    for (bool& b : bAliveAry)
        b = false;
}

int CLxOtherGen::Slot(int k, int r) const {
    const int s = k * nLxPacketOtherNum + r;
    return (s >= 0 && s < CAR_NUM) ? s : -1;
}

void CLxOtherGen::Free(int slot) {
    if (!bAliveAry[slot])
        return;
    bAliveAry[slot] = false;
    if (clCarDispManager* m = Disp())
        m->freeOtherCar(DisplayId(slot));
}

void CLxOtherGen::DriveLife(SLxPacketOther* const* packets) {
    for (int k = 0; k < CLinx::nLxNum; ++k) {
        if (packets == nullptr || packets[k] == nullptr)
            continue;
        for (int r = 0; r < nLxPacketOtherNum && r < SLxPacket::OTHER_NUM; ++r) {
            const int slot = Slot(k, r);
            if (slot < 0)
                break;
            const SLxPacketOther& rec = packets[k][r];
            if (rec.nSerial == nSerialAry[slot])
                continue;
            Free(slot);
            nSerialAry[slot] = rec.nSerial;
            const SOtherSettingPtSet* set = COtherSetting::GetSettingPtPt(rec.eCarType);
            if (rec.nSerial == 0 || set == nullptr)
                continue;
            RecordAry[slot] = rec;
            HitAry[slot].Init(*set->pHitBox, DisplayId(slot), rec.eCarType);
            HitAry[slot].SetFirstPos(Pose(rec), rec.vPos);
            SEAry[slot].Init(rec.eCarType, rec.fSEBase);
            bAliveAry[slot] = true;
            if (clCarDispManager* m = Disp())
                m->setupOtherCar(DisplayId(slot), rec.eCarType);
        }
    }
}

void CLxOtherGen::CarPreDrive(SLxPacketOther* const* packets) {
    for (int k = 0; k < CLinx::nLxNum; ++k) {
        if (packets == nullptr || packets[k] == nullptr)
            continue;
        for (int r = 0; r < nLxPacketOtherNum && r < SLxPacket::OTHER_NUM; ++r) {
            const int slot = Slot(k, r);
            if (slot >= 0 && bAliveAry[slot] && packets[k][r].nSerial == nSerialAry[slot])
                RecordAry[slot] = packets[k][r];
        }
    }
}

void CLxOtherGen::CarPrepHit() {
    for (int s = 0; s < CAR_NUM; ++s)
        if (bAliveAry[s])
            HitAry[s].Prep(Pose(RecordAry[s]), RecordAry[s].vPos, RecordAry[s].vVel);
}

void CLxOtherGen::CarRegistHit(CHitDriver* driver) {
    for (int s = 0; s < CAR_NUM; ++s)
        if (bAliveAry[s] && driver != nullptr)
            driver->Regist(HitAry[s]);
}

void CLxOtherGen::CarReqSE() {
    for (int s = 0; s < CAR_NUM; ++s)
        if (bAliveAry[s]) {
            SEAry[s].Drive(RecordAry[s].vPos, 0.0f);
            CSE::Ot_Req(&SEAry[s]);
        }
}

void CLxOtherGen::ForceSweep() {
    for (int s = 0; s < CAR_NUM; ++s)
        Free(s);
    ResetSerialNo_();
}

bool CLxOtherGen::GetInfoOtherCarDisp(int id, SInfoCarDisp* disp, SInfoCarEffect* effect) const {
    const int slot = id - 4 - nOwnNum;
    if (slot < 0 || slot >= CAR_NUM || !bAliveAry[slot] || disp == nullptr)
        return false;
    *disp = SInfoCarDisp{};
    disp->bDisp = true;
    geo::CMatrix half;
    half.Set(geo::CAngle::FromUnits(0x8000), 1, {});
    geo::CMatrix body = Pose(RecordAry[slot]).GetMul(half);
    body.SetPos(RecordAry[slot].vPos * 0.01f);
    ConvMat(&disp->mBody, body);
    for (int w = 0; w < 4; ++w) {
        ConvMat(&disp->mTireAry[w], body);
        ConvMat(&disp->mTireLocalAry[w], geo::CMatrix::Identity());
    }
    if (effect != nullptr)
        *effect = SInfoCarEffect{};
    return true;
}

} // namespace Vorq
