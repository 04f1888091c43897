#include "main/audio/SND.h"

#include "main/audio/clAudio.h"

#include <type_traits>
#include <utility>

namespace nsAudio {
namespace {

clAudio* audio() {
    return teSingleton<clAudio>::sm_instance;
}

// Calls the facade. Before the program has made it (a headless race, a tool) a call does nothing and a
// question answers its zero value, so the race and the screens run the same with or without sound.
template <typename F> auto call(F f) -> decltype(f(std::declval<clAudio&>())) {
    clAudio* const a = audio();
    if (!a) {
        using Result = decltype(f(std::declval<clAudio&>()));
        if constexpr (std::is_void_v<Result>)
            return;
        else
            return Result{};
    }
    return f(*a);
}

// A test-mode volume step 0-15 as a factor 0.0-1.0.
float stepToVolume(int step) {
    return static_cast<float>(step) * 0.06666667f;
}

} // namespace

void SNDSetMasterVolumeType(int step) {
    call([&](clAudio& a) { return a.setMasterVolPer(stepToVolume(step)); });
}
void SNDSetMasterVolume(float v) {
    call([&](clAudio& a) { return a.setMasterVolPer(v); });
}
float SNDGetMasterVolume() {
    return call([&](clAudio& a) { return a.getMasterVolPer(); });
}
void SNDSetAttractVolumeType(int step) {
    call([&](clAudio& a) { return a.setAttractVolPer(stepToVolume(step)); });
}
void SNDSetAttractVolume(float v) {
    call([&](clAudio& a) { return a.setAttractVolPer(v); });
}
float SNDGetAttractVolume() {
    return call([&](clAudio& a) { return a.getAttractVolPer(); });
}
void SNDSwitchVolumeType(emVolumeType type) {
    call([&](clAudio& a) { return a.switchVolumeType(type); });
}
void SNDListenerResetParam() {
    call([&](clAudio& a) { return a.resetListenerParam(); });
}
void SNDListenerSetPos(float x, float y, float z) {
    call([&](clAudio& a) { return a.setListenerPos(x, y, z); });
}
void SNDListenerSetPos(geo::CVector3 pos) {
    call([&](clAudio& a) { return a.setListenerPos(pos); });
}
void SNDListenerSetVel(float x, float y, float z) {
    call([&](clAudio& a) { return a.setListenerVelocity(x, y, z); });
}
void SNDListenerSetVel(geo::CVector3 vel) {
    call([&](clAudio& a) { return a.setListenerVelocity(vel); });
}
void SNDListenerSetOri(float atX, float atY, float atZ, float upX, float upY, float upZ) {
    call([&](clAudio& a) { return a.setListenerOrientation(atX, atY, atZ, upX, upY, upZ); });
}
void SNDListenerSetOri(geo::CVector3 at, geo::CVector3 up) {
    call([&](clAudio& a) { return a.setListenerOrientation(at, up); });
}
void SNDListenerSetEnv(int env) {
    call([&](clAudio& a) { return a.setListenerEnvironment(env); });
}

void SNDEngineInitialize(int car, int carType, int tuning) {
    call([&](clAudio& a) { return a.initializeEngine(car, carType, tuning); });
}
void SNDLoadEngineTuned(int car, int carType, int tuning) {
    call([&](clAudio& a) { return a.loadTunedEngine(car, carType, tuning); });
}
void SNDEngineRelease() {
    call([&](clAudio& a) { return a.releaseEngine(); });
}
void SNDEngineRelease(int car) {
    call([&](clAudio& a) { return a.releaseEngine(car); });
}
void SNDEnginePlay() {
    call([&](clAudio& a) { return a.playEngine(); });
}
void SNDEnginePlay(int car) {
    call([&](clAudio& a) { return a.playEngine(car); });
}
void SNDEngineStop() {
    call([&](clAudio& a) { return a.stopEngine(); });
}
void SNDEngineStop(int car) {
    call([&](clAudio& a) { return a.stopEngine(car); });
}
void SNDEngineSetRpm(int car, int rpm) {
    call([&](clAudio& a) { return a.setEngineRpm(car, rpm); });
}
void SNDEngineShiftUp(int car) {
    call([&](clAudio& a) { return a.shiftUp(car); });
}
void SNDEngineShiftDown(int car) {
    call([&](clAudio& a) { return a.shiftDown(car); });
}
void SNDEngineAccelOn(int car) {
    call([&](clAudio& a) { return a.accelOn(car); });
}
void SNDEngineAccelOff(int car) {
    call([&](clAudio& a) { return a.accelOff(car); });
}
int SNDEngineGetAccelState(int car) {
    return call([&](clAudio& a) { return a.getAccelState(car); });
}
int SNDGetAccelState(int car) {
    return call([&](clAudio& a) { return a.getAccelState(car); });
}
void SNDEngineSetVolPer(float v) {
    call([&](clAudio& a) { return a.setEngineVolPer(v); });
}
void SNDEngineSetVolPer(int car, float v) {
    call([&](clAudio& a) { return a.setEngineVolPer(car, v); });
}
void SNDEngineSetPos(int car, float x, float y, float z) {
    call([&](clAudio& a) { return a.setEnginePos(car, x, y, z); });
}
void SNDEngineSetPos(int car, geo::CVector3 pos) {
    call([&](clAudio& a) { return a.setEnginePos(car, pos); });
}
void SNDEngineSetVel(int car, float x, float y, float z) {
    call([&](clAudio& a) { return a.setEngineVelocity(car, x, y, z); });
}
void SNDEngineSetVel(int car, geo::CVector3 vel) {
    call([&](clAudio& a) { return a.setEngineVelocity(car, vel); });
}
int SNDEngineGetRpm(int car) {
    return call([&](clAudio& a) { return a.getEngineRpm(car); });
}
float SNDEngineGetVolPer(int car) {
    return call([&](clAudio& a) { return a.getEngineVolPer(car); });
}
int SNDEngineGetType(int unused, int carType, int tuning) {
    return call([&](clAudio& a) { return a.getEngineType(unused, carType, tuning); });
}
int SNDEngineGetFreq(int car, int layer) {
    return call([&](clAudio& a) { return a.getEngineFreq(car, layer); });
}
int SNDEngineGetVol(int car, int layer) {
    return call([&](clAudio& a) { return a.getEngineVol(car, layer); });
}
int SNDMufflerGetFreq(int car, int layer) {
    return call([&](clAudio& a) { return a.getMufflerFreq(car, layer); });
}
int SNDMufflerGetVolPer(int car, int layer) {
    return call([&](clAudio& a) { return a.getMufflerVol(car, layer); });
}
void SNDEngineGetFilename(int carType, int tuning, char** names) {
    call([&](clAudio& a) { return a.getEngineFileName(carType, tuning, names); });
}

void SNDLoopInitialize(int carType, int tuning, int brakeStep) {
    call([&](clAudio& a) { return a.initializeLoop(carType, tuning, brakeStep); });
}
void SNDLoadLoopTuned(int carType, int tuning, int brakeStep) {
    call([&](clAudio& a) { return a.loadTunedLoop(carType, tuning, brakeStep); });
}
void SNDLoopRelease() {
    call([&](clAudio& a) { return a.releaseLoop(); });
}
void SNDLoopPlay(emCarSoundType kind) {
    call([&](clAudio& a) { return a.playLoop(kind); });
}
void SNDLoopStop(emCarSoundType kind) {
    call([&](clAudio& a) { return a.stopLoop(kind); });
}
bool SNDLoopIsPlaying(emCarSoundType kind) {
    return call([&](clAudio& a) { return a.isPlayingLoop(kind); });
}
void SNDLoopSetFrequency(emCarSoundType kind, int freq) {
    call([&](clAudio& a) { return a.setLoopFreq(kind, freq); });
}
void SNDLoopSetVolPer(emCarSoundType kind, float v) {
    call([&](clAudio& a) { return a.setLoopVolPer(static_cast<int>(kind), v); });
}
void SNDLoopSetVolPer(float v) {
    call([&](clAudio& a) { return a.setLoopVolPer(v); });
}
void SNDLoopSetDefaultVolPer() {
    call([&](clAudio& a) { return a.setLoopDefaultVolPer(); });
}
void SNDLoopSetPos(emCarSoundType kind, geo::CVector3 pos) {
    call([&](clAudio& a) { return a.setLoopPos(kind, pos); });
}
void SNDLoopSetPos(emCarSoundType kind, float x, float y, float z) {
    call([&](clAudio& a) { return a.setLoopPos(kind, x, y, z); });
}
void SNDLoopSetVel(emCarSoundType kind, geo::CVector3 vel) {
    call([&](clAudio& a) { return a.setLoopVelocity(kind, vel); });
}
void SNDLoopSetVel(emCarSoundType kind, float x, float y, float z) {
    call([&](clAudio& a) { return a.setLoopVelocity(kind, x, y, z); });
}
float SNDLoopGetVolPer(emCarSoundType kind) {
    return call([&](clAudio& a) { return a.getLoopVolPer(kind); });
}
int SNDLoopGetFrequency(emCarSoundType kind) {
    return call([&](clAudio& a) { return a.getLoopFreq(kind); });
}

// The per-sound functions go through the kind dispatch with their fixed kind.
#define ZZ_SND_LOOP_BY_NAME(Name, kind)                                                                      \
    void SNDPlay##Name() {                                                                                   \
        call([&](clAudio& a) { return a.playLoop(kind); });                                                  \
    }                                                                                                        \
    void SNDStop##Name() {                                                                                   \
        call([&](clAudio& a) { return a.stopLoop(kind); });                                                  \
    }                                                                                                        \
    void SNDVolume##Name(float v) {                                                                          \
        call([&](clAudio& a) { return a.setLoopVolPer(static_cast<int>(kind), v); });                        \
    }
