#include "main/audio/clAudio.h"

#include "main/audio/clAudioControl.h"
#include "main/audio/clAudioDataManage.h"
#include "main/audio/clAudioStreamManage.h"
#include "tables/audio/AudioTables.h"

#include <algorithm>

namespace nsAudio {

clAudioControl* clAudio::audioControl = nullptr;
clAudioStreamManage* clAudio::audioStream = nullptr;
int32_t clAudio::currentCarType = -1;

namespace {

constexpr int kBrakeRows = 11;
constexpr int kLoopDefaultFrequency = 22050;
constexpr int kLoopKindSlots[] = {0, 1, 2, 3, 5, 6, 7, 8, 9, 10};

// Slot and car numbers reach the manager and the control as 8-bit numbers.
uint8_t low8(int n) {
    return static_cast<uint8_t>(n);
}

// Tuning steps above the table read its last row; none below 0 are passed.
const stTuningRow& tuningRow(int tuning) {
    return kTuningRows[std::clamp(tuning, 0, kTuningRowCount - 1)];
}

const stCarTypeRow* carTypeRow(int carType) {
    for (const stCarTypeRow& row : kCarTypeRows)
        if (row.carType == carType)
            return &row;
    return nullptr;
}

// The valve one-shot of the current car type, or -1 while there is none.
int valveOneshot() {
    const int carType = clAudio::currentCarType;
    if (carType < 0 || carType >= kValveTableCount)
        return -1;
    return kValveOneshot[carType];
}

} // namespace

int GetEngineTypeFromCarType(int carType, int tuning) {
    const stCarTypeRow* const row = carTypeRow(carType);
    return row ? row->engineType[tuningRow(tuning).engineColumn] : -1;
}

clAudio* clAudio::create() {
    if (teSingleton<clAudio>::sm_instance)
        return teSingleton<clAudio>::sm_instance;
    return new clAudio;
}

clAudio::clAudio() {
    teSingleton<clAudio>::sm_instance = this;
    audioControl = new clAudioControl;
    audioStream = new clAudioStreamManage;
    audioControl->initialize(); // without a device the program runs on silently
    audioStream->initialize();
}

clAudio::~clAudio() {
    delete audioControl;
    audioControl = nullptr;
    delete audioStream;
    audioStream = nullptr;
    if (teSingleton<clAudio>::sm_instance == this)
        teSingleton<clAudio>::sm_instance = nullptr;
}

void clAudio::update() {
    audioControl->update();
    audioStream->update();
}

void clAudio::quitSystem() {
    audioStream->release();
    audioControl->release();
}

void clAudio::setNoPlayStream(bool on) {
    audioStream->setNoPlay(on);
}

void clAudio::setMasterVolPer(float v) {
    audioControl->setMasterVolumePer(v);
    audioStream->setMasterVolumePer(v);
}

void clAudio::setAttractVolPer(float v) {
    audioControl->setAttractVolumePer(v);
    audioStream->setAttractVolumePer(v);
}

float clAudio::getMasterVolPer() const {
    return audioControl->getMasterVolumePer();
}
float clAudio::getAttractVolPer() const {
    return audioControl->getAttractVolumePer();
}

void clAudio::switchVolumeType(emVolumeType type) {
    audioControl->switchVolumeType(type);
    audioStream->switchVolumeType(type);
}

void clAudio::resetListenerParam() {
    audioControl->resetListener();
}
void clAudio::setListenerPos(float x, float y, float z) {
    audioControl->setListenerPosition(x, y, z);
}
void clAudio::setListenerPos(geo::CVector3 pos) {
    audioControl->setListenerPosition(pos.x, pos.y, pos.z);
}
void clAudio::setListenerVelocity(float x, float y, float z) {
    audioControl->setListenerVelocity(x, y, z);
}
void clAudio::setListenerVelocity(geo::CVector3 vel) {
    audioControl->setListenerVelocity(vel.x, vel.y, vel.z);
}
void clAudio::setListenerOrientation(float atX, float atY, float atZ, float upX, float upY, float upZ) {
    audioControl->setListenerOrientation(atX, atY, atZ, upX, upY, upZ);
}
void clAudio::setListenerOrientation(geo::CVector3 at, geo::CVector3 up) {
    audioControl->setListenerOrientation(at.x, at.y, at.z, up.x, up.y, up.z);
}
void clAudio::setListenerEnvironment(int env) {
    audioControl->setListenerEnvironment(env);
}

// Engine players.

bool clAudio::initializeEngine(int car, int carType, int tuning) {
    const int type = GetEngineTypeFromCarType(carType, tuning);
    if (type < 0)
        return false;
    audioControl->EngSndLoad(low8(car), type);
    return true;
}

bool clAudio::loadTunedEngine(int car, int carType, int tuning) {
    return initializeEngine(car, carType, tuning);
}

void clAudio::releaseEngine(int car) {
    audioControl->EngSndEnd(low8(car));
}
void clAudio::releaseEngine() {
    for (int car = 0; car < kEngineCount; ++car)
        releaseEngine(car);
}
void clAudio::playEngine(int car) {
    audioControl->EngSndStart(low8(car));
}
void clAudio::playEngine() {
    for (int car = 0; car < kEngineCount; ++car)
        playEngine(car);
}
void clAudio::stopEngine(int car) {
    audioControl->EngSndStop(low8(car));
}
void clAudio::stopEngine() {
    for (int car = 0; car < kEngineCount; ++car)
        stopEngine(car);
}
bool clAudio::setEngineRpm(int car, int rpm) {
    return audioControl->setEngineRpm(low8(car), rpm);
}
bool clAudio::setEngineVolPer(int car, float v) {
    return audioControl->setEngineVolPer(low8(car), v);
}
bool clAudio::setEngineVolPer(float v) {
    for (int car = 0; car < kEngineCount; ++car)
        setEngineVolPer(car, v);
    return true;
}

void clAudio::setEnginePos(int car, float x, float y, float z) {
    audioControl->setEnginePosition(low8(car), x, y, z);
    if (car == 0) // the loop sounds go with the player's engine
        for (int slot = 0; slot < kLoopCount; ++slot)
            audioControl->setLoopPosition(low8(slot), x, y, z);
}
void clAudio::setEnginePos(int car, geo::CVector3 pos) {
    setEnginePos(car, pos.x, pos.y, pos.z);
}

void clAudio::setEngineVelocity(int, float x, float y, float z) {
    for (int car = 0; car < kEngineCount; ++car)
        audioControl->setEngineVelocity(low8(car), x, y, z);
}
void clAudio::setEngineVelocity(int car, geo::CVector3 vel) {
    setEngineVelocity(car, vel.x, vel.y, vel.z);
}

int clAudio::getEngineRpm(int car) const {
    return audioControl->getEngineRpm(low8(car));
}
float clAudio::getEngineVolPer(int car) const {
    return audioControl->getEngineVolPer(low8(car));
}
int clAudio::getEngineFreq(int, int layer) const {
    return audioControl->getEngineFreq(layer);
}
int clAudio::getMufflerFreq(int, int layer) const {
    return audioControl->getMufflerFreq(layer);
}
int clAudio::getEngineVol(int, int layer) const {
    return audioControl->getEngineVol(layer);
}
int clAudio::getMufflerVol(int, int layer) const {
    return audioControl->getMufflerVol(layer);
}
void clAudio::shiftUp(int car) {
    audioControl->EngShiftUp(low8(car));
}
void clAudio::shiftDown(int car) {
    audioControl->EngShiftDown(low8(car));
}
void clAudio::accelOn(int car) {
    audioControl->EngAccelOn(low8(car));
}
void clAudio::accelOff(int car) {
    audioControl->EngAccelOff(low8(car));
}

int clAudio::getAccelState(int car) const {
    if (car < 0 || car >= kEngineCount)
        return 0;
    return clAudioDataManage::GetPlayerDescPtr(static_cast<unsigned long>(car))->accel;
}

int clAudio::getEngineType(int, int carType, int tuning) const {
    return GetEngineTypeFromCarType(carType, tuning);
}

void clAudio::getEngineFileName(int carType, int tuning, char** names) const {
    std::fill(names, names + kEngineSounds, nullptr);
    if (carType < 0)
        return;
    const int type = GetEngineTypeFromCarType(carType, tuning);
    if (type < 0)
        return;
    const stEngineTypeDesc* const desc = clAudioDataManage::GetTypeDescPtr(static_cast<unsigned long>(type));
    for (int j = 0; j < kEngineSounds; ++j) {
        const int wave = desc->waves[j];
        if (wave >= 0) // the callers only read the compiled-in names
            names[j] =
                const_cast<char*>(clAudioDataManage::GetWaveDescPtr(static_cast<unsigned long>(wave))->path);
    }
}

// Loop sounds.

bool clAudio::initializeLoop(int carType, int tuning, int brakeStep) {
    currentCarType = carType;
    const stTuningRow& row = tuningRow(tuning);
    const stTuningRow& brakeRow = tuningRow(std::min(brakeStep, kBrakeRows - 1));
    audioControl->LoopSndLoad(0, row.airSound);
    audioControl->LoopSndLoad(1, row.turbineSound);
    audioControl->LoopSndLoad(2, brakeRow.brakeSound);
    audioControl->LoopSndLoad(3, 0);
    bool last = false;
    for (int slot = 5; slot <= 10; ++slot)
        last = audioControl->LoopSndLoad(slot, slot + 4);
    return last;
}

bool clAudio::loadTunedLoop(int carType, int tuning, int brakeStep) {
    return initializeLoop(carType, tuning, brakeStep);
}

void clAudio::releaseLoop() {
    for (int slot = 0; slot < kLoopCount; ++slot)
        audioControl->LoopSndEnd(slot);
}

void clAudio::playLoop(int kind) {
    if (kind == CAR_SOUND_VALB) {
        if (const int valve = valveOneshot(); valve >= 0)
            audioControl->OneshotSndReq(valve, 0.0f);
    } else if (kind >= 0 && kind <= CAR_SOUND_TR2) {
        audioControl->LoopSndStart(kind);
    }
}

void clAudio::stopLoop(int kind) {
    if (kind == CAR_SOUND_VALB) {
        if (const int valve = valveOneshot(); valve >= 0)
            audioControl->OneshotSndStop(valve);
    } else if (kind >= 0 && kind <= CAR_SOUND_TR2) {
        audioControl->LoopSndStop(kind);
    }
}

bool clAudio::isPlayingLoop(int kind) const {
    if (kind == CAR_SOUND_VALB) {
        const int valve = valveOneshot();
        return valve >= 0 && audioControl->OneshotSndStatus(valve);
    }
    if (kind >= 0 && kind <= CAR_SOUND_TR2)
        return audioControl->LoopSndStatus(kind);
    return false;
}

bool clAudio::setLoopVolPer(int kind, float v) {
    if (kind == CAR_SOUND_VALB) {
        const int valve = valveOneshot();
        return valve >= 0 && audioControl->setOneshotVolPer(low8(valve), v);
    }
    if (kind >= 0 && kind <= CAR_SOUND_TR2)
        return audioControl->setLoopVolPer(low8(kind), v);
    return false;
}

bool clAudio::setLoopFreq(int kind, int freq) {
    if (kind >= 0 && kind <= CAR_SOUND_TR2 && kind != CAR_SOUND_VALB)
        return audioControl->setLoopFrequency(low8(kind), freq);
    return false;
}

void clAudio::setLoopVolPer(float v) {
    for (int kind = CAR_SOUND_AIR; kind <= CAR_SOUND_TR2; ++kind)
        setLoopVolPer(kind, v);
}

void clAudio::setLoopDefaultVolPer() {
    setLoopVolPer(1.0f);
}

void clAudio::setLoopDefaultFreq() {
    for (const int slot : kLoopKindSlots)
        audioControl->setLoopFrequency(low8(slot), kLoopDefaultFrequency);
}

bool clAudio::setLoopPos(int slot, float x, float y, float z) {
    return slot < kLoopCount - 1 && audioControl->setLoopPosition(low8(slot), x, y, z);
}
bool clAudio::setLoopPos(int slot, geo::CVector3 pos) {
    return setLoopPos(slot, pos.x, pos.y, pos.z);
}
bool clAudio::setLoopVelocity(int slot, float x, float y, float z) {
    return slot < kLoopCount - 1 && audioControl->setLoopVelocity(low8(slot), x, y, z);
}
bool clAudio::setLoopVelocity(int slot, geo::CVector3 vel) {
    return setLoopVelocity(slot, vel.x, vel.y, vel.z);
}
float clAudio::getLoopVolPer(int slot) const {
    return audioControl->getLoopVolPer(low8(slot));
}
int clAudio::getLoopFreq(int slot) const {
    return audioControl->getLoopFrequency(low8(slot));
}

// The named loop operations, each for its fixed kind.
#define ZZ_AUDIO_LOOP_BY_NAME(Name, kind)                                                                    \
    void clAudio::play##Name() {                                                                             \
        playLoop(kind);                                                                                      \
    }                                                                                                        \
    void clAudio::stop##Name() {                                                                             \
        stopLoop(kind);                                                                                      \
    }                                                                                                        \
    void clAudio::setFrequency##Name(int f) {                                                                \
        setLoopFreq(kind, f);                                                                                \
    }                                                                                                        \
    void clAudio::setVolume##Name(float v) {                                                                 \
        setLoopVolPer(static_cast<int>(kind), v);                                                            \
    }
