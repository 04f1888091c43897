#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "DiagFixture.h"
#include "engine/core/diag/kvCallStack.h"
#include "engine/core/diag/kvLocationTable.h"
#include "engine/core/diag/kvSymbolTable.h"

using namespace Zuz;
using namespace Zuz::Core;

namespace {

template <class T> struct Held {
    T* p = T::_instantiate();
    ~Held() {
        if (p)
            p->release();
    }
    T* operator->() const { return p; }
};

using CallStackTableTest = DiagEngineTest;

TEST_F(CallStackTableTest, StoresEachStackOnce) {
    for (const int slots : {0, 4}) {
        SCOPED_TRACE(slots);
        Held<kvCallStackTable> table;
        table->setCapacity(16);
        table->setHashCapacity(slots);
        table->activate();
        const uintptr_t a[] = {0x1000, 0x2000, 0x3000, 0};
        const uintptr_t same[] = {0x1000, 0x2000, 0x3000, 0};
        const uintptr_t prefix[] = {0x1000, 0x2000, 0};
        const uintptr_t empty[] = {0};
        const int ia = table->appendUnique(a);
        EXPECT_EQ(ia, 0);
        EXPECT_EQ(table->appendUnique(same), ia);
        const int ip = table->appendUnique(prefix);
        EXPECT_NE(ip, ia);
        const int ie = table->appendUnique(empty);
        EXPECT_EQ(table->getCount(), 3);
        EXPECT_EQ(table->find(prefix), ip);
        EXPECT_EQ(table->find(empty), ie);
        EXPECT_EQ(compareCallStacks(table->get(ip), prefix), 0);
        EXPECT_EQ(table->get(1), nullptr); // the middle of a stack
        EXPECT_EQ(table->get(-1), nullptr);
        EXPECT_EQ(table->get(100), nullptr);
        EXPECT_EQ(table->setCount(4), kFailure);
        EXPECT_EQ(table->setCount(1), kSuccess);
        EXPECT_EQ(table->getCount(), 1);
        EXPECT_EQ(table->find(a), 0);
        EXPECT_EQ(table->setCount(0), kSuccess);
        EXPECT_EQ(table->getCount(), 0);
    }
}

TEST_F(CallStackTableTest, HashGrowsWhenCrowded) {
    Held<kvCallStackTable> table;
    table->setHashCapacity(2);
    table->activate();
    uintptr_t stack[] = {0, 0x10, 0};
    for (uintptr_t i = 1; i <= 40; ++i) {
        stack[0] = i * 0x100;
        EXPECT_EQ(table->appendUnique(stack), int((i - 1) * 3));
    }
    EXPECT_GE(table->getHashCapacity(), 64);
    for (uintptr_t i = 1; i <= 40; ++i) {
        stack[0] = i * 0x100;
        EXPECT_EQ(table->find(stack), int((i - 1) * 3));
    }
}

TEST(CompareCallStacks, OrdersAtFirstDifference) {
    const uintptr_t a[] = {1, 2, 0}, b[] = {1, 3, 0}, c[] = {1, 0};
    EXPECT_EQ(compareCallStacks(a, a), 0);
    EXPECT_EQ(compareCallStacks(a, b), 1);
    EXPECT_EQ(compareCallStacks(b, a), -1);
    EXPECT_EQ(compareCallStacks(c, a), 1); // c ended first
    EXPECT_EQ(compareCallStacks(a, c), -1);
}

using SymbolTableTest = DiagEngineTest;

TEST_F(SymbolTableTest, FindsCoveringSymbols) {
    Held<kvSymbolTable> table;
    table->setCapacity(8);
    table->setHashCapacity(16);
    table->setAddressRange(0x1000, 0x2000);
    table->activate();
    EXPECT_EQ(table->getHashIncrement(), 0x100u);
    const int longFn = table->append("longFunction", 0x1010, 0x600, "src/a.src");
    const int tiny = table->append("tiny", 0x1800, 0, nullptr);
    const int other = table->append("other", 0x1900, 0x20, "b.src");
    EXPECT_EQ(table->find(0x1010), longFn);
    // Inside the long function but hashed several slots above its start.
    EXPECT_EQ(table->find(0x1400), longFn);
    EXPECT_EQ(table->find(0x1610), longFn); // the end is included
    EXPECT_EQ(table->find(0x1611), -1);
    EXPECT_EQ(table->find(0x1800), tiny);
    EXPECT_EQ(table->find(0x1801), tiny); // size 0 covers its start and the next address
    EXPECT_EQ(table->find(0x1802), -1);
    EXPECT_EQ(table->appendUnique("again", 0x1905, 4, nullptr), other);

    char name[8], file[32];
    uintptr_t start = 0;
    int size = 0, line = -1;
    ASSERT_EQ(table->find(0x1400, name, sizeof name, start, size, file, sizeof file, line), kSuccess);
    EXPECT_STREQ(name, "longFun"); // cut to the buffer
    EXPECT_EQ(start, 0x1010u);
    EXPECT_EQ(size, 0x600);
    EXPECT_STREQ(file, "src/a.src");
    EXPECT_EQ(line, 0);
    ASSERT_EQ(table->get(tiny, name, sizeof name, start, size, file, sizeof file), kSuccess);
    EXPECT_STREQ(file, "");
    EXPECT_EQ(table->get(9, name, sizeof name, start, size, file, sizeof file), kFailure);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(table->getCount(), 3);
    EXPECT_EQ(table->setCount(1), kSuccess);
    EXPECT_EQ(table->getCount(), 1);
}

TEST_F(SymbolTableTest, CrowdedHashStillFindsEverySymbol) {
    Held<kvSymbolTable> table;
    table->setCapacity(4);
    table->setHashCapacity(4);
    table->setAddressRange(0, 0x10000);
    table->activate();
    for (int i = 0; i < 200; ++i)
        table->append(("f" + std::to_string(i)).c_str(), uintptr_t(0x100 + i * 0x40), 0x30, nullptr);
    EXPECT_GT(table->getHashCapacity(), 4);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(table->find(uintptr_t(0x100 + i * 0x40 + 0x10)), i) << i;
    EXPECT_EQ(table->find(0x100 + 200 * 0x40 + 0x100), -1);
}

TEST_F(SymbolTableTest, LocationTableCachesResolvedAddresses) {
    Held<kvLocationTable> table;
    table->setCapacity(4);
    table->setHashCapacity(4);
    table->activate();
    const int first = table->append(0x4000, "alpha", 12, "dir/x.src", 7);
    EXPECT_EQ(table->append(0x4000, "beta", 1, "y", 1), first);
    for (uintptr_t a = 0x5000; a < 0x5000 + 50 * 4; a += 4)
        table->appendUnique(a, nullptr, 0, nullptr, 0);
    EXPECT_EQ(table->getCount(), 51);
    char symbol[32], file[32];
    int offset = 0, line = 0;
    ASSERT_EQ(table->find(0x4000, symbol, sizeof symbol, offset, file, sizeof file, line), kSuccess);
    EXPECT_STREQ(symbol, "alpha");
    EXPECT_EQ(offset, 12);
    EXPECT_STREQ(file, "dir/x.src");
    EXPECT_EQ(line, 7);
    ASSERT_EQ(table->find(0x5008, symbol, sizeof symbol, offset, file, sizeof file, line), kSuccess);
    EXPECT_STREQ(symbol, "");
    EXPECT_EQ(table->find(0x6000, symbol, sizeof symbol, offset, file, sizeof file, line), kFailure);
}

class TracerTest : public DiagEngineTest {
protected:
    void TearDown() override {
        kvCallStackTracer::setGlobalSymbolTable(nullptr);
        kvCallStackTracer::setDefaultFormat(nullptr);
        DiagEngineTest::TearDown();
    }
    std::string location(uintptr_t address, const char* symbol, int offset, const char* file, int line,
                         const char* format, int length = 256) {
        Held<kvCallStackTracer> tracer;
        char out[256];
        tracer->FormatLocationString(address, symbol, offset, file, line, format, out, length);
        return out;
    }
};

TEST_F(TracerTest, CapturesNoFramesOnThisPlatform) {
    Held<kvCallStackTracer> tracer;
    const uintptr_t* stack = tracer->traceCallStack(18, 0);
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack[0], 0u);
}

