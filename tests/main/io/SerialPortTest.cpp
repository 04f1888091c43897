// Serial ports against a pseudo-terminal: settings seen from the line's own
// side, refusals, and the board driver's requests that other lines lack.
#include "RawPty.h"

#include "main/io/clSerialZub.h"
#include "main/io/nsSerialLine.h"
#include "main/io/zubjvio.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

namespace {

class SerialPort : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(pty.path.empty());
        setenv("ARCADE_TTY_FFB", pty.path.c_str(), 1);
        setenv("ARCADE_TTY_JVS", pty.path.c_str(), 1);
        unsetenv("ARCADE_TTY_EXAR");
    }
    void TearDown() override { nsSerialLine::setIoctlHook(nullptr); }

    static clSerialParam param(int baud, int parity, bool rtsCts = false) {
        clSerialParam p;
        p.port = 1;
        p.baudCode = baud;
        p.parity = parity;
        p.rtsCts = rtsCts;
        return p;
    }

    termios lineSettings() const {
        termios t{};
        tcgetattr(pty.slave, &t);
        return t;
    }

    RawPty pty;
};

TEST_F(SerialPort, SettingsTable) {
    struct stCase {
        int baud, parity;
        bool rtsCts;
        speed_t speed;
        tcflag_t parityFlags;
        bool inpck;
    };
    const stCase cases[] = {
        {0, 0, false, B9600, 0, false},
        {1, 1, false, B19200, PARENB | PARODD, true},
        {2, 2, false, B38400, PARENB, true},
        {2, 5, true, B38400, PARENB, true},
    };
    for (const auto& c : cases) {
        clSerialZub port(param(c.baud, c.parity, c.rtsCts));
        ASSERT_TRUE(port.open());
        const termios t = lineSettings();
        EXPECT_EQ(cfgetospeed(&t), c.speed);
        // A pseudo-terminal has no parity and drops PARENB; PARODD and INPCK show what was asked.
        EXPECT_EQ(t.c_cflag & PARODD, c.parityFlags & PARODD);
        EXPECT_EQ((t.c_iflag & INPCK) != 0, c.inpck);
        EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, c.rtsCts);
        EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
    }
}

TEST_F(SerialPort, RefusalsLeaveThePortClosed) {
    clSerialParam p4 = param(0, 0);
    p4.port = 4;
    clSerialZub bad(p4);
    EXPECT_FALSE(bad.open());
    EXPECT_EQ(bad.descriptor(), -1);
    clSerialParam pn = param(0, 0);
    pn.port = -1;
    EXPECT_FALSE(clSerialZub(pn).open());
    clSerialZub baud3(param(3, 0));
    EXPECT_FALSE(baud3.open());
    EXPECT_EQ(baud3.descriptor(), -1);
    unsigned char b = 0;
    EXPECT_EQ(baud3.send(&b, 1), -1);
    EXPECT_EQ(baud3.receive(&b, 1), -1);
}

TEST_F(SerialPort, OpenTwiceKeepsTheLineAndDeletingCloses) {
    auto* port = new clSerialZub(param(0, 0));
    ASSERT_TRUE(port->open());
    const int fd = port->descriptor();
    EXPECT_TRUE(port->open());
    EXPECT_EQ(port->descriptor(), fd);
    unsigned char buf[4];
    EXPECT_EQ(port->receive(buf, sizeof buf), 0); // nothing waiting is not an error
    unsigned char hello[] = {'h', 'i'};
    EXPECT_EQ(port->send(hello, 2), 2);
    EXPECT_EQ(pty.readN(2), (std::vector<std::uint8_t>{'h', 'i'}));
    pty.write({0x41, 0x42, 0x43});
    // The bytes are there once the line has them; poll the descriptor for them.
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 1000), 1);
    EXPECT_EQ(port->receive(buf, 3), 3);
    delete port;
    EXPECT_EQ(fcntl(fd, F_GETFD), -1);
}

