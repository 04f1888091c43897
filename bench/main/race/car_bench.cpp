// One simulation step of the player's car, alone and with 30 collision bodies around it,
// against a plain loop of the same kind of float work. The counter frame_share is the step's
// share of a 60 Hz frame.
#include "tests/main/race/car/DriveFixture.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// time per step divided by 1/60 s
void Share(benchmark::State& state) {
    state.counters["frame_share"] = benchmark::Counter(
        double(state.iterations()) / 60.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A car running laps of the 200 m circle at 100 km/h.
struct Warm {
    drive::Run run{true, ECarType_BNR34};
    Warm() {
        for (int i = 0; i < 300; ++i)
            run.Frame(27777.777f);
    }
};

void BM_CarStep(benchmark::State& state) {
    Warm w;
    for (auto _ : state) {
        w.run.Frame(27777.777f);
        benchmark::DoNotOptimize(w.run.car.vPos);
    }
    Share(state);
}
BENCHMARK(BM_CarStep);

// The same step with 30 more bodies in the solver: traffic-sized boxes on a ring around the
// car's course, a few of them close enough to touch it.
void BM_CarStepWith30Bodies(benchmark::State& state) {
    Warm w;
    w.run.hits.Init(32);
    std::vector<Vorq::CHit> others(30);
    for (int i = 0; i < 30; ++i) {
        const double a = 2 * drive::kPi * i / 30.0;
        const double r = 200000.0 + (i % 3 - 1) * 2500.0;
        const geo::CVector3 p(float(r * (1 - std::cos(a))), 0.0f, float(r * std::sin(a)));
        geo::CMatrix m;
        m.Set(geo::CAngle::FromRad(float(a)), 1, {});
        others[size_t(i)].Init(*Vorq::pHitBox[ECarType_NZE121], 4 + i, ECarType_NZE121);
        others[size_t(i)].SetFirstPos(m, p);
        others[size_t(i)].Prep(m, p, {});
    }
    for (auto _ : state) {
        Vorq::CMachine& car = w.run.car;
        w.run.pilot.Drive(car);
        Vorq::CIOBase io;
        io.fHandle = w.run.pilot.fHandle;
        io.fAccel = w.run.pilot.fAccel;
        io.fBrake = w.run.pilot.fBrake;
        io.nGear = w.run.pilot.nGear;
        car.PreDrive(io);
        car.PrepHit();
        w.run.hits.nHit = 0;
        w.run.hits.Regist(car.Hit);
        for (Vorq::CHit& h : others)
            w.run.hits.Regist(h);
        w.run.hits.Drive();
        car.HitReaction();
        car.WallReaction();
        car.PostDrive();
        car.PrepBand();
        benchmark::DoNotOptimize(car.vPos);
    }
    Share(state);
}
BENCHMARK(BM_CarStepWith30Bodies);

// Baseline: 1000 trapezoidal steps of a point with a square-root drag, the plainest float
// work of the same kind.
void BM_PlainLoop(benchmark::State& state) {
    float x = 0.0f, v = 1.0f;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            const float a = 1.0f - 0.01f * v * std::sqrt(std::fabs(v));
            const float v1 = v + a * (1.0f / 60.0f);
            x += (v + v1) * 0.5f * (1.0f / 60.0f);
            v = v1;
        }
        benchmark::DoNotOptimize(x);
    }
    Share(state);
}
BENCHMARK(BM_PlainLoop);

} // namespace
