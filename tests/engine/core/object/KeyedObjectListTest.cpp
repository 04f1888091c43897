// Object lists kept in order of a pointer held by their elements, and the
// operations that add by class or by another list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "EngineFixture.h"
#include "TestClasses.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvObjectList.h"
#include "engine/core/object/kvRefMetaField.h"

using namespace Zuz::Core;
using namespace tst;

namespace {

void* key(uintptr_t value) {
    return reinterpret_cast<void*>(value);
}

// Elements keyed by their raw-pointer field.
class KeyedList : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        list = kvObjectList::_instantiate();
        field = static_cast<kvRefMetaField*>(tstEveryKind::getClassMetaSafe()->getMetaField("_raw"));
        ASSERT_NE(field, nullptr);
    }
    void TearDown() override {
        for (tstEveryKind* o : made)
            o->release();
        list->release();
        EngineTest::TearDown();
    }
    tstEveryKind* withKey(uintptr_t value) {
        tstEveryKind* o = tstEveryKind::_instantiate();
        o->_raw = key(value);
        made.push_back(o);
        return o;
    }
    std::vector<uintptr_t> keys() const {
        std::vector<uintptr_t> out;
        for (int i = 0; i < list->getCount(); ++i)
            out.push_back(reinterpret_cast<uintptr_t>(static_cast<tstEveryKind*>(list->get(i))->_raw));
        return out;
    }
    kvObjectList* list = nullptr;
    kvRefMetaField* field = nullptr;
    std::vector<tstEveryKind*> made;
};

} // namespace

TEST_F(KeyedList, BinaryFindAnswersThePlaceOfAKey) {
    EXPECT_EQ(list->fastBinaryFind(nullptr, key(0x20)), -1);
    EXPECT_EQ(list->fastBinaryFind(field, key(0x20)), 0);
    EXPECT_EQ(list->binarySearch(field, key(0x20)), nullptr);
    for (uintptr_t k : {0x10, 0x20, 0x30})
        list->append(withKey(k));
    struct Case {
        uintptr_t key;
        int position;
        int found; // index of the element binarySearch answers, -1 for none
    };
    const Case cases[] = {{0x05, 0, -1}, {0x10, 0, 0}, {0x20, 1, 1},
                          {0x25, 2, -1}, {0x30, 2, 2}, {0x40, 3, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(list->fastBinaryFind(field, key(c.key)), c.position);
        EXPECT_EQ(list->sortedFind(key(c.key), field), c.position);
        EXPECT_EQ(list->binarySearch(field, key(c.key)), c.found < 0 ? nullptr : list->get(c.found));
    }
    EXPECT_EQ(list->binarySearch(nullptr, key(0x20)), nullptr);
}

TEST_F(KeyedList, SortedAddAndBinaryInsertKeepTheOrderAndCountOnce) {
    tstEveryKind* b = withKey(0x20);
    EXPECT_EQ(list->sortedAdd(b, nullptr), -1);
    EXPECT_EQ(list->fastBinaryInsert(nullptr, b), -1);
    EXPECT_EQ(list->getCount(), 0);

    EXPECT_EQ(list->sortedAdd(b, field), 0);
    EXPECT_EQ(list->sortedAdd(withKey(0x10), field), 0);
    EXPECT_EQ(list->fastBinaryInsert(field, withKey(0x40)), 2);
    EXPECT_EQ(list->fastBinaryInsert(field, withKey(0x30)), 2);
    EXPECT_EQ(keys(), (std::vector<uintptr_t>{0x10, 0x20, 0x30, 0x40}));
    EXPECT_EQ(b->getRefCount(), 2u);
    // The same object again adds nothing.
    EXPECT_EQ(list->sortedAdd(b, field), 1);
    EXPECT_EQ(list->fastBinaryInsert(field, b), 1);
    EXPECT_EQ(list->getCount(), 4);
    EXPECT_EQ(b->getRefCount(), 2u);
}

TEST_F(KeyedList, BubbleSortOrdersByKeyAndKeepsCounts) {
    for (uintptr_t k : {0x30, 0x10, 0x40, 0x20, 0x10})
        list->append(withKey(k));
    list->bubbleSort(nullptr);
    EXPECT_EQ(keys(), (std::vector<uintptr_t>{0x30, 0x10, 0x40, 0x20, 0x10}));
    list->bubbleSort(field);
    EXPECT_EQ(keys(), (std::vector<uintptr_t>{0x10, 0x10, 0x20, 0x30, 0x40}));
    for (tstEveryKind* o : made)
        EXPECT_EQ(o->getRefCount(), 2u);
}

TEST_F(KeyedList, SortedRemovalTakesTheWholeRunOfOneObject) {
    tstEveryKind* a = withKey(1);
    tstEveryKind* b = withKey(2);
    tstEveryKind* c = withKey(3);
    tstEveryKind* absent = withKey(4);
    // Sorted by element address.
    std::vector<tstEveryKind*> order{a, b, b, b, c};
    std::sort(order.begin(), order.end());
    for (tstEveryKind* o : order)
        list->append(o);
    EXPECT_EQ(list->sortedRemoveAllByValue(absent), 0);
    EXPECT_EQ(list->sortedRemoveAllByValue(b), 3);
    EXPECT_EQ(list->getCount(), 2);
    EXPECT_EQ(b->getRefCount(), 1u);
    EXPECT_EQ(list->find(b), -1);
    // Vacated slots are null again.
    ASSERT_GE(list->getCapacity(), 5);
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(static_cast<kvObject**>(list->getData())[i], nullptr) << i;
}

TEST_F(KeyedList, AddingByClassAndByList) {
    tstScalars* scalars = tstScalars::_instantiate();
    tstEveryKind* every = withKey(1);
    EXPECT_EQ(list->appendMetaUnique(scalars), 0);
    // A tstScalars is not a tstEveryKind: the latter is added.
    EXPECT_EQ(list->appendMetaUnique(every), 1);
    // Another tstScalars is answered by the first element of that class or below.
    tstScalars* second = tstScalars::_instantiate();
    EXPECT_EQ(list->appendMetaUnique(second), 0);
    EXPECT_EQ(list->prependMetaUnique(second), 0);
    EXPECT_EQ(list->getCount(), 2);
    EXPECT_EQ(second->getRefCount(), 1u);

    kvObjectList* other = kvObjectList::_instantiate();
    other->concatenate(list);
    other->concatenate(list);
    EXPECT_EQ(other->getCount(), 4);
    EXPECT_EQ(scalars->getRefCount(), 4u);
    EXPECT_EQ(other->get(2), scalars);
    other->release();
    EXPECT_EQ(scalars->getRefCount(), 2u);
    second->release();
    scalars->release();
}