TEST_F(SerialPort, NullPortDoesNothing) {
    clSerialNull n;
    unsigned char b[2] = {};
    EXPECT_TRUE(n.open());
    EXPECT_TRUE(n.close());
    EXPECT_EQ(n.send(b, 2), 0);
    EXPECT_EQ(n.receive(b, 2), 0);
}

// The board's UART block: made where the line has it, skipped where the line
// says the request is unknown, and a real failure still fails.
int g_calls = 0;
unsigned char g_block[4];
int boardDriver(int, unsigned long request, void* arg) {
    ++g_calls;
    auto* b = static_cast<unsigned char*>(arg);
    if (request == nsSerialLine::kTIOCGEXAR) {
        b[0] = 8;
        b[1] = 3;
        b[2] = 0;
        b[3] = 0;
    } else {
        std::copy(b, b + 4, g_block);
    }
    return 0;
}
int failingGet(int, unsigned long request, void*) {
    errno = EIO;
    return request == nsSerialLine::kTIOCGEXAR ? -1 : 0;
}
int failingSet(int, unsigned long request, void*) {
    errno = EIO;
    return request == nsSerialLine::kTIOCSEXAR ? -1 : 0;
}

TEST_F(SerialPort, BoardUartBlock) {
    g_calls = 0;
    nsSerialLine::setIoctlHook(boardDriver);
    clSerialZub port(param(0, 0));
    ASSERT_TRUE(port.open());
    EXPECT_EQ(g_calls, 2);
    EXPECT_EQ(g_block[0], 8);
    EXPECT_EQ(g_block[1], 3);
    EXPECT_EQ(g_block[2], 1);
    EXPECT_EQ(g_block[3], 2);

    nsSerialLine::setIoctlHook(failingGet);
    clSerialZub get(param(0, 0));
    EXPECT_FALSE(get.open());
    EXPECT_EQ(get.descriptor(), -1);
    char log[512] = {};
    EXPECT_EQ(zubJvioInit("", log, sizeof log), -4);
    EXPECT_NE(std::string(log).find(" ioctl get err -1, errno 5\n"), std::string::npos) << log;
    zubJvioEnd();

    nsSerialLine::setIoctlHook(failingSet);
    clSerialZub set(param(0, 0));
    EXPECT_FALSE(set.open());
    log[0] = 0;
    EXPECT_EQ(zubJvioInit("", log, sizeof log), -5);
    zubJvioEnd();

    // Told that the line is the board's own, a line without the block fails.
    nsSerialLine::setIoctlHook(nullptr);
    setenv("ARCADE_TTY_EXAR", "on", 1);
    EXPECT_FALSE(clSerialZub(param(0, 0)).open());
    setenv("ARCADE_TTY_EXAR", "off", 1);
    g_calls = 0;
    nsSerialLine::setIoctlHook(boardDriver);
    EXPECT_TRUE(clSerialZub(param(0, 0)).open());
    EXPECT_EQ(g_calls, 0);
}

TEST_F(SerialPort, DriverInitOptionsAndMissingDevice) {
    char log[1024] = {};
    ASSERT_EQ(zubJvioInit("12345678R", log, sizeof log), 1);
    EXPECT_EQ(zubjvio_info.recon_enable, 0u);
    zubJvioEnd();
    ASSERT_EQ(zubJvioInit("xxR", log, sizeof log), 1);
    EXPECT_EQ(zubjvio_info.recon_enable, kZubJvioReconMarker);
    EXPECT_EQ(cfgetospeed(&zubjvio_info.term), static_cast<speed_t>(B115200));
    zubJvioEnd();
    setenv("ARCADE_TTY_JVS", "/nonexistent/tty", 1);
    log[0] = 0;
    EXPECT_EQ(zubJvioInit("R", log, sizeof log), -1);
    EXPECT_NE(std::string(log).find(" open err -1, errno 2\n"), std::string::npos) << log;
    zubJvioEnd();
}

} // namespace
