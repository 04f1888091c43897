#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "TestClasses.h"
#include "engine/core/ark/kvArkCore.h"
#include "engine/core/io/kvNamedObjectInfo.h"
#include "engine/core/object/kvBitMask.h"
#include "engine/core/object/kvContext.h"
#include "engine/core/object/kvDependencyList.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvNamedObject.h"
#include "engine/core/object/kvObjectPool.h"
#include "engine/core/object/kvObjectStringMap.h"
#include "engine/core/object/kvStringTable.h"

using namespace Zuz::Core;
using namespace tst;

namespace {

class tstContext : public kvContext {
    KV_DECLARE_CLASS(tstContext)
};
KV_IMPLEMENT_CLASS(tstContext, kvContext)
KV_NO_FIELDS(tstContext)

int gRefusals = 0;

class tstExtension : public kvContextExt {
    KV_DECLARE_CLASS(tstExtension)
public:
    void setContext(kvContext* context) override { _owner = context; }
    kvContext* _owner = nullptr;
};
KV_IMPLEMENT_CLASS(tstExtension, kvContextExt)
KV_NO_FIELDS(tstExtension)

class tstPickyExtension : public kvContextExt {
    KV_DECLARE_CLASS(tstPickyExtension)
public:
    bool checkContextRequirements(kvContext*) override { return ++gRefusals > 1; }
};
KV_IMPLEMENT_CLASS(tstPickyExtension, kvContextExt)
KV_NO_FIELDS(tstPickyExtension)

class tstLateExtension : public kvContextExt {
    KV_DECLARE_CLASS(tstLateExtension)
};
KV_IMPLEMENT_CLASS(tstLateExtension, kvContextExt)
KV_NO_FIELDS(tstLateExtension)

} // namespace

TEST_F(EngineTest, ObjectPoolHandsOutReadyInstancesAndTakesThemBack) {
    kvObjectPool* pool = kvObjectPool::_instantiate();
    tstLeaf::arkRegister();
    std::vector<tstLeaf*> taken;
    for (int i = 0; i < 51; ++i)
        taken.push_back(static_cast<tstLeaf*>(pool->allocate(tstLeaf::_Meta)));
    EXPECT_EQ(pool->getCount(), 100);
    EXPECT_EQ(pool->getFreeIndex(), 51);
    // The last one back needs no swap; an earlier one trades places.
    pool->deallocate(taken[50]);
    EXPECT_EQ(pool->get(50), taken[50]);
    taken[3]->_value = 77;
    pool->deallocate(taken[3]);
    EXPECT_EQ(pool->getFreeIndex(), 49);
    EXPECT_EQ(pool->get(49), taken[3]);
    EXPECT_EQ(pool->get(3), taken[49]);
    EXPECT_EQ(taken[3]->_value, 5);
    // An object the pool does not hold, or one already free, changes nothing.
    tstLeaf* stranger = tstLeaf::_instantiate();
    pool->deallocate(stranger);
    pool->deallocate(taken[3]);
    EXPECT_EQ(pool->getFreeIndex(), 49);
    pool->_resetMode = false;
    taken[0]->_value = 1;
    pool->deallocate(taken[0]);
    EXPECT_EQ(taken[0]->_value, 1);
    stranger->release();
    pool->release();
}

TEST_F(EngineTest, ContextMakesEachExtensionOnceOnDemand) {
    tstExtension::arkRegister();
    tstPickyExtension::arkRegister();
    tstContext* context = tstContext::_instantiate();
    ASSERT_NE(context, nullptr);
    ASSERT_NE(context->getExtList(), nullptr);
    EXPECT_EQ(context->_iNumExts, 2);
    kvContextExt* ext = context->getExt("tstExtension");
    ASSERT_NE(ext, nullptr);
    EXPECT_EQ(static_cast<tstExtension*>(ext)->_owner, context);
    EXPECT_EQ(context->getExt("tstExtension"), ext);
    EXPECT_EQ(context->_pExtInstances->getCount(), 1);
    gRefusals = 0;
    EXPECT_EQ(context->getExt("tstPickyExtension"), nullptr);
    EXPECT_NE(context->getExt("tstPickyExtension"), nullptr);
    EXPECT_EQ(context->getExt("kvNothing"), nullptr);
    tstLateExtension::arkRegister();
    EXPECT_EQ(context->getExtMeta("tstLateExtension"), tstLateExtension::_Meta);
    EXPECT_EQ(context->_iNumExts, 3);
    context->release();
}

TEST_F(EngineTest, ContextWithoutExtensionClassesHasNoTable) {
    tstContext* context = tstContext::_instantiate();
    EXPECT_EQ(context->getExtList(), nullptr);
    EXPECT_EQ(context->getExt("tstExtension"), nullptr);
    context->release();
}

