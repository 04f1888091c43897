#pragma once
// The one object through which the program reaches sound: it owns the sound
// effect control and the music stream manager and forwards every request to
// one of them. Made once by create() at start-up, updated once per frame, and
// reached through teSingleton<nsAudio::clAudio>::sm_instance; the rest of the
// program mostly calls the SND functions (SND.h), which forward to it.
#include "main/audio/emAudioTypes.h"
#include "main/race/geo/CVector.h"
#include "main/util/system/teSingleton.h"

#include <cstdint>
#include <string>

class clAudioStreamManage;

namespace nsAudio {

class clAudioControl;

// The engine type for a car type and tuning step; -1 when the car type has none.
int GetEngineTypeFromCarType(int carType, int tuning);

// The display title of a track ("NO BGM" for -1).
std::wstring getMusicTitle(emBgmType bgm);
// The file of a track (empty outside 0-101).
const char* getStreamFileName(emBgmType bgm);

class clAudio {
public:
    // Returns the facade, making it (and opening the sound device) first.
    static clAudio* create();

    clAudio();
    ~clAudio();
    clAudio(const clAudio&) = delete;
    clAudio& operator=(const clAudio&) = delete;

    // Once per frame: the sound effects, then the music.
    void update();
    // Releases the music, every loaded effect and the device; no sound call may follow.
    void quitSystem();
    // While set, every track start is refused.
    void setNoPlayStream(bool on);

    // Volumes of effects and music alike (1.0 full).
    void setMasterVolPer(float v);
    void setAttractVolPer(float v);
    float getMasterVolPer() const;
    float getAttractVolPer() const;
    void switchVolumeType(emVolumeType type);

    // Listener.
    void resetListenerParam();
    void setListenerPos(float x, float y, float z);
    void setListenerPos(geo::CVector3 pos);
    void setListenerVelocity(float x, float y, float z);
    void setListenerVelocity(geo::CVector3 vel);
    void setListenerOrientation(float atX, float atY, float atZ, float upX, float upY, float upZ);
    void setListenerOrientation(geo::CVector3 at, geo::CVector3 up);
    void setListenerEnvironment(int env);

    // Engine players, car 0-3.
    bool initializeEngine(int car, int carType, int tuning);
    bool loadTunedEngine(int car, int carType, int tuning);
    void releaseEngine(int car);
    void releaseEngine();
    void playEngine(int car);
    void playEngine();
    void stopEngine(int car);
    void stopEngine();
    bool setEngineRpm(int car, int rpm);
    bool setEngineVolPer(int car, float v);
    bool setEngineVolPer(float v);
    void setEnginePos(int car, float x, float y, float z);
    void setEnginePos(int car, geo::CVector3 pos);
    void setEngineVelocity(int car, float x, float y, float z);
    void setEngineVelocity(int car, geo::CVector3 vel);
    int getEngineRpm(int car) const;
    float getEngineVolPer(int car) const;
    int getEngineFreq(int car, int layer) const;
    int getMufflerFreq(int car, int layer) const;
    int getEngineVol(int car, int layer) const;
    int getMufflerVol(int car, int layer) const;
    void shiftUp(int car);
    void shiftDown(int car);
    void accelOn(int car);
    void accelOff(int car);
    int getAccelState(int car) const;
    int getEngineType(int unused, int carType, int tuning) const;
    // names: 14 entries owned by the caller; they are set to the files of the
    // seven engine and seven muffler layers (null where none). The texts are
    // the compiled-in tables' and must not be changed or freed.
    void getEngineFileName(int carType, int tuning, char** names) const;

    // Loop sounds, addressed by emCarSoundType.
    bool initializeLoop(int carType, int tuning, int brakeStep);
    bool loadTunedLoop(int carType, int tuning, int brakeStep);
    void releaseLoop();
    void playLoop(int kind);
    void stopLoop(int kind);
    bool isPlayingLoop(int kind) const;
    bool setLoopVolPer(int kind, float v);
    bool setLoopFreq(int kind, int freq);
    void setLoopVolPer(float v);
    void setLoopDefaultVolPer();
    void setLoopDefaultFreq();
    // These address the loop slot of that number directly.
    bool setLoopPos(int slot, float x, float y, float z);
    bool setLoopPos(int slot, geo::CVector3 pos);
    bool setLoopVelocity(int slot, float x, float y, float z);
    bool setLoopVelocity(int slot, geo::CVector3 vel);
    float getLoopVolPer(int slot) const;
    int getLoopFreq(int slot) const;

