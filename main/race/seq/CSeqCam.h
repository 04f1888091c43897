#pragma once
// The scripted cameras: the goal camera and the Ten mode's rival presentation.
#include "main/race/control/SInfoCarDisp.h"
#include "main/race/course/CSlit.h"
#include "main/race/geo/CAngle.h"
#include "main/race/geo/CVector.h"

#include <cstdint>

namespace Vorq {

struct SCamInfo {
    geo::CVector3 vPos;  // mm
    geo::CVector3 vView; // unit, from the looked-at point towards the camera
    geo::CAngle aRoll;
    float fFov = 0.0f; // degrees

    void Set(const SInfoCarCamera& record);
    SInfoCarCamera Get() const;
    SCamInfo Bridge(const SCamInfo& b, float t) const;
    void Print() const;
};

SCamInfo Camlet_FixedPos(const geo::CVector3& eye, const geo::CVector3& target, float fov);
SCamInfo Camlet_TenMcAndRi(const geo::CVector3& p, const geo::CVector3& q);
SCamInfo Camlet_TenRiRoll(const CSlit& rival, float r);
SCamInfo Camlet_TenMcFront(const CSlit& player, float px);

// The course point under a car: (x, road height, z).
geo::CVector3 CoursePoint(const CSlit& slit);

class CSeqCamGoal {
public:
    static void Init();
    static void Drive(SInfoCarCamera* cam);

    static inline int32_t eState = 0;
    static inline float fSec = 0.0f;
    static inline SCamInfo CamInfo_Store;
};

class CSeqCamTen {
public:
    static void Drive(SInfoCarCamera* cam, CSlit player, CSlit rival);
    static void First(SInfoCarCamera* cam, const CSlit& player, const CSlit& rival);
    static void Normal(SInfoCarCamera* cam, const CSlit& player, const CSlit& rival);
    static void Boss(SInfoCarCamera* cam, const CSlit& player, const CSlit& rival);
};

} // namespace Vorq
