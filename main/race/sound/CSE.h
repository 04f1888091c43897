#pragma once

#include "main/race/control/SConfigPlay.h"
#include "main/race/geo/CMatrix.h"
#include "main/race/sound/CInfoSEMc.h"
#include "main/race/sound/CSEOut.h"

#include <cstdint>

namespace Vorq {

// A small pool of the audio layer's positional channels: entry i is channel base + i.
class CSoundIdBank {
public:
    static constexpr int MAX = 8;

    CSoundIdBank(int count, int base) : nCount(count < MAX ? count : MAX), nBase(base) {}
    void Init();
    void End() {}
    void Prep();
    bool CheckUsed(int i) const;
    int SetUsed(int i);
    int Rent();
    int Back(int i);
    void Sweep();
    void StopAll();
    void MuteAll();

    bool bRented[MAX] = {};
    bool bUsed[MAX] = {};
    int32_t nCount;
    int32_t nBase;
};

// Engine sound record of an opponent.
class CEngSE {
public:
    geo::CVector3 vPos;
};

class CRivalSE : public CEngSE {
public:
    static const float fDownRV[5];
    static const float fUpRV[5];

    void Init(float topSpeed, float scale, float level);
    void SetFirst(float speed);
    void Drive(const geo::CVector3& pos, float speed);

    float fLevel = 0.0f;
    float fRatio = 0.0f; // engine speed ratio, the output
    float fTopSpeed = 1.0f;
    float fInvTopSpeed = 1.0f;
    float fScale = 1.0f;
    int32_t nGear = 0;
    int32_t nGearPrev = 0;
};

// A traffic car's sound.
class COtherSE {
public:
    void Init(ECarType type, float variation);
    void Drive(const geo::CVector3& pos, float) { vPos = pos; }

    geo::CVector3 vPos;
    float fVol = 1.1f;
    float fFreq = 42000.0f;
    int32_t nEntry = -1;
    ECarType eCarType = ECarType_NONE;
};

// The tone that tells how close the Ten-mode boss is.
class CTenSE {
public:
    // d: boss odometer minus player odometer, mm
    void Set(float d);

    float fVol[2] = {};
    int32_t nFreq[2] = {};
};

// The race simulation's only path to the sound system.
class CSE {
public:
    static void Init();
    static void End();
    static void Mc_Load(int carType, int tunePower, int tuneHandling);
    static void Mc_Start();
    static void Mc_Release();
    static void Ri_Load(int slot, int);
    static void Ri_Release(int slot);
    static void Ri_Start(int) {}
    static void Ri_Stop(int) {}
    static void OtAll_Load();
    static void OtAll_Release();
    static void Ten_Start();
    static void ReleaseAll();

    static void SetBasePos(const geo::CVector3& pos, const geo::CMatrix& m);
    static void Mc_Req(const CInfoSEMc* info);
    static void Ri_Req(int slot, const CEngSE* se);
    static void OtAll_Prep();
    static void Ot_Req(COtherSE* se);
    static void OtAll_Sweep();
    static void Ten_Req(const CTenSE* se);

    static void Mc_Mute();
    static void Ri_Mute(int slot);
    static void Mc_MuteCancel() { bMuteAry[0] = false; }
    static void Ri_MuteCancel(int slot);
    static void Ten_Mute();
    static void Ten_MuteCancel() {}
    static void OtAll_Mute();
    static void MuteAll();
    static void MuteCancelAll();
    static void Mc_Stop();
    static void Ten_Stop();
    static void OtAll_Stop();
    static void StopAll();

    static bool bCarInitializedAry[4];
    static bool bMuteAry[4];
    static bool bOtherInitialized;
    static geo::CMatrix mRt;
    static geo::CVector3 vPw;
    static int32_t nCnt;
    static CSoundIdBank* pSoundIdBankAuto;
    static CSoundIdBank* pSoundIdBankTruck;

    // every volume handed to the audio layer is the simulation's value times this
    static constexpr float MASTER = 0.73f;

    // Where the sounds go (the program installs it; null: nowhere).
    static inline CSEOut* pOut = nullptr;
};

} // namespace Vorq
