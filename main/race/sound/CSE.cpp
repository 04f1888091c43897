#include "main/race/sound/CSE.h"

#include <algorithm>
#include <cmath>

namespace Vorq {

bool CSE::bCarInitializedAry[4];
bool CSE::bMuteAry[4];
bool CSE::bOtherInitialized;
geo::CMatrix CSE::mRt = geo::CMatrix::Identity();
geo::CVector3 CSE::vPw;
int32_t CSE::nCnt;
CSoundIdBank* CSE::pSoundIdBankAuto;
CSoundIdBank* CSE::pSoundIdBankTruck;

namespace {

// The installed sound output, or one that plays nothing.
CSEOut& Out() {
    static CSEOut silent;
    return CSE::pOut ? *CSE::pOut : silent;
}

int Channel(const CSoundIdBank& b, int i) {
    return b.nBase + i;
}

int Shot(int id) {
    return id;
}

void PlayShot(int id, int freq, float vol) {
    Out().SNDOneshotSetFrequency(Shot(id), freq);
    Out().SNDOneshotSetVolPer(Shot(id), vol * CSE::MASTER);
    Out().SNDOneshotPlay(Shot(id), 0.0f);
}

} // namespace

void CSoundIdBank::Init() {
    for (int i = 0; i < MAX; ++i)
        bRented[i] = bUsed[i] = false;
}

void CSoundIdBank::Prep() {
    for (bool& u : bUsed)
        u = false;
}

bool CSoundIdBank::CheckUsed(int i) const {
    return i >= 0 && i < nCount && bUsed[i];
}

int CSoundIdBank::SetUsed(int i) {
    if (i < 0 || i >= nCount || !bRented[i] || bUsed[i])
        return -1;
    bUsed[i] = true;
    return i;
}

int CSoundIdBank::Rent() {
    for (int i = 0; i < nCount; ++i)
        if (!bRented[i]) {
            bRented[i] = true;
            return i;
        }
    return -1;
}

int CSoundIdBank::Back(int i) {
    if (i < 0 || i >= nCount)
        return -1;
    bRented[i] = false;
    Out().SNDOtherStop(Channel(*this, i));
    return i;
}

void CSoundIdBank::Sweep() {
    for (int i = 0; i < nCount; ++i)
        if (bRented[i] && !bUsed[i])
            Back(i);
}

void CSoundIdBank::StopAll() {
    for (int i = 0; i < nCount; ++i)
        Back(i);
}

void CSoundIdBank::MuteAll() {
    for (int i = 0; i < nCount; ++i)
        if (bRented[i])
            Out().SNDOtherSetVolPer(Channel(*this, i), 0.0f);
}

const float CRivalSE::fDownRV[5] = {0.0f, 0.14f, 0.28f, 0.42f, 0.56f};
const float CRivalSE::fUpRV[5] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f};

void CRivalSE::Init(float topSpeed, float scale, float level) {
    fTopSpeed = topSpeed;
    fInvTopSpeed = topSpeed != 0.0f ? 1.0f / topSpeed : 0.0f;
    fScale = scale;
    fLevel = level;
    fRatio = 0.0f;
    nGear = nGearPrev = 0;
}

void CRivalSE::SetFirst(float speed) {
    const float r = speed * fInvTopSpeed;
    nGear = r < 0.2f ? 0 : r < 0.4f ? 1 : r < 0.6f ? 2 : r < 0.8f ? 3 : 4;
    nGearPrev = nGear;
}

void CRivalSE::Drive(const geo::CVector3& pos, float speed) {
    nGearPrev = nGear;
    vPos = pos;
    const float r = speed * fInvTopSpeed;
    if (r < fDownRV[nGear])
        nGear = std::max(nGear - 1, 0);
    else if (r > fUpRV[nGear])
        nGear = std::min(nGear + 1, 4);
    fRatio = r / fUpRV[nGear] * fScale;
}

