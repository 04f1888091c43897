// An object whose class writes itself under an abstract class's name (its write proxy) is read
// back as the concrete class that abstract class names (its abstract proxy).

#include <algorithm>
#include <string>

#include "KvbSupport.h"
#include "KvbTestClasses.h"
#include "engine/core/io/kvKVBFile.h"
#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvScalarMetaField.h"

using namespace Zuz::Core;

namespace {

class tstShapeBase : public kvObject {
    KV_DECLARE_CLASS(tstShapeBase)

public:
    int32_t _sides;
    KV_FIELD_HANDLES(_sides)
};

class tstSquare : public tstShapeBase {
    KV_DECLARE_CLASS(tstSquare)

public:
    int32_t _corner; // the concrete class's own, never in the file
    KV_FIELD_HANDLES(_corner)
};

KV_IMPLEMENT_CLASS(tstShapeBase, kvObject)
KV_FIELDS(tstShapeBase)
KV_FIELD(_sides, kvIntMetaField);
KV_FIELDS_END

KV_IMPLEMENT_CLASS(tstSquare, tstShapeBase)
KV_FIELDS(tstSquare)
KV_FIELD(_corner, kvIntMetaField)->setDefault(-1);
KV_FIELDS_END

bool holds(const std::vector<unsigned char>& bytes, const std::string& text) {
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

class ProxyClassTest : public KvbTest {
protected:
    void SetUp() override {
        KvbTest::SetUp();
        tstShapeBase::arkRegister();
        tstSquare::arkRegister();
        tstShapeBase::_Meta->_abstractProxy = &tstSquare::getClassMetaSafe;
        tstSquare::_Meta->_writeProxy = &tstShapeBase::getClassMetaSafe;
    }
    void TearDown() override {
        tstShapeBase::_Meta->_abstractProxy = nullptr;
        tstSquare::_Meta->_writeProxy = nullptr;
        KvbTest::TearDown();
    }
};

} // namespace

TEST_F(ProxyClassTest, ObjectWrittenUnderTheAbstractNameReadsBackConcrete) {
    kvObject* made = tstShapeBase::_Meta->createInstance();
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->getMeta(), tstSquare::_Meta);
    auto* square = static_cast<tstSquare*>(made);
    square->_sides = 4;
    square->_corner = 9;
    kvKVBFile* out = kvKVBFile::_instantiate();
    ASSERT_GE(out->addObject(square, "shape"), 0);
    const std::string file = path("shape.kvb");
    ASSERT_GT(out->writeFile(file.c_str()), 0);
    out->decrementRefCount();
    // After writing, the object is its concrete self again.
    EXPECT_EQ(square->getMeta(), tstSquare::_Meta);
    square->decrementRefCount();

    // The file names the abstract class only.
    const std::vector<unsigned char> bytes = readBytes(file);
    EXPECT_TRUE(holds(bytes, "tstShapeBase"));
    EXPECT_FALSE(holds(bytes, "tstSquare"));

    kvKVBFile* in = kvKVBFile::_instantiate();
    ASSERT_EQ(in->readFile(file.c_str()), 1);
    kvObject* back = in->findObjectRefByEntryName("shape");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getMeta(), tstSquare::_Meta);
    EXPECT_EQ(static_cast<tstSquare*>(back)->_sides, 4);
    EXPECT_EQ(static_cast<tstSquare*>(back)->_corner, -1);
    in->decrementRefCount();
}

TEST_F(ProxyClassTest, RecordOfAClassTheObjectIsNotMadeAsIsRefused) {
    // Written while the class named no concrete class; read while it names one that does not derive
    // from it: the record does not fit the object made, and the read fails cleanly.
    tstSquare::_Meta->_writeProxy = nullptr;
    tstShapeBase::_Meta->_abstractProxy = nullptr;
    tstShapeBase* shape = tstShapeBase::_instantiate();
    shape->_sides = 3;
    kvKVBFile* out = kvKVBFile::_instantiate();
    ASSERT_GE(out->addObject(shape, "shape"), 0);
    const std::string file = path("plain.kvb");
    ASSERT_GT(out->writeFile(file.c_str()), 0);
    out->decrementRefCount();
    shape->decrementRefCount();

    tstShapeBase::_Meta->_abstractProxy = &kvbtest::tstLeaf::getClassMetaSafe;
    kvKVBFile* in = kvKVBFile::_instantiate();
    EXPECT_EQ(in->readFile(file.c_str()), -1);
    in->decrementRefCount();
}
