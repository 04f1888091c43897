#include "main/bookkeeping/clBookKeeping.h"

#include "main/bookkeeping/stBookKeepingPimpl.h"
#include "main/util/store/clLuaRecordFile.h"
#include "main/util/system/nsSettings.h"

#include <time.h>

#include <cmath>
#include <utility>

clBookKeeping* clBookKeeping::m_this = nullptr;

namespace {

clBookKeeping::tdClock& clockSlot() {
    static clBookKeeping::tdClock clock;
    return clock;
}

const char* const kCounterNames[BK_COUNTER_COUNT] = {
#define ZZ_BK_NONE(...)
#define ZZ_BK_NAME(name, kind) #name,
    BOOKKEEPING_RECORD(ZZ_BK_NONE, ZZ_BK_NAME, ZZ_BK_NONE, ZZ_BK_NONE)
#undef ZZ_BK_NAME
#undef ZZ_BK_NONE
};

// A counter's value as its file field takes it: the two times as unsigned
// seconds, every other counter as a signed number.
template <class Field> typename Field::value_type fieldValue(std::int32_t counter) {
    return static_cast<typename Field::value_type>(counter);
}

// Car id (0..45) to its car-select bucket.
constexpr int kCarSelectBucket[46] = {2,  0,  1,  3,  3,  4,  5,  7,  6,  8,  9,  9,  10, 10, 11, 11,
                                      13, 12, 12, 18, 18, 19, 20, 14, 15, 16, 17, 21, 22, 23, 24, 24,
                                      25, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 34, 35, 36};

// Wheel id (0..31) to its wheel bucket; -1 where the model decides.
constexpr int kWheelBucket[32] = {25, 20, 24, 21, 22, 23, 19, 18, 16, 15, 17, 13, 7,  9,  8,  14,
                                  6,  10, 11, 12, 8,  2,  4,  1,  5,  3,  0,  -1, -1, 34, -1, 33};

constexpr int kWheelBucketNormal = 26;
constexpr int kWheelBucketsBeforeTheLastSection = 27;
constexpr int kAeroCarsBeforeTheLastSection = 34;

} // namespace

std::string clBookKeeping::defaultPath() {
    return nsSettings::storePath("bookkeeping.lua");
}

nsDurableFile::stPaths clBookKeeping::filePaths() {
    const std::string file = defaultPath();
    const std::string folder = nsDurableFile::folderOf(file);
    return {file, folder + "/bookkeeping.tmp", folder + "/bookkeeping.bak"};
}

void clBookKeeping::setClock(tdClock clock) {
    clockSlot() = std::move(clock);
}

