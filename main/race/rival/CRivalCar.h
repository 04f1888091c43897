#pragma once

#include "main/race/band/CBand.h"
#include "main/race/car/CBody.h"
#include "main/race/car/CEulerGeo.h"
#include "main/race/car/CHit.h"
#include "main/race/car/CMachine.h"
#include "main/race/car/CRivalSetting.h"
#include "main/race/car/CSus.h"
#include "main/race/car/CTire.h"
#include "main/race/control/SInfoCarDisp.h"
#include "main/race/course/CSlit.h"
#include "main/race/pace/SPotentialInfo.h"
#include "main/race/pace/SRivalAccData.h"
#include "main/race/pace/SRivalIO.h"
#include "main/race/sound/CSE.h"

#include <cstdint>

namespace Vorq {

// The body of a computer rival: no engine or tyres, it moves in course coordinates under a
// drive force toward its driver's target speed and a lateral force toward its steering
// demand, bounces on a spring, sways, collides, and runs on a clock its driver and its band
// stretch.
class CRivalCar {
public:
    CRivalCar();

    void Init(int index, const SRivalSettingSet& set, CAreaProcessorBase& areas);
    void SetFirst(const SFirstPoint& point, float speed);
    void SetFirst(SAreaData* area, float distance, float lateral, float speed);
    void PreDrive(const SRivalIO& io);
    void SetdT(float frameTime, float timeScale);
    void DriveBump();
    void DriveBelt(float targetSpeed, float steer);
    void LimitBump();
    void PrepHit();
    void HitReaction();
    void WallReaction();
    void PostDrive();
    void PrepBand();
    void ForceBindOdoPX(float distance, float lateral);
    SPotentialInfo GetPotentialInfo() const;
    void GetInfoCarDisp(SInfoCarDisp* out) const;
    void GetInfoCarEffect(SInfoCarEffect* out) const;
    void GetInfoCarCamera(SInfoCarCamera* out, int) const;
    void End() {}

    int32_t nIndex = 0;
    ECarType eCarType = ECarType_NONE;
    bool bPictureOff = false;
    float fDT = 0.016666668f;
    float fGravity = 0.0f;
    const SPowerData* pPower = nullptr;
    const SBodyData* pBodyData = nullptr;
    const SSusData* pSusData = nullptr;
    CMulti Multi;
    CHit Hit;
    CBand Band;
    CSus Sus;
    CRivalAcc Acc;
    CBody Body;
    CEulerGeo1D EulerV;
    CEulerGeo2D EulerP;
    CSlitAdv Slit;
    CTouch Touch;
    geo::CMatrix mFrame;
    geo::CMatrix mFrameT;
    CPlain PlainPrev;
    float fHeight = 0.0f;
    float fVSpeed = 0.0f;
    float fBump = 0.0f;
    geo::CVector2 vPlanePos; // (minus the distance, lateral offset)
    geo::CVector2 vPlanePosPrev;
    geo::CVector2 vVel; // (forward, lateral) before the speed scale; forward < 0 moving on
    geo::CVector3 vPos;
    geo::CVector3 vPosPrev;
    geo::CVector3 vWorldVel;
    geo::CAngle aSpin;
    geo::CAngle aFrontWheel;
    geo::CAngle aYaw;
    float fRawSpeed = 0.0f;
    float fSpeed = 0.0f;
    float fSteerAuthority = 0.0f;
    CRivalSE SE;
    bool bBlow = false;
    float fTimeScale = 1.0f;
    bool bHold = false;

private:
    void Orient(const geo::CMatrix& course, const geo::CVector3& point);
    geo::CVector3 CoursePoint() const { return {Slit.vPos.y, Slit.fY, Slit.vPos.x}; }
};

} // namespace Vorq
