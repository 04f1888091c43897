#pragma once
// The OpenAL device and context, the listener, the game, attract and in-use
// volumes, the settings of every sound slot and the list of loaded sounds.
// The facade writes the settings; the sound control (clAudioControl, derived
// from this class) applies them to the playing sounds once per frame.
#include "main/audio/emAudioTypes.h"
#include "main/race/geo/CVector.h"

#include <cstdint>

// As <AL/alc.h> names them.
typedef struct ALCdevice_struct ALCdevice;
typedef struct ALCcontext_struct ALCcontext;

namespace nsAudio {

class clALBuffer;
class clAudioPerformance;

// The settings of one sound slot.
struct stAudioSlot {
    float volPer; // 1.0 is the sound's full level
    int32_t
        value; // engines: rpm 0-10000; loops and others: a frequency offset in Hz; one-shots: the frequency
    float position[3];
    float velocity[3];
};

class clAudioManage {
public:
    clAudioManage();
    virtual ~clAudioManage();
    clAudioManage(const clAudioManage&) = delete;
    clAudioManage& operator=(const clAudioManage&) = delete;

    // Opens the device and its context and sets the slot defaults; false
    // without a device or context (the program then runs on silently).
    bool initialize();
    // Unloads every loaded sound and closes the context and the device.
    bool release();

    // Loaded sounds.
    clAudioPerformance* loadSound(const char* path);
    bool deleteSound(clAudioPerformance* p);

    // Volumes: the operator's 0.0-1.0, stored multiplied by 0.55.
    void setMasterVolumePer(float v);
    void setAttractVolumePer(float v);
    float getMasterVolumePer() const;
    float getAttractVolumePer() const;
    void switchVolumeType(emVolumeType type);

    // Slot settings; setters are false and change nothing for a number out
    // of range, getters answer 0.
    bool setEngineRpm(uint8_t car, int rpm);
    static long limitRpm(long rpm);
    bool setEngineVolPer(uint8_t car, float v);
    bool setEngineVolPer(float v);
    float getEngineVolPer(uint8_t car) const;
    int getEngineRpm(uint8_t car) const;
    bool setEnginePosition(uint8_t car, float x, float y, float z);
    bool setEngineVelocity(uint8_t car, float x, float y, float z);

    bool setLoopVolPer(uint8_t slot, float v);
    bool setOneshotVolPer(uint8_t id, float v);
    bool setOtherVolPer(uint8_t slot, float v);
    bool setLoopFrequency(uint8_t slot, int f);
    bool setOneshotFrequency(uint8_t id, int f);
    bool setOtherFrequency(uint8_t slot, int f);
    float getLoopVolPer(uint8_t slot) const;
    float getOneshotVolPer(uint8_t id) const;
    float getOtherVolPer(uint8_t slot) const;
    int getLoopFrequency(uint8_t slot) const;
    int getOneshotFrequency(uint8_t id) const;
    int getOtherFrequency(uint8_t slot) const;
    bool setLoopPosition(uint8_t slot, float x, float y, float z);
    bool setLoopVelocity(uint8_t slot, float x, float y, float z);
    bool setOneshotPosition(uint8_t id, float x, float y, float z);
    bool setOneshotVelocity(uint8_t id, float x, float y, float z);
    bool setOtherPosition(uint8_t slot, float x, float y, float z);
    bool setOtherVelocity(uint8_t slot, float x, float y, float z);

    // Listener. The position is sent by the control's next update; velocity
    // and orientation at once.
    void setListenerPosition(float x, float y, float z);
    void setListenerPosition(geo::CVector3 pos);
    void setListenerVelocity(float x, float y, float z);
    void setListenerVelocity(geo::CVector3 vel);
    void setListenerOrientation(float atX, float atY, float atZ, float upX, float upY, float upZ);
    void setListenerOrientation(geo::CVector3 at, geo::CVector3 up);
    void resetListener();
    void setListenerEnvironment(int env);

    // Doppler: the factor, and the speed of sound in units per second.
    int setDopplerFactor(float f);
    int setSpeedOfSound(float v);
    void controlPan(clALBuffer* buffer, geo::CVector3 pos, bool flag);
    void controlDoppler(clALBuffer* buffer, geo::CVector3 vel);

    const float* getListenerPosition() const { return m_listenerPosition; }
    const float* getListenerVelocity() const { return m_listenerVelocity; }
    const float* getListenerOrientation() const { return m_listenerOrientation; }

    static ALCdevice* device;
    static ALCcontext* context;
    static clAudioPerformance* ms_pPerformance;
    static float ms_fMasterVolumePer;
    static float ms_fAttractVolumePer;
    static float ms_fUseVolumePer;
    static stAudioSlot ms_Engine[kEngineCount];
    static stAudioSlot ms_Loop[kLoopCount];
    static stAudioSlot ms_Oneshot[kOneshotCount];
    static stAudioSlot ms_Other[kOtherCount];

protected:
    bool m_eax;
    float m_listenerPosition[3];
    float m_listenerVelocity[3];
    float m_listenerOrientation[6];
};

} // namespace nsAudio
