#pragma once

// How the pools read their settings (the CORE keys and the pool description sections of the
// engine's ini file). The pool code asks these hooks and never the settings store itself, so it
// sits below it; the engine core points the hooks at its ini registry when it starts. While no
// hooks are set every read answers "absent" and each setting keeps its default.

#include <string>

namespace Zuz::Core {

class kvRegistry;

struct kvMemorySettingsHooks {
    // The store read when a caller names none (the engine core's main registry).
    kvRegistry* (*mainRegistry)();
    // The section of the CORE keys.
    int coreSection;
    int (*findSection)(kvRegistry* store, const char* name);
    int (*getKeyCount)(kvRegistry* store, int section);
    bool (*getKeyName)(kvRegistry* store, int section, unsigned index, std::string& name);
    // Each read gives the fallback and false when the key is absent.
    bool (*getInt)(kvRegistry* store, int section, const char* key, int& value, int fallback);
    bool (*getBool)(kvRegistry* store, int section, const char* key, bool& value, bool fallback);
    bool (*getText)(kvRegistry* store, int section, const char* key, std::string& value,
                    const char* fallback);
};

// The hooks in use (null while none are set); the table must outlive its use.
const kvMemorySettingsHooks* kvGetMemorySettingsHooks();
void kvSetMemorySettingsHooks(const kvMemorySettingsHooks* hooks);

// The reads the pool code makes, through the hooks.
namespace kvMemorySettings {
kvRegistry* mainRegistry();
int coreSection();
int findSection(kvRegistry* store, const char* name);
int getKeyCount(kvRegistry* store, int section);
bool getKeyName(kvRegistry* store, int section, unsigned index, std::string& name);
bool getValue(kvRegistry* store, int section, const char* key, int& value, int fallback);
bool getValue(kvRegistry* store, int section, const char* key, bool& value, bool fallback);
bool getValue(kvRegistry* store, int section, const char* key, std::string& value, const char* fallback);
} // namespace kvMemorySettings

} // namespace Zuz::Core
