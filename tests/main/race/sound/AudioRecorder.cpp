// Stands in for the audio functions in this test: every call the car sound control makes is
// written to a log that the tests read.
#include "AudioRecorder.h"

#include <cstdio>

std::vector<std::string> gAudioLog;
bool gOneshotPlaying = false;
bool gValbPlaying = false;

namespace {

void Log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void Log(const char* fmt, ...) {
    char buf[128];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    gAudioLog.emplace_back(buf);
}

} // namespace

namespace nsAudio {

void SNDListenerSetPos(float x, float y, float z) {
    Log("ListenerPos %g %g %g", x, y, z);
}
void SNDListenerSetOri(float a, float b, float c, float d, float e, float f) {
    Log("ListenerOri %g %g %g %g %g %g", a, b, c, d, e, f);
}
void SNDEngineInitialize(int car, int type, int tune) {
    Log("EngineInit %d %d %d", car, type, tune);
}
void SNDEngineRelease(int car) {
    Log("EngineRelease %d", car);
}
void SNDEnginePlay(int car) {
    Log("EnginePlay %d", car);
}
void SNDEngineStop(int car) {
    Log("EngineStop %d", car);
}
void SNDEngineSetRpm(int car, int rpm) {
    Log("Rpm %d %d", car, rpm);
}
void SNDEngineShiftUp(int car) {
    Log("ShiftUp %d", car);
}
void SNDEngineShiftDown(int car) {
    Log("ShiftDown %d", car);
}
void SNDEngineAccelOn(int car) {
    Log("AccelOn %d", car);
}
void SNDEngineAccelOff(int car) {
    Log("AccelOff %d", car);
}
void SNDEngineSetVolPer(int car, float v) {
    Log("EngineVol %d %.4f", car, v);
}
void SNDLoopInitialize(int type, int tune, int h) {
    Log("LoopInit %d %d %d", type, tune, h);
}
void SNDLoopRelease() {
    Log("LoopRelease");
}
#define LOOP(Name)                                                                                           \
    void SNDPlay##Name() {                                                                                   \
        Log("Play" #Name);                                                                                   \
    }                                                                                                        \
    void SNDStop##Name() {                                                                                   \
        Log("Stop" #Name);                                                                                   \
    }                                                                                                        \
    void SNDVolume##Name(float v) {                                                                          \
        Log("Volume" #Name " %.4f", v);                                                                      \
    }
LOOP(Air)
LOOP(Turbin)
LOOP(Brake)
LOOP(Slip)
LOOP(Valb)
LOOP(Rev)
LOOP(Wall)
LOOP(TR2)
#undef LOOP
void SNDStopTR1() {
    Log("StopTR1");
}
void SNDFrequencyAir(int f) {
    Log("FrequencyAir %d", f);
}
void SNDFrequencyTurbin(int f) {
    Log("FrequencyTurbin %d", f);
}
void SNDFrequencyBrake(int f) {
    Log("FrequencyBrake %d", f);
}
void SNDFrequencySlip(int f) {
    Log("FrequencySlip %d", f);
}
void SNDFrequencyRev(int f) {
    Log("FrequencyRev %d", f);
}
void SNDFrequencyWall(int f) {
    Log("FrequencyWall %d", f);
}
void SNDFrequencyTR2(int f) {
    Log("FrequencyTR2 %d", f);
}
bool SNDIsPlayingValb() {
    return gValbPlaying;
}
void SNDOneshotPlay(emOneshotType id, float) {
    Log("ShotPlay %d", int(id));
}
void SNDOneshotStop(emOneshotType id) {
    Log("ShotStop %d", int(id));
}
bool SNDOneshotIsPlaying(emOneshotType) {
    return gOneshotPlaying;
}
void SNDOneshotSetFrequency(emOneshotType id, int f) {
    Log("ShotFreq %d %d", int(id), f);
}
void SNDOneshotSetVolPer(emOneshotType id, float v) {
    Log("ShotVol %d %.4f", int(id), v);
}
void SNDOtherInitialize() {
    Log("OtherInit");
}
void SNDOtherRelease() {
    Log("OtherRelease");
}
void SNDOtherPlay(emOtherType s) {
    Log("OtherPlay %d", int(s));
}
void SNDOtherStop(emOtherType s) {
    Log("OtherStop %d", int(s));
}
void SNDOtherSetVolPer(emOtherType s, float v) {
    Log("OtherVol %d %.4f", int(s), v);
}
void SNDOtherSetFrequency(emOtherType s, int f) {
    Log("OtherFreq %d %d", int(s), f);
}
void SNDOtherSetPos(emOtherType s, geo::CVector3 p) {
    Log("OtherPos %d %g %g %g", int(s), p.x, p.y, p.z);
}

} // namespace nsAudio
