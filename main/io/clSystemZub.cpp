#include "main/io/clSystemZub.h"

#include "main/io/clKickback.h"
#include "main/io/zubjvio.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>

std::string clSystemZub::sm_report[clSystemZub::REPORT_MAX];
sem_t clSystemZub::sm_tick_sem;

namespace {

std::mutex g_lock;
pthread_t g_thread;
int g_stopFd = -1;
constexpr char kMasterId[] = "Quorvo ltd.;Zub;Ver0.50;JPN";

void sleepMs(long ms) {
    timespec t{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

long long monotonicUs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000LL + t.tv_nsec / 1000;
}

} // namespace

void clSystemZub::lock() {
    g_lock.lock();
}
void clSystemZub::unlock() {
    g_lock.unlock();
}

bool clSystemZub::init(bool enable) {
    if (sm_init_flag)
        return true;
    sm_jamma_flag = enable;
    if (!enable)
        return true;
    sm_error = false;
    sm_error_ct = 0;
    if (!initSystemZub()) {
        sm_jamma_flag = false;
        sm_error = true;
        return false;
    }
    sem_init(&sm_tick_sem, 0, 0);
    sm_tick_ct = 1;
    g_stopFd = eventfd(0, EFD_CLOEXEC);
    if (pthread_create(&g_thread, nullptr, thread_main, nullptr) != 0) {
        close(g_stopFd);
        g_stopFd = -1;
        sem_destroy(&sm_tick_sem);
        zubJvioEnd();
        sm_init_flag = false;
        sm_jamma_flag = false;
        sm_error = true;
        return false;
    }
    return true;
}

bool clSystemZub::initSystemZub() {
    char log[1024] = {};
    if (zubJvioInit("R", log, sizeof log) < 0) {
        zubJvioEnd();
        return false;
    }
    bool up = false;
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    for (int attempt = 0; attempt < 179 && !up; ++attempt) {
        next.tv_nsec += 16666667L;
        if (next.tv_nsec >= 1000000000L) {
            next.tv_nsec -= 1000000000L;
            ++next.tv_sec;
        }
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {
        }
        if (zubJvioConnection(log, sizeof log) == 0)
            up = true;
    }
    if (!up) {
        zubJvioEnd();
        return false;
    }
    sm_init_flag = true;
    zubJvioTxMasterId(0, kMasterId);
    zubJvioTxPl(0, 0x14, 0xFE, kZubJvioPlForce);
    zubJvioSetFuncIo(1, "P", 2);
    zubJvioSetFuncIo(1, "B", 24);
    zubJvioSetFuncIo(1, "C", 2);
    zubJvioSetFuncIo(1, "A", 8);
    zubJvioSetFuncIo(1, "G", 6);
    zubJvioSetFuncIo(1, "O", 4);
    zubJvioSetFuncIo(1, "W", 16);

    char text[1024];
    auto store = [&](emReportID id) {
        sm_report[id] = text;
        std::printf("[%d]\n%s\n", static_cast<int>(id), text);
    };
    zubJvioReport(text, sizeof text, 0, "");
    store(REPORT_MASTER);
    zubJvioReport(text, sizeof text, 1, "V");
    store(REPORT_NODE1_V);
    zubJvioReport(text, sizeof text, 1, "F");
    store(REPORT_NODE1_F);
    zubJvioReport(text, sizeof text, 1, "P");
    store(REPORT_NODE1_P);
    zubJvioGetIoId(1, "A", text);
    store(REPORT_NODE1_ID);
    zubJvioGetIoMonitor(0, 0, text, sizeof text);
    store(REPORT_MONITOR_MASTER0);
    zubJvioGetIoMonitor(0, 1, text, sizeof text);
    store(REPORT_MONITOR_MASTER1);
    zubJvioGetIoMonitor(1, 0, text, sizeof text);
    store(REPORT_MONITOR_NODE0);
    zubJvioGetIoMonitor(1, 1, text, sizeof text);
    store(REPORT_MONITOR_NODE1);
    zubJvioGetIoMonitor(1, 2, text, sizeof text);
    store(REPORT_MONITOR_NODE2);
    std::fflush(stdout);

    zubjvio[1].gout[0] = 0;
    zubjvio[1].adout[1] = 0;
    return true;
}

bool clSystemZub::final() {
    if (sm_jamma_flag && sm_init_flag) {
        const std::uint64_t one = 1;
        if (write(g_stopFd, &one, sizeof one) < 0) {
            // The thread also ends when the descriptor is closed below.
        }
        pthread_join(g_thread, nullptr);
        close(g_stopFd);
        g_stopFd = -1;
        sem_destroy(&sm_tick_sem);
        clKickback::destroy();
        zubJvioEnd();
        sm_init_flag = false;
    }
    return true;
}

bool clSystemZub::finalSystemZub() {
    if (sm_init_flag)
        zubJvioEnd();
    sm_init_flag = false;
    return true;
}

bool clSystemZub::execSystemZubStep1() {
    return true;
}

void clSystemZub::runCopy() {
    if (sm_jamma_flag && sm_init_flag && sem_trywait(&sm_tick_sem) == 0) {
        if (clKickback::getInstance())
            clKickback::getInstance()->exec();
        lock();
        zubJvioService2();
        unlock();
    }
}

bool clSystemZub::execSystemZubStep2(bool) {
    runCopy();
    return true;
}

bool clSystemZub::execSystemZub() {
    runCopy();
    return true;
}

bool clSystemZub::exec() {
    if (!sm_jamma_flag)
        return true;
    if (sm_error)
        return false;
    runCopy();
    return true;
}

bool clSystemZub::isError() {
    return sm_error;
}

std::string clSystemZub::getPCBReport(emReportID id) {
    if (id < 0 || id >= REPORT_MAX)
        return std::string();
    return sm_report[id];
}

void clSystemZub::tickSystemZub(long elapsedUs) {
    if (elapsedUs < 8000)
        return;
    bool failed = false;
    lock();
    if (zubJvioTxVsync(1) < 0) {
        failed = true;
        unlock();
    } else {
        sleepMs(5);
        int r;
        while ((r = zubJvioAckTxVsync()) == 0) {
        }
        if (r < 0) {
            failed = true;
            unlock();
        } else {
            sm_error_ct = 0;
            sm_error = false;
            zubJvioService();
            unlock();
            sem_post(&sm_tick_sem);
        }
    }
    auto fail = [] {
        if (++sm_error_ct > 180)
            sm_error = true;
    };
    if (failed)
        fail();
    const std::uint32_t c = sm_tick_ct++;
    if (c % 500 == 0) {
        lock();
        if (zubJvioTxPl(1, 0x14, 0xFE, kZubJvioPlForce) < 0) {
            unlock();
            fail();
        } else {
            sleepMs(5);
            int r;
            while ((r = zubJvioAckTxPl()) == 0) {
            }
            unlock();
            if (r < 0) {
                fail();
            } else {
                sm_error_ct = 0;
                sm_error = false;
            }
        }
    }
}

void* clSystemZub::thread_main(void*) {
    const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    itimerspec spec{};
    spec.it_value.tv_nsec = 20000000L;
    spec.it_interval.tv_nsec = 20000000L;
    timerfd_settime(timer, 0, &spec, nullptr);
    long long previous = monotonicUs();
    for (;;) {
        pollfd fds[2] = {{timer, POLLIN, 0}, {g_stopFd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0)
            continue; // a failed wait is tried again
        if (fds[1].revents)
            break;
        if (fds[0].revents & POLLIN) {
            std::uint64_t expirations = 0;
            if (read(timer, &expirations, sizeof expirations) != sizeof expirations)
                continue;
            const long long now = monotonicUs();
            const long elapsed = static_cast<long>(now - previous);
            previous = now;
            tickSystemZub(elapsed);
        }
    }
    close(timer);
    return nullptr;
}
