#include "engine/utils/kvDataPump.h"
#include "engine/core/object/kvMetaField.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/utils/kvValueObjects.h"

#include "tests/engine/core/object/EngineFixture.h"

using namespace Zuz::Utils;
using namespace Zuz::Math;
using namespace Zuz::Core;

namespace {

class DataPumps : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        times = kvLongList::_instantiate();
        for (int64_t t : {0, 10, 20})
            times->append(t);
        values = kvFloatList::_instantiate();
        for (float v : {0.0f, 1.0f, 2.0f})
            values->append(v);
        source = kvDataPumpFloatSource::_instantiate();
        source->setTimeList(times);
        source->setFloatList(values);
        linear = kvDataPumpFloatLinearInterface::_instantiate();
        linear->setDataPumpSource(source);
        target = kvFloatObject::_instantiate();
        pump = kvDataPump::_instantiate();
        pump->setDestByFieldName(target, "_value");
        pump->setDataPumpInterface(linear);
    }
    void TearDown() override {
        for (kvObject* o : std::initializer_list<kvObject*>{times, values, source, linear, target, pump})
            o->release();
        EngineTest::TearDown();
    }

    float at(long long time) {
        EXPECT_TRUE(pump->update(time));
        return target->_value;
    }

    kvLongList* times = nullptr;
    kvFloatList* values = nullptr;
    kvDataPumpFloatSource* source = nullptr;
    kvDataPumpFloatLinearInterface* linear = nullptr;
    kvFloatObject* target = nullptr;
    kvDataPump* pump = nullptr;
};

} // namespace

TEST_F(DataPumps, ModesDriveTheField) {
    EXPECT_EQ(source->_timeStart, 0);
    EXPECT_EQ(source->_timeDuration, 20);
    source->setTimeMode(kvDataPumpSource::TIME_MODE_CLAMP);
    EXPECT_FLOAT_EQ(at(15), 1.5f);
    EXPECT_FLOAT_EQ(at(25), 2);
    EXPECT_FLOAT_EQ(at(-5), 0);

    source->setTimeMode(kvDataPumpSource::TIME_MODE_REPEAT);
    EXPECT_FLOAT_EQ(at(21), 0);
    EXPECT_FLOAT_EQ(at(20), 2);
    EXPECT_FLOAT_EQ(at(5), 0.5f);

    source->setTimeMode(kvDataPumpSource::TIME_MODE_LOOP);
    source->setTimeDuration(30);
    EXPECT_FLOAT_EQ(at(25), 1);
    EXPECT_FLOAT_EQ(at(30), 0);

    source->setTimeMode(kvDataPumpSource::TIME_MODE_BOUNCE);
    EXPECT_FLOAT_EQ(at(25), 1.5f);
    EXPECT_FLOAT_EQ(at(-5), 0.5f);
}

TEST_F(DataPumps, MismatchedKindsWriteNothing) {
    kvVec3fObject* other = kvVec3fObject::_instantiate();
    other->_value = kvVec3f(7, 7, 7);
    kvDataPump* wrong = kvDataPump::_instantiate();
    wrong->setDestByFieldName(other, "_value");
    wrong->setDataPumpInterface(linear);
    EXPECT_FALSE(wrong->update(5));
    EXPECT_EQ(other->_value, kvVec3f(7, 7, 7));
    EXPECT_STREQ(wrong->_destMetaClassName.c_str(), "kvVec3fObject");
    EXPECT_STREQ(wrong->_destMetaFieldName.c_str(), "_value");

    // Rebuilt from the two names after a file read.
    wrong->_destMeta->release();
    wrong->_destMeta = nullptr;
    wrong->postFileRead();
    EXPECT_EQ(wrong->_destMeta, kvVec3fObject::getClassMeta()->getMetaField("_value"));
    wrong->release();
    other->release();
}

TEST_F(DataPumps, ShortValueListsAndMissingSourcesLeaveTheValue) {
    values->setCount(2); // three keys, two values
    source->setTimeMode(kvDataPumpSource::TIME_MODE_CLAMP);
    target->_value = 9;
    EXPECT_FALSE(linear->update(15));
    EXPECT_TRUE(pump->update(5)); // the pump still copies the interface's last value
    EXPECT_FLOAT_EQ(target->_value, 0.5f);

    kvDataPumpFloatLinearInterface* empty = kvDataPumpFloatLinearInterface::_instantiate();
    empty->_tmp = 4;
    EXPECT_FALSE(empty->update(3));
    EXPECT_EQ(empty->_tmp, 4);
    empty->release();
}

TEST_F(DataPumps, ManagerAndBezier) {
    kvDataPumpManager* manager = kvDataPumpManager::_instantiate();
    ASSERT_NE(manager->_dataPumpList, nullptr);
    EXPECT_TRUE(manager->append(pump));
    source->setTimeMode(kvDataPumpSource::TIME_MODE_CLAMP);
    EXPECT_TRUE(manager->update(15));
    EXPECT_FLOAT_EQ(target->_value, 1.5f);
    EXPECT_TRUE(manager->remove(pump));
    EXPECT_FALSE(manager->remove(pump));
    manager->release();

    kvVec4fList* controls = kvVec4fList::_instantiate();
    controls->setCount(12);
    for (int k = 0; k < 3; ++k)
        for (int p = 0; p < 4; ++p)
            (*controls)[4 * k + p] = kvVec4f(float(10 * k + p), 0, 0, 0);
    kvDataPumpVec4fSource* s4 = kvDataPumpVec4fSource::_instantiate();
    s4->setTimeList(times);
    s4->setVec4fList(controls);
    s4->_sourceCount = 4;
    kvDataPumpVec4fBezierInterface* bezier = kvDataPumpVec4fBezierInterface::_instantiate();
    bezier->setDataPumpSource(s4);
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(bezier->update(10)); // REPEAT, exact key 1: u = 1 gives P3 of key 1's group
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(bezier->_tmp.x, 13);
    EXPECT_EQ(printed, "time 10: at 10, i0 1, at0 10, i1 1, at1 10\nt 1.000000\n");
    s4->setTimeMode(kvDataPumpSource::TIME_MODE_CLAMP);
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(bezier->update(10)); // CLAMP: the next key is the second, u = 0 gives P0
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(bezier->_tmp.x, 10);
    bezier->release();
    s4->release();
    controls->release();
}

TEST_F(DataPumps, InfoCarriesPumpsToTheManager) {
    kvDataPumpInfo* info = kvDataPumpInfo::_instantiate();
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->getList(), nullptr);
    EXPECT_TRUE(info->append(pump));
    EXPECT_TRUE(info->append(pump)); // duplicates are allowed
    EXPECT_EQ(info->getList()->getCount(), 2);
    kvDataPumpManager* manager = kvDataPumpManager::_instantiate();
    EXPECT_TRUE(manager->append(info));
    EXPECT_EQ(manager->_dataPumpList->getCount(), 2);
    source->setTimeMode(kvDataPumpSource::TIME_MODE_CLAMP);
    manager->update(5);
    EXPECT_FLOAT_EQ(target->_value, 0.5f);
    EXPECT_TRUE(manager->remove(info));
    EXPECT_EQ(manager->_dataPumpList->getCount(), 0);
    EXPECT_TRUE(info->remove(pump));
    EXPECT_EQ(info->getList()->getCount(), 1);
    manager->release();
    info->release();
}
