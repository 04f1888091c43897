#include "engine/core/io/kvMemorySettingsRegistry.h"

#include "engine/core/io/kvRegistry.h"

namespace Zuz::Core {

const kvMemorySettingsHooks& kvRegistryMemorySettingsHooks() {
    static const kvMemorySettingsHooks table{
        &kvRegistry::getMainRegistry,
        kvRegistry::kCore,
        [](kvRegistry* r, const char* name) { return r->findSection(name, false); },
        [](kvRegistry* r, int section) { return r->getKeyCount(section); },
        [](kvRegistry* r, int section, unsigned index, std::string& name) {
            return r->getKeyName(section, index, name);
        },
        [](kvRegistry* r, int section, const char* key, int& value, int fallback) {
            return r->getValue(section, key, value, fallback, false);
        },
        [](kvRegistry* r, int section, const char* key, bool& value, bool fallback) {
            return r->getValue(section, key, value, fallback, false);
        },
        [](kvRegistry* r, int section, const char* key, std::string& value, const char* fallback) {
            return r->getValue(section, key, value, fallback, false);
        },
    };
    return table;
}

} // namespace Zuz::Core
