#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/core/kvArkCore.h"
#include "engine/core/kvDataLists.h"
#include "engine/core/kvMetaObject.h"

using namespace Zuz::Core;

TEST_F(EngineTest, StartsAndStops) {
  EXPECT_NE(ArkCore, nullptr);
  EXPECT_GT(kvMetaObject::getTypeCount(), 3);
  kvIntList* list = kvIntList::_instantiate();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->getRefCount(), 1u);
  list->append(3);
  EXPECT_EQ(list->get(0), 3);
  list->release();
}
