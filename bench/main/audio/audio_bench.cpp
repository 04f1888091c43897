// The per-frame audio update with every slot busy: 4 engines, 15 loops (the
// 10 the game loads, plus 5 more started directly), 8 others and 24 one-shots,
// on OpenAL Soft's loopback device. Baselines in the same run: the update with
// nothing loaded, and OpenAL Soft rendering one 60 Hz frame of those sources.
#include "main/audio/clAudio.h"
#include "main/audio/clAudioControl.h"
#include "main/audio/clAudioDevice.h"
#include "main/audio/clAudioManage.h"
#include "tools/soundgen/SoundSet.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kFrameSamples = kRate / 60;
constexpr double kFrameMicroseconds = 1e6 / 60.0;

// Generated once per run into a folder of its own.
const std::string& dataDir() {
    static const std::string dir = [] {
        const std::string d =
            std::filesystem::temp_directory_path() / ("audio_bench_" + std::to_string(::getpid()));
        nsSoundGen::stGenerateOptions options;
        options.music = false;
        std::string error;
        if (!nsSoundGen::generate(d, options, &error))
            std::fprintf(stderr, "bench: %s\n", error.c_str());
        std::FILE* const lua = std::fopen((d + "/audio.lua").c_str(), "w");
        if (lua) {
            std::fputs("BGM_VOLUME_TYPE_MIDDLE = 0.26\n", lua);
            std::fclose(lua);
        }
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(dataDir(), ec);
        });
        return d;
    }();
    return dir;
}

nsAudio::clAudio* startAudio(bool busy) {
    ::setenv("ARCADE_DATA_DIR", dataDir().c_str(), 1);
    nsAudio::clAudioDevice::useLoopback(kRate, 2);
    nsAudio::clAudio* const audio = nsAudio::clAudio::create();
    audio->setMasterVolPer(1.0f);
    if (!busy)
        return audio;
    audio->initializeOneshot();
    audio->initializeOther();
    const int carTypes[4] = {9, 15, 33, 23};
    for (int car = 0; car < 4; ++car) {
        audio->initializeEngine(car, carTypes[car], 5);
        audio->playEngine(car);
        audio->setEngineRpm(car, 3000 + 1000 * car);
        audio->accelOn(car);
    }
    audio->initializeLoop(9, 5, 0);
    nsAudio::clAudioControl* const control = nsAudio::clAudio::audioControl;
    for (const int slot : {4, 11, 12, 13, 14}) // not loaded by the game's loop set: filled here
        control->LoopSndLoad(slot, slot);
    for (int slot = 0; slot < 15; ++slot)
        control->LoopSndStart(slot);
    for (int slot = 0; slot < 8; ++slot)
        audio->playOther(slot);
    for (int id = 30; id < 54; ++id) { // every binding taken, looping so none ends
        audio->setOneshotLooping(id, true);
        audio->playOneshot(id, 0.0f);
    }
    return audio;
}

void stopAudio(nsAudio::clAudio* audio) {
    audio->quitSystem();
    delete audio;
}

using tdClock = std::chrono::steady_clock;

// Wall time per frame in microseconds and as a percentage of a 60 Hz frame.
void report(benchmark::State& state, tdClock::time_point start) {
    const double us = std::chrono::duration<double, std::micro>(tdClock::now() - start).count() /
                      static_cast<double>(state.iterations());
    state.counters["us_per_frame"] = us;
    state.counters["percent_of_60Hz_frame"] = 100.0 * us / kFrameMicroseconds;
}

void BM_AudioUpdateEverySlotBusy(benchmark::State& state) {
    nsAudio::clAudio* const audio = startAudio(true);
    const tdClock::time_point start = tdClock::now();
    for (auto _ : state)
        audio->update();
    report(state, start);
    stopAudio(audio);
}
BENCHMARK(BM_AudioUpdateEverySlotBusy)->Unit(benchmark::kMicrosecond);

void BM_AudioUpdateNothingLoaded(benchmark::State& state) {
    nsAudio::clAudio* const audio = startAudio(false);
    const tdClock::time_point start = tdClock::now();
    for (auto _ : state)
        audio->update();
    report(state, start);
    stopAudio(audio);
}
BENCHMARK(BM_AudioUpdateNothingLoaded)->Unit(benchmark::kMicrosecond);

// What OpenAL Soft itself spends mixing one frame of the same busy sources.
void BM_OpenALRenderOneFrameEverySlotBusy(benchmark::State& state) {
    nsAudio::clAudio* const audio = startAudio(true);
    std::vector<float> out(2 * kFrameSamples);
    const tdClock::time_point start = tdClock::now();
    for (auto _ : state)
        nsAudio::clAudioDevice::render(nsAudio::clAudioManage::device, out.data(), kFrameSamples);
    report(state, start);
    stopAudio(audio);
}
BENCHMARK(BM_OpenALRenderOneFrameEverySlotBusy)->Unit(benchmark::kMicrosecond);

} // namespace
