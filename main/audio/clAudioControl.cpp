#include "main/audio/clAudioControl.h"

#include "main/audio/AudioPaths.h"
#include "main/audio/clALBuffer.h"
#include "main/audio/clAudioDataManage.h"
#include "main/audio/clAudioPerformance.h"

#include <AL/al.h>

#include <algorithm>

namespace nsAudio {
namespace {

clALBuffer* bufferOf(const clAudioPerformance* sound) {
    return sound ? sound->getALBufferPtr() : nullptr;
}

geo::CVector3 vectorOf(const float* v) {
    return {v[0], v[1], v[2]};
}

void placeAtOrigin(stAudioSlot& slot) {
    for (int i = 0; i < 3; ++i) {
        slot.position[i] = 0.0f;
        slot.velocity[i] = 0.0f;
    }
}

bool validOneshot(long id) {
    return id >= 0 && id < kOneshotCount;
}

} // namespace

clAudioControl::clAudioControl() : m_engineFreq{}, m_mufflerFreq{}, m_engineVol{}, m_mufflerVol{} {
    std::fill(std::begin(m_bindings), std::end(m_bindings), -1);
}

clAudioControl::~clAudioControl() = default;

float clAudioControl::LimitVolume(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

long clAudioControl::LimitFrequency(long f) {
    return std::clamp(f, 0L, kMaxFrequency);
}

float clAudioControl::loopGain(const stAudioSlot& slot, float baseVolume) const {
    return slot.volPer * baseVolume * ms_fUseVolumePer;
}

float clAudioControl::loopPitch(const stAudioSlot& slot, int32_t baseFrequency) {
    if (baseFrequency <= 0)
        return 1.0f;
    const long f = LimitFrequency(static_cast<long>(baseFrequency) + slot.value);
    return static_cast<float>(f) / static_cast<float>(baseFrequency);
}

float clAudioControl::oneshotGain(long id) const {
    const float base = clAudioDataManage::GetOneshotDescPtr(id)->volume;
    // The credit-start sounds are heard at the game volume also during the attract cycle.
    if (id == ONESHOT_CHALLENG || id == ONESHOT_GAMESTART)
        return ms_fMasterVolumePer * base;
    return ms_Oneshot[id].volPer * base * ms_fUseVolumePer;
}

// Loops.

bool clAudioControl::LoopSndLoad(int slot, long loopSound) {
    if (loopSound < 0 || loopSound >= kLoopCount || slot < 0 || slot >= kLoopCount)
        return false;
    stLoopWork* const work = clAudioDataManage::GetLoopDescPtr(slot);
    if (work->sound) {
        work->sound->stop();
        deleteSound(work->sound);
        work->sound = nullptr;
    }
    const stLoopWaveDesc* const desc = clAudioDataManage::GetLoopWaveDescPtr(loopSound);
    work->sound = loadSound(dataFile(desc->path).c_str());
    work->frequency = desc->frequency;
    work->volume = desc->volume;
    placeAtOrigin(ms_Loop[slot]);
    return work->sound != nullptr;
}

void clAudioControl::LoopSndStart(int slot) {
    if (slot < 0 || slot >= kLoopCount)
        return;
    clAudioPerformance* const sound = clAudioDataManage::GetLoopDescPtr(slot)->sound;
    clALBuffer* const buffer = bufferOf(sound);
    if (!buffer)
        return;
    buffer->setVolume(0.0f, 0.0f); // silent until the next update gives it its gain
    ms_Loop[slot].value = 0;
    placeAtOrigin(ms_Loop[slot]);
    buffer->setPosition(0.0f, 0.0f, 0.0f);
    sound->setLooping(true);
    sound->play();
}

void clAudioControl::LoopSndStop(int slot) {
    if (slot < 0 || slot >= kLoopCount)
        return;
    if (clAudioPerformance* const sound = clAudioDataManage::GetLoopDescPtr(slot)->sound)
        sound->stop();
}

void clAudioControl::LoopSndEnd(int slot) {
    if (slot < 0 || slot >= kLoopCount)
        return;
    stLoopWork* const work = clAudioDataManage::GetLoopDescPtr(slot);
    deleteSound(work->sound);
    work->sound = nullptr;
}

bool clAudioControl::LoopSndStatus(int slot) const {
    if (slot < 0 || slot >= kLoopCount)
        return false;
    const clAudioPerformance* const sound = clAudioDataManage::GetLoopDescPtr(slot)->sound;
    return sound && sound->isPlaying();
}

void clAudioControl::LoopSndCtrl(int slot, long, long) {
    if (slot < 0 || slot >= kLoopCount)
        return;
    const stLoopWork* const work = clAudioDataManage::GetLoopDescPtr(slot);
    clALBuffer* const buffer = bufferOf(work->sound);
    if (!buffer)
        return;
    const stAudioSlot& s = ms_Loop[slot];
    buffer->setFreq(loopPitch(s, work->frequency));
    buffer->setVolume(loopGain(s, work->volume), 0.0f);
    controlPan(buffer, vectorOf(s.position), true);
}

// One-shots.

void clAudioControl::OneshotSndLoad() {
    for (int id = 0; id < kOneshotCount; ++id) {
        stOneshotWork* const work = clAudioDataManage::GetOneshotDescPtr(id);
        if (work->sound) {
            work->sound->stop();
            deleteSound(work->sound);
        }
        const stOneshotWaveDesc* const desc = clAudioDataManage::GetOneshotWaveDescPtr(id);
        work->sound = loadSound(dataFile(desc->path).c_str());
        work->volume = desc->volume;
    }
}

void clAudioControl::OneshotSndEnd() {
    for (int id = 0; id < kOneshotCount; ++id) {
        stOneshotWork* const work = clAudioDataManage::GetOneshotDescPtr(id);
        deleteSound(work->sound);
        work->sound = nullptr;
    }
}

int clAudioControl::bind(long id) {
    for (int32_t& b : m_bindings)
        if (b == id)
            b = -1; // a repeated request never holds two bindings
    for (int i = 0; i < kBindings; ++i)
        if (m_bindings[i] == -1) {
            m_bindings[i] = static_cast<int32_t>(id);
            return i;
        }
    return -1;
}

void clAudioControl::unbind(int binding) {
    if (binding >= 0 && binding < kBindings)
        m_bindings[binding] = -1;
}

void clAudioControl::OneshotSndReq(long id, float pan) {
    if (bind(id) < 0)
        return; // every binding is taken: the request is dropped
    if (!validOneshot(id))
        return;
    clAudioPerformance* const sound = clAudioDataManage::GetOneshotDescPtr(id)->sound;
    clALBuffer* const buffer = bufferOf(sound);
    if (!buffer)
        return;
    const int32_t base = clAudioDataManage::GetOneshotWaveDescPtr(id)->frequency;
    buffer->setFreq(static_cast<float>(ms_Oneshot[id].value) / static_cast<float>(base));
    buffer->setVolume(oneshotGain(id), pan);
    sound->play();
}

void clAudioControl::OneshotSndStop(long id) {
    if (!validOneshot(id))
        return;
    if (clAudioPerformance* const sound = clAudioDataManage::GetOneshotDescPtr(id)->sound) {
        sound->stop();
        sound->setLooping(false);
    }
}

void clAudioControl::OneshotSndLooping(long id, bool on) {
    if (!validOneshot(id))
        return;
    if (clAudioPerformance* const sound = clAudioDataManage::GetOneshotDescPtr(id)->sound)
        sound->setLooping(on);
}

bool clAudioControl::OneshotSndStatus(long id) const {
    if (!validOneshot(id))
        return false;
    const clAudioPerformance* const sound = clAudioDataManage::GetOneshotDescPtr(id)->sound;
    return sound && sound->isPlaying();
}

void clAudioControl::OneshotSndCtrl(long id, int) {
    if (!validOneshot(id) || !bufferOf(clAudioDataManage::GetOneshotDescPtr(id)->sound))
        return;
    if (clAudioDataManage::GetOneshotWaveDescPtr(id)->positional != 0)
        return; // keeps the position the game gives it
    for (int i = 0; i < 3; ++i)
        ms_Oneshot[id].position[i] = m_listenerPosition[i];
}

void clAudioControl::checkOneshotEnd() {
    for (int32_t& b : m_bindings) {
        if (b == -1)
            continue;
        if (validOneshot(b)) {
            clAudioPerformance* const sound = clAudioDataManage::GetOneshotDescPtr(b)->sound;
            if (bufferOf(sound) && sound->isPlaying())
                continue;
            if (sound) {
                sound->stop();
                sound->setLooping(false);
            }
        }
        b = -1;
    }
}

// Others.

bool clAudioControl::OtherSndLoad(int slot, long otherSound) {
    if (otherSound < 0 || otherSound >= kOtherCount || slot < 0 || slot >= kOtherCount)
        return false;
    stLoopWork* const work = clAudioDataManage::GetOtherDescPtr(slot);
    if (work->sound) {
        work->sound->stop();
        deleteSound(work->sound);
        work->sound = nullptr;
    }
    const stLoopWaveDesc* const desc = clAudioDataManage::GetOtherWaveDescPtr(otherSound);
    work->sound = loadSound(dataFile(desc->path).c_str());
    work->frequency = desc->frequency;
    work->volume = desc->volume;
    return work->sound != nullptr;
}

void clAudioControl::OtherSndStart(int slot) {
    if (slot < 0 || slot >= kOtherCount)
        return;
    const stLoopWork* const work = clAudioDataManage::GetOtherDescPtr(slot);
    clALBuffer* const buffer = bufferOf(work->sound);
    if (!buffer)
        return;
    buffer->setPosition(0.0f, 0.0f, 0.0f);
    placeAtOrigin(ms_Other[slot]);
    buffer->setVolume(loopGain(ms_Other[slot], work->volume), 0.0f); // audible at once
    buffer->setLooping(true);
    work->sound->play();
}

void clAudioControl::OtherSndStop(int slot) {
    if (slot < 0 || slot >= kOtherCount)
        return;
    if (clAudioPerformance* const sound = clAudioDataManage::GetOtherDescPtr(slot)->sound)
        sound->stop();
}

void clAudioControl::OtherSndEnd(int slot) {
    if (slot < 0 || slot >= kOtherCount)
        return;
    stLoopWork* const work = clAudioDataManage::GetOtherDescPtr(slot);
    deleteSound(work->sound);
    work->sound = nullptr;
}

bool clAudioControl::OtherSndStatus(int slot) const {
    if (slot < 0 || slot >= kOtherCount)
        return false;
    const clAudioPerformance* const sound = clAudioDataManage::GetOtherDescPtr(slot)->sound;
    return sound && sound->isPlaying();
}

void clAudioControl::OtherSndCtrl(int slot, long, long) {
    if (slot < 0 || slot >= kOtherCount)
        return;
    const stLoopWork* const work = clAudioDataManage::GetOtherDescPtr(slot);
    clALBuffer* const buffer = bufferOf(work->sound);
    if (!buffer)
        return;
    const stAudioSlot& s = ms_Other[slot];
    buffer->setVolume(loopGain(s, work->volume), 0.0f);
    buffer->setFreq(loopPitch(s, work->frequency));
    controlPan(buffer, vectorOf(s.position), true);
}

// The frame.

void clAudioControl::ListenerCtrl() {
    alListener3f(AL_POSITION, m_listenerPosition[0], m_listenerPosition[1], m_listenerPosition[2]);
    (void)alGetError();
}

void clAudioControl::update() {
    for (uint8_t car = 0; car < kEngineCount; ++car) {
        const engine_player* const player = clAudioDataManage::GetPlayerDescPtr(car);
        if (player->engineTable && player->mufflerTable)
            EngSndCtrl(car, ms_Engine[car].value);
        const geo::CVector3 pos = vectorOf(ms_Engine[car].position);
        for (int layer = 0; layer < kEngineSounds; ++layer)
            if (clALBuffer* const buffer = bufferOf(player->sounds[layer]))
                controlPan(buffer, pos, layer < kEngineLayers);
    }
    for (int slot = 0; slot < kLoopCount; ++slot)
        if (LoopSndStatus(slot))
            LoopSndCtrl(slot, ms_Loop[slot].value, 0);
    for (int slot = 0; slot < kOtherCount; ++slot)
        if (OtherSndStatus(slot))
            OtherSndCtrl(slot, ms_Other[slot].value, 0);
    for (const int32_t id : m_bindings)
        if (id != -1)
            OneshotSndCtrl(id, 0);
    ListenerCtrl();
    checkOneshotEnd();
}

} // namespace nsAudio