    void playAir();
    void playTurbin();
    void playBrake();
    void playSlip();
    void playRev();
    void playWall();
    void playDart1();
    void playDart2();
    void playTR1();
    void playTR2();
    void stopAir();
    void stopTurbin();
    void stopBrake();
    void stopSlip();
    void stopRev();
    void stopWall();
    void stopDart1();
    void stopDart2();
    void stopTR1();
    void stopTR2();
    void setFrequencyAir(int f);
    void setFrequencyTurbin(int f);
    void setFrequencyBrake(int f);
    void setFrequencySlip(int f);
    void setFrequencyRev(int f);
    void setFrequencyWall(int f);
    void setFrequencyDart1(int f);
    void setFrequencyDart2(int f);
    void setFrequencyTR1(int f);
    void setFrequencyTR2(int f);
    void setVolumeAir(float v);
    void setVolumeTurbin(float v);
    void setVolumeBrake(float v);
    void setVolumeSlip(float v);
    void setVolumeRev(float v);
    void setVolumeWall(float v);
    void setVolumeDart1(float v);
    void setVolumeDart2(float v);
    void setVolumeTR1(float v);
    void setVolumeTR2(float v);
    bool isPlayingAir() const;
    bool isPlayingTurbin() const;
    bool isPlayingBrake() const;
    bool isPlayingSlip() const;
    bool isPlayingRev() const;
    bool isPlayingWall() const;
    bool isPlayingDart1() const;
    bool isPlayingDart2() const;
    bool isPlayingTenRival1() const;
    bool isPlayingTenRival2() const;
    void playValb();
    void stopValb();
    void setVolumeValb(float v);
    bool isPlayingValb() const;

    // One-shots, emOneshotType 0-79.
    void initializeOneshot();
    void releaseOneshot();
    // pan: the x offset at which the sound is placed, 0.0 centred.
    void playOneshot(int id, float pan);
    void stopOneshot(int id);
    bool isPlayingOneshot(int id) const;
    void setOneshotLooping(int id, bool on);
    bool setOneshotVolPer(int id, float v);
    bool setOneshotFrequency(int id, int freq);
    bool setOneshotPosition(int id, float x, float y, float z);
    float getOneshotVolPer(int id) const;
    int getOneshotFreq(int id) const;

    // Other sounds (traffic), emOtherType 0-7.
    void initializeOther();
    void releaseOther();
    void playOther(int slot);
    void stopOther(int slot);
    bool isPlayingOther(int slot) const;
    bool setOtherVolPer(int slot, float v);
    bool setOtherFreq(int slot, int freq);
    bool setOtherPos(int slot, float x, float y, float z);
    bool setOtherPos(int slot, geo::CVector3 pos);

    // Music.
    bool playStream(emBgmType bgm, emSndCtlType ctl);
    void resumeStream();
    void pauseStream();
    void stopStream();
    void addStreamSeamlessPlayList(emBgmType bgm);
    bool setNextBgm(emBgmType bgm);
    void fadeOutStream(int frames);
    void fadeInStream(int frames);
    void fadeCrossStream(int outFrames, int inFrames);
    void setStreamLoop(bool on);
    void setStreamVolPer(float v);
    void setStreamVolumeType(emBgmVolumeType type);
    float getStreamVolPer() const;
    const char* getStreamFileName(emBgmType bgm) const;
    unsigned getStreamProgress() const;
    emBgmType getPlayingStreamType() const;
    emBgmType getNextStreamType() const;

    // The working parts; null before create() and after destruction.
    static clAudioControl* audioControl;
    static clAudioStreamManage* audioStream;
    // The car type of the last loop initialisation (selects the valve one-shot); -1 for none.
    static int32_t currentCarType;
};

} // namespace nsAudio
