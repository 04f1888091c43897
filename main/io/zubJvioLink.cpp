#include "main/io/nsSerialLine.h"
#include "main/io/zubJvioPrivate.h"

#include "main/util/system/nsSettings.h"

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

stZubJvioInfo zubjvio_info;
stZubJvioData zubjvio_data[kZubJvioNodes];
stZubJvioPublic zubjvio[kZubJvioNodes];
std::uint8_t test_sw_latch = 0;

namespace {

long systemRead(int fd, void* buf, std::size_t n) {
    return static_cast<long>(::read(fd, buf, n));
}
tdZubJvioRead g_read = systemRead;

timespec g_tmcStart{};

long long nowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

long long startNs() {
    return static_cast<long long>(g_tmcStart.tv_sec) * 1000000000LL + g_tmcStart.tv_nsec;
}

// Waits until the line has data or the receive time-out's end (21 poll units
// after the last clear) has come.
void waitForData(int fd) {
    const long long end = startNs() + 21LL * kZubJvioTmcUnitNs + 1;
    const long long left = end - nowNs();
    if (left <= 0)
        return;
    pollfd p{fd, POLLIN, 0};
    timespec ts{static_cast<time_t>(left / 1000000000LL), static_cast<long>(left % 1000000000LL)};
    ppoll(&p, 1, &ts, nullptr);
}

} // namespace

void zubJvioSetReadHook(tdZubJvioRead hook) {
    g_read = hook ? hook : systemRead;
}

namespace nsZubJvio {

void logAppend(char* log, int size, const char* format, ...) {
    if (!log || size <= 0)
        return;
    const std::size_t used = strnlen(log, static_cast<std::size_t>(size));
    if (used + 1 >= static_cast<std::size_t>(size))
        return;
    va_list ap;
    va_start(ap, format);
    vsnprintf(log + used, static_cast<std::size_t>(size) - used, format, ap);
    va_end(ap);
}

int frameStart(int node) {
    zubjvio_info.txbuf[0] = 0xE0;
    zubjvio_info.txbuf[1] = static_cast<std::uint8_t>(node);
    return 3;
}

int frameSend(int end) {
    zubjvio_info.txbuf[2] = static_cast<std::uint8_t>(end - 2);
    zubJvioSetJvCkSum();
    return zubJvioTx();
}

int replyDataEnd() {
    // rxbuf: sync, node, length n, status, ..., sum at 2 + n.
    return 2 + zubjvio_info.rxbuf[2];
}

int receiveChecked() {
    const int r = zubJvioRx();
    if (r < 0)
        return r;
    return zubJvioCheckStatus();
}

void recordError(int code, int send, int receive) {
    zubjvio_info.err_code = code;
    zubjvio_info.err_send = static_cast<std::uint8_t>(send);
    zubjvio_info.err_receive = static_cast<std::uint8_t>(receive);
}

} // namespace nsZubJvio

using namespace nsZubJvio;

std::uint8_t zubJvioSetJvCkSum() {
    stZubJvioInfo& in = zubjvio_info;
    const int len = in.txbuf[2];
    unsigned sum = static_cast<unsigned>(in.txbuf[1]) + in.txbuf[2];
    for (int i = 0; i + 1 < len; ++i)
        sum += in.txbuf[3 + i];
    const auto s = static_cast<std::uint8_t>(sum);
    if (len > 0)
        in.txbuf[2 + len] = s;
    return s;
}

int zubJvioTx() {
    stZubJvioInfo& in = zubjvio_info;
    const int len = in.txbuf[2];
    in.tx_ix = len + 2;
    int w = 0;
    in.txwire[w++] = in.txbuf[0];
    for (int i = 1; i <= in.tx_ix; ++i) {
        const std::uint8_t b = in.txbuf[i];
        if (b == 0xE0 || b == 0xD0) {
            in.txwire[w++] = 0xD0;
            in.txwire[w++] = static_cast<std::uint8_t>(b - 1);
        } else {
            in.txwire[w++] = b;
        }
    }
    in.txed_ix = w;
    const ssize_t n = ::write(in.fd, in.txwire, static_cast<std::size_t>(w));
    if (n < w)
        return -1;
    return in.txed_ix;
}

