#include "engine/core/object/kvMetaField.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/utils/kvCompression.h"
#include "engine/utils/kvHistogram.h"
#include "engine/utils/kvRandomNumber.h"
#include "engine/utils/kvStacks.h"
#include "engine/utils/kvUtilsLibrary.h"
#include "engine/utils/kvValueObjects.h"

#include "tests/engine/core/object/EngineFixture.h"

#include <random>

using namespace Zuz::Utils;
using namespace Zuz::Math;
using namespace Zuz::Core;

using UtilsObjects = EngineTest;

TEST_F(UtilsObjects, StacksGrowCleanAndRelease) {
    kvIntStack* s = kvIntStack::_instantiate();
    ASSERT_NE(s, nullptr);
    s->setCapacity(4, 4);
    for (int i = 0; i < 4; ++i)
        s->push(i * 10);
    EXPECT_EQ(s->getCapacity(), 4);
    s->push(40); // full: grows and keeps the earlier elements in order
    EXPECT_GT(s->getCapacity(), 4);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ((*s)[i], i * 10);
    EXPECT_EQ(s->top(), 40);
    s->pop();
    s->pop();
    EXPECT_EQ(s->getDepth(), 3);
    s->setCapacity(8, 4);
    s->clean();
    EXPECT_EQ(s->getCapacity(), 3);
    s->clean();
    EXPECT_EQ(s->getCapacity(), 3);
    s->release();

    kvIntObject* a = kvIntObject::_instantiate();
    kvIntObject* b = kvIntObject::_instantiate();
    kvObjectStack* objects = kvObjectStack::_instantiate();
    a->incrementRefCount();
    b->incrementRefCount();
    objects->push(a);
    objects->push(nullptr);
    objects->push(b);
    EXPECT_EQ(a->getRefCount(), 2u);
    objects->release();
    EXPECT_EQ(a->getRefCount(), 1u);
    EXPECT_EQ(b->getRefCount(), 1u);

    kvNonRefCountedObjectStack* plain = kvNonRefCountedObjectStack::_instantiate();
    plain->push(a);
    plain->push(b);
    plain->release();
    EXPECT_EQ(a->getRefCount(), 1u);
    a->release();
    b->release();
}

TEST_F(UtilsObjects, MatrixStackCombinesWithTheTop) {
    kvMatrixStack* s = kvMatrixStack::_instantiate();
    ASSERT_NE(s, nullptr);
    kvMatrix44f t, m;
    t.makeTranslation(kvVec3f(1, 2, 3));
    m.makeRotationRadians(0.5f, 0.2f, -0.1f);

    s->pushPreMultiply(m);
    EXPECT_EQ(s->getDepth(), 1);
    EXPECT_EQ(std::memcmp(s->top().m, m.m, sizeof m.m), 0);
    s->pop();

    s->push(t);
    s->pushPreMultiply(m);
    kvMatrix44f expected;
    expected.multiply(m, t);
    EXPECT_EQ(s->getDepth(), 2);
    EXPECT_EQ(std::memcmp(s->top().m, expected.m, sizeof m.m), 0);
    EXPECT_EQ(std::memcmp((*s)[0].m, t.m, sizeof t.m), 0);

    s->pushPostMultiply(m);
    expected.multiply(expected, m);
    EXPECT_EQ(std::memcmp(s->top().m, expected.m, sizeof m.m), 0);
    s->preMultiply(t);
    expected.multiply(t, expected);
    EXPECT_EQ(std::memcmp(s->top().m, expected.m, sizeof m.m), 0);
    s->postMultiply(t);
    expected.multiply(expected, t);
    EXPECT_EQ(std::memcmp(s->top().m, expected.m, sizeof m.m), 0);
    EXPECT_EQ(s->getDepth(), 3);
    s->release();
}

TEST_F(UtilsObjects, GeneratorsStartFromSeed5150) {
    kvObject* made = kvRandomNumber::getClassTypeSafe()->createInstance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getMeta(), kvMersenneTwisterRandomNumber::getClassMeta());
    kvRandomNumber* a = static_cast<kvRandomNumber*>(made);
    kvMersenneTwisterRandomNumber* b = kvMersenneTwisterRandomNumber::_instantiate();
    EXPECT_EQ(a->getNumber(), 0xcdb83dd3u);
    EXPECT_EQ(b->getNumberNonVirtual(), 0xcdb83dd3u);
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(a->getNumber(), b->getNumber());
    b->seed(4357);
    EXPECT_EQ(b->getNumber(), 0xaae64ac3u);
    EXPECT_EQ(kvMersenneTwisterRandomNumber::getconstantsMetaEnum()->getEnumCount(), 2);
    a->release();
    b->release();
}