TEST_F(EngineTest, BitMaskGrowsWithClearBits) {
    kvBitMask* mask = kvBitMask::_instantiate();
    mask->setBitCount(40);
    ASSERT_EQ(mask->getCount(), 2);
    EXPECT_EQ(mask->get(1), 0u);
    mask->setAll();
    mask->setBitCount(33);
    EXPECT_EQ(mask->getCount(), 2);
    EXPECT_EQ(mask->get(1), 0xFFFFFFFFu);
    mask->setBitCount(40);
    EXPECT_EQ(mask->get(1), 1u);
    mask->release();

    kvBitMask* bits = kvBitMask::_instantiate();
    bits->addBit(true);
    EXPECT_EQ(bits->getBitCount(), 1u);
    EXPECT_EQ(bits->get(0), 1u);
    bits->addBit(false);
    bits->addBit(true);
    bits->removeBit(0);
    EXPECT_EQ(bits->getBitCount(), 2u);
    EXPECT_FALSE(bits->getBit(0));
    EXPECT_TRUE(bits->getBit(1));
    bits->release();
}

TEST_F(EngineTest, ObjectStringMapRemovesByMovingTheLastEntry) {
    kvObjectStringMap* map = kvObjectStringMap::_instantiate();
    tstLeaf* a = tstLeaf::_instantiate();
    tstLeaf* b = tstLeaf::_instantiate();
    tstLeaf* c = tstLeaf::_instantiate();
    map->addObject("a", a);
    map->addObject("b", b);
    map->addObject("c", c);
    map->addObject("b", a);
    EXPECT_EQ(map->find("b"), 1);
    EXPECT_EQ(map->removeByName("a"), Zuz::kSuccess);
    EXPECT_STREQ(map->getObjectName(0), "b");
    EXPECT_EQ(map->getObject(0), a);
    EXPECT_EQ(map->findObject("a"), nullptr);
    EXPECT_EQ(map->removeByName("a"), Zuz::kFailure);
    EXPECT_EQ(a->getRefCount(), 2u);
    map->removeAll();
    EXPECT_EQ(map->getCount(), 0);
    EXPECT_EQ(a->getRefCount(), 1u);
    EXPECT_EQ(c->getRefCount(), 1u);
    map->release();
    for (tstLeaf* o : {a, b, c})
        o->release();
}

TEST_F(EngineTest, DependencyListsAreDataOnly) {
    kvDependencyOrderedList* ordered = kvDependencyOrderedList::_instantiate();
    ASSERT_NE(ordered->_dependencies, nullptr);
    ordered->_dependencies->append(kvDependency{ordered, nullptr});
    EXPECT_EQ(ordered->_dependencies->getElementSize(), int(sizeof(kvDependency)));
    kvObject* copy = ordered->createCopy(kvObject::kDeepCopy);
    EXPECT_TRUE(copy->isAlikeDeep(ordered));
    copy->release();
    ordered->release();
}

TEST_F(EngineTest, StringTableFindsTextsByOffset) {
    for (int slots : {0, 4}) {
        kvStringTable* table = kvStringTable::_instantiate();
        table->setHashCapacity(slots);
        table->activate();
        EXPECT_EQ(table->append("a"), 0);
        EXPECT_EQ(table->append("bc"), 2);
        EXPECT_EQ(table->get(1), nullptr);
        EXPECT_STREQ(table->get(2), "bc");
        EXPECT_EQ(table->next(0), 2);
        EXPECT_EQ(table->next(2), -1);
        EXPECT_EQ(table->getCount(), 2);
        EXPECT_EQ(table->appendUnique("bc"), 2);
        EXPECT_EQ(table->append("bc"), 5);
        table->append("d");
        table->append("e");
        EXPECT_EQ(table->find("d"), 8) << slots;
        EXPECT_EQ(table->find("e"), 10) << slots;
        if (slots) {
            EXPECT_GE(table->getHashCapacity(), 8);
        }
        EXPECT_EQ(table->setCount(9), Zuz::kFailure);
        EXPECT_EQ(table->setCount(1), Zuz::kSuccess);
        EXPECT_EQ(table->find("bc"), -1);
        EXPECT_EQ(table->find("a"), 0);
        table->rehash(0);
        EXPECT_EQ(table->find("a"), 0);
        EXPECT_EQ(table->hash(nullptr), 0);
        table->release();
    }
}

TEST_F(EngineTest, NamedObjectInfoKeepsOneObjectPerName) {
    kvNamedObjectInfo* info = kvNamedObjectInfo::_instantiate();
    kvNamedObject* first = kvNamedObject::_instantiate();
    kvNamedObject* twin = kvNamedObject::_instantiate();
    kvNamedObject* unnamed = kvNamedObject::_instantiate();
    first->setName("wheel");
    twin->setName("wheel");
    info->appendUnique(first);
    info->appendUnique(twin);
    info->appendUnique(first);
    info->appendUnique(unnamed);
    EXPECT_EQ(info->_objects->getCount(), 2);
    EXPECT_EQ(info->resolve("wheel", nullptr), first);
    EXPECT_EQ(info->resolve("", nullptr), unnamed);
    EXPECT_EQ(info->resolve(nullptr, nullptr), nullptr);
    info->remove("wheel");
    EXPECT_EQ(info->resolve("wheel", nullptr), nullptr);
    EXPECT_EQ(first->getRefCount(), 1u);
    info->remove(unnamed);
    EXPECT_EQ(info->_objects->getCount(), 0);
    for (kvNamedObject* o : {first, twin, unnamed})
        o->release();
    info->release();
}
