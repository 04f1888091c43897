#pragma once

#include "main/race/car/CEulerGeo.h"
#include "main/race/car/CHit.h"
#include "main/race/car/CRivalSetting.h"
#include "main/race/car/CTire.h"
#include "main/race/control/SInfoCarDisp.h"
#include "main/race/course/CSlit.h"
#include "main/race/other/SLxPacketOther.h"
#include "main/race/pace/SPotentialInfo.h"
#include "main/race/sound/CSE.h"

#include <cstdint>

namespace Vorq {

// The body of one traffic car: it slides along the course in course coordinates under a
// force that holds its speed and a lateral force from its driver, always facing along the
// road, with a small pitch and roll sway, and collides with cars and walls.
class COtherCar {
public:
    COtherCar();

    void Init(int displayId, int serial, const SOtherSettingPtSet& set, CAreaProcessorBase& areas,
              float variation);
    void SetFirst(const SFirstPoint& point, float speed);
    void SetFirst(SAreaData* area, float distance, float areaStart, float lateral, float speed);
    void PreDrive(float targetSpeed, float steering);
    void DriveBelt(float targetSpeed, float steering);
    void BodyPreDrive();
    void PrepHit();
    void HitReaction();
    void WallReaction();
    void PostDrive();
    void BodyPostDrive();
    SPotentialInfo GetPotentialInfo() const;
    void GetLxPacket(SLxPacketOther* out) const;
    void GetInfoCarDisp(SInfoCarDisp* out) const;
    void GetInfoCarCamera(SInfoCarCamera* out, int mode) const;
    const char* GetTypeStr() const;
    static const char* GetTypeStr(ECarType type);
    void End() {}

    // Offset of wheel k in the body frame (0 front left, 1 front right, 2 rear left, 3 rear right).
    geo::CVector3 WheelOffset(int k) const;

    int32_t nDispId = 0;
    int32_t nSerial = 0;
    ECarType eCarType = ECarType_NONE;
    int32_t nFPS = 60;
    float fDT = 0.016666668f;
    float fGravity = 0.0f;
    float fMass = 0.0f;
    const SBodyData* pBodyData = nullptr;
    CHit Hit;
    CEulerGeo2D EulerP;
    CSlitAdv Slit;
    CTouch Touch;
    geo::CMatrix mFrame;
    geo::CMatrix mFrameT;
    geo::CVector2 vPlanePos; // (minus the distance, lateral offset)
    geo::CVector2 vPlanePosPrev;
    geo::CVector2 vVel; // (forward, lateral); forward is negative when moving forward
    geo::CVector3 vPos; // the course's world point at the car
    geo::CVector3 vPosPrev;
    geo::CVector3 vWorldVel;
    geo::CAngle aYaw[2]; // always 0: the car faces along the course
    float fSpeed = 0.0f;
    CEulerHelioAngle Roll;
    CEulerHelioAngle Pitch;
    geo::CVector3 vBodyPos; // world position raised by the ride height
    geo::CVector3 vBodyPosPrev;
    geo::CMatrix mBody;
    geo::CVector3 vWheelAry[4];
    geo::CAngle aSpin;
    float fSusAry[4] = {};
    COtherSE SE;

private:
    void PlaceAndOrient();
    void PlaceWheels();
    void Spin();
};

} // namespace Vorq
