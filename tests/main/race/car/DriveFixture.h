#pragma once
// A player car on a hand-made course, driven by the auto-pilot frame by frame in the race
// facade's order.
#include "main/race/car/CMachine.h"
#include "tests/main/race/course/CourseFixture.h"

#include <cmath>
#include <memory>

namespace drive {

constexpr double kPi = 3.14159265358979;

inline Vorq::STireDimension Dim() {
    Vorq::STireDimension d;
    d.vFront = {730, 300, 1230};
    d.vRear = {695, 300, -1170};
    d.nPattern = 5;
    return d;
}

struct Course {
    fixture::Tables t;
    Vorq::SAreaData a;
    Vorq::SAreaData* list[2] = {&a, nullptr};
    Vorq::CAreaProcessorLoop proc;

    // a 30 km straight, or a 200 m circle that closes on itself
    explicit Course(bool circle) {
        t.sec = circle ? fixture::Circle(128, 200000.0, 1, 2 * kPi) : fixture::Straight(3000, 10000.0f);
        fixture::Bind(a, t);
        a.pPrev[0] = a.pNext[0] = &a;
        proc.Init(list);
    }
};

struct Run {
    Course course;
    Vorq::CSetting setting;
    const Vorq::SSettingSet* set = nullptr;
    Vorq::CMachine car;
    Vorq::CMcPilot pilot;
    Vorq::CHitDriver hits{16};

    Run(bool circle, ECarType type, int power = 10, int handling = 10, ETransmission t = ETransmission_AT)
        : course(circle) {
        Vorq::CSetting::Init();
        set = setting.GetSettingPt(EStage_Free_Metro, type, true, power, handling, t, Dim());
        car.Init(0, *set, course.proc, Vorq::EHitReaction_Normal, Vorq::EWallReaction_Normal, false);
        car.SetFirstPos(&course.a, 20000.0f, 0.0f, 0.0f);
        pilot.SetFirst(car);
    }

    void Frame(float targetSpeed, float targetPX = 0.0f) {
        pilot.fTargetSpeed = targetSpeed;
        pilot.fTargetPX = targetPX;
        pilot.Drive(car);
        Vorq::CIOBase io;
        io.fHandle = pilot.fHandle;
        io.fAccel = pilot.fAccel;
        io.fBrake = pilot.fBrake;
        io.nGear = pilot.nGear;
        car.PreDrive(io);
        car.PrepHit();
        hits.nHit = 0;
        hits.Regist(car.Hit);
        hits.Drive();
        car.HitReaction();
        car.WallReaction();
        car.PostDrive();
        car.PrepBand();
    }
};

} // namespace drive
