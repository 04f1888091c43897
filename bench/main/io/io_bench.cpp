// One JVS tick round trip (tick frame out, reply parsed) through a
// pseudo-terminal to the simulated board, against a one-byte echo through a
// pseudo-terminal as the baseline of the line itself.
#include "main/io/zubjvio.h"
#include "tools/sim/clSimJvsBoard.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace {

void BM_PtyEchoBaseline(benchmark::State& state) {
    int master = -1, slave = -1;
    termios raw{};
    cfmakeraw(&raw);
    if (openpty(&master, &slave, nullptr, &raw, nullptr) != 0) {
        state.SkipWithError("openpty");
        return;
    }
    std::atomic<bool> stop{false};
    std::thread echo([&] {
        unsigned char b[64];
        while (!stop) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 10) > 0) {
                const ssize_t n = read(master, b, sizeof b);
                if (n > 0 && write(master, b, static_cast<size_t>(n)) < 0)
                    break;
            }
        }
    });
    unsigned char c = 0x55;
    for (auto _ : state) {
        if (write(slave, &c, 1) != 1)
            break;
        pollfd p{slave, POLLIN, 0};
        poll(&p, 1, 1000);
        if (read(slave, &c, 1) != 1)
            break;
    }
    stop = true;
    echo.join();
    close(master);
    close(slave);
}
BENCHMARK(BM_PtyEchoBaseline)->Unit(benchmark::kMicrosecond);

void BM_JvsTickRoundTrip(benchmark::State& state) {
    clSimJvsBoard board;
    board.start();
    setenv("ARCADE_TTY_JVS", board.path().c_str(), 1);
    char log[1024];
    if (zubJvioInit("", log, sizeof log) != 1) {
        state.SkipWithError("init");
        return;
    }
    int r = 1;
    for (int i = 0; i < 200 && r != 0; ++i)
        r = zubJvioConnection(log, sizeof log);
    zubJvioSetFuncIo(1, "P", 2);
    zubJvioSetFuncIo(1, "B", 24);
    zubJvioSetFuncIo(1, "C", 2);
    zubJvioSetFuncIo(1, "A", 8);
    zubJvioSetFuncIo(1, "G", 6);
    zubJvioSetFuncIo(1, "O", 4);
    zubJvioSetFuncIo(1, "W", 16);
    int failures = 0;
    for (auto _ : state) {
        zubJvioTxVsync(1);
        if (zubJvioAckTxVsync() != 1)
            ++failures;
    }
    state.counters["failures"] = failures;
    zubJvioEnd();
    board.stop();
}
BENCHMARK(BM_JvsTickRoundTrip)->Unit(benchmark::kMicrosecond);

} // namespace