void COtherSE::Init(ECarType type, float variation) {
    vPos = {};
    fVol = 1.1f;
    fFreq = 42000.0f - 6500.0f * variation;
    nEntry = -1;
    eCarType = type;
}

void CTenSE::Set(float d) {
    float f = 1.0f - d / 45000.0f;
    if (f > 1.0f)
        f = 1.0f;
    if (!(f >= 0.0f))
        f = 0.0f;
    nFreq[0] = nFreq[1] = 14000 + int32_t(38000.0f * f);
    fVol[0] = std::min(5.0f * f, 1.0f);
    fVol[1] = std::min(3.0f * f, 0.75f);
}

void CSE::Init() {
    mRt = geo::CMatrix::Identity();
    vPw = {};
    nCnt = 0;
    for (int i = 0; i < 4; ++i)
        bCarInitializedAry[i] = bMuteAry[i] = false;
    bOtherInitialized = false;
    delete pSoundIdBankAuto;
    delete pSoundIdBankTruck;
    pSoundIdBankAuto = new CSoundIdBank(2, 0);
    pSoundIdBankTruck = new CSoundIdBank(2, 5);
    pSoundIdBankAuto->Init();
    pSoundIdBankTruck->Init();
}

void CSE::End() {
    delete pSoundIdBankAuto;
    delete pSoundIdBankTruck;
    pSoundIdBankAuto = pSoundIdBankTruck = nullptr;
}

void CSE::Mc_Load(int carType, int tunePower, int tuneHandling) {
    if (bCarInitializedAry[0])
        return;
    bCarInitializedAry[0] = true;
    Out().SNDEngineInitialize(0, carType, tunePower);
    Out().SNDLoopInitialize(carType, tunePower, tuneHandling);
}

void CSE::Mc_Start() {
    if (!bCarInitializedAry[0])
        return;
    Out().SNDEnginePlay(0);
    Out().SNDEngineSetRpm(0, 1000);
    Out().SNDEngineSetVolPer(0, 0.0f);
    Out().SNDPlayRev();
    Out().SNDVolumeRev(0.0f);
    Out().SNDPlayTurbin();
    Out().SNDVolumeTurbin(0.0f);
    Out().SNDPlayBrake();
    Out().SNDVolumeBrake(0.0f);
    Out().SNDPlayAir();
    Out().SNDVolumeAir(0.0f);
    Out().SNDPlaySlip();
    Out().SNDVolumeSlip(0.0f);
    Out().SNDPlayWall();
    Out().SNDVolumeWall(0.0f);
}

void CSE::Mc_Release() {
    if (!bCarInitializedAry[0])
        return;
    bCarInitializedAry[0] = false;
    Out().SNDEngineRelease(0);
    Out().SNDLoopRelease();
}

void CSE::Ri_Load(int slot, int) {
    if (slot >= 1 && slot <= 3)
        bCarInitializedAry[slot] = true;
}

void CSE::Ri_Release(int slot) {
    if (slot >= 1 && slot <= 3)
        bCarInitializedAry[slot] = false;
}

void CSE::OtAll_Load() {
    if (bOtherInitialized)
        return;
    bOtherInitialized = true;
    Out().SNDOtherInitialize();
}

void CSE::OtAll_Release() {
    if (!bOtherInitialized)
        return;
    bOtherInitialized = false;
    Out().SNDOtherRelease();
}

void CSE::Ten_Start() {
    if (!bCarInitializedAry[0])
        return;
    Out().SNDPlayTR2();
    Out().SNDVolumeTR2(0.0f);
}

void CSE::ReleaseAll() {
    Mc_Release();
    OtAll_Release();
    for (int i = 1; i < 4; ++i)
        bCarInitializedAry[i] = false;
}

void CSE::SetBasePos(const geo::CVector3& pos, const geo::CMatrix& m) {
    vPw = pos;
    mRt = m;
    Out().SNDListenerSetOri(0, 0, 1, 0, 1, 0);
    Out().SNDListenerSetPos(0, 0, 0);
}

