// One frame of the traffic pool with every slot in use on the longest stage of the course,
// against a plain loop of the same kind of float work. The counter cars is the mean number of
// traffic cars driven per frame; frame_share is the frame's share of a 60 Hz frame.
#include "main/race/control/clCarDispManager.h"
#include "main/race/course/StageData.h"
#include "main/race/other/COtherGen.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

using namespace Vorq;

void Share(benchmark::State& state) {
    state.counters["frame_share"] = benchmark::Counter(
        double(state.iterations()) / 60.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

EStage LongestStage() {
    EStage best = EStage(1);
    for (int s = 1; s < EStage_TERMINAL; ++s)
        if (StageAry[s].ppArea != nullptr && GetStageLength(EStage(s)) > GetStageLength(best))
            best = EStage(s);
    return best;
}

// A leader at 216 km/h down the middle of the longest stage, with a full pool of traffic.
struct Race {
    static constexpr float kSpeed = 60000.0f;

    explicit Race(const SOtherDisposalConfig& config) : stage(LongestStage()) {
        proc.Init(StageAry[stage].ppArea);
        length = GetStageLength(stage);
        pace.fRateNorm = 1.0f;
        Restart(config);
    }

    void Restart(const SOtherDisposalConfig& config) {
        gen.End();
        gen = COtherGen();
        odo = 200000.0f;
        player.Init(proc);
        player.SetFirst(StageAry[stage].ppArea[0], odo, 0.0f, 0.0f);
        gen.Init(config, 0x12345678, proc, 0, 0);
        SAreaProcessorInfo info = player.AreaInfo;
        gen.SetFirst(info, player.fSigmaAZMax, player.GetAZ());
    }

    void Frame() {
        odo += kSpeed / 60.0f;
        player.Consist(odo, 0.0f);
        const float o[4] = {odo, odo, odo, odo};
        const float v[4] = {kSpeed, kSpeed, kSpeed, kSpeed};
        const CPaceMaker* p[4] = {&pace, &pace, &pace, &pace};
        const float s[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        gen.AIDrive();
        gen.DriveLife(player, o, v, p, s);
        gen.CarPreDrive();
        gen.CarPrepHit();
        hit.nHit = 0;
        gen.CarRegistHit(&hit);
        hit.Drive();
        gen.CarHitReaction();
        gen.CarWallReaction();
        gen.CarPostDrive();
        gen.GetLxPacket(packet);
    }

    int Alive() const {
        int n = 0;
        for (bool a : gen.abAlive)
            n += a;
        return n;
    }

    EStage stage;
    CAreaProcessorStraight proc;
    float length = 0.0f;
    CSlitAdv player;
    CPaceMaker pace;
    COtherGen gen;
    CHitDriver hit{16};
    SLxPacketOther packet[12];
    float odo = 0.0f;
};

void BM_TrafficFrame(benchmark::State& state) {
    Init_AllArea();
    clCarDispManager::create(0, 0, 0);
    SOtherDisposalConfig config = OtherDisposalConfigAry[state.range(0)];
    // Seeds every few metres: as many cars as the pool holds.
    for (float& d : config.fDensity)
        d = 1.0f;
    config.fSeedThreshold = 1.0f;
    auto race = std::make_unique<Race>(config);
    for (int i = 0; i < 600; ++i)
        race->Frame();
    double cars = 0.0;
    for (auto _ : state) {
        race->Frame();
        cars += race->Alive();
        if (race->odo > race->length - 400000.0f) {
            state.PauseTiming();
            race->Restart(config);
            for (int i = 0; i < 600; ++i)
                race->Frame();
            state.ResumeTiming();
        }
    }
    state.counters["cars"] = cars / double(state.iterations());
    Share(state);
    race->gen.End();
    teSingleton<clCarDispManager>::destroy();
}
BENCHMARK(BM_TrafficFrame)->Arg(7)->Arg(4)->Unit(benchmark::kMicrosecond);

// Baseline: twelve bodies stepped by a trapezoid rule with a square-root drag, 100 steps
// each, the plainest float work of the same kind.
void BM_PlainLoop(benchmark::State& state) {
    float x[12] = {}, v[12] = {};
    for (auto _ : state) {
        for (int k = 0; k < 12; ++k)
            for (int i = 0; i < 100; ++i) {
                const float a = 1.0f - 0.01f * v[k] * std::sqrt(std::fabs(v[k]));
                const float v1 = v[k] + a * (1.0f / 60.0f);
                x[k] += (v[k] + v1) * 0.5f * (1.0f / 60.0f);
                v[k] = v1;
            }
        benchmark::DoNotOptimize(x);
    }
    Share(state);
}
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMicrosecond);

} // namespace
