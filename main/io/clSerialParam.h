#pragma once
#include <cstdint>

// The settings of one serial line; copied into the port that uses them.
struct clSerialParam {
    std::int32_t port = 0;     // line 0..3 (nsSerialLine::devicePath)
    std::int32_t baudCode = 0; // 0 = 9600, 1 = 19200, 2 = 38400 baud
    std::int32_t dataBits = 8; // always 8 in use; not read
    std::int32_t reserved = 0; // not read
    std::int32_t parity = 0;   // 0 none, 1 odd, anything else even
    bool rtsCts = false;       // hardware flow control
};
