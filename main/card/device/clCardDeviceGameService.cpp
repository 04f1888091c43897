#include "main/card/device/clCardDeviceGameService.h"

#include "main/bookkeeping/clBookKeeping.h"
#include "main/card/device/clCardPrinter.h"
#include "main/card/device/clCardServiceProcesses.h"

#include <cstdio>
#include <cstring>

namespace {

clCardPrinter* drv() {
    return clCardPrinter::get();
}
bool finished() {
    return !drv() || drv()->chkFinish();
}
bool noError() {
    return drv() && drv()->chkNoError();
}

void line(const char* text) {
    std::printf("%s\n", text);
    std::fflush(stdout);
}

} // namespace

void clCardDeviceGameService::clStatus::setupResult() {
    result = GCP_RESULT_NONE;
    unsigned char r = 0, p = 0, s = 0;
    if (drv())
        drv()->getRPStoStatus(&r, &p, &s);
    if (s == '5')
        emptyDispenser = true;
    auto set = [&](emGCPResult code, const char* text) {
        result = code;
        line(text);
    };
    if (drv() && drv()->chkConnectError())
        set(GCP_RESULT_TIMEOUT, "TIMEOUT");
    if (p == '2')
        set(GCP_RESULT_WRITE_ERR, "WRITE ERR");
    if (p == '1' || (p >= 'Q' && p <= 'V')) {
        set(GCP_RESULT_READ_ERR, "READ ERR");
        readResult = 0;
        static const char* const kDetail[] = {"READ ERR1",  "READ ERR2",  "READ ERR3",
                                              "READ ERR12", "READ ERR13", "READ ERR23"};
        if (p >= 'Q') {
            readResult = p - 'Q' + 1;
            line(kDetail[p - 'Q']);
        }
    }
    if (p == '3')
        set(GCP_RESULT_BLOCK_ERR, "BLOCK ERR");
    if (p == '5')
        set(GCP_RESULT_PRINT_ERR, "PRINT ERR");
    if (p == 'A')
        set(GCP_RESULT_SYSTEM_ERR, "SYSTEM ERR");
    if (p == '8')
        set(GCP_RESULT_ILLEGAL_ERR, "ILLEGAL ERR");
    if (p == 0x40)
        set(GCP_RESULT_BATTERY_ERR, "BATTERY ERR");
    if (s == '2')
        set(GCP_RESULT_CANT_EXECUTE, "CANT EXEC ERR");
    if (result == GCP_RESULT_NONE) {
        if (r == '0')
            cardStatus = 0;
        else if (r >= '1' && r <= '3')
            cardStatus = 1;
        result = GCP_RESULT_COMPLETE;
    }
}

// --- processes

int tdService::clInitProcess::run(clStatus&) {
    return finished() ? 2 : 0;
}
int tdService::clGetStatusProcess::run(clStatus&) {
    return finished() ? 2 : 0;
}
int tdService::clCleaningProcess::run(clStatus&) {
    return finished() ? 2 : 0;
}
int tdService::clInsertCancelProcess::run(clStatus&) {
    return finished() ? 2 : 0;
}
int tdService::clWriteProcess::run(clStatus&) {
    return finished() ? 2 : 0;
}

int tdService::clCheckDispenserProcess::run(clStatus& st) {
    if (!finished())
        return 0;
    if (noError())
        st.emptyDispenser = false;
    return 2;
}

int tdService::clInsertProcess::run(clStatus& st) {
    if (!finished())
        return 0;
    if (noError() && drv()->chkInCard())
        st.cardStatus = 1;
    if (drv() && drv()->chkBlockError() && blockRetry > 0) {
        --blockRetry;
        drv()->sendReadCommand(false, false, clCardPrinter::TRACK_123);
        return 0;
    }
    return 2;
}

int tdService::clReadProcess::run(clStatus& st) {
    if (!finished())
        return 0;
    if (noError() || retried)
        return 2;
    st.result = GCP_RESULT_NONE;
    drv()->clrErrorStatus();
    drv()->sendReadCommand(true, false, clCardPrinter::TRACK_1);
    retried = true;
    return 0;
}

