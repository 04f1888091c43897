#include "engine/core/object/kvMemorySettings.h"

#include <atomic>

namespace Zuz::Core {

namespace {
std::atomic<const kvMemorySettingsHooks*> gHooks{nullptr};

const kvMemorySettingsHooks* hooks() {
    return gHooks.load(std::memory_order_acquire);
}
} // namespace

const kvMemorySettingsHooks* kvGetMemorySettingsHooks() {
    return hooks();
}

void kvSetMemorySettingsHooks(const kvMemorySettingsHooks* table) {
    gHooks.store(table, std::memory_order_release);
}

namespace kvMemorySettings {

kvRegistry* mainRegistry() {
    const kvMemorySettingsHooks* h = hooks();
    return h && h->mainRegistry ? h->mainRegistry() : nullptr;
}

int coreSection() {
    const kvMemorySettingsHooks* h = hooks();
    return h ? h->coreSection : -1;
}

int findSection(kvRegistry* store, const char* name) {
    const kvMemorySettingsHooks* h = hooks();
    return h && h->findSection && store && name ? h->findSection(store, name) : -1;
}

int getKeyCount(kvRegistry* store, int section) {
    const kvMemorySettingsHooks* h = hooks();
    return h && h->getKeyCount && store ? h->getKeyCount(store, section) : 0;
}

bool getKeyName(kvRegistry* store, int section, unsigned index, std::string& name) {
    const kvMemorySettingsHooks* h = hooks();
    return h && h->getKeyName && store && h->getKeyName(store, section, index, name);
}

bool getValue(kvRegistry* store, int section, const char* key, int& value, int fallback) {
    const kvMemorySettingsHooks* h = hooks();
    if (h && h->getInt && store)
        return h->getInt(store, section, key, value, fallback);
    value = fallback;
    return false;
}

bool getValue(kvRegistry* store, int section, const char* key, bool& value, bool fallback) {
    const kvMemorySettingsHooks* h = hooks();
    if (h && h->getBool && store)
        return h->getBool(store, section, key, value, fallback);
    value = fallback;
    return false;
}

bool getValue(kvRegistry* store, int section, const char* key, std::string& value, const char* fallback) {
    const kvMemorySettingsHooks* h = hooks();
    if (h && h->getText && store)
        return h->getText(store, section, key, value, fallback);
    value = fallback ? fallback : "";
    return false;
}

} // namespace kvMemorySettings

} // namespace Zuz::Core
