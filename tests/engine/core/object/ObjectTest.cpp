#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "EngineFixture.h"
#include "TestClasses.h"
#include "engine/core/ark/kvArkCore.h"
#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvInternalObjectList.h"
#include "engine/core/object/kvMemoryPool.h"
#include "engine/core/object/kvMemoryPoolFactory.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/core/object/kvStringMetaField.h"

using namespace Zuz::Core;
using namespace tst;

namespace {

// Golden text of tstEveryKind printed two levels deep; addresses masked,
// pointers are 64-bit here.
const char* const kGolden = "0x@ (type tstEveryKind)\n"
                            "{\n"
                            "\t_flag = true\n"
                            "\t_c = -3\n"
                            "\t_uc = 200\n"
                            "\t_s = -300\n"
                            "\t_us = -25536\n"
                            "\t_i = 42\n"
                            "\t_ui = 5\n"
                            "\t_l = -9000000000\n"
                            "\t_ul = 9000000000\n"
                            "\t_f = 1.500000\n"
                            "\t_d = 0.25\n"
                            "\t_e = kFields\n"
                            "\t_ints = 7\n"
                            "\t_floats = 2.500000\n"
                            "\t_owned = 0x@\n"
                            "\t0x@ (type tstLeaf)\n"
                            "\t{\n"
                            "\t\t_value = 5\n"
                            "\t\t_label = leaf\n"
                            "\t}\n"
                            "\t_shared = 0x@\n"
                            "\t_raw = 0x@\n"
                            "\t_pair = 0x@\n"
                            "\t_list = 0x@\n"
                            "\t0x@ (type kvIntList)\n"
                            "\t{\n"
                            "\t\t_count = 0\n"
                            "\t\t_capacity = 0\n"
                            "\t\t_data = 0x@\n"
                            "\t}\n"
                            "\t_block = 0x@\n"
                            "\t_name = start\n"
                            "\t_names = first\n"
                            "\t_record = _record\n"
                            "\t_before = 0x@\n"
                            "\t_after = 0x@\n"
                            "\t_function = 0x@\n"
                            "}\n";

std::string printed(kvObject* o, int depth) {
    struct Call {
        kvObject* o;
        int depth;
    } call{o, depth};
    return capturePrinted(
        [](void* p) {
            Call* c = static_cast<Call*>(p);
            c->o->printFields(c->depth, "");
        },
        &call);
}

// A class whose parent is registered only through it, and an abstract
// interface with a concrete proxy.
class tstChild : public tstLeaf {
    KV_DECLARE_CLASS(tstChild)
public:
    int32_t _extra;
    KV_FIELD_HANDLES(_extra)
};
KV_IMPLEMENT_CLASS(tstChild, tstLeaf)
KV_FIELDS(tstChild)
KV_FIELD(_extra, kvIntMetaField)->setDefault(11);
KV_FIELDS_END

class tstInterface : public kvObject {
    KV_DECLARE_CLASS(tstInterface)
};
KV_IMPLEMENT_ABSTRACT_CLASS(tstInterface, kvObject)
KV_NO_FIELDS(tstInterface)

class tstEmpty : public tstLeaf {
    KV_DECLARE_CLASS(tstEmpty)
};
KV_IMPLEMENT_CLASS(tstEmpty, tstLeaf)
KV_NO_FIELDS(tstEmpty)

} // namespace

TEST_F(EngineTest, PrintingMatchesGolden) {
    tstEveryKind* o = tstEveryKind::_instantiate();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(printed(o, 2), kGolden);
    EXPECT_EQ(printed(o, 0), "0x@ (type tstEveryKind)\n");
    o->release();
}

TEST_F(EngineTest, NewObjectHasDefaultsAndOneReference) {
    tstEveryKind* o = tstEveryKind::_instantiate();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->getRefCount(), 1u);
    EXPECT_EQ(o->_us, 40000);
    EXPECT_EQ(o->_ints[0], 7);
    EXPECT_EQ(o->_ints[2], 9);
    EXPECT_EQ(o->_floats[0], 2.5f);
    EXPECT_STREQ(o->_name.get(), "start");
    // String arrays reset only their first element, like every other
    // operation of the single kind.
    EXPECT_STREQ(o->_names[0], "first");
    EXPECT_EQ(o->_names[1], nullptr);
    EXPECT_EQ(o->_record.a, 1);
    EXPECT_EQ(o->_record.b, 2);
    ASSERT_NE(o->_owned, nullptr);
    EXPECT_EQ(o->_owned->getRefCount(), 1u);
    EXPECT_EQ(o->_raw, reinterpret_cast<void*>(uintptr_t(0x1234)));
    ASSERT_NE(o->_block, nullptr);
    // The virtual-function field takes the first entry of the object's table.
    void* const* table;
    std::memcpy(&table, static_cast<void*>(o), sizeof table);
    EXPECT_EQ(o->_function, table[0]);
    o->release();
}

