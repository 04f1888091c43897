#include "main/audio/SND.h"

#include "main/audio/clAudio.h"

namespace nsAudio {
namespace {

clAudio* audio() {
    return teSingleton<clAudio>::sm_instance;
}

// A test-mode volume step 0-15 as a factor 0.0-1.0.
float stepToVolume(int step) {
    return static_cast<float>(step) * 0.06666667f;
}

} // namespace

void SNDSetMasterVolumeType(int step) {
    audio()->setMasterVolPer(stepToVolume(step));
}
void SNDSetMasterVolume(float v) {
    audio()->setMasterVolPer(v);
}
float SNDGetMasterVolume() {
    return audio()->getMasterVolPer();
}
void SNDSetAttractVolumeType(int step) {
    audio()->setAttractVolPer(stepToVolume(step));
}
void SNDSetAttractVolume(float v) {
    audio()->setAttractVolPer(v);
}
float SNDGetAttractVolume() {
    return audio()->getAttractVolPer();
}
void SNDSwitchVolumeType(emVolumeType type) {
    audio()->switchVolumeType(type);
}
void SNDListenerResetParam() {
    audio()->resetListenerParam();
}
void SNDListenerSetPos(float x, float y, float z) {
    audio()->setListenerPos(x, y, z);
}
void SNDListenerSetPos(geo::CVector3 pos) {
    audio()->setListenerPos(pos);
}
void SNDListenerSetVel(float x, float y, float z) {
    audio()->setListenerVelocity(x, y, z);
}
void SNDListenerSetVel(geo::CVector3 vel) {
    audio()->setListenerVelocity(vel);
}
void SNDListenerSetOri(float atX, float atY, float atZ, float upX, float upY, float upZ) {
    audio()->setListenerOrientation(atX, atY, atZ, upX, upY, upZ);
}
void SNDListenerSetOri(geo::CVector3 at, geo::CVector3 up) {
    audio()->setListenerOrientation(at, up);
}
void SNDListenerSetEnv(int env) {
    audio()->setListenerEnvironment(env);
}

void SNDEngineInitialize(int car, int carType, int tuning) {
    audio()->initializeEngine(car, carType, tuning);
}
void SNDLoadEngineTuned(int car, int carType, int tuning) {
    audio()->loadTunedEngine(car, carType, tuning);
}
void SNDEngineRelease() {
    audio()->releaseEngine();
}
void SNDEngineRelease(int car) {
    audio()->releaseEngine(car);
}
void SNDEnginePlay() {
    audio()->playEngine();
}
void SNDEnginePlay(int car) {
    audio()->playEngine(car);
}
void SNDEngineStop() {
    audio()->stopEngine();
}
void SNDEngineStop(int car) {
    audio()->stopEngine(car);
}
void SNDEngineSetRpm(int car, int rpm) {
    audio()->setEngineRpm(car, rpm);
}
void SNDEngineShiftUp(int car) {
    audio()->shiftUp(car);
}
void SNDEngineShiftDown(int car) {
    audio()->shiftDown(car);
}
void SNDEngineAccelOn(int car) {
    audio()->accelOn(car);
}
void SNDEngineAccelOff(int car) {
    audio()->accelOff(car);
}
int SNDEngineGetAccelState(int car) {
    return audio()->getAccelState(car);
}
int SNDGetAccelState(int car) {
    return audio()->getAccelState(car);
}
void SNDEngineSetVolPer(float v) {
    audio()->setEngineVolPer(v);
}
void SNDEngineSetVolPer(int car, float v) {
    audio()->setEngineVolPer(car, v);
}
void SNDEngineSetPos(int car, float x, float y, float z) {
    audio()->setEnginePos(car, x, y, z);
}
void SNDEngineSetPos(int car, geo::CVector3 pos) {
    audio()->setEnginePos(car, pos);
}
void SNDEngineSetVel(int car, float x, float y, float z) {
    audio()->setEngineVelocity(car, x, y, z);
}
void SNDEngineSetVel(int car, geo::CVector3 vel) {
    audio()->setEngineVelocity(car, vel);
}
int SNDEngineGetRpm(int car) {
    return audio()->getEngineRpm(car);
}
float SNDEngineGetVolPer(int car) {
    return audio()->getEngineVolPer(car);
}
int SNDEngineGetType(int unused, int carType, int tuning) {
    return audio()->getEngineType(unused, carType, tuning);
}
int SNDEngineGetFreq(int car, int layer) {
    return audio()->getEngineFreq(car, layer);
}
int SNDEngineGetVol(int car, int layer) {
    return audio()->getEngineVol(car, layer);
}
int SNDMufflerGetFreq(int car, int layer) {
    return audio()->getMufflerFreq(car, layer);
}
int SNDMufflerGetVolPer(int car, int layer) {
    return audio()->getMufflerVol(car, layer);
}
void SNDEngineGetFilename(int carType, int tuning, char** names) {
    audio()->getEngineFileName(carType, tuning, names);
}

void SNDLoopInitialize(int carType, int tuning, int brakeStep) {
    audio()->initializeLoop(carType, tuning, brakeStep);
}
void SNDLoadLoopTuned(int carType, int tuning, int brakeStep) {
    audio()->loadTunedLoop(carType, tuning, brakeStep);
}
void SNDLoopRelease() {
    audio()->releaseLoop();
}
void SNDLoopPlay(emCarSoundType kind) {
    audio()->playLoop(kind);
}
void SNDLoopStop(emCarSoundType kind) {
    audio()->stopLoop(kind);
}
bool SNDLoopIsPlaying(emCarSoundType kind) {
    return audio()->isPlayingLoop(kind);
}
void SNDLoopSetFrequency(emCarSoundType kind, int freq) {
    audio()->setLoopFreq(kind, freq);
}
void SNDLoopSetVolPer(emCarSoundType kind, float v) {
    audio()->setLoopVolPer(static_cast<int>(kind), v);
}
void SNDLoopSetVolPer(float v) {
    audio()->setLoopVolPer(v);
}
void SNDLoopSetDefaultVolPer() {
    audio()->setLoopDefaultVolPer();
}
void SNDLoopSetPos(emCarSoundType kind, geo::CVector3 pos) {
    audio()->setLoopPos(kind, pos);
}
void SNDLoopSetPos(emCarSoundType kind, float x, float y, float z) {
    audio()->setLoopPos(kind, x, y, z);
}
void SNDLoopSetVel(emCarSoundType kind, geo::CVector3 vel) {
    audio()->setLoopVelocity(kind, vel);
}
void SNDLoopSetVel(emCarSoundType kind, float x, float y, float z) {
    audio()->setLoopVelocity(kind, x, y, z);
}
float SNDLoopGetVolPer(emCarSoundType kind) {
    return audio()->getLoopVolPer(kind);
}
int SNDLoopGetFrequency(emCarSoundType kind) {
    return audio()->getLoopFreq(kind);
}

// The per-sound functions go through the kind dispatch with their fixed kind.
#define ZZ_SND_LOOP_BY_NAME(Name, kind)                                                                      \
    void SNDPlay##Name() {                                                                                   \
        audio()->playLoop(kind);                                                                             \
    }                                                                                                        \
    void SNDStop##Name() {                                                                                   \
        audio()->stopLoop(kind);                                                                             \
    }                                                                                                        \
    void SNDVolume##Name(float v) {                                                                          \
        audio()->setLoopVolPer(static_cast<int>(kind), v);                                                   \
    }