int tdService::clEjectProcess::run(clStatus& st) {
    --countdown;
    if (!finished())
        return 0;
    if (!noError())
        return 2;
    if (drv()->chkNoCard()) {
        st.cardStatus = 0;
        return 2;
    }
    if (givenUp || countdown >= 0) {
        drv()->sendGetStatusCommand();
        return 0;
    }
    if (ejectRetry < 0) {
        givenUp = true;
        return 0;
    }
    drv()->sendEjectCommand();
    if (!keepTrying)
        --ejectRetry;
    countdown = 600;
    return 0;
}

int tdService::clCreateProcess::run(clStatus& st) {
    if (!finished())
        return 0;
    if (phase == 0) {
        if (noError() && !drv()->chkCantExecuteCommand() && !drv()->chkEmptyDispenser()) {
            st.cardStatus = 1;
            phase = 1;
            drv()->sendGetCardCommand(true);
            return 0;
        }
        st.setupResult();
        if (drv() && drv()->chkEmptyDispenser())
            st.result = GCP_RESULT_EMPTY;
        if (drv() && drv()->chkCantExecuteCommand())
            st.result = GCP_RESULT_CANT_EXECUTE;
        return 1;
    }
    if (noError())
        st.emptyDispenser = false;
    return 2;
}

// --- the service

clCardDeviceGameService::clCardDeviceGameService()
    : initProcess(new clInitProcess), getStatusProcess(new clGetStatusProcess),
      cleaningProcess(new clCleaningProcess), createProcess(new clCreateProcess),
      checkDispenserProcess(new clCheckDispenserProcess), insertProcess(new clInsertProcess),
      insertCancelProcess(new clInsertCancelProcess), readProcess(new clReadProcess),
      writeProcess(new clWriteProcess), ejectProcess(new clEjectProcess), printProcess(new clPrintProcess),
      status(new clStatus), requestCard(new clK3V9Card) {
    teSingleton<clCardDeviceGameService>::sm_instance = this;
}

clCardDeviceGameService::~clCardDeviceGameService() {
    delete initProcess;
    delete getStatusProcess;
    delete cleaningProcess;
    delete createProcess;
    delete checkDispenserProcess;
    delete insertProcess;
    delete insertCancelProcess;
    delete readProcess;
    delete writeProcess;
    delete ejectProcess;
    delete printProcess;
    delete status;
    delete requestCard;
    if (teSingleton<clCardDeviceGameService>::sm_instance == this)
        teSingleton<clCardDeviceGameService>::sm_instance = nullptr;
}

void clCardDeviceGameService::create() {
    if (!teSingleton<clCardDeviceGameService>::sm_instance)
        new clCardDeviceGameService;
}

emGCPResult clCardDeviceGameService::getResult() const {
    return current ? GCP_RESULT_BUSY : status->result;
}

bool clCardDeviceGameService::getReadData(char* dst, int) {
    if (drv())
        drv()->getReadData(reinterpret_cast<unsigned char*>(dst));
    return true;
}

int clCardDeviceGameService::lastWriteTrack() const {
    return writeProcess->track;
}

bool clCardDeviceGameService::requestInit(bool flag) {
    if (!idle())
        return false;
    status->result = GCP_RESULT_NONE;
    if (drv()) {
        drv()->clrErrorStatus();
        drv()->sendInitCommand(flag, false);
    }
    ejectRequested = false;
    current = initProcess;
    return true;
}

bool clCardDeviceGameService::requestGetStatus() {
    if (!idle())
        return false;
    status->result = GCP_RESULT_NONE;
    if (drv())
        drv()->sendGetStatusCommand();
    current = getStatusProcess;
    return true;
}

bool clCardDeviceGameService::requestInsert() {
    if (!idle())
        return false;
    if (drv()) {
        if (insertProcess->firstPoll) {
            drv()->sendReadCommand(false, false, clCardPrinter::TRACK_123);
            insertProcess->firstPoll = false;
        } else {
            drv()->sendReadEnq();
        }
    }
    current = insertProcess;
    return true;
}

bool clCardDeviceGameService::requestInsertCancel() {
    if (!idle())
        return false;
    status->result = GCP_RESULT_NONE;
    if (drv())
        drv()->sendCancelCommand();
    current = insertCancelProcess;
    return true;
}

