#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "TestClasses.h"
#include "engine/core/object/kvCloneInfo.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvMetaObject.h"

using namespace Zuz::Core;
using namespace tst;

namespace {

// A pool other than the current one, where objects lie outside a graph.
kvMemoryPool* otherPool() {
    kvMemoryPool* current = kvCoreHeap::currentPool();
    for (int handle = 0; handle < 73; ++handle)
        if (kvMemoryPool* pool = kvCoreHeap::poolByHandle(handle))
            if (pool != current)
                return pool;
    return nullptr;
}

} // namespace

TEST_F(EngineTest, CloneCountsAnOutsideObjectOnceAndReleasingRestoresIt) {
    kvMemoryPool* inside = kvCoreHeap::currentPool();
    kvMemoryPool* elsewhere = otherPool();
    ASSERT_NE(elsewhere, nullptr);
    tstLeaf* outside = tstLeaf::_instantiate(elsewhere);
    tstEveryKind* root = tstEveryKind::_instantiate(inside);
    root->_owned->_value = 31;
    root->_list->append(6);
    kvSmartPointerAssign(root->_shared, static_cast<kvObject*>(outside));
    ASSERT_EQ(outside->getRefCount(), 2u);

    kvCloneInfo* info = kvCloneInfo::_instantiate();
    info->configure(nullptr, root);
    EXPECT_GT(info->_size, 0u);
    EXPECT_EQ(info->_refCountList->getCount() > 0, true);
    const int nameCount = kvStringRef::getRefCount(root->_name.get());

    tstEveryKind* copy = static_cast<tstEveryKind*>(info->clone(inside));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, root);
    EXPECT_EQ(outside->getRefCount(), 3u);
    // Internal references lead into the clone, outside ones stay shared.
    EXPECT_NE(copy->_owned, root->_owned);
    EXPECT_EQ(copy->_owned->_value, 31);
    EXPECT_NE(copy->_list, root->_list);
    EXPECT_EQ(copy->_list->get(0), 6);
    EXPECT_NE(copy->_block, root->_block);
    EXPECT_EQ(copy->_shared, outside);
    // Strings are shared, not patched, and counted for the clone.
    EXPECT_EQ(copy->_name.get(), root->_name.get());
    EXPECT_EQ(kvStringRef::getRefCount(root->_name.get()), nameCount + 1);

    tstEveryKind* second = static_cast<tstEveryKind*>(info->clone(inside));
    EXPECT_EQ(outside->getRefCount(), 4u);
    info->releaseClone(second, inside);
    info->releaseClone(copy, inside);
    EXPECT_EQ(outside->getRefCount(), 2u);
    EXPECT_EQ(kvStringRef::getRefCount(root->_name.get()), nameCount);

    info->release();
    root->release();
    EXPECT_EQ(outside->getRefCount(), 1u);
    outside->release();
}

TEST_F(EngineTest, CloneOfAGraphWithACycleIsCollectedOnce) {
    tstEveryKind* a = tstEveryKind::_instantiate();
    tstEveryKind* b = tstEveryKind::_instantiate();
    kvSmartPointerAssign(a->_shared, static_cast<kvObject*>(b));
    kvSmartPointerAssign(b->_shared, static_cast<kvObject*>(a));
    kvCloneInfo* info = kvCloneInfo::_instantiate();
    info->configure(nullptr, a);
    tstEveryKind* copy = static_cast<tstEveryKind*>(info->clone(nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->_shared, b);
    EXPECT_EQ(static_cast<tstEveryKind*>(copy->_shared)->_shared, copy);
    info->releaseClone(copy, nullptr);
    info->release();
    kvSmartPointerAssign(b->_shared, static_cast<kvObject*>(nullptr));
    a->release();
    b->release();
}
