#include <gtest/gtest.h>

#include <cstring>

#include "EngineFixture.h"
#include "TestClasses.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvMetaObject.h"

using namespace Zuz::Core;
using namespace tst;

namespace {

class CopyTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        a = tstEveryKind::_instantiate();
        b = tstEveryKind::_instantiate();
        shared = tstLeaf::_instantiate();
        a->_i = 1000;
        a->_owned->_value = 123;
        a->_name.set("changed");
        kvSmartPointerAssign(a->_shared, static_cast<kvObject*>(shared));
        static_cast<int*>(a->_block)[1] = 55;
        a->_list->append(4);
    }
    void TearDown() override {
        a->release();
        b->release();
        shared->release();
        EngineTest::TearDown();
    }
    tstEveryKind* a = nullptr;
    tstEveryKind* b = nullptr;
    tstLeaf* shared = nullptr;
};

} // namespace

TEST_F(CopyTest, DeepCopyGivesTheCopyObjectsOfItsOwn) {
    tstLeaf* ownedBefore = b->_owned;
    b->copyDeep(a);
    EXPECT_EQ(b->_i, 1000);
    EXPECT_EQ(b->_owned, ownedBefore);
    EXPECT_EQ(b->_owned->_value, 123);
    ASSERT_NE(b->_shared, nullptr);
    EXPECT_NE(b->_shared, a->_shared);
    EXPECT_EQ(shared->getRefCount(), 2u);
    EXPECT_NE(b->_block, a->_block);
    EXPECT_EQ(static_cast<int*>(b->_block)[1], 55);
    EXPECT_EQ(b->_name, a->_name);
    EXPECT_TRUE(b->isAlikeDeep(a));
    EXPECT_TRUE(b->isAlikeShallow(a));
    // Blocks are compared by address when exact.
    EXPECT_FALSE(b->isAlikeExactly(a));
}

TEST_F(CopyTest, ShallowCopySharesObjectsAndCopiesBlocks) {
    b->copyShallow(a);
    EXPECT_EQ(b->_owned, a->_owned);
    EXPECT_EQ(a->_owned->getRefCount(), 2u);
    EXPECT_EQ(b->_shared, a->_shared);
    EXPECT_EQ(shared->getRefCount(), 3u);
    EXPECT_EQ(b->_list, a->_list);
    EXPECT_NE(b->_block, a->_block);
    EXPECT_EQ(kvCoreHeap::sizeOf(b->_block), kvCoreHeap::sizeOf(a->_block));
    EXPECT_TRUE(b->isAlikeShallow(a));
    EXPECT_TRUE(b->isAlikeDeep(a));
}

TEST_F(CopyTest, DeepCopyOfAnEmptyReferenceClearsTheDestination) {
    kvSmartPointerAssign(b->_shared, static_cast<kvObject*>(shared));
    EXPECT_EQ(shared->getRefCount(), 3u);
    kvSmartPointerAssign(a->_shared, static_cast<kvObject*>(nullptr));
    b->copyDeep(a);
    EXPECT_EQ(b->_shared, nullptr);
    EXPECT_EQ(shared->getRefCount(), 1u);
}

TEST_F(CopyTest, AlikeComparisonNoticesEachKindOfDifference) {
    b->copyDeep(a);
    ASSERT_TRUE(b->isAlikeDeep(a));
    b->_owned->_value = 1;
    EXPECT_FALSE(b->isAlikeDeep(a));
    b->_owned->_value = 123;
    static_cast<int*>(b->_block)[2] = 8;
    EXPECT_FALSE(b->isAlikeShallow(a));
    static_cast<int*>(b->_block)[2] = static_cast<int*>(a->_block)[2];
    b->_name.set("other");
    EXPECT_FALSE(b->isAlikeDeep(a));
    b->_name.set("changed");
    b->_dependency._after = b;
    EXPECT_FALSE(b->isAlikeDeep(a));
}

TEST_F(CopyTest, ResetRestoresDefaultsAndLeavesBlocksAlone) {
    b->copyDeep(a);
    void* block = b->_block;
    b->_us = 1;
    b->_record = {9, 9};
    b->_ints[1] = 0;
    b->_e = 1;
    b->resetFields();
    EXPECT_EQ(b->_i, 42);
    EXPECT_EQ(b->_us, 40000);
    EXPECT_EQ(b->_e, int(kvMetaObject::kFields));
    EXPECT_EQ(b->_ints[1], 7);
    EXPECT_EQ(b->_record.a, 1);
    EXPECT_STREQ(b->_name.get(), "start");
    // A reset by value resets the referred objects, keeping them.
    EXPECT_EQ(b->_owned->_value, 5);
    EXPECT_EQ(b->_block, block);
    EXPECT_EQ(static_cast<int*>(b->_block)[1], 55);
}

TEST_F(CopyTest, CreateCopyMakesAnAlikeObjectFromTheSamePool) {
    kvObject* copy = a->createCopy(kvObject::kDeepCopy);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getMeta(), tstEveryKind::_Meta);
    EXPECT_TRUE(copy->isAlikeDeep(a));
    EXPECT_EQ(copy->getMemoryPool(), a->getMemoryPool());
    copy->release();
}

TEST_F(CopyTest, TraversalVisitsEveryFieldAndDescends) {
    struct Seen {
        int objects = 0;
        int fields = 0;
    } seen;
    a->traverseFields(
        [](kvObject*, kvMetaField* field, void* data) {
            Seen* s = static_cast<Seen*>(data);
            if (field)
                ++s->fields;
            else
                ++s->objects;
            return int(kContinue);
        },
        &seen);
    // a, its owned leaf, the shared leaf and the int list.
    EXPECT_EQ(seen.objects, 4);
    EXPECT_GT(seen.fields, 30);
}
