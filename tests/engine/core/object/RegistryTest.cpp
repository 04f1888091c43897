// The class registry across engine stops, and creation into reference holders.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "EngineFixture.h"
#include "TestClasses.h"
#include "engine/core/ark/kvArkCore.h"
#include "engine/core/diag/kvEventTracker.h"
#include "engine/core/diag/kvMemoryTracking.h"
#include "engine/core/object/kvArenaMemoryPool.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvInternalObjectList.h"
#include "engine/core/object/kvMemoryPool.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvMetaField.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvSmartPointer.h"

using namespace Zuz::Core;
using namespace tst;

namespace {

int registryCount() {
    return kvMetaObject::getTypeCount();
}

// Every class keeps its own position in the registry.
void expectIndicesMatchPositions() {
    for (int i = 0; i < registryCount(); ++i)
        EXPECT_EQ(kvMetaObject::getType(i)->_index, i) << kvMetaObject::getType(i)->getName();
}

} // namespace

namespace {
class tstLoner : public kvObject {
    KV_DECLARE_CLASS(tstLoner)
};
KV_IMPLEMENT_CLASS(tstLoner, kvObject)
KV_NO_FIELDS(tstLoner)
} // namespace

TEST_F(EngineTest, CuttingTheRegistryDropsOnlyClassesRegisteredAfterTheCore) {
    const int coreClasses = ArkCore->_coreClassCount;
    const int coreKinds = ArkCore->_coreMetaFieldCount;
    ASSERT_GT(coreClasses, 0);
    ASSERT_LE(coreClasses, registryCount());
    const int classesBefore = registryCount();
    const int kindsBefore = kvMetaField::getMetaFieldTypes()->getCount();
    kvMetaObject* root = kvObject::_Meta;
    const int rootChildren = root->getChildCount();

    tstLoner::arkRegister();
    tstEveryKind::arkRegister();
    ASSERT_NE(kvMetaObject::findType("tstEveryKind"), nullptr);
    ASSERT_NE(kvMetaObject::findType("tstLeaf"), nullptr);
    EXPECT_NE(tstEveryKind::k_owned, nullptr);

    // A class with a live object stays, and so do its parent and the class
    // its reference field names, though that one has no object left.
    kvObject* kept = tstEveryKind::_instantiateFromPool(nullptr);
    ASSERT_NE(kept, nullptr);
    static_cast<kvObjectRefMetaField*>(tstEveryKind::k_owned)->set(kept, nullptr);
    ASSERT_EQ(tstLeaf::_Meta->getInstanceCount(true), 0);
    ArkCore->cutRegistry(coreClasses, coreKinds);
    EXPECT_EQ(kvMetaObject::findType("tstEveryKind"), tstEveryKind::_Meta);
    EXPECT_EQ(kvMetaObject::findType("tstScalars"), tstScalars::_Meta);
    EXPECT_EQ(kvMetaObject::findType("tstLeaf"), tstLeaf::_Meta);
    EXPECT_NE(tstEveryKind::k_owned, nullptr);
    EXPECT_EQ(kvMetaObject::findType("tstLoner"), nullptr);
    EXPECT_EQ(tstLoner::_Meta, nullptr);
    EXPECT_EQ(root->getChild("tstLoner"), nullptr);
    expectIndicesMatchPositions();
    // The kept object still copies and compares through its fields.
    kvSmartPointer<kvObject> copy = kept->createCopyRef(kvObject::kDeepCopy);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->isAlikeDeep(kept));
    copy = nullptr;
    kept->release();

    ArkCore->cutRegistry(coreClasses, coreKinds);
    EXPECT_LE(registryCount(), classesBefore);
    EXPECT_LE(kvMetaField::getMetaFieldTypes()->getCount(), kindsBefore);
    for (const char* name : {"tstEveryKind", "tstScalars", "tstLeaf"})
        EXPECT_EQ(kvMetaObject::findType(name), nullptr) << name;
    EXPECT_EQ(tstEveryKind::_Meta, nullptr);
    EXPECT_EQ(tstLeaf::_Meta, nullptr);
    EXPECT_EQ(tstEveryKind::k_owned, nullptr);
    EXPECT_EQ(tstScalars::k_i, nullptr);
    EXPECT_LE(root->getChildCount(), rootChildren);
    EXPECT_EQ(root->getChild("tstScalars"), nullptr);
    EXPECT_NE(kvMetaObject::findType("kvIntList"), nullptr);
    for (int k = 0; k < kvMetaField::getMetaFieldTypes()->getCount(); ++k)
        EXPECT_NE(kvMetaObject::findType(kvMetaField::getMetaFieldTypes()->get(k)->getMetaName()), nullptr);
    expectIndicesMatchPositions();

    // The dropped classes register afresh, with working fields.
    kvObject* again = tstEveryKind::_instantiateFromPool(nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getMeta(), kvMetaObject::findType("tstEveryKind"));
    EXPECT_TRUE(again->getMeta()->hasValidity(kvMetaObject::kInternals));
    again->setFieldByString("_i", "17");
    EXPECT_STREQ(again->getFieldByString(tstScalars::k_i).get(), "17");
    EXPECT_EQ(static_cast<tstEveryKind*>(again)->_i, 17);
    ASSERT_NE(static_cast<tstEveryKind*>(again)->_owned, nullptr);
    EXPECT_EQ(static_cast<tstEveryKind*>(again)->_owned->getMeta(), kvMetaObject::findType("tstLeaf"));
    again->release();
    expectIndicesMatchPositions();
}

