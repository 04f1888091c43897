#pragma once
// What every serial line of the cabinet shares: where each line's device is,
// and the UART settings block of the board's own serial driver.
//
// The board's driver understands two extra requests, TIOCGEXAR and TIOCSEXAR,
// that read and write a 4-byte block (rx_trigger, rx_hysteresis, rs485_enable,
// rs485_delay). Other serial drivers (a USB adapter, a pseudo-terminal) do not
// know them. The setting ARCADE_TTY_EXAR chooses what happens:
//   auto (default)  the requests are made; a port that answers "unknown
//                   request" (ENOTTY, EINVAL) has no such block and the step
//                   is skipped; any other failure is a failure;
//   on              the requests are made and every failure is a failure;
//   off             the requests are never made.
#include <cstdint>
#include <string>

namespace nsSerialLine {

constexpr unsigned long kTIOCGEXAR = 0x5463;
constexpr unsigned long kTIOCSEXAR = 0x5464;

struct stExar {
    std::uint8_t rx_trigger = 0;
    std::uint8_t rx_hysteresis = 0;
    std::uint8_t rs485_enable = 0;
    std::uint8_t rs485_delay = 0;
};

// The device of line 0..3: "/dev/ttyM<n>", lines 1 to 3 changed by the settings
// ARCADE_TTY_FFB, ARCADE_TTY_CARD and ARCADE_TTY_JVS. Empty for another number.
std::string devicePath(int port);

// Reads (kTIOCGEXAR) or writes (kTIOCSEXAR) the block. Returns the request's
// result: 0 or more when done or skipped (see above), -1 with errno on failure.
// `skipped` (may be null) tells whether the port has no such block.
int exarRequest(int fd, unsigned long request, stExar& block, bool* skipped = nullptr);

// The call that makes the requests (ioctl by default); tests put failures in
// here. Null restores ioctl.
using tdIoctl = int (*)(int fd, unsigned long request, void* arg);
void setIoctlHook(tdIoctl hook);

} // namespace nsSerialLine
