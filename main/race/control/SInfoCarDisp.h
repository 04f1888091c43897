#pragma once

#include "engine/math/kvMatrix44f.h"
#include "engine/math/kvVec3f.h"
#include "main/race/course/CAreaProcessor.h"

// Records handed to the displays, in render units: positions are mm x 0.01 and matrices
// have rows right, up, back and the translation in elements 12 to 14.

// Display wheel slots 0..3 hold the simulation's wheels 1, 0, 3, 2.
struct SInfoCarDisp {
    bool bDisp;
    Zuz::Math::kvMatrix44f mBody;
    Zuz::Math::kvMatrix44f mTireAry[4];
    bool bBrakeLamp;
    bool bLampSub;
    bool bPassing;
    Zuz::Math::kvMatrix44f mTireLocalAry[4];
    float fTireSpinAry[4];
};

// A value-initialised record means no effect.
struct SInfoCarEffect {
    Zuz::Math::kvVec3f vContactAry[4];
    Zuz::Math::kvVec3f vVelocity;
    bool bFlag;
    float fSmokeAry[4];
    float fSpinSmokeAry[2];
    float fDustAry[2][2];
    float fSpark;
    Zuz::Math::kvVec3f vSparkPos;
    Zuz::Math::kvVec3f vCarVelocity;
    bool bBackfire;
};

struct SInfoCarCamera {
    Zuz::Math::kvMatrix44f mView; // inverse of the camera pose
    float fFovY;                  // radians
    float fNear;
    float fSpeedEffect1;
    float fSpeedEffect2;
};

struct SInfoOnComerDisp {
    Zuz::Math::kvMatrix44f mPose;
};

struct SInfoPlace {
    EAreaId eAreaId;
    float fAZ;
};