bool clCardDeviceGameService::requestRead() {
    if (!idle())
        return false;
    status->result = GCP_RESULT_NONE;
    if (drv())
        drv()->sendReadCommand(true, false, clCardPrinter::TRACK_123);
    readProcess->retried = false;
    current = readProcess;
    return true;
}

bool clCardDeviceGameService::requestWrite(const clK3V9Card& card, bool compare) {
    if (!idle())
        return false;
    *requestCard = card;
    status->result = GCP_RESULT_NONE;
    clWriteProcess& w = *writeProcess;
    w.track = -1;
    const bool oldOnly = requestCard->isK2R5() && !requestCard->isK3V9();
    if (compare) {
        if (*requestCard == w.card) {
        } else if (oldOnly) {
            if (!requestCard->comapre(w.card, 0))
                w.track = 0;
        } else {
            const bool first = !requestCard->comapre(w.card, 0);
            const bool rest = !requestCard->comapre(w.card, 1) || !requestCard->comapre(w.card, 2);
            w.track = first && rest ? 2 : first ? 0 : rest ? 1 : -1;
        }
    } else {
        w.track = oldOnly ? 0 : 2;
    }
    if (w.track >= 0) {
        w.card = *requestCard;
        auto* bytes = reinterpret_cast<unsigned char*>(w.card.data(true));
        if (drv()) {
            if (w.track == 0)
                drv()->sendWriteCommand(bytes, 69, clCardPrinter::TRACK_1, false);
            else if (w.track == 1)
                drv()->sendWriteCommand(bytes + 69, 138, clCardPrinter::TRACK_23, false);
            else
                drv()->sendWriteCommand(bytes, 207, clCardPrinter::TRACK_123, false);
        }
    }
    current = writeProcess;
    return true;
}

bool clCardDeviceGameService::requestPrint(const clK3V9Card& card) {
    if (!idle())
        return false;
    status->result = GCP_RESULT_NONE;
    printProcess->card = card;
    printProcess->step = 0;
    printProcess->test = false;
    *requestCard = card;
    current = printProcess;
    if (clBookKeeping* book = clBookKeeping::getInstance())
        book->addCardCleaning();
    return true;
}

bool clCardDeviceGameService::requestTestPrint() {
    if (!idle())
        return false;
    status->result = GCP_RESULT_NONE;
    printProcess->step = 0;
    printProcess->test = true;
    current = printProcess;
    return true;
}

bool clCardDeviceGameService::requestEject(bool keepTrying) {
    if (!idle())
        return false;
    status->result = GCP_RESULT_NONE;
    if (drv())
        drv()->sendEjectCommand();
    ejectProcess->keepTrying = keepTrying;
    ejectProcess->givenUp = false;
    ejectProcess->countdown = 600;
    ejectProcess->ejectRetry = 19;
    ejectRequested = true;
    current = ejectProcess;
    return true;
}

bool clCardDeviceGameService::requestCreate() {
    if (!idle())
        return false;
    status->result = GCP_RESULT_NONE;
    if (drv())
        drv()->sendGetCardCommand(false);
    createProcess->phase = 0;
    current = createProcess;
    return true;
}

bool clCardDeviceGameService::requestCheckDispenser() {
    if (!idle())
        return false;
    status->result = GCP_RESULT_NONE;
    if (drv())
        drv()->sendGetCardCommand(true);
    current = checkDispenserProcess;
    return true;
}

bool clCardDeviceGameService::requestCleaning() {
    if (!idle())
        return false;
    status->result = GCP_RESULT_NONE;
    if (drv())
        drv()->sendCleaningCommand();
    current = cleaningProcess;
    return true;
}

void clCardDeviceGameService::update() {
    if (!current)
        return;
    const int r = current->run(*status);
    if (r == 0)
        return;
    if (r == 2)
        status->setupResult();
    if (drv() && drv()->chkEmptyDispenser())
        status->emptyDispenser = true;
    if (current == ejectProcess)
        writeProcess->card = clK3V9Card();
    if (current != insertProcess) {
        insertProcess->firstPoll = true;
        insertProcess->blockRetry = 3;
    }
    ejectRequested = false;
    current = nullptr;
}
