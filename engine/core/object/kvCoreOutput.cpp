#include "engine/core/object/kvCoreOutput.h"

#include <cstdarg>

#include "engine/core/base/kvReportHook.h"

namespace Zuz::Core {

void kvCoreOut(const char* format, ...) {
    va_list args;
    va_start(args, format);
    kvHookOutputV(format, args);
    va_end(args);
}

void kvCoreFlush() {
    kvHookFlush();
}

int kvCoreReportError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int answer = kvHookReportV(kReportHookError, format, args);
    va_end(args);
    return answer;
}

} // namespace Zuz::Core
