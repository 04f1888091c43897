#pragma once
// The test drive's car: a small car model of its own over the ground-collision grid (velocity
// pulled toward a drive velocity, engine rpm on a speed curve, four tyre contacts with suspension
// strokes, a posture fitted to the contacts).
#include "main/debug/testdrive/stGeometry.h"

#include <cstdint>

// One point of a gear's speed curve: rpm and the drive speed (per second) at it.
struct stGearPoint {
    float rpm;
    float speed;
};

struct stCarGear {
    const stGearPoint* curve;
    int32_t pointCount;
    float topRpm;
    float rpmStep;        // rpm change per frame
    float accelThreshold; // accelerator above which the engine drives
    float coastOffset;    // per second
};

// Suspension tuning of one axle.
struct stSuspensionParam {
    float strokeLimit;
    float restStroke;
    float returnLow;  // return rate while the stroke is at or below rest
    float returnHigh; // return rate while it is above rest
    float rollGain;
    float spare;
};

// The car's parameter record.
struct _st_car_status_ {
    float inertiaWeight;
    float gripLimit;
    float tractionMin;
    float tractionRise;
    float tractionFall;
    float slipGrip;
    float keepForward;
    float keepBackward;
    int32_t spinMode;
    float inertiaRate;
    float spinAngle;
    float alignRate;
    float slipAngleMax;
    float spinYaw;
    float spinSteer;
    float spinSteerBase;
    float spinYaw2;
    float alignTraction;
    float frontTireRadius;
    float rearTireRadius;
    stVector3 tirePos[4]; // front +x, front -x, rear +x, rear -x, in car coordinates
    const stCarGear* gearTable;
    int32_t gearCount;
};

namespace nsCarData {
extern const _st_car_status_ CarStatusCarData;
}

extern const stSuspensionParam g_suspFront; // tyres 0 and 1
extern const stSuspensionParam g_suspRear;  // tyres 2 and 3

class clPlayerCar {
public:
    clPlayerCar(int id, const _st_car_status_* status, float x, float z, float dirDeg);
    ~clPlayerCar() = default;

    float getSpeedKM(bool) const;
    float getSuspension(int tire) const { return m_suspension[tire]; }
    void addForce(const stVector3* v);
    void setReverse(bool reverse);
    void dispInfo() {}
    void execDrawFunc();
    void setTranslate(const clVector3* p, bool withPrevious);
    void setRPM(float rpm);

    // Tyres, posture and roll.
    void addRoll(const clVector3* v);
    void calcPosture();
    void execTireAction();
    void calcRoll();
    void execTireAction2();
    void calcPostureTire();
    void setPosture(const clMatrix* m);
    void setPostureWithTranslate(const clMatrix* m);
    void calcPostureFit();

    // Walls, jumps and knocks.
    void chkWallHit();
    void hit(float) {}
    void hit(float x, float y, float z);
    bool goJump(float power);
    void hitRoll(float, float, float);
    void rotateDirection(float deg);

    // One frame: steering -1..1, accelerator and brake 0..1; drive false removes the drive.
    void exec(float steer, float accel, float brake, bool drive);

    int32_t m_id;
    const _st_car_status_* m_status;
    int32_t m_gear = 0;
    float m_rpm = 0.0f;
    float m_driveSpeed = 0.0f;
    float m_accel = 0.0f;
    float m_rpmBrake = 0.0f;
    float m_rpmRateScale = 1.0f;
    bool m_engineDriven = true;
    bool m_reverse = false;
    const stCarGear* m_gearTable;
    int32_t m_gearCount;
    float m_wallKeep = 0.7f;
    bool m_steerReverse = false;
    float m_gripLimit;
    float m_slipGrip;
    stVector3 m_pos;
    stVector3 m_prevPos;
    stMatrix m_posture;
    stMatrix m_dispPosture;
    stMatrix m_drawPosture;
    stVector3 m_steerDir{};
    stVector3 m_driveDiff{};
    stVector3 m_driveVel{};
    stVector3 m_vel{};
    stVector3 m_inertia{};
    stVector3 m_fallVel{};
    stVector3 m_groundNormal{0.0f, 1.0f, 0.0f};
    stVector3 m_push{};
    float m_pushDecay = 0.95f;
    float m_steer = 0.0f;
    float m_dir;
    float m_dirDelta = 0.0f;
    float m_prevDir;
    float m_traction = 0.0f;
    float m_speedKm = 0.0f;
    float m_frontTireRot = 0.0f;
    float m_rearTireRot = 0.0f;
    stVector3 m_roll{};
    bool m_wallHit = false;
    bool m_wallHitFront = false;
    bool m_wallHitRear = false;
    int32_t m_wallHitWait = 0;
    bool m_tireGround[4] = {true, true, true, true};
    stVector3 m_tirePos[4]{};
    float m_suspension[4];
    stVector3 m_jumpBase{};
    stVector3 m_jumpVel{};
    stVector3 m_jumpNormal{};
    bool m_jumping = false;
    bool m_inAir = false;
    bool m_landed = false;
    float m_maxFallSpeed = 35.0f;
    float m_driveScale = 1.0f;
    bool m_spin = false;
    float m_gripBonus = 0.0f;
    float m_tractionMinScale = 1.0f;
    float m_driveGain = 1.0f;
    float m_gripScale = 1.0f;
    float m_wallProbeScale = 1.0f;
    stVector3 m_wallPoint{};

private:
    void orthonormalise();
    void dirFromForward();
    void turnBy(double deg, bool withDraw);
};

// The speed (per second) a gear's curve gives at an rpm, and the rpm at a speed.
float gearSpeedAtRpm(const stCarGear& gear, float rpm);
float gearRpmAtSpeed(const stCarGear& gear, float speed);
