#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "EngineFixture.h"
#include "TestClasses.h"
#include "engine/core/ark/kvArkCore.h"
#include "engine/core/io/kvBracketText.h"
#include "engine/core/io/kvMemoryFile.h"
#include "engine/core/object/kvArrayMetaField.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvFieldDirectory.h"
#include "engine/core/object/kvInternalObjectList.h"
#include "engine/core/object/kvMemoryRefMetaField.h"
#include "engine/core/object/kvMetaEnum.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/core/object/kvSpecialMetaFields.h"

// Engine classes are not standard-layout; the tests find fields by offset as class registration does.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#include "engine/core/object/kvStringMetaField.h"
#include "engine/core/object/kvStructMetaField.h"

using namespace Zuz::Core;
using namespace tst;

namespace {

// The least a scene file's directory does for field input and output.
class TestDirectory : public kvFieldDirectory {
public:
    int fastFindRefEntry(const void* pointer) const override {
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i] == pointer)
                return int(i);
        return -1;
    }
    void* getRef(int index) const override {
        return index >= 0 && size_t(index) < entries.size() ? entries[size_t(index)] : nullptr;
    }
    int getEntryCount() const override { return int(entries.size()); }
    int useString(const char* pooled) override {
        for (size_t i = 0; i < strings.size(); ++i)
            if (strings[i].get() == pooled)
                return int(i);
        strings.push_back(kvStringRef::adopt(pooled));
        kvStringRef::addRef(pooled);
        return int(strings.size() - 1);
    }
    const char* getString(int index) const override {
        return index >= 0 && size_t(index) < strings.size() ? strings[size_t(index)].get() : nullptr;
    }
    int addRawRef(void* pointer, const char*, int) override {
        if (!pointer || fastFindRefEntry(pointer) >= 0)
            return -1;
        entries.push_back(pointer);
        return int(entries.size() - 1);
    }
    int addMemoryRef(kvMetaField*, void* block, kvMetaField*, int, const char*, int, bool) override {
        return addRawRef(block, nullptr, 0);
    }
    int getStringRefCompatibilityMode() const override { return compatibility; }

    std::vector<void*> entries;
    std::vector<kvStringRef> strings;
    int compatibility = 0;
};

template <class K> K* makeField(int offset = 0) {
    K* field = kvMetaField::make<K>();
    field->setBasicProperties("_test", nullptr, offset, nullptr);
    field->validate();
    return field;
}

uint32_t wordAt(const unsigned char* buffer) {
    uint32_t v;
    std::memcpy(&v, buffer, 4);
    return v;
}

} // namespace

TEST_F(EngineTest, ScalarsAreWrittenWithTheirSizeAndSwappedOnRequest) {
    kvUnsignedShortMetaField* field = makeField<kvUnsignedShortMetaField>();
    const uint16_t value = 0x1234;
    unsigned char buffer[8] = {};
    EXPECT_EQ(field->writeRawFieldMemory(&value, buffer, nullptr, true), 2);
    EXPECT_EQ(buffer[0], 0x12);
    EXPECT_EQ(buffer[1], 0x34);
    uint16_t back = 0;
    field->readRawFieldMemory(&back, buffer, nullptr, true);
    EXPECT_EQ(back, 0x1234);
    field->release();

    kvCharMetaField* byte = makeField<kvCharMetaField>();
    char c = 0x5a;
    byte->endianSwapMemory(&c, 1);
    EXPECT_EQ(c, 0x5a);
    byte->release();

    kvIntArrayMetaField* ints = makeField<kvIntArrayMetaField>();
    ints->setCount(3);
    ints->validate();
    EXPECT_EQ(ints->_size, 12);
    EXPECT_EQ(ints->computeRequiredAlignment(), 4);
    int32_t values[3] = {0x01020304, 0x05060708, 0x0a0b0c0d};
    ints->endianSwapMemory(values, 1);
    EXPECT_EQ(values[0], 0x04030201);
    EXPECT_EQ(values[2], 0x0d0c0b0a);
    ints->release();
}

