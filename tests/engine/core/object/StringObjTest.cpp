#include <gtest/gtest.h>

#include <string>

#include "EngineFixture.h"
#include "engine/core/object/kvStringObj.h"
#include "engine/core/object/kvStringRefList.h"

using namespace Zuz::Core;

namespace {

class StringObjTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        s = kvStringObj::_instantiate();
    }
    void TearDown() override {
        s->release();
        EngineTest::TearDown();
    }
    kvStringObj* with(const char* text) {
        s->set(text);
        return s;
    }
    kvStringObj* s = nullptr;
};

struct PathCase {
    const char* text;
    void (kvStringObj::*operation)();
    const char* expected;
};

} // namespace

TEST_F(StringObjTest, EmptyResultsKeepNoBuffer) {
    with("")->removeAll();
    EXPECT_EQ(s->_buffer, nullptr);
    with(nullptr);
    EXPECT_EQ(s->length(), 0u);
    EXPECT_STREQ(s->get(), "");
    with("abc")->set(s->get() + 1);
    EXPECT_STREQ(s->get(), "bc");
}

TEST_F(StringObjTest, InsertAndRemoveWithinBounds) {
    with("abc")->insertBefore("xy", 1, 2);
    EXPECT_STREQ(s->get(), "axybc");
    with("abc")->insertBefore("xy", 10, 2);
    EXPECT_STREQ(s->get(), "abcxy");
    EXPECT_TRUE(with("abcd")->removeSub(1, 2));
    EXPECT_STREQ(s->get(), "ad");
    EXPECT_FALSE(with("abcd")->removeSub(3, 2));
    EXPECT_STREQ(s->get(), "abcd");
    EXPECT_FALSE(with("")->removeSub(0, 0));
}

TEST_F(StringObjTest, ParsesNumbersAndTruthValues) {
    int n = 0;
    EXPECT_TRUE(with(" 0x1F ")->asInt(n));
    EXPECT_EQ(n, 31);
    EXPECT_TRUE(with("12abc")->asInt(n));
    EXPECT_EQ(n, 12);
    EXPECT_FALSE(with("")->asInt(n));
    bool b = true;
    EXPECT_TRUE(with("False")->asBool(b));
    EXPECT_FALSE(b);
    b = true;
    EXPECT_FALSE(with("yes")->asBool(b));
    EXPECT_TRUE(b);
    s->formatBool(false, true);
    EXPECT_STREQ(s->get(), "FALSE");
}

TEST_F(StringObjTest, PrintfKeepsAtMostItsScratchArea) {
    const std::string long3000(3000, 'q');
    s->printf("%s", long3000.c_str());
    EXPECT_EQ(s->length(), 2046u);
    s->printf("%s", "");
    EXPECT_EQ(s->_buffer, nullptr);
    s->formatFloat(0.5f, "%.2f");
    EXPECT_STREQ(s->get(), "0.50");
}

// A wide text that the C locale cannot convert makes the formatting fail:
// the kept area is what the formatting wrote, never earlier stack contents.
TEST_F(StringObjTest, FailedPrintfKeepsAClearedArea) {
    static const wchar_t kUnconvertible[] = {wchar_t(0x00e9), 0};
    for (int round = 0; round < 2; ++round) {
        s->printf("%ls", kUnconvertible);
        ASSERT_EQ(s->length(), 2047u);
        const char* text = s->get();
        for (size_t i = 0; i < 2047; ++i)
            ASSERT_EQ(text[i], 0) << i;
    }
}

TEST_F(StringObjTest, PathAndExtensionScans) {
    const PathCase cases[] = {
        {"dir.d/file", &kvStringObj::keepFileExtension, ""},
        {"a/b.TGA", &kvStringObj::keepFileExtension, ".TGA"},
        {".profile", &kvStringObj::keepFileExtension, ""},
        {"c:\\data\\car.kvb", &kvStringObj::removePathFromFileName, "car.kvb"},
        {"car.kvb", &kvStringObj::removePathFromFileName, "car.kvb"},
        {"data/car.kvb", &kvStringObj::keepPathFromFileName, "data"},
        {"car.kvb", &kvStringObj::keepPathFromFileName, ""},
        {"  a b  ", &kvStringObj::trimSpace, "a b"},
        {"   ", &kvStringObj::trimTrailingSpace, ""},
    };
    for (const PathCase& c : cases) {
        (with(c.text)->*c.operation)();
        EXPECT_STREQ(s->get(), c.expected) << c.text;
    }
    EXPECT_TRUE(with("car.kvb")->checkFileExtension("kvb"));
    EXPECT_TRUE(s->checkFileExtension(".KVB"));
    EXPECT_FALSE(with("carkvb")->checkFileExtension("kvb"));
    with("car")->appendFileExtension("kvb");
    EXPECT_STREQ(s->get(), "car.kvb");
    s->appendFileExtension("kvb");
    EXPECT_STREQ(s->get(), "car.kvb");
    s->removeFileExtension(3);
    EXPECT_STREQ(s->get(), "car");
    with("ca.kvbx")->removeFileExtension(3);
    EXPECT_STREQ(s->get(), "ca.kvbx");
}

TEST_F(StringObjTest, TokensAndCaseFreeComparisons) {
    kvStringRefList* out = kvStringRefList::_instantiate();
    with("a,,b")->tokenize(',', out);
    ASSERT_EQ(out->getCount(), 3);
    EXPECT_STREQ(out->get(1).get(), "");
    with(",a,")->tokenize(',', out);
    ASSERT_EQ(out->getCount(), 2);
    EXPECT_STREQ(out->get(1).get(), "a");
    with("a,;b")->tokenize(",;", out);
    ASSERT_EQ(out->getCount(), 2);
    EXPECT_STREQ(out->get(1).get(), "b");
    s->removeAll();
    s->tokenize(',', out);
    EXPECT_EQ(out->getCount(), 0);
    out->release();
    EXPECT_TRUE(with("a b c")->findToken(" ", "b"));
    EXPECT_FALSE(s->findToken(" ", "B"));
    EXPECT_EQ(kvStringObj::compareI("ab", "AB", 5), -1);
    EXPECT_EQ(kvStringObj::compareI("abc", "ABD", 2), 0);
    EXPECT_EQ(kvStringObj::compareI("b", "A", 1), 1);
    EXPECT_EQ(kvStringObj::contains("abcabd", "abd", false), 3);
    EXPECT_EQ(kvStringObj::contains("ABC", "bc", true), 1);
    EXPECT_EQ(kvStringObj::contains("", "", false), -1);
}

TEST_F(StringObjTest, CopiesOwnTheirText) {
    with("original");
    kvStringObj* copy = static_cast<kvStringObj*>(s->createCopy(kvObject::kDeepCopy));
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->get(), "original");
    EXPECT_NE(copy->_buffer, s->_buffer);
    s->set("changed");
    EXPECT_STREQ(copy->get(), "original");
    copy->release();
}
