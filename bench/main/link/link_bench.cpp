// Frames per second through the LAN transport between two controllers on
// loopback (baseline: the same frames through a plain blocking TCP socket
// pair), and the link object's cost per 60 Hz frame.
//
// The per-frame benchmark runs the link in a private network namespace when
// it can (root), so its multicast never leaves this machine; otherwise it
// measures a link that has not been started.
#include "tests/main/link/LinkTestSupport.h"

#include "main/link/clNet.h"
#include "main/link/clProtocolData.h"
#include "main/link/lan/clLanBasicSessionHandler.h"
#include "main/link/lan/clLanClient.h"
#include "main/link/lan/clLanServer.h"
#include "main/link/lan/clLanSession.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

using namespace nsLinkTest;

namespace {

class clCounter : public clLanBasicSessionHandler {
public:
    void receive(clLanSession&, clLanBuffer&) override { received.fetch_add(1, std::memory_order_relaxed); }
    std::atomic<long> received{0};
};

template <class T> void transport(benchmark::State& state) {
    clCounter counter;
    clLanServer server(8);
    const std::uint16_t port = freePort(false);
    server.setHandler(&counter);
    server.setListenAddress(INADDR_LOOPBACK, port);
    server.start();
    clLanClient client(1);
    client.start();
    clLanSession& session = *client[0];
    session.setConnectAddress(INADDR_LOOPBACK, port);
    // The server listens once its I/O thread runs: connect until it answers.
    if (!waitFor([&] { return session.isRun(); }, std::chrono::seconds(5),
                 [&] {
                     if (session.isStop())
                         session.connect();
                 })) {
        state.SkipWithError("no connection on loopback");
        return;
    }
    const clProtocol<T> message;
    long sent = 0;
    for (auto _ : state) {
        while (!session.write(message))
            std::this_thread::yield(); // the queue is full: let the I/O threads drain it
        ++sent;
    }
    waitFor([&] { return counter.received.load() >= sent; }, std::chrono::seconds(30));
    state.SetItemsProcessed(sent);
    state.SetBytesProcessed(sent * static_cast<long>(message.getLength()));
}

template <std::size_t Size> void plainSocket(benchmark::State& state) {
    clRawListener listener;
    listener.listen(INADDR_LOOPBACK, 0);
    clRawStream out;
    out.connect(INADDR_LOOPBACK, listener.port());
    clRawStream in = listener.accept(std::chrono::seconds(5));
    std::atomic<long> received{0};
    std::atomic<bool> done{false};
    std::thread reader([&] {
        unsigned char buffer[Size];
        while (!done.load()) {
            std::size_t got = 0;
            while (got < Size) {
                const ssize_t n = ::recv(in.fd(), buffer + got, Size - got, 0);
                if (n <= 0)
                    return;
                got += static_cast<std::size_t>(n);
            }
            received.fetch_add(1, std::memory_order_relaxed);
        }
    });
    const tdBytes frameBytes(Size, 0x5A);
    long sent = 0;
    for (auto _ : state) {
        out.send(frameBytes);
        ++sent;
    }
    waitFor([&] { return received.load() >= sent; }, std::chrono::seconds(30));
    done = true;
    out.close();
    reader.join();
    state.SetItemsProcessed(sent);
    state.SetBytesProcessed(sent * static_cast<long>(Size));
}

void BM_TransportJoinRecord(benchmark::State& state) {
    transport<clProtocolGameData>(state);
}
void BM_TransportRacePacket(benchmark::State& state) {
    transport<clProtocolRaceData>(state);
}
void BM_PlainSocket68(benchmark::State& state) {
    plainSocket<68>(state);
}
void BM_PlainSocket1052(benchmark::State& state) {
    plainSocket<1052>(state);
}

BENCHMARK(BM_PlainSocket68)->UseRealTime();
BENCHMARK(BM_TransportJoinRecord)->UseRealTime();
BENCHMARK(BM_PlainSocket1052)->UseRealTime();
BENCHMARK(BM_TransportRacePacket)->UseRealTime();

// One frame of a versus race at this cabinet: the link's step, its race
// packet out and the members' packets latched.
void BM_LinkFrame(benchmark::State& state) {
    static bool isolated = [] {
        std::string why;
        const bool ok = enterPrivateNetwork(why) && addLoopbackNetwork(clNet::cabinetAddress(9, 0), why);
        if (ok)
            ::setenv("ARCADE_NET_IF", "lo", 1);
        else
            std::fprintf(stderr, "the link frame is measured unstarted: %s\n", why.c_str());
        return ok;
    }();
    // One link object for every run: the interface is set up once per process.
    static clNet net;
    static const bool linked = [] {
        net.setGroup(9);
        net.setPcbId(0);
        net.setTotalMachine(1);
        if (!isolated)
            return false;
        net.setInterfaceAddress();
        net.start();
        return waitFor([] { return net.getConnectCount() == 1; }, std::chrono::seconds(10),
                       [] { net.update(); });
    }();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        net.update();
        net.sendRacePacket();
        net.receiveRacePacket();
        benchmark::DoNotOptimize(net.getReceiveRacePacket(0));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double perFrame =
        seconds / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["linked"] = linked ? 1 : 0;
    state.counters["us_per_frame"] = perFrame * 1e6;
    state.counters["percent_of_60Hz_frame"] = perFrame * 60.0 * 100.0;
}
BENCHMARK(BM_LinkFrame)->UseRealTime();

} // namespace
