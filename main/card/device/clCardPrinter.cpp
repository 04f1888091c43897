#include "main/card/device/clCardPrinter.h"

#include "main/io/clSerialZub.h"

#include <cstring>

namespace {

constexpr unsigned char STX = 0x02, ETX = 0x03, ACK = 0x06, ENQ = 0x05;
const int kTrackSize[7] = {69, 69, 69, 138, 138, 138, 207};

clSerialParam cardLine() {
    clSerialParam p;
    p.port = 2;
    p.baudCode = 2;
    p.dataBits = 8;
    p.reserved = 0;
    p.parity = 2;
    p.rtsCts = false;
    return p;
}

} // namespace

clCardPrinter::clCardPrinter()
    : sendBuffer(new unsigned char[kBufferSize]()), receiveBuffer(new unsigned char[kBufferSize]()),
      serial(new clSerialNull) {}

clCardPrinter::~clCardPrinter() {
    delete serial;
    delete[] sendBuffer;
    delete[] receiveBuffer;
}

clCardPrinter* clCardPrinter::create(int) {
    if (!sm_instance)
        sm_instance = new clCardPrinter;
    return sm_instance;
}

void clCardPrinter::destroy() {
    delete sm_instance;
    sm_instance = nullptr;
}

void clCardPrinter::setPort(clSerialInterface* port) {
    delete serial;
    serial = port ? port : new clSerialNull;
}

bool clCardPrinter::open() {
    setPort(new clSerialNull);
    initSerial();
    return true;
}

void clCardPrinter::initSerial() {
    auto* port = new clSerialZub(cardLine());
    setPort(port);
    port->open();
}

bool clCardPrinter::close() {
    setPort(new clSerialNull);
    return true;
}

void clCardPrinter::init() {
    delete[] sendBuffer;
    delete[] receiveBuffer;
    sendBuffer = new unsigned char[kBufferSize]();
    receiveBuffer = new unsigned char[kBufferSize]();
    seq = 0;
    errorStatus = 5;
    waitTimer = 0;
    timeoutTimer = 0;
    receiveSize = 0;
}

bool clCardPrinter::makeCommand(unsigned char* buf, int* size, unsigned char first, unsigned char code,
                                unsigned char* data, int len) {
    if (len < 0 || len > 249 || (len > 0 && !data) || (len == 0 && data))
        return false;
    const int LEN = len + 6;
    buf[0] = first;
    buf[1] = static_cast<unsigned char>(LEN);
    buf[2] = code;
    buf[3] = buf[4] = buf[5] = 0;
    if (len > 0)
        std::memcpy(buf + 6, data, static_cast<std::size_t>(len));
    buf[LEN] = ETX;
    unsigned char x = 0;
    for (int i = 1; i <= LEN; ++i)
        x ^= buf[i];
    buf[LEN + 1] = x;
    if (size)
        *size = LEN + 2;
    return true;
}

void clCardPrinter::initReceiveResponse() {
    rpsR = rpsP = rpsS = 0;
    std::memset(receiveBuffer, 0, kBufferSize);
    receiveSize = 0;
}

void clCardPrinter::startSequence() {
    seq = 1;
    initReceiveResponse();
    errorStatus = 5;
}

bool clCardPrinter::start(unsigned char code, const unsigned char* data, int len, bool always) {
    if (!always && seq != 0)
        return false;
    if (len < 0 || len > 249)
        return false;
    if (!makeCommand(sendBuffer, &sendSize, STX, code, const_cast<unsigned char*>(len > 0 ? data : nullptr),
                     len))
        return false;
    startSequence();
    return true;
}

bool clCardPrinter::sendInitCommand(bool a, bool b) {
    const unsigned char d[2] = {static_cast<unsigned char>(a ? '1' : '0'),
                                static_cast<unsigned char>(b ? '1' : '0')};
    return start(0x10, d, 2, false);
}

bool clCardPrinter::sendGetStatusCommand() {
    return start(0x20, nullptr, 0, false);
}

bool clCardPrinter::sendReadCommand(bool a, bool b, emTrackID t) {
    const unsigned char d[3] = {static_cast<unsigned char>(a ? '0' : '2'),
                                static_cast<unsigned char>(b ? '0' : '1'),
                                static_cast<unsigned char>('0' + t)};
    return start(0x33, d, 3, false);
}