double clBookKeeping::now() {
    if (const tdClock& clock = clockSlot())
        return clock();
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

clBookKeeping::clBookKeeping()
    : m_pimpl(std::make_unique<stBookKeepingPimpl>()),
      m_file(std::make_unique<clLuaRecordFile>(filePaths(), "[bookkeeping] ")) {}

clBookKeeping::~clBookKeeping() {
    if (m_this == this)
        m_this = nullptr;
}

void clBookKeeping::create() {
    if (m_this)
        return;
    auto* self = new clBookKeeping;
    self->m_startTime = now();
    self->m_powerOnMark = self->secondsSinceStart();
    self->m_playStartMark = 0;
    self->m_inGame = false;
    self->m_counter[BK_CardIdCount] = 0;
    self->m_counter[BK_CardCleaningCount] = 0;
    self->fileLoad();
    for (int c = 0; c < BK_COUNTER_COUNT; ++c) {
        if (c != BK_CardIdCount && c != BK_CardCleaningCount)
            self->m_counter[c] = 0;
    }
    self->load();
    self->save();
    m_this = self;
}

void clBookKeeping::destroy() {
    delete m_this;
    m_this = nullptr;
}

// ---- the file -------------------------------------------------------------

void clBookKeeping::load() {
#define ZZ_BK_NONE(...)
#define ZZ_BK_LOAD(name, kind) m_counter[BK_##name] = static_cast<std::int32_t>(m_pimpl->name.get());
    BOOKKEEPING_RECORD(ZZ_BK_NONE, ZZ_BK_LOAD, ZZ_BK_NONE, ZZ_BK_NONE)
#undef ZZ_BK_LOAD
#undef ZZ_BK_NONE
}

void clBookKeeping::save() {
    powerOnUpdate();
#define ZZ_BK_NONE(...)
#define ZZ_BK_COPY(name, kind) m_pimpl->name = fieldValue<tdBookKeeping##kind>(m_counter[BK_##name]);
    BOOKKEEPING_RECORD(ZZ_BK_NONE, ZZ_BK_COPY, ZZ_BK_NONE, ZZ_BK_NONE)
#undef ZZ_BK_COPY
#undef ZZ_BK_NONE
    fileSave();
}

void clBookKeeping::fileLoad() {
    const clLuaRecordFile::stLoad result = m_file->load(*m_pimpl);
    // A damaged file is kept aside for the operator, never written over.
    if (result.fileDamaged)
        m_file->setAside();
}

void clBookKeeping::fileSave() {
    m_file->store(*m_pimpl);
}

// ---- games and clearing -------------------------------------------------------

void clBookKeeping::gameStart() {
    if (m_inGame)
        return;
    save();
    if (m_startTime)
        m_playStartMark = secondsSinceStart();
    m_inGame = true;
}

void clBookKeeping::gameOver() {
    if (!m_inGame)
        return;
    playTimeStep();
    save();
    m_inGame = false;
}

void clBookKeeping::clear() {
    for (int c = 0; c < BK_COUNTER_COUNT; ++c) {
        if (c != BK_CardIdCount && c != BK_CardCleaningCount)
            m_counter[c] = 0;
    }
}

void clBookKeeping::allClear() {
    clear();
    save();
}

// ---- timers -----------------------------------------------------------------

std::int32_t clBookKeeping::secondsSinceStart() const {
    if (!m_startTime)
        return 0;
    const double e = std::trunc(now() - *m_startTime);
    if (!(e > -2147483648.0 && e < 2147483647.0))
        return e > 0 ? 2147483647 : -2147483647 - 1;
    return static_cast<std::int32_t>(e);
}

void clBookKeeping::powerOnUpdate() {
    if (!m_startTime)
        return;
    const std::int32_t e = secondsSinceStart();
    if (m_powerOnMark != 0) {
        std::uint32_t t = time(BK_PowerOnTime) + static_cast<std::uint32_t>(e - m_powerOnMark);
        while (t > TIME_MAX)
            t -= TIME_MAX + 1;
        setTime(BK_PowerOnTime, t);
    }
    m_powerOnMark = e;
}

void clBookKeeping::playTimeStep() {
    if (!m_startTime || m_playStartMark == 0)
        return;
    std::uint32_t t =
        time(BK_TotalPlayTime) + static_cast<std::uint32_t>(secondsSinceStart() - m_playStartMark);
    // Unlike the power-on time, the play time wraps by TIME_MAX.
    while (t > TIME_MAX)
        t -= TIME_MAX;
    setTime(BK_TotalPlayTime, t);
    m_playStartMark = 0;
}

void clBookKeeping::startTimer() {
    if (m_startTime)
        return;
    m_startTime = now();
    m_playStartMark = 0;
    m_powerOnMark = secondsSinceStart();
}

void clBookKeeping::stopTimer() {
    if (!m_startTime)
        return;
    powerOnUpdate();
    m_powerOnMark = 0;
    m_playStartMark = 0;
    m_startTime.reset();
}

void clBookKeeping::updatePowerOnTime() {
    powerOnUpdate();
}

std::uint32_t clBookKeeping::getPowerOnTime() {
    powerOnUpdate();
    return time(BK_PowerOnTime);
}

bool clBookKeeping::startTotalPlayTime() {
    if (!m_startTime)
        return false;
    m_playStartMark = secondsSinceStart();
    return true;
}

bool clBookKeeping::endTotalPlayTime() {
    if (!m_startTime || m_playStartMark == 0)
        return false;
    playTimeStep();
    return true;
}

// ---- card counters ----------------------------------------------------------

void clBookKeeping::setCardIdCount(int n) {
    m_counter[BK_CardIdCount] = n;
    m_pimpl->CardIdCount = n;
    fileSave();
}

void clBookKeeping::addCardCleaning() {
    add(BK_CardCleaningCount);
    m_pimpl->CardCleaningCount = m_counter[BK_CardCleaningCount];
    fileSave();
}

void clBookKeeping::clearCardCleaning() {
    m_counter[BK_CardCleaningCount] = 0;
    m_pimpl->CardCleaningCount = 0;
    fileSave();
}

// ---- counting ---------------------------------------------------------------

void clBookKeeping::add(emBookKeepingCounter c, int n) {
    // 32-bit signed arithmetic, wrapping as the cabinet's did; then the upper limit.
    std::int32_t v =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(m_counter[c]) + static_cast<std::uint32_t>(n));
    if (v > COUNT_MAX)
        v = COUNT_MAX;
    m_counter[c] = v;
}

