#include "main/audio/EngineSound.h"

#include "main/audio/AudioPaths.h"
#include "main/audio/clALBuffer.h"
#include "main/audio/clAudioControl.h"
#include "main/audio/clAudioDataManage.h"
#include "main/audio/clAudioPerformance.h"

#include <cmath>
#include <math.h>

namespace nsAudio {
namespace {

constexpr float kLevelToGain = 0.0002f;         // 5000 -> 1.0
constexpr float kRpmPerOctave = 1.0f / 3205.0f; // pitch doubles every 3205 rpm
constexpr double kVolumeCurve = 5.0 / 18.0;

constexpr float kMufflerIdle = 1000.0f;
constexpr float kMufflerAccelStep = 1000.0f;
constexpr float kMufflerShiftUpStep = 400.0f;
constexpr float kMufflerShiftDownStep = 8.0f;

clALBuffer* bufferOf(const clAudioPerformance* sound) {
    return sound ? sound->getALBufferPtr() : nullptr;
}

} // namespace

long volume_adjust(long level) {
    const float part = static_cast<float>(level) * kLevelToGain;
    return static_cast<long>(std::pow(static_cast<double>(part), kVolumeCurve) * kEngineLevelFull);
}

void engine_calc(const engine_table* row, long rpm, long baseFrequency, long& volume, long& frequency) {
    const long a = row->fadeInStart;
    const long b = row->fadeInEnd;
    const long c = row->baseRpm;
    const long d = row->fadeOutStart;
    const long e = row->fadeOutEnd;
    long level = 0;
    float exponent = 0.0f;
    if (rpm < a) {
        level = 0;
    } else if (rpm < b) {
        level = (rpm - a) * kEngineLevelFull / (b - a);
        exponent = static_cast<float>(rpm - c) * kRpmPerOctave;
    } else if (rpm <= d) {
        level = kEngineLevelFull;
        exponent = static_cast<float>(rpm - c) * kRpmPerOctave;
    } else if (rpm <= e) {
        level = (rpm - e) * kEngineLevelFull / (d - e);
        exponent = static_cast<float>(rpm - c) * kRpmPerOctave;
    }
    volume = volume_adjust(level);
    frequency = static_cast<long>(static_cast<float>(baseFrequency) * powf(2.0f, exponent));
}

void muffler_calc(engine_player* car) {
    if (car->mufflerLevel == car->mufflerTarget)
        return;
    if (car->mufflerLevel > car->mufflerTarget) {
        car->mufflerLevel = std::fmax(car->mufflerTarget, car->mufflerLevel - car->mufflerStep);
    } else {
        car->mufflerLevel += car->mufflerStep;
        if (car->mufflerLevel > car->mufflerTarget)
            car->mufflerLevel = car->mufflerTarget;
    }
}

void clAudioControl::EngSndLoad(uint8_t car, long engineType) {
    if (car >= kEngineCount || engineType < 0 || engineType >= kEngineTypeCount)
        return;
    engine_player* const player = clAudioDataManage::GetPlayerDescPtr(car);
    const stEngineTypeDesc* const type =
        clAudioDataManage::GetTypeDescPtr(static_cast<unsigned long>(engineType));
    player->engineTable =
        clAudioDataManage::GetEngineDescPtr(static_cast<unsigned long>(type->engineBlock), 0);
    player->mufflerTable =
        clAudioDataManage::GetMufflerDescPtr(static_cast<unsigned long>(type->mufflerBlock), 0);
    for (int layer = 0; layer < kEngineSounds; ++layer) {
        clAudioPerformance*& sound = player->sounds[layer];
        if (sound) {
            sound->stop();
            deleteSound(sound);
            sound = nullptr;
        }
        const int wave = type->waves[layer];
        if (wave < 0)
            continue; // no sound on this layer; its base frequency keeps its old value
        const stWaveDesc* const desc = clAudioDataManage::GetWaveDescPtr(static_cast<unsigned long>(wave));
        sound = loadSound(dataFile(desc->path).c_str());
        player->baseFrequency[layer] = desc->frequency;
    }
}

void clAudioControl::EngSndStart(uint8_t car) {
    if (car >= kEngineCount)
        return;
    engine_player* const player = clAudioDataManage::GetPlayerDescPtr(car);
    for (clAudioPerformance* const sound : player->sounds) {
        clALBuffer* const buffer = bufferOf(sound);
        if (!buffer)
            continue;
        setEnginePosition(car, 0.0f, 0.0f, 0.0f);
        setEngineVelocity(car, 0.0f, 0.0f, 0.0f);
        buffer->setFreq(1.0f);
        buffer->setVolume(0.0f, 0.0f); // silent until the next computation
        sound->setLooping(true);
        sound->play();
    }
    player->accel = 0;
    player->mufflerLevel = kMufflerIdle;
    player->mufflerTarget = kMufflerIdle;
    player->mufflerStep = 0.0f;
}

void clAudioControl::EngSndStop(uint8_t car) {
    if (car >= kEngineCount)
        return;
    for (clAudioPerformance* const sound : clAudioDataManage::GetPlayerDescPtr(car)->sounds)
        if (sound)
            sound->stop();
}

void clAudioControl::EngSndEnd(uint8_t car) {
    if (car >= kEngineCount)
        return;
    for (clAudioPerformance*& sound : clAudioDataManage::GetPlayerDescPtr(car)->sounds) {
        deleteSound(sound);
        sound = nullptr;
    }
}

void clAudioControl::EngAccelOn(uint8_t car) {
    if (car >= kEngineCount)
        return;
    engine_player* const p = clAudioDataManage::GetPlayerDescPtr(car);
    if (p->accel == 1)
        return;
    p->accel = 1;
    p->mufflerTarget = kEngineLevelFull;
    p->mufflerStep = kMufflerAccelStep;
}

void clAudioControl::EngAccelOff(uint8_t car) {
    if (car >= kEngineCount)
        return;
    engine_player* const p = clAudioDataManage::GetPlayerDescPtr(car);
    if (p->accel == 0)
        return;
    p->accel = 0;
    p->mufflerTarget = kMufflerIdle;
    p->mufflerStep = kMufflerAccelStep;
}

void clAudioControl::EngShiftUp(uint8_t car) {
    if (car >= kEngineCount)
        return;
    engine_player* const p = clAudioDataManage::GetPlayerDescPtr(car);
    p->mufflerStep = kMufflerShiftUpStep;
    p->mufflerLevel = std::fmax(0.0f, p->mufflerTarget - kEngineLevelFull);
}

void clAudioControl::EngShiftDown(uint8_t car) {
    if (car >= kEngineCount)
        return;
    engine_player* const p = clAudioDataManage::GetPlayerDescPtr(car);
    p->mufflerStep = kMufflerShiftDownStep;
    p->mufflerLevel = std::fmin(static_cast<float>(kEngineLevelFull), p->mufflerTarget + kEngineLevelFull);
}

void clAudioControl::engineLayers(uint8_t car, long rpm, int first, int32_t* frequencies, int32_t* volumes,
                                  bool muffler) {
    engine_player* const player = clAudioDataManage::GetPlayerDescPtr(car);
    const engine_table* const rows = muffler ? player->mufflerTable : player->engineTable;
    const float gainScale = ms_fUseVolumePer * ms_Engine[car].volPer;
    for (int i = 0; i < kEngineLayers; ++i) {
        const long base = player->baseFrequency[first + i];
        long volume = 0;
        long frequency = 0;
        engine_calc(&rows[i], rpm, base, volume, frequency);
        if (muffler)
            volume = static_cast<long>(static_cast<float>(volume) * player->mufflerLevel * kLevelToGain);
        frequencies[i] = 0;
        volumes[i] = 0;
        clALBuffer* const buffer = bufferOf(player->sounds[first + i]);
        if (!buffer)
            continue;
        frequencies[i] = static_cast<int32_t>(frequency);
        volumes[i] = static_cast<int32_t>(volume);
        if (base > 0)
            buffer->setFreq(static_cast<float>(frequency) / static_cast<float>(base));
        buffer->setVolume(LimitVolume(static_cast<float>(volume) * gainScale * kLevelToGain), 0.0f);
    }
}

void clAudioControl::EngSndCtrl(uint8_t car, long rpm) {
    if (car >= kEngineCount)
        return;
    engine_player* const player = clAudioDataManage::GetPlayerDescPtr(car);
    if (!player->engineTable || !player->mufflerTable)
        return;
    engineLayers(car, rpm, 0, m_engineFreq, m_engineVol, false);
    muffler_calc(player);
    engineLayers(car, rpm, kEngineLayers, m_mufflerFreq, m_mufflerVol, true);
}

int clAudioControl::getEngineFreq(int layer) const {
    return layer >= 0 && layer < kEngineLayers ? m_engineFreq[layer] : 0;
}
int clAudioControl::getMufflerFreq(int layer) const {
    return layer >= 0 && layer < kEngineLayers ? m_mufflerFreq[layer] : 0;
}
int clAudioControl::getEngineVol(int layer) const {
    return layer >= 0 && layer < kEngineLayers ? m_engineVol[layer] : 0;
}
int clAudioControl::getMufflerVol(int layer) const {
    return layer >= 0 && layer < kEngineLayers ? m_mufflerVol[layer] : 0;
}

} // namespace nsAudio
