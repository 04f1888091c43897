#include <gtest/gtest.h>

#include "DiagFixture.h"
#include "engine/core/diag/kvStatisticContext.h"

using namespace Zuz::Core;

namespace {

using S = kvStatisticContext;

class StatisticTest : public DiagEngineTest {
protected:
    void SetUp() override {
        DiagEngineTest::SetUp();
        _context = S::_instantiate();
        _context->configure(2);
    }
    void TearDown() override {
        _context->release();
        DiagEngineTest::TearDown();
    }
    kvStatisticDataList* group(std::initializer_list<kvStatisticData> items) {
        kvStatisticDataList* list = kvStatisticDataList::_instantiate();
        for (const kvStatisticData& d : items)
            list->append(d);
        return list;
    }
    S* _context = nullptr;
};

TEST_F(StatisticTest, PerFrameDeltaAndScale) {
    int64_t frames = 100, triangles = 1000, nanoseconds = 0, objects = 7;
    kvStatisticDataList* gfx = group({{0, &frames, S::KV_STATISTIC_GROUP_GFX, 4, false, false, true},
                                      {0, &triangles, S::KV_STATISTIC_GROUP_GFX, 1, true, false, true}});
    kvStatisticDataList* core = group({{5, &objects, S::KV_STATISTIC_GROUP_CORE, 2, false, false, false},
                                       {0, &nanoseconds, S::KV_STATISTIC_GROUP_CORE, 6, false, true, false}});
    _context->setStatisticGroup(gfx, S::KV_STATISTIC_GROUP_GFX, 8);
    _context->setStatisticGroup(core, S::KV_STATISTIC_GROUP_CORE, 24);
    gfx->release();
    core->release();
    EXPECT_EQ(_context->getMaxIndex(), 2 + 8 + 24);
    EXPECT_EQ(_context->getInternalStatisticIndex(S::KV_STATISTIC_GROUP_CORE, 6), 2 + 8 + 6);

    _context->captureStatistic();
    frames += 60;
    triangles += 120;
    nanoseconds = 2500000;
    _context->captureStatistic();
    EXPECT_FLOAT_EQ(_context->getLastCachedFrameCount(), 60.0f);
    EXPECT_DOUBLE_EQ(double(_context->getStatistic(S::KV_STATISTIC_GROUP_GFX, 1)), 2.0);
    EXPECT_DOUBLE_EQ(double(_context->getStatistic(S::KV_STATISTIC_GROUP_CORE, 6)), 2.5);
    EXPECT_DOUBLE_EQ(double(_context->getStatistic(S::KV_STATISTIC_GROUP_CORE, 2)), 7.0);

    // No frames counted: 30 frames are assumed.
    _context->captureStatistic();
    EXPECT_FLOAT_EQ(_context->getLastCachedFrameCount(), 30.0f);

    EXPECT_EQ(_context->getRawStatistic(S::KV_STATISTIC_GROUP_CORE, 2), &objects);
    EXPECT_EQ(_context->getRawStatistic(S::KV_STATISTIC_GROUP_CORE, 3), nullptr);
    EXPECT_EQ(_context->getRawStatistic(S::KV_STATISTIC_GROUP_SOUND, 0), nullptr);
    EXPECT_TRUE(_context->getStatisticCapability(S::KV_STATISTIC_GROUP_CORE, 6));
    EXPECT_FALSE(_context->getStatisticCapability(S::KV_STATISTIC_GROUP_CORE, 7));
    EXPECT_FALSE(_context->getStatisticCapability(42, 0));
    EXPECT_EQ(_context->getStatistic(S::KV_STATISTIC_GROUP_CORE, 23), 0); // not registered
    objects = 99;
    _context->resetStatistic(S::KV_STATISTIC_GROUP_CORE, 2);
    EXPECT_EQ(objects, 5);
    triangles = 1;
    _context->resetAllStatistic();
    EXPECT_EQ(triangles, 0);
    _context->resetStatistic(S::KV_STATISTIC_GROUP_SOUND, 1); // nothing there: nothing happens
}

TEST_F(StatisticTest, RegisteringAGroupClearsTheSnapshots) {
    int64_t counter = 10;
    kvStatisticDataList* user = group({{0, &counter, S::KV_STATISTIC_GROUP_USER, 0, false, false, false}});
    _context->setStatisticGroup(user, S::KV_STATISTIC_GROUP_USER, 2);
    user->release();
    _context->captureStatistic();
    _context->captureStatistic();
    EXPECT_EQ(_context->getStatistic(S::KV_STATISTIC_GROUP_USER, 0), 10);
    kvStatisticDataList* sound = group({});
    _context->setStatisticGroup(sound, S::KV_STATISTIC_GROUP_SOUND, 3);
    sound->release();
    EXPECT_EQ(_context->getStatistic(S::KV_STATISTIC_GROUP_USER, 0), 0);
    EXPECT_FALSE(_context->getStatisticState(S::KV_STATISTIC_GROUP_SOUND, 2));
    _context->setStatisticState(S::KV_STATISTIC_GROUP_SOUND, 2, true);
    EXPECT_TRUE(_context->getStatisticState(S::KV_STATISTIC_GROUP_SOUND, 2));
    EXPECT_FALSE(_context->getStatisticState(S::KV_STATISTIC_GROUP_SOUND, 3));
    kvStatisticDataList* held = _context->getStatisticGroup(S::KV_STATISTIC_GROUP_SOUND);
    ASSERT_NE(held, nullptr);
    held->release();
    EXPECT_EQ(_context->getStatisticGroup(S::KV_STATISTIC_GROUP_VANTREL), nullptr);
}

TEST_F(StatisticTest, IdsBeyondTheGroupsSlotsStayInTheirGroup) {
    int64_t a = 1, b = 2;
    kvStatisticDataList* user = group({{0, &a, 0, 5, false, false, false}}); // slot 5 of a 2-slot group
    kvStatisticDataList* gfx = group({{0, &b, 1, 0, false, false, false}});
    _context->setStatisticGroup(user, S::KV_STATISTIC_GROUP_USER, 2);
    _context->setStatisticGroup(gfx, S::KV_STATISTIC_GROUP_GFX, 6);
    user->release();
    gfx->release();
    _context->captureStatistic();
    _context->captureStatistic();
    EXPECT_EQ(_context->getStatistic(S::KV_STATISTIC_GROUP_USER, 5), 0);
}

} // namespace
