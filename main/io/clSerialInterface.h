#pragma once

// A serial port as the device drivers see it. Nothing waits: a driver polls
// its port once per frame.
class clSerialInterface {
public:
    virtual ~clSerialInterface() = default;
    // True when the port is open afterwards.
    virtual bool open() = 0;
    virtual bool close() = 0;
    // One write / read: the count moved, 0 when the line would block (or
    // nothing is waiting), -1 on a closed port or any other error.
    virtual int send(unsigned char* data, int len) = 0;
    virtual int receive(unsigned char* buf, int size) = 0;
};

// A port that does nothing, for a driver whose line was never opened.
class clSerialNull : public clSerialInterface {
public:
    bool open() override { return true; }
    bool close() override { return true; }
    int send(unsigned char*, int) override { return 0; }
    int receive(unsigned char*, int) override { return 0; }
};
