// Class tree, creation rules and reference tracing of engine objects.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "TestClasses.h"
#include "engine/core/ark/kvArkCore.h"
#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvDataLists.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvInternalFunctionList.h"
#include "engine/core/object/kvMemoryPool.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvRefMetaField.h"

using namespace Zuz::Core;
using namespace tst;

namespace {

// Two classes whose fields name each other, and a small tree under tstLeaf:
//   tstLeaf -> tstBranchA -> tstTwig, tstLeaf -> tstBranchB
class tstPing;
class tstPong;

class tstPing : public kvObject {
    KV_DECLARE_CLASS(tstPing)
public:
    tstPong* _pong;
    KV_FIELD_HANDLES(_pong)
};

class tstPong : public kvObject {
    KV_DECLARE_CLASS(tstPong)
public:
    tstPing* _ping;
    KV_FIELD_HANDLES(_ping)
};

KV_IMPLEMENT_CLASS(tstPing, kvObject)
KV_FIELDS(tstPing)
KV_OBJECT_FIELD(_pong, tstPong);
KV_FIELDS_END

KV_IMPLEMENT_CLASS(tstPong, kvObject)
KV_FIELDS(tstPong)
KV_OBJECT_FIELD(_ping, tstPing);
KV_FIELDS_END

class tstBranchA : public tstLeaf {
    KV_DECLARE_CLASS(tstBranchA)
};
KV_IMPLEMENT_CLASS(tstBranchA, tstLeaf)
KV_NO_FIELDS(tstBranchA)

class tstTwig : public tstBranchA {
    KV_DECLARE_CLASS(tstTwig)
};
KV_IMPLEMENT_CLASS(tstTwig, tstBranchA)
KV_NO_FIELDS(tstTwig)

class tstBranchB : public tstLeaf {
    KV_DECLARE_CLASS(tstBranchB)
};
KV_IMPLEMENT_CLASS(tstBranchB, tstLeaf)
KV_NO_FIELDS(tstBranchB)

class tstShape : public kvObject {
    KV_DECLARE_CLASS(tstShape)
};
KV_IMPLEMENT_ABSTRACT_CLASS(tstShape, kvObject)
KV_NO_FIELDS(tstShape)

int gHookCalls = 0;
int countingHook(const kvObject*) {
    ++gHookCalls;
    return 7;
}

std::string traced(void (*fn)(void*), void* data) {
    return capturePrinted(fn, data);
}

} // namespace

TEST_F(EngineTest, ClassesNamingEachOtherRegisterWithoutRecursion) {
    tstPing::arkRegister();
    ASSERT_NE(tstPing::_Meta, nullptr);
    ASSERT_NE(tstPong::_Meta, nullptr);
    EXPECT_TRUE(tstPing::_Meta->hasValidity(kvMetaObject::kInternals));
    EXPECT_TRUE(tstPong::_Meta->hasValidity(kvMetaObject::kInternals));
    EXPECT_FALSE(tstPing::_Meta->hasValidity(kvMetaObject::kBusy));
    EXPECT_FALSE(tstPong::_Meta->hasValidity(kvMetaObject::kBusy));
    EXPECT_EQ(static_cast<kvObjectRefMetaField*>(tstPing::k_pong)->_metaObject, tstPong::_Meta);
    EXPECT_EQ(static_cast<kvObjectRefMetaField*>(tstPong::k_ping)->_metaObject, tstPing::_Meta);
}

TEST_F(EngineTest, DerivedTypesAreNumberedInPreOrder) {
    tstTwig::arkRegister();
    tstBranchB::arkRegister();
    kvMetaObject* leaf = tstLeaf::_Meta;
    ASSERT_EQ(leaf->getDerivedTypeCount(), 4);
    const kvMetaObject* expected[] = {tstLeaf::_Meta, tstBranchA::_Meta, tstTwig::_Meta, tstBranchB::_Meta};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(leaf->getDerivedType(i), expected[i]) << i;
    EXPECT_EQ(leaf->getDerivedType(4), nullptr);
    EXPECT_EQ(leaf->getDerivedType(-1), nullptr);
    EXPECT_EQ(tstTwig::_Meta->getDerivedTypeCount(), 1);

    // createInstance(i) makes the i-th derived type.
    kvObject* twig = leaf->createInstance(2);
    ASSERT_NE(twig, nullptr);
    EXPECT_EQ(twig->getMeta(), tstTwig::_Meta);
    EXPECT_TRUE(twig->isOfType(tstLeaf::_Meta));
    twig->release();
    EXPECT_EQ(leaf->createInstance(9), nullptr);
}

