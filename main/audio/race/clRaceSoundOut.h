#pragma once
// The race's car sounds handed on to the audio facade: the output the program installs in the
// race's sound control before a race runs.
#include "main/race/sound/CSEOut.h"

class clRaceSoundOut final : public Vorq::CSEOut {
public:
    // Makes the facade the race's sound output (once; later calls change nothing).
    static void install();

    void SNDEngineAccelOff(int car) override;
    void SNDEngineAccelOn(int car) override;
    void SNDEngineInitialize(int car, int carType, int tuning) override;
    void SNDEnginePlay(int car) override;
    void SNDEngineRelease(int car) override;
    void SNDEngineSetRpm(int car, int rpm) override;
    void SNDEngineSetVolPer(int car, float v) override;
    void SNDEngineShiftDown(int car) override;
    void SNDEngineShiftUp(int car) override;
    void SNDEngineStop(int car) override;
    void SNDFrequencyAir(int f) override;
    void SNDFrequencyBrake(int f) override;
    void SNDFrequencyRev(int f) override;
    void SNDFrequencySlip(int f) override;
    void SNDFrequencyTR2(int f) override;
    void SNDFrequencyTurbin(int f) override;
    void SNDFrequencyWall(int f) override;
    bool SNDIsPlayingValb() override;
    void SNDListenerSetOri(float atX, float atY, float atZ, float upX, float upY, float upZ) override;
    void SNDListenerSetPos(float x, float y, float z) override;
    void SNDLoopInitialize(int carType, int tuning, int brakeStep) override;
    void SNDLoopRelease() override;
    bool SNDOneshotIsPlaying(int id) override;
    void SNDOneshotPlay(int id, float pan) override;
    void SNDOneshotSetFrequency(int id, int freq) override;
    void SNDOneshotSetVolPer(int id, float v) override;
    void SNDOneshotStop(int id) override;
    void SNDOtherInitialize() override;
    void SNDOtherPlay(int slot) override;
    void SNDOtherRelease() override;
    void SNDOtherSetFrequency(int slot, int freq) override;
    void SNDOtherSetPos(int slot, geo::CVector3 pos) override;
    void SNDOtherSetVolPer(int slot, float v) override;
    void SNDOtherStop(int slot) override;
    void SNDPlayAir() override;
    void SNDPlayBrake() override;
    void SNDPlayRev() override;
    void SNDPlaySlip() override;
    void SNDPlayTR2() override;
    void SNDPlayTurbin() override;
    void SNDPlayValb() override;
    void SNDPlayWall() override;
    void SNDStopAir() override;
    void SNDStopBrake() override;
    void SNDStopRev() override;
    void SNDStopSlip() override;
    void SNDStopTR1() override;
    void SNDStopTR2() override;
    void SNDStopTurbin() override;
    void SNDStopValb() override;
    void SNDStopWall() override;
    void SNDVolumeAir(float v) override;
    void SNDVolumeBrake(float v) override;
    void SNDVolumeRev(float v) override;
    void SNDVolumeSlip(float v) override;
    void SNDVolumeTR2(float v) override;
    void SNDVolumeTurbin(float v) override;
    void SNDVolumeValb(float v) override;
    void SNDVolumeWall(float v) override;
};
