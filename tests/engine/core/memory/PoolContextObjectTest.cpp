// Pool contexts as engine objects: the main one made directly before the class registry, later
// ones made through it, their persistent fields, and the engine's own cleaning leaving their
// pools alone.

#include "RunningEngine.h"
#include "engine/core/object/kvArenaMemoryPool.h"
#include "engine/core/object/kvMemoryPool.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvMemoryPoolFactory.h"
#include "engine/core/object/kvMemoryPoolInfo.h"

#include "engine/core/ark/kvArkCore.h"
#include "engine/core/io/kvKVBFile.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvMetaObject.h"

#include <gtest/gtest.h>

#include <string>

using namespace Zuz::Core;

namespace {

class PoolContextObject : public RunningEngine {
protected:
    void TearDown() override {
        RunningEngine::TearDown();
        EXPECT_EQ(kvKelvaneMemoryPoolContext, nullptr);
    }
};

const char* className(const kvObject* object) {
    return object && object->getMeta() ? object->getMeta()->_name.get() : "";
}

std::string printed(kvObject* object) {
    ::testing::internal::CaptureStdout();
    object->printFields(1, "");
    return ::testing::internal::GetCapturedStdout();
}

// The value printed after "field = ", up to the end of its line.
std::string printedValue(const std::string& text, const char* field) {
    const std::string key = std::string(field) + " = ";
    const size_t at = text.find(key);
    if (at == std::string::npos)
        return "<missing>";
    const size_t from = at + key.size();
    return text.substr(from, text.find('\n', from) - from);
}

} // namespace

TEST_F(PoolContextObject, TheClassIsFoundByNameAndPrintsItsFieldsInOrderWithTheirDefaults) {
    kvMetaObject* meta = kvMetaObject::findType("kvMemoryPoolContext");
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(meta->_parent, kvObject::getClassMeta());
    const int contextsBefore = kvGetMemoryPoolContextCount();

    kvObject* object = meta->createInstance();
    ASSERT_NE(object, nullptr);
    EXPECT_STREQ(className(object), "kvMemoryPoolContext");
    auto* context = static_cast<kvMemoryPoolContext*>(object);
    EXPECT_FALSE(context->isMadeDirectly());
    EXPECT_EQ(context->getRefCount(), 1);
    EXPECT_EQ(kvGetMemoryPoolContextCount(), contextsBefore + 1) << "an instance joins the list of contexts";
    EXPECT_GE(kvGetMemoryPoolContextIndex(context), 1) << "the main context stays first";

    const std::string text = printed(object);
    size_t last = 0;
    for (const char* field :
         {"_name", "_nextUserHandle", "_memoryPoolContextFlags", "_memoryPoolContextInfo"}) {
        const size_t at = text.find(std::string(field) + " = ");
        ASSERT_NE(at, std::string::npos) << field << "\n" << text;
        EXPECT_GE(at, last) << field << " out of order\n" << text;
        last = at;
    }
    EXPECT_EQ(printedValue(text, "_nextUserHandle"), "41") << text;
    EXPECT_EQ(printedValue(text, "_memoryPoolContextFlags"),
              std::to_string(kvKelvaneMemoryPoolContext->getFlags()))
        << "a new context takes the main context's flags\n"
        << text;
    EXPECT_EQ(context->getNextUserHandle(), 41);
    EXPECT_STREQ(context->getName(), "");
    EXPECT_EQ(context->getMemoryPool(kKVMemoryPoolUser0), nullptr);
    EXPECT_EQ(context->getMemoryPoolAliasHandle(kKVMemoryPoolUser0), -1);
    EXPECT_STREQ(context->getMemoryPoolName(kKVMemoryPoolGeometry), "") << "no pools of its own";

    object->release();
    EXPECT_EQ(kvGetMemoryPoolContextCount(), contextsBefore);
}

TEST_F(PoolContextObject, TheMainContextIsAnObjectOfTheClassMadeBeforeTheRegistry) {
    kvMemoryPoolContext* main = kvKelvaneMemoryPoolContext;
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isMadeDirectly());
    EXPECT_TRUE(main->isOfType(kvMemoryPoolContext::getClassMeta()));
    EXPECT_STREQ(className(main), "kvMemoryPoolContext");
    EXPECT_STREQ(main->getName(), "Main");
    EXPECT_EQ(kvGetIndexedMemoryPoolContext(0), main);
    EXPECT_EQ(kvGetCurrentMemoryPoolContext(), main);
    // Printing goes through the engine's cleaning of the object; the pools stay.
    kvMemoryPool* geometry = main->getMemoryPool(kKVMemoryPoolGeometry);
    ASSERT_NE(geometry, nullptr);
    const std::string text = printed(main);
    EXPECT_NE(printedValue(text, "_name"), "<missing>") << text;
    EXPECT_EQ(main->getMemoryPool(kKVMemoryPoolGeometry), geometry);
    EXPECT_TRUE(geometry->isActive());
}