TEST(EngineRestart, LateClassesAreGoneAfterStopAndCoreClassesComeBack) {
    int firstCoreCount = -1;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(kvRefKelvane(kKelvaneVersion), 0);
        const int coreCount = ArkCore->_coreClassCount;
        if (firstCoreCount < 0)
            firstCoreCount = coreCount;
        EXPECT_EQ(coreCount, firstCoreCount);
        EXPECT_EQ(kvMetaObject::findType("tstLeaf"), nullptr);
        EXPECT_EQ(tstLeaf::_Meta, nullptr);
        EXPECT_NE(kvMetaObject::findType("kvMetaEnum"), nullptr);
        EXPECT_NE(kvMetaObject::findType("kvKVBFile"), nullptr);

        kvObject* leaf = tstLeaf::_instantiateFromPool(nullptr);
        ASSERT_NE(leaf, nullptr);
        EXPECT_EQ(leaf->getRefCount(), 1u);
        EXPECT_GT(registryCount(), coreCount);
        leaf->setFieldByString("_value", "5");
        EXPECT_EQ(static_cast<tstLeaf*>(leaf)->_value, 5);
        leaf->release();

        kvReleaseKelvane();
        EXPECT_EQ(ArkCore, nullptr);
        EXPECT_EQ(tstLeaf::_Meta, nullptr);
        EXPECT_EQ(tstLeaf::k_value, nullptr);
        EXPECT_EQ(gStatObjectCount, 0);
    }
    EXPECT_EQ(kvCoreHeap::liveBlockCount(), 0);
}

// A class named by a reference before it registers gets its meta object at
// once; when the engine stops before the class registers, that meta object
// goes with the engine and the next start begins afresh.
TEST(EngineRestart, MetaObjectOfAClassThatNeverRegisteredGoesWithTheEngine) {
    ASSERT_EQ(kvRefKelvane(kKelvaneVersion), 0);
    kvMetaObject* lazy = tstScalars::getClassTypeLazy();
    ASSERT_NE(lazy, nullptr);
    EXPECT_FALSE(lazy->hasValidity(kvMetaObject::kInternals));
    kvReleaseKelvane();
    EXPECT_EQ(tstScalars::_Meta, nullptr);
    EXPECT_EQ(gStatObjectCount, 0);
    EXPECT_EQ(kvCoreHeap::liveBlockCount(), 0);

    ASSERT_EQ(kvRefKelvane(kKelvaneVersion), 0);
    kvObject* made = tstScalars::_instantiateFromPool(nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<tstScalars*>(made)->_i, 42);
    made->release();
    kvReleaseKelvane();
    EXPECT_EQ(gStatObjectCount, 0);
    EXPECT_EQ(kvCoreHeap::liveBlockCount(), 0);
}

