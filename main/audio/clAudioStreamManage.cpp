#include "main/audio/clAudioStreamManage.h"

#include "main/audio/clAudio.h"
#include "main/util/lua/lua40.h"
#include "main/util/system/nsSettings.h"
#include "tables/audio/AudioTables.h"

#include <algorithm>

namespace {

float clampUnit(float v) {
    if (!(v >= 0.0f))
        return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

bool inTable(nsAudio::emBgmType track) {
    return track >= 0 && track < nsAudio::kBgmTrackCount;
}

constexpr const char* kVolumeNames[4] = {"BGM_VOLUME_TYPE_NONE", "BGM_VOLUME_TYPE_SMALL",
                                         "BGM_VOLUME_TYPE_MIDDLE", "BGM_VOLUME_TYPE_LARGE"};

} // namespace

clAudioStreamManage::clAudioStreamManage()
    : m_noPlay(false), m_seamless(false), m_crossFade(false), m_current(0), m_gameVolume(0.0f),
      m_attractVolume(0.0f), m_useVolume(0.015f), m_volumeType(nsAudio::VOLUME_TYPE_GAME), m_volumeFactor{},
      m_bgmVolumeType(nsAudio::BGM_VOLUME_TYPE_MIDDLE), m_relativeVolume(1.0f), m_volume(1.0f),
      m_fadeInLevel(1.0f), m_fadeOutLevel(1.0f), m_fadeInStep(0.0f), m_fadeOutStep(0.0f) {
    readVolumeFactors();
    applyToBoth();
}

clAudioStreamManage::~clAudioStreamManage() = default; // the streams close their files

void clAudioStreamManage::readVolumeFactors() {
    lua_State* const L = lua_open(1024);
    if (!L)
        return;
    lua_baselibopen(L);
    lua_strlibopen(L);
    lua_mathlibopen(L);
    lua_dblibopen(L);
    // A missing or failing file leaves every factor 0 (its error is reported by the adapter).
    lua_dofile(L, nsSettings::dataPath("audio.lua").c_str());
    for (int i = 0; i < 4; ++i) {
        lua_getglobal(L, kVolumeNames[i]);
        m_volumeFactor[i] = lua_isnumber(L, -1) ? static_cast<float>(lua_tonumber(L, -1)) : 0.0f;
        lua_settop(L, -2);
    }
    lua_close(L);
}

bool clAudioStreamManage::initialize() {
    m_streams[0].create();
    m_streams[1].create();
    return true;
}

bool clAudioStreamManage::release() {
    m_streams[0].release();
    m_streams[1].release();
    return true;
}

void clAudioStreamManage::applyVolume(int stream, int mode) {
    if (stream < 0 || stream > 1)
        return;
    m_useVolume = m_volumeType == nsAudio::VOLUME_TYPE_ATTRACT ? m_attractVolume : m_gameVolume;
    float level = m_volume;
    if (mode == APPLY_FADE_IN)
        level = m_fadeInLevel;
    else if (mode == APPLY_FADE_OUT)
        level = m_fadeOutLevel;
    const float factor = m_bgmVolumeType >= 0 && m_bgmVolumeType < 4 ? m_volumeFactor[m_bgmVolumeType] : 0.0f;
    m_streams[stream].setVolume(clampUnit(m_useVolume * m_relativeVolume * level * factor));
}

void clAudioStreamManage::applyToBoth() {
    applyVolume(0, APPLY_VOLUME);
    applyVolume(1, APPLY_VOLUME);
}

void clAudioStreamManage::stopBoth() {
    m_streams[0].stop();
    m_streams[1].stop();
}

bool clAudioStreamManage::play(nsAudio::emBgmType track, nsAudio::emSndCtlType control) {
    if (m_noPlay)
        return false;
    if (control == nsAudio::SND_CTL_CONTINUE && current().isPlaying() && current().getBgmType() == track)
        return true;
    if (track == nsAudio::BGM_NONE)
        return true; // music already playing goes on
    stopBoth();
    m_seamless = false;
    m_crossFade = false;
    m_current = 0;
    m_fadeInStep = 0.0f;
    m_fadeOutStep = 0.0f;
    applyToBoth();
    return m_streams[0].play(track);
}

void clAudioStreamManage::stop() {
    stopBoth();
    m_current = 0;
    m_seamless = false;
    m_crossFade = false;
}

void clAudioStreamManage::pause() {
    if (current().isPlaying())
        current().pause();
}

void clAudioStreamManage::resume() {
    if (current().isPaused())
        current().play();
}

void clAudioStreamManage::setLoop(bool on) {
    current().setLoop(on);
}

void clAudioStreamManage::prepare(nsAudio::emBgmType track) {
    other().play(track);
    if (other().isPlaying())
        other().pause(); // ready for a cross-fade or the seamless switch
}

bool clAudioStreamManage::setNextBgm(nsAudio::emBgmType track) {
    if (current().getBgmType() == track || other().getBgmType() == track)
        return false;
    prepare(track);
    return true;
}

void clAudioStreamManage::addSeamlessPlayList(nsAudio::emBgmType track) {
    if (current().getBgmType() == track || other().getBgmType() == track)
        return;
    current().setLoop(false); // it plays to its end
    prepare(track);
    other().setLoop(true);
    m_seamless = true;
}

void clAudioStreamManage::fadeIn(int frames) {
    if (frames <= 0 || !current().isPlaying())
        return;
    // A fade-out level left from construction or from a fade-out that a track
    // start cut short would hold the fade-in back for ever.
    if (m_fadeOutStep == 0.0f)
        m_fadeOutLevel = 0.0f;
    m_fadeInLevel = 0.0f;
    m_fadeInStep = m_volume / static_cast<float>(frames);
}

void clAudioStreamManage::fadeOut(int frames) {
    if (frames <= 0 || !current().isPlaying())
        return;
    m_fadeOutLevel = m_volume;
    m_fadeOutStep = m_volume / static_cast<float>(frames);
}

void clAudioStreamManage::fadeCross(int outFrames, int inFrames) {
    if (outFrames <= 0 || inFrames <= 0)
        return;
    m_crossFade = true;
    m_fadeInLevel = 0.0f;
    m_fadeOutLevel = m_volume;
    m_fadeOutStep = m_volume / static_cast<float>(outFrames);
    m_fadeInStep = m_volume * (1.0f / static_cast<float>(inFrames));
}

void clAudioStreamManage::update() {
    if (m_seamless && current().isFinished()) {
        current().stop();
        m_current = 1 - m_current;
        if (current().isPaused())
            current().play();
        else
            m_seamless = false;
    }
    if (current().isFinished())
        current().stop();
    for (clAudioStream& s : m_streams)
        if (s.isPlaying())
            s.update();
    if (m_fadeInStep == 0.0f && m_fadeOutStep == 0.0f)
        return;

    if (m_crossFade) {
        const int outgoing = m_current;
        const int incoming = 1 - m_current;
        if (m_fadeOutLevel == m_volume && m_fadeInLevel == 0.0f && m_streams[incoming].isPaused())
            m_streams[incoming].play();
        if (m_fadeOutLevel > 0.0f) {
            m_fadeOutLevel -= m_fadeOutStep;
            if (m_fadeOutLevel <= 0.0f) {
                m_streams[outgoing].stop();
                m_fadeOutStep = 0.0f;
                m_fadeOutLevel = 0.0f;
                applyVolume(outgoing, APPLY_VOLUME);
            } else {
                applyVolume(outgoing, APPLY_FADE_OUT);
            }
        }
        if (m_fadeInLevel < m_volume) {
            m_fadeInLevel += m_fadeInStep;
            if (m_fadeInLevel >= m_volume) {
                m_fadeInLevel = m_volume;
                m_fadeInStep = 0.0f;
            }
        }
        applyVolume(incoming, APPLY_FADE_IN);
        if (m_fadeInStep == 0.0f && m_fadeOutStep == 0.0f) {
            m_current = incoming;
            m_crossFade = false;
        }
        return;
    }

    if (m_fadeOutLevel > 0.0f) {
        m_fadeOutLevel -= m_fadeOutStep;
        if (m_fadeOutLevel <= 0.0f) {
            stopBoth();
            m_seamless = false;
            m_crossFade = false;
            m_current = 0;
            m_fadeOutStep = 0.0f;
            m_fadeOutLevel = 0.0f;
            applyVolume(0, APPLY_FADE_OUT); // level 0
        } else {
            applyVolume(m_current, APPLY_FADE_OUT);
        }
    } else {
        if (m_fadeInLevel < m_volume) {
            m_fadeInLevel += m_fadeInStep;
            if (m_fadeInLevel >= m_volume) {
                m_fadeInLevel = m_volume;
                m_fadeInStep = 0.0f;
            }
        }
        applyVolume(m_current, APPLY_FADE_IN);
    }
}

void clAudioStreamManage::setMasterVolumePer(float v) {
    m_gameVolume = clampUnit(v);
    m_useVolume = m_gameVolume;
    m_volumeType = nsAudio::VOLUME_TYPE_GAME;
    applyToBoth();
}

void clAudioStreamManage::setAttractVolumePer(float v) {
    m_attractVolume = clampUnit(v);
    m_useVolume = m_attractVolume;
    m_volumeType = nsAudio::VOLUME_TYPE_ATTRACT;
    applyToBoth();
}

void clAudioStreamManage::setVolume(float v) {
    m_volume = clampUnit(v);
    applyToBoth();
}

void clAudioStreamManage::setVolumeType(nsAudio::emBgmVolumeType type) {
    m_bgmVolumeType = type;
    applyToBoth();
}

void clAudioStreamManage::switchVolumeType(nsAudio::emVolumeType type) {
    if (type == nsAudio::VOLUME_TYPE_GAME)
        m_useVolume = m_gameVolume;
    else if (type == nsAudio::VOLUME_TYPE_ATTRACT)
        m_useVolume = m_attractVolume;
    m_volumeType = type;
}

void clAudioStreamManage::setRelativeVolume(nsAudio::emBgmType current, nsAudio::emBgmType next) {
    if (current <= nsAudio::BGM_LAST && next <= nsAudio::BGM_LAST && inTable(current))
        m_relativeVolume = nsAudio::kBgmTracks[current].relativeVolume;
}

nsAudio::emBgmType clAudioStreamManage::getPlayingStreamType() const {
    return m_streams[m_current].getBgmType();
}
nsAudio::emBgmType clAudioStreamManage::getNextStreamType() const {
    return m_streams[1 - m_current].getBgmType();
}
unsigned clAudioStreamManage::getProgress() const {
    return m_streams[m_current].getProgress();
}

const char* clAudioStreamManage::getFileNameFromBgmType(nsAudio::emBgmType track) const {
    return inTable(track) ? nsAudio::kBgmTracks[track].path : "";
}

namespace nsAudio {

std::wstring getMusicTitle(emBgmType bgm) {
    if (!inTable(bgm))
        return L"NO BGM";
    return kBgmTracks[bgm].title;
}

const char* getStreamFileName(emBgmType bgm) {
    clAudio* const audio = teSingleton<clAudio>::sm_instance;
    return audio ? audio->getStreamFileName(bgm) : "";
}

} // namespace nsAudio
