// String tables whose storage and index come from outside (a scene file):
// nothing is read past the storage, and index slots that start no text are
// passed over.

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/core/object/kvStringTable.h"

using namespace Zuz::Core;

namespace {

kvStringTable* tableWith(int slots) {
    kvStringTable* table = kvStringTable::_instantiate();
    table->setHashCapacity(slots);
    table->activate();
    table->append("wheel");
    table->append("axle");
    return table;
}

} // namespace

TEST_F(EngineTest, StringTableRefusesTextWithoutTerminator) {
    for (int slots : {0, 8}) {
        SCOPED_TRACE(slots);
        kvStringTable* table = tableWith(slots);
        const int open = table->_strings->getCount();
        table->_strings->kvDataList::append(3, "hub", 1); // no terminator
        EXPECT_EQ(table->get(open), nullptr);
        EXPECT_EQ(table->find("hub"), -1);
        EXPECT_EQ(table->find("axle"), 6);
        EXPECT_EQ(table->getCount(), 2);
        table->rehash(slots);
        EXPECT_EQ(table->find("axle"), 6);
        table->release();
    }
}

TEST_F(EngineTest, StringTableIndexWithStrayOffsetsStillFinds) {
    kvStringTable* table = tableWith(8);
    // Every empty slot now names an offset inside a text or past the storage.
    const int strays[] = {1, 3, 4000, -7, 2};
    int k = 0;
    for (int i = 0; i < table->_hashIndex->getCount(); ++i)
        if (table->_hashIndex->get(i) == -1)
            table->_hashIndex->set(i, strays[k++ % 5]);
    EXPECT_EQ(table->find("wheel"), 0);
    EXPECT_EQ(table->find("axle"), 6);
    EXPECT_EQ(table->find("spoke"), -1);
    table->release();
}
