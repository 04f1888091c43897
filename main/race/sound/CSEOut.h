#pragma once
// Where the race's car sounds go. CSE (the race's only path to sound) makes these calls, named as
// the audio facade's; the simulation itself knows no sound device. The program installs an output
// that hands them on to the audio facade (CSE::pOut); until one is installed they go nowhere and
// the two questions answer false. Oneshot and traffic channel numbers are the facade's.
#include "main/race/geo/CVector.h"

namespace Vorq {

class CSEOut {
public:
    virtual ~CSEOut() = default;

    virtual void SNDEngineAccelOff(int) {}
    virtual void SNDEngineAccelOn(int) {}
    virtual void SNDEngineInitialize(int, int, int) {}
    virtual void SNDEnginePlay(int) {}
    virtual void SNDEngineRelease(int) {}
    virtual void SNDEngineSetRpm(int, int) {}
    virtual void SNDEngineSetVolPer(int, float) {}
    virtual void SNDEngineShiftDown(int) {}
    virtual void SNDEngineShiftUp(int) {}
    virtual void SNDEngineStop(int) {}
    virtual void SNDFrequencyAir(int) {}
    virtual void SNDFrequencyBrake(int) {}
    virtual void SNDFrequencyRev(int) {}
    virtual void SNDFrequencySlip(int) {}
    virtual void SNDFrequencyTR2(int) {}
    virtual void SNDFrequencyTurbin(int) {}
    virtual void SNDFrequencyWall(int) {}
    virtual bool SNDIsPlayingValb() { return false; }
    virtual void SNDListenerSetOri(float, float, float, float, float, float) {}
    virtual void SNDListenerSetPos(float, float, float) {}
    virtual void SNDLoopInitialize(int, int, int) {}
    virtual void SNDLoopRelease() {}
    virtual bool SNDOneshotIsPlaying(int) { return false; }
    virtual void SNDOneshotPlay(int, float) {}
    virtual void SNDOneshotSetFrequency(int, int) {}
    virtual void SNDOneshotSetVolPer(int, float) {}
    virtual void SNDOneshotStop(int) {}
    virtual void SNDOtherInitialize() {}
    virtual void SNDOtherPlay(int) {}
    virtual void SNDOtherRelease() {}
    virtual void SNDOtherSetFrequency(int, int) {}
    virtual void SNDOtherSetPos(int, geo::CVector3) {}
    virtual void SNDOtherSetVolPer(int, float) {}
    virtual void SNDOtherStop(int) {}
    virtual void SNDPlayAir() {}
    virtual void SNDPlayBrake() {}
    virtual void SNDPlayRev() {}
    virtual void SNDPlaySlip() {}
    virtual void SNDPlayTR2() {}
    virtual void SNDPlayTurbin() {}
    virtual void SNDPlayValb() {}
    virtual void SNDPlayWall() {}
    virtual void SNDStopAir() {}
    virtual void SNDStopBrake() {}
    virtual void SNDStopRev() {}
    virtual void SNDStopSlip() {}
    virtual void SNDStopTR1() {}
    virtual void SNDStopTR2() {}
    virtual void SNDStopTurbin() {}
    virtual void SNDStopValb() {}
    virtual void SNDStopWall() {}
    virtual void SNDVolumeAir(float) {}
    virtual void SNDVolumeBrake(float) {}
    virtual void SNDVolumeRev(float) {}
    virtual void SNDVolumeSlip(float) {}
    virtual void SNDVolumeTR2(float) {}
    virtual void SNDVolumeTurbin(float) {}
    virtual void SNDVolumeValb(float) {}
    virtual void SNDVolumeWall(float) {}
};

} // namespace Vorq