ZZ_AUDIO_LOOP_BY_NAME(Air, CAR_SOUND_AIR)
ZZ_AUDIO_LOOP_BY_NAME(Turbin, CAR_SOUND_TURBIN)
ZZ_AUDIO_LOOP_BY_NAME(Brake, CAR_SOUND_BRAKE)
ZZ_AUDIO_LOOP_BY_NAME(Slip, CAR_SOUND_SLIP)
ZZ_AUDIO_LOOP_BY_NAME(Rev, CAR_SOUND_REV)
ZZ_AUDIO_LOOP_BY_NAME(Wall, CAR_SOUND_WALL)
ZZ_AUDIO_LOOP_BY_NAME(Dart1, CAR_SOUND_DART1)
ZZ_AUDIO_LOOP_BY_NAME(Dart2, CAR_SOUND_DART2)
ZZ_AUDIO_LOOP_BY_NAME(TR1, CAR_SOUND_TR1)
ZZ_AUDIO_LOOP_BY_NAME(TR2, CAR_SOUND_TR2)
#undef ZZ_AUDIO_LOOP_BY_NAME

bool clAudio::isPlayingAir() const {
    return isPlayingLoop(CAR_SOUND_AIR);
}
bool clAudio::isPlayingTurbin() const {
    return isPlayingLoop(CAR_SOUND_TURBIN);
}
bool clAudio::isPlayingBrake() const {
    return isPlayingLoop(CAR_SOUND_BRAKE);
}
bool clAudio::isPlayingSlip() const {
    return isPlayingLoop(CAR_SOUND_SLIP);
}
bool clAudio::isPlayingRev() const {
    return isPlayingLoop(CAR_SOUND_REV);
}
bool clAudio::isPlayingWall() const {
    return isPlayingLoop(CAR_SOUND_WALL);
}
bool clAudio::isPlayingDart1() const {
    return isPlayingLoop(CAR_SOUND_DART1);
}
bool clAudio::isPlayingDart2() const {
    return isPlayingLoop(CAR_SOUND_DART2);
}
bool clAudio::isPlayingTenRival1() const {
    return isPlayingLoop(CAR_SOUND_TR1);
}
bool clAudio::isPlayingTenRival2() const {
    return isPlayingLoop(CAR_SOUND_TR2);
}
void clAudio::playValb() {
    playLoop(CAR_SOUND_VALB);
}
void clAudio::stopValb() {
    stopLoop(CAR_SOUND_VALB);
}
void clAudio::setVolumeValb(float v) {
    setLoopVolPer(static_cast<int>(CAR_SOUND_VALB), v);
}
bool clAudio::isPlayingValb() const {
    return isPlayingLoop(CAR_SOUND_VALB);
}

