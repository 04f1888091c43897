// Files naming a class the reading program lacks: refused, or read as blind
// objects of the nearest known ancestor when blind objects are allowed.

#include <cstring>
#include <string>
#include <vector>

#include "KvbSupport.h"
#include "KvbTestClasses.h"
#include "engine/core/ark/kvArkCore.h"
#include "engine/core/io/kvKVBFile.h"
#include "engine/core/object/kvArrayMetaField.h"
#include "engine/core/object/kvBlindObject.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/core/object/kvStringMetaField.h"

using namespace Zuz::Core;
using kvbtest::tstLeaf;

namespace blindtest {

// Only the writing program has this class. The unstored field between two
// stored ones makes the file skip a position.
class tstLaterLeaf : public tstLeaf {
    KV_DECLARE_CLASS(tstLaterLeaf)

public:
    int32_t _count;
    int32_t _scratch;
    kvStringRef _title;
    tstLeaf* _friend;
    double _ratio;
    KV_FIELD_HANDLES(_count, _scratch, _title, _friend, _ratio)
};

KV_IMPLEMENT_CLASS(tstLaterLeaf, tstLeaf)
KV_FIELDS(tstLaterLeaf)
KV_FIELD(_count, kvIntMetaField);
KV_FIELD(_scratch, kvIntMetaField)->_persistent = false;
KV_FIELD(_title, kvStringMetaField);
KV_OBJECT_FIELD(_friend, tstLeaf);
KV_FIELD(_ratio, kvDoubleMetaField);
KV_FIELDS_END

// A class the registry treats as abstract, and a concrete child of it that
// only the writing program has.
class tstAbstractBase : public kvObject {
    KV_DECLARE_CLASS(tstAbstractBase)

public:
    int32_t _value;
    KV_FIELD_HANDLES(_value)
};

KV_IMPLEMENT_ABSTRACT_CLASS(tstAbstractBase, kvObject)
KV_FIELDS(tstAbstractBase)
KV_FIELD(_value, kvIntMetaField);
KV_FIELDS_END

class tstUnderAbstract : public tstAbstractBase {
    KV_DECLARE_CLASS(tstUnderAbstract)

public:
    int32_t _more;
    KV_FIELD_HANDLES(_more)
};

KV_IMPLEMENT_CLASS(tstUnderAbstract, tstAbstractBase)
KV_FIELDS(tstUnderAbstract)
KV_FIELD(_more, kvIntMetaField);
KV_FIELDS_END

// Only the writing program has this class either; its arrays are longer than
// an array kind's single element, and a value after them shows where each
// array ends.
class tstWideLeaf : public tstLeaf {
    KV_DECLARE_CLASS(tstWideLeaf)

public:
    int32_t _ints[6];
    char _code[5];
    double _doubles[3];
    const char* _names[3];
    tstLeaf* _pair[3];
    int32_t _after;
    KV_FIELD_HANDLES(_ints, _code, _doubles, _names, _pair, _after)
};

KV_IMPLEMENT_CLASS(tstWideLeaf, tstLeaf)
KV_FIELDS(tstWideLeaf)
KV_FIELD(_ints, kvIntArrayMetaField)->setCount(6);
KV_FIELD(_code, kvCharArrayMetaField)->setCount(5);
KV_FIELD(_doubles, kvDoubleArrayMetaField)->setCount(3);
{
    kvStringArrayMetaField* names = KV_FIELD(_names, kvStringArrayMetaField);
    names->_num = 3;
    names->initDefaultMemory();
}
{
    kvObjectRefArrayMetaField* pair = KV_FIELD(_pair, kvObjectRefArrayMetaField);
    pair->_metaObject = tstLeaf::getClassTypeLazy();
    pair->_num = 3;
    pair->initDefaultMemory();
}
KV_FIELD(_after, kvIntMetaField);
KV_FIELDS_END

} // namespace blindtest

using blindtest::tstAbstractBase;
using blindtest::tstLaterLeaf;
using blindtest::tstUnderAbstract;
using blindtest::tstWideLeaf;

