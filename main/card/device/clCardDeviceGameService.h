#pragma once
// The game's only way to the card unit: one request at a time (initialise,
// status, wait for a card, cancel that wait, read, write, print the face,
// eject, buy a card, check the dispenser, clean the head); each is carried
// out by a process over one or more driver exchanges, and the unit's status
// bytes become a result code polled once per frame.
#include "main/card/clK3V9Card.h"
#include "main/util/system/teSingleton.h"

enum emGCPResult : int {
    GCP_RESULT_NONE = 0,
    GCP_RESULT_BUSY = 1,
    GCP_RESULT_EMPTY = 2,
    GCP_RESULT_TIMEOUT = 3,
    GCP_RESULT_WRITE_ERR = 4,
    GCP_RESULT_READ_ERR = 5,
    GCP_RESULT_BLOCK_ERR = 6,
    GCP_RESULT_PRINT_ERR = 7,
    GCP_RESULT_SYSTEM_ERR = 8,
    GCP_RESULT_ILLEGAL_ERR = 9,
    GCP_RESULT_CANT_EXECUTE = 10,
    GCP_RESULT_BATTERY_ERR = 11,
    GCP_RESULT_COMPLETE = 12,
};

class clCardDeviceGameService {
public:
    struct clStatus {
        emGCPResult result = GCP_RESULT_NONE;
        int readResult = 0;
        int cardStatus = 0;
        bool emptyDispenser = false;
        void setupResult();
    };

    class clGameCardServiceProcess {
    public:
        virtual ~clGameCardServiceProcess() = default;
        virtual void eventEject() {}
        // 0 working, 1 finished with `result` set, 2 finished: take the status bytes.
        virtual int run(clStatus& status) = 0;
    };
    class clInitProcess;
    class clGetStatusProcess;
    class clCleaningProcess;
    class clCheckDispenserProcess;
    class clInsertCancelProcess;
    class clInsertProcess;
    class clReadProcess;
    class clWriteProcess;
    class clEjectProcess;
    class clCreateProcess;
    class clPrintProcess;

    static void create();
    ~clCardDeviceGameService();
    clCardDeviceGameService(const clCardDeviceGameService&) = delete;
    clCardDeviceGameService& operator=(const clCardDeviceGameService&) = delete;

    bool requestInit(bool flag);
    bool requestGetStatus();
    bool requestInsert();
    bool requestInsertCancel();
    bool requestRead();
    bool requestWrite(const clK3V9Card& card, bool compare);
    bool requestPrint(const clK3V9Card& card);
    bool requestTestPrint();
    bool requestEject(bool keepTrying);
    bool requestCreate();
    bool requestCheckDispenser();
    bool requestCleaning();

    emGCPResult getResult() const;
    int getCardStatus() const { return status->cardStatus; }
    bool isEmptyDispenser() const { return status->emptyDispenser; }
    int getReadResult() const { return status->readResult; }
    bool getReadData(char* dst, int size);
    bool isRequestEject() const { return ejectRequested; }
    void update();

    clInitProcess* initProcess;
    clGetStatusProcess* getStatusProcess;
    clCleaningProcess* cleaningProcess;
    clCreateProcess* createProcess;
    clCheckDispenserProcess* checkDispenserProcess;
    clInsertProcess* insertProcess;
    clInsertCancelProcess* insertCancelProcess;
    clReadProcess* readProcess;
    clWriteProcess* writeProcess;
    clEjectProcess* ejectProcess;
    clPrintProcess* printProcess;
    clStatus* status;
    clK3V9Card* requestCard;
    clGameCardServiceProcess* current = nullptr;
    bool ejectRequested = false;

    // The last write request's choice (-1 nothing, 0 first track, 1 second and third, 2 all).
    int lastWriteTrack() const;

private:
    friend class teSingleton<clCardDeviceGameService>;
    clCardDeviceGameService();
    bool idle() const { return current == nullptr; }
};