#define ZZ_SND_LOOP_FREQUENCY(Name, kind)                                                                    \
    void SNDFrequency##Name(int f) {                                                                         \
        audio()->setLoopFreq(kind, f);                                                                       \
    }
#define ZZ_SND_LOOP_IS_PLAYING(Name, kind)                                                                   \
    bool SNDIsPlaying##Name() {                                                                              \
        return audio()->isPlayingLoop(kind);                                                                 \
    }

ZZ_SND_LOOP_BY_NAME(Air, CAR_SOUND_AIR)
ZZ_SND_LOOP_BY_NAME(Turbin, CAR_SOUND_TURBIN)
ZZ_SND_LOOP_BY_NAME(Brake, CAR_SOUND_BRAKE)
ZZ_SND_LOOP_BY_NAME(Slip, CAR_SOUND_SLIP)
ZZ_SND_LOOP_BY_NAME(Valb, CAR_SOUND_VALB)
ZZ_SND_LOOP_BY_NAME(Rev, CAR_SOUND_REV)
ZZ_SND_LOOP_BY_NAME(Wall, CAR_SOUND_WALL)
ZZ_SND_LOOP_BY_NAME(Dart1, CAR_SOUND_DART1)
ZZ_SND_LOOP_BY_NAME(Dart2, CAR_SOUND_DART2)
ZZ_SND_LOOP_BY_NAME(TR1, CAR_SOUND_TR1)
ZZ_SND_LOOP_BY_NAME(TR2, CAR_SOUND_TR2)

ZZ_SND_LOOP_FREQUENCY(Air, CAR_SOUND_AIR)
ZZ_SND_LOOP_FREQUENCY(Turbin, CAR_SOUND_TURBIN)
ZZ_SND_LOOP_FREQUENCY(Brake, CAR_SOUND_BRAKE)
ZZ_SND_LOOP_FREQUENCY(Slip, CAR_SOUND_SLIP)
ZZ_SND_LOOP_FREQUENCY(Rev, CAR_SOUND_REV)
ZZ_SND_LOOP_FREQUENCY(Wall, CAR_SOUND_WALL)
ZZ_SND_LOOP_FREQUENCY(Dart1, CAR_SOUND_DART1)
ZZ_SND_LOOP_FREQUENCY(Dart2, CAR_SOUND_DART2)
ZZ_SND_LOOP_FREQUENCY(TR1, CAR_SOUND_TR1)
ZZ_SND_LOOP_FREQUENCY(TR2, CAR_SOUND_TR2)

