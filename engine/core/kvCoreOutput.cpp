#include "engine/core/kvCoreOutput.h"

#include <cstdarg>

#include "engine/core/kvOutput.h"
#include "engine/core/kvReportHandler.h"

namespace Zuz::Core {

void kvCoreOut(const char* format, ...) {
    va_list args;
    va_start(args, format);
    kvOutput::toStandardOutVaList(format, args);
    va_end(args);
}

void kvCoreFlush() {
    kvOutput::flushStandardOut();
}

int kvCoreReportError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int answer = kvReportHandler::reportVaList(kvReportHandler::kError, format, args);
    va_end(args);
    return answer;
}

} // namespace Zuz::Core
