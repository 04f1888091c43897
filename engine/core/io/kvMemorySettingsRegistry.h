#pragma once

// The pools' settings hooks answered by the engine's ini registry.

#include "engine/core/object/kvMemorySettings.h"

namespace Zuz::Core {

const kvMemorySettingsHooks& kvRegistryMemorySettingsHooks();

} // namespace Zuz::Core