int zubJvioRx() {
    stZubJvioInfo& in = zubjvio_info;
    in.rx_step = 0;
    in.rxed_ix = 0;
    in.rx_ix = 0;
    std::uint8_t chunk[512];
    zubJvioTmcClear();
    for (;;) {
        const long n = g_read(in.fd, chunk, sizeof chunk);
        if (n <= 0) {
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return -21;
            if (zubJvioTmcGet() > 20)
                return -22;
            waitForData(in.fd);
            continue;
        }
        int result = 0;
        for (long k = 0; k < n; ++k) {
            const std::uint8_t b = chunk[k];
            ++in.receive_ct;
            if (b == 0xE0) {
                // A sync starts a new frame in any state; a frame completed
                // before it in this read is superseded by the newer one.
                zubJvioTmcGet();
                in.ack_time = in.tmc_count;
                in.rx_code = 0xE0;
                in.rx_step = 1;
                in.rxbuf[0] = 0xE0;
                in.rxwire[0] = 0xE0;
                in.rx_ix = 1;
                in.rxed_ix = 1;
                result = 0;
                continue;
            }
            if (in.rx_step == 0)
                continue;
            if (in.rxed_ix >= static_cast<int>(sizeof in.rxwire) ||
                in.rx_ix >= static_cast<int>(sizeof in.rxbuf)) {
                // Escape markers without end: not a frame; wait for the next sync.
                in.rx_step = 0;
                continue;
            }
            const std::uint8_t before = in.rx_code;
            in.rxwire[in.rxed_ix++] = b;
            in.rx_code = b;
            if (b == 0xD0)
                continue;
            const auto v = static_cast<std::uint8_t>(before == 0xD0 ? b + 1 : b);
            in.rxbuf[in.rx_ix++] = v;
            switch (in.rx_step) {
            case 1:
                if (v == 0) {
                    in.rx_step = 2;
                } else {
                    result = -23;
                    in.rx_step = 0;
                }
                break;
            case 2:
                if (v == 0) {
                    result = -24;
                    in.rx_step = 0;
                } else {
                    in.rx_byte = v;
                    in.rx_step = 3;
                }
                break;
            case 3:
                if (--in.rx_byte == 0) {
                    in.rx_step = 0;
                    const int len = in.rxbuf[2];
                    unsigned sum = 0;
                    for (int i = 1; i < 2 + len; ++i)
                        sum += in.rxbuf[i];
                    if (static_cast<std::uint8_t>(sum) == in.rxbuf[2 + len]) {
                        ++in.rx_packet_ct;
                        result = len + 3;
                    } else {
                        result = -25;
                    }
                }
                break;
            default:
                result = -26;
                in.rx_step = 0;
                break;
            }
        }
        if (result != 0)
            return result;
        zubJvioTmcClear();
    }
}

int zubJvioCheckStatus() {
    switch (zubjvio_info.rxbuf[3]) {
    case 1:
        return 1;
    case 2:
        return -27;
    case 3:
        return -28;
    case 4:
        return -29;
    default:
        return -30;
    }
}

int zubJvioCheckReport(std::uint8_t report) {
    switch (report) {
    case 1:
        return 1;
    case 2:
        return -31;
    case 3:
        return -32;
    case 4:
        return -50;
    default:
        return -33;
    }
}

// --- poll-unit timers on the monotonic clock

void zubJvioTmcClear() {
    clock_gettime(CLOCK_MONOTONIC, &g_tmcStart);
    zubjvio_info.tmc_sub = 0;
    zubjvio_info.tmc_count = 0;
}

void zubJvioTimerStart() {
    zubJvioTmcClear();
}

int zubJvioTmcGet() {
    const long long elapsed = nowNs() - startNs();
    zubjvio_info.tmc_count = static_cast<std::int32_t>(elapsed / kZubJvioTmcUnitNs);
    zubjvio_info.tmc_sub =
        static_cast<std::uint32_t>((elapsed % kZubJvioTmcUnitNs) * 19700 / kZubJvioTmcUnitNs);
    return zubjvio_info.tmc_count;
}

int zubJvioGetTimer() {
    return zubJvioTmcGet();
}

