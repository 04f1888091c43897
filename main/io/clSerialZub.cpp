#include "main/io/clSerialZub.h"

#include "main/io/nsSerialLine.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

clSerialZub::clSerialZub(const clSerialParam& p) : fd(-1), param(p) {}

clSerialZub::~clSerialZub() {
    if (fd >= 0)
        ::close(fd);
}

bool clSerialZub::open() {
    if (fd >= 0)
        return true;
    if (static_cast<unsigned>(param.port) > 3u)
        return false;
    const std::string path = nsSerialLine::devicePath(param.port);
    fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        fd = -1;
        return false;
    }
    termios t{};
    if (tcgetattr(fd, &t) != 0) {
        close();
        return false;
    }
    speed_t speed;
    switch (param.baudCode) {
    case 0:
        speed = B9600;
        break;
    case 1:
        speed = B19200;
        break;
    case 2:
        speed = B38400;
        break;
    default:
        close();
        return false;
    }
    t.c_iflag = param.parity != 0 ? INPCK : 0;
    t.c_oflag = 0;
    t.c_lflag = 0;
    t.c_cflag = speed | CS8 | CREAD | HUPCL | CLOCAL;
    if (param.parity == 1)
        t.c_cflag |= PARENB | PARODD;
    else if (param.parity != 0)
        t.c_cflag |= PARENB;
    if (param.rtsCts)
        t.c_cflag |= CRTSCTS;
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);

    nsSerialLine::stExar exar;
    if (nsSerialLine::exarRequest(fd, nsSerialLine::kTIOCGEXAR, exar) < 0) {
        close();
        return false;
    }
    exar.rs485_enable = 1;
    exar.rs485_delay = 2;
    if (nsSerialLine::exarRequest(fd, nsSerialLine::kTIOCSEXAR, exar) < 0) {
        close();
        return false;
    }
    if (tcsetattr(fd, TCSAFLUSH, &t) != 0) {
        close();
        return false;
    }
    return true;
}

bool clSerialZub::close() {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    return true;
}

int clSerialZub::send(unsigned char* data, int len) {
    if (fd < 0)
        return -1;
    if (len <= 0)
        return 0;
    const ssize_t n = ::write(fd, data, static_cast<size_t>(len));
    if (n < 0)
        return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
    return static_cast<int>(n);
}

int clSerialZub::receive(unsigned char* buf, int size) {
    if (fd < 0)
        return -1;
    if (size <= 0)
        return 0;
    const ssize_t n = ::read(fd, buf, static_cast<size_t>(size));
    if (n < 0)
        return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
    return static_cast<int>(n);
}
