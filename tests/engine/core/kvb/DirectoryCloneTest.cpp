// A clone info configured from a directory learns the references to patch and to count from the
// directory's entries: the same references the graph's objects hold, so the clone is the same.

#include "KvbSupport.h"
#include "KvbTestClasses.h"
#include "engine/core/io/kvDirectory.h"
#include "engine/core/object/kvCloneInfo.h"
#include "engine/core/object/kvCoreHeap.h"

using namespace Zuz::Core;
using kvbtest::tstNode;

TEST_F(KvbTest, ACloneInfoFromADirectoryPatchesAndCountsWhatTheEntriesHold) {
    kvMemoryPool* inside = kvCoreHeap::currentPool();
    kvMemoryPool* elsewhere = nullptr;
    for (int handle = 0; handle < 73 && !elsewhere; ++handle)
        if (kvMemoryPool* pool = kvCoreHeap::poolByHandle(handle); pool && pool != inside)
            elsewhere = pool;
    ASSERT_NE(elsewhere, nullptr);

    // root -> a (field, list and block of references), root -> outside (another pool: counted,
    // never copied).
    tstNode* outside = tstNode::_instantiate(elsewhere);
    tstNode* root = tstNode::_instantiate(inside);
    tstNode* a = tstNode::_instantiate(inside);
    a->_i = 41;
    kvSmartPointerAssign(root->_child, a);
    kvSmartPointerAssign(root->_pair[0], outside);
    root->_children->append(a);
    auto* objects = static_cast<kvObject**>(kvCoreHeap::allocateZeroed(inside, 2 * sizeof(void*)));
    objects[0] = a;
    objects[1] = outside;
    a->incrementRefCount();
    outside->incrementRefCount();
    root->_objects = objects;
    a->decrementRefCount();

    kvDirectory* directory = kvDirectory::_instantiate();
    ASSERT_GE(directory->addObject(root, "root"), 0);
    kvCloneInfo* walked = kvCloneInfo::_instantiate();
    walked->configure(nullptr, root);
    kvCloneInfo* info = kvCloneInfo::_instantiate();
    info->configure(directory, root);
    EXPECT_EQ(info->_patchList->getCount(), walked->_patchList->getCount());
    EXPECT_EQ(info->_refCountList->getCount(), walked->_refCountList->getCount());
    EXPECT_EQ(info->_size, walked->_size);

    const unsigned outsideCount = outside->getRefCount();
    auto* copy = static_cast<tstNode*>(info->clone(inside));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, root);
    // References inside the graph lead into the clone, from fields, lists and blocks alike.
    ASSERT_NE(copy->_child, a);
    EXPECT_EQ(copy->_child->_i, 41);
    EXPECT_NE(copy->_children, root->_children);
    EXPECT_EQ(copy->_children->get(0), copy->_child);
    ASSERT_NE(copy->_objects, root->_objects);
    EXPECT_EQ(static_cast<kvObject**>(copy->_objects)[0], copy->_child);
    // The outside object is shared, counted once more for the field and once for the block.
    EXPECT_EQ(copy->_pair[0], outside);
    EXPECT_EQ(static_cast<kvObject**>(copy->_objects)[1], outside);
    EXPECT_EQ(outside->getRefCount(), outsideCount + 2);
    info->releaseClone(copy, inside);
    EXPECT_EQ(outside->getRefCount(), outsideCount);

    info->release();
    walked->release();
    dropAllReferences(directory);
    directory->decrementRefCount();
    root->decrementRefCount();
    outside->decrementRefCount();
}