void zubJvioTmcWait(int units) {
    zubJvioTmcClear();
    const long long end = startNs() + static_cast<long long>(units) * kZubJvioTmcUnitNs;
    timespec ts{static_cast<time_t>(end / 1000000000LL), static_cast<long>(end % 1000000000LL)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
    zubJvioTmcGet();
}

void zubJvioWaitVsync() {
    zubJvioTmcWait(167);
}

// --- opening and closing the line

void zubJvioConnectionInit() {
    zubjvio_info.con_mode = 0;
    zubjvio_info.node_ix = 1;
    zubjvio_info.con_err_ct = 0;
}

static int initFail(char* log, int logSize, int code, int result) {
    const int used =
        log ? static_cast<int>(strnlen(log, static_cast<std::size_t>(logSize > 0 ? logSize : 0))) : 0;
    zubJvioSetError(log, logSize, used, code, result, errno, 0, 0);
    return code;
}

int zubJvioInit(const char* options, char* log, int logSize) {
    stZubJvioInfo& in = zubjvio_info;
    std::memset(&in, 0, sizeof in);
    in.fd = -1;
    const std::string path = nsSettings::ttyJvs();
    in.fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    logAppend(log, logSize, "open \"%s\" fp=%x\n", path.c_str(), static_cast<unsigned>(in.fd));
    if (in.fd < 0)
        return initFail(log, logSize, -1, in.fd);
    int r = tcgetattr(in.fd, &in.term);
    logAppend(log, logSize, "tcgetattr %d\n", r);
    if (r != 0)
        return initFail(log, logSize, -2, r);
    in.term_keep = in.term;
    in.in_speed_keep = cfgetispeed(&in.term);
    in.out_speed_keep = cfgetospeed(&in.term);
    in.term.c_iflag = 0;
    in.term.c_oflag = 0;
    in.term.c_lflag = 0;
    in.term.c_cflag = B9600 | CS8 | CREAD | HUPCL | CLOCAL;
    in.in_speed = B115200;
    in.out_speed = B115200;
    cfsetispeed(&in.term, in.in_speed);
    cfsetospeed(&in.term, in.out_speed);

    nsSerialLine::stExar exar;
    r = nsSerialLine::exarRequest(in.fd, nsSerialLine::kTIOCGEXAR, exar);
    logAppend(log, logSize, "ioctl TIOCGEXAR %d\n", r);
    if (r < 0)
        return initFail(log, logSize, -4, r);
    in.exar[0] = exar.rx_trigger;
    in.exar[1] = exar.rx_hysteresis;
    in.exar[2] = exar.rs485_enable;
    in.exar[3] = exar.rs485_delay;
    std::memcpy(in.exar_keep, in.exar, 4);
    exar.rs485_enable = 1;
    exar.rs485_delay = 2;
    in.exar[2] = 1;
    in.exar[3] = 2;
    r = nsSerialLine::exarRequest(in.fd, nsSerialLine::kTIOCSEXAR, exar);
    logAppend(log, logSize, "ioctl TIOCSEXAR %d\n", r);
    if (r < 0)
        return initFail(log, logSize, -5, r);
    r = tcsetattr(in.fd, TCSAFLUSH, &in.term);
    logAppend(log, logSize, "tcsetattr %d\n", r);
    if (r != 0)
        return initFail(log, logSize, -3, r);

    in.colour_report = 0;
    std::memset(zubjvio_data, 0, sizeof zubjvio_data);
    std::memset(zubjvio, 0, sizeof zubjvio);
    test_sw_latch = 0;
    zubJvioConnectionInit();
    for (int i = 0; options && i < 8 && options[i]; ++i) {
        if (options[i] == 'R') {
            in.recon_enable = kZubJvioReconMarker;
            logAppend(log, logSize, "reconnection ON\n");
        }
    }
    return 1;
}

void zubJvioEnd() {
    stZubJvioInfo& in = zubjvio_info;
    if (in.fd < 0)
        return;
    nsSerialLine::stExar keep;
    keep.rx_trigger = in.exar_keep[0];
    keep.rx_hysteresis = in.exar_keep[1];
    keep.rs485_enable = in.exar_keep[2];
    keep.rs485_delay = in.exar_keep[3];
    nsSerialLine::exarRequest(in.fd, nsSerialLine::kTIOCSEXAR, keep);
    tcsetattr(in.fd, TCSAFLUSH, &in.term_keep);
    ::close(in.fd);
    in.fd = -1;
}

namespace {
// Before any bring-up the line is closed (a zero descriptor would be standard input).
struct stClosedAtStart {
    stClosedAtStart() { zubjvio_info.fd = -1; }
} g_closedAtStart;
} // namespace
