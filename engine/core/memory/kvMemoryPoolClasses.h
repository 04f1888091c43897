#pragma once

namespace Zuz::Core {

// Registers the pool classes with the class registry, in the engine core's order.
void kvMemoryPoolArkRegister();

} // namespace Zuz::Core