TEST_F(EngineTest, FieldSizesOnFileAreWholeWords) {
    tstScalars* o = tstScalars::_instantiate();
    kvStructMetaField* three = makeField<kvStructMetaField>(int(offsetof(tstScalars, _i)));
    three->setRecord(3, 1);
    three->validate();
    unsigned char buffer[8];
    EXPECT_EQ(three->writeToMemory(o, buffer, nullptr, false), 4);
    EXPECT_EQ(three->getIoSize(o), 4);
    three->_persistent = false;
    EXPECT_EQ(three->writeToMemory(o, buffer, nullptr, false), 0);
    EXPECT_EQ(three->getIoSize(o), 0);
    three->release();
    // Two header words, then one word per field of up to 4 bytes, two for 8.
    EXPECT_EQ(o->getIoSize(), 8 + 4 * 9 + 8 * 3);
    o->release();
}

TEST_F(EngineTest, ReferencesTravelAsDirectoryIndices) {
    TestDirectory directory;
    tstLeaf* target = tstLeaf::_instantiate();
    tstLeaf* stranger = tstLeaf::_instantiate();
    directory.entries = {nullptr, target};
    kvObjectRefMetaField* field = makeField<kvObjectRefMetaField>();
    unsigned char buffer[4];
    kvObject* pointer = nullptr;

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(field->writeRawFieldMemory(&pointer, buffer, &directory, false), 4);
    EXPECT_EQ(int32_t(wordAt(buffer)), -1);
    pointer = target;
    field->writeRawFieldMemory(&pointer, buffer, &directory, true);
    EXPECT_EQ(wordAt(buffer), __builtin_bswap32(1u));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    kvObject* read = nullptr;
    EXPECT_EQ(field->readRawFieldMemory(&read, buffer, &directory, true), 4);
    EXPECT_EQ(read, target);
    EXPECT_EQ(target->getRefCount(), 2u);
    target->decrementRefCount();

    pointer = stranger;
    ::testing::internal::CaptureStderr();
    field->writeRawFieldMemory(&pointer, buffer, &directory, false);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find(",Not in directory\n"), std::string::npos);
    EXPECT_EQ(int32_t(wordAt(buffer)), -1);
    read = target;
    field->readRawFieldMemory(&read, buffer, nullptr, false);
    EXPECT_EQ(read, nullptr);
    field->release();
    target->release();
    stranger->release();
}

