#include <gtest/gtest.h>

#include "engine/core/ark/kvArkCore.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvObject.h"
#include "engine/core/object/kvStringRef.h"

using namespace Zuz::Core;

TEST(EngineStart, TwoReferencesBuildOneCoreAndTwoReleasesStopIt) {
    ASSERT_EQ(kvGetKelvaneRefCount(), 0);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Zuz::kvRefKelvane(3500), 0);
    kvArkCore* core = ArkCore;
    EXPECT_EQ(Zuz::kvRefKelvane(3500), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(ArkCore, core);
    EXPECT_EQ(kvGetKelvaneRefCount(), 2);
    Zuz::kvReleaseKelvane();
    EXPECT_EQ(ArkCore, core);
    EXPECT_GT(kvMetaObject::getTypeCount(), 0);
    Zuz::kvReleaseKelvane();
    EXPECT_EQ(ArkCore, nullptr);
    EXPECT_EQ(kvGetKelvaneRefCount(), 0);
    EXPECT_EQ(kvMetaObject::getTypeCount(), -1);
    EXPECT_EQ(gStatObjectCount, 0);
    EXPECT_EQ(kvCoreHeap::liveBlockCount(), 0);
    // An extra release after the stop changes nothing.
    Zuz::kvReleaseKelvane();
    EXPECT_EQ(kvGetKelvaneRefCount(), 0);
}

TEST(EngineStart, VersionMismatchIsReportedAndTheEngineRuns) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(kvRefKelvane(3400), 1);
    const std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(
        report.find(
            "The headers used to build the Kelvane Core (version 3500) do not match the currently registring "
            "dll "
            "or application (version 3400).\nThis usually means some API changed and you are likely to get "
            "unexpected behaviour.\nTo try and load the dll or application anyways, try putting "
            "\nfailOnDllVersionMismatch = false in the CORE section of your kelvane.ini"),
        std::string::npos);
    EXPECT_NE(ArkCore, nullptr);
    ArkCore->_failOnDllVersionMismatch = false;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(kvRefKelvane(3400), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    kvReleaseKelvane();
    kvReleaseKelvane();
    EXPECT_EQ(ArkCore, nullptr);
}

TEST(EngineStart, RestartBuildsAFreshCore) {
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(kvRefKelvane(3500), 0);
        EXPECT_NE(kvMetaObject::findType("kvIntList"), nullptr);
        EXPECT_STREQ(ArkCore->getApplicationPath(), ".");
        {
            const kvStringRef text("one round");
            EXPECT_EQ(kvStringRef::getRefCount(text.get()), 1);
        }
        kvReleaseKelvane();
        EXPECT_EQ(gStatObjectCount, 0);
    }
    EXPECT_EQ(kvCoreHeap::liveBlockCount(), 0);
}

TEST(EngineStart, EveryCoreClassRegistersAndStopsCleanly) {
    ASSERT_EQ(kvRefKelvane(3500), 0);
    const int before = kvMetaObject::getTypeCount();
    libKVCore_arkRegister();
    EXPECT_GT(kvMetaObject::getTypeCount(), before);
    // Classes a scene file may name that only the core list registers.
    for (const char* name :
         {"kvMediaList", "kvStatisticDataListList", "kvDriverVersion", "kvPluginRepositoryList",
          "kvKVBMetaInfoList", "kvMemoryPoolStatisticsInfoList", "kvLinuxLibraryLoader"})
        EXPECT_NE(kvMetaObject::findType(name), nullptr) << name;
    for (int i = 0; i < kvMetaObject::getTypeCount(); ++i) {
        kvMetaObject* meta = kvMetaObject::getType(i);
        ASSERT_NE(meta, nullptr);
        EXPECT_TRUE(meta->hasValidity(kvMetaObject::kInternals)) << meta->getName();
        if (meta->_abstractState || meta == kvMetaObject::_Meta)
            continue;
        kvObject* made = meta->createInstance();
        ASSERT_NE(made, nullptr) << meta->getName();
        // A class with a proxy (a folder gives a standard folder) makes a subclass.
        if (meta->_abstractProxy)
            EXPECT_TRUE(made->isOfType(meta)) << meta->getName();
        else
            EXPECT_EQ(made->getMeta(), meta);
        made->release();
    }
    kvReleaseKelvane();
    EXPECT_EQ(gStatObjectCount, 0);
    EXPECT_EQ(kvCoreHeap::liveBlockCount(), 0);
}

TEST(EngineStart, IniTextCanWaveAVersionMismatchThrough) {
    static const char kIni[] = "[CORE]\nfailOnDllVersionMismatch = false\n";
    kvSetKelvaneIniContents(kIni);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(kvRefKelvane(3400), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr().find("do not match"), std::string::npos);
    EXPECT_FALSE(ArkCore->_failOnDllVersionMismatch);
    kvReleaseKelvane();
    kvSetKelvaneIniContents(nullptr);
    EXPECT_EQ(ArkCore, nullptr);
}
