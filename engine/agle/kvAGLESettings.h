#pragma once

// The back end's settings: keys of the GFX section of the engine registry.

#include "engine/core/io/kvRegistry.h"

namespace Zuz::Gfx {

// The key's value, or fallback when the key is missing or does not parse;
// with writeBack a missing key is written with fallback.
inline int gfxSetting(const char* key, int fallback, bool writeBack) {
    int value = fallback;
    if (Core::kvRegistry* registry = Core::kvRegistry::getMainRegistry())
        registry->getValue(Core::kvRegistry::kGfx, key, value, fallback, writeBack);
    return value;
}

inline bool gfxSetting(const char* key, bool fallback, bool writeBack) {
    bool value = fallback;
    if (Core::kvRegistry* registry = Core::kvRegistry::getMainRegistry())
        registry->getValue(Core::kvRegistry::kGfx, key, value, fallback, writeBack);
    return value;
}

} // namespace Zuz::Gfx