TEST_F(PoolContextObject, AContextMadeAfterStartComesFromTheRegistryAndWorksOnTheStack) {
    const int64_t objectsBefore = gStatObjectCount;
    kvMetaObject* meta = kvMemoryPoolContext::getClassMeta();
    ASSERT_NE(meta, nullptr);
    const uint32_t instancesBefore = meta->_instanceCount;
    const int stackBefore = kvGetStackMemoryPoolContextCount();

    kvMemoryPoolContext* context = kvMemoryPoolContext::create("Extra");
    ASSERT_NE(context, nullptr);
    EXPECT_FALSE(context->isMadeDirectly());
    EXPECT_STREQ(className(context), "kvMemoryPoolContext");
    EXPECT_EQ(context->kvObject::getMemoryPool(), kvGetMemoryPool(kKVMemoryPoolBootstrap))
        << "made in the Bootstrap pool";
    EXPECT_EQ(meta->_instanceCount, instancesBefore + 1);
    EXPECT_EQ(kvGetNamedMemoryPoolContext("Extra"), context);
    EXPECT_EQ(context->getFlags(), kvKelvaneMemoryPoolContext->getFlags());

    kvMemoryPool* pool = kvCreateMemoryPoolOfClass("kvArenaMemoryPool");
    ASSERT_NE(pool, nullptr);
    pool->activate();
    context->setMemoryPool(kKVMemoryPoolUser5, pool);
    EXPECT_STREQ(pool->getName(), "Extra.User5");
    EXPECT_EQ(context->getNextUserHandle(), kKVMemoryPoolUser5 + 1);
    // Printing cleans the object first: the context keeps its pool and its reference.
    const std::string text = printed(context);
    EXPECT_EQ(printedValue(text, "_nextUserHandle"), std::to_string(kKVMemoryPoolUser5 + 1)) << text;
    EXPECT_EQ(context->getMemoryPool(kKVMemoryPoolUser5), pool);
    EXPECT_EQ(pool->getRefCount(), 2);
    pool->unref();

    kvMemoryPool* mainDefault = kvGetMemoryPool(kKVMemoryPoolDefault);
    ASSERT_EQ(kvPushMemoryPoolContext(context), kSuccess);
    EXPECT_EQ(kvGetCurrentMemoryPoolContext(), context);
    EXPECT_EQ(kvGetStackMemoryPoolContextCount(), stackBefore + 1);
    EXPECT_EQ(kvGetMemoryPool(kKVMemoryPoolUser5), pool);
    EXPECT_EQ(kvGetMemoryPool("User5"), pool);
    EXPECT_EQ(kvGetMemoryPoolHandle("User5"), kKVMemoryPoolUser5);
    EXPECT_EQ(kvGetMemoryPool(kKVMemoryPoolDefault), mainDefault) << "unset handles fall through to Main";
    void* block = kvGetMemoryPool(kKVMemoryPoolUser5)->malloc(100);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(pool->getAllocationCount(), 1u);
    pool->free(block);
    EXPECT_EQ(kvPopMemoryPoolContext(), context);
    EXPECT_EQ(kvGetCurrentMemoryPoolContext(), kvKelvaneMemoryPoolContext);

    // The context held the last reference to its pool: both go with it.
    context->unref();
    EXPECT_EQ(kvGetNamedMemoryPoolContext("Extra"), nullptr);
    EXPECT_EQ(meta->_instanceCount, instancesBefore);
    EXPECT_EQ(gStatObjectCount, objectsBefore);
}

TEST_F(PoolContextObject, AContextMadeDirectlyKeepsWorkingBesideTheRegistry) {
    const int64_t objectsBefore = gStatObjectCount;
    auto* context = new kvMemoryPoolContext("Plain", 0);
    EXPECT_TRUE(context->isMadeDirectly());
    EXPECT_EQ(context->getFlags(), 0);
    EXPECT_STREQ(className(context), "kvMemoryPoolContext");
    context->ref();
    EXPECT_EQ(context->getRefCount(), 2);
    context->unref();
    EXPECT_EQ(kvGetNamedMemoryPoolContext("Plain"), context);
    context->unref();
    EXPECT_EQ(kvGetNamedMemoryPoolContext("Plain"), nullptr);
    EXPECT_EQ(gStatObjectCount, objectsBefore);
}