namespace {

class BlindClassTest : public KvbTest {
protected:
    void TearDown() override {
        kvKVBFile::gBlindObjectEnabled = false;
        KvbTest::TearDown();
        EXPECT_EQ(kvBlindObjectCount(), 0);
    }

    // Stops the engine and starts it again, so that classes registered since
    // the last start are gone.
    static void restartEngine() {
        kvReleaseKelvane();
        ASSERT_EQ(gStatObjectCount, 0);
        ASSERT_EQ(kvRefKelvane(kKelvaneVersion), 0);
        kvbtest::registerTestClasses();
    }

    void writeLaterLeaf(const std::string& file) {
        tstLaterLeaf::arkRegister();
        kvKVBFile* out = kvKVBFile::_instantiate();
        tstLaterLeaf* later = tstLaterLeaf::_instantiate();
        tstLeaf* other = tstLeaf::_instantiate();
        later->_value = 11;
        later->_label.set("inherited");
        later->_count = 3;
        later->_scratch = 99;
        later->_title.set("blind");
        kvSmartPointerAssign(later->_friend, other);
        later->_ratio = 2.5;
        other->_value = 21;
        out->addObject(later, "later");
        out->addObject(other, "other");
        ASSERT_GT(out->writeFile(file.c_str()), 0);
        out->decrementRefCount();
        later->decrementRefCount();
        other->decrementRefCount();
    }
};

uint32_t wordAt(const std::vector<unsigned char>& bytes, size_t at) {
    uint32_t v;
    std::memcpy(&v, &bytes[at], 4);
    return v;
}

// The file as an earlier writer of this program gave it: the descriptors of reference and string
// fields with a pointer's width per element instead of the 4 bytes their values take.
std::vector<unsigned char> widenReferenceDescriptors(std::vector<unsigned char> bytes) {
    const uint32_t fieldCount = wordAt(bytes, 36);
    const uint32_t classCount = wordAt(bytes, 12);
    size_t at = 48 + wordAt(bytes, 48); // past the string table
    std::vector<std::string> kinds;
    size_t names = at + 12 * fieldCount;
    for (uint32_t k = 0; k < fieldCount; ++k) {
        kinds.emplace_back(reinterpret_cast<const char*>(&bytes[names]));
        names += wordAt(bytes, at + 12 * k);
    }
    at = names + wordAt(bytes, names); // past the alignment table
    size_t place = at + 24 * classCount;
    for (uint32_t c = 0; c < classCount; ++c) {
        place += wordAt(bytes, at + 24 * c);
        for (uint32_t d = 0; d < wordAt(bytes, at + 24 * c + 12); ++d, place += 6) {
            uint16_t type, size;
            std::memcpy(&type, &bytes[place], 2);
            std::memcpy(&size, &bytes[place + 4], 2);
            const std::string& kind = kinds.at(type);
            if (kind.find("Ref") != std::string::npos || kind.find("String") != std::string::npos) {
                size = uint16_t(size / 4 * sizeof(void*));
                std::memcpy(&bytes[place + 4], &size, 2);
            }
        }
    }
    return bytes;
}

} // namespace

TEST_F(BlindClassTest, UnknownClassIsRefusedWhileBlindObjectsAreOff) {
    const std::string file = path("later.kvb");
    writeLaterLeaf(file);
    restartEngine();
    ASSERT_EQ(kvMetaObject::findType("tstLaterLeaf"), nullptr);

    kvKVBFile* in = kvKVBFile::_instantiate();
    EXPECT_LT(in->readFile(file.c_str()), 0);
    EXPECT_FALSE(in->_validState);
    EXPECT_EQ(kvMetaObject::findType("tstLaterLeaf"), nullptr);
    in->decrementRefCount();
}

