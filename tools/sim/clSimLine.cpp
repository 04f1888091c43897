#include "tools/sim/clSimLine.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

clSimLine::clSimLine() {
    char name[256] = {};
    termios raw{};
    cfmakeraw(&raw);
    if (openpty(&m_master, &m_slave, name, &raw, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    fcntl(m_master, F_SETFD, FD_CLOEXEC);
    fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    m_path = name;
    m_stopFd = eventfd(0, EFD_CLOEXEC);
}

clSimLine::~clSimLine() {
    stop();
    close(m_master);
    close(m_slave);
    close(m_stopFd);
}

void clSimLine::start() {
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
}

void clSimLine::stop() {
    if (!m_thread.joinable())
        return;
    const std::uint64_t one = 1;
    if (write(m_stopFd, &one, sizeof one) < 0) {
    }
    m_thread.join();
}

bool clSimLine::waitFor(const std::function<bool()>& pred, int timeoutMs) {
    std::unique_lock<std::mutex> lk(m_mutex);
    return m_cv.wait_for(lk, std::chrono::milliseconds(timeoutMs), pred);
}

void clSimLine::writeAll(const std::uint8_t* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = write(m_master, p, n);
        if (w < 0) {
            if (errno == EAGAIN || errno == EINTR) {
                pollfd f{m_master, POLLOUT, 0};
                poll(&f, 1, 10);
                continue;
            }
            return;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

void clSimLine::reply(const std::vector<std::uint8_t>& bytes) {
    if (m_silent)
        return;
    for (int i = 0; i < m_noise; ++i) {
        const std::uint8_t junk = static_cast<std::uint8_t>(0x55 + i);
        writeAll(&junk, 1);
    }
    if (m_split && bytes.size() > 1) {
        const std::size_t half = bytes.size() / 2;
        writeAll(bytes.data(), half);
        timespec t{0, 1000000L};
        nanosleep(&t, nullptr);
        writeAll(bytes.data() + half, bytes.size() - half);
    } else {
        writeAll(bytes.data(), bytes.size());
    }
}

void clSimLine::run() {
    std::uint8_t buf[1024];
    for (;;) {
        pollfd fds[2] = {{m_master, POLLIN, 0}, {m_stopFd, POLLIN, 0}};
        const int r = poll(fds, 2, 1);
        if (r < 0 && errno != EINTR)
            break;
        if (fds[1].revents)
            break;
        if (fds[0].revents & POLLIN) {
            const ssize_t n = read(m_master, buf, sizeof buf);
            if (n > 0)
                onBytes(buf, static_cast<std::size_t>(n));
        }
        onIdle();
    }
}
