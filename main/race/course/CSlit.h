#pragma once

#include "main/race/course/CAreaProcessor.h"
#include "main/race/course/CLine2D.h"

namespace Vorq {

// One section interval, built from a record and the record after it.
struct CSection {
    CLine2D LineLeft;
    CLine2D LineRight;
    geo::CVector2 vDir;
    geo::CVector2 vGuide0;
    geo::CVector2 vGuide1;
    CLine2D LineSide;
    float fLeft = 0, fRight = 0, fY = 0, fSideY = 0;
    float fInvR = 0;
    float fOdo = 0;

    void Set(const SSectionData& rec, float base, const SSectionData& next);
    static void GetPair(CSection* a, CSection* b, const SSectionData& rec, float base,
                        const SSectionData& next);
    // p lies on or ahead of this interval's first section line
    bool IsAhead(const geo::CVector2& p) const {
        const geo::CVector2& c = LineSide.v2Pos;
        const geo::CVector2& s = LineSide.v2Dir;
        return (p.y - c.y) * s.x - (p.x - c.x) * s.y >= 0.0f;
    }
};

struct SSectInfo {
    SAreaData* pArea = nullptr;
    int32_t nSection = 0;
    float fT = 0.0f;
};

struct SFirstPoint {
    int32_t nAreaCur = 0;
    SAreaData* pArea = nullptr;
    float fAZ = 0.0f;
    float fSigmaAZMax = 0.0f;
    float fPX = 0.0f;

    void Print(const char* title) const;
};

class CSectionManager {
public:
    void Init(CAreaProcessorBase& proc) { pAreaProc = &proc; }
    float SetFirst(const SFirstPoint& fp);
    void Drive(float odo);
    void Drive(const geo::CVector2& p);
    void Cover_PrevOrNext();
    void Set_Sections();
    int GetPrevCur_OfNeighbor(float odo) const;
    int GetPrevCur_OfNeighbor(const geo::CVector2& p) const;
    SPathInfo GetPathInfo_InterArea(float odo) const;
    SSectInfo GetSectInfo_InterArea(float odo) const;
    SSectInfo GetSectInfo_InterArea(int d) const;
    EJctState GetJctState() const;

    SAreaData* GetArea() const { return AreaInfo.pArea; }

    CSection SectionAry[4];
    float fSigmaAZMax = 0.0f;
    CAreaProcessorBase* pAreaProc = nullptr;
    SAreaProcessorInfo AreaInfo;
    int32_t nSectionCur = 0;

private:
    // record i of the window's reach (-1 .. nSection + 2 of the current area) and its base
    const SSectionData& Record(int i, SAreaData* prev, SAreaData* now, SAreaData* next, float* base) const;
};

struct SRoadPoly {
    geo::CVector3 vLeft0, vRight0, vRight1, vLeft1;
};

class CSlit : public CSectionManager {
public:
    void Init(CAreaProcessorBase& proc) { CSectionManager::Init(proc); }
    void SetFirst(const SFirstPoint& fp);
    void SetFirst(SAreaData* area, float az, float sigmaAZMax, float px);
    void Consist(float odo, float px);
    void Consist(const geo::CVector2& p);
    void MoveSX(float sx);
    SFirstPoint GetFirstPoint(float odo, float px) const;
    void Get_InterPara2(float* t, geo::CVector2* center, geo::CVector2* side, float* sxSpline, float* sx,
                        geo::CVector2* pos, const CSection& a, const CSection& b, float odo, float px) const;
    void Get_InterPara(float* t, geo::CVector2* center, geo::CVector2* side, float* sx, const CSection& a,
                       const CSection& b, const geo::CVector2& p) const;
    void Set_AdditionalPara();

    // road queries of the position
    geo::CMatrix GetMatrix() const;
    geo::CVector3 GetN() const;
    geo::CVector2 GetTangent() const { return vTangent; }
    float GetY() const { return fY; }
    float GetInvR() const { return fInvR; }
    float GetSXLeft() const { return fSXLeft; }
    float GetSXRight() const { return fSXRight; }
    geo::CVector2 Get_SplinePos(float t) const;
    geo::CVector3 OdoSX2World(float odo, float sx) const;
    geo::CVector2 OdoPX2World_OfNeighbor(float odo, float px) const;
    float GetY_OfNeighbor(const geo::CVector2& p) const;
    bool GetHit_OfNeighbor(geo::CVector2* push, geo::CVector2* wall, const geo::CVector2& p) const;
    float GetApproxInvR_Sporadically(float ahead, float half) const;
    EAreaId GetAreaId_Next() const;
    float GetPXCompensationRate(float dOdo) const;
    void GetTenRivalLine(geo::CVector3* left, geo::CVector3* right, float dAZ) const;
    int GetNeighborPolygon(SRoadPoly* out, int max, float ahead, float behind) const;
    float GetAZ() const { return fOdo - fSigmaAZMax; }

    float fT = 0;
    float fSXSpline = 0;
    geo::CVector2 vCenter;
    geo::CVector2 vSide;
    geo::CVector2 vPos;
    float fSX = 0;
    float fPX = 0;
    float fOdo = 0;
    float fSXLeft = 0, fSXRight = 0;
    float fPXLeft = 0, fPXRight = 0;
    float fY = 0;
    float fInvR = 0;
    geo::CVector2 vTangent;
    geo::CAngle aPhi;

protected:
    geo::CVector2 SplinePoint(float t) const;
    geo::CVector2 SplineOffset(float t) const;
    // plane-point interpolation on the window pair k, k+1
    void PlaneOnPair(int k, const geo::CVector2& p, float* t, geo::CVector2* center,
                     geo::CVector2* side) const;
    geo::CVector2 ChordPointAt(float odo) const;
};

class CSlitAdv : public CSlit {
public:
    bool LimitReverse(geo::CVector3* out, const geo::CVector3& pos, float back, float speed) const;
    geo::CAngle GetApproxPhi_Sporadically(float ahead, float half) const;

    float fPXPrev = 0;
    float fOdoPrev = 0;
    float fOdoMax = 0;
    float fOdoMaxPrev = 0;
};

} // namespace Vorq
