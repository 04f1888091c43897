#include "main/card/device/clCardDeviceGameAutoService.h"

#include "main/card/device/clCardBackup.h"
#include "main/testmode/clTestMode.h"

#include <iostream>

namespace {

clCardDeviceGameService* service() {
    return teSingleton<clCardDeviceGameService>::sm_instance;
}

bool serviceIdle() {
    return service() && service()->getResult() != GCP_RESULT_BUSY;
}

emGCPResult lastResult() {
    return service() ? service()->status->result : GCP_RESULT_NONE;
}

} // namespace

clCardDeviceGameAutoService::clCardDeviceGameAutoService() : card(new clK3V9Card) {
    teSingleton<clCardDeviceGameAutoService>::sm_instance = this;
}

clCardDeviceGameAutoService::~clCardDeviceGameAutoService() {
    delete card;
    if (teSingleton<clCardDeviceGameAutoService>::sm_instance == this)
        teSingleton<clCardDeviceGameAutoService>::sm_instance = nullptr;
}

void clCardDeviceGameAutoService::create() {
    if (!teSingleton<clCardDeviceGameAutoService>::sm_instance)
        new clCardDeviceGameAutoService;
}

void clCardDeviceGameAutoService::init() {
    fresh = true;
    state = 0;
    backupFailed = false;
    *card = clK3V9Card();
}

bool clCardDeviceGameAutoService::request(const clK3V9Card& c, int s, bool e) {
    const clTestMode* t = clTestMode::getInstance();
    if (t && (t->isNoUseCardDevice() || !t->isEnableCardDevice()))
        return true;
    if (!service() || service()->getCardStatus() == 0)
        return true;
    if (backupFailed || (state != 0 && state != 4) || !serviceIdle())
        return false;
    const emGCPResult r = lastResult();
    if (r != GCP_RESULT_NONE && r != GCP_RESULT_COMPLETE)
        return false;
    if (!fresh && c == *card)
        return true;
    *card = c;
    state = 1;
    eject = e;
    clCardBackup* backup = clCardBackup::getInstance();
    if (backup && s == -1) {
        // The card is never printed or written without its backup: when none
        // can be made, the sequence stops here with the error the screens show.
        slot = backup->createData(*card);
        if (slot < 0) {
            backupFailed = true;
            std::cerr << "card write refused: no backup of the card could be made"
                      << (backup->createData() < 0 ? " (no backup slot is free)" : "")
                      << "; the card is left as it is" << std::endl;
            return false;
        }
    } else {
        slot = s;
    }
    return true;
}

void clCardDeviceGameAutoService::update() {
    clCardDeviceGameService* svc = service();
    if (!svc)
        return;
    if (svc->getCardStatus() == 0 && (!fresh || backupFailed)) {
        fresh = true;
        state = 0;
        backupFailed = false;
        *card = clK3V9Card();
    }
    if (backupFailed)
        return;
    switch (state) {
    case 0:
    case 4:
        return;
    case 1:
        if (serviceIdle())
            svc->requestPrint(*card);
        state = -1;
        break;
    case 2:
        if (serviceIdle())
            svc->requestWrite(*card, !fresh);
        state = -2;
        break;
    case 3:
        fresh = false;
        if (slot >= 0 && clCardBackup::getInstance())
            clCardBackup::getInstance()->destroyData(slot);
        slot = -1;
        if (eject) {
            if (serviceIdle())
                svc->requestEject(true);
            state = -3;
        } else {
            state = 4;
            return;
        }
        break;
    default:
        break;
    }
    if (serviceIdle() && lastResult() == GCP_RESULT_COMPLETE && state < 0) {
        state = 1 - state;
        if (state == endState)
            state = 4;
    }
}

emGCPResult clCardDeviceGameAutoService::getResult() const {
    if (!service())
        return GCP_RESULT_NONE;
    if (backupFailed)
        return kBackupError;
    if (service()->getResult() == GCP_RESULT_BUSY)
        return GCP_RESULT_BUSY;
    const emGCPResult r = lastResult();
    if (r != GCP_RESULT_NONE && r != GCP_RESULT_COMPLETE)
        return r;
    if (state != 0 && state != 4)
        return GCP_RESULT_BUSY;
    return r;
}
