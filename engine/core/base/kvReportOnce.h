#pragma once

// A report that each call site gives until told to stop. Every site that may report again and again
// (a warning per file read, a notice per pool closed) holds one of these, usually as a function-local
// static, so that the site goes quiet on its own while the rest keep talking. The switch is atomic:
// loading threads and the main thread may pass the same site at once.

#include <atomic>

namespace Zuz::Core {

class kvReportOnce {
public:
    // The answer of a report handler that asks not to be told this again.
    static constexpr int kNotAgain = 2;

    // Gives the report unless the site is quiet; the handler's answer kNotAgain makes it quiet.
    // Answers the handler's answer, or 0 when nothing was reported.
    template <class Report> int operator()(Report&& report) {
        if (quiet())
            return 0;
        const int answer = report();
        if (answer == kNotAgain)
            silence();
        return answer;
    }

    // True for the first caller only, however many threads ask at once: for a hint given once a run.
    bool first() { return !_quiet.exchange(true, std::memory_order_relaxed); }

    bool quiet() const { return _quiet.load(std::memory_order_relaxed); }
    void silence() { _quiet.store(true, std::memory_order_relaxed); }
    void reset() { _quiet.store(false, std::memory_order_relaxed); }

private:
    std::atomic<bool> _quiet{false};
};

} // namespace Zuz::Core
