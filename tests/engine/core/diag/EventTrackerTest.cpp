#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "DiagFixture.h"
#include "engine/core/diag/kvEventTracker.h"
#include "engine/core/diag/kvRuntimeProfiler.h"
#include "engine/core/diag/kvSymbolTable.h"
#include "tests/support/TempFolder.h"

using namespace Zuz;
using namespace Zuz::Core;

namespace {

using T = kvEventTracker;

class EventTrackerTest : public DiagEngineTest {
protected:
    void SetUp() override {
        DiagEngineTest::SetUp();
        _t = T::_instantiate();
        ASSERT_NE(_t, nullptr);
        _t->setCapacity(4);
        ASSERT_EQ(_t->activate(), kSuccess);
    }
    void TearDown() override {
        _t->deactivate();
        _t->release();
        DiagEngineTest::TearDown();
    }
    int allocate(void* at, int size, const char* file = nullptr, unsigned line = 0) {
        kvEventData e(T::kMemoryAllocation, at, size, 8, "group", nullptr, nullptr, nullptr, file, line,
                      "pool");
        return _t->recordEvent(&e, -1);
    }
    int release(void* at, int type = T::kMemoryDeallocation) {
        kvEventData e(type, at, 0, 0, "group", nullptr, nullptr, nullptr, nullptr, 0, "pool");
        return _t->recordEvent(&e, -1);
    }
    std::string format(kvEventData& e, int length = 512) {
        std::vector<char> out(size_t(length) + 1, '\0');
        _t->formatEvent(&e, out.data(), length);
        return out.data();
    }
    T* _t = nullptr;
};

TEST(EventRecordCodec, LEB128AsSpecified) {
    const struct {
        long long value;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {0, {0x00}},   {63, {0x3F}},        {64, {0xC0, 0x00}},           {-1, {0x7F}},
        {-64, {0x40}}, {-65, {0xBF, 0x7F}}, {624485, {0xE5, 0x8E, 0x26}}, {-123456, {0xC0, 0xBB, 0x78}}};
    for (const auto& c : cases) {
        char buffer[16];
        char* end = T::writeSignedValue(buffer, c.value);
        ASSERT_EQ(size_t(end - buffer), c.bytes.size()) << c.value;
        EXPECT_EQ(std::memcmp(buffer, c.bytes.data(), c.bytes.size()), 0) << c.value;
        long long back = 0;
        EXPECT_EQ(T::readSignedValue(buffer, end, back), end);
        EXPECT_EQ(back, c.value);
        EXPECT_EQ(T::readSignedValue(buffer, end - 1, back), nullptr); // cut short
    }
    char buffer[16];
    char* end = T::writeUnsignedValue(buffer, 300);
    ASSERT_EQ(end - buffer, 2);
    EXPECT_EQ((unsigned char)buffer[0], 0xAC);
    EXPECT_EQ((unsigned char)buffer[1], 0x02);
    const char unterminated[12] = {char(0x80), char(0x80), char(0x80), char(0x80), char(0x80), char(0x80),
                                   char(0x80), char(0x80), char(0x80), char(0x80), char(0x80), char(0x80)};
    unsigned long long u;
    EXPECT_EQ(T::readUnsignedValue(unterminated, unterminated + 12, u), nullptr);
}

TEST_F(EventTrackerTest, RecordsAndReadsBack) {
    int block;
    const int first = allocate(&block, 32, "src/loader.src", 12);
    ASSERT_EQ(first, 0);
    kvEventData e;
    ASSERT_EQ(_t->getEvent(first, &e), kSuccess);
    EXPECT_EQ(e._type, T::kMemoryAllocation);
    EXPECT_EQ(e._memory, &block);
    EXPECT_EQ(e._size, 32);
    EXPECT_EQ(e._alignment, 8);
    EXPECT_STREQ(e._group, "group");
    EXPECT_STREQ(e._poolName, "pool");
    EXPECT_STREQ(e._sourceFile, "src/loader.src");
    EXPECT_EQ(e._line, 12u);
    EXPECT_EQ(e._index, 0);
    EXPECT_EQ(e._callStack, nullptr); // skip -1: no stack is captured
    EXPECT_EQ(_t->findMemoryEvent(&block), first);
    EXPECT_EQ(_t->nextRecordOffset(first), -1); // the last record

    kvEventData withStack(T::kMemoryRead, &block, 4, 0, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                          nullptr);
    ASSERT_EQ(_t->getEvent(_t->recordEvent(&withStack, 0), &e), kSuccess);
    ASSERT_NE(e._callStack, nullptr);
    EXPECT_EQ(e._callStack[0], 0u); // this platform captures no frames
    EXPECT_EQ(_t->findMemoryEvent(&block), _t->nextRecordOffset(first));

    // A free of size 0 takes the size of the block's latest record (the read).
    const int freed = release(&block);
    int size = 0;
    ASSERT_EQ(_t->getMemoryEventSize(freed, size), kSuccess);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(_t->findMemoryEvent(&block), freed);
    EXPECT_EQ(_t->getCount(), 3);

    // Filtered types are not recorded.
    _t->_eventTypeFilterFlags &= ~(1u << T::kMemoryRead);
    kvEventData read(T::kMemoryRead, &block, 4, 0, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(_t->recordEvent(&read, -1), -1);
    EXPECT_EQ(_t->getCount(), 3);
    kvEventData tooHigh(40);
    EXPECT_EQ(_t->recordEvent(&tooHigh, -1), -1);

    void* address = nullptr;
    kvEventData marker = kvEventData::marker(0, 0, nullptr);
    const int m = _t->recordEvent(&marker, -1);
    EXPECT_EQ(_t->getMemoryEventAddress(m, address), kFailure);
    EXPECT_EQ(_t->getEvent(12345, &e), kFailure);
    EXPECT_EQ(_t->getEvent(-1, &e), kFailure);
}

TEST_F(EventTrackerTest, MarkerWithoutContentHasNoMarkerFields) {
    kvEventData marker = kvEventData::marker(0, 0, nullptr);
    const int at = _t->recordEvent(&marker, -1);
    ASSERT_GE(at, 0);
    // type, length, present flags (none but arguments absent), sequence number
    EXPECT_EQ(_t->getRecordBytes(), 4);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(_t->_eventRecords->data());
    EXPECT_EQ(bytes[0], T::kMarker);
    EXPECT_EQ(bytes[1], 2);
    EXPECT_EQ(bytes[2], 0);
}

TEST_F(EventTrackerTest, DoubleDeletionAndDetach) {
    int a, b;
    allocate(&a, 16);
    release(&a);
    kvEventData e;
    ASSERT_EQ(_t->getEvent(release(&a), &e), kSuccess);
    EXPECT_EQ(e._annotation, nullptr); // not checked unless asked
    _t->setFlags(_t->getFlags() | T::kCheckForDoubleDeletions);
    ASSERT_EQ(_t->getEvent(release(&a), &e), kSuccess);
    EXPECT_STREQ(e._annotation, "Double-deletion");

    _t->_detachAllocationsCounter = 1;
    const int at = allocate(&b, 8);
    const int detach = _t->nextRecordOffset(at);
    ASSERT_GE(detach, 0);
    ASSERT_EQ(_t->getEvent(detach, &e), kSuccess);
    EXPECT_EQ(e._type, T::kMemoryDetach);
    EXPECT_EQ(_t->getOutstandingAllocationCount(), 0);
}

TEST_F(EventTrackerTest, OutstandingAndRehash) {
    std::vector<long> blocks(300);
    for (size_t i = 0; i < blocks.size(); ++i)
        allocate(&blocks[i], 8);
    for (size_t i = 0; i < blocks.size(); i += 3)
        release(&blocks[i]);
    EXPECT_EQ(_t->getOutstandingAllocationCount(), 200);
    EXPECT_GE(_t->getCapacity(), 300); // the index grew
    const int latest = _t->findMemoryEvent(&blocks[3]);
    _t->rehash(1024);
    EXPECT_EQ(_t->findMemoryEvent(&blocks[3]), latest);
    EXPECT_EQ(_t->getOutstandingAllocationCount(), 200);
    int slot = 0, seen = 0;
    while (_t->nextOutstandingAllocationOffset(slot) >= 0)
        ++seen;
    EXPECT_EQ(seen, 200);
    EXPECT_EQ(slot, -1);
}

TEST_F(EventTrackerTest, Statistics) {
    int a, b, c;
    allocate(&a, 100);
    kvEventData mark = kvEventData::marker(T::kDrawStart, 0, nullptr);
    _t->recordEvent(&mark, -1);
    allocate(&b, 50);
    release(&a);
    _t->recordEvent(&mark, -1);
    allocate(&c, 10);
    unsigned events, outstanding, allocated, freed, current, peak, largest, atA, atB;
    unsigned perType[32];
    _t->getEventStatistics(0, -1, events, perType, outstanding, allocated, freed, current, peak, largest, atA,
                           T::kDrawStart, 0, atB, T::kDrawStart, -1);
    EXPECT_EQ(events, 6u); // the last event is included
    EXPECT_EQ(perType[T::kMemoryAllocation], 3u);
    EXPECT_EQ(perType[T::kMarker], 2u);
    EXPECT_EQ(allocated, 160u);
    EXPECT_EQ(freed, 100u);
    EXPECT_EQ(current, 60u);
    EXPECT_EQ(peak, 150u);
    EXPECT_EQ(largest, 100u);
    EXPECT_EQ(atA, 100u); // first marker
    EXPECT_EQ(atB, 50u);  // every marker: the last one stays
    EXPECT_EQ(outstanding, 2u);

    kvEventData o(T::kObjectAllocation, &a, 24, 0, nullptr, "kvNode", nullptr, nullptr, nullptr, 0, nullptr);
    _t->recordEvent(&o, -1);
    o._type = T::kObjectDeallocation;
    o._size = 0;
    _t->recordEvent(&o, -1);
    unsigned created, destroyed, createdBytes, destroyedBytes;
    _t->getObjectStatistics(0, -1, "kvNode", created, destroyed, createdBytes, destroyedBytes);
    EXPECT_EQ(created, 1u);
    EXPECT_EQ(destroyed, 1u);
    EXPECT_EQ(createdBytes, 24u);
    EXPECT_EQ(destroyedBytes, 24u);
}

TEST_F(EventTrackerTest, TagsAndClassNames) {
    int a, b, c;
    _t->setEventTag("loading");
    _t->setEventClassName("kvGroup");
    kvEventData e;
    ASSERT_EQ(_t->getEvent(allocate(&a, 4), &e), kSuccess);
    EXPECT_STREQ(e._tag, "loading");
    EXPECT_STREQ(e._className, "kvGroup");
    _t->setEventTag(nullptr);
    _t->setEventClassName("");
    ASSERT_EQ(_t->getEvent(allocate(&b, 4), &e), kSuccess);
    EXPECT_EQ(e._tag, nullptr);
    EXPECT_EQ(e._className, nullptr);
    kvEventData custom =
        kvEventData::custom(T::kCustom, kvEventData::kSigned, -5LL, kvEventData::kUnsigned, 7ULL,
                            kvEventData::kString, "text", kvEventData::kString, (const char*)nullptr, 0);
    ASSERT_EQ(custom.getCount(), 4);
    ASSERT_EQ(_t->getEvent(_t->recordEvent(&custom, -1), &e), kSuccess);
    EXPECT_EQ(e.getCount(), 4);
    EXPECT_EQ(e.getInteger(0), -5);
    EXPECT_EQ(e.getUnsignedInteger(1), 7u);
    EXPECT_STREQ(e.getString(2), "text");
    EXPECT_EQ(e.getString(3), nullptr);
    EXPECT_EQ(e.getType(16), 0);
    EXPECT_EQ(e.getInteger(16), -1);
    (void)c;
}

TEST_F(EventTrackerTest, FormatsEvents) {
    kvEventData a(T::kMemoryAllocation, reinterpret_cast<void*>(uintptr_t(0x00012340)), 32, 8, nullptr,
                  nullptr, nullptr, nullptr, "loader.src", 12, nullptr);
    a._index = 5;
    EXPECT_EQ(format(a), "+0x00012340(0x000020)[5]: loader.src(12)\n");
    EXPECT_EQ(format(a, 16), "+0x00012340(0x\n"); // 15 characters, the last a newline

    kvEventData custom = kvEventData::custom(T::kCustom, kvEventData::kSigned, 1LL, kvEventData::kUnsigned,
                                             2ULL, kvEventData::kString, "three", 0);
    custom._index = 9;
    EXPECT_EQ(format(custom), "c[9] kCustom 1 2 three\n");
    _t->setEventFormat(T::kCustom, "d1|d2|d7|t'<%s>'");
    EXPECT_EQ(format(custom), "2|three||<kCustom>\n");
    kvEventData unknown(40);
    _t->setEventFormat(T::kCustom, "t");
    EXPECT_EQ(format(unknown), "c[0] (Unknown) \n");

    kvEventData marker = kvEventData::marker(T::kDrawStart, 3, "frame");
    marker._index = 2;
    EXPECT_EQ(format(marker), "m[2] kDrawStart 3 frame  \n");
    kvRuntimeProfilerData sample{1234, 40, 77};
    kvEventData profiled = kvEventData::marker(T::kRuntimeProfiler, 0, nullptr);
    profiled.setRuntimeProfilerData(0, &sample);
    EXPECT_EQ(format(profiled), "m[0] kRuntimeProfiler 40 1234 77 \n");

    kvEventData note = kvEventData::notification(T::kWarning, 3, "low memory", nullptr, nullptr, nullptr,
                                                 nullptr, "a/b/c.src", 4);
    EXPECT_EQ(format(note), "a/b/c.src(4)[0]: Warning: kNotificationReserved - low memory\n");
    _t->setNotificationCodeName(3, nullptr);
    EXPECT_EQ(format(note), "a/b/c.src(4)[0]: Warning: 3 - low memory\n");
    EXPECT_EQ(_t->getNotificationCodeName(64), nullptr);
    _t->setEventRangeFormat(-5, 99, "\"all\"");
    EXPECT_STREQ(_t->getEventFormat(0), "\"all\"");
    EXPECT_STREQ(_t->getEventFormat(31), "\"all\"");
    EXPECT_EQ(format(a), "all\n");
    char tiny[1] = {'x'};
    _t->formatEvent(&a, tiny, 0);
    EXPECT_EQ(tiny[0], 'x');
}

TEST_F(EventTrackerTest, PrintsOutstandingRoots) {
    struct Node {
        void* child;
        long pad;
    };
    Node* root = static_cast<Node*>(std::calloc(1, sizeof(Node)));
    Node* child = static_cast<Node*>(std::calloc(1, sizeof(Node)));
    Node* lone = static_cast<Node*>(std::calloc(1, sizeof(Node)));
    root->child = child;
    _t->setEventFormat(T::kMemoryAllocation, "n");
    kvEventData e(T::kMemoryAllocation, root, sizeof(Node), 8, nullptr, nullptr, nullptr, "root", nullptr, 0,
                  nullptr);
    _t->recordEvent(&e, -1);
    e._memory = child;
    e._annotation = "child";
    _t->recordEvent(&e, -1);
    e._memory = lone;
    e._annotation = "lone";
    _t->recordEvent(&e, -1);
    ::testing::internal::CaptureStdout();
    _t->printOutstandingAllocationRoots();
    const std::string roots = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(roots.find("root\n"), std::string::npos);
    EXPECT_NE(roots.find("lone\n"), std::string::npos);
    EXPECT_EQ(roots.find("child"), std::string::npos);
    ::testing::internal::CaptureStdout();
    _t->printAllEvents();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "root\nchild\nlone\n");
    std::free(root);
    std::free(child);
    std::free(lone);
}

TEST_F(EventTrackerTest, DamagedRecordsStopWalks) {
    int a, b;
    allocate(&a, 4);
    const int second = allocate(&b, 4);
    char* bytes = _t->_eventRecords->data();
    bytes[second + 1] = char(200); // a length past the stored bytes
    kvEventData e;
    EXPECT_EQ(_t->getEvent(second, &e), kFailure);
    EXPECT_EQ(_t->nextRecordOffset(second), -1);
    bytes[second + 1] = 3; // too short for its own fields
    EXPECT_EQ(_t->getEvent(second, &e), kFailure);
    bytes[second] = char(33); // a type past the last
    EXPECT_EQ(_t->getEvent(second, &e), kFailure);
    unsigned events, outstanding, allocated, freed, current, peak, largest, atA, atB;
    _t->getEventStatistics(0, -1, events, nullptr, outstanding, allocated, freed, current, peak, largest, atA,
                           T::kDrawStart, 0, atB, T::kDrawStart, 0);
    EXPECT_EQ(events, 1u);
}

TEST_F(EventTrackerTest, SavesAndReadsBackAsSceneFile) {
    int a, b;
    allocate(&a, 64, "x/file.src", 3);
    _t->setEventTag("tagged");
    allocate(&b, 16);
    kvEventData note = kvEventData::notification(T::kError, 40, "broken");
    _t->recordEvent(&note, -1);
    const zz::test::TempFolder folder("diag-tracker");
    const std::string path = folder.file("memory.kvm");
    ASSERT_EQ(_t->writeToFile(path.c_str()), kSuccess);
    T* back = T::readFromFile(path.c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getCount(), 3);
    EXPECT_EQ(back->getRecordBytes(), _t->getRecordBytes());
    kvEventData e;
    ASSERT_EQ(back->getEvent(0, &e), kSuccess);
    EXPECT_EQ(e._memory, &a);
    EXPECT_STREQ(e._sourceFile, "x/file.src");
    const int second = back->nextRecordOffset(0);
    ASSERT_EQ(back->getEvent(second, &e), kSuccess);
    EXPECT_STREQ(e._tag, "tagged");
    EXPECT_EQ(back->findMemoryEvent(&b), second);
    EXPECT_EQ(back->getOutstandingAllocationCount(), 2);
    char out[128];
    ASSERT_EQ(back->getEvent(back->nextRecordOffset(second), &e), kSuccess);
    back->formatEvent(&e, out, sizeof out);
    EXPECT_STREQ(out, "(0)[2]: Error: kNotificationCodeUser - broken\n");
    ::testing::internal::CaptureStdout();
    back->printOutstandingAllocationRoots(); // another process's addresses are not read
    EXPECT_FALSE(::testing::internal::GetCapturedStdout().empty());
    back->release();
    EXPECT_EQ(T::readFromFile((path + ".absent").c_str()), nullptr);
}

class ProfilerTest : public DiagEngineTest {
protected:
    static long long clock() { return _now; }
    void SetUp() override {
        DiagEngineTest::SetUp();
        _now = 1000000;
        kvRuntimeProfiler::setClock(&clock);
        kvRuntimeProfiler::resetTriggers();
    }
    void TearDown() override {
        kvRuntimeProfiler::setClock(nullptr);
        DiagEngineTest::TearDown();
    }
    static inline long long _now = 0;
};

TEST_F(ProfilerTest, Triggers) {
    EXPECT_FALSE(kvRuntimeProfiler::droppedFrameRate(0));
    _now += 1000;
    EXPECT_FALSE(kvRuntimeProfiler::droppedFrameRate(0));
    _now += 1500;
    EXPECT_FALSE(kvRuntimeProfiler::droppedFrameRate(0));
    _now += 3100; // more than twice the 1500 before
    EXPECT_TRUE(kvRuntimeProfiler::droppedFrameRate(0));
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(kvRuntimeProfiler::reachedFrameCount(3));
    EXPECT_TRUE(kvRuntimeProfiler::reachedFrameCount(3));
}

TEST_F(ProfilerTest, RingBecomesMarkerEventsAndAProfileFile) {
    kvRuntimeProfiler* p = kvRuntimeProfiler::_instantiate();
    const zz::test::TempFolder folder("diag-profile");
    const std::string path = folder.file("profile.kvm");
    p->setOutputFileName(path.c_str());
    p->setRingCapacity(4);
    ASSERT_EQ(p->activate(), kSuccess);
    EXPECT_EQ(kvRuntimeProfiler::getCurrentRuntimeProfiler(), p);
    for (unsigned i = 0; i < 5; ++i) {
        _now += 100;
        kvRuntimeProfiler::recordEvent(kvRuntimeProfiler::kSgActorRenderEnd, 10 + i);
    }
    // The fifth sample overwrote the first.
    EXPECT_EQ(p->getRing()[0]._value, 14u);
    EXPECT_EQ(p->getRing()[0]._timeStamp, unsigned((1000000 + 500) / 100));
    p->setTrigger(&kvRuntimeProfiler::reachedFrameCount, 0);
    ASSERT_TRUE(p->checkWriteToFile());
    EXPECT_FALSE(p->isReady());
    EXPECT_EQ(kvRuntimeProfiler::getCurrentRuntimeProfiler(), nullptr);
    kvRuntimeProfiler::recordEvent(1, 1); // no current profiler: nothing happens
    EXPECT_EQ(p->getCount(), 4);
    kvEventData e;
    ASSERT_EQ(p->getEvent(0, &e), kSuccess);
    EXPECT_EQ(e._type, T::kMarker);
    EXPECT_EQ(e._markerType, T::kRuntimeProfiler);
    EXPECT_EQ(e.getUnsignedInteger(1), 40u);
    EXPECT_EQ(e.getUnsignedInteger(2), 14u);
    EXPECT_EQ(e._argumentTypes, 0x2Au);
    p->release();

    T* back = T::readFromFile(path.c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isOfType(kvRuntimeProfiler::getClassMetaSafe()));
    EXPECT_EQ(back->getCount(), 4);
    back->release();
}

} // namespace
