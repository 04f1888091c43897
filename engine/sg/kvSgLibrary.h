#pragma once

namespace Zuz {

// Registers every scene-graph class.
void libKVSg_arkRegister();

} // namespace Zuz
