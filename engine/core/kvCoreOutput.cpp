#include "engine/core/kvCoreOutput.h"

#include <cstdarg>
#include <cstdio>

namespace Zuz::Core {

void kvCoreOut(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stdout, format, args);
  va_end(args);
}

void kvCoreFlush() { std::fflush(stdout); }

int kvCoreReportError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fflush(stderr);
  return 0;
}

}  // namespace Zuz::Core
