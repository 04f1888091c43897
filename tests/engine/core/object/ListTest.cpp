#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "EngineFixture.h"
#include "TestClasses.h"
#include "engine/core/ark/kvArkCore.h"
#include "engine/core/object/kvDataLists.h"
#include "engine/core/object/kvObjectList.h"
#include "engine/core/object/kvObjectListList.h"
#include "engine/core/object/kvStringMetaField.h"
#include "engine/core/object/kvStringRefList.h"

using namespace Zuz::Core;
using namespace tst;

TEST_F(EngineTest, DataListCapacityDoublesToAThousandThenGrowsByAThousand) {
    kvIntList* list = kvIntList::_instantiate();
    std::vector<int> capacities;
    for (int i = 0; i < 3100; ++i) {
        list->append(i);
        if (capacities.empty() || capacities.back() != list->getCapacity())
            capacities.push_back(list->getCapacity());
    }
    const std::vector<int> expected{4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 3072, 4096};
    EXPECT_EQ(capacities, expected);
    for (int i = 0; i < 3100; ++i)
        ASSERT_EQ(list->get(i), i);
    list->release();
}

TEST_F(EngineTest, SetCountAndCleanShrinkOnlyOnRequest) {
    kvFloatList* list = kvFloatList::_instantiate();
    list->setCount(10);
    EXPECT_EQ(list->getCount(), 10);
    EXPECT_EQ(list->getCapacity(), 16);
    list->setCount(2);
    EXPECT_EQ(list->getCapacity(), 16);
    list->clean();
    EXPECT_EQ(list->getCapacity(), 2);
    list->setCount(0);
    list->clean();
    EXPECT_EQ(list->getCapacity(), 0);
    EXPECT_EQ(list->getData(), nullptr);
    list->release();

    kvCharListNoClean* kept = kvCharListNoClean::_instantiate();
    kept->setCount(5);
    kept->setCount(1);
    kept->clean();
    EXPECT_EQ(kept->getCapacity(), 8);
    kept->release();
}

TEST_F(EngineTest, CapacityBelowTheCountIsRefused) {
    kvIntList* list = kvIntList::_instantiate();
    for (int i = 0; i < 6; ++i)
        list->append(i);
    list->setCapacity(3, sizeof(int));
    EXPECT_EQ(list->getCapacity(), 8);
    EXPECT_EQ(list->getCount(), 6);
    EXPECT_EQ(list->get(5), 5);
    list->release();
}

TEST_F(EngineTest, InsertRemoveAndSearchKeepOrder) {
    kvIntList* list = kvIntList::_instantiate();
    const int first[] = {10, 30, 50};
    list->append4(3, first);
    const int middle[] = {20};
    list->insert4(1, 1, middle);
    list->insert4(9, 1, middle);
    ASSERT_EQ(list->getCount(), 4);
    EXPECT_EQ(list->get(1), 20);
    EXPECT_EQ(list->sortedFind(30), 2);
    EXPECT_EQ(list->sortedFind(31), -1);
    EXPECT_EQ(list->binaryInsert(31), 3);
    EXPECT_EQ(list->binaryInsert(99), 4);
    EXPECT_EQ(list->binaryInsert(0), 0);
    EXPECT_EQ(list->find(50, 0), 3);
    EXPECT_EQ(list->find(10, 1), -1);
    list->remove4(1, 5);
    EXPECT_EQ(list->getCount(), 4);
    list->remove4(0, 2);
    ASSERT_EQ(list->getCount(), 2);
    EXPECT_EQ(list->get(0), 30);
    list->release();

    kvIntList* empty = kvIntList::_instantiate();
    EXPECT_EQ(empty->sortedFind(1), -1);
    EXPECT_EQ(empty->binaryInsert(1), 0);
    empty->release();
}

TEST_F(EngineTest, SortsAgreeWithTheStandardLibrary) {
    std::mt19937 random(7);
    for (int n : {0, 1, 2, 3, 5, 17, 200}) {
        std::vector<float> values(static_cast<size_t>(n));
        for (float& v : values)
            v = float(random() % 50);
        kvFloatList* quick = kvFloatList::_instantiate();
        kvIntList* bubble = kvIntList::_instantiate();
        for (float v : values) {
            quick->append(v);
            bubble->append(int(v));
        }
        quick->quickSort();
        bubble->bubbleSort4([](const void* a, const void* b) {
            return *static_cast<const int*>(a) - *static_cast<const int*>(b);
        });
        std::sort(values.begin(), values.end());
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(quick->get(i), values[size_t(i)]) << n;
            ASSERT_EQ(bubble->get(i), int(values[size_t(i)])) << n;
        }
        EXPECT_EQ(bubble->findFirstUnsorted(
                      [](const void* a, const void* b) {
                          return *static_cast<const int*>(a) - *static_cast<const int*>(b);
                      },
                      4),
                  -1);
        quick->release();
        bubble->release();
    }
}