TEST_F(BlindClassTest, UnknownClassReadsAsBlindObjectOfItsParent) {
    const std::string file = path("later.kvb");
    writeLaterLeaf(file);
    restartEngine();
    kvKVBFile::gBlindObjectEnabled = true;

    kvKVBFile* in = kvKVBFile::_instantiate();
    ASSERT_GT(in->readFile(file.c_str()), 0);
    kvObject* object = in->findObjectRefByEntryName("later");
    ASSERT_NE(object, nullptr);
    auto* leaf = dynamic_cast<tstLeaf*>(object);
    ASSERT_NE(leaf, nullptr);
    // It behaves as its parent, with the parent's stored values...
    EXPECT_EQ(leaf->_value, 11);
    EXPECT_STREQ(leaf->_label.c_str(), "inherited");
    EXPECT_TRUE(object->isOfType(tstLeaf::getClassMetaSafe()));

    // ...and names the class the file gave, which is now registered.
    kvMetaObject* blind = object->getMeta();
    ASSERT_NE(blind, nullptr);
    EXPECT_STREQ(blind->getName(), "tstLaterLeaf");
    EXPECT_EQ(kvMetaObject::findType("tstLaterLeaf"), blind);
    EXPECT_EQ(blind->_parent, tstLeaf::getClassMetaSafe());
    EXPECT_EQ(blind->_sizeofSize % blind->_requiredAlignment, 0);

    // Its own fields: one filler where the unstored field was, then one
    // generated field per stored value, in order.
    const int first = tstLeaf::getClassMetaSafe()->getMetaFieldCount();
    ASSERT_EQ(blind->getMetaFieldCount(), first + 5);
    const char* names[] = {"Generated", "fakeField", "Generated", "Generated", "Generated"};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(blind->getIndexedMetaField(first + i)->getFieldName(), names[i]) << i;
    kvMetaField* filler = blind->getIndexedMetaField(first + 1);
    EXPECT_FALSE(filler->_persistent);
    EXPECT_EQ(filler->_size, 1);

    auto* count = dynamic_cast<kvIntMetaField*>(blind->getIndexedMetaField(first));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(*static_cast<int32_t*>(count->valueOf(object)), 3);
    auto* title = dynamic_cast<kvStringMetaField*>(blind->getIndexedMetaField(first + 2));
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(*static_cast<const char**>(title->valueOf(object)), "blind");
    auto* friendField = dynamic_cast<kvObjectRefMetaField*>(blind->getIndexedMetaField(first + 3));
    ASSERT_NE(friendField, nullptr);
    EXPECT_EQ(friendField->get(object), in->findObjectRefByEntryName("other"));
    auto* ratio = dynamic_cast<kvDoubleMetaField*>(blind->getIndexedMetaField(first + 4));
    ASSERT_NE(ratio, nullptr);
    EXPECT_EQ(*static_cast<double*>(ratio->valueOf(object)), 2.5);

    // A copy of a blind object is blind too.
    kvObject* copy = object->createCopy(kvObject::kShallowCopy);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getMeta(), blind);
    EXPECT_EQ(*static_cast<int32_t*>(count->valueOf(copy)), 3);
    copy->decrementRefCount();
    in->decrementRefCount();
}

TEST_F(BlindClassTest, BlindObjectsCarryTheirValuesIntoTheNextFile) {
    const std::string file = path("later.kvb");
    const std::string carried = path("carried.kvb");
    writeLaterLeaf(file);
    restartEngine();
    kvKVBFile::gBlindObjectEnabled = true;
    {
        kvKVBFile* in = kvKVBFile::_instantiate();
        ASSERT_GT(in->readFile(file.c_str()), 0);
        kvKVBFile* out = kvKVBFile::_instantiate();
        out->addObject(in->findObjectRefByEntryName("later"), "later");
        ASSERT_GT(out->writeFile(carried.c_str()), 0);
        out->decrementRefCount();
        in->decrementRefCount();
    }
    // A second file naming the class finds the one made for the first.
    kvMetaObject* blind = kvMetaObject::findType("tstLaterLeaf");
    {
        kvKVBFile* again = kvKVBFile::_instantiate();
        ASSERT_GT(again->readFile(file.c_str()), 0);
        EXPECT_EQ(again->findObjectRefByEntryName("later")->getMeta(), blind);
        again->decrementRefCount();
    }

    // The program that has the class reads everything back.
    restartEngine();
    kvKVBFile::gBlindObjectEnabled = false;
    tstLaterLeaf::arkRegister();
    kvKVBFile* in = kvKVBFile::_instantiate();
    ASSERT_GT(in->readFile(carried.c_str()), 0);
    auto* later = dynamic_cast<tstLaterLeaf*>(in->findObjectRefByEntryName("later"));
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->getMeta(), tstLaterLeaf::getClassMetaSafe());
    EXPECT_EQ(later->_value, 11);
    EXPECT_EQ(later->_count, 3);
    EXPECT_STREQ(later->_title.c_str(), "blind");
    ASSERT_NE(later->_friend, nullptr);
    EXPECT_EQ(later->_friend->_value, 21);
    EXPECT_EQ(later->_ratio, 2.5);
    in->decrementRefCount();
}

