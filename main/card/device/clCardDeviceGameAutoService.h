#pragma once
// Prints and writes the player's changed card in the background during a
// play: a backup first, then the face print, then the write of what changed,
// then the backup is released (and, if asked, the card ejected). Requests of
// the card request service, one after another, one step per frame. When the
// backup cannot be made, nothing is printed or written: the sequence stops
// with kBackupError until the card leaves the unit or init().
#include "main/card/clK3V9Card.h"
#include "main/card/device/clCardDeviceGameService.h"
#include "main/util/system/teSingleton.h"

class clCardDeviceGameAutoService {
public:
    static void create();
    ~clCardDeviceGameAutoService();
    clCardDeviceGameAutoService(const clCardDeviceGameAutoService&) = delete;
    clCardDeviceGameAutoService& operator=(const clCardDeviceGameAutoService&) = delete;

    // The result of a sequence stopped because the card's backup could not be
    // made (the screens show it as the card device's system error).
    static constexpr emGCPResult kBackupError = GCP_RESULT_SYSTEM_ERR;

    void init();
    bool request(const clK3V9Card& card, int slot, bool eject);
    void update();
    emGCPResult getResult() const;

    int state = 0;
    bool eject = true;
    int endState = 4;
    clK3V9Card* card;
    int slot = -1;
    bool fresh = true;
    bool backupFailed = false; // the last accepted request found no backup made

private:
    friend class teSingleton<clCardDeviceGameAutoService>;
    clCardDeviceGameAutoService();
};
