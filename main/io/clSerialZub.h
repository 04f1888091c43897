#pragma once
#include "main/io/clSerialInterface.h"
#include "main/io/clSerialParam.h"

// A serial line of the cabinet: raw, 8 data bits, non-blocking, with the RS-485
// settings of the board's serial driver (see nsSerialLine).
class clSerialZub : public clSerialInterface {
public:
    explicit clSerialZub(const clSerialParam& param);
    ~clSerialZub() override;
    clSerialZub(const clSerialZub&) = delete;
    clSerialZub& operator=(const clSerialZub&) = delete;

    bool open() override;
    bool close() override;
    int send(unsigned char* data, int len) override;
    int receive(unsigned char* buf, int size) override;

    int descriptor() const { return fd; }

private:
    int fd;
    clSerialParam param;
};
