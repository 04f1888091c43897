#pragma once
// The operator's settings of the cabinet (costs, link, card device,
// calibration, volumes, weekly closing times), kept in the store's
// "testmode.lua" and handed to the services by the application object.
#include "main/testmode/stTestModePimpl.h"
#include "main/util/system/nsDurableFile.h"
#include "main/util/text/clDateTime.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

class clLuaRecordFile;

class clTestMode {
public:
    // The one settings object of the run, made by the application object;
    // the services reach it here (null before it is made).
    static clTestMode* getInstance() { return sm_instance; }
    static void create();
    static void destroy();

    clTestMode();
    ~clTestMode();
    clTestMode(const clTestMode&) = delete;
    clTestMode& operator=(const clTestMode&) = delete;

    // The settings file: "testmode.lua" under the store root, with its
    // temporary and kept names beside it.
    static std::string defaultPath();
    static nsDurableFile::stPaths filePaths(const std::string& file = defaultPath());

    // With a path: reads that file into the record (a file that cannot be read
    // leaves the record as it is). With null: the start-up load of the
    // settings file, falling back to its kept copy (or to what a damaged copy
    // still holds, the rest default); a damaged file is set aside as
    // "testmode.lua.damaged", and unless the file itself was good the
    // settings are written to a new file.
    void load(const char* path);
    // Writes the record when it differs from what the settings file holds (or
    // the file is missing or damaged: a damaged file is set aside first). True
    // when nothing needed writing or the new file is in place; a failure is
    // counted and reported.
    bool save();

    bool operator==(const clTestMode& other) const;
    // The record in the file's text form.
    friend std::ostream& operator<<(std::ostream& out, const clTestMode& mode);

    void setWinsAndRemains(bool on);
    // Every setting back to its default except Group; then save().
    void backupMemoryInitialize();
    // Brackets every play; the card device state is latched for the play.
    void setPlay(bool on);

    int getPlayCoin() const { return m_pimpl->GameCost; }
    int getContinueCoin() const { return m_pimpl->ContinueCost; }
    int getFullCourseCoin() const { return m_pimpl->FullCourseCost; }
    int getBuyCardCoin() const { return m_pimpl->BuyCardCost; }
    int getRenewalCardCoin() const { return m_pimpl->RenewalCardCost; }
    int getTransferCardCoin() const { return m_pimpl->TransferCardCost; }
    bool isFreePlay() const { return m_pimpl->FreePlay != 0; }
    int getPcbId() const { return m_pimpl->PcbId; }
    int getTotalMachine() const { return m_pimpl->TotalMachine + 1; }
    int getGroup() const { return m_pimpl->Group; }
    bool isWinsAndRemains() const { return m_pimpl->WinsAndRemains != 0; }
    bool isEventMode() const { return m_pimpl->EventMode != 0; }
    int getMotorPower() const { return m_pimpl->SteeringPower; }
    int getMasterVolume() const { return m_pimpl->VolumeGame; }
    int getAttractVolume() const { return m_pimpl->VolumeAttract; }
    int getCalibrationSteering() const { return m_pimpl->CalibrationSteering; }
    int getCalibrationGas() const { return m_pimpl->CalibrationGas; }
    int getCalibrationBrake() const { return m_pimpl->CalibrationBrake; }
    int getCalibrationMotorCenter() const { return m_pimpl->CalibrationMotorCenter; }
    unsigned getCardVersion() const { return m_pimpl->CardVersion; }
    unsigned getTargetVersion() const { return m_pimpl->TargetVersion; }
    bool checkCardDevice() const { return m_pimpl->CardRW == 0; }
    bool isNoUseCardDevice() const { return m_pimpl->CardRW == 1 || m_pimpl->CardRW == 2; }
    bool isWithOutCardDevice() const { return m_pimpl->CardRW == 2; }
    // The present time lies in a closing window: from 15 minutes before a
    // closing time to 30 minutes after it.
    bool isClosingTime() const;
    // Cards may be used now: during a play as latched at its start.
    bool isEnableCardDevice() const;

    // The record, for the test-mode pages (which follow each change with save()).
    stTestModePimpl& record() { return *m_pimpl; }
    const stTestModePimpl& record() const { return *m_pimpl; }

    // The present date and time; the system clock unless a test sets another.
    using tdClock = std::function<clDateTime()>;
    static void setClock(tdClock clock);
    static clDateTime now();

private:
    // The quarter-hour slot of the week (0..671, Sunday 00:00 first) of a time.
    static int weekSlot(const clDateTime& time);
    bool isClosingSlot(int slot) const;

    static inline clTestMode* sm_instance = nullptr;

    stTestModePimpl* m_pimpl;
    bool m_play = false;
    bool m_play_card_device = false;
    std::unique_ptr<clLuaRecordFile> m_file;
};
