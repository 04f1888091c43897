#pragma once

#include "main/race/course/CourseIds.h"
#include "main/race/geo/CVector.h"

#include <cstdint>

enum ECourse : int32_t {
    ECourse_NONE = 0,
    ECourse_Hakone = 1,
    ECourse_Metro = 2,
    ECourse_Osaka = 3,
    ECourse_TERMINAL
};
enum EJctState : int32_t {
    EJctState_NONE = 0,
    EJctState_DECIDING = 1,
    EJctState_Left = 2,
    EJctState_Right = 3
};
// A sign picture of the race display, 1 to 14 in the course tables; 0 shows none.
enum E2DSign : int32_t { E2DSign_NONE = 0 };
enum EJctOperation : int32_t {
    EJctOperation_NONE = 0,
    EJctOperation_Loop = 1,
    EJctOperation_Straight = 2,
    EJctOperation_Junction = 3,
    EJctOperation_FreeRun = 4,
    EJctOperation_OnlyLeft = 5,
    EJctOperation_OnlyRight = 6,
};

struct SOtherSeed {
    float fAZ;
    int32_t nSeed;
    int32_t nCode;
    int32_t nReserved;
};

struct SSignCell {
    float fFrom;
    float fTo;
    int32_t nSign;
    EJctState eJctState;
};

struct SOnComerZone {
    float fAZ;
    int32_t nCode;
    float fOriginAZ;
};

namespace Vorq {

struct SHitBoxData {
    geo::CVector2 vVrt[8]; // (z, x) in the car's own frame (world for pillars)
    int32_t nVrt;
    float fRadius;
    float fMass;

    void Print() const;
};

} // namespace Vorq

struct SPillerCell {
    const Vorq::SHitBoxData* pPoly;
    float fFrom;
    float fTo;
    int32_t nReserved;
};

namespace Vorq {

struct SSectionData {
    float fAZ;
    float fPosZ, fPosX;
    float fSideZ, fSideX;
    float fLeft, fRight;
    float fY;
    float fSideY;
    float fReserved;

    geo::CVector3 GetV3Left() const { return GetV3At(fLeft); }
    geo::CVector3 GetV3Right() const { return GetV3At(fRight); }
    geo::CVector3 GetV3At(float d) const { return {fPosX + fSideX * d, fY + fSideY * d, fPosZ + fSideZ * d}; }
    geo::CVector2 GetPos2() const { return {fPosZ, fPosX}; }
    geo::CVector2 GetSide2() const { return {fSideZ, fSideX}; }
};

struct SBankCell {
    int32_t nSection;
    float fWidth;
    float fSlope;
    int32_t nSurface;
};

struct SZebraCell {
    float fAZ;
    float fFrom, fTo;
    uint32_t bNone; // low byte tested
};

struct SAZZone {
    float fFrom, fTo;
    int32_t nValue;
};

struct SSpeedCell {
    float fAZ;
    float fX;
    float fSpeed[6]; // norm, 10handle, 10pow, 600ps, 22handle, 22pow

    SSpeedCell Bridge(const SSpeedCell& to, float t) const;
    void Print() const;
};

struct SLaneData {
    float fAZ;
    int32_t nLaneMin, nLaneMax;
    float fReserved;
    float fLanePX[4];

    SLaneData Bridge(const SLaneData& to, float t) const;
};

struct SOnComerOrigin {
    int32_t nCode;
    float fOriginAZ;

    SOnComerOrigin Bridge(const SOnComerOrigin& to, float t) const;
};

struct SAreaData {
    EAreaId eAreaId;
    const char* pName;
    SAreaData* pPrev[2];
    SAreaData* pNext[2];
    EJctBlockId eBlockEntrance, eBlockExit;
    float fLength;
    const SSectionData* pSection;
    int32_t nSection;
    float fDecideAZ;
    float fDecideRate;
    float fDecidePrepAZ;
    const SBankCell* pBankLeft;
    int32_t nBankLeft;
    const SBankCell* pBankRight;
    int32_t nBankRight;
    const SZebraCell* pZebraLeft;
    int32_t nZebraLeft;
    const SZebraCell* pZebraRight;
    int32_t nZebraRight;
    const float* pGap;
    int32_t nGap;
    const SAZZone* pNonGuardLeft;
    int32_t nNonGuardLeft;
    const SAZZone* pNonGuardRight;
    int32_t nNonGuardRight;
    const SSpeedCell* pSpeed;
    int32_t nSpeed;
    const SLaneData* pLane;
    int32_t nLane;
    const SOtherSeed* pOther;
    int32_t nOther;
    const SAZZone* pNonLaneChange;
    int32_t nNonLaneChange;
    const SSignCell* pSign;
    int32_t nSign;
    const SAZZone* pNotice;
    int32_t nNotice;
    const SAZZone* pWatch;
    int32_t nWatch;
    const SOnComerZone* pOnComer;
    int32_t nOnComer;
    const SPillerCell* pPiller;

    void InitAux();

    // Searches (bisection; never past the end record).
    int SearchSectionCur(float az) const;
    int GetSpeedCellCur(float az) const;
    float GetSpeedCellKeyAZ(float az) const;
    int GetOtherSeedCur(float az) const;
    const SOtherSeed* pOtherSeed(int i) const;
    int CheckAZZone(const SAZZone* zones, int count, float az) const;

    SSpeedCell GetSpeedCell(float az) const;
    SLaneData GetLaneData(float az) const;
    SOnComerOrigin GetOnComerOrigin(float az) const;

    int CheckGuardRail(float az, float px) const;
    int CheckLaneChangeEnable(float az) const;
    int GetNoticeFlag(float az) const;
    int GetWatchFlag(float az) const;
    int GetSign(float az, EJctState state) const;
    int CheckGap(float az0, float az1) const;
    int CheckZebra(float az, float azPrev, float px) const;
    int CheckZebra_Sub(const SZebraCell* cells, int count, float az, float azPrev, float px) const;
    int GetSurface(float az, float px) const;
    int GetSurface_Sub(const SBankCell* cells, int count, int i, float t, float px) const;
    float GetBankOfsY(float az, float px) const;
    float GetBankOfsY(int i, float t, float px) const;
    float GetBankOfsY_Sub(const SBankCell* cells, int count, int i, float t, float px) const;

    float GetInvRadiusApprox(float az) const;
    void GetCPLineApprox(geo::CVector3* left, geo::CVector3* right, float az) const;
    void GetCPLineApprox(geo::CVector3* left, geo::CVector3* right, geo::CVector3* point, float az,
                         float rate) const;

    bool Forks() const { return pNext[1] != nullptr; }

private:
    // Side bank geometry at interval i, fraction t; false when px is off the bank.
    bool BankAt(const SBankCell* cells, int count, int i, float t, float px, float* height,
                int* surface) const;
};

extern SAreaData* const pAreaAry[EAreaId_TERMINAL + 1];

void Init_AllArea();

} // namespace Vorq

extern const char* const gEAreaIdName[EAreaId_TERMINAL + 1];
extern const char* const sJctBlockNameAry[EJctBlockId_TERMINAL];
