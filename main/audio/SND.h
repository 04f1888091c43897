#pragma once
// The free functions through which the program makes sound. Each forwards to
// the audio facade (clAudio.h), which must exist: the application object makes
// it at start-up. Volumes are factors where 1.0 is the sound's full level.
#include "main/audio/emAudioTypes.h"
#include "main/race/geo/CVector.h"

namespace nsAudio {

// Volumes and listener. The ...Type forms take the operator's steps 0-15.
void SNDSetMasterVolumeType(int step);
void SNDSetMasterVolume(float v);
float SNDGetMasterVolume();
void SNDSetAttractVolumeType(int step);
void SNDSetAttractVolume(float v);
float SNDGetAttractVolume();
void SNDSwitchVolumeType(emVolumeType type);
void SNDListenerResetParam();
void SNDListenerSetPos(float x, float y, float z);
void SNDListenerSetPos(geo::CVector3 pos);
void SNDListenerSetVel(float x, float y, float z);
void SNDListenerSetVel(geo::CVector3 vel);
void SNDListenerSetOri(float atX, float atY, float atZ, float upX, float upY, float upZ);
void SNDListenerSetOri(geo::CVector3 at, geo::CVector3 up);
void SNDListenerSetEnv(int env);

// Engine players, car 0-3.
void SNDEngineInitialize(int car, int carType, int tuning);
void SNDLoadEngineTuned(int car, int carType, int tuning);
void SNDEngineRelease();
void SNDEngineRelease(int car);
void SNDEnginePlay();
void SNDEnginePlay(int car);
void SNDEngineStop();
void SNDEngineStop(int car);
void SNDEngineSetRpm(int car, int rpm);
void SNDEngineShiftUp(int car);
void SNDEngineShiftDown(int car);
void SNDEngineAccelOn(int car);
void SNDEngineAccelOff(int car);
int SNDEngineGetAccelState(int car);
int SNDGetAccelState(int car);
void SNDEngineSetVolPer(float v);
void SNDEngineSetVolPer(int car, float v);
void SNDEngineSetPos(int car, float x, float y, float z);
void SNDEngineSetPos(int car, geo::CVector3 pos);
void SNDEngineSetVel(int car, float x, float y, float z);
void SNDEngineSetVel(int car, geo::CVector3 vel);
int SNDEngineGetRpm(int car);
float SNDEngineGetVolPer(int car);
int SNDEngineGetType(int unused, int carType, int tuning);
int SNDEngineGetFreq(int car, int layer);
int SNDEngineGetVol(int car, int layer);
int SNDMufflerGetFreq(int car, int layer);
int SNDMufflerGetVolPer(int car, int layer);
void SNDEngineGetFilename(int carType, int tuning, char** names);

// Loop sounds by kind.
void SNDLoopInitialize(int carType, int tuning, int brakeStep);
void SNDLoadLoopTuned(int carType, int tuning, int brakeStep);
void SNDLoopRelease();
void SNDLoopPlay(emCarSoundType kind);
void SNDLoopStop(emCarSoundType kind);
bool SNDLoopIsPlaying(emCarSoundType kind);
void SNDLoopSetFrequency(emCarSoundType kind, int freq);
void SNDLoopSetVolPer(emCarSoundType kind, float v);
void SNDLoopSetVolPer(float v);
void SNDLoopSetDefaultVolPer();
void SNDLoopSetPos(emCarSoundType kind, geo::CVector3 pos);
void SNDLoopSetPos(emCarSoundType kind, float x, float y, float z);
void SNDLoopSetVel(emCarSoundType kind, geo::CVector3 vel);
void SNDLoopSetVel(emCarSoundType kind, float x, float y, float z);
float SNDLoopGetVolPer(emCarSoundType kind);
int SNDLoopGetFrequency(emCarSoundType kind);

// Loop sounds by name.
void SNDPlayAir();
void SNDPlayTurbin();
void SNDPlayBrake();
void SNDPlaySlip();
void SNDPlayValb();
void SNDPlayRev();
void SNDPlayWall();
void SNDPlayDart1();
void SNDPlayDart2();
void SNDPlayTR1();
void SNDPlayTR2();
void SNDStopAir();
void SNDStopTurbin();
void SNDStopBrake();
void SNDStopSlip();
void SNDStopValb();
void SNDStopRev();
void SNDStopWall();
void SNDStopDart1();
void SNDStopDart2();
void SNDStopTR1();
void SNDStopTR2();
void SNDVolumeAir(float v);
void SNDVolumeTurbin(float v);
void SNDVolumeBrake(float v);
void SNDVolumeSlip(float v);
void SNDVolumeValb(float v);
void SNDVolumeRev(float v);
void SNDVolumeWall(float v);
void SNDVolumeDart1(float v);
void SNDVolumeDart2(float v);
void SNDVolumeTR1(float v);
void SNDVolumeTR2(float v);
void SNDFrequencyAir(int f);
void SNDFrequencyTurbin(int f);
void SNDFrequencyBrake(int f);
void SNDFrequencySlip(int f);
void SNDFrequencyRev(int f);
void SNDFrequencyWall(int f);
void SNDFrequencyDart1(int f);
void SNDFrequencyDart2(int f);
void SNDFrequencyTR1(int f);
void SNDFrequencyTR2(int f);
bool SNDIsPlayingAir();
bool SNDIsPlayingTurbin();
bool SNDIsPlayingBrake();
bool SNDIsPlayingSlip();
bool SNDIsPlayingValb();
bool SNDIsPlayingRev();
bool SNDIsPlayingWall();
bool SNDIsPlayingDart1();
bool SNDIsPlayingDart2();

// One-shots. pan is the sound's x offset, 0.0 centred.
void SNDOneshotInitialize();
void SNDOneshotRelease();
void SNDOneshotPlay(emOneshotType id, float pan);
void SNDOneshotStop(emOneshotType id);
bool SNDOneshotIsPlaying(emOneshotType id);
void SNDOneshotSetLooping(emOneshotType id, bool on);
void SNDOneshotSetFrequency(emOneshotType id, int freq);
void SNDOneshotSetVolPer(emOneshotType id, float v);
void SNDOneshotSetPos(emOneshotType id, float x, float y, float z);
// The argument is taken as a one-shot number.
float SNDOneshotGetVolPer(emOtherType id);
int SNDOneshotGetFreq(emOtherType id);

// Other sounds (traffic).
void SNDOtherInitialize();
void SNDOtherRelease();
void SNDOtherPlay(emOtherType slot);
void SNDOtherStop(emOtherType slot);
bool SNDOtherIsPlaying(emOtherType slot);
void SNDOtherSetVolPer(emOtherType slot, float v);
void SNDOtherSetFrequency(emOtherType slot, int freq);
void SNDOtherSetPos(emOtherType slot, geo::CVector3 pos);
void SNDOtherSetPos(emOtherType slot, float x, float y, float z);

// Music.
void SNDStreamPlay(emBgmType bgm, emSndCtlType ctl);
void SNDStreamResume();
void SNDStreamPause();
void SNDStreamStop();
void SNDStreamFadeOut(int frames);
void SNDStreamFadeIn(int frames);
void SNDStreamCrossFade(int outFrames, int inFrames);
void SNDStreamSetLoop(bool on);
void SNDStreamSetVolPer(float v);
void SNDStreamSetVolumeTypeFromCard(emBgmVolumeType type);
void SNDStreamAddSeamlessPlayList(emBgmType bgm);
bool SNDStreamSetNextBgm(emBgmType bgm);
float SNDStreamGetVolPer();
unsigned SNDStreamGetProgress();

} // namespace nsAudio