// Creation into a holder: the holder owns the only reference and drops it.
TEST_F(EngineTest, InstanceReferencesOwnTheOnlyReference) {
    tstLeaf::arkRegister();
    kvMetaObject* meta = tstLeaf::getClassMeta();
    ASSERT_NE(meta, nullptr);
    const int index = meta->_index;
    kvMemoryPool* pool = kvMemoryPool::getCurrentMemoryPool();

    struct Case {
        const char* what;
        kvSmartPointer<kvObject> (*make)(kvMetaObject* meta, int index, kvMemoryPool* pool);
    };
    const Case cases[] = {
        {"from a pool", [](kvMetaObject* m, int, kvMemoryPool* p) { return m->createInstanceRef(p); }},
        {"current pool", [](kvMetaObject* m, int, kvMemoryPool*) { return m->createInstanceRef(); }},
        {"by name",
         [](kvMetaObject*, int, kvMemoryPool*) { return kvMetaObject::createInstanceRef("tstLeaf"); }},
        {"by registry index",
         [](kvMetaObject*, int i, kvMemoryPool*) { return kvMetaObject::createInstanceRefByGlobalIndex(i); }},
        {"tracked",
         [](kvMetaObject* m, int, kvMemoryPool* p) {
             return m->createInstanceRefTracked(p, 0, "g", nullptr, nullptr, 1, 0);
         }},
        {"tracked by registry index",
         [](kvMetaObject*, int i, kvMemoryPool*) {
             return kvMetaObject::createInstanceRefByGlobalIndexTracked(i, 0, "g", nullptr, nullptr, 1, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t before = meta->_instanceCount;
        {
            kvSmartPointer<kvObject> made = c.make(meta, index, pool);
            ASSERT_TRUE(made);
            EXPECT_EQ(made->getMeta(), meta);
            EXPECT_EQ(made->getRefCount(), 1u);
            EXPECT_EQ(meta->_instanceCount, before + 1);
        }
        EXPECT_EQ(meta->_instanceCount, before);
    }

    // Nothing to make gives an empty holder.
    EXPECT_FALSE(kvMetaObject::createInstanceRef("noSuchClass"));
    EXPECT_FALSE(kvMetaObject::createInstanceRefByGlobalIndex(-1));
    EXPECT_FALSE(kvMetaObject::createInstanceRefByGlobalIndex(registryCount()));
    EXPECT_FALSE(
        kvMetaObject::createInstanceRefByGlobalIndexTracked(registryCount(), 0, "g", nullptr, nullptr, 1, 0));
}

TEST_F(EngineTest, CopyReferencesOwnTheOnlyReference) {
    kvObject* source = tstLeaf::_instantiateFromPool(nullptr);
    ASSERT_NE(source, nullptr);
    static_cast<tstLeaf*>(source)->_value = 9;
    {
        kvSmartPointer<kvObject> deep = source->createCopyRef(kvObject::kDeepCopy);
        kvSmartPointer<kvObject> shallow =
            source->createCopyRefFromMemoryPool(kvMemoryPool::getCurrentMemoryPool(), kvObject::kShallowCopy);
        kvSmartPointer<kvObject> viaStatic = kvObject::createCopyRef(source, kvObject::kDeepCopy);
        for (const kvSmartPointer<kvObject>* copy : {&deep, &shallow, &viaStatic}) {
            ASSERT_TRUE(*copy);
            EXPECT_NE(copy->get(), source);
            EXPECT_EQ((*copy)->getRefCount(), 1u);
            EXPECT_EQ(static_cast<tstLeaf*>(copy->get())->_value, 9);
        }
        EXPECT_EQ(tstLeaf::_Meta->_instanceCount, 4u);
    }
    EXPECT_EQ(tstLeaf::_Meta->_instanceCount, 1u);
    EXPECT_FALSE(kvObject::createCopyRef(nullptr, kvObject::kDeepCopy));
    EXPECT_EQ(source->getRefCount(), 1u);
    source->release();
}

// The tracked holder variants leave their event in the tracker of the object's pool.
TEST_F(EngineTest, TrackedInstanceReferencesRecordAnObjectEvent) {
    kvMemoryPool* pool = kvArenaMemoryPool::_instantiateFromPool(kvGetMemoryPool(kKVMemoryPoolBootstrap));
    ASSERT_NE(pool, nullptr);
    pool->setName("RefTracked");
    ASSERT_EQ(pool->activate(), kSuccess);
    kvEventTracker* tracker = kvCreateMemoryEventTracker(64);
    ASSERT_NE(tracker, nullptr);
    pool->setEventTracker(tracker);
    tstLeaf::arkRegister();
    {
        kvSmartPointer<kvObject> made =
            tstLeaf::getClassMeta()->createInstanceRefTracked(pool, 0, "g", "note", "maker.cpp", 21, 0);
        ASSERT_TRUE(made);
        EXPECT_EQ(made->getMemoryPool(), pool);
        ASSERT_EQ(tracker->getCount(), 1);
        kvEventData e;
        ASSERT_EQ(tracker->getEvent(0, &e), kSuccess);
        EXPECT_EQ(e._type, kvEventTracker::kObjectAllocation);
        EXPECT_STREQ(e._className, "tstLeaf");
        EXPECT_EQ(e._memory, made->getClassStorage());
        EXPECT_GE(e._size, int(sizeof(tstLeaf)));
        EXPECT_STREQ(e._sourceFile, "maker.cpp");
        EXPECT_EQ(e._line, 21u);
        EXPECT_STREQ(e._poolName, "RefTracked");
    }
    pool->setEventTracker(nullptr);
    tracker->deactivate();
    tracker->release();
    pool->unref();
}
