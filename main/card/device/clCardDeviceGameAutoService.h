#pragma once
// Prints and writes the player's changed card in the background during a
// play: a backup first, then the face print, then the write of what changed,
// then the backup is released (and, if asked, the card ejected). Requests of
// the card request service, one after another, one step per frame.
#include "main/card/clK3V9Card.h"
#include "main/card/device/clCardDeviceGameService.h"
#include "main/util/system/teSingleton.h"

class clCardDeviceGameAutoService {
public:
    static void create();
    ~clCardDeviceGameAutoService();
    clCardDeviceGameAutoService(const clCardDeviceGameAutoService&) = delete;
    clCardDeviceGameAutoService& operator=(const clCardDeviceGameAutoService&) = delete;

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

private:
    friend class teSingleton<clCardDeviceGameAutoService>;
    clCardDeviceGameAutoService();
};