bool clCardPrinter::sendCancelCommand() {
    return start(0x40, nullptr, 0, true);
}

bool clCardPrinter::sendWriteCommand(unsigned char* src, int len, emTrackID t, bool f) {
    if (len <= 0 || len > 207 || !src || static_cast<unsigned>(t) > 6u)
        return false;
    if (t <= 2 && len > 69)
        return false;
    if (t >= 3 && t <= 5 && len > 138)
        return false;
    unsigned char d[3 + 207];
    d[0] = '0';
    d[1] = static_cast<unsigned char>(f ? '0' : '1');
    d[2] = static_cast<unsigned char>('0' + t);
    const int size = kTrackSize[t];
    // The frame carries the whole track size; bytes beyond what the caller
    // gave are sent as zeros rather than read past its buffer.
    std::memset(d + 3, 0, static_cast<std::size_t>(size));
    std::memcpy(d + 3, src, static_cast<std::size_t>(len));
    return start(0x53, d, 3 + size, false);
}

bool clCardPrinter::sendPrintSettingCommand(int c, int a, int b, int d) {
    const unsigned char data[6] = {static_cast<unsigned char>(c),
                                   static_cast<unsigned char>((c == '3' || c == '4') ? '1' : a),
                                   static_cast<unsigned char>(b),
                                   '0',
                                   '0',
                                   static_cast<unsigned char>(d)};
    return start(0x78, data, 6, false);
}

bool clCardPrinter::sendExtraCharacterCommand(int n, unsigned char* pattern) {
    if (n < 1 || n > 150 || !pattern)
        return false;
    unsigned char d[73];
    d[0] = static_cast<unsigned char>(n);
    std::memcpy(d + 1, pattern, 72);
    return start(0x7A, d, 73, false);
}

bool clCardPrinter::sendStringCommand(char* text, unsigned char code, bool a, bool b) {
    const std::size_t n = text ? std::strlen(text) : 0;
    if (n > 243)
        return false;
    unsigned char d[3 + 243];
    d[0] = static_cast<unsigned char>(a ? '0' : '1');
    d[1] = static_cast<unsigned char>(b ? '0' : '1');
    d[2] = code;
    if (n)
        std::memcpy(d + 3, text, n);
    return start(0x7C, d, static_cast<int>(3 + n), false);
}

bool clCardPrinter::sendEraseCommand(int a, int b) {
    if (a < 1 || a > 23 || b < 1 || b > 23 || b > a)
        return false;
    const unsigned char d[2] = {static_cast<unsigned char>(b), static_cast<unsigned char>(a)};
    return start(0x7D, d, 2, false);
}

bool clCardPrinter::sendEjectCommand() {
    return start(0x80, nullptr, 0, false);
}
bool clCardPrinter::sendCleaningCommand() {
    return start(0xA0, nullptr, 0, true);
}

bool clCardPrinter::sendGetCardCommand(bool check) {
    const unsigned char d[1] = {static_cast<unsigned char>(check ? '2' : '1')};
    return start(0xB0, d, 1, false);
}

bool clCardPrinter::sendBatteryCheckCommand() {
    return start(0xF5, nullptr, 0, true);
}

bool clCardPrinter::sendRawData(unsigned char code, unsigned char* data, int len) {
    if (len < 0 || len > 249 || (len > 0 && !data) || (len == 0 && data))
        return false;
    return start(code, data, len, false);
}

bool clCardPrinter::sendReadEnq() {
    if (seq != 0)
        return false;
    initReceiveResponse();
    errorStatus = 5;
    seq = 3;
    return true;
}

bool clCardPrinter::getRPStoStatus(unsigned char* r, unsigned char* p, unsigned char* s) const {
    if (!r)
        return false;
    *r = rpsR;
    if (p)
        *p = rpsP;
    if (s)
        *s = rpsS;
    return true;
}

void clCardPrinter::getReadData(unsigned char* dst) const {
    std::memcpy(dst, receiveBuffer + 6, kReadDataSize);
}

bool clCardPrinter::send(unsigned char* bytes, int n) {
    if (bytes)
        serial->send(bytes, n);
    else
        serial->send(sendBuffer, sendSize);
    return true;
}

bool clCardPrinter::sendEnq() {
    unsigned char e = ENQ;
    serial->send(&e, 1);
    return true;
}

