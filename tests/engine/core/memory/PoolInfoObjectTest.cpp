// Pool descriptions as engine objects: made through the class registry once it can be used, made
// directly before that, printed in field order and kept whole through scene files.

#include "RunningEngine.h"
#include "SceneFileRoundTrip.h"
#include "engine/core/object/kvMemoryPool.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvMemoryPoolInfo.h"

#include "engine/core/ark/kvArkCore.h"
#include "engine/core/io/kvKVBFile.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvMetaObject.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace Zuz::Core;

namespace {

class PoolInfoObject : public RunningEngine {};

const char* className(const kvObject* object) {
    return object && object->getMeta() ? object->getMeta()->_name.get() : "";
}

// A description with every field away from its default, different per seed.
void fill(kvMemoryPoolInfo& info, int seed) {
    const std::string s = std::to_string(seed);
    info.setName(("Pool" + s).c_str());
    info._handleName = "kKVMemoryPoolHandleUser" + s;
    info._aliasedTo = "Alias" + s;
    info._directAlias = seed % 2 == 0;
    info._size = 0x123456789ll + seed; // wider than 32 bits
    info._maxSize = 2000 + seed;
    info._minimumIncrement = 300 + seed;
    info._address = 0x40000 + seed;
    info._class = "kvBlockMemoryPool";
    info._arenaType = "Fixed";
    info._source = "Low" + s;
    info._scope = "Level Create";
    info._debugOptions = "Sentinels Fill";
    info._releaseOptions = "Zero AutoLock";
    info._debugChecking = "HeavyChecking";
    info._releaseChecking = "LightChecking";
    info._debugMessages = "Notifications";
    info._releaseMessages = "ErrorMessages";
    info._eventTrackerCapacity = 50 + seed;
}

void expectSame(const kvMemoryPoolInfo& a, const kvMemoryPoolInfo& b) {
    EXPECT_STREQ(a.name(), b.name());
    EXPECT_EQ(a._handleName, b._handleName);
    EXPECT_EQ(a._aliasedTo, b._aliasedTo);
    EXPECT_EQ(a._directAlias, b._directAlias);
    EXPECT_EQ(a._size, b._size);
    EXPECT_EQ(a._maxSize, b._maxSize);
    EXPECT_EQ(a._minimumIncrement, b._minimumIncrement);
    EXPECT_EQ(a._address, b._address);
    EXPECT_EQ(a._class, b._class);
    EXPECT_EQ(a._arenaType, b._arenaType);
    EXPECT_EQ(a._source, b._source);
    EXPECT_EQ(a._scope, b._scope);
    EXPECT_EQ(a._debugOptions, b._debugOptions);
    EXPECT_EQ(a._releaseOptions, b._releaseOptions);
    EXPECT_EQ(a._debugChecking, b._debugChecking);
    EXPECT_EQ(a._releaseChecking, b._releaseChecking);
    EXPECT_EQ(a._debugMessages, b._debugMessages);
    EXPECT_EQ(a._releaseMessages, b._releaseMessages);
    EXPECT_EQ(a._eventTrackerCapacity, b._eventTrackerCapacity);
}

} // namespace

TEST_F(PoolInfoObject, ClassesAreFoundByNameAndMakeTheirOwnKind) {
    for (const char* name : {"kvMemoryPoolInfo", "kvMemoryPoolInfoList"}) {
        SCOPED_TRACE(name);
        kvMetaObject* meta = kvMetaObject::findType(name);
        ASSERT_NE(meta, nullptr);
        kvObject* object = meta->createInstance();
        ASSERT_NE(object, nullptr);
        EXPECT_STREQ(className(object), name);
        object->release();
    }
    EXPECT_EQ(kvMetaObject::findType("kvMemoryPoolInfo")->_parent, kvInfo::getClassMeta());
}

TEST_F(PoolInfoObject, TheMainContextsDescriptionsAreRegisteredObjects) {
    kvMemoryPoolContext* main = kvKelvaneMemoryPoolContext;
    ASSERT_NE(main, nullptr);
    const kvMemoryPoolInfo* info = main->getMemoryPoolInfo(kKVMemoryPoolDefault);
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(info->isMadeDirectly());
    EXPECT_STREQ(className(info), "kvMemoryPoolInfo");
    EXPECT_EQ(info->_handleName, "Default");
}

