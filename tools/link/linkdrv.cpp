// linkdrv: runs one cabinet's link without the game, at a fixed 60 Hz tick,
// and prints its state once a second and whenever it changes:
//
//   state frame=<n> id=<id> master=<m> connect=<count> flags=0x<mask> found=<n> run=<0|1>
//
//   linkdrv --group G --id I [--total N] [--frames N] [--sync-time]
//   linkdrv --print-address --group G --id I
//
// --sync-time: the master sends its date every two seconds and every cabinet
// applies a date it receives (through the system actions: recorded unless
// ARCADE_SYSTEM_ACTIONS=real). --frames: stop after that many frames (0:
// run until SIGINT or SIGTERM). --print-address prints the address the
// cabinet takes on its link network ("a.b.c.d/24") and exits.
#include "main/link/clNet.h"
#include "main/util/system/clSystemActions.h"
#include "main/util/text/clDateTime.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

volatile std::sig_atomic_t g_stop = 0;

void onSignal(int) {
    g_stop = 1;
}

int usage() {
    std::fprintf(stderr, "usage: linkdrv --group G --id I [--total N] [--frames N] [--sync-time]\n"
                         "       linkdrv --print-address --group G --id I\n");
    return 2;
}

bool number(const char* text, long low, long high, long& value) {
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value >= low && value <= high;
}

struct stState {
    int master = -1;
    int connect = -1;
    int flags = -1;
    int found = -1;
    bool run = false;
    bool operator==(const stState&) const = default;
};

} // namespace

int main(int argc, char** argv) {
    long group = -1, id = -1, total = 1, frames = 0;
    bool printAddress = false;
    bool syncTime = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--group" && hasValue && number(argv[i + 1], 0, 255, group))
            ++i;
        else if (arg == "--id" && hasValue && number(argv[i + 1], 0, 3, id))
            ++i;
        else if (arg == "--total" && hasValue && number(argv[i + 1], 1, 4, total))
            ++i;
        else if (arg == "--frames" && hasValue && number(argv[i + 1], 0, 1L << 30, frames))
            ++i;
        else if (arg == "--print-address")
            printAddress = true;
        else if (arg == "--sync-time")
            syncTime = true;
        else
            return usage();
    }
    if (group < 0 || id < 0)
        return usage();
    if (printAddress) {
        const std::uint32_t a = clNet::cabinetAddress(static_cast<int>(group), static_cast<int>(id));
        std::printf("%u.%u.%u.%u/24\n", a >> 24, (a >> 16) & 0xFF, (a >> 8) & 0xFF, a & 0xFF);
        return 0;
    }

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGPIPE, SIG_IGN);
    // Recorded unless ARCADE_SYSTEM_ACTIONS=real: a driver never changes the
    // machine by default.
    clSystemActions::select(true);

    clNet net;
    net.setGroup(static_cast<int>(group));
    net.setPcbId(static_cast<int>(id));
    net.setTotalMachine(static_cast<int>(total));
    net.setInterfaceAddress();
    net.start();

    constexpr long kFrameNanoseconds = 1000000000L / 60;
    timespec next{};
    ::clock_gettime(CLOCK_MONOTONIC, &next);
    stState printed;
    for (long frame = 1; !g_stop && (frames == 0 || frame <= frames); ++frame) {
        net.update();
        if (syncTime) {
            if (frame % 120 == 0 && net.getMaster() == net.getPcbId() && net.getConnectCount() > 1)
                net.sendSyncTime(clDateTime());
            if (net.hasSyncTime()) {
                net.setSyncTime();
                std::printf("synctime frame=%ld\n", frame);
            }
        }
        stState state;
        state.master = net.getMaster();
        state.connect = net.getConnectCount();
        state.flags = net.getConnectFlag();
        state.found = net.getFoundCount();
        state.run = net.isRun();
        if (!(state == printed) || frame % 60 == 0) {
            std::printf("state frame=%ld id=%d master=%d connect=%d flags=0x%x found=%d run=%d\n", frame,
                        net.getPcbId(), state.master, state.connect, state.flags, state.found,
                        state.run ? 1 : 0);
            std::fflush(stdout);
            printed = state;
        }
        next.tv_nsec += kFrameNanoseconds;
        if (next.tv_nsec >= 1000000000L) {
            next.tv_nsec -= 1000000000L;
            ++next.tv_sec;
        }
        ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    }
    net.stop();
    std::printf("stopped\n");
    return 0;
}