TEST_F(EngineTest, UnknownPoolNameCreatesInTheCurrentPool) {
    tstLeaf::arkRegister();
    tstLeaf::_Meta->setPool("noSuchPool");
    kvObject* made = tstLeaf::_Meta->createInstance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getMemoryPool(), kvMemoryPool::getCurrentMemoryPool());
    made->release();
    tstLeaf::_Meta->setPool("");
}

TEST_F(EngineTest, PersistentInstancesNeedAValidatedConcreteClass) {
    tstLeaf::arkRegister();
    kvObject* read = tstLeaf::_Meta->createPersistentInstance();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getRefCount(), 1u);
    read->release();

    tstShape::arkRegister();
    EXPECT_EQ(tstShape::_Meta->createPersistentInstance(), nullptr);
    kvMetaObject* lazy = tstTwig::getClassTypeLazy();
    ASSERT_FALSE(lazy->hasValidity(kvMetaObject::kInternals));
    EXPECT_EQ(lazy->createPersistentInstance(), nullptr);
}

TEST_F(EngineTest, PersistentInstanceOfAnAbstractClassIsItsConcreteClass) {
    // A scene file names an object by its abstract class (the write proxy); reading it back makes
    // the concrete class, as creating does.
    tstShape::arkRegister();
    tstLeaf::arkRegister();
    tstShape::_Meta->_abstractProxy = &tstLeaf::getClassMetaSafe;
    kvObject* read = tstShape::_Meta->createPersistentInstance();
    tstShape::_Meta->_abstractProxy = nullptr;
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getMeta(), tstLeaf::_Meta);
    EXPECT_EQ(read->getRefCount(), 1u);
    read->release();

    // A proxy to a class whose layout is not validated still gives nothing.
    tstShape::_Meta->_abstractProxy = &tstTwig::getClassTypeLazy;
    EXPECT_EQ(tstShape::_Meta->createPersistentInstance(), nullptr);
    tstShape::_Meta->_abstractProxy = nullptr;
}

TEST_F(EngineTest, WriteProxiesFollowTheAbstractClassOrAreCleared) {
    tstShape::arkRegister();
    tstLeaf::arkRegister();
    tstShape::_Meta->_abstractProxy = &tstLeaf::getClassMetaSafe;
    tstShape::_Meta->_writeProxy = &tstShape::getClassMetaSafe;
    kvMetaObject::forceWriteAbstract();
    ASSERT_NE(tstLeaf::_Meta->_writeProxy, nullptr);
    EXPECT_EQ(tstLeaf::_Meta->_writeProxy(), tstShape::_Meta);
    kvMetaObject::forceWriteConcrete();
    EXPECT_EQ(tstLeaf::_Meta->_writeProxy, nullptr);
    EXPECT_EQ(tstShape::_Meta->_writeProxy, nullptr);
    tstShape::_Meta->_abstractProxy = nullptr;
}

TEST_F(EngineTest, PlaceholderMetaObjectIsNamedUninitialized) {
    kvMetaObject* dummy = ArkCore->getDummyMetaObject();
    ASSERT_NE(dummy, nullptr);
    EXPECT_STREQ(dummy->getName(), "<uninitialized>");
    EXPECT_EQ(ArkCore->getDummyMetaObject(), dummy);
}

