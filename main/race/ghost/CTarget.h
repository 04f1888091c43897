#pragma once

#include "main/race/band/CBand.h"
#include "main/race/car/CBody.h"
#include "main/race/car/CEulerGeo.h"
#include "main/race/car/CHit.h"
#include "main/race/car/CRivalSetting.h"
#include "main/race/car/CTire.h"
#include "main/race/control/SInfoCarDisp.h"
#include "main/race/course/CSlit.h"
#include "main/race/other/COtherGen.h"
#include "main/race/pace/SPotentialInfo.h"
#include "main/race/rival/CPotential.h"
#include "main/race/sound/CSE.h"
#include "main/race/trail/CSampler.h"

#include <cstdint>

namespace Vorq {

// The recorded opponent of target mode: it follows a point moving along its recorded run,
// steers a sideways offset from it past traffic, is pushed by collisions, and replays its run
// at the pace its band asks for.
class CTarget {
public:
    static constexpr int SAMPLE_MIN = 3;

    bool Init(int index, const STargetSettingSet& set, const char* file);
    void SetFirst();
    void PreDrive(const COtherGen* traffic);
    void PrepHit();
    void HitReaction();
    void WallReaction();
    void PostDrive();
    void PrepBand();
    SSampleInfo070426 GetSampleInfo() const;
    SPotentialInfo GetPotentialInfo() const;
    SSampleInfo070426 GetSample_Dual(float t, float w) const;
    float DrivePotential(const COtherGen* traffic, const SSampleInfo070426& s);
    void DriveSideOfs(float steer);
    void DrivePress();
    void GetInfoCarDisp(SInfoCarDisp* out) const;
    void GetInfoCarEffect(SInfoCarEffect* out) const;
    void GetInfoCarCamera(SInfoCarCamera* out, int mode) const;
    void End();

    // The run still has samples ahead of the run time.
    bool RunLasts() const;

    CSampler Sampler;
    CSampler SamplerDual;
    int32_t nIndex = 0;
    int32_t nKind = 0;
    float fInter = 0.0f;
    CAreaProcessorStraight AreaProc;
    CSlit SlitTrail;
    CSlitAdv Slit;
    SEnvData Env{};
    CHit Hit;
    CBand Band;
    const SBodyData* pBodyData = nullptr;
    CBodyBasic Body;
    CTouch Touch;
    CPlain Plain;
    geo::CAngle aWheelRot;
    CRivalSE SE;
    float fDualRate = 1.0f;
    geo::CVector3 vTrailPos;
    geo::CVector3 vTrailPosPrev;
    geo::CVector3 vTrailVel;
    geo::CEuler TrailRot;
    CEulerHelio2D Press; // collision offset (z, x), a damped spring back to zero
    CEulerHelio1D Side;  // sideways offset from the run line
    geo::CVector3 vPos;
    geo::CVector3 vPosPrev;
    geo::CVector3 vVel;
    geo::CMatrix Matrix;
    CPotential Potential;

private:
    // The sample the frame's steps read, taken in PreDrive.
    SSampleInfo070426 Current;
};

} // namespace Vorq