TEST_F(TracerTest, WithoutSymbolsTheAddressStandsForTheSymbol) {
    Held<kvCallStackTracer> tracer;
    EXPECT_FALSE(tracer->supportsSymbols());
    char symbol[64], file[64] = "x";
    int offset = 5, line = 5;
    EXPECT_EQ(tracer->ConvertAddressToComponents(0x00012340, symbol, sizeof symbol, offset, file, sizeof file,
                                                 line),
              kFailure);
    EXPECT_STREQ(symbol, "0x00012340");
    EXPECT_EQ(offset, 0);
    EXPECT_STREQ(file, "");
    EXPECT_EQ(line, 0);
}

TEST_F(TracerTest, ResolvesThroughTheGlobalSymbolTable) {
    Held<kvSymbolTable> table;
    table->setCapacity(2);
    table->setHashCapacity(8);
    table->setAddressRange(0x8000, 0x9000);
    table->activate();
    table->append("render", 0x8100, 0x80, "src/core/render.src");
    kvCallStackTracer::setGlobalSymbolTable(table.p);
    Held<kvCallStackTracer> tracer;
    EXPECT_TRUE(tracer->supportsSymbols());
    char out[64];
    EXPECT_EQ(tracer->ConvertAddressToString(0x811C, nullptr, out, sizeof out), kSuccess);
    EXPECT_STREQ(out, "render+0x1c");
    EXPECT_EQ(tracer->ConvertAddressToString(0x811C, "f(l) s", out, sizeof out), kSuccess);
    EXPECT_STREQ(out, "render.src(0) render");
}

TEST_F(TracerTest, LocationFormatLanguage) {
    const struct {
        const char* format;
        const char* expected;
    } cases[] = {
        {"f(l)", "a.src(7)"},     {"p:l", "src/core/a.src:7"},
        {"s+o'0x%x'", "fn+0x1c"}, {"a", "0x00012340"},
        {"a'%x'", "12340"},       {"\"at \"s\\n", "at fn\n"},
        {"s'[%-4s]'", "[fn  ]"},  {"o'%s'", "28"}, // a conversion of the wrong kind falls back to the default
        {"o'%d%d'", "28"},                         // so does a second conversion
        {"l'%n'", "7"},           {"s\\qz", "fnz"}, // an unknown escape drops both characters
        {"x-y", "x-y"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(location(0x00012340, "fn", 0x1c, "src/core/a.src", 7, c.format), c.expected) << c.format;
    EXPECT_EQ(location(1, "fn", 0, "", 0, "f(p)"), "()"); // empty file texts are left out
    EXPECT_EQ(location(1, "function", 0, "", 0, "s", 5), "func");
    kvCallStackTracer::setDefaultFormat("s!");
    EXPECT_EQ(location(1, "fn", 0, "", 0, nullptr), "fn!");
}

} // namespace
