#pragma once
// The processes of the card request service (one per request kind).
#include "main/card/device/clCardDeviceGameService.h"

#include <string>

using tdService = clCardDeviceGameService;

class clCardDeviceGameService::clInitProcess : public clGameCardServiceProcess {
public:
    int run(clStatus& status) override;
};
class clCardDeviceGameService::clGetStatusProcess : public clGameCardServiceProcess {
public:
    int run(clStatus& status) override;
};
class clCardDeviceGameService::clCleaningProcess : public clGameCardServiceProcess {
public:
    int run(clStatus& status) override;
};
class clCardDeviceGameService::clInsertCancelProcess : public clGameCardServiceProcess {
public:
    int run(clStatus& status) override;
};
class clCardDeviceGameService::clCheckDispenserProcess : public clGameCardServiceProcess {
public:
    int run(clStatus& status) override;
};
class clCardDeviceGameService::clInsertProcess : public clGameCardServiceProcess {
public:
    int run(clStatus& status) override;
    bool firstPoll = true;
    int blockRetry = 3;
};
class clCardDeviceGameService::clReadProcess : public clGameCardServiceProcess {
public:
    int run(clStatus& status) override;
    bool retried = false;
};
class clCardDeviceGameService::clWriteProcess : public clGameCardServiceProcess {
public:
    int run(clStatus& status) override;
    clK3V9Card card;
    int track = -1;
};
class clCardDeviceGameService::clEjectProcess : public clGameCardServiceProcess {
public:
    int run(clStatus& status) override;
    bool givenUp = false;
    int countdown = 600;
    int ejectRetry = 19;
    bool keepTrying = false;
};
class clCardDeviceGameService::clCreateProcess : public clGameCardServiceProcess {
public:
    int run(clStatus& status) override;
    int phase = 0;
    clCheckDispenserProcess check;
};
class clCardDeviceGameService::clPrintProcess : public clGameCardServiceProcess {
public:
    int run(clStatus& status) override;
    void printK3V9First();
    void printK3V9Second();
    void printTest();

    // The texts of the layouts (Shift-JIS with the unit's control bytes).
    static std::string upperText(const clK3V9Card& card);
    static std::string lowerText(const clK3V9Card& card);
    static std::string testText(const clK3V9Card& card);

    clK3V9Card card;
    int step = 0;
    bool test = false;
};
