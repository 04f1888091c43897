#include <gtest/gtest.h>

#include <string>

#include "engine/core/ark/kvArkCore.h"
#include "engine/core/diag/kvStatisticContext.h"
#include "engine/core/io/kvDriverDatabase.h"
#include "engine/core/io/kvKVBFile.h"
#include "engine/core/io/kvMetaFieldInfo.h"
#include "engine/core/io/kvPluginHelper.h"
#include "engine/core/io/kvRegistry.h"
#include "engine/core/io/kvResource.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvMetaField.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvNamedObject.h"
#include "engine/core/object/kvObject.h"
#include "engine/core/object/kvStringTable.h"
#include "engine/core/sys/kvTimer.h"

using namespace Zuz::Core;

namespace {

// Starts the engine with the given ini text and stops it on the way out,
// checking that everything it made has gone.
class CoreServices : public ::testing::Test {
protected:
    std::string start(const char* ini = nullptr) {
        kvSetKelvaneIniContents(ini);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(kvRefKelvane(kKelvaneVersion), 0);
        return ::testing::internal::GetCapturedStdout();
    }
    void stopAndCheck() {
        kvReleaseKelvane();
        kvSetKelvaneIniContents(nullptr);
        EXPECT_EQ(ArkCore, nullptr);
        EXPECT_EQ(kvTimer::_GlobalTimer, nullptr);
        EXPECT_EQ(kvResource::getGlobalResource(), nullptr);
        EXPECT_EQ(gStatObjectCount, 0);
        EXPECT_EQ(kvCoreHeap::liveBlockCount(), 0);
    }
};

TEST_F(CoreServices, EveryServiceStartsWithTheCoreAndGoesWithIt) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const std::string printed = start();
        EXPECT_NE(printed.find("\nKelvane Core version 3.5 (build 3500)\n\n"), std::string::npos);
        ASSERT_NE(ArkCore, nullptr);
        ASSERT_NE(ArkCore->_driverDatabase, nullptr);
        EXPECT_STRNE(ArkCore->_driverDatabase->getProperty(kvDriverDatabase::OS), "");
        EXPECT_NE(ArkCore->_pluginHelper, nullptr);
        EXPECT_EQ(ArkCore->_pluginHelper, kvPluginHelper::getGlobalPluginHelper());
        ASSERT_NE(ArkCore->_resource, nullptr);
        EXPECT_EQ(ArkCore->_resource, kvResource::getGlobalResource());
        ASSERT_NE(kvTimer::_GlobalTimer, nullptr);
        EXPECT_FALSE(kvTimer::_GlobalTimer->isStopped());
        EXPECT_NE(ArkCore->_statisticContext, nullptr);
        EXPECT_EQ(ArkCore->_vTableCache, nullptr);
        EXPECT_NE(kvMetaObject::findType("kvKVBFile"), nullptr);
        EXPECT_NE(kvMetaObject::findType("kvLinuxLibrary"), nullptr);
        EXPECT_NE(kvMetaObject::findType("kvResource"), nullptr);
        EXPECT_NE(kvMetaObject::findType("kvStatisticContext"), nullptr);
        stopAndCheck();
    }
}

TEST_F(CoreServices, CoreStatisticGroupListsTheCountersInOrder) {
    start();
    kvStatisticContext* context = ArkCore->_statisticContext;
    ASSERT_NE(context, nullptr);
    kvStatisticDataList* list = context->getStatisticGroup(kvStatisticContext::KV_STATISTIC_GROUP_CORE);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getCount(), kCoreStatisticCount);
    const int ids[kCoreStatisticCount] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  12, 13,
                                          14, 15, 10, 11, 16, 17, 18, 19, 20, 21, 22, 23};
    for (int i = 0; i < kCoreStatisticCount; ++i) {
        const kvStatisticData& d = list->data()[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(d._enum, ids[i]);
        EXPECT_EQ(d._group, kvStatisticContext::KV_STATISTIC_GROUP_CORE);
        EXPECT_NE(d._value, nullptr);
        const bool time = d._enum == 6 || d._enum == 8;
        const bool perFrame = d._enum == 22 || d._enum == 23;
        EXPECT_EQ(d._bPerFrame, perFrame);
        EXPECT_EQ(d._bMsecs, time);
        EXPECT_EQ(d._bAdditive, perFrame);
    }
    EXPECT_EQ(list->find(2)->_value, &gStatObjectCount);
    EXPECT_EQ(list->find(10)->_value, &kvKVBFile::gStatKvbObjectCount);
    EXPECT_EQ(list->find(11)->_value, &gStatKvbObjectSize);
    list->release();
    stopAndCheck();
}