void CSE::Mc_Req(const CInfoSEMc* s) {
    if (s == nullptr || !bCarInitializedAry[0] || bMuteAry[0])
        return;
    ++nCnt;
    const float rpm = std::clamp(s->fEngineRpm, 300.0f, 8999.0f);
    Out().SNDEngineSetRpm(0, int(rpm));
    Out().SNDEngineSetVolPer(0, s->fEngineVol * MASTER);
    if (s->bAccelOn)
        Out().SNDEngineAccelOn(0);
    if (s->bAccelOff)
        Out().SNDEngineAccelOff(0);
    if (s->bShiftUp)
        Out().SNDEngineShiftUp(0);
    if (s->bShiftDown)
        Out().SNDEngineShiftDown(0);
    if (s->bHasTurbine) {
        Out().SNDVolumeTurbin(s->fTurbineVol * MASTER);
        Out().SNDFrequencyTurbin(s->nTurbineFreq);
    }
    Out().SNDVolumeAir(s->fAirVol * MASTER);
    Out().SNDFrequencyAir(s->nAirFreq);
    Out().SNDVolumeWall(s->fWallVol * MASTER);
    Out().SNDFrequencyWall(s->nWallFreq);
    if (s->bHasRev) {
        Out().SNDVolumeRev(s->fRevVol * MASTER);
        Out().SNDFrequencyRev(22000);
    }
    Out().SNDVolumeBrake(s->fBrakeVol * MASTER);
    Out().SNDFrequencyBrake(s->nBrakeFreq);
    Out().SNDVolumeSlip(s->fSlipVol * MASTER);
    Out().SNDFrequencySlip(s->nSlipFreq);
    if (s->bHasTurbine && s->bBlowOffReq && !Out().SNDIsPlayingValb()) {
        Out().SNDVolumeValb(s->fBlowOffVol * MASTER);
        Out().SNDPlayValb();
    }
    if (s->bBackfireReq)
        PlayShot(10 - nCnt % 2, s->nBackfireFreq, s->fBackfireVol);
    if (s->bRoadMarkReq)
        PlayShot(3, s->nRoadMarkFreq, s->fRoadMarkVol);
    if (s->bScrapeReq) {
        const int id = s->nAwayFromRail == 1 ? 50 : (nCnt % 4 == 0 ? 5 : 6);
        if (!Out().SNDOneshotIsPlaying(Shot(id)))
            PlayShot(id, s->nScrapeFreq, s->fScrapeVol);
    }
    if (s->bRubReq && !Out().SNDOneshotIsPlaying(Shot(8)))
        PlayShot(8, s->nRubFreq, s->fRubVol);
    if (s->bCrashReq && !Out().SNDOneshotIsPlaying(Shot(7)))
        PlayShot(7, s->nCrashFreq, s->fCrashVol);
    if (s->bLandingReq)
        PlayShot(4, s->nLandingFreq, s->fLandingVol);
}

void CSE::Ri_Req(int slot, const CEngSE*) {
    // an opponent's engine is accepted for a loaded, unmuted slot; nothing reaches the audio layer
    (void)slot;
}

void CSE::OtAll_Prep() {
    if (pSoundIdBankAuto != nullptr) {
        pSoundIdBankAuto->Prep();
        pSoundIdBankTruck->Prep();
    }
}

