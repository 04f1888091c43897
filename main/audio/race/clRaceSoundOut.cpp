#include "main/audio/race/clRaceSoundOut.h"

#include "main/audio/SND.h"
#include "main/race/sound/CSE.h"

void clRaceSoundOut::install() {
    static clRaceSoundOut out;
    Vorq::CSE::pOut = &out;
}

void clRaceSoundOut::SNDEngineAccelOff(int car) {
    nsAudio::SNDEngineAccelOff(car);
}

void clRaceSoundOut::SNDEngineAccelOn(int car) {
    nsAudio::SNDEngineAccelOn(car);
}

void clRaceSoundOut::SNDEngineInitialize(int car, int carType, int tuning) {
    nsAudio::SNDEngineInitialize(car, carType, tuning);
}

void clRaceSoundOut::SNDEnginePlay(int car) {
    nsAudio::SNDEnginePlay(car);
}

void clRaceSoundOut::SNDEngineRelease(int car) {
    nsAudio::SNDEngineRelease(car);
}

void clRaceSoundOut::SNDEngineSetRpm(int car, int rpm) {
    nsAudio::SNDEngineSetRpm(car, rpm);
}

void clRaceSoundOut::SNDEngineSetVolPer(int car, float v) {
    nsAudio::SNDEngineSetVolPer(car, v);
}

void clRaceSoundOut::SNDEngineShiftDown(int car) {
    nsAudio::SNDEngineShiftDown(car);
}

void clRaceSoundOut::SNDEngineShiftUp(int car) {
    nsAudio::SNDEngineShiftUp(car);
}

void clRaceSoundOut::SNDEngineStop(int car) {
    nsAudio::SNDEngineStop(car);
}

void clRaceSoundOut::SNDFrequencyAir(int f) {
    nsAudio::SNDFrequencyAir(f);
}

void clRaceSoundOut::SNDFrequencyBrake(int f) {
    nsAudio::SNDFrequencyBrake(f);
}

void clRaceSoundOut::SNDFrequencyRev(int f) {
    nsAudio::SNDFrequencyRev(f);
}

void clRaceSoundOut::SNDFrequencySlip(int f) {
    nsAudio::SNDFrequencySlip(f);
}

void clRaceSoundOut::SNDFrequencyTR2(int f) {
    nsAudio::SNDFrequencyTR2(f);
}

void clRaceSoundOut::SNDFrequencyTurbin(int f) {
    nsAudio::SNDFrequencyTurbin(f);
}

void clRaceSoundOut::SNDFrequencyWall(int f) {
    nsAudio::SNDFrequencyWall(f);
}

bool clRaceSoundOut::SNDIsPlayingValb() {
    return nsAudio::SNDIsPlayingValb();
}

void clRaceSoundOut::SNDListenerSetOri(float atX, float atY, float atZ, float upX, float upY, float upZ) {
    nsAudio::SNDListenerSetOri(atX, atY, atZ, upX, upY, upZ);
}

void clRaceSoundOut::SNDListenerSetPos(float x, float y, float z) {
    nsAudio::SNDListenerSetPos(x, y, z);
}

void clRaceSoundOut::SNDLoopInitialize(int carType, int tuning, int brakeStep) {
    nsAudio::SNDLoopInitialize(carType, tuning, brakeStep);
}

void clRaceSoundOut::SNDLoopRelease() {
    nsAudio::SNDLoopRelease();
}

bool clRaceSoundOut::SNDOneshotIsPlaying(int id) {
    return nsAudio::SNDOneshotIsPlaying(nsAudio::emOneshotType(id));
}

void clRaceSoundOut::SNDOneshotPlay(int id, float pan) {
    nsAudio::SNDOneshotPlay(nsAudio::emOneshotType(id), pan);
}

void clRaceSoundOut::SNDOneshotSetFrequency(int id, int freq) {
    nsAudio::SNDOneshotSetFrequency(nsAudio::emOneshotType(id), freq);
}

void clRaceSoundOut::SNDOneshotSetVolPer(int id, float v) {
    nsAudio::SNDOneshotSetVolPer(nsAudio::emOneshotType(id), v);
}