TEST_F(EngineTest, StringsTravelAsStringTableIndices) {
    TestDirectory directory;
    kvStringMetaField* field = makeField<kvStringMetaField>();
    const kvStringRef text("name");
    const char* value = text.get();
    unsigned char first[4], second[4];
    field->writeRawFieldMemory(&value, first, &directory, false);
    field->writeRawFieldMemory(&value, second, &directory, false);
    EXPECT_EQ(wordAt(first), wordAt(second));
    const char* read = nullptr;
    field->readRawFieldMemory(&read, first, &directory, false);
    EXPECT_EQ(read, value);
    EXPECT_EQ(kvStringRef::getRefCount(value), 3);
    kvStringRef::releaseRef(read);

    // Older files keep the text inline after its length.
    directory.compatibility = 1;
    unsigned char inline5[12] = {5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o', 'X', 'Y', 'Z'};
    read = nullptr;
    EXPECT_EQ(field->readRawFieldMemory(&read, inline5, &directory, false), 9);
    EXPECT_STREQ(read, "hello");
    // A length that runs past the record reads nothing.
    kvMetaField::setReadLimit(inline5 + 8);
    EXPECT_EQ(field->readRawFieldMemory(&read, inline5, &directory, false), 4);
    EXPECT_EQ(read, nullptr);
    kvMetaField::setReadLimit(nullptr);
    field->release();
}

TEST_F(EngineTest, ReferenceTextsNameDirectoryEntriesAndReadBack) {
    TestDirectory directory;
    int first = 0, second = 0, stranger = 0;
    directory.entries = {&first, &second};
    kvRawRefMetaField* field = makeField<kvRawRefMetaField>();
    struct Case {
        const char* what;
        std::vector<void*> pointers;
        const char* header;
        int width;
        const char* text;
        std::vector<void*> readBack;
    };
    const Case cases[] = {
        {"one", {&second}, "ref", -1, "ref     { Reference[ 1 ]", {&second}},
        {"null", {nullptr}, nullptr, -1, "     { Reference[ -1 ]", {nullptr}},
        {"not listed", {&stranger}, "r", 3, "r  { Reference[ -1 ]", {nullptr}},
        {"two", {&first, &second}, "", 0, "{ Reference[ 0 ] { Reference[ 1 ]", {&first, &second}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int n = int(c.pointers.size());
        const kvStringRef text =
            field->convertMemoryToString(c.pointers.data(), n, &directory, c.header, c.width);
        EXPECT_STREQ(text.get(), c.text);
        std::vector<void*> read(c.pointers.size(), &stranger);
        EXPECT_EQ(field->convertStringToMemory(text.get(), read.data(), n, &directory),
                  int(std::strlen(c.text)) - 2);
        EXPECT_EQ(read, c.readBack);
    }
    // Text without braces, or an index outside the directory, reads nothing.
    void* read = &stranger;
    EXPECT_EQ(field->convertStringToMemory("Reference[ 1 ]", &read, 1, &directory), 0);
    EXPECT_EQ(field->convertStringToMemory("{ Reference[ 7 ]", &read, 1, &directory), 14);
    EXPECT_EQ(read, nullptr);
    // Without a directory every reference is -1 and reads as null.
    void* one = &first;
    EXPECT_STREQ(field->convertMemoryToString(&one, 1, nullptr, "", 0).get(), "{ Reference[ -1 ]");
    EXPECT_EQ(field->convertStringToMemory("{ Reference[ 0 ]", &one, 1, nullptr), 1);
    EXPECT_EQ(one, nullptr);
    field->release();
}

TEST_F(EngineTest, ObjectRecordRoundTripsThroughAFile) {
    TestDirectory directory;
    tstLeaf* source = tstLeaf::_instantiate();
    source->_value = -8;
    source->_label.set("written");
    __internalObjectList* metas = __internalNonRefCountedObjectList::makeDirect<__internalObjectList>();
    std::vector<unsigned char> buffer(size_t(source->getIoSize()));
    EXPECT_EQ(source->writeToMemory(buffer.data(), &directory, metas, false), int(buffer.size()));
    EXPECT_EQ(metas->getCount(), 2);
    EXPECT_EQ(wordAt(buffer.data()), 1u);

    kvObject* read = tstLeaf::_Meta->createPersistentInstance();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->readFromMemory(buffer.data(), &directory, metas, false), int(buffer.size()));
    read->finishConstructDerivedFromFile(tstLeaf::_Meta);
    EXPECT_TRUE(read->isAlikeDeep(source));
    read->release();

    // A file that stored no field leaves each one constructed and reset.
    kvObject* blank = tstLeaf::_Meta->createPersistentInstance();
    blank->readFromMemory(buffer.data(), &directory, nullptr, 0, false);
    blank->finishConstructDerivedFromFile(tstLeaf::_Meta);
    EXPECT_EQ(static_cast<tstLeaf*>(blank)->_value, 5);
    blank->release();
    metas->release();
    source->release();
}

struct TextCase {
    const char* text;
    int used;
    bool value;
};

TEST_F(EngineTest, TextFormsOfScalars) {
    kvBoolMetaField* flag = makeField<kvBoolMetaField>();
    const TextCase cases[] = {{"TRUE", 4, true}, {"falsehood", 5, false}, {"1", 1, true}, {"yes", 0, false}};
    for (const TextCase& c : cases) {
        bool b = !c.value;
        const bool before = b;
        EXPECT_EQ(flag->setMemoryByString(&b, c.text, nullptr), c.used) << c.text;
        EXPECT_EQ(b, c.used ? c.value : before) << c.text;
    }
    flag->release();

    kvCharMetaField* c = makeField<kvCharMetaField>();
    char ch = 9;
    EXPECT_EQ(c->setMemoryByString(&ch, "abc", nullptr), 0);
    EXPECT_EQ(ch, 0);
    c->release();
    kvIntMetaField* i = makeField<kvIntMetaField>();
    int n = 9;
    EXPECT_EQ(i->setMemoryByString(&n, "abc", nullptr), 0);
    EXPECT_EQ(n, 9);
    i->release();

    kvUnsignedShortMetaField* us = makeField<kvUnsignedShortMetaField>();
    uint16_t big = 40000;
    const kvStringRef text = us->getStringFromMemory(&big, nullptr);
    EXPECT_STREQ(text.get(), "-25536");
    big = 0;
    us->setMemoryByString(&big, text.get(), nullptr);
    EXPECT_EQ(big, 40000);
    us->release();

    kvEnumMetaField* e = makeField<kvEnumMetaField>();
    e->_getMetaEnumFunction = &kvMetaObject::getValidityMetaEnum;
    int value = 0;
    EXPECT_EQ(e->setMemoryByString(&value, "3", nullptr), 1);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(e->getStringFromMemory(&value, nullptr).get(), nullptr);
    EXPECT_EQ(e->setMemoryByString(&value, "kInternals", nullptr), 10);
    EXPECT_EQ(value, 4);
    e->release();

    kvVirtualCFuncMetaField* fn = makeField<kvVirtualCFuncMetaField>();
    void* address = reinterpret_cast<void*>(uintptr_t(0x1234));
    EXPECT_STREQ(fn->getStringFromMemory(&address, nullptr).get(), "0x00001234");
    fn->release();
}

TEST_F(EngineTest, CompoundRecordsWorkPartByPart) {
    kvMemoryDescriptorMetaField::arkRegister();
    kvMetaField* descriptor = kvMemoryDescriptorMetaField::getMetaField();
    ASSERT_NE(descriptor, nullptr);
    kvMemoryDescriptor value{5};
    EXPECT_STREQ(descriptor->getStringFromMemory(&value, nullptr).get(), " {  5  } ");

    kvMetaField* statistic = kvStatisticDataMetaField::getMetaField();
    kvStatisticData record{0x0102030405060708LL,
                           reinterpret_cast<int64_t*>(uintptr_t(0x11)),
                           0x21222324,
                           0x31,
                           true,
                           false,
                           true};
    statistic->endianSwapMemory(&record, 1);
    EXPECT_EQ(record._initValue, 0x0807060504030201LL);
    EXPECT_EQ(record._group, 0x24232221);
    EXPECT_EQ(record._enum, 0x31000000);
    EXPECT_TRUE(record._bPerFrame);
    EXPECT_TRUE(record._bAdditive);
    // Pointers stay as they are in memory; their file indices are swapped.
    EXPECT_EQ(record._value, reinterpret_cast<int64_t*>(uintptr_t(0x11)));
}

TEST_F(EngineTest, MetaEnumsAnswerByNameAndValue) {
    kvMetaEnum* validity = kvMetaObject::getValidityMetaEnum();
    ASSERT_NE(validity, nullptr);
    EXPECT_EQ(validity, kvMetaObject::getValidityMetaEnum());
    int value = -1;
    EXPECT_EQ(validity->getEnumValue("kFields", value), Zuz::kSuccess);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(validity->getEnumValue("kNothing", value), Zuz::kFailure);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(validity->getEnumName(3).get(), nullptr);
    EXPECT_STREQ(validity->getEnumName(8).get(), "kBusy");
    EXPECT_EQ(validity->getIndexedEnumValue(-1), 0);
    EXPECT_EQ(validity->getIndexedEnumName(validity->getEnumCount()).get(), nullptr);
    EXPECT_EQ(getkvEnumMetaEnum()->getEnumCount(), 0);
    EXPECT_EQ(getKV_CORE_STATISTICMetaEnum()->getIndexedEnumValue(24), 24);
}

TEST_F(EngineTest, DescriptorsResolveByTheirFileNames) {
    tstLeaf::arkRegister();
    kvMetaField* value = tstLeaf::k_value;
    const kvStringRef name = kvMetaFieldResolveName(value);
    EXPECT_STREQ(name.get(), "__MF_tstLeaf::_value");
    EXPECT_EQ(kvResolveMetaFieldByName(name.get()), value);
    EXPECT_EQ(kvResolveMetaFieldByName("__MF_noSuchClass::_value"), nullptr);
    EXPECT_EQ(kvResolveMetaFieldByName("tstLeaf::_value"), nullptr);
    EXPECT_EQ(kvResolveMetaFieldByName(nullptr), nullptr);
}

TEST_F(EngineTest, MemoryBlocksOfReferencesStartEmpty) {
    tstEveryKind* o = tstEveryKind::_instantiate();
    kvMemoryRefMetaField* field = static_cast<kvMemoryRefMetaField*>(tstEveryKind::k_block);
    // 12 bytes of 4-byte ints make 3 elements.
    EXPECT_GE(kvCoreHeap::sizeOf(o->_block), 12u);
    kvMemoryRefMetaField* refs = kvMetaField::make<kvMemoryRefMetaField>();
    refs->setBasicProperties("_refs", nullptr, int(offsetof(tstEveryKind, _raw)), nullptr);
    refs->_memType = kvObjectRefMetaField::getMetaField();
    refs->_refCounted = false;
    refs->validate();
    void* before = o->_raw;
    ASSERT_EQ(refs->allocateFieldMemory(o, 2, nullptr), Zuz::kSuccess);
    static_cast<void**>(o->_raw)[0] = o;
    static_cast<void**>(o->_raw)[1] = o;
    ASSERT_EQ(refs->reallocateFieldMemory(o, 5, nullptr), Zuz::kSuccess);
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(static_cast<void**>(o->_raw)[i], nullptr);
    EXPECT_EQ(static_cast<void**>(o->_raw)[1], o);
    EXPECT_EQ(field->resetFieldMemory(o, 3), Zuz::kSuccess);
    kvCoreHeap::release(o->_raw);
    o->_raw = before;
    refs->release();
    o->release();
}

TEST_F(EngineTest, BracketPairsAreReadUpToTheirMatchAndNeverPastTheFile) {
    static const char kText[] = "key = { a { b } c } tail";
    kvMemoryFile::setMemoryFile("brackets.txt", kText, sizeof kText - 1);
    kvMemoryFile* file = kvMemoryFile::_instantiate();
    ASSERT_NE(file->fopen("brackets.txt", "r"), nullptr);
    char buffer[64];
    EXPECT_EQ(readBracketPair(file, buffer, sizeof buffer), '}');
    EXPECT_STREQ(buffer, "{ a { b } c }");
    // No further brace: the end of the file ends the search.
    EXPECT_EQ(readBracketPair(file, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    file->fseek(0, SEEK_SET);
    char small[6];
    readBracketPair(file, small, sizeof small);
    EXPECT_STREQ(small, "{ a {");
    file->fseek(0, SEEK_SET);
    EXPECT_EQ(ReadPastFileChar(file, '='), '=');
    EXPECT_EQ(ReadPastFileChar(file, '#'), 0);
    file->fclose();
    file->decrementRefCount();
    kvMemoryFile::removeMemoryFile("brackets.txt");
}

TEST_F(EngineTest, DispatchIgnoresUnknownMethodsAndComparesPointersByDistance) {
    tstScalars* a = tstScalars::_instantiate();
    tstScalars* b = tstScalars::_instantiate();
    kvMetaField* field = tstScalars::k_i;
    b->_i = 1;
    field->_resetMethod = kvMetaField::kResetByValueShallow;
    field->reset(b);
    EXPECT_EQ(b->_i, 1);
    field->_resetMethod = kvMetaField::kResetByValue;
    field->copy(b, a, 9);
    EXPECT_EQ(b->_i, 1);
    EXPECT_FALSE(field->isAlike(a, b, 9));
    EXPECT_EQ(field->compare(a, b), 1);
    a->release();
    b->release();

    kvRawRefMetaField* raw = makeField<kvRawRefMetaField>();
    void* x = reinterpret_cast<void*>(uintptr_t(0x1000));
    void* y = reinterpret_cast<void*>(uintptr_t(0x1010));
    EXPECT_EQ(raw->compare(reinterpret_cast<kvObject*>(&x), reinterpret_cast<kvObject*>(&y)), -16);
    raw->release();
}

namespace {
int gConstructed = 0;
} // namespace

TEST_F(EngineTest, StructsWithAConstructorResetByBuildingAgain) {
    kvStructMetaField* field = makeField<kvStructMetaField>();
    field->setRecord(4, 4, [](void* at) {
        ++gConstructed;
        *static_cast<int*>(at) = 3;
    });
    field->validate();
    int value = 0;
    kvObject* asObject = reinterpret_cast<kvObject*>(&value);
    EXPECT_TRUE(field->constructPerformsReset());
    field->reset(asObject);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(gConstructed, 1);
    field->release();
}

TEST_F(EngineTest, ClassesCanKeepTheirLiveInstances) {
    tstLeaf::arkRegister();
    tstLeaf::_Meta->keepInstanceList();
    tstLeaf* a = tstLeaf::_instantiate();
    tstLeaf* b = tstLeaf::_instantiate();
    b->_label.set("second");
    EXPECT_EQ(tstLeaf::_Meta->getInstanceCount(false), 2);
    EXPECT_EQ(tstLeaf::_Meta->getInstance(1, false), b);
    EXPECT_EQ(tstLeaf::_Meta->getInstance(tstLeaf::k_label, "second", false), b);
    a->release();
    EXPECT_EQ(tstLeaf::_Meta->getInstance(0, false), b);
    b->release();
    EXPECT_EQ(tstLeaf::_Meta->getInstanceCount(true), 0);
}