TEST_F(BlindClassTest, BlindClassUnderAbstractParentIsRefused) {
    const std::string file = path("abstract.kvb");
    {
        tstUnderAbstract::arkRegister();
        kvKVBFile* out = kvKVBFile::_instantiate();
        auto* object = tstUnderAbstract::_instantiate();
        object->_value = 4;
        out->addObject(object, "object");
        ASSERT_GT(out->writeFile(file.c_str()), 0);
        out->decrementRefCount();
        object->decrementRefCount();
    }
    restartEngine();
    tstAbstractBase::arkRegister();
    kvKVBFile::gBlindObjectEnabled = true;
    kvKVBFile* in = kvKVBFile::_instantiate();
    EXPECT_LT(in->readFile(file.c_str()), 0);
    EXPECT_EQ(kvMetaObject::findType("tstUnderAbstract"), nullptr);
    in->decrementRefCount();
}

namespace {

// The values one wide leaf is written with, and read back with.
struct WideValues {
    int32_t ints[6] = {1, -2, 3, -4, 5, 0x7fffffff};
    char code[5] = {'k', 'v', 0, 'x', 'y'};
    double doubles[3] = {0.5, -1e300, 3.25};
    const char* names[3] = {"first", nullptr, ""};
    int32_t pairValues[3] = {31, 0, 33}; // 0: no target
    int32_t after = 0x5a5a;
};

void writeWideLeaf(const std::string& file) {
    const WideValues v;
    tstWideLeaf::arkRegister();
    kvKVBFile* out = kvKVBFile::_instantiate();
    tstWideLeaf* wide = tstWideLeaf::_instantiate();
    wide->_value = 8;
    for (int i = 0; i < 6; ++i)
        wide->_ints[i] = v.ints[i];
    std::memcpy(wide->_code, v.code, sizeof v.code);
    for (int i = 0; i < 3; ++i)
        wide->_doubles[i] = v.doubles[i];
    auto* names = static_cast<kvStringMetaField*>(tstWideLeaf::getClassMetaSafe()->getMetaField("_names"));
    for (int i = 0; i < 3; ++i)
        names->assign(wide, v.names[i] ? kvStringRef(v.names[i]).get() : nullptr, i);
    for (int i = 0; i < 3; ++i)
        if (v.pairValues[i]) {
            tstLeaf* leaf = tstLeaf::_instantiate();
            leaf->_value = v.pairValues[i];
            kvSmartPointerAssign(wide->_pair[i], leaf);
            leaf->decrementRefCount();
        }
    wide->_after = v.after;
    out->addObject(wide, "wide");
    ASSERT_GT(out->writeFile(file.c_str()), 0);
    out->decrementRefCount();
    wide->decrementRefCount();
}

// Where the fields of an object of the wide class (real or blind) hold
// other values than those written; empty when all are equal.
std::string wideDifferences(kvObject* object) {
    const WideValues v;
    kvMetaObject* meta = object->getMeta();
    const int first = tstLeaf::getClassMetaSafe()->getMetaFieldCount();
    if (meta->getMetaFieldCount() != first + 6)
        return "field count " + std::to_string(meta->getMetaFieldCount());
    std::string out;
    auto field = [&](int i) { return meta->getIndexedMetaField(first + i); };
    auto expectBytes = [&](int i, const void* bytes, size_t size, const char* what) {
        if (field(i)->_size != size || std::memcmp(field(i)->valueOf(object), bytes, size) != 0)
            out += std::string(what) + " ";
    };
    expectBytes(0, v.ints, sizeof v.ints, "ints");
    expectBytes(1, v.code, sizeof v.code, "code");
    expectBytes(2, v.doubles, sizeof v.doubles, "doubles");
    auto* names = dynamic_cast<kvStringMetaField*>(field(3));
    if (!names || names->elementCount() != 3)
        out += "names-kind ";
    else
        for (int i = 0; i < 3; ++i) {
            const char* got = names->get(object, i);
            const char* want = v.names[i];
            if ((got == nullptr) != (want == nullptr) || (got && std::strcmp(got, want) != 0))
                out += "names[" + std::to_string(i) + "] ";
        }
    auto* pair = dynamic_cast<kvObjectRefMetaField*>(field(4));
    if (!pair || pair->elementCount() != 3)
        out += "pair-kind ";
    else
        for (int i = 0; i < 3; ++i) {
            auto* leaf = static_cast<tstLeaf*>(pair->pointerAt(object, i));
            if ((leaf ? leaf->_value : 0) != v.pairValues[i])
                out += "pair[" + std::to_string(i) + "] ";
        }
    expectBytes(5, &v.after, sizeof v.after, "after");
    if (static_cast<tstLeaf*>(object)->_value != 8)
        out += "inherited ";
    return out;
}

} // namespace