TEST_F(PoolContextObject, TheDescriptionObjectIsMadeOnFirstNeedAndGoesAtStop) {
    for (kvMemoryPoolContext* context : {kvKelvaneMemoryPoolContext, kvMemoryPoolContext::create("Extra")}) {
        SCOPED_TRACE(context->getName());
        if (context == kvKelvaneMemoryPoolContext)
            EXPECT_NE(context->_memoryPoolContextInfo, nullptr) << "made with the descriptions at start";
        else
            EXPECT_EQ(context->_memoryPoolContextInfo, nullptr) << "nothing is made before it is needed";
        kvMemoryPoolContextInfo* info = context->getMemoryPoolContextInfo();
        ASSERT_NE(info, nullptr);
        EXPECT_FALSE(info->isMadeDirectly());
        EXPECT_EQ(info->getMemoryPool(), kvGetMemoryPool(kKVMemoryPoolBootstrap));
        EXPECT_EQ(context->getMemoryPoolContextInfo(), info) << "made once";
        EXPECT_EQ(printedValue(printed(context), "_memoryPoolContextInfo").find("null"), std::string::npos);
        if (context != kvKelvaneMemoryPoolContext)
            context->unref();
    }
    // The main context's description object is given back while the registry still runs (the
    // fixture checks that nothing is left).
}

TEST_F(PoolContextObject, TheEngineRestartsWithItsMainContextAnObjectAgain) {
    kvKelvaneMemoryPoolContext->getMemoryPoolContextInfo();
    Zuz::kvReleaseKelvane();
    ASSERT_EQ(ArkCore, nullptr);
    EXPECT_EQ(kvKelvaneMemoryPoolContext, nullptr);
    EXPECT_EQ(gStatObjectCount, 0);
    EXPECT_EQ(kvGetMemoryPoolContextCount(), 0);

    ASSERT_EQ(Zuz::kvRefKelvane(3500), 0);
    ASSERT_NE(kvKelvaneMemoryPoolContext, nullptr);
    EXPECT_TRUE(kvKelvaneMemoryPoolContext->isOfType(kvMemoryPoolContext::getClassMeta()));
    EXPECT_EQ(kvMetaObject::findType("kvMemoryPoolContext"), kvMemoryPoolContext::getClassMeta());
    // The new start made its own description list, in the new Bootstrap pool.
    ASSERT_NE(kvKelvaneMemoryPoolContext->_memoryPoolContextInfo, nullptr);
    EXPECT_EQ(kvKelvaneMemoryPoolContext->_memoryPoolContextInfo->getMemoryPool(),
              kvGetMemoryPool(kKVMemoryPoolBootstrap));
    kvMemoryPoolContext* context = kvMemoryPoolContext::create("Again");
    ASSERT_NE(context, nullptr);
    EXPECT_FALSE(context->isMadeDirectly());
    context->unref();
}

TEST_F(PoolContextObject, AFileKeepsTheContextItReadsUnderAlive) {
    struct Case {
        const char* name;
        bool registered;
    };
    for (const Case& c : {Case{"Registered", true}, Case{"Direct", false}}) {
        SCOPED_TRACE(c.name);
        const int64_t objectsBefore = gStatObjectCount;
        kvMemoryPoolContext* context =
            c.registered ? kvMemoryPoolContext::create(c.name) : new kvMemoryPoolContext(c.name);
        ASSERT_NE(context, nullptr);
        kvKVBFile* file = kvKVBFile::_instantiate();
        ASSERT_NE(file, nullptr);
        file->setMemoryPoolContext(context);
        EXPECT_EQ(context->getRefCount(), 2);
        context->unref();
        EXPECT_EQ(kvGetNamedMemoryPoolContext(c.name), context) << "the file still holds it";
        file->setMemoryPoolContext(context);
        EXPECT_EQ(context->getRefCount(), 1) << "setting the same context again takes no second reference";
        file->release();
        EXPECT_EQ(kvGetNamedMemoryPoolContext(c.name), nullptr) << "the file held the last reference";
        EXPECT_EQ(gStatObjectCount, objectsBefore);
    }
}
