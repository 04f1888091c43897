// Files naming a class the reading program lacks: refused, or read as blind
// objects of the nearest known ancestor when blind objects are allowed.

#include <string>

#include "KvbSupport.h"
#include "KvbTestClasses.h"
#include "engine/core/kvArkCore.h"
#include "engine/core/kvBlindObject.h"
#include "engine/core/kvFieldDeclarer.h"
#include "engine/core/kvKVBFile.h"
#include "engine/core/kvMetaObject.h"
#include "engine/core/kvRefMetaField.h"
#include "engine/core/kvScalarMetaField.h"
#include "engine/core/kvStringMetaField.h"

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

} // namespace blindtest

using blindtest::tstAbstractBase;
using blindtest::tstLaterLeaf;
using blindtest::tstUnderAbstract;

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
