#include "engine/core/base/kvReportHook.h"

#include <atomic>
#include <cstdio>

namespace Zuz::Core {
namespace {

const char* levelName(int level) {
    switch (level) {
    case kReportHookError:
        return "ERROR";
    case kReportHookWarning:
        return "WARNING";
    case kReportHookNotice:
        return "NOTICE";
    default:
        return level < kReportHookError ? "INTERNAL ERROR" : "INFO";
    }
}

int standardReport(int level, const char* format, va_list args) {
    char text[1024];
    if (std::vsnprintf(text, sizeof text, format, args) < 0)
        text[0] = '\0';
    std::fprintf(stderr, "%s: %s\n", levelName(level), text);
    std::fflush(stderr);
    return 0;
}

void standardOutput(const char* format, va_list args) {
    std::vfprintf(stdout, format, args);
}

void standardFlush() {
    std::fflush(stdout);
}

// Constant-initialised, so reports from other static constructors find the standard streams.
std::atomic<int (*)(int, const char*, va_list)> gReport{standardReport};
std::atomic<void (*)(const char*, va_list)> gOutput{standardOutput};
std::atomic<void (*)()> gFlush{standardFlush};

} // namespace

void kvSetReportHooks(const kvReportHooks& hooks) {
    gReport = hooks.report ? hooks.report : standardReport;
    gOutput = hooks.output ? hooks.output : standardOutput;
    gFlush = hooks.flush ? hooks.flush : standardFlush;
}

int kvHookReportV(int level, const char* format, va_list args) {
    return gReport.load()(level, format, args);
}

int kvHookReport(int level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int answer = kvHookReportV(level, format, args);
    va_end(args);
    return answer;
}

void kvHookOutputV(const char* format, va_list args) {
    gOutput.load()(format, args);
}

void kvHookOutput(const char* format, ...) {
    va_list args;
    va_start(args, format);
    kvHookOutputV(format, args);
    va_end(args);
}

void kvHookFlush() {
    gFlush.load()();
}

} // namespace Zuz::Core