TEST_F(BlindClassTest, LongArraysOfABlindClassReadAndWriteBackEqual) {
    const std::string file = path("wide.kvb");
    const std::string carried = path("wide-carried.kvb");
    writeWideLeaf(file);
    const std::string older = path("wide-older.kvb");
    writeBytes(older, widenReferenceDescriptors(readBytes(file)));
    ASSERT_NE(readBytes(older), readBytes(file));
    restartEngine();
    kvKVBFile::gBlindObjectEnabled = true;
    {
        // No class of this program uses the double array kind yet: a blind
        // class cannot be made of a kind the program lacks.
        kvKVBFile* in = kvKVBFile::_instantiate();
        EXPECT_LT(in->readFile(file.c_str()), 0);
        EXPECT_EQ(kvMetaObject::findType("tstWideLeaf"), nullptr);
        in->decrementRefCount();
        kvDoubleArrayMetaField::arkRegister();
    }
    {
        kvKVBFile* in = kvKVBFile::_instantiate();
        ASSERT_GT(in->readFile(file.c_str()), 0);
        kvObject* blind = in->findObjectRefByEntryName("wide");
        ASSERT_NE(blind, nullptr);
        ASSERT_STREQ(blind->getMeta()->getName(), "tstWideLeaf");
        EXPECT_EQ(wideDifferences(blind), "");
        // A file whose descriptors give references a pointer's width reads to the same class.
        kvKVBFile* wider = kvKVBFile::_instantiate();
        ASSERT_GT(wider->readFile(older.c_str()), 0);
        kvObject* alike = wider->findObjectRefByEntryName("wide");
        ASSERT_NE(alike, nullptr);
        EXPECT_EQ(alike->getMeta(), blind->getMeta());
        EXPECT_EQ(wideDifferences(alike), "");
        wider->decrementRefCount();
        EXPECT_EQ(blind->getMeta()->_sizeofSize % blind->getMeta()->_requiredAlignment, 0);

        kvKVBFile* out = kvKVBFile::_instantiate();
        out->addObject(blind, "wide");
        ASSERT_GT(out->writeFile(carried.c_str()), 0);
        out->decrementRefCount();
        in->decrementRefCount();
    }
    // The written-back file holds the class exactly as the first did.
    restartEngine();
    kvKVBFile::gBlindObjectEnabled = false;
    tstWideLeaf::arkRegister();
    for (const std::string& name : {file, carried}) {
        kvKVBFile* in = kvKVBFile::_instantiate();
        ASSERT_GT(in->readFile(name.c_str()), 0) << name;
        kvObject* wide = in->findObjectRefByEntryName("wide");
        ASSERT_NE(wide, nullptr);
        EXPECT_EQ(wide->getMeta(), tstWideLeaf::getClassMetaSafe());
        EXPECT_EQ(wideDifferences(wide), "") << name;
        in->decrementRefCount();
    }
}
