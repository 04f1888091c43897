// Ini text from outside: every parse must end, stay in bounds and leave a
// registry whose values read back through every getter.
#include "engine/core/ark/kvArkCore.h"
#include "engine/core/io/kvMemoryFile.h"
#include "engine/core/io/kvRegistry.h"
#include "engine/core/io/kvReportHandler.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace Zuz::Core;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    // The engine stays up for the whole run: registries are engine objects.
    static const int started = Zuz::Core::kvRefKelvane(Zuz::Core::kKelvaneVersion);
    (void)started;
    // Skipped lines are told through the report handler; the texts are formatted but not printed.
    kvReportHandler::_Handler = [](int, const char*) { return 0; };
    kvMemoryFile::setMemoryFile("fuzz.ini", data, unsigned(size));
    {
        kvSmartPointer<kvRegistry> held;
        held.adopt(kvRegistry::_instantiate());
        kvSmartPointer<kvMemoryFile> file;
        file.adopt(kvMemoryFile::_instantiate());
        if (!held || !file)
            return 0;
        kvRegistry& registry = *held;
        registry.setRegistryFile(file);
        registry._valueNameCaseSensitive = size % 2 == 0;
        if (registry.load("fuzz.ini", nullptr)) {
            for (int s = 0; s < registry.getSectionCount(); ++s) {
                const int handle = registry.findSection(registry.getSectionName(s + 10), false);
                std::string key;
                for (unsigned k = 0; registry.getKeyName(handle, k, key); ++k) {
                    int i;
                    float f;
                    bool b;
                    std::string text;
                    std::vector<std::string> list;
                    registry.getValue(handle, key.c_str(), i, 0, false);
                    registry.getValue(handle, key.c_str(), f, 0.0f, false);
                    registry.getValue(handle, key.c_str(), b, false, false);
                    registry.getValue(handle, key.c_str(), text, "", false);
                    registry.getValue(handle, key.c_str(), &list, false);
                }
            }
            kvSmartPointer<kvRegistry> copy;
            copy.adopt(kvRegistry::_instantiate());
            if (copy)
                copy->merge(&registry, true);
        }
    }
    kvMemoryFile::removeMemoryFile(static_cast<const void*>(data));
    return 0;
}
