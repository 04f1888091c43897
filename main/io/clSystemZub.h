#pragma once
// Owner of the JVS link: brings the I/O board up, then serves it on the JVS
// thread every 20 ms. The game's frame takes each finished tick without
// waiting and copies the board data into the public records.
//
// The thread keeps its own 20 ms timer (a monotonic timer descriptor) and is
// stopped through an event descriptor, so the process-wide alarm signal stays
// free for the rest of the program.
#include <semaphore.h>

#include <atomic>
#include <cstdint>
#include <string>

class clSystemZub {
public:
    enum emReportID {
        REPORT_MASTER = 0,
        REPORT_NODE1_V,
        REPORT_NODE1_F,
        REPORT_NODE1_P,
        REPORT_NODE1_ID,
        REPORT_MONITOR_MASTER0,
        REPORT_MONITOR_MASTER1,
        REPORT_MONITOR_NODE0,
        REPORT_MONITOR_NODE1,
        REPORT_MONITOR_NODE2,
        REPORT_MAX
    };

    clSystemZub() = delete;

    static bool init(bool enable);
    static bool initSystemZub();
    static bool final();
    static bool finalSystemZub();
    static bool execSystemZubStep1();
    static bool execSystemZubStep2(bool);
    static bool execSystemZub();
    static bool exec();
    static bool isError();
    static std::string getPCBReport(emReportID id);
    static void lock();
    static void unlock();

    // One tick of the JVS thread, given the microseconds since the previous timer expiry.
    static void tickSystemZub(long elapsedUs);

    static inline bool sm_jamma_flag = false;
    static inline bool sm_init_flag = false;
    static std::string sm_report[REPORT_MAX];
    static sem_t sm_tick_sem;
    static inline std::atomic<bool> sm_error{false};
    static inline std::atomic<std::int32_t> sm_error_ct{0};
    static inline std::atomic<std::uint32_t> sm_tick_ct{1};

private:
    static void* thread_main(void*);
    static void runCopy();
};
