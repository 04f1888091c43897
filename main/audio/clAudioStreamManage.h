#pragma once
// Background music through two streams: the current one, and a second one in
// which the next track is prepared, so that tracks follow each other without
// a gap (the seamless play list) or cross-fade. Every stream gain comes from
// the operator's game or attract volume, the track's relative volume, the
// music volume, the fade levels and the music volume type of the player's
// card, whose factors are read from "data/audio.lua".
#include "main/audio/clAudioStream.h"
#include "main/audio/emAudioTypes.h"

#include <cstdint>
#include <string>

class clAudioStreamManage {
public:
    enum emApplyMode : int32_t {
        APPLY_VOLUME = 0,
        APPLY_FADE_IN = 1,
        APPLY_FADE_OUT = 2,
    };

    clAudioStreamManage();
    ~clAudioStreamManage();
    clAudioStreamManage(const clAudioStreamManage&) = delete;
    clAudioStreamManage& operator=(const clAudioStreamManage&) = delete;

    bool initialize();
    bool release();

    // False when the start is refused (no-play flag set, track file refused).
    bool play(nsAudio::emBgmType track, nsAudio::emSndCtlType control);
    void stop();
    void pause();
    void resume();
    void setLoop(bool on);
    bool setNextBgm(nsAudio::emBgmType track);
    void addSeamlessPlayList(nsAudio::emBgmType track);
    void fadeIn(int frames);
    void fadeOut(int frames);
    void fadeCross(int outFrames, int inFrames);
    void update();

    void applyVolume(int stream, int mode);
    void setMasterVolumePer(float v);
    void setAttractVolumePer(float v);
    void setVolume(float v);
    void setVolumeType(nsAudio::emBgmVolumeType type);
    void switchVolumeType(nsAudio::emVolumeType type);
    void setRelativeVolume(nsAudio::emBgmType current, nsAudio::emBgmType next);
    void setNoPlay(bool on) { m_noPlay = on; }

    float getMasterVolumePer() const { return m_gameVolume; }
    float getAttractVolumePer() const { return m_attractVolume; }
    float getVolume() const { return m_volume; }
    nsAudio::emBgmType getPlayingStreamType() const;
    nsAudio::emBgmType getNextStreamType() const;
    unsigned getProgress() const;
    const char* getFileNameFromBgmType(nsAudio::emBgmType track) const;

    // For the developers' screens and tests.
    int getCurrentStream() const { return m_current; }
    const clAudioStream& getStream(int n) const { return m_streams[n & 1]; }
    float getVolumeFactor(int type) const { return type >= 0 && type < 4 ? m_volumeFactor[type] : 0.0f; }
    float getFadeInLevel() const { return m_fadeInLevel; }
    float getFadeOutLevel() const { return m_fadeOutLevel; }
    bool isCrossFading() const { return m_crossFade; }
    bool isSeamless() const { return m_seamless; }

private:
    void readVolumeFactors();
    void stopBoth();
    void applyToBoth();
    // Starts a prepared track on the other stream and holds it paused.
    void prepare(nsAudio::emBgmType track);
    clAudioStream& current() { return m_streams[m_current]; }
    clAudioStream& other() { return m_streams[1 - m_current]; }

    bool m_noPlay;
    bool m_seamless;
    bool m_crossFade;
    int32_t m_current;
    float m_gameVolume;
    float m_attractVolume;
    float m_useVolume;
    int32_t m_volumeType;
    float m_volumeFactor[4];
    int32_t m_bgmVolumeType;
    float m_relativeVolume;
    float m_volume;
    float m_fadeInLevel;
    float m_fadeOutLevel;
    float m_fadeInStep;
    float m_fadeOutStep;
    clAudioStream m_streams[2];
};