TEST_F(PoolInfoObject, FieldsPrintInTheirOrder) {
    kvMemoryPoolInfo* info = kvMemoryPoolInfo::create();
    ASSERT_NE(info, nullptr);
    ASSERT_FALSE(info->isMadeDirectly());
    fill(*info, 3);
    ::testing::internal::CaptureStdout();
    info->printFields(1, "");
    const std::string text = ::testing::internal::GetCapturedStdout();
    const char* order[] = {"_name",
                           "_handleName",
                           "_aliasedTo",
                           "_directAlias",
                           "_size",
                           "_maxSize",
                           "_minimumIncrement",
                           "_address",
                           "_class",
                           "_arenaType",
                           "_source",
                           "_scope",
                           "_debugOptions",
                           "_releaseOptions",
                           "_debugChecking",
                           "_releaseChecking",
                           "_debugMessages",
                           "_releaseMessages",
                           "_eventTrackerCapacity"};
    size_t last = 0;
    for (const char* field : order) {
        const size_t at = text.find(std::string(field) + " = ");
        ASSERT_NE(at, std::string::npos) << field << "\n" << text;
        EXPECT_GE(at, last) << field << " out of order\n" << text;
        last = at;
    }
    EXPECT_NE(text.find("kvBlockMemoryPool"), std::string::npos) << text;
    // Printing cleans the object first; a description keeps its values through that.
    EXPECT_EQ(info->_releaseOptions, "Zero AutoLock");
    EXPECT_EQ(info->_size, 0x123456789ll + 3);
    info->dispose();
}

TEST_F(PoolInfoObject, ACopyMadeByTheEngineKeepsEveryField) {
    kvMemoryPoolInfo* info = kvMemoryPoolInfo::create();
    fill(*info, 4);
    auto* copy = static_cast<kvMemoryPoolInfo*>(info->createCopy(kvObject::kDeepCopy));
    ASSERT_NE(copy, nullptr);
    expectSame(*copy, *info);
    EXPECT_EQ(info->_aliasedTo, "Alias4") << "copying must leave the source whole";
    copy->release();
    info->dispose();
}

TEST_F(PoolInfoObject, ADescriptionListComesBackFromASceneFile) {
    auto* list = kvMemoryPoolInfoList::_instantiate();
    ASSERT_NE(list, nullptr);
    for (int seed = 0; seed < 3; ++seed) {
        kvMemoryPoolInfo* info = kvMemoryPoolInfo::create();
        fill(*info, seed);
        list->append(info);
        info->release();
    }
    // An empty description too: empty texts and zeros must come back as such.
    kvMemoryPoolInfo* empty = kvMemoryPoolInfo::create();
    list->append(empty);
    empty->release();

    const zz::test::TempFolder folder("pool_infos");
    const std::string file = folder.file("infos.kvb");
    kvKVBFile* in = writeAndReadBack(list, "descriptions", file);
    ASSERT_NE(in, nullptr);
    auto* back = dynamic_cast<kvMemoryPoolInfoList*>(in->findObjectRefByEntryName("descriptions"));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->getCount(), list->getCount());
    for (int i = 0; i < list->getCount(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(back->get(i), nullptr);
        EXPECT_STREQ(className(back->get(i)), "kvMemoryPoolInfo");
        expectSame(*back->get(i), *list->get(i));
    }
    EXPECT_EQ(list->get(1)->_size, 0x123456789ll + 1) << "writing must leave the source whole";
    in->decrementRefCount();
    list->release();
}

TEST_F(PoolInfoObject, ContextDescriptionsReadBackIntoAListAreEngineObjects) {
    kvMemoryPoolContextInfo local;
    kvMemoryPoolContextInfo* registered = kvMemoryPoolContextInfo::create();
    ASSERT_NE(registered, nullptr);
    for (kvMemoryPoolContextInfo* list : {&local, registered}) {
        SCOPED_TRACE(list == &local ? "local" : "registered");
        ASSERT_EQ(kvKelvaneMemoryPoolContext->readMemoryPoolContextInfo(*list), kSuccess);
        ASSERT_GT(list->getMemoryPoolInfoCount(), 0);
        if (list->_memoryPoolInfos) {
            EXPECT_EQ(list->_memoryPoolInfos->getCount(), list->getMemoryPoolInfoCount());
        }
        for (int i = 0; i < list->getMemoryPoolInfoCount(); ++i)
            EXPECT_STREQ(className(list->getMemoryPoolInfo(i)), "kvMemoryPoolInfo") << i;
        const kvMemoryPoolInfo* geometry = list->findMemoryPoolInfoByHandleName("Geometry");
        ASSERT_NE(geometry, nullptr);
        EXPECT_EQ(geometry->_handleName, "kKVMemoryPoolHandleGeometry");
        // Reading again replaces the descriptions rather than adding to them.
        const int count = list->getMemoryPoolInfoCount();
        ASSERT_EQ(kvKelvaneMemoryPoolContext->readMemoryPoolContextInfo(*list), kSuccess);
        EXPECT_EQ(list->getMemoryPoolInfoCount(), count);
    }
    registered->dispose();
}

