// The particle attribute: its clock on the context's rendering time, the
// time handed to the array, liveness and reset.

#include "AttrTestSupport.h"
#include "engine/attrs/kvParticleAttr.h"
#include "engine/core/object/kvSmartPointer.h"
#include "tests/engine/gfx/support/GfxFixture.h"

using namespace Zuz;
using namespace Zuz::Attrs;
using namespace Zuz::Core;
using namespace Zuz::Gfx;

namespace {

class ParticleAttrTest : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        libKVAttrs_arkRegister();
        _vc = makeContext();
        _attr.adopt(kvParticleAttr::_instantiate());
        _array.adopt(kvParticleArray::_instantiate());
        // Not yet alive: an update only notes the time it was given.
        _array->setParticleArrayLifeStart(1000.0f);
        _array->setParticleArrayLifeEnd(2000.0f);
    }
    void TearDown() override {
        _attr = nullptr;
        _array = nullptr;
        GfxTest::TearDown();
    }
    kvRecordingVisualContext* _vc = nullptr;
    kvSmartPointer<kvParticleAttr> _attr;
    kvSmartPointer<kvParticleArray> _array;
};

TEST_F(ParticleAttrTest, ClockStartsAtTheFirstApply) {
    EXPECT_EQ(_attr->_startTime, -1);
    _attr->_bUseCurrentTime = true;
    _attr->_offset = 0.25f;
    _attr->configureParticleArray(_array.get(), 10, 2);
    EXPECT_EQ(_attr->_particleNum, 10u);
    EXPECT_EQ(_attr->_particleOffset, 2u);

    _vc->_renderingTime = 5000000000LL;
    _attr->apply(_vc);
    EXPECT_EQ(_attr->_startTime, 5000000000LL);
    EXPECT_FLOAT_EQ(_attr->_time, 0.0f);
    EXPECT_FLOAT_EQ(_array->getParticleCurrentTime(), 0.25f);

    _vc->_renderingTime = 6500000000LL;
    _attr->apply(_vc);
    EXPECT_FLOAT_EQ(_attr->_time, 1.5f);
    EXPECT_FLOAT_EQ(_array->getParticleCurrentTime(), 1.75f);
}

TEST_F(ParticleAttrTest, LongRunsKeepTheirFraction) {
    _attr->_bUseCurrentTime = true;
    _vc->_renderingTime = 0;
    _attr->apply(_vc);
    _vc->_renderingTime = 3600LL * 1000000000LL + 250000000LL; // an hour and a quarter second
    _attr->apply(_vc);
    EXPECT_FLOAT_EQ(_attr->_time, 3600.25f);
}

TEST_F(ParticleAttrTest, WithoutCurrentTimeTheClockStands) {
    _attr->configureParticleArray(_array.get(), 1, 0);
    _vc->_renderingTime = 9000000000LL;
    _attr->apply(_vc);
    EXPECT_EQ(_attr->_startTime, -1);
    EXPECT_FLOAT_EQ(_array->getParticleCurrentTime(), 0.0f);
}

TEST_F(ParticleAttrTest, AliveWhileTheLifeEndIsAhead) {
    EXPECT_FALSE(_attr->isParticleArrayAlive()); // no array
    _attr->configureParticleArray(_array.get(), 1, 0);
    _attr->_time = 2000.0f;
    EXPECT_TRUE(_attr->isParticleArrayAlive());
    _attr->_time = 2000.5f;
    EXPECT_FALSE(_attr->isParticleArrayAlive());
}

TEST_F(ParticleAttrTest, ResetCountsFromRenderingTimeZero) {
    _attr->_bUseCurrentTime = true;
    _attr->configureParticleArray(_array.get(), 1, 0);
    _vc->_renderingTime = 5000000000LL;
    _attr->apply(_vc);
    _attr->reset();
    EXPECT_EQ(_attr->_startTime, 0);
    _attr->apply(_vc);
    EXPECT_FLOAT_EQ(_attr->_time, 5.0f);
}

TEST_F(ParticleAttrTest, WithoutArrayApplyOnlyKeepsTime) {
    _attr->_bUseCurrentTime = true;
    _vc->_renderingTime = 7;
    _attr->apply(_vc);
    _attr->reset();
    EXPECT_EQ(_attr->_startTime, 0);
}

} // namespace
