#pragma once
// A pseudo-terminal whose master end the test drives byte by byte: the
// program opens the slave path as its serial line.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

class RawPty {
public:
    RawPty() {
        char name[256] = {};
        termios raw{};
        cfmakeraw(&raw);
        if (openpty(&master, &slave, name, &raw, nullptr) == 0) {
            fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
            path = name;
        }
    }
    ~RawPty() {
        close(master);
        close(slave);
    }
    RawPty(const RawPty&) = delete;
    RawPty& operator=(const RawPty&) = delete;

    void write(const std::vector<std::uint8_t>& b) const {
        std::size_t done = 0;
        while (done < b.size()) {
            const ssize_t w = ::write(master, b.data() + done, b.size() - done);
            if (w > 0)
                done += static_cast<std::size_t>(w);
        }
    }

    // Every byte that arrives within `ms` milliseconds of the previous one.
    std::vector<std::uint8_t> readAll(int firstMs = 1000, int gapMs = 50) const {
        std::vector<std::uint8_t> out;
        int wait = firstMs;
        for (;;) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, wait) <= 0)
                return out;
            std::uint8_t buf[1024];
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0)
                return out;
            out.insert(out.end(), buf, buf + n);
            wait = gapMs;
        }
    }

    // Reads until `n` bytes have come (or a second passes).
    std::vector<std::uint8_t> readN(std::size_t n) const {
        std::vector<std::uint8_t> out;
        while (out.size() < n) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 1000) <= 0)
                break;
            std::uint8_t buf[1024];
            const ssize_t r = ::read(master, buf, n - out.size() < sizeof buf ? n - out.size() : sizeof buf);
            if (r <= 0)
                break;
            out.insert(out.end(), buf, buf + r);
        }
        return out;
    }

    int master = -1;
    int slave = -1;
    std::string path;
};

// A JVS frame as it goes on the wire: sync, then node, length, data and sum
// escaped (E0 and D0 as D0 and the byte less one).
inline std::vector<std::uint8_t> jvsWire(std::uint8_t node, const std::vector<std::uint8_t>& data,
                                         int sumDelta = 0) {
    std::vector<std::uint8_t> logical{node, static_cast<std::uint8_t>(data.size() + 1)};
    logical.insert(logical.end(), data.begin(), data.end());
    unsigned sum = 0;
    for (auto b : logical)
        sum += b;
    logical.push_back(static_cast<std::uint8_t>(sum + static_cast<unsigned>(sumDelta)));
    std::vector<std::uint8_t> wire{0xE0};
    for (auto b : logical) {
        if (b == 0xE0 || b == 0xD0) {
            wire.push_back(0xD0);
            wire.push_back(static_cast<std::uint8_t>(b - 1));
        } else {
            wire.push_back(b);
        }
    }
    return wire;
}

// Undoes the escaping of one wire frame (sync to sum).
inline std::vector<std::uint8_t> jvsUnescape(const std::vector<std::uint8_t>& wire) {
    std::vector<std::uint8_t> out;
    bool mark = false;
    for (std::size_t i = 0; i < wire.size(); ++i) {
        const std::uint8_t b = wire[i];
        if (i > 0 && b == 0xD0) {
            mark = true;
            continue;
        }
        out.push_back(mark ? static_cast<std::uint8_t>(b + 1) : b);
        mark = false;
    }
    return out;
}
