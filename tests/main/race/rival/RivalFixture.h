#pragma once
// A player car and a computer rival on a hand-made 30 km straight.
#include "main/race/rival/CRivalAI.h"
#include "main/race/rival/CRivalCar.h"
#include "tests/main/race/car/DriveFixture.h"

namespace rivaltest {

struct Field {
    drive::Run player{false, ECarType_BNR34};
    Vorq::CRivalSetting setting;
    Vorq::SRivalSettingSet set;
    Vorq::CRivalCar car;
    Vorq::CRivalAI ai;
    Vorq::CRivalCar* rivals[3] = {&car, nullptr, nullptr};

    Field() {
        set = *setting.GetSettingPt(EStage_Free_Metro, ECarType_FD3S, drive::Dim(), 10, 10, 10, 10, false);
    }

    void Place(float odo, float px, float speed) {
        car.Init(1, set, player.course.proc);
        car.SetFirst(&player.course.a, odo, px, speed);
    }

    // The player's odometer as the rival's driver reads it, moved without driving the car.
    void PlayerAt(float odo, float advance = 0.0f) {
        player.car.Slit.fOdoPrev = odo - advance;
        player.car.Slit.fOdo = odo;
    }

    // One frame of the rival in the race facade's order.
    void Frame() {
        ai.Drive(&car, nullptr, &player.car, rivals);
        car.PreDrive(ai.IO);
        car.PrepHit();
        player.hits.nHit = 0;
        player.hits.Regist(car.Hit);
        player.hits.Drive();
        car.HitReaction();
        car.WallReaction();
        car.PostDrive();
        car.PrepBand();
    }
};

} // namespace rivaltest