// One-shots.

void clAudio::initializeOneshot() {
    audioControl->OneshotSndLoad();
}
void clAudio::releaseOneshot() {
    audioControl->OneshotSndEnd();
}
void clAudio::playOneshot(int id, float pan) {
    audioControl->OneshotSndReq(id, pan);
}
void clAudio::stopOneshot(int id) {
    audioControl->OneshotSndStop(id);
}
bool clAudio::isPlayingOneshot(int id) const {
    return audioControl->OneshotSndStatus(id);
}
void clAudio::setOneshotLooping(int id, bool on) {
    audioControl->OneshotSndLooping(id, on);
}
bool clAudio::setOneshotVolPer(int id, float v) {
    return audioControl->setOneshotVolPer(low8(id), v);
}
bool clAudio::setOneshotFrequency(int id, int freq) {
    return audioControl->setOneshotFrequency(low8(id), freq);
}
bool clAudio::setOneshotPosition(int id, float x, float y, float z) {
    return audioControl->setOneshotPosition(low8(id), x, y, z);
}
float clAudio::getOneshotVolPer(int id) const {
    return audioControl->getOneshotVolPer(low8(id));
}
int clAudio::getOneshotFreq(int id) const {
    return audioControl->getOneshotFrequency(low8(id));
}

// Other sounds.

