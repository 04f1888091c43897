#pragma once

namespace Zuz::Core {

// Registers the pool classes with the class registry, in the engine core's order.
void kvMemoryPoolArkRegister();

// Names of the option flags (bit order) and of the two levels, shared by the
// meta enums and the statistics printouts.
extern const char* const kvPoolOptionFlagNames[14];
extern const char* const kvMessageLevelNames[4];
extern const char* const kvHeapIntegrityCheckLevelNames[4];

} // namespace Zuz::Core
