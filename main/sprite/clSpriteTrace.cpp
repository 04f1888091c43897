#include "main/sprite/clSpriteTrace.h"

#include <cstdarg>
#include <cstdio>

namespace {
nsSpriteTrace::clSink* gSink = nullptr;
}

void nsSpriteTrace::install(clSink* sink) {
    gSink = sink;
}

bool nsSpriteTrace::active() {
    return gSink != nullptr;
}

void nsSpriteTrace::record(const char* format, ...) {
    if (!gSink)
        return;
    char buffer[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n >= 0)
        gSink->line(buffer);
}