void clAudio::initializeOther() {
    for (int i = 0; i < kOtherCount; ++i)
        audioControl->OtherSndLoad(i, i);
}
void clAudio::releaseOther() {
    for (int i = 0; i < kOtherCount; ++i)
        audioControl->OtherSndEnd(i);
}
void clAudio::playOther(int slot) {
    audioControl->OtherSndStart(slot);
}
void clAudio::stopOther(int slot) {
    audioControl->OtherSndStop(slot);
}
bool clAudio::isPlayingOther(int slot) const {
    return audioControl->OtherSndStatus(slot);
}
bool clAudio::setOtherVolPer(int slot, float v) {
    return audioControl->setOtherVolPer(low8(slot), v);
}
bool clAudio::setOtherFreq(int slot, int freq) {
    return audioControl->setOtherFrequency(low8(slot), freq);
}
bool clAudio::setOtherPos(int slot, float x, float y, float z) {
    return audioControl->setOtherPosition(low8(slot), x, y, z);
}
bool clAudio::setOtherPos(int slot, geo::CVector3 pos) {
    return setOtherPos(slot, pos.x, pos.y, pos.z);
}

// Music.

bool clAudio::playStream(emBgmType bgm, emSndCtlType ctl) {
    if (bgm < BGM_NONE || bgm > BGM_LAST)
        return false;
    audioStream->setRelativeVolume(bgm, BGM_NONE);
    return audioStream->play(bgm, ctl);
}