#define ZZ_SND_LOOP_FREQUENCY(Name, kind)                                                                    \
    void SNDFrequency##Name(int f) {                                                                         \
        call([&](clAudio& a) { return a.setLoopFreq(kind, f); });                                            \
    }
#define ZZ_SND_LOOP_IS_PLAYING(Name, kind)                                                                   \
    bool SNDIsPlaying##Name() {                                                                              \
        return call([&](clAudio& a) { return a.isPlayingLoop(kind); });                                      \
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
    call([&](clAudio& a) { return a.initializeOneshot(); });
}
void SNDOneshotRelease() {
    call([&](clAudio& a) { return a.releaseOneshot(); });
}
void SNDOneshotPlay(emOneshotType id, float pan) {
    call([&](clAudio& a) { return a.playOneshot(id, pan); });
}
void SNDOneshotStop(emOneshotType id) {
    call([&](clAudio& a) { return a.stopOneshot(id); });
}
bool SNDOneshotIsPlaying(emOneshotType id) {
    return call([&](clAudio& a) { return a.isPlayingOneshot(id); });
}
void SNDOneshotSetLooping(emOneshotType id, bool on) {
    call([&](clAudio& a) { return a.setOneshotLooping(id, on); });
}
void SNDOneshotSetFrequency(emOneshotType id, int freq) {
    call([&](clAudio& a) { return a.setOneshotFrequency(id, freq); });
}
void SNDOneshotSetVolPer(emOneshotType id, float v) {
    call([&](clAudio& a) { return a.setOneshotVolPer(id, v); });
}
void SNDOneshotSetPos(emOneshotType id, float x, float y, float z) {
    call([&](clAudio& a) { return a.setOneshotPosition(id, x, y, z); });
}
float SNDOneshotGetVolPer(emOtherType id) {
    return call([&](clAudio& a) { return a.getOneshotVolPer(id); });
}
int SNDOneshotGetFreq(emOtherType id) {
    return call([&](clAudio& a) { return a.getOneshotFreq(id); });
}

