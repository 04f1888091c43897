#include <cstring>

#include "engine/core/ark/kvArkCore.h"
#include "engine/core/io/kvMemoryFile.h"
#include "engine/core/io/kvRegistry.h"
#include "engine/core/io/kvReportHandler.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvMemoryPoolContext.h"

namespace Zuz::Core {

namespace {

kvRegistry* gCoreRegistry = nullptr;

// The registry comes from the bootstrap pool, its in-memory ini file from
// the system pool: both exist before the pools are configured from the ini.
void startRegistry() {
    kvArkCore* core = ArkCore;
    kvRegistry* registry = kvRegistry::_instantiateFromPool(kvCoreHeap::poolByHandle(kKVMemoryPoolBootstrap));
    if (!registry)
        return;
    if (const char* contents = kvArkCore::_kelvaneIniContents) {
        kvMemoryFile::setMemoryFile("kelvane.ini", contents, unsigned(std::strlen(contents)));
        if (kvMemoryFile* file =
                kvMemoryFile::_instantiateFromPool(kvCoreHeap::poolByHandle(kKVMemoryPoolSystem))) {
            registry->setRegistryFile(file);
            file->release();
        }
    }
    registry->load("", "");
    kvRegistry::setMainRegistry(registry);
    gCoreRegistry = registry;

    kvReportHandler::checkIniFile();
    registry->getValue(kvRegistry::kCore, "failOnDllVersionMismatch", core->_failOnDllVersionMismatch, true,
                       false);
    registry->getValue(kvRegistry::kCore, "warnOnDllDateMismatch", core->_warnOnDllDateMismatch, true, false);
    registry->getValue(kvRegistry::kCore, "resourceTempMemoryPoolSize", core->_resourceTempMemoryPoolSize, 0,
                       false);
    registry->getValue(kvRegistry::kCore, "moveVTablesToScratchPad", core->_moveVTablesToScratchPad, 0,
                       false);
    registry->getValue(kvRegistry::kCore, "stringPoolStatisticsLevel", core->_stringPoolStatisticsLevel, 0,
                       false);
}

void stopRegistry() {
    if (kvRegistry::getMainRegistry() == gCoreRegistry)
        kvRegistry::setMainRegistry(nullptr);
    if (gCoreRegistry)
        gCoreRegistry->release();
    gCoreRegistry = nullptr;
    if (kvArkCore::_kelvaneIniContents)
        kvMemoryFile::removeMemoryFile("kelvane.ini");
    kvReportHandler::arkCoreExit();
}

} // namespace

// The ini registry is the first service of the core: it is read before the
// other services start and dropped after they stop.
void kvStartCoreSettings() {
    startRegistry();
}
void kvStopCoreSettings() {
    stopRegistry();
}

} // namespace Zuz::Core
