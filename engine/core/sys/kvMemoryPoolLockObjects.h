#pragma once

// The engine objects that stand for the pools' locks are semaphores of the thread layer: this table
// makes and drops them for the pool base (installed by the engine core at start).

#include "engine/core/object/kvMemoryPool.h"

namespace Zuz::Core {

const kvPoolLockObjectHooks& kvSemaphorePoolLockObjectHooks();

} // namespace Zuz::Core
