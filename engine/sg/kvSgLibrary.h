#pragma once

namespace Zuz {

// Registers every scene-graph class.
void libKVSg_arkRegister();

namespace Sg {
// Registers the engine classes that scene files need: the core's and the
// scene graph's.
void kvArkRegisterForKVBFiles();
} // namespace Sg

} // namespace Zuz