void clBookKeeping::addTune(emBookKeepingCounter firstBucket, emBookKeepingCounter total, int t) {
    int bucket;
    if (t == 0)
        bucket = 0;
    else if (t <= 30)
        bucket = t < 0 ? 1 : (t + 4) / 5;
    else
        bucket = t >= 33 ? 9 : t - 24;
    add(static_cast<emBookKeepingCounter>(firstBucket + bucket));
    add(total);
}

void clBookKeeping::addStoryProgress(int stage, bool won) {
    static constexpr int kUpper[9] = {20, 40, 60, 80, 160, 240, 320, 400, 480};
    int bucket = 9;
    for (int b = 0; b < 9; ++b) {
        if (stage <= kUpper[b]) {
            bucket = b;
            break;
        }
    }
    add(static_cast<emBookKeepingCounter>(BK_StoryProgress001_020 + bucket));
    add(BK_StoryPlayCount);
    if (won) {
        add(static_cast<emBookKeepingCounter>(BK_StoryWin001_020 + bucket));
        add(BK_StoryWinCount);
    }
}

void clBookKeeping::addVersusPlayer(int players) {
    if (players < 2 || players > 4)
        return;
    add(static_cast<emBookKeepingCounter>(BK_Versus2Player + players - 2));
    add(BK_VersusPlayCount);
}

int clBookKeeping::changeRampID(RAMP_ID ramp) {
    const int r = static_cast<int>(ramp);
    if (r >= 0 && r <= 13)
        return r;
    switch (r) {
    case 14:
        return 16;
    case 15:
        return 14;
    case 16:
        return 15;
    default:
        return -1;
    }
}

void clBookKeeping::addVersusRamp(RAMP_ID ramp) {
    const int bucket = changeRampID(ramp);
    if (bucket < 0)
        return;
    add(BK_VersusRampCount);
    add(static_cast<emBookKeepingCounter>(BK_VersusC1InKandabashi + bucket));
}

int clBookKeeping::changeCarSelectID(nsCarParts::emCarID car) {
    if (car < 0 || car > 45)
        return -1;
    return kCarSelectBucket[car];
}

int clBookKeeping::changeDressUpAeroID(nsCarParts::emCarID car) {
    switch (car) {
    case 0:
        return 36;
    case 1:
        return 34;
    case 2:
        return 35;
    default:
        return car >= 3 && car <= 45 ? kCarSelectBucket[car] - 3 : -1;
    }
}

void clBookKeeping::addCarSelect(nsCarParts::emCarID car) {
    const int bucket = changeCarSelectID(car);
    if (bucket < 0)
        return;
    add(static_cast<emBookKeepingCounter>(BK_CarSelect_38RS + bucket));
    add(BK_CarSelectCount);
}

