#pragma once
// A record of what the 2D layer was given to draw, one line per sprite,
// animation and text, for the screen driver's per-frame dump. Nothing is
// recorded unless a sink is installed.
#include <string>

namespace nsSpriteTrace {

class clSink {
public:
    virtual ~clSink() = default;
    virtual void line(const std::string& text) = 0;
};

// Installs the sink (null: none); the caller keeps it alive.
void install(clSink* sink);
bool active();
// printf-style; does nothing without a sink.
void record(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace nsSpriteTrace
