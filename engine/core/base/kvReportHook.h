#pragma once

// The one report hook of the engine core's lowest layer. Code below the report service (the
// allocators, the pools, the object model) reports errors and prints through it; the report
// service and the engine's standard output install themselves here when they are linked in. Until
// they do, reports go to the standard error as "LEVEL: text" and output to the standard output.

#include <cstdarg>

namespace Zuz::Core {

// The report levels the hook passes on, in the report service's numbering.
enum kvReportHookLevel : int {
    kReportHookError = 1,
    kReportHookWarning = 2,
    kReportHookNotice = 5,
};

struct kvReportHooks {
    // Reports one message; answers the handler's choice (2: not again).
    int (*report)(int level, const char* format, va_list args) = nullptr;
    // Writes to the engine's standard output, and flushes it.
    void (*output)(const char* format, va_list args) = nullptr;
    void (*flush)() = nullptr;
};

// Installs the hooks; a null member puts back the standard stream for that service.
void kvSetReportHooks(const kvReportHooks& hooks);

int kvHookReportV(int level, const char* format, va_list args);
int kvHookReport(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void kvHookOutputV(const char* format, va_list args);
void kvHookOutput(const char* format, ...) __attribute__((format(printf, 1, 2)));
void kvHookFlush();

} // namespace Zuz::Core