void clBookKeeping::addDressUpAero(nsCarParts::emCarID car, nsCarParts::emCarBodyType body) {
    const int aero = changeDressUpAeroID(car);
    if (aero < 0 || body < 0 || body > 3)
        return;
    const int first = aero < kAeroCarsBeforeTheLastSection
                          ? BK_DressUpAero_FD3S_N + aero * 4
                          : BK_DressUpAero38RS_N + (aero - kAeroCarsBeforeTheLastSection) * 4;
    add(static_cast<emBookKeepingCounter>(first + body));
}

int clBookKeeping::changeTireModelID(nsCarParts::emTireModelID model) {
    const int wheel = nsCarParts::WheelIDGetFromWheelModelID(model);
    if (wheel < 0 || wheel > 31)
        return kWheelBucketNormal;
    switch (wheel) {
    case 27:
        return model == 91 ? 29 : 30;
    case 28:
        return model == 93 ? 31 : 32;
    case 30:
        return model == 96 ? 27 : 28;
    default:
        return kWheelBucket[wheel];
    }
}

void clBookKeeping::addDressUpWheel(nsCarParts::emTireModelID model) {
    const int bucket = changeTireModelID(model);
    const int counter = bucket < kWheelBucketsBeforeTheLastSection
                            ? BK_DressUpWheel_EVO + bucket
                            : BK_DressUpWheel_COMPETITION_S + (bucket - kWheelBucketsBeforeTheLastSection);
    add(static_cast<emBookKeepingCounter>(counter));
    add(BK_DressUpWheelCount);
}

void clBookKeeping::addDressUpWing(nsCarParts::emWingType wing) {
    switch (wing) {
    case 1:
        add(BK_DressUpWing04);
        break;
    case 2:
        add(BK_DressUpWing02);
        break;
    case 3:
        add(BK_DressUpWing03);
        break;
    case 4:
        add(BK_DressUpWing01);
        break;
    default:
        add(BK_DressUpWing00);
        break;
    }
}

void clBookKeeping::addDressUpFood(nsCarParts::emBonnetType bonnet) {
    if (bonnet >= 0 && bonnet <= 3)
        add(static_cast<emBookKeepingCounter>(BK_DressUpFood00 + bonnet));
}

void clBookKeeping::addDressUpMirror(int mirror) {
    if (mirror == 0 || mirror == 1)
        add(static_cast<emBookKeepingCounter>(BK_DressUpMirror00 + mirror));
}

void clBookKeeping::addDressUpSticker(int vinyl) {
    if (vinyl >= 0 && vinyl <= 7)
        add(static_cast<emBookKeepingCounter>(BK_DressUpSticker00 + vinyl));
    else if (vinyl == 8)
        add(BK_DressUpSticker_N);
    else if (vinyl == 9)
        add(BK_DressUpSticker_W);
}

void clBookKeeping::addDressUpUnderNeon(int neon) {
    if (neon >= 0 && neon <= 3)
        add(static_cast<emBookKeepingCounter>(BK_DressUpUnderNeon00 + neon));
}

void clBookKeeping::addGemballaGalWing(int fitted) {
    // Bucket 0 (not fitted) is stored under the key ..._ON, bucket 1 under ..._OFF.
    if (fitted == 0)
        add(BK_DressUpGalWing_ON);
    else if (fitted == 1)
        add(BK_DressUpGalWing_OFF);
}

// ---- reading the counters -------------------------------------------------------

const char* clBookKeeping::counterName(emBookKeepingCounter c) {
    return c >= 0 && c < BK_COUNTER_COUNT ? kCounterNames[c] : nullptr;
}

std::optional<std::int64_t> clBookKeeping::getCounter(std::string_view key) const {
    if (key == "TESTNAME")
        key = "CarSelect_KZH100G";
    for (int c = 0; c < BK_COUNTER_COUNT; ++c) {
        if (key == kCounterNames[c]) {
            if (c == BK_PowerOnTime || c == BK_TotalPlayTime)
                return static_cast<std::int64_t>(time(static_cast<emBookKeepingCounter>(c)));
            return m_counter[c];
        }
    }
    return std::nullopt;
}