TEST_F(EngineTest, CountReleasesExactlyOnceOnLastDecrement) {
    tstLeaf* o = tstLeaf::_instantiate();
    const int64_t live = gStatObjectCount;
    o->incrementRefCount();
    o->incrementRefCount();
    o->decrementRefCount();
    o->decrementRefCount();
    EXPECT_EQ(gStatObjectCount, live);
    EXPECT_EQ(o->getRefCount(), 1u);
    o->decrementRefCount();
    EXPECT_EQ(gStatObjectCount, live - 1);
}

// Count changes made on several threads at once all land, whichever path makes them: an object's
// increment and decrement, and a pool's own unref, all serialise on the one process-wide count
// lock. A path that changed the word outside that lock would lose updates here.
TEST_F(EngineTest, CountChangesFromManyThreadsAllLand) {
    constexpr int kThreads = 4;
    constexpr uint32_t kRounds = 50000;
    struct Case {
        const char* what;
        kvObject* object;
        void (*drop)(kvObject*);
    };
    tstLeaf* leaf = tstLeaf::_instantiate();
    kvMemoryPool* pool = kvCreateMemoryPoolOfClass("kvArenaMemoryPool");
    ASSERT_NE(leaf, nullptr);
    ASSERT_NE(pool, nullptr);
    const Case cases[] = {
        {"object", leaf, [](kvObject* o) { o->decrementRefCount(); }},
        {"pool", pool, [](kvObject* o) { static_cast<kvMemoryPool*>(o)->unref(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<int> started{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&c, &started, t] {
                // All threads change the count at the same time.
                started.fetch_add(1);
                while (started.load() < kThreads) {
                }
                // Half the threads take references and give back all but one each round's pair;
                // the other half only take and drop in pairs.
                for (uint32_t i = 0; i < kRounds; ++i) {
                    c.object->incrementRefCount();
                    c.object->incrementRefCount();
                    c.drop(c.object);
                    if (t % 2)
                        c.drop(c.object);
                }
            });
        for (std::thread& t : threads)
            t.join();
        const uint32_t kept = kRounds * (kThreads / 2);
        EXPECT_EQ(c.object->getRefCount(), 1 + kept);
        for (uint32_t i = 0; i < kept; ++i)
            c.drop(c.object);
        EXPECT_EQ(c.object->getRefCount(), 1u);
    }
    leaf->decrementRefCount();
    pool->unref();
}

TEST_F(EngineTest, SmartPointerAssignOfItselfKeepsTheObject) {
    kvObject* slot = tstLeaf::_instantiate();
    kvSmartPointerAssign(slot, slot);
    ASSERT_EQ(slot->getRefCount(), 1u);
    kvObject* other = nullptr;
    kvSmartPointerAssign(other, slot);
    EXPECT_EQ(slot->getRefCount(), 2u);
    kvSmartPointerAssign(other, nullptr);
    kvSmartPointerAssignNoRef(slot, nullptr);
    EXPECT_EQ(slot, nullptr);
}

TEST_F(EngineTest, CopyWithUnknownMethodChangesNothing) {
    tstLeaf* a = tstLeaf::_instantiate();
    tstLeaf* b = tstLeaf::_instantiate();
    a->_value = 99;
    b->copy(a, 7);
    EXPECT_EQ(b->_value, 5);
    b->copy(a, kvObject::kShallowCopy);
    EXPECT_EQ(b->_value, 99);
    a->release();
    b->release();
}

TEST_F(EngineTest, ObjectsOfDifferentClassesAreNeverAlike) {
    tstLeaf* leaf = tstLeaf::_instantiate();
    tstChild* child = tstChild::_instantiate();
    EXPECT_FALSE(leaf->isAlikeDeep(child));
    EXPECT_FALSE(child->isAlikeShallow(leaf));
    EXPECT_TRUE(child->isOfType(tstLeaf::_Meta));
    EXPECT_FALSE(leaf->isOfType(tstChild::_Meta));
    leaf->release();
    child->release();
}

TEST_F(EngineTest, RegistrationRegistersParentsFirstAndOnlyOnce) {
    kvMetaObject* lazy = tstChild::getClassTypeLazy();
    EXPECT_FALSE(kvMetaIsComplete(lazy));
    tstChild* child = tstChild::_instantiate();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(tstChild::_Meta, lazy);
    EXPECT_TRUE(kvMetaIsComplete(tstLeaf::_Meta));
    EXPECT_EQ(lazy->_parent, tstLeaf::_Meta);
    EXPECT_LT(tstLeaf::_Meta->_index, lazy->_index);
    EXPECT_EQ(child->_extra, 11);
    EXPECT_EQ(child->_value, 5);
    // Inherited fields are the parent's own descriptors.
    EXPECT_EQ(lazy->getMetaField("_value"), tstLeaf::_Meta->getMetaField("_value"));
    const int types = kvMetaObject::getTypeCount();
    EXPECT_EQ(tstChild::arkRegisterInternal(), nullptr);
    EXPECT_EQ(kvMetaObject::getTypeCount(), types);
    EXPECT_EQ(kvMetaObject::findType("tstChild"), lazy);
    child->release();
}

TEST_F(EngineTest, ClassWithoutFieldsHasItsParentsFields) {
    tstEmpty::arkRegister();
    ASSERT_TRUE(kvMetaIsComplete(tstEmpty::_Meta));
    ASSERT_EQ(tstEmpty::_Meta->getMetaFieldCount(), tstLeaf::_Meta->getMetaFieldCount());
    for (int i = 0; i < tstEmpty::_Meta->getMetaFieldCount(); ++i)
        EXPECT_EQ(tstEmpty::_Meta->getIndexedMetaField(i), tstLeaf::_Meta->getIndexedMetaField(i));
    EXPECT_EQ(tstLeaf::_Meta->getDerivedType(0), tstLeaf::_Meta);
    EXPECT_EQ(tstEmpty::_Meta->getDerivedTypeCount(), 1);
}

TEST_F(EngineTest, AbstractClassCreatesNothingUnlessItHasAProxy) {
    EXPECT_EQ(tstInterface::_instantiate(), nullptr);
    tstInterface::_Meta->_abstractProxy = &tstLeaf::getClassMetaSafe;
    kvObject* made = tstInterface::_Meta->createInstance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getMeta(), tstLeaf::_Meta);
    made->release();
}

TEST_F(EngineTest, RunTimeFieldLivesInFrontOfTheObject) {
    tstLeaf::arkRegister();
    kvIntMetaField* extra = kvMetaField::make<kvIntMetaField>();
    extra->setBasicProperties("_runTime", nullptr, 0, nullptr);
    extra->setDefault(77);
    tstLeaf::_Meta->appendRunTimeFieldAndValidate(extra);
    extra->release();
    // A 4-byte field before an object whose fields align to 8.
    EXPECT_EQ(tstLeaf::_Meta->_runTimeSize, 8);
    EXPECT_EQ(extra->_offset, -4);
    tstLeaf* o = tstLeaf::_instantiate();
    ASSERT_NE(o, nullptr);
    int value;
    std::memcpy(&value, reinterpret_cast<char*>(o) - 4, sizeof value);
    EXPECT_EQ(value, 77);
    EXPECT_EQ(o->getClassStorage(), reinterpret_cast<char*>(o) - 8);
    o->release();
}

TEST_F(EngineTest, MetaObjectListTakesNewAncestorsBeforeTheClass) {
    tstChild::arkRegister();
    __internalObjectList* list = __internalNonRefCountedObjectList::makeDirect<__internalObjectList>();
    list->append(kvObject::_Meta);
    EXPECT_EQ(kvMetaObject::appendUniqueMetaObjectToListWithParents(list, tstChild::_Meta), 2);
    ASSERT_EQ(list->getCount(), 3);
    EXPECT_EQ(list->get(1), tstLeaf::_Meta);
    EXPECT_EQ(kvMetaObject::appendUniqueMetaObjectToListWithParents(list, tstLeaf::_Meta), 1);
    list->release();
}

TEST_F(EngineTest, FieldSetByStringFindsTheFieldByName) {
    tstScalars* o = tstScalars::_instantiate();
    o->setFieldByString("_i", "-17");
    o->setFieldByString("_e", "kBusy");
    o->setFieldByString("_flag", "FALSE");
    o->setFieldByString("_missing", "1");
    EXPECT_EQ(o->_i, -17);
    EXPECT_EQ(o->_e, 8);
    EXPECT_FALSE(o->_flag);
    o->release();
}

TEST_F(EngineTest, AlignedMemoryOfAnObjectHonoursTheAlignment) {
    tst::tstLeaf* owner = tst::tstLeaf::_instantiate();
    for (size_t alignment : {size_t(4), size_t(16), size_t(64), size_t(256), size_t(4096)}) {
        SCOPED_TRACE(alignment);
        auto* block = static_cast<unsigned char*>(owner->mallocAligned(100, alignment));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignment, 0u);
        for (int i = 0; i < 100; ++i)
            block[i] = static_cast<unsigned char>(i);
        block = static_cast<unsigned char*>(owner->reallocAligned(block, 5000, alignment));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignment, 0u);
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(block[i], i);
        owner->free(block);

        auto* zeroed = static_cast<unsigned char*>(owner->callocAligned(30, 7, alignment));
        ASSERT_NE(zeroed, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(zeroed) % alignment, 0u);
        for (int i = 0; i < 210; ++i)
            ASSERT_EQ(zeroed[i], 0);
        owner->free(zeroed);
    }
    for (size_t bad : {size_t(0), size_t(3), size_t(24)})
        EXPECT_EQ(owner->mallocAligned(8, bad), nullptr) << bad;
    EXPECT_EQ(owner->callocAligned(SIZE_MAX / 2, 4, 16), nullptr);
    owner->release();
}