TEST_F(EngineTest, ObjectListHoldsOneReferencePerElement) {
    kvObjectList* list = kvObjectList::_instantiate();
    tstLeaf* a = tstLeaf::_instantiate();
    tstLeaf* b = tstLeaf::_instantiate();
    list->append(a);
    list->append(b);
    list->append(a);
    list->append(a);
    EXPECT_EQ(a->getRefCount(), 4u);
    EXPECT_EQ(list->removeByValue(a, 0), Zuz::kSuccess);
    EXPECT_EQ(a->getRefCount(), 3u);
    list->append(a);
    EXPECT_EQ(list->removeAllByValue(a, 0), 3);
    ASSERT_EQ(list->getCount(), 1);
    EXPECT_EQ(list->get(0), b);
    EXPECT_EQ(a->getRefCount(), 1u);
    EXPECT_EQ(list->appendUnique(b), 0);
    EXPECT_EQ(list->prependUnique(a), 1);
    EXPECT_EQ(list->get(0), a);
    list->setCount(1);
    EXPECT_EQ(b->getRefCount(), 1u);
    list->setCount(3);
    EXPECT_EQ(list->get(2), nullptr);
    list->setAll(a);
    EXPECT_EQ(a->getRefCount(), 4u);
    list->clearAll();
    EXPECT_EQ(a->getRefCount(), 1u);
    EXPECT_EQ(list->findByMeta(nullptr, 0), -1);
    list->append(b);
    EXPECT_EQ(list->findByMeta(kvObject::_Meta, 0), 3);
    EXPECT_EQ(list->search(static_cast<kvStringMetaField*>(tstLeaf::k_label), "leaf"), b);
    list->release();
    EXPECT_EQ(b->getRefCount(), 1u);
    a->release();
    b->release();
}

TEST_F(EngineTest, CopiedObjectListCountsItsElementsToo) {
    kvObjectList* list = kvObjectList::_instantiate();
    tstLeaf* a = tstLeaf::_instantiate();
    list->append(a);
    kvObject* shallow = list->createCopy(kvObject::kShallowCopy);
    EXPECT_EQ(a->getRefCount(), 3u);
    kvObject* deep = list->createCopy(kvObject::kDeepCopy);
    EXPECT_EQ(a->getRefCount(), 3u);
    EXPECT_NE(static_cast<kvObjectList*>(deep)->get(0), a);
    EXPECT_TRUE(deep->isAlikeDeep(list));
    shallow->release();
    deep->release();
    list->release();
    EXPECT_EQ(a->getRefCount(), 1u);
    a->release();
}

TEST_F(EngineTest, StringRefListCountsEveryString) {
    kvStringRefList* list = kvStringRefList::_instantiate();
    const kvStringRef abc("abc");
    list->append(abc);
    list->append("x");
    list->append(abc);
    EXPECT_EQ(kvStringRef::getRefCount(abc.get()), 3);
    EXPECT_EQ(list->appendUnique(kvStringRef("x")), 1);
    EXPECT_EQ(list->removeAllByValue(abc, 0), 2);
    EXPECT_EQ(kvStringRef::getRefCount(abc.get()), 1);
    list->append(abc);
    kvObject* copy = list->createCopy(kvObject::kDeepCopy);
    EXPECT_EQ(kvStringRef::getRefCount(abc.get()), 3);
    copy->release();
    list->release();
    EXPECT_EQ(kvStringRef::getRefCount(abc.get()), 1);
}

TEST_F(EngineTest, ListsOfListsRegisterTheirElementClassAndKeepTheirElements) {
    struct Case {
        void (*registerList)();
        const char* list;
        const char* element;
    };
    const Case cases[] = {
        {&kvObjectListList::arkRegister, "kvObjectListList", "kvObjectList"},
        {&kvBoolListList::arkRegister, "kvBoolListList", "kvBoolList"},
        {&kvShortListList::arkRegister, "kvShortListList", "kvShortList"},
        {&kvUnsignedShortListList::arkRegister, "kvUnsignedShortListList", "kvUnsignedShortList"},
        {&kvIntListList::arkRegister, "kvIntListList", "kvIntList"},
        {&kvUnsignedIntListList::arkRegister, "kvUnsignedIntListList", "kvUnsignedIntList"},
        {&kvFloatListList::arkRegister, "kvFloatListList", "kvFloatList"},
        {&kvPointerListList::arkRegister, "kvPointerListList", "kvPointerList"},
        {&kvStringRefListList::arkRegister, "kvStringRefListList", "kvStringRefList"},
        {&kvMetaObjectListList::arkRegister, "kvMetaObjectListList", "kvMetaObjectList"},
        {&kvMetaObjectList::arkRegister, "kvMetaObjectList", "kvMetaObject"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        c.registerList();
        kvMetaObject* list = kvMetaObject::findType(c.list);
        kvMetaObject* element = kvMetaObject::findType(c.element);
        ASSERT_NE(list, nullptr);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(list->_parent, kvObjectList::_Meta);
        kvObjectList* made = static_cast<kvObjectList*>(list->createInstance());
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->getElementType(), element);
        made->release();
    }

    kvIntListList* lists = kvIntListList::_instantiate();
    kvIntList* inner = kvIntList::_instantiate();
    inner->append(7);
    lists->append(inner);
    inner->release();
    ASSERT_EQ(lists->getCount(), 1);
    EXPECT_EQ(lists->get(0)->get(0), 7);
    EXPECT_EQ(inner->getRefCount(), 1u);
    lists->release();
}
