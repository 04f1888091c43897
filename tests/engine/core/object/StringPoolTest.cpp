#include <gtest/gtest.h>

#include <string>

#include "EngineFixture.h"
#include "engine/core/object/kvInternalStringPool.h"
#include "engine/core/object/kvStringPool.h"
#include "engine/core/object/kvStringRef.h"

using namespace Zuz::Core;

TEST_F(EngineTest, EqualTextsShareOnePointer) {
    std::string text = "abc";
    const kvStringRef first(text.c_str());
    text[0] = 'a';
    const kvStringRef second(text.c_str());
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(kvStringRef::getRefCount(first.get()), 2);
    EXPECT_NE(kvStringRef("abd").get(), first.get());
    EXPECT_EQ(kvStringRef(nullptr).get(), nullptr);
}

TEST_F(EngineTest, SettingTheSameTextKeepsTheCount) {
    kvStringRef ref("same");
    ref.set("same");
    EXPECT_EQ(kvStringRef::getRefCount(ref.get()), 1);
    ref.set(ref.get());
    EXPECT_EQ(kvStringRef::getRefCount(ref.get()), 1);
}

TEST_F(EngineTest, NullSortsAfterEveryString) {
    const kvStringRef text("z");
    EXPECT_TRUE(text < kvStringRef());
    EXPECT_FALSE(kvStringRef() < text);
}

TEST(StringPool, IndexKeepsTextsSortedWithPowerOfTwoSteps) {
    kvInternalStringPool pool(1024, 2);
    EXPECT_EQ(pool.findIndexPosition("b"), 0);
    const char* b = pool.setString("b");
    const char* a = pool.setString("a");
    EXPECT_EQ(pool.findIndexPosition("a"), 0);
    EXPECT_EQ(pool.findIndexPosition("c"), 2);
    const char* c = pool.setString("c");
    const char* d = pool.setString("d");
    EXPECT_EQ(pool.getIndexStep(), 4u);
    const char* e = pool.setString("e");
    EXPECT_EQ(pool.getIndexCount(), 5u);
    EXPECT_EQ(pool.getIndexStep(), 4u);
    kvStringRef::releaseRef(d);
    kvStringRef::releaseRef(e);
    EXPECT_EQ(pool.getIndexStep(), 2u);
    EXPECT_EQ(pool.containsString("d"), nullptr);
    const char* again = pool.containsString("a");
    EXPECT_EQ(again, a);
    for (const char* p : {a, again, b, c})
        kvStringRef::releaseRef(p);
    EXPECT_EQ(pool.getIndexCount(), 0u);
}

TEST(StringPool, FreedItemsMergeSoTheSpaceIsReused) {
    kvInternalStringPool pool(64, 8);
    // Each 5-character item takes 20 bytes: 12 bytes of header (8-byte
    // container pointer, count) and 6 characters rounded up to 8.
    const char* one = pool.setString("11111");
    const char* two = pool.setString("22222");
    const char* three = pool.setString("33333");
    EXPECT_EQ(two - one, 20);
    EXPECT_EQ(pool.getContainerCount(), 1);
    kvStringRef::releaseRef(two);
    kvStringRef::releaseRef(one);
    // 40 merged bytes now hold a 20-character text (item of 36 bytes).
    const char* longer = pool.setString("abcdefghijklmnopqrst");
    EXPECT_EQ(pool.getContainerCount(), 1);
    EXPECT_EQ(longer, one);
    kvStringRef::releaseRef(longer);
    kvStringRef::releaseRef(three);
}

TEST(StringPool, LargeTextGetsAContainerOfItsOwnAndTooLargeIsRefused) {
    kvInternalStringPool pool(16384, 16);
    const std::string big(16380, 'x');
    const char* pooled = pool.setString(big.c_str());
    ASSERT_NE(pooled, nullptr);
    EXPECT_EQ(pool.getContainerCount(), 2);
    const std::string huge(kvInternalStringPool::kMaxContainerSize, 'y');
    EXPECT_EQ(pool.setString(huge.c_str()), nullptr);
    kvStringRef::releaseRef(pooled);
}

TEST_F(EngineTest, StringPoolObjectOwnsAPrivatePool) {
    kvStringPool* pool = kvStringPool::_instantiate();
    pool->setStringPoolParameters(256, 4);
    pool->activate();
    kvStringRef privateText("shared", pool);
    const kvStringRef defaultText("shared");
    EXPECT_NE(privateText.get(), defaultText.get());
    EXPECT_EQ(kvStringRef("shared", pool).get(), privateText.get());
    privateText = kvStringRef();
    pool->release();
}
