#pragma once
// The card reader-writer-printer's driver. Frames: STX 0x02, LEN (data + 6),
// command, three zero bytes, data, ETX 0x03, XOR of LEN..ETX. The unit takes a
// frame with ACK 0x06; ENQ 0x05 asks it for the reply, whose offsets 3, 4 and
// 5 carry the status bytes R (card position), P (error) and S (job). One
// exchange at a time, one step per frame, never blocking; every wait and
// time-out is counted in frames.
#include "main/io/clSerialInterface.h"

class clCardPrinter {
public:
    enum emTrackID : int { TRACK_1 = 0, TRACK_2, TRACK_3, TRACK_12, TRACK_13, TRACK_23, TRACK_123 };
    static constexpr int kBufferSize = 522;
    static constexpr int kReadDataSize = 207;

    static clCardPrinter* create(int);
    static clCardPrinter* get() { return sm_instance; }
    static void destroy();

    bool open();
    bool close();
    void exec();

    bool sendInitCommand(bool a, bool b);
    bool sendGetStatusCommand();
    bool sendReadCommand(bool a, bool b, emTrackID t);
    bool sendCancelCommand();
    bool sendWriteCommand(unsigned char* src, int len, emTrackID t, bool f);
    bool sendPrintSettingCommand(int c, int a, int b, int d);
    bool sendExtraCharacterCommand(int n, unsigned char* pattern);
    bool sendStringCommand(char* text, unsigned char code, bool a, bool b);
    bool sendEraseCommand(int a, int b);
    bool sendEjectCommand();
    bool sendCleaningCommand();
    bool sendGetCardCommand(bool check);
    bool sendBatteryCheckCommand();
    bool sendRawData(unsigned char code, unsigned char* data, int len);
    bool sendReadEnq();
    void clrErrorStatus() { errorStatus = 5; }

    bool chkFinish() const { return errorStatus < 0 || seq == 0; }
    bool chkNoError() const { return errorStatus >= 0 && rpsP == '0' && rpsS != '2'; }
    bool chkConnectError() const { return errorStatus < 0; }
    bool chkCantExecuteCommand() const { return rpsS == '2'; }
    bool chkWriteError() const { return rpsP == '2'; }
    bool chkReadError() const { return rpsP == '1' || (rpsP >= 'Q' && rpsP <= 'V'); }
    bool chkBlockError() const { return rpsP == '3'; }
    bool chkPrintError() const { return rpsP == '5'; }
    bool chkSystemError() const { return rpsP == 'A'; }
    bool chkIllegalError() const { return rpsP == '8'; }
    bool chkBatteryError() const { return rpsP == 0x40; }
    bool chkEmptyDispenser() const { return rpsS == '5'; }
    bool chkInCard() const { return rpsR == '1' || rpsR == '2' || rpsR == '3'; }
    bool chkOutCard() const { return rpsR == '0' || rpsR == '4'; }
    bool chkNoCard() const { return rpsR == '0'; }
    bool chkJobEnd() const { return rpsS == '0'; }

    bool getRPStoStatus(unsigned char* r, unsigned char* p, unsigned char* s) const;
    void getReadData(unsigned char* dst) const;
    int getReadDataSize() const { return kReadDataSize; }
    int getSeq() const { return seq; }

    // Pieces of the exchange offered on their own.
    bool makeCommand(unsigned char* buf, int* size, unsigned char first, unsigned char code,
                     unsigned char* data, int len);
    bool checkBCC() const;
    int receiveResponse();
    int checkResponse();
    void initReceiveResponse();
    bool send(unsigned char* bytes, int n);
    bool sendEnq();
    void initTimer();
    void startSequence();
    void setRPStoStatus(unsigned char r, unsigned char p, unsigned char s);
    void init();
    void initSerial();

    // The port (tests put their own in; the driver owns it).
    void setPort(clSerialInterface* port);

    int seq = 0;
    unsigned char rpsR = 0, rpsP = 0, rpsS = 0;
    unsigned char* sendBuffer = nullptr;
    int sendSize = 0;
    unsigned char* receiveBuffer = nullptr;
    int receiveSize = 0;
    clSerialInterface* serial = nullptr;
    int errorStatus = 5;
    int waitTimer = 0;
    int timeoutTimer = 0;

    static inline clCardPrinter* sm_instance = nullptr;

private:
    clCardPrinter();
    ~clCardPrinter();
    bool start(unsigned char code, const unsigned char* data, int len, bool always);
    void failure(int nextSeq);
    int judge(); // 0 incomplete, 2 good, 3 wrong check byte
};
