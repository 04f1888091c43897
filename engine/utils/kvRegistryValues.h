#pragma once

#include "engine/core/io/kvRegistry.h"
#include "engine/math/kvMatrix44f.h"
#include "engine/math/kvVec2f.h"

#include <string>
#include <vector>

namespace Zuz::Utils {

// Registry values with defaults. A missing key answers false and leaves the value as it was (the
// plain types take the default, as the registry's own reads do); writeBack stores the default's text.
bool kvGetRegistryValue(Core::kvRegistry* registry, int section, const char* key, int& value,
                        int defaultValue, bool writeBack);
bool kvGetRegistryValue(Core::kvRegistry* registry, int section, const char* key, float& value,
                        float defaultValue, bool writeBack);
bool kvGetRegistryValue(Core::kvRegistry* registry, int section, const char* key, bool& value,
                        bool defaultValue, bool writeBack);
bool kvGetRegistryValue(Core::kvRegistry* registry, int section, const char* key, std::string& value,
                        const char* defaultValue, bool writeBack);
bool kvGetRegistryValue(Core::kvRegistry* registry, int section, const char* key,
                        std::vector<std::string>* list, bool writeBack);
bool kvGetRegistryValue(Core::kvRegistry* registry, int section, const char* key, Math::kvVec2f& value,
                        const Math::kvVec2f& defaultValue, bool writeBack);
bool kvGetRegistryValue(Core::kvRegistry* registry, int section, const char* key, Math::kvVec3f& value,
                        const Math::kvVec3f& defaultValue, bool writeBack);
bool kvGetRegistryValue(Core::kvRegistry* registry, int section, const char* key, Math::kvVec4f& value,
                        const Math::kvVec4f& defaultValue, bool writeBack);
bool kvGetRegistryValue(Core::kvRegistry* registry, int section, const char* key, Math::kvMatrix44f& value,
                        const Math::kvMatrix44f& defaultValue, bool writeBack);

bool kvSetRegistryValue(Core::kvRegistry* registry, int section, const char* key, int value);
bool kvSetRegistryValue(Core::kvRegistry* registry, int section, const char* key, float value);
bool kvSetRegistryValue(Core::kvRegistry* registry, int section, const char* key, const char* value);
bool kvSetRegistryValue(Core::kvRegistry* registry, int section, const char* key, bool value);
bool kvSetRegistryValue(Core::kvRegistry* registry, int section, const char* key, const Math::kvVec2f& value);
bool kvSetRegistryValue(Core::kvRegistry* registry, int section, const char* key, const Math::kvVec3f& value);
bool kvSetRegistryValue(Core::kvRegistry* registry, int section, const char* key, const Math::kvVec4f& value);
bool kvSetRegistryValue(Core::kvRegistry* registry, int section, const char* key,
                        const Math::kvMatrix44f& value);

template <class Meta>
bool kvGetRegistryEnumValue(Core::kvRegistry* registry, int section, const char* key, Meta* meta, int& value,
                            int defaultValue, bool writeBack) {
    return registry && registry->getEnumValue(section, key, meta, value, defaultValue, writeBack);
}
template <class Meta>
bool kvGetRegistryFlagsValue(Core::kvRegistry* registry, int section, const char* key, Meta* meta,
                             unsigned int& value, unsigned int defaultValue, bool writeBack) {
    return registry && registry->getFlagsValue(section, key, meta, value, defaultValue, writeBack);
}
template <class Meta>
bool kvSetRegistryEnumValue(Core::kvRegistry* registry, int section, const char* key, Meta* meta, int value) {
    return registry && registry->setEnumValue(section, key, meta, value);
}
template <class Meta>
bool kvSetRegistryFlagsValue(Core::kvRegistry* registry, int section, const char* key, Meta* meta,
                             unsigned int value) {
    return registry && registry->setEnumValue(section, key, meta, static_cast<int>(value));
}

} // namespace Zuz::Utils
