// Any bytes as a driver rules file: parsing and applying the rules against
// known properties ends, stays in bounds and leaves a readable registry.
#include <cstdint>
#include <string>

#include "engine/core/ark/kvArkCore.h"
#include "engine/core/io/kvDriverDatabase.h"
#include "engine/core/io/kvOutput.h"
#include "engine/core/io/kvRegistry.h"
#include "engine/core/io/kvReportHandler.h"
#include "engine/core/object/kvSmartPointer.h"

using namespace Zuz::Core;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kvRefKelvane(kKelvaneVersion);
    kvOutput::_PrintfForStdOut = false;
    kvReportHandler::_Handler = [](int, const char*) { return 0; };
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    kvSmartPointer<kvDriverDatabase> database;
    database.adopt(kvDriverDatabase::_instantiate());
    kvSmartPointer<kvRegistry> registry;
    registry.adopt(kvRegistry::_instantiate());
    if (!database || !registry)
        return 0;
    // Properties of every data type, so that conditions are evaluated.
    database->setProperty(kvDriverDatabase::PLATFORM, "ogl");
    database->setProperty(kvDriverDatabase::VENDOR, "Intel");
    database->setProperty(kvDriverDatabase::PLATFORM_VERSION, "2.1");
    database->setProperty(kvDriverDatabase::USER_INT, "7");
    database->setProperty(kvDriverDatabase::USER_FLOAT, "1.5");
    database->setProperty(kvDriverDatabase::USER_BOOL, "true");
    database->setSubProperty(kvDriverDatabase::GFX_CAPABILITY, "textures", "4");
    database->loadFromMemory(text.c_str(), "fuzz.ini");
    database->applySettings(registry.get(), kvRegistry::kGfx, size % 2 == 0);
    std::string key, value;
    for (int s = 0; s < registry->getSectionCount(); ++s) {
        const int handle = registry->findSection(registry->getSectionName(s + 10), false);
        for (unsigned k = 0; registry->getKeyName(handle, k, key); ++k)
            registry->getValue(handle, key.c_str(), value, "", false);
    }
    return 0;
}
