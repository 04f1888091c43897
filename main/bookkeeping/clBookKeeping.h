#pragma once
// The operator's statistics: 382 counters, the power-on and play timers, and
// their file "bookkeeping.lua" under the store root. Screens and services
// call one counting operation when a countable thing happens; the counters
// reach the file on every save.
#include "main/bookkeeping/BookKeepingKeys.h"
#include "main/car/RampId.h"
#include "main/car/nsCarParts.h"
#include "main/util/system/nsDurableFile.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct stBookKeepingPimpl;
class clLuaRecordFile;

// The counters by key, in file order.
enum emBookKeepingCounter : int {
#define ZZ_BK_NONE(...)
#define ZZ_BK_ENUM(name, kind) BK_##name,
    BOOKKEEPING_RECORD(ZZ_BK_NONE, ZZ_BK_ENUM, ZZ_BK_NONE, ZZ_BK_NONE)
#undef ZZ_BK_ENUM
#undef ZZ_BK_NONE
        BK_COUNTER_COUNT
};

class clBookKeeping {
public:
    static constexpr std::int32_t COUNT_MAX = 99999999;
    static constexpr std::uint32_t TIME_MAX = 359999999;

    // Builds the one instance (nothing when it exists): reads the file (or
    // its kept copy), then saves.
    static void create();
    static clBookKeeping* getInstance() { return m_this; }
    // Discards the instance without saving.
    static void destroy();

    // The file: "bookkeeping.lua" under the store root, with its temporary
    // and kept names beside it.
    static std::string defaultPath();
    static nsDurableFile::stPaths filePaths();

    // The real-time clock in seconds; a test may set another.
    using tdClock = std::function<double()>;
    static void setClock(tdClock clock);
    static double now();

    ~clBookKeeping();
    clBookKeeping(const clBookKeeping&) = delete;
    clBookKeeping& operator=(const clBookKeeping&) = delete;

    // Saving and clearing.
    void save();
    void update() { save(); }
    void gameStart();
    void gameOver();
    void clear();
    void allClear();
    void load();
    void fileLoad();
    void fileSave();

    // Timers.
    void startTimer();
    void stopTimer();
    void updatePowerOnTime();
    std::uint32_t getPowerOnTime();
    bool startTotalPlayTime();
    bool endTotalPlayTime();

    // Card counters; each change is written to the file at once.
    int getCardIdCount() const { return m_counter[BK_CardIdCount]; }
    void setCardIdCount(int n);
    int getCardCleaning() const { return m_counter[BK_CardCleaningCount]; }
    void addCardCleaning();
    void clearCardCleaning();

    // Counting.
    void addGamePlayCount() { add(BK_PlayCount); }
    void addCardOutCount() { add(BK_CardOutCount); }
    void addContinueCount() { add(BK_ContinueCount); }
    void addTotalCoin(int n) { add(BK_TotalCoin, n); }
    void addTotalService(int n) { add(BK_TotalService, n); }
    void addCardPlayCount() { add(BK_CardPlayCount); }
    void addModeStory() { add(BK_ModeRatioStory); }
    void addModeVS() { add(BK_ModeRatioVersus); }
    void addModeGhosts() { add(BK_ModeRatioRacerGhosts); }
    void addMode10OutRun() { add(BK_ModeRatio10Outrun); }
    void addModeTA1() { add(BK_ModeRatioTimeAttack1); }
    void addModeTA2() { add(BK_ModeRatioTimeAttack2); }
    void addTuneStory(int t) { addTune(BK_TuningStory00, BK_TuningStoryCount, t); }
    void addTuneVS(int t) { addTune(BK_TuningVS00, BK_TuningVsCount, t); }
    void addTuneGhost(int t) { addTune(BK_TuningGhost00, BK_TuningGhostCount, t); }
    void addTune10(int t) { addTune(BK_Tuning10_00, BK_Tuning10Count, t); }
    void addTuneTA1(int t) { addTune(BK_TuningTA1_00, BK_TuningTA1Count, t); }
    void addTuneTA2(int t) { addTune(BK_TuningTA2_00, BK_TuningTA2Count, t); }
    void addStoryProgress(int stage, bool won);
    void addVersusNoHandicap() { add(BK_VersusNoHandicap); }
    void addVersusAddPlayer() { add(BK_VersusAddPlayer); }
    void addVersusNoAddPlayer() { add(BK_VersusNoAddPlayer); }
    void addVersusPlayer(int players);
    void addVersusRamp(RAMP_ID ramp);
    void addCarSelect(nsCarParts::emCarID car);
    void addGhostEntrust() { add(BK_GhostEntrust); }
    void addGhostLevel() { add(BK_GhostLevel); }
    void addGhostRevenge() { add(BK_GhostRevenge); }
    void addGhostCardName() { add(BK_GhostCarName); }
    void addDressUpAero(nsCarParts::emCarID car, nsCarParts::emCarBodyType body);
    void addDressUpWheel(nsCarParts::emTireModelID model);
    void addDressUpWing(nsCarParts::emWingType wing);
    void addDressUpFood(nsCarParts::emBonnetType bonnet);
    void addDressUpMirror(int mirror);
    void addDressUpSticker(int vinyl);
    void addDressUpUnderNeon(int neon);
    void addGemballaGalWing(int fitted);

    // Bucket conversions.
    static int changeRampID(RAMP_ID ramp);
    static int changeCarSelectID(nsCarParts::emCarID car);
    static int changeDressUpAeroID(nsCarParts::emCarID car);
    static int changeTireModelID(nsCarParts::emTireModelID model);

    // Every counter, by its place and by its key (the two times as unsigned
    // seconds); getCounter of an unknown key is empty.
    std::int32_t counter(emBookKeepingCounter c) const { return m_counter[c]; }
    std::optional<std::int64_t> getCounter(std::string_view key) const;
    static const char* counterName(emBookKeepingCounter c);

    bool isInGame() const { return m_inGame; }

private:
    clBookKeeping();

    void add(emBookKeepingCounter c, int n = 1);
    void addTune(emBookKeepingCounter firstBucket, emBookKeepingCounter total, int t);
    // Whole seconds since the timer start (0 without one).
    std::int32_t secondsSinceStart() const;
    void powerOnUpdate();
    void playTimeStep();
    std::uint32_t time(emBookKeepingCounter c) const { return static_cast<std::uint32_t>(m_counter[c]); }
    void setTime(emBookKeepingCounter c, std::uint32_t v) { m_counter[c] = static_cast<std::int32_t>(v); }

    static clBookKeeping* m_this;

    bool m_inGame = false;
    std::int32_t m_powerOnMark = 0;
    std::int32_t m_playStartMark = 0;
    std::int32_t m_counter[BK_COUNTER_COUNT] = {};
    std::unique_ptr<stBookKeepingPimpl> m_pimpl;
    std::optional<double> m_startTime;
    std::unique_ptr<clLuaRecordFile> m_file;
};
