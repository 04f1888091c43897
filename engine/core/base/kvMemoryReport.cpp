#include "engine/core/base/kvMemoryReport.h"

#include "engine/core/base/kvReportHook.h"
#include "engine/core/base/kvStopDeferral.h"

#include <cstdio>
#include <string>
#include <vector>

namespace Zuz::Core {
namespace {

// By default messages go to the engine's report service and text to its standard output, both
// reached through the report hook.
int defaultReport(int level, const char* text, void*) {
    const int type = level <= kMemoryReportError     ? kReportHookError
                     : level == kMemoryReportWarning ? kReportHookWarning
                                                     : kReportHookNotice;
    return kvHookReport(type, "%s", text);
}

void defaultOutput(const char* text, void*) {
    kvHookOutput("%s", text);
    kvHookFlush();
}

std::atomic<kvMemoryReportHandler> gReportHandler{defaultReport};
std::atomic<void*> gReportData{nullptr};
std::atomic<kvMemoryOutputHandler> gOutputHandler{defaultOutput};
std::atomic<void*> gOutputData{nullptr};

std::string formatV(const char* format, va_list args) {
    char small[512];
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0)
        return std::string();
    if (static_cast<size_t>(n) < sizeof small)
        return std::string(small, static_cast<size_t>(n));
    std::vector<char> big(static_cast<size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), format, args);
    return std::string(big.data(), static_cast<size_t>(n));
}

} // namespace

void kvSetMemoryReportHandler(kvMemoryReportHandler handler, void* data) {
    gReportData = data;
    gReportHandler = handler ? handler : defaultReport;
}

kvMemoryReportHandler kvGetMemoryReportHandler() {
    return gReportHandler;
}

int kvMemoryReportV(kvMemoryMessage& message, int level, const char* format, va_list args) {
    return message([&] {
        const std::string text = formatV(format, args);
        // Pools report while they hold their lock; a thread stopped inside the report's output
        // would leave the pool locked for good.
        kvStopDeferral holdStops;
        return gReportHandler.load()(level, text.c_str(), gReportData.load());
    });
}

int kvMemoryReport(kvMemoryMessage& message, int level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int answer = kvMemoryReportV(message, level, format, args);
    va_end(args);
    return answer;
}

void kvSetMemoryOutputHandler(kvMemoryOutputHandler handler, void* data) {
    gOutputData = data;
    gOutputHandler = handler ? handler : defaultOutput;
}

void kvMemoryOutput(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = formatV(format, args);
    va_end(args);
    kvStopDeferral holdStops;
    gOutputHandler.load()(text.c_str(), gOutputData.load());
}

} // namespace Zuz::Core
