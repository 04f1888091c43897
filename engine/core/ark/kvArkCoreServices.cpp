#include <cstdio>

#include "engine/core/ark/kvArkCore.h"
#include "engine/core/diag/kvStatisticContext.h"
#include "engine/core/io/kvDriverDatabase.h"
#include "engine/core/io/kvFile.h"
#include "engine/core/io/kvKVBFile.h"
#include "engine/core/io/kvLibrary.h"
#include "engine/core/io/kvMetaFieldInfo.h"
#include "engine/core/io/kvPluginHelper.h"
#include "engine/core/io/kvRegistry.h"
#include "engine/core/io/kvResource.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvObject.h"
#include "engine/core/object/kvStringTable.h"
#include "engine/core/sys/kvThread.h"
#include "engine/core/sys/kvTimer.h"

namespace Zuz::Core {

int64_t gStatGetTimeCount = 0;
int64_t gStatGetStatTimeCount = 0;
bool gUseQueryPerformanceCounter = false;

const char* const kKelvaneReleaseBanner = "Kelvane Core version 3.5 (build 3500)";

namespace {

// The long long counters of the file layer are the same width as int64_t.
int64_t* counter(long long* value) {
    return reinterpret_cast<int64_t*>(value);
}

struct CoreStatistic {
    int id;
    int64_t* value;
    bool perFrame, msecs, additive;
};

void fillCoreStatistics(kvStatisticDataList* list) {
    const CoreStatistic records[kCoreStatisticCount] = {
        {0, &gStatArkRegisteredObjectCount, false, false, false},
        {1, &gStatMetaFieldCount, false, false, false},
        {2, &gStatObjectCount, false, false, false},
        {3, counter(&gStatThreadCount), false, false, false},
        {4, counter(&gStatFileOpenCount), false, false, false},
        {5, counter(&gStatFileTotalCount), false, false, false},
        {6, counter(&gStatFileTime), false, true, false},
        {7, &kvKVBFile::gStatKvbCount, false, false, false},
        {8, &gStatKvbTime, false, true, false},
        {9, &kvKVBFile::gStatKvbSize, false, false, false},
        {12, &gStatKvbEntryCount, false, false, false},
        {13, &gStatKvbEntrySize, false, false, false},
        {14, &gStatKvbMetaObjectCount, false, false, false},
        {15, &gStatKvbMetaObjectSize, false, false, false},
        {10, &kvKVBFile::gStatKvbObjectCount, false, false, false},
        {11, &gStatKvbObjectSize, false, false, false},
        {16, &gStatKvbMetaFieldCount, false, false, false},
        {17, &gStatKvbMetaFieldSize, false, false, false},
        {18, &gStatKvbMemoryRefCount, false, false, false},
        {19, &gStatKvbMemoryRefSize, false, false, false},
        {20, &gStatKvbStringSize, false, false, false},
        {21, &gStatKvbIndexSize, false, false, false},
        {22, &gStatGetTimeCount, true, false, true},
        {23, &gStatGetStatTimeCount, true, false, true},
    };
    for (const CoreStatistic& r : records)
        list->append(kvStatisticData{0, r.value, kvStatisticContext::KV_STATISTIC_GROUP_CORE, r.id,
                                     r.perFrame, r.msecs, r.additive});
}

void startStatistics(kvArkCore* core, kvRegistry* registry) {
    kvStatisticContext* context = kvStatisticContext::_instantiate();
    if (!context)
        return;
    core->_statisticContext = context;
    int capacity = 0;
    if (registry) {
        registry->getValue(kvRegistry::kCore, "userStatisticCapacity", capacity, 0, false);
        registry->getValue(kvRegistry::kCore, "useQueryPerformanceCounter", gUseQueryPerformanceCounter,
                           false, false);
    }
    context->configure(capacity);
    kvStatisticDataList* list = kvStatisticDataList::_instantiate();
    if (!list)
        return;
    fillCoreStatistics(list);
    context->setStatisticGroup(list, kvStatisticContext::KV_STATISTIC_GROUP_CORE, kCoreStatisticCount);
    list->release();
}

// Keys of the section whose value does not begin with "0" name the classes.
void startVTableCache(kvArkCore* core, kvRegistry* registry) {
    if (!registry || core->_moveVTablesToScratchPad == 0)
        return;
    const int section = registry->findSection("CLASSES_TO_VTABLE_CACHE", false);
    if (section < 0)
        return;
    kvStringTable* table = kvStringTable::_instantiate();
    if (!table)
        return;
    table->setCapacity(512);
    table->setHashCapacity(16);
    table->activate();
    core->_vTableCache = table;
    const int keys = registry->getKeyCount(section);
    for (int i = 0; i < keys; ++i) {
        std::string name, value;
        if (!registry->getKeyName(section, unsigned(i), name))
            continue;
        registry->getValue(section, name.c_str(), value, "", false);
        if (!value.empty() && value[0] == '0')
            continue;
        table->append(name.c_str());
    }
}

} // namespace

void kvStartCoreDrivers(kvArkCore* core) {
    core->_driverDatabase = kvDriverDatabase::_instantiate();
    if (core->_driverDatabase)
        core->_driverDatabase->detectAllProperties(nullptr);
    kvKVBFile::arkRegister();
    core->_pluginHelper = kvPluginHelper::getGlobalPluginHelper();
    kvLinuxLibrary::arkRegister();
}

void kvStartCoreResources(kvArkCore* core) {
    core->_resource = kvResource::getGlobalResource();
    kvDirectory* system =
        core->_resource ? core->_resource->getDirectory(kvResource::systemDirectoryName) : nullptr;
    if (!system)
        return;
    if (kvMetaFieldInfo* info = kvMetaFieldInfo::_instantiate()) {
        info->setName("metafield info");
        system->appendInfo(info);
        info->release();
    }
    system->release();
}

void kvStartCoreTimeAndStatistics(kvArkCore* core) {
    kvRegistry* registry = kvRegistry::getMainRegistry();
    kvFile::setSearchPathFromRegistry();
    kvTimer::_GlobalTimer = kvTimer::_instantiate();
    if (kvTimer::_GlobalTimer)
        kvTimer::_GlobalTimer->start();
    std::printf("\n%s\n\n", kKelvaneReleaseBanner);
    std::fflush(stdout);
    startStatistics(core, registry);
    startVTableCache(core, registry);
}

void kvStopCoreResources(kvArkCore* core) {
    kvResource::releaseGlobalResource();
    core->_resource = nullptr;
    if (core->_statisticContext)
        core->_statisticContext->release();
    core->_statisticContext = nullptr;
}

void kvStopCoreDrivers(kvArkCore* core) {
    if (core->_driverDatabase)
        core->_driverDatabase->release();
    core->_driverDatabase = nullptr;
    core->_pluginHelper = nullptr;
    if (kvTimer::_GlobalTimer)
        kvTimer::_GlobalTimer->release();
    kvTimer::_GlobalTimer = nullptr;
    if (core->_vTableCache)
        core->_vTableCache->release();
    core->_vTableCache = nullptr;
}

} // namespace Zuz::Core
