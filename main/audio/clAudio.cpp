#include "main/audio/clAudio.h"

// Placeholder bodies: the facade links while its working parts are built.

namespace nsAudio {

clAudioControl* clAudio::audioControl = nullptr;
clAudioStreamManage* clAudio::audioStream = nullptr;
int32_t clAudio::currentCarType = -1;

int GetEngineTypeFromCarType(int, int) { return -1; }
std::wstring getMusicTitle(emBgmType) { return L"NO BGM"; }
const char* getStreamFileName(emBgmType) { return ""; }

clAudio* clAudio::create() {
    if (!teSingleton<clAudio>::sm_instance)
        new clAudio;
    return teSingleton<clAudio>::sm_instance;
}
clAudio::clAudio() { teSingleton<clAudio>::sm_instance = this; }
clAudio::~clAudio() {
    if (teSingleton<clAudio>::sm_instance == this)
        teSingleton<clAudio>::sm_instance = nullptr;
}

void clAudio::update() {}
void clAudio::quitSystem() {}
void clAudio::setNoPlayStream(bool) {}
void clAudio::setMasterVolPer(float) {}
void clAudio::setAttractVolPer(float) {}
float clAudio::getMasterVolPer() const { return 0; }
float clAudio::getAttractVolPer() const { return 0; }
void clAudio::switchVolumeType(emVolumeType) {}
void clAudio::resetListenerParam() {}
void clAudio::setListenerPos(float, float, float) {}
void clAudio::setListenerPos(geo::CVector3) {}
void clAudio::setListenerVelocity(float, float, float) {}
void clAudio::setListenerVelocity(geo::CVector3) {}
void clAudio::setListenerOrientation(float, float, float, float, float, float) {}
void clAudio::setListenerOrientation(geo::CVector3, geo::CVector3) {}
void clAudio::setListenerEnvironment(int) {}
bool clAudio::initializeEngine(int, int, int) { return false; }
bool clAudio::loadTunedEngine(int, int, int) { return false; }
void clAudio::releaseEngine(int) {}
void clAudio::releaseEngine() {}
void clAudio::playEngine(int) {}
void clAudio::playEngine() {}
void clAudio::stopEngine(int) {}
void clAudio::stopEngine() {}
bool clAudio::setEngineRpm(int, int) { return false; }
bool clAudio::setEngineVolPer(int, float) { return false; }
bool clAudio::setEngineVolPer(float) { return false; }
void clAudio::setEnginePos(int, float, float, float) {}
void clAudio::setEnginePos(int, geo::CVector3) {}
void clAudio::setEngineVelocity(int, float, float, float) {}
void clAudio::setEngineVelocity(int, geo::CVector3) {}
int clAudio::getEngineRpm(int) const { return 0; }
float clAudio::getEngineVolPer(int) const { return 0; }
int clAudio::getEngineFreq(int, int) const { return 0; }
int clAudio::getMufflerFreq(int, int) const { return 0; }
int clAudio::getEngineVol(int, int) const { return 0; }
int clAudio::getMufflerVol(int, int) const { return 0; }
void clAudio::shiftUp(int) {}
void clAudio::shiftDown(int) {}
void clAudio::accelOn(int) {}
void clAudio::accelOff(int) {}
int clAudio::getAccelState(int) const { return 0; }
int clAudio::getEngineType(int, int, int) const { return 0; }
void clAudio::getEngineFileName(int, int, char**) const {}
bool clAudio::initializeLoop(int, int, int) { return false; }
bool clAudio::loadTunedLoop(int, int, int) { return false; }
void clAudio::releaseLoop() {}
void clAudio::playLoop(int) {}
void clAudio::stopLoop(int) {}
bool clAudio::isPlayingLoop(int) const { return false; }
bool clAudio::setLoopVolPer(int, float) { return false; }
bool clAudio::setLoopFreq(int, int) { return false; }
void clAudio::setLoopVolPer(float) {}
void clAudio::setLoopDefaultVolPer() {}
void clAudio::setLoopDefaultFreq() {}
bool clAudio::setLoopPos(int, float, float, float) { return false; }
bool clAudio::setLoopPos(int, geo::CVector3) { return false; }
bool clAudio::setLoopVelocity(int, float, float, float) { return false; }
bool clAudio::setLoopVelocity(int, geo::CVector3) { return false; }
float clAudio::getLoopVolPer(int) const { return 0; }
int clAudio::getLoopFreq(int) const { return 0; }
void clAudio::playAir() {}
void clAudio::playTurbin() {}
void clAudio::playBrake() {}
void clAudio::playSlip() {}
void clAudio::playRev() {}
void clAudio::playWall() {}
void clAudio::playDart1() {}
void clAudio::playDart2() {}
void clAudio::playTR1() {}
void clAudio::playTR2() {}
void clAudio::stopAir() {}
void clAudio::stopTurbin() {}
void clAudio::stopBrake() {}
void clAudio::stopSlip() {}
void clAudio::stopRev() {}
void clAudio::stopWall() {}
void clAudio::stopDart1() {}
void clAudio::stopDart2() {}
void clAudio::stopTR1() {}
void clAudio::stopTR2() {}
void clAudio::setFrequencyAir(int) {}
void clAudio::setFrequencyTurbin(int) {}
void clAudio::setFrequencyBrake(int) {}
void clAudio::setFrequencySlip(int) {}
void clAudio::setFrequencyRev(int) {}
void clAudio::setFrequencyWall(int) {}
void clAudio::setFrequencyDart1(int) {}
void clAudio::setFrequencyDart2(int) {}
void clAudio::setFrequencyTR1(int) {}
void clAudio::setFrequencyTR2(int) {}
void clAudio::setVolumeAir(float) {}
void clAudio::setVolumeTurbin(float) {}
void clAudio::setVolumeBrake(float) {}
void clAudio::setVolumeSlip(float) {}
void clAudio::setVolumeRev(float) {}
void clAudio::setVolumeWall(float) {}
void clAudio::setVolumeDart1(float) {}
void clAudio::setVolumeDart2(float) {}
void clAudio::setVolumeTR1(float) {}
void clAudio::setVolumeTR2(float) {}
bool clAudio::isPlayingAir() const { return false; }
bool clAudio::isPlayingTurbin() const { return false; }
bool clAudio::isPlayingBrake() const { return false; }
bool clAudio::isPlayingSlip() const { return false; }
bool clAudio::isPlayingRev() const { return false; }
bool clAudio::isPlayingWall() const { return false; }
bool clAudio::isPlayingDart1() const { return false; }
bool clAudio::isPlayingDart2() const { return false; }
bool clAudio::isPlayingTenRival1() const { return false; }
bool clAudio::isPlayingTenRival2() const { return false; }
void clAudio::playValb() {}
void clAudio::stopValb() {}
void clAudio::setVolumeValb(float) {}
bool clAudio::isPlayingValb() const { return false; }
void clAudio::initializeOneshot() {}
void clAudio::releaseOneshot() {}
void clAudio::playOneshot(int, float) {}
void clAudio::stopOneshot(int) {}
bool clAudio::isPlayingOneshot(int) const { return false; }
void clAudio::setOneshotLooping(int, bool) {}
bool clAudio::setOneshotVolPer(int, float) { return false; }
bool clAudio::setOneshotFrequency(int, int) { return false; }
bool clAudio::setOneshotPosition(int, float, float, float) { return false; }
float clAudio::getOneshotVolPer(int) const { return 0; }
int clAudio::getOneshotFreq(int) const { return 0; }
void clAudio::initializeOther() {}
void clAudio::releaseOther() {}
void clAudio::playOther(int) {}
void clAudio::stopOther(int) {}
bool clAudio::isPlayingOther(int) const { return false; }
bool clAudio::setOtherVolPer(int, float) { return false; }
bool clAudio::setOtherFreq(int, int) { return false; }
bool clAudio::setOtherPos(int, float, float, float) { return false; }
bool clAudio::setOtherPos(int, geo::CVector3) { return false; }
bool clAudio::playStream(emBgmType, emSndCtlType) { return false; }
void clAudio::resumeStream() {}
void clAudio::pauseStream() {}
void clAudio::stopStream() {}
void clAudio::addStreamSeamlessPlayList(emBgmType) {}
bool clAudio::setNextBgm(emBgmType) { return false; }
void clAudio::fadeOutStream(int) {}
void clAudio::fadeInStream(int) {}
void clAudio::fadeCrossStream(int, int) {}
void clAudio::setStreamLoop(bool) {}
void clAudio::setStreamVolPer(float) {}
void clAudio::setStreamVolumeType(emBgmVolumeType) {}
float clAudio::getStreamVolPer() const { return 0; }
unsigned clAudio::getStreamProgress() const { return 0; }
emBgmType clAudio::getPlayingStreamType() const { return BGM_NONE; }
emBgmType clAudio::getNextStreamType() const { return BGM_NONE; }

} // namespace nsAudio