void CSE::Ot_Req(COtherSE* s) {
    if (s == nullptr || !bOtherInitialized || pSoundIdBankAuto == nullptr)
        return;
    CSoundIdBank& bank = s->eCarType == ECarType_TRUCK ? *pSoundIdBankTruck : *pSoundIdBankAuto;
    const geo::CVector3 L = mRt.GetMul(s->vPos - vPw);
    if (L.Length2() > 9e8f) {
        if (s->nEntry >= 0)
            bank.Back(s->nEntry);
        s->nEntry = -1;
        return;
    }
    if (s->nEntry < 0) {
        s->nEntry = bank.Rent();
        if (s->nEntry < 0)
            return;
        const int ch = Channel(bank, s->nEntry);
        Out().SNDOtherSetPos(ch, geo::CVector3());
        Out().SNDOtherSetFrequency(ch, 42000);
        Out().SNDOtherSetVolPer(ch, 0.0f);
        Out().SNDOtherPlay(ch);
    }
    if (bank.SetUsed(s->nEntry) >= 0) {
        const int ch = Channel(bank, s->nEntry);
        Out().SNDOtherSetPos(ch, geo::CVector3(L.x * -0.00035f, 0.0f, L.z * -0.00065f));
        Out().SNDOtherSetFrequency(ch, int(s->fFreq));
        Out().SNDOtherSetVolPer(ch, s->fVol * MASTER);
    } else {
        s->nEntry = -1;
    }
}

void CSE::OtAll_Sweep() {
    if (pSoundIdBankAuto != nullptr) {
        pSoundIdBankAuto->Sweep();
        pSoundIdBankTruck->Sweep();
    }
}

void CSE::Ten_Req(const CTenSE* s) {
    if (s == nullptr || !bCarInitializedAry[0])
        return;
    Out().SNDFrequencyTR2(s->nFreq[1]);
    Out().SNDVolumeTR2(s->fVol[1] * MASTER);
}

void CSE::Mc_Mute() {
    if (!bCarInitializedAry[0])
        return;
    bMuteAry[0] = true;
    Out().SNDEngineSetVolPer(0, 0.0f);
    Out().SNDEngineAccelOn(0);
    Out().SNDVolumeRev(0.0f);
    Out().SNDVolumeTurbin(0.0f);
    Out().SNDVolumeBrake(0.0f);
    Out().SNDVolumeAir(0.0f);
    Out().SNDVolumeSlip(0.0f);
    Out().SNDVolumeWall(0.0f);
}

void CSE::Ri_Mute(int slot) {
    if (slot >= 1 && slot <= 3 && bCarInitializedAry[slot])
        bMuteAry[slot] = true;
}

void CSE::Ri_MuteCancel(int slot) {
    if (slot >= 1 && slot <= 3)
        bMuteAry[slot] = false;
}

void CSE::Ten_Mute() {
    if (bCarInitializedAry[0])
        Out().SNDVolumeTR2(0.0f);
}

void CSE::OtAll_Mute() {
    if (pSoundIdBankAuto != nullptr) {
        pSoundIdBankAuto->MuteAll();
        pSoundIdBankTruck->MuteAll();
    }
}

void CSE::MuteAll() {
    Mc_Mute();
    OtAll_Mute();
    for (int i = 1; i < 4; ++i)
        Ri_Mute(i);
    if (bCarInitializedAry[0])
        Out().SNDVolumeTR2(0.0f);
}

void CSE::MuteCancelAll() {
    for (bool& m : bMuteAry)
        m = false;
}

void CSE::Mc_Stop() {
    if (!bCarInitializedAry[0])
        return;
    Out().SNDEngineStop(0);
    Out().SNDStopTurbin();
    Out().SNDStopRev();
    Out().SNDStopValb();
    Out().SNDStopBrake();
    Out().SNDStopSlip();
    Out().SNDStopWall();
    Out().SNDStopTR1();
    Out().SNDStopTR2();
    Out().SNDStopAir();
    for (int id : {9, 10, 3, 4, 5, 6, 7, 8})
        Out().SNDOneshotStop(Shot(id));
}

void CSE::Ten_Stop() {
    if (bCarInitializedAry[0])
        Out().SNDStopTR2();
}

void CSE::OtAll_Stop() {
    if (pSoundIdBankAuto != nullptr) {
        pSoundIdBankAuto->StopAll();
        pSoundIdBankTruck->StopAll();
    }
}

void CSE::StopAll() {
    Mc_Stop();
    OtAll_Stop();
    if (bCarInitializedAry[0])
        Out().SNDStopTR2();
}

} // namespace Vorq
