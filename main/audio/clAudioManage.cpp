#include "main/audio/clAudioManage.h"

#include "main/audio/clALBuffer.h"
#include "main/audio/clAudioDataManage.h"
#include "main/audio/clAudioDevice.h"
#include "main/audio/clAudioPerformance.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cmath>

namespace nsAudio {
namespace {

constexpr float kVolumeScale = 0.55f;

// The EAX 2.0 listener property set and its environment property.
struct stGuid {
    uint32_t a;
    uint16_t b;
    uint16_t c;
    uint8_t d[8];
};
constexpr stGuid kEax20ListenerProperties = {
    0x0306a6a8, 0xb224, 0x11d2, {0x99, 0xe5, 0x00, 0x00, 0xe8, 0xd8, 0xc7, 0x22}};
constexpr unsigned kEaxListenerEnvironment = 11;
using tdEaxSet = ALenum(AL_APIENTRY*)(const stGuid*, ALuint, ALuint, ALvoid*, ALuint);

float scaledVolume(float v) {
    if (!(v >= 0.0f))
        return 0.0f;
    if (v > 1.0f)
        return kVolumeScale;
    return v * kVolumeScale;
}

void setSlotDefaults(stAudioSlot* slots, int count, int32_t value) {
    for (int i = 0; i < count; ++i) {
        slots[i].volPer = 1.0f;
        slots[i].value = value;
    }
}

template <int N> stAudioSlot* slotOf(stAudioSlot (&slots)[N], uint8_t n) {
    return n < N ? &slots[n] : nullptr;
}

bool setVolPer(stAudioSlot* slot, float v) {
    if (!slot || !(v >= 0.0f))
        return false;
    slot->volPer = v;
    return true;
}

bool setValue(stAudioSlot* slot, int value) {
    if (!slot)
        return false;
    slot->value = value;
    return true;
}

bool setVector(stAudioSlot* slot, float (stAudioSlot::*field)[3], float x, float y, float z) {
    if (!slot)
        return false;
    (slot->*field)[0] = x;
    (slot->*field)[1] = y;
    (slot->*field)[2] = z;
    return true;
}

bool setPosition(stAudioSlot* slot, float x, float y, float z) {
    return setVector(slot, &stAudioSlot::position, x, y, z);
}
bool setVelocity(stAudioSlot* slot, float x, float y, float z) {
    return setVector(slot, &stAudioSlot::velocity, x, y, z);
}

} // namespace

ALCdevice* clAudioManage::device = nullptr;
ALCcontext* clAudioManage::context = nullptr;
clAudioPerformance* clAudioManage::ms_pPerformance = nullptr;
float clAudioManage::ms_fMasterVolumePer = 0.03f;
float clAudioManage::ms_fAttractVolumePer = 0.03f;
float clAudioManage::ms_fUseVolumePer = 0.03f;
stAudioSlot clAudioManage::ms_Engine[kEngineCount] = {};
stAudioSlot clAudioManage::ms_Loop[kLoopCount] = {};
stAudioSlot clAudioManage::ms_Oneshot[kOneshotCount] = {};
stAudioSlot clAudioManage::ms_Other[kOtherCount] = {};

clAudioManage::clAudioManage()
    : m_eax(false), m_listenerPosition{}, m_listenerVelocity{}, m_listenerOrientation{} {}

clAudioManage::~clAudioManage() = default;

bool clAudioManage::initialize() {
    ALCdevice* dev = nullptr;
    ALCcontext* ctx = nullptr;
    const bool opened = clAudioDevice::open(dev, ctx);
    if (opened) {
        alcMakeContextCurrent(ctx);
        device = dev;
        context = ctx;
    }
    // The defaults are set without a device too, so the game reads the same
    // settings whether or not it can be heard.
    ms_fUseVolumePer = ms_fAttractVolumePer;
    setSlotDefaults(ms_Engine, kEngineCount, 9000);
    setSlotDefaults(ms_Loop, kLoopCount, 0);
    setSlotDefaults(ms_Oneshot, kOneshotCount, 22050);
    setSlotDefaults(ms_Other, kOtherCount, 22050);
    if (!opened)
        return false;
    setDopplerFactor(1.0f);
    setSpeedOfSound(343.3f);
    return true;
}

bool clAudioManage::release() {
    while (ms_pPerformance) {
        clAudioPerformance* const head = ms_pPerformance;
        ms_pPerformance = head->getNextPtr();
        delete head; // stops, releases and deletes its buffer
    }
    // The work records must not keep the entries just deleted.
    for (engine_player& player : clAudioDataManage::ms_workPlayer)
        for (clAudioPerformance*& sound : player.sounds)
            sound = nullptr;
    for (stLoopWork& work : clAudioDataManage::ms_workLoop)
        work.sound = nullptr;
    for (stOneshotWork& work : clAudioDataManage::ms_workOneshot)
        work.sound = nullptr;
    for (stLoopWork& work : clAudioDataManage::ms_workOther)
        work.sound = nullptr;
    alcMakeContextCurrent(nullptr);
    if (context)
        alcDestroyContext(context);
    if (device)
        alcCloseDevice(device);
    context = nullptr;
    device = nullptr;
    return true;
}

clAudioPerformance* clAudioManage::loadSound(const char* path) {
    auto* const p = new clAudioPerformance(path);
    if (ms_pPerformance)
        ms_pPerformance->addNext(p);
    else
        ms_pPerformance = p;
    return p;
}

bool clAudioManage::deleteSound(clAudioPerformance* p) {
    if (!p || !ms_pPerformance)
        return false;
    if (p == ms_pPerformance)
        ms_pPerformance = p->getNextPtr();
    else if (!ms_pPerformance->release(p))
        return false;
    delete p;
    return true;
}

void clAudioManage::setMasterVolumePer(float v) {
    ms_fMasterVolumePer = scaledVolume(v);
    ms_fUseVolumePer = ms_fMasterVolumePer;
}

void clAudioManage::setAttractVolumePer(float v) {
    ms_fAttractVolumePer = scaledVolume(v);
    ms_fUseVolumePer = ms_fAttractVolumePer;
}

float clAudioManage::getMasterVolumePer() const {
    return ms_fMasterVolumePer;
}
float clAudioManage::getAttractVolumePer() const {
    return ms_fAttractVolumePer;
}

void clAudioManage::switchVolumeType(emVolumeType type) {
    if (type == VOLUME_TYPE_GAME)
        ms_fUseVolumePer = ms_fMasterVolumePer;
    else if (type == VOLUME_TYPE_ATTRACT)
        ms_fUseVolumePer = ms_fAttractVolumePer;
}

long clAudioManage::limitRpm(long rpm) {
    if (rpm >= 10000)
        return 10000;
    if (rpm < 0)
        return 0;
    return rpm;
}

bool clAudioManage::setEngineRpm(uint8_t car, int rpm) {
    return setValue(slotOf(ms_Engine, car), static_cast<int>(limitRpm(rpm)));
}

bool clAudioManage::setEngineVolPer(uint8_t car, float v) {
    if (!(v <= 1.0f))
        return false;
    return setVolPer(slotOf(ms_Engine, car), v);
}

bool clAudioManage::setEngineVolPer(float v) {
    if (v >= 0.0f && v <= 1.0f)
        for (stAudioSlot& slot : ms_Engine)
            slot.volPer = v;
    return true;
}

float clAudioManage::getEngineVolPer(uint8_t car) const {
    const stAudioSlot* s = slotOf(ms_Engine, car);
    return s ? s->volPer : 0.0f;
}

int clAudioManage::getEngineRpm(uint8_t car) const {
    const stAudioSlot* s = slotOf(ms_Engine, car);
    return s ? s->value : 0;
}

bool clAudioManage::setEnginePosition(uint8_t car, float x, float y, float z) {
    return setPosition(slotOf(ms_Engine, car), x, y, z);
}
bool clAudioManage::setEngineVelocity(uint8_t car, float x, float y, float z) {
    return setVelocity(slotOf(ms_Engine, car), x, y, z);
}

bool clAudioManage::setLoopVolPer(uint8_t slot, float v) {
    return setVolPer(slotOf(ms_Loop, slot), v);
}
bool clAudioManage::setOneshotVolPer(uint8_t id, float v) {
    return setVolPer(slotOf(ms_Oneshot, id), v);
}
bool clAudioManage::setOtherVolPer(uint8_t slot, float v) {
    return setVolPer(slotOf(ms_Other, slot), v);
}
bool clAudioManage::setLoopFrequency(uint8_t slot, int f) {
    return setValue(slotOf(ms_Loop, slot), f);
}
bool clAudioManage::setOneshotFrequency(uint8_t id, int f) {
    return setValue(slotOf(ms_Oneshot, id), f);
}
bool clAudioManage::setOtherFrequency(uint8_t slot, int f) {
    return setValue(slotOf(ms_Other, slot), f);
}

float clAudioManage::getLoopVolPer(uint8_t slot) const {
    const stAudioSlot* s = slotOf(ms_Loop, slot);
    return s ? s->volPer : 0.0f;
}
float clAudioManage::getOneshotVolPer(uint8_t id) const {
    const stAudioSlot* s = slotOf(ms_Oneshot, id);
    return s ? s->volPer : 0.0f;
}
float clAudioManage::getOtherVolPer(uint8_t slot) const {
    const stAudioSlot* s = slotOf(ms_Other, slot);
    return s ? s->volPer : 0.0f;
}
int clAudioManage::getLoopFrequency(uint8_t slot) const {
    const stAudioSlot* s = slotOf(ms_Loop, slot);
    return s ? s->value : 0;
}
int clAudioManage::getOneshotFrequency(uint8_t id) const {
    const stAudioSlot* s = slotOf(ms_Oneshot, id);
    return s ? s->value : 0;
}
int clAudioManage::getOtherFrequency(uint8_t slot) const {
    const stAudioSlot* s = slotOf(ms_Other, slot);
    return s ? s->value : 0;
}

bool clAudioManage::setLoopPosition(uint8_t slot, float x, float y, float z) {
    return setPosition(slotOf(ms_Loop, slot), x, y, z);
}
bool clAudioManage::setLoopVelocity(uint8_t slot, float x, float y, float z) {
    return setVelocity(slotOf(ms_Loop, slot), x, y, z);
}
bool clAudioManage::setOneshotPosition(uint8_t id, float x, float y, float z) {
    return setPosition(slotOf(ms_Oneshot, id), x, y, z);
}
bool clAudioManage::setOneshotVelocity(uint8_t id, float x, float y, float z) {
    return setVelocity(slotOf(ms_Oneshot, id), x, y, z);
}
bool clAudioManage::setOtherPosition(uint8_t slot, float x, float y, float z) {
    return setPosition(slotOf(ms_Other, slot), x, y, z);
}
bool clAudioManage::setOtherVelocity(uint8_t slot, float x, float y, float z) {
    return setVelocity(slotOf(ms_Other, slot), x, y, z);
}

void clAudioManage::setListenerPosition(float x, float y, float z) {
    m_listenerPosition[0] = x;
    m_listenerPosition[1] = y;
    m_listenerPosition[2] = z;
}
void clAudioManage::setListenerPosition(geo::CVector3 pos) {
    setListenerPosition(pos.x, pos.y, pos.z);
}

void clAudioManage::setListenerVelocity(float x, float y, float z) {
    m_listenerVelocity[0] = x;
    m_listenerVelocity[1] = y;
    m_listenerVelocity[2] = z;
    alListener3f(AL_VELOCITY, x, y, z);
    (void)alGetError();
}
void clAudioManage::setListenerVelocity(geo::CVector3 vel) {
    setListenerVelocity(vel.x, vel.y, vel.z);
}

void clAudioManage::setListenerOrientation(float atX, float atY, float atZ, float upX, float upY, float upZ) {
    const float o[6] = {atX, atY, atZ, upX, upY, upZ};
    for (int i = 0; i < 6; ++i)
        m_listenerOrientation[i] = o[i];
    alListenerfv(AL_ORIENTATION, o);
    (void)alGetError();
}
void clAudioManage::setListenerOrientation(geo::CVector3 at, geo::CVector3 up) {
    setListenerOrientation(at.x, at.y, at.z, up.x, up.y, up.z);
}

void clAudioManage::resetListener() {
    for (int i = 0; i < 3; ++i) {
        m_listenerPosition[i] = 0.0f;
        m_listenerVelocity[i] = 0.0f;
    }
    const float o[6] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
    for (int i = 0; i < 6; ++i)
        m_listenerOrientation[i] = o[i];
    alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
    alListener3f(AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    alListenerfv(AL_ORIENTATION, o);
    (void)alGetError();
}

void clAudioManage::setListenerEnvironment(int env) {
    if (!m_eax || static_cast<unsigned>(env) > 25u)
        return;
    const auto eaxSet = reinterpret_cast<tdEaxSet>(alGetProcAddress("EAXSet"));
    if (!eaxSet)
        return;
    eaxSet(&kEax20ListenerProperties, kEaxListenerEnvironment, 0, &env, sizeof env);
}

int clAudioManage::setDopplerFactor(float f) {
    (void)alGetError();
    alDopplerFactor(f);
    return alGetError();
}

// OpenAL 1.0 set the speed of sound with alDopplerVelocity; 1.1 multiplies
// that value into its own speed of sound, so the speed is set directly and the
// Doppler velocity stays 1.
int clAudioManage::setSpeedOfSound(float v) {
    (void)alGetError();
    alSpeedOfSound(v);
    return alGetError();
}

void clAudioManage::controlPan(clALBuffer* buffer, geo::CVector3 pos, bool) {
    buffer->setPosition(pos.x, pos.y, pos.z);
}

void clAudioManage::controlDoppler(clALBuffer* buffer, geo::CVector3 vel) {
    buffer->setVelocity(vel.x, vel.y, vel.z);
}

} // namespace nsAudio
