#pragma once

// Standard output and error reports of the object model, through the report hook of the lowest
// layer (the report service sits above the object model).

namespace Zuz::Core {

void kvCoreOut(const char* format, ...) __attribute__((format(printf, 1, 2)));
void kvCoreFlush();
// Reports an error; answers the report handler's choice (2: not again).
int kvCoreReportError(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace Zuz::Core
