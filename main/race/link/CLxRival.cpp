#include "main/race/link/CLxRival.h"

#include "main/race/boundary/VorqConv.h"

namespace Vorq {

void CLxRival::Init(short slot, const SLxRivalSettingSet& set) {
    nSlot = slot;
    pSet = &set;
    eCarType = ECarType(set.nCarType);
    Hit.Init(set.HitBox, slot, set.nCarType);
    Band.Init(set.Band, CBand::KIND_PERSON);
    bActive = false;
    Packet = SLxPacketRival{};
    mBody = geo::CMatrix::Identity();
}

void CLxRival::SetFirst() {
    Band.Reset();
    bActive = false;
}

void CLxRival::PreDrive(const SLxPacketRival& packet) {
    // a cabinet that has not sent a packet yet sends zeros: nothing to show
    if (packet.nAreaId == 0 && packet.fOdo == 0.0f && !bActive)
        return;
    Packet = packet;
    bActive = true;
    mBody.Set(packet.Euler, packet.vPos);
}

void CLxRival::PrepHit() {
    if (!bActive)
        return;
    Hit.Prep(mBody, Packet.vPos, Packet.vVel);
}

void CLxRival::PrepBand() {
    Band.fOdo = Packet.fOdo;
}

SSampleInfo070426 CLxRival::GetSampleInfo() const {
    SSampleInfo070426 s;
    s.fOdo = Packet.fOdo;
    s.fPX = Packet.fPX;
    s.fH = Packet.fHeight;
    s.fSpeed = Packet.fOdoSpeed;
    s.Rot = Packet.Euler;
    s.eArea = EAreaId(Packet.nAreaId);
    s.fBoost = Band.fBoost;
    s.nHitType = int16_t(eCarType);
    return s;
}

void CLxRival::GetInfoCarDisp(SInfoCarDisp* out) const {
    *out = SInfoCarDisp{};
    out->bDisp = bActive;
    geo::CMatrix half;
    half.Set(geo::CAngle::FromUnits(0x8000), 1, {});
    geo::CMatrix body = mBody.GetMul(half);
    body.SetPos(Packet.vPos * 0.01f);
    ConvMat(&out->mBody, body);
    for (int s = 0; s < 4; ++s) {
        ConvMat(&out->mTireAry[s], body);
        ConvMat(&out->mTireLocalAry[s], geo::CMatrix::Identity());
        out->fTireSpinAry[s] = float((s < 2 ? Packet.aSpin0 : Packet.aSpin2).Units()) * 9.58738e-05f;
    }
    out->bBrakeLamp = Packet.bBrakeLamp != 0;
    out->bPassing = Packet.bPassing != 0;
}

} // namespace Vorq