TEST_F(UtilsObjects, HistogramsCountByBin) {
    kvIntHistogram* h = kvIntHistogram::_instantiate();
    ASSERT_NE(h, nullptr);
    ASSERT_NE(h->_bins, nullptr);
    EXPECT_EQ(h->_bins->getCount(), 2);
    h->configure(0, 256, 1, 256);
    h->addSample(255);
    h->addSample(256);
    h->addSample(-1);
    h->addSample(0);
    EXPECT_EQ((*h->_bins)[255], 1);
    EXPECT_EQ((*h->_bins)[256], 1);
    EXPECT_EQ((*h->_bins)[257], 1);
    EXPECT_EQ((*h->_bins)[0], 1);

    h->configure(10, 20, 5, 2);
    h->addSample(14);
    h->addSample(15);
    EXPECT_EQ((*h->_bins)[0], 1);
    EXPECT_EQ((*h->_bins)[1], 1);

    h->configure(10, 20, 0, 2); // a zero width counts nothing in range instead of dividing by zero
    h->addSample(12);
    h->addSample(25);
    EXPECT_EQ((*h->_bins)[0] + (*h->_bins)[1], 0);
    EXPECT_EQ((*h->_bins)[2], 1);

    h->configure(-4, 9, 3, 4);
    h->preWrite();
    EXPECT_EQ(h->_minValueKvb, -4);
    EXPECT_EQ(h->_maxValueKvb, 9);
    EXPECT_EQ(h->_binWidthKvb, 3);
    h->configure(0, 0, 0, 0);
    h->postRead();
    EXPECT_EQ(h->getMinValue(), -4);
    EXPECT_EQ(h->getBinWidth(), 3);
    h->release();

    kvFloatHistogram* f = kvFloatHistogram::_instantiate();
    f->configure(0.0f, 1.0f, 0.25f, 4);
    f->addSample(0.3f);
    f->addSample(0.99f);
    EXPECT_EQ((*f->_bins)[1], 1);
    EXPECT_EQ((*f->_bins)[3], 1);
    f->release();

    kvAdaptiveFloatHistogramBuilder* builder = kvAdaptiveFloatHistogramBuilder::_instantiate();
    EXPECT_NE(builder->_meanAndSd, nullptr);
    EXPECT_NE(builder->_samples, nullptr);
    EXPECT_EQ(builder->_histogram, nullptr);
    builder->release();
}

TEST_F(UtilsObjects, ValueObjectsAndListForms) {
    kvVec3fObject* v = kvVec3fObject::_instantiate();
    ASSERT_NE(v, nullptr);
    kvMetaField* field = kvVec3fObject::getClassMeta()->getMetaField("_value");
    ASSERT_NE(field, nullptr);
    EXPECT_GT(field->setByString(v, "1,2,3", nullptr), 0);
    EXPECT_EQ(v->_value, kvVec3f(1, 2, 3));
    kvVec3fObjectList* list = kvVec3fObjectList::_instantiate();
    list->append(v);
    EXPECT_EQ(list->getElementType(), kvVec3fObject::getClassMeta());
    list->release();
    v->release();
    EXPECT_TRUE(Zuz::kvUtilsLibraryStarted());

    kvVec3fList* points = kvVec3fList::_instantiate();
    points->setCount(2);
    (*points)[0] = kvVec3f(1, 2, 3);
    (*points)[1] = kvVec3f(0, 0, 10);
    unsigned short codes[6];
    float minimum = -1, range = -1;
    kvCompressVec3fList(*points, codes, &minimum, &range);
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(range, 10);
    EXPECT_EQ(codes[5], 65535);
    EXPECT_EQ(codes[0], 6553);
    points->setCount(0);
    kvCompressVec3fList(*points, codes, &minimum, &range);
    EXPECT_EQ(range, 0);
    points->release();

    Zuz::libKVUtils_arkRegister();
    EXPECT_NE(kvMetaObject::findType("kvNonRefCountedMatrixObjectListStack"), nullptr);
}