TEST_F(CoreServices, StatisticKeysOfTheCoreSectionAreRead) {
    static const char kIni[] = "[CORE]\nuserStatisticCapacity = 8\nuseQueryPerformanceCounter = true\n";
    start(kIni);
    EXPECT_TRUE(gUseQueryPerformanceCounter);
    kvStatisticDataList* user =
        ArkCore->_statisticContext->getStatisticGroup(kvStatisticContext::KV_STATISTIC_GROUP_USER);
    EXPECT_NE(user, nullptr);
    if (user)
        user->release();
    stopAndCheck();
    gUseQueryPerformanceCounter = false;
}

struct VTableCacheCase {
    const char* ini;
    bool made;
    const char* cached[3];
    const char* skipped[2];
};

TEST_F(CoreServices, VTableCacheTakesTheClassesNotSwitchedOff) {
    const VTableCacheCase cases[] = {
        {"[CLASSES_TO_VTABLE_CACHE]\nkvIntList = 1\n", false, {}, {}},
        {"[CORE]\nmoveVTablesToScratchPad = 1\n", false, {}, {}},
        {"[CORE]\nmoveVTablesToScratchPad = 1\n[CLASSES_TO_VTABLE_CACHE]\nkvIntList = 1\nkvCharList = 0\n"
         "kvStringObj = yes\nkvBitMask = 0x1\n",
         true,
         {"kvIntList", "kvStringObj"},
         {"kvCharList", "kvBitMask"}},
    };
    for (const VTableCacheCase& c : cases) {
        SCOPED_TRACE(c.ini);
        start(c.ini);
        kvStringTable* table = ArkCore->_vTableCache;
        ASSERT_EQ(table != nullptr, c.made);
        for (const char* name : c.cached) {
            if (name) {
                EXPECT_GE(table->find(name), 0) << name;
            }
        }
        for (const char* name : c.skipped) {
            if (name) {
                EXPECT_LT(table->find(name), 0) << name;
            }
        }
        stopAndCheck();
    }
}

} // namespace

namespace {

TEST_F(CoreServices, SystemDirectoryResolvesFieldDescriptorsByName) {
    start();
    kvDirectory* system = kvResource::getGlobalResource()->getDirectory(kvResource::systemDirectoryName);
    ASSERT_NE(system, nullptr);
    auto* info = dynamic_cast<kvMetaFieldInfo*>(system->getInfo("metafield info"));
    ASSERT_NE(info, nullptr);

    kvObjectStringMap::arkRegister();
    kvMetaField* names = kvObjectStringMap::_Meta->getMetaField("_names");
    ASSERT_NE(names, nullptr);
    struct Case {
        const char* name;
        kvMetaField* expected;
    };
    const Case cases[] = {
        {"__MF_kvObjectStringMap::_names", names},
        {"kvObjectStringMap::_names", nullptr},
        {"__MF_zzNoSuchClass::_names", nullptr},
        {"__MF_kvObjectStringMap::_noSuchField", nullptr},
        {"__MF_noSuchField", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(info->resolve(c.name, system), c.expected) << c.name;
    EXPECT_STREQ(kvMetaFieldResolveName(names).get(), "__MF_kvObjectStringMap::_names");

    kvDirectory* target = kvDirectory::_instantiate();
    EXPECT_TRUE(info->attemptResolve(target, names));
    EXPECT_TRUE(target->contains(names));
    kvObjectStringMap* notAField = kvObjectStringMap::_instantiate();
    EXPECT_FALSE(info->attemptResolve(target, notAField));
    notAField->release();
    target->release();
    system->release();
    stopAndCheck();
}

TEST_F(CoreServices, StringMapInfoComesWithItsMap) {
    start();
    kvObjectStringMapInfo* info = kvObjectStringMapInfo::_instantiate();
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->_objectStringMap, nullptr);
    kvNamedObject* object = kvNamedObject::_instantiate();
    info->_objectStringMap->addObject("one", object);
    EXPECT_EQ(info->_objectStringMap->findObject("one"), object);
    object->release();
    info->release();
    stopAndCheck();
}

} // namespace