void SNDOtherInitialize() {
    call([&](clAudio& a) { return a.initializeOther(); });
}
void SNDOtherRelease() {
    call([&](clAudio& a) { return a.releaseOther(); });
}
void SNDOtherPlay(emOtherType slot) {
    call([&](clAudio& a) { return a.playOther(slot); });
}
void SNDOtherStop(emOtherType slot) {
    call([&](clAudio& a) { return a.stopOther(slot); });
}
bool SNDOtherIsPlaying(emOtherType slot) {
    return call([&](clAudio& a) { return a.isPlayingOther(slot); });
}
void SNDOtherSetVolPer(emOtherType slot, float v) {
    call([&](clAudio& a) { return a.setOtherVolPer(slot, v); });
}
void SNDOtherSetFrequency(emOtherType slot, int freq) {
    call([&](clAudio& a) { return a.setOtherFreq(slot, freq); });
}
void SNDOtherSetPos(emOtherType slot, geo::CVector3 pos) {
    call([&](clAudio& a) { return a.setOtherPos(slot, pos); });
}
void SNDOtherSetPos(emOtherType slot, float x, float y, float z) {
    call([&](clAudio& a) { return a.setOtherPos(slot, x, y, z); });
}

void SNDStreamPlay(emBgmType bgm, emSndCtlType ctl) {
    call([&](clAudio& a) { return a.playStream(bgm, ctl); });
}
void SNDStreamResume() {
    call([&](clAudio& a) { return a.resumeStream(); });
}
void SNDStreamPause() {
    call([&](clAudio& a) { return a.pauseStream(); });
}
void SNDStreamStop() {
    call([&](clAudio& a) { return a.stopStream(); });
}
void SNDStreamFadeOut(int frames) {
    call([&](clAudio& a) { return a.fadeOutStream(frames); });
}
void SNDStreamFadeIn(int frames) {
    call([&](clAudio& a) { return a.fadeInStream(frames); });
}
void SNDStreamCrossFade(int outFrames, int inFrames) {
    call([&](clAudio& a) { return a.fadeCrossStream(outFrames, inFrames); });
}
void SNDStreamSetLoop(bool on) {
    call([&](clAudio& a) { return a.setStreamLoop(on); });
}
void SNDStreamSetVolPer(float v) {
    call([&](clAudio& a) { return a.setStreamVolPer(v); });
}
void SNDStreamSetVolumeTypeFromCard(emBgmVolumeType type) {
    call([&](clAudio& a) { return a.setStreamVolumeType(type); });
}
void SNDStreamAddSeamlessPlayList(emBgmType bgm) {
    call([&](clAudio& a) { return a.addStreamSeamlessPlayList(bgm); });
}
bool SNDStreamSetNextBgm(emBgmType bgm) {
    return call([&](clAudio& a) { return a.setNextBgm(bgm); });
}
float SNDStreamGetVolPer() {
    return call([&](clAudio& a) { return a.getStreamVolPer(); });
}
unsigned SNDStreamGetProgress() {
    return call([&](clAudio& a) { return a.getStreamProgress(); });
}

} // namespace nsAudio
