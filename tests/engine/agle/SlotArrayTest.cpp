// The back end's slot arrays: handles handed out highest first, reused last
// in first out, growth in steps with zeroed records, and the free stack
// growing by eight when more handles come back than it has room for.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/agle/kvAGLEBufferObjects.h"
#include "tests/engine/core/object/EngineFixture.h"

using Zuz::Gfx::ArrayList;

namespace {

struct alignas(16) Record {
    int32_t value[5];
};

class SlotArrays : public EngineTest {};

std::vector<int> take(ArrayList<Record>& list, int n) {
    std::vector<int> handed;
    for (int i = 0; i < n; ++i)
        handed.push_back(list.getFreeElement(4));
    return handed;
}

} // namespace

TEST_F(SlotArrays, FreshListsHandOutTheirHighestSlotFirstAndGrowByTheStep) {
    ArrayList<Record> single(0, nullptr);
    EXPECT_EQ(single.slotCount, 1);
    EXPECT_EQ(single.getFreeElement(4), 0);

    ArrayList<Record> list(4, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(list.elements) % 16, 0u);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(list.isIndexAllocated(i));
    EXPECT_EQ(take(list, 4), (std::vector<int>{3, 2, 1, 0}));
    for (int i = 0; i < 4; ++i)
        list[i].value[0] = 100 + i;
    EXPECT_EQ(list.getFreeElement(4), 7);
    EXPECT_EQ(list.slotCount, 8);
    EXPECT_EQ(list.freeCapacity, 4);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(list.elements) % 16, 0u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(list[i].value[0], 100 + i); // kept across the move
    for (int i = 4; i < 8; ++i)
        for (int32_t word : list[i].value)
            EXPECT_EQ(word, 0);
}

TEST_F(SlotArrays, FreedSlotsComeBackFirstAndOutOfRangeFreesChangeNothing) {
    ArrayList<Record> list(4, nullptr);
    take(list, 4);
    EXPECT_TRUE(list.isIndexAllocated(2));
    list.freeElement(2);
    EXPECT_FALSE(list.isIndexAllocated(2));
    EXPECT_EQ(list.getFreeElement(4), 2);
    EXPECT_TRUE(list.isIndexAllocated(2));

    list.freeElement(-1);
    list.freeElement(list.slotCount);
    EXPECT_EQ(list.freeCount, 0);
    EXPECT_EQ(list.slotCount, 4);
    EXPECT_FALSE(list.isIndexAllocated(-1));
    EXPECT_FALSE(list.isIndexAllocated(list.slotCount));
}

TEST_F(SlotArrays, GivingBackMoreThanTheStackHoldsGrowsItByEight) {
    ArrayList<Record> list(4, nullptr);
    const std::vector<int> handed = take(list, 8); // one growth
    EXPECT_EQ(list.slotCount, 8);
    EXPECT_EQ(list.freeCapacity, 4);
    const std::vector<int> givenBack = {0, 5, 2, 7, 1, 6, 3, 4};
    for (size_t i = 0; i < givenBack.size(); ++i) {
        list.freeElement(givenBack[i]);
        EXPECT_EQ(list.freeCapacity, i < 4 ? 4 : 12) << "after " << i + 1;
    }
    std::vector<int> again = take(list, 8);
    EXPECT_EQ(again, std::vector<int>(givenBack.rbegin(), givenBack.rend()));
    EXPECT_EQ(list.slotCount, 8); // no growth
}
