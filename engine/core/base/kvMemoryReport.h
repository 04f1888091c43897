#pragma once

// Reporting for the pools. Until the engine's report service is wired in, messages go
// through a replaceable handler; each message text has its own process-wide silencing
// switch that is set when the handler answers 2.

#include <cstdarg>

#include "engine/core/base/kvReportOnce.h"

namespace Zuz::Core {

enum kvMemoryReportLevel : int {
    kMemoryReportError = 1,
    kMemoryReportWarning = 2,
    kMemoryReportNotice = 3,
};

// Receives the formatted text; answers 2 to silence that message for the rest of the run.
using kvMemoryReportHandler = int (*)(int level, const char* text, void* data);

void kvSetMemoryReportHandler(kvMemoryReportHandler handler, void* data);
kvMemoryReportHandler kvGetMemoryReportHandler();

// One silencing switch per message text; define one static per call site.
using kvMemoryMessage = kvReportOnce;

int kvMemoryReport(kvMemoryMessage& message, int level, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int kvMemoryReportV(kvMemoryMessage& message, int level, const char* format, va_list args);

// Standard output of the memory system (statistics, walks, dumps); replaceable for tests.
using kvMemoryOutputHandler = void (*)(const char* text, void* data);
void kvSetMemoryOutputHandler(kvMemoryOutputHandler handler, void* data);
void kvMemoryOutput(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace Zuz::Core
