// One whole race frame through the facade with the fullest field the game makes: a story race
// with three rivals and the densest traffic, the player on the auto-pilot. Against a plain loop
// of float steps measured in the same run. frame_share is the frame's share of a 60 Hz frame;
// cars is the mean number of rivals and traffic cars driven per frame.
#include "main/audio/clAudio.h"
#include "main/audio/clAudioDevice.h"
#include "main/audio/race/clRaceSoundOut.h"
#include "main/race/car/CMachine.h"
#include "main/race/control/CSeq.h"
#include "main/race/control/clCarDispManager.h"
#include "main/race/control/clGameInput.h"
#include "main/race/course/StageData.h"
#include "main/race/other/COtherGen.h"
#include "main/race/rival/CRivalCar.h"
#include "main/race/seq/CState.h"
#include "main/race/seq/SeqField.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace Vorq;

void Share(benchmark::State& state) {
    state.counters["frame_share"] = benchmark::Counter(
        double(state.iterations()) / 60.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The story's course comes from the source tree's data: set before the configuration is read.
void UseSourceData() {
    setenv("ARCADE_DATA_DIR", ZZ_SOURCE_DIR "/data", 1);
    setenv("ARCADE_CARRYOVER_FILE", "/dev/null", 1);
}

SConfigPlay FullestStory() {
    UseSourceData();
    SConfigPlay c{};
    c.eGameMode = EGameMode_Story;
    c.MyCar = {ECarType_BNR34, 23, 23, ETransmission_AT, EPlayView_3rd, false, true, false};
    c.Story.nLap = 2; // the densest traffic
    c.Story.eSeries = ESeries(2);
    c.Story.nCharacterNum = 3;
    const ECarType cars[3] = {ECarType_FD3S, ECarType_Z33, ECarType_S15};
    for (int i = 0; i < 3; ++i) {
        c.Story.eCharacterAry[i] = ECharacter(i + 1);
        c.Story.eCarTypeAry[i] = cars[i];
    }
    c.RaceField = GetConfigRaceField_Story(c.Story.eSeries, c.Story.nLap);
    c.RaceField.fGoalOdo = 1e9f;
    return c;
}

struct Field {
    SConfigPlay config = FullestStory();
    CMcPilot pilot;

    Field() {
        if (teSingleton<clCarDispManager>::getInstance() == nullptr)
            clCarDispManager::create(3, 12, 6);
        if (teSingleton<nsAudio::clAudio>::sm_instance == nullptr) {
            nsAudio::clAudioDevice::useLoopback(44100, 2);
            nsAudio::clAudio::create();
            clRaceSoundOut::install();
        }
        Start();
    }
    ~Field() { CSeq::End(); }

    void Start() {
        CSeq::End();
        CSeq::nRandomSeedOverride = 12345;
        if (!CSeq::Init(config)) {
            std::fprintf(stderr, "bench_race_frame: %s\n", CSeq::GetInitError());
            std::exit(1);
        }
        pilot.SetFirst(*CSeq::pMachine);
        // past the count-down, into the race proper
        for (int f = 0; f < 300; ++f)
            Frame();
    }

    void Frame() {
        pilot.fTargetSpeed = 200.0f * 277.77777f;
        pilot.fTargetPX = 0.0f;
        pilot.Drive(*CSeq::pMachine);
        clGameInput in;
        in.m_steer = -pilot.fHandle;
        in.m_gas = pilot.fAccel;
        in.m_brake = pilot.fBrake;
        in.m_gear = pilot.nGear - 1;
        CSeq::Exec(in);
    }

    int Cars() const {
        int n = 0;
        for (const CRivalCar* r : CSeq::pRivalCarAry)
            n += r != nullptr ? 1 : 0;
        if (CSeq::pOtherGen != nullptr)
            for (int i = 0; i < COtherGen::SLOT_NUM; ++i)
                n += CSeq::pOtherGen->abAlive[i] ? 1 : 0;
        return n;
    }
};

void BM_RaceFrameFullestField(benchmark::State& state) {
    Field field;
    double cars = 0.0;
    int frames = 0;
    for (auto _ : state) {
        field.Frame();
        ++frames;
        if (CState::eState != EPlayState_Run) {
            state.PauseTiming();
            field.Start();
            state.ResumeTiming();
        }
        cars += field.Cars();
    }
    state.counters["cars"] = frames > 0 ? cars / frames : 0.0;
    Share(state);
}
BENCHMARK(BM_RaceFrameFullestField)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Baseline: the same order of float work as a car step, written as a plain loop.
void BM_PlainFloatLoop(benchmark::State& state) {
    float v = 1.0f, x = 0.0f;
    for (auto _ : state) {
        for (int i = 0; i < 16 * 100; ++i) {
            const float a = 9800.0f * 0.3f - 0.0004f * v * v;
            const float vn = v + a * 0.016666668f;
            x += (v + vn) * 0.008333334f;
            v = vn;
        }
        benchmark::DoNotOptimize(x);
    }
    Share(state);
}
BENCHMARK(BM_PlainFloatLoop)->Unit(benchmark::kMicrosecond);

} // namespace