void clCardPrinter::initTimer() {
    timeoutTimer = 120;
    waitTimer = 0;
}

void clCardPrinter::setRPStoStatus(unsigned char r, unsigned char p, unsigned char s) {
    rpsR = r;
    rpsP = p;
    rpsS = s;
}

bool clCardPrinter::checkBCC() const {
    if (receiveSize < 2)
        return false;
    const int LEN = receiveBuffer[1];
    if (LEN + 2 != receiveSize || LEN < 1)
        return false;
    unsigned char x = 0;
    for (int i = 1; i <= LEN; ++i)
        x ^= receiveBuffer[i];
    return x == receiveBuffer[LEN + 1];
}

int clCardPrinter::judge() {
    if (receiveSize <= 1 || receiveSize != receiveBuffer[1] + 2)
        return 0;
    return checkBCC() ? 2 : 3;
}

int clCardPrinter::checkResponse() {
    const int j = judge();
    if (j == 2)
        setRPStoStatus(receiveBuffer[3], receiveBuffer[4], receiveBuffer[5]);
    return j == 0 ? 1 : j;
}

int clCardPrinter::receiveResponse() {
    const int n = serial->receive(receiveBuffer + receiveSize, kBufferSize - receiveSize);
    if (n > 0)
        receiveSize += n;
    const int j = judge();
    if (j == 2)
        setRPStoStatus(receiveBuffer[3], receiveBuffer[4], receiveBuffer[5]);
    return j;
}

void clCardPrinter::failure(int nextSeq) {
    // Below zero the exchange stops in the state it would go on from (1 sends
    // the frame again, 3 asks again): a connection error until clrErrorStatus.
    --errorStatus;
    seq = nextSeq;
    waitTimer = 0;
    timeoutTimer = 120;
}

void clCardPrinter::exec() {
    if (seq == 0 || errorStatus < 0)
        return;
    switch (seq) {
    case 1:
        if (waitTimer > 0) {
            --waitTimer;
            return;
        }
        initReceiveResponse();
        serial->send(sendBuffer, sendSize);
        timeoutTimer = 120;
        waitTimer = 0;
        seq = 2;
        return;
    case 2: {
        unsigned char b = 0;
        const int n = serial->receive(&b, 1);
        if (n <= 0) {
            if (timeoutTimer > 0)
                --timeoutTimer;
            else
                failure(1);
            return;
        }
        if (b == ACK) {
            seq = 3;
            waitTimer = 0;
            timeoutTimer = 120;
        } else {
            failure(1);
        }
        return;
    }
    case 3:
        if (waitTimer > 0) {
            --waitTimer;
            return;
        }
        sendEnq();
        timeoutTimer = 120;
        waitTimer = 0;
        seq = 4;
        return;
    case 4: {
        const int n = serial->receive(receiveBuffer + receiveSize, kBufferSize - receiveSize);
        if (n > 0)
            receiveSize += n;
        if (receiveSize > 1 && receiveBuffer[0] == ACK) {
            std::memmove(receiveBuffer, receiveBuffer + 1, static_cast<std::size_t>(receiveSize - 1));
            --receiveSize;
            receiveBuffer[receiveSize] = 0;
        }
        const int j = judge();
        if (j == 0) {
            if (receiveSize >= kBufferSize) {
                // Full of bytes that are no reply: start over.
                std::memset(receiveBuffer, 0, kBufferSize);
                receiveSize = 0;
                failure(3);
                return;
            }
            if (timeoutTimer > 0) {
                --timeoutTimer;
            } else {
                std::memset(receiveBuffer, 0, kBufferSize);
                receiveSize = 0;
                failure(3);
            }
            return;
        }
        receiveSize = 0;
        if (j == 3) {
            rpsR = rpsP = rpsS = 0;
            std::memset(receiveBuffer, 0, kBufferSize);
            failure(3);
            return;
        }
        rpsR = receiveBuffer[3];
        rpsP = receiveBuffer[4];
        rpsS = receiveBuffer[5];
        if (rpsP == '0' && rpsS == '3') {
            seq = 3;
            waitTimer = 12;
            timeoutTimer = 120;
        } else {
            seq = 0;
            waitTimer = 0;
            timeoutTimer = 120;
        }
        return;
    }
    default:
        seq = 0;
        return;
    }
}