TEST_F(PoolInfoObject, ARegisteredContextDescriptionKeepsItsListAndComesBackFromASceneFile) {
    kvMemoryPoolContextInfo* context = kvMemoryPoolContextInfo::create();
    ASSERT_NE(context, nullptr);
    ASSERT_FALSE(context->isMadeDirectly());
    EXPECT_STREQ(className(context), "kvMemoryPoolContextInfo");
    ASSERT_NE(context->_memoryPoolInfos, nullptr);
    context->setName("Level");
    const kvMemoryPoolInfoData records[] = {
        {"Scratch", "User3", nullptr, 0, 4096, 8192, 0, 0, "kvArenaMemoryPool", "Dynamic", nullptr, "Level",
         "Zero", "LightChecking", nullptr, 7},
        {"Geo", "Geometry", "MediumTerm", 1, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
         nullptr, 0},
        // A later description of the same handle replaces the earlier one.
        {"Scratch2", "kKVMemoryPoolHandleUser3", nullptr, 0, 100, 0, 0, 0, nullptr, nullptr, nullptr, nullptr,
         nullptr, nullptr, nullptr, 0},
        {nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
         nullptr, 0}};
    ASSERT_EQ(context->loadFromData(records), kSuccess);
    ASSERT_EQ(context->getMemoryPoolInfoCount(), 2);
    EXPECT_EQ(context->_memoryPoolInfos->getCount(), 2);
    EXPECT_EQ(context->findMemoryPoolInfo("Scratch"), nullptr);
    ASSERT_NE(context->findMemoryPoolInfoByHandleName("User3"), nullptr);
    EXPECT_EQ(context->findMemoryPoolInfoByHandleName("User3")->_size, 100);

    // A description made outside the registry joins the list as a counted copy.
    kvMemoryPoolInfo local;
    fill(local, 5);
    context->addMemoryPoolInfo(&local);
    ASSERT_EQ(context->getMemoryPoolInfoCount(), 3);
    expectSame(*context->getMemoryPoolInfo(2), local);
    EXPECT_FALSE(context->getMemoryPoolInfo(2)->isMadeDirectly());

    const zz::test::TempFolder folder("pool_context");
    const std::string file = folder.file("context.kvb");
    kvKVBFile* in = writeAndReadBack(context, "context", file);
    ASSERT_NE(in, nullptr);
    auto* back = dynamic_cast<kvMemoryPoolContextInfo*>(in->findObjectRefByEntryName("context"));
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->getName(), "Level");
    ASSERT_EQ(back->getMemoryPoolInfoCount(), context->getMemoryPoolInfoCount());
    for (int i = 0; i < back->getMemoryPoolInfoCount(); ++i) {
        SCOPED_TRACE(i);
        expectSame(*back->getMemoryPoolInfo(i), *context->getMemoryPoolInfo(i));
    }
    in->decrementRefCount();

    context->removeMemoryPoolInfo(context->findMemoryPoolInfo("Geo"));
    EXPECT_EQ(context->getMemoryPoolInfoCount(), 2);
    context->dispose();
}

TEST(PoolInfoWithoutCore, DescriptionsAreMadeDirectlyAndGiveTheirMemoryBack) {
    ASSERT_EQ(ArkCore, nullptr);
    const int64_t objects = gStatObjectCount;
    kvMemoryPoolInfo* info = kvMemoryPoolInfo::create();
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->isMadeDirectly());
    fill(*info, 7);
    kvMemoryPoolInfo copy(*info);
    expectSame(copy, *info);
    copy.clear();
    EXPECT_STREQ(copy.name(), "Pool7") << "clearing keeps the name";
    EXPECT_TRUE(copy._handleName.empty());
    EXPECT_TRUE(copy._releaseOptions.empty());
    EXPECT_EQ(copy._size, 0);
    EXPECT_FALSE(copy._directAlias);
    info->dispose();

    kvMemoryPoolContextInfo list;
    const kvMemoryPoolInfoData records[] = {{"Scratch", "User3", nullptr, 0, 4096, 0, 0, 0,
                                             "kvArenaMemoryPool", "Dynamic", nullptr, nullptr, "Zero",
                                             nullptr, nullptr, 0},
                                            {nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr,
                                             nullptr, nullptr, nullptr, nullptr, nullptr, 0}};
    ASSERT_EQ(list.loadFromData(records), kSuccess);
    ASSERT_EQ(list.getMemoryPoolInfoCount(), 1);
    EXPECT_TRUE(list.getMemoryPoolInfo(0)->isMadeDirectly());
    EXPECT_EQ(list.getMemoryPoolInfo(0)->_size, 4096);
    list.removeAllMemoryPoolInfos();

    kvMemoryPoolContextInfo* made = kvMemoryPoolContextInfo::create();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isMadeDirectly());
    EXPECT_EQ(made->_memoryPoolInfos, nullptr);
    ASSERT_EQ(made->loadFromData(records), kSuccess);
    kvMemoryPoolInfo* extra = kvMemoryPoolInfo::create();
    extra->setName("Extra");
    made->adoptMemoryPoolInfo(extra);
    EXPECT_EQ(made->getMemoryPoolInfoCount(), 2);
    made->dispose();
    EXPECT_EQ(gStatObjectCount, objects);
}
