#include "main/io/nsSerialLine.h"

#include "main/util/system/nsSettings.h"

#include <sys/ioctl.h>

#include <cerrno>

namespace nsSerialLine {

namespace {

int systemIoctl(int fd, unsigned long request, void* arg) {
    return ::ioctl(fd, request, arg);
}

tdIoctl g_ioctl = systemIoctl;

enum class emMode { Auto, On, Off };

emMode mode() {
    const std::string v = nsSettings::value("ARCADE_TTY_EXAR", "auto");
    if (v == "on" || v == "1" || v == "yes" || v == "true")
        return emMode::On;
    if (v == "off" || v == "0" || v == "no" || v == "false")
        return emMode::Off;
    return emMode::Auto;
}

} // namespace

std::string devicePath(int port) {
    switch (port) {
    case 0:
        return "/dev/ttyM0";
    case 1:
        return nsSettings::ttyForceFeedback();
    case 2:
        return nsSettings::ttyCard();
    case 3:
        return nsSettings::ttyJvs();
    default:
        return std::string();
    }
}

int exarRequest(int fd, unsigned long request, stExar& block, bool* skipped) {
    if (skipped)
        *skipped = false;
    const emMode m = mode();
    if (m == emMode::Off) {
        if (skipped)
            *skipped = true;
        return 0;
    }
    unsigned char raw[4] = {block.rx_trigger, block.rx_hysteresis, block.rs485_enable, block.rs485_delay};
    const int r = g_ioctl(fd, request, raw);
    if (r < 0) {
        if (m == emMode::Auto && (errno == ENOTTY || errno == EINVAL)) {
            if (skipped)
                *skipped = true;
            return 0;
        }
        return r;
    }
    if (request == kTIOCGEXAR) {
        block.rx_trigger = raw[0];
        block.rx_hysteresis = raw[1];
        block.rs485_enable = raw[2];
        block.rs485_delay = raw[3];
    }
    return r;
}

void setIoctlHook(tdIoctl hook) {
    g_ioctl = hook ? hook : systemIoctl;
}

} // namespace nsSerialLine