ZZ_SND_LOOP_IS_PLAYING(Air, CAR_SOUND_AIR)
ZZ_SND_LOOP_IS_PLAYING(Turbin, CAR_SOUND_TURBIN)
ZZ_SND_LOOP_IS_PLAYING(Brake, CAR_SOUND_BRAKE)
ZZ_SND_LOOP_IS_PLAYING(Slip, CAR_SOUND_SLIP)
ZZ_SND_LOOP_IS_PLAYING(Valb, CAR_SOUND_VALB)
ZZ_SND_LOOP_IS_PLAYING(Rev, CAR_SOUND_REV)
ZZ_SND_LOOP_IS_PLAYING(Wall, CAR_SOUND_WALL)
ZZ_SND_LOOP_IS_PLAYING(Dart1, CAR_SOUND_DART1)
ZZ_SND_LOOP_IS_PLAYING(Dart2, CAR_SOUND_DART2)

#undef ZZ_SND_LOOP_BY_NAME
#undef ZZ_SND_LOOP_FREQUENCY
#undef ZZ_SND_LOOP_IS_PLAYING

void SNDOneshotInitialize() {
    audio()->initializeOneshot();
}
void SNDOneshotRelease() {
    audio()->releaseOneshot();
}
void SNDOneshotPlay(emOneshotType id, float pan) {
    audio()->playOneshot(id, pan);
}
void SNDOneshotStop(emOneshotType id) {
    audio()->stopOneshot(id);
}
bool SNDOneshotIsPlaying(emOneshotType id) {
    return audio()->isPlayingOneshot(id);
}
void SNDOneshotSetLooping(emOneshotType id, bool on) {
    audio()->setOneshotLooping(id, on);
}
void SNDOneshotSetFrequency(emOneshotType id, int freq) {
    audio()->setOneshotFrequency(id, freq);
}
void SNDOneshotSetVolPer(emOneshotType id, float v) {
    audio()->setOneshotVolPer(id, v);
}
void SNDOneshotSetPos(emOneshotType id, float x, float y, float z) {
    audio()->setOneshotPosition(id, x, y, z);
}
float SNDOneshotGetVolPer(emOtherType id) {
    return audio()->getOneshotVolPer(id);
}
int SNDOneshotGetFreq(emOtherType id) {
    return audio()->getOneshotFreq(id);
}

void SNDOtherInitialize() {
    audio()->initializeOther();
}
void SNDOtherRelease() {
    audio()->releaseOther();
}
void SNDOtherPlay(emOtherType slot) {
    audio()->playOther(slot);
}
void SNDOtherStop(emOtherType slot) {
    audio()->stopOther(slot);
}
bool SNDOtherIsPlaying(emOtherType slot) {
    return audio()->isPlayingOther(slot);
}
void SNDOtherSetVolPer(emOtherType slot, float v) {
    audio()->setOtherVolPer(slot, v);
}
void SNDOtherSetFrequency(emOtherType slot, int freq) {
    audio()->setOtherFreq(slot, freq);
}
void SNDOtherSetPos(emOtherType slot, geo::CVector3 pos) {
    audio()->setOtherPos(slot, pos);
}
void SNDOtherSetPos(emOtherType slot, float x, float y, float z) {
    audio()->setOtherPos(slot, x, y, z);
}

void SNDStreamPlay(emBgmType bgm, emSndCtlType ctl) {
    audio()->playStream(bgm, ctl);
}
void SNDStreamResume() {
    audio()->resumeStream();
}
void SNDStreamPause() {
    audio()->pauseStream();
}
void SNDStreamStop() {
    audio()->stopStream();
}
void SNDStreamFadeOut(int frames) {
    audio()->fadeOutStream(frames);
}
void SNDStreamFadeIn(int frames) {
    audio()->fadeInStream(frames);
}
void SNDStreamCrossFade(int outFrames, int inFrames) {
    audio()->fadeCrossStream(outFrames, inFrames);
}
void SNDStreamSetLoop(bool on) {
    audio()->setStreamLoop(on);
}
void SNDStreamSetVolPer(float v) {
    audio()->setStreamVolPer(v);
}
void SNDStreamSetVolumeTypeFromCard(emBgmVolumeType type) {
    audio()->setStreamVolumeType(type);
}
void SNDStreamAddSeamlessPlayList(emBgmType bgm) {
    audio()->addStreamSeamlessPlayList(bgm);
}
bool SNDStreamSetNextBgm(emBgmType bgm) {
    return audio()->setNextBgm(bgm);
}
float SNDStreamGetVolPer() {
    return audio()->getStreamVolPer();
}
unsigned SNDStreamGetProgress() {
    return audio()->getStreamProgress();
}

} // namespace nsAudio