void clAudio::resumeStream() {
    audioStream->resume();
}
void clAudio::pauseStream() {
    audioStream->pause();
}
void clAudio::stopStream() {
    audioStream->stop();
}
void clAudio::addStreamSeamlessPlayList(emBgmType bgm) {
    audioStream->addSeamlessPlayList(bgm);
}
bool clAudio::setNextBgm(emBgmType bgm) {
    return audioStream->setNextBgm(bgm);
}
void clAudio::fadeOutStream(int frames) {
    audioStream->fadeOut(frames);
}
void clAudio::fadeInStream(int frames) {
    audioStream->fadeIn(frames);
}
void clAudio::fadeCrossStream(int outFrames, int inFrames) {
    audioStream->fadeCross(outFrames, inFrames);
}
void clAudio::setStreamLoop(bool on) {
    audioStream->setLoop(on);
}
void clAudio::setStreamVolPer(float v) {
    audioStream->setVolume(v);
}
void clAudio::setStreamVolumeType(emBgmVolumeType type) {
    audioStream->setVolumeType(type);
}
float clAudio::getStreamVolPer() const {
    return audioStream->getVolume();
}
const char* clAudio::getStreamFileName(emBgmType bgm) const {
    return audioStream->getFileNameFromBgmType(bgm);
}
unsigned clAudio::getStreamProgress() const {
    return audioStream->getProgress();
}
emBgmType clAudio::getPlayingStreamType() const {
    return audioStream->getPlayingStreamType();
}
emBgmType clAudio::getNextStreamType() const {
    return audioStream->getNextStreamType();
}

} // namespace nsAudio