void clRaceSoundOut::SNDOneshotStop(int id) {
    nsAudio::SNDOneshotStop(nsAudio::emOneshotType(id));
}

void clRaceSoundOut::SNDOtherInitialize() {
    nsAudio::SNDOtherInitialize();
}

void clRaceSoundOut::SNDOtherPlay(int slot) {
    nsAudio::SNDOtherPlay(nsAudio::emOtherType(slot));
}

void clRaceSoundOut::SNDOtherRelease() {
    nsAudio::SNDOtherRelease();
}

void clRaceSoundOut::SNDOtherSetFrequency(int slot, int freq) {
    nsAudio::SNDOtherSetFrequency(nsAudio::emOtherType(slot), freq);
}

void clRaceSoundOut::SNDOtherSetPos(int slot, geo::CVector3 pos) {
    nsAudio::SNDOtherSetPos(nsAudio::emOtherType(slot), pos);
}

void clRaceSoundOut::SNDOtherSetVolPer(int slot, float v) {
    nsAudio::SNDOtherSetVolPer(nsAudio::emOtherType(slot), v);
}

void clRaceSoundOut::SNDOtherStop(int slot) {
    nsAudio::SNDOtherStop(nsAudio::emOtherType(slot));
}

void clRaceSoundOut::SNDPlayAir() {
    nsAudio::SNDPlayAir();
}

void clRaceSoundOut::SNDPlayBrake() {
    nsAudio::SNDPlayBrake();
}

void clRaceSoundOut::SNDPlayRev() {
    nsAudio::SNDPlayRev();
}

void clRaceSoundOut::SNDPlaySlip() {
    nsAudio::SNDPlaySlip();
}

void clRaceSoundOut::SNDPlayTR2() {
    nsAudio::SNDPlayTR2();
}

void clRaceSoundOut::SNDPlayTurbin() {
    nsAudio::SNDPlayTurbin();
}

void clRaceSoundOut::SNDPlayValb() {
    nsAudio::SNDPlayValb();
}

void clRaceSoundOut::SNDPlayWall() {
    nsAudio::SNDPlayWall();
}

void clRaceSoundOut::SNDStopAir() {
    nsAudio::SNDStopAir();
}

void clRaceSoundOut::SNDStopBrake() {
    nsAudio::SNDStopBrake();
}

void clRaceSoundOut::SNDStopRev() {
    nsAudio::SNDStopRev();
}

void clRaceSoundOut::SNDStopSlip() {
    nsAudio::SNDStopSlip();
}

void clRaceSoundOut::SNDStopTR1() {
    nsAudio::SNDStopTR1();
}

void clRaceSoundOut::SNDStopTR2() {
    nsAudio::SNDStopTR2();
}

void clRaceSoundOut::SNDStopTurbin() {
    nsAudio::SNDStopTurbin();
}

void clRaceSoundOut::SNDStopValb() {
    nsAudio::SNDStopValb();
}

void clRaceSoundOut::SNDStopWall() {
    nsAudio::SNDStopWall();
}

void clRaceSoundOut::SNDVolumeAir(float v) {
    nsAudio::SNDVolumeAir(v);
}

void clRaceSoundOut::SNDVolumeBrake(float v) {
    nsAudio::SNDVolumeBrake(v);
}

void clRaceSoundOut::SNDVolumeRev(float v) {
    nsAudio::SNDVolumeRev(v);
}

void clRaceSoundOut::SNDVolumeSlip(float v) {
    nsAudio::SNDVolumeSlip(v);
}

void clRaceSoundOut::SNDVolumeTR2(float v) {
    nsAudio::SNDVolumeTR2(v);
}

void clRaceSoundOut::SNDVolumeTurbin(float v) {
    nsAudio::SNDVolumeTurbin(v);
}

void clRaceSoundOut::SNDVolumeValb(float v) {
    nsAudio::SNDVolumeValb(v);
}

void clRaceSoundOut::SNDVolumeWall(float v) {
    nsAudio::SNDVolumeWall(v);
}