TEST_F(EngineTest, ReferenceTracingPrintsForTheWatchedObjectAndCount) {
    kvObject* watched = tstLeaf::_instantiateFromPool(nullptr);
    kvObject* other = tstLeaf::_instantiateFromPool(nullptr);
    ASSERT_NE(watched, nullptr);
    kvObject::_setObjectTrigger(0, watched, -1);
    struct Pair {
        kvObject* watched;
        kvObject* other;
    } pair{watched, other};
    const std::string any = traced(
        [](void* p) {
            auto* objects = static_cast<Pair*>(p);
            objects->watched->incrementRefCount();
            objects->other->incrementRefCount();
            objects->watched->decrementRefCount();
            objects->other->decrementRefCount();
        },
        &pair);
    EXPECT_EQ(any, "ref() called on tstLeaf (address 0x@ ref 2)\n"
                   "release() called on tstLeaf (address 0x@ ref 2)\n");

    // With a count to watch, only that count is reported; the hook answers for it.
    kvObject::_setObjectTrigger(0, watched, 3);
    kvObject::_refTrackHook = &countingHook;
    gHookCalls = 0;
    const std::string counted = traced(
        [](void* p) {
            kvObject* o = static_cast<Pair*>(p)->watched;
            o->incrementRefCount();
            o->incrementRefCount();
            o->decrementRefCount();
            o->decrementRefCount();
        },
        &pair);
    EXPECT_EQ(counted, "ref() called on tstLeaf (address 0x@ ref 3)\n"
                       "release() called on tstLeaf (address 0x@ ref 3)\n");
    EXPECT_EQ(gHookCalls, 1);
    EXPECT_EQ(kvObject::_refTrack(watched), 0) << "count 1 is not watched";

    // Trigger numbers other than 0 and 1 are ignored; clearing stops the reports.
    kvObject::_setObjectTrigger(2, other, -1);
    kvObject::_setObjectTrigger(0, nullptr, -1);
    kvObject::_refTrackHook = nullptr;
    EXPECT_EQ(traced(
                  [](void* p) {
                      auto* objects = static_cast<Pair*>(p);
                      objects->other->incrementRefCount();
                      objects->other->decrementRefCount();
                  },
                  &pair),
              "");
    watched->release();
    other->release();
}

TEST_F(EngineTest, NoCleanListsKeepTheirCapacity) {
    struct Case {
        const char* what;
        kvDataList* list;
        int keptCapacity;
    };
    kvCharList* plain = kvCharList::_instantiate();
    kvCharListNoClean* keeping = kvCharListNoClean::_instantiate();
    kvIntListNoClean* keepingInts = kvIntListNoClean::_instantiate();
    kvUnsignedIntListNoClean* keepingUnsigned = kvUnsignedIntListNoClean::_instantiate();
    for (int i = 0; i < 5; ++i) {
        plain->append(char('a' + i));
        keeping->append(char('a' + i));
        keepingInts->append(i);
        keepingUnsigned->append(unsigned(i));
    }
    const Case cases[] = {{"kvCharList", plain, 5},
                          {"kvCharListNoClean", keeping, 8},
                          {"kvIntListNoClean", keepingInts, 8},
                          {"kvUnsignedIntListNoClean", keepingUnsigned, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.list->_capacity, 8);
        c.list->clean();
        EXPECT_EQ(c.list->_capacity, c.keptCapacity);
        EXPECT_EQ(c.list->_count, 5);
        c.list->release();
    }
}

TEST_F(EngineTest, TypedListsAnswerTheirElementSize) {
    struct Case {
        const char* what;
        kvDataList* list;
        int size;
    };
    const Case cases[] = {
        {"char", kvCharList::_instantiate(), 1},
        {"bool", kvBoolList::_instantiate(), 1},
        {"short", kvShortList::_instantiate(), 2},
        {"int", kvIntList::_instantiate(), 4},
        {"float", kvFloatList::_instantiate(), 4},
        {"long long", kvLongList::_instantiate(), 8},
        // Pointers are native in memory.
        {"pointer", kvPointerList::_instantiate(), int(sizeof(void*))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.list, nullptr);
        EXPECT_EQ(c.list->getElementSize(), c.size);
        c.list->release();
    }
}

std::string gRun;

TEST(FunctionList, GrowsByHalvesAndRunsEveryFunctionInOrder) {
    __internalFunctionList* list = __internalFunctionList::create();
    ASSERT_NE(list, nullptr);
    gRun.clear();
    std::string expectedRun;
    std::vector<int> capacities;
    for (int i = 0; i < 40; ++i) {
        list->append(i % 3 == 0 ? +[] { gRun += 'a'; } : +[] { gRun += 'b'; });
        expectedRun += i % 3 == 0 ? 'a' : 'b';
        if (capacities.empty() || capacities.back() != list->getCapacity())
            capacities.push_back(list->getCapacity());
    }
    // Linear in the count, never the count times itself.
    EXPECT_EQ(capacities, (std::vector<int>{4, 6, 9, 13, 19, 28, 42}));
    EXPECT_EQ(list->getCount(), 40);
    list->runAll();
    EXPECT_EQ(gRun, expectedRun);
    __internalFunctionList::destroy(list);
}
