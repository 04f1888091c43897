#pragma once

#include "engine/core/base/kvMemoryTypes.h"

namespace Zuz::Core {

// A new, inactive pool of the named class (reference count 1); an empty or unknown name gives
// an arena pool.
kvMemoryPool* kvCreateMemoryPoolOfClass(const char* className);

// A new alias pool aimed at a fixed target, or following a handle when target is null.
kvMemoryPool* kvCreateAliasMemoryPool(kvMemoryPool* target, int handle);

} // namespace Zuz::Core
