// Key-frame transform sequences sampled against hand-computed matrices: the play
// modes past the end, the key-frame time offset, the channels and their
// interpolation, the quantised sequence's play modes, and the older layout.

#include <cmath>
#include <string>

#include "../core/kvb/KvbSupport.h"
#include "engine/core/io/kvDirectory.h"
#include "engine/core/io/kvResource.h"
#include "engine/sg/kvCompressedAnimation.h"
#include "engine/sg/kvSgLibrary.h"
#include "engine/sg/kvTimeTransform.h"
#include "engine/sg/kvTransformSource.h"
#include "tests/support/engine/SceneFiles.h"

using namespace Zuz;
using namespace Zuz::Core;
using namespace Zuz::Math;
using namespace Zuz::Sg;

namespace {

constexpr long long kSecond = 1000000000LL;
using TS = kvTransformSequence;

class TransformSequenceTest : public KvbTest {
protected:
    void SetUp() override {
        KvbTest::SetUp();
        Sg::kvArkRegisterForKVBFiles();
    }
    // Translation only: x = xs[k] at times[k].
    kvTransformSequence1_5* translationKeys(std::initializer_list<std::pair<long long, float>> keys) {
        auto* s = kvTransformSequence1_5::_instantiate();
        s->setComponentChannels(TS::TRANSLATION);
        s->setKeyFrameCount(int(keys.size()));
        int k = 0;
        for (const auto& [time, x] : keys) {
            s->setTimeAsLong(k, time);
            const kvVec3f t(x, 0, 0);
            s->setTranslation(k++, &t);
        }
        s->setDuration(keys.size() ? (keys.end() - 1)->first - keys.begin()->first : 0);
        return s;
    }
    static float xAt(kvTransformSource* s, long long time) {
        kvMatrix44f m;
        s->getMatrix(m, time);
        return m[12];
    }
};

// Keys x = 0 at 0 s and x = 10 at 1 s (duration 1 s), sampled at the first
// frame, the middle, the end and past the end, in each play mode and with a
// time offset.
TEST_F(TransformSequenceTest, SampledTranslationFollowsPlayModeAndTimeOffset) {
    const struct {
        int mode;
        long long offset;
        long long time;
        float x;
    } rows[] = {
        {TS::REPEAT, 0, 0, 0.f},
        {TS::REPEAT, 0, kSecond / 2, 5.f},
        {TS::REPEAT, 0, kSecond, 10.f},
        {TS::REPEAT, 0, 3 * kSecond / 2, 5.f}, // the second cycle starts again at key 0
        {TS::REPEAT, 0, 11 * kSecond / 4, 7.5f},
        {TS::LOOP, 0, 3 * kSecond / 2, 5.f},
        {TS::CLAMP, 0, kSecond, 10.f},
        {TS::CLAMP, 0, 3 * kSecond / 2, 10.f},
        {TS::CLAMP, 0, 100 * kSecond, 10.f},
        {TS::BOUNCE, 0, 5 * kSecond / 4, 7.5f}, // odd cycle: backward from the end
        {TS::BOUNCE, 0, 9 * kSecond / 4, 2.5f}, // even cycle: forward again
        {TS::REPEAT, kSecond / 2, kSecond / 2, 0.f},
        {TS::REPEAT, kSecond / 2, kSecond, 5.f},
        {TS::REPEAT, kSecond / 2, 0, 0.f}, // before the first key: key 0
        {TS::CLAMP, kSecond / 2, 2 * kSecond, 10.f},
        {TS::BOUNCE, 0, -kSecond, 0.f},
    };
    for (const auto& row : rows) {
        auto* s = translationKeys({{0, 0.f}, {kSecond, 10.f}});
        s->_playMode = row.mode;
        s->setKeyFrameTimeOffset(row.offset);
        EXPECT_NEAR(xAt(s, row.time), row.x, 3e-3f)
            << "mode " << row.mode << " offset " << row.offset << " time " << row.time;
        int cache = 1;
        kvMatrix44f m;
        s->getMatrix(m, row.time, cache, nullptr);
        EXPECT_NEAR(m[12], row.x, 3e-3f) << "with the caller's key cache, time " << row.time;
        s->release();
    }
}

// A sequence of four keys queried backwards and forwards with one cache gives
// the same answers as fresh queries: the cache only speeds the search up.
TEST_F(TransformSequenceTest, KeyCacheNeverChangesTheAnswer) {
    auto* s = translationKeys({{0, 0.f}, {kSecond, 10.f}, {2 * kSecond, 30.f}, {3 * kSecond, 0.f}});
    const long long times[] = {2500000000LL, 100000000LL,     2900000000LL,
                               1500000000LL, 4 * kSecond + 1, 700000000LL};
    const float expected[] = {15.f, 1.f, 3.f, 20.f, 10.f, 7.f}; // 4 s wraps to 1 s
    int cache = 1;
    for (size_t i = 0; i < std::size(times); ++i) {
        kvMatrix44f m;
        s->getMatrix(m, times[i], cache, nullptr);
        EXPECT_NEAR(m[12], expected[i], 1e-2f) << times[i];
        EXPECT_GE(cache, 1);
        EXPECT_LE(cache, 3);
    }
    s->release();
}

// LOOP interpolates from the last key toward key 0 between the last key and the end.
TEST_F(TransformSequenceTest, LoopRunsFromTheLastKeyBackToTheFirst) {
    auto* s = translationKeys({{0, 0.f}, {kSecond, 10.f}});
    s->setDuration(2 * kSecond);
    s->_playMode = TS::LOOP;
    EXPECT_NEAR(xAt(s, 3 * kSecond / 2), 5.f, 1e-3f);
    s->_playMode = TS::REPEAT; // other modes hold the last key there
    EXPECT_NEAR(xAt(s, 3 * kSecond / 2), 10.f, 1e-3f);
    s->setDuration(0); // a zero duration answers key 0
    EXPECT_NEAR(xAt(s, kSecond / 2), 0.f, 1e-6f);
    s->release();
}

// Two keys a second apart, sampled at frame 0, halfway and past the end
// (CLAMP): a quarter turn about z around the centre (1, 0, 0) with a
// translation along z keeps the centre on its place (plus the translation);
// a scale with a translation scales the axes and moves the origin.
TEST_F(TransformSequenceTest, MatrixAtFirstMiddleAndPastTheEnd) {
    auto* turn = kvTransformSequence1_5::_instantiate();
    turn->setComponentChannels(TS::TRANSLATION | TS::QUATERNION_ROTATION);
    auto* grow = kvTransformSequence1_5::_instantiate();
    grow->setComponentChannels(TS::TRANSLATION | TS::SCALE);
    const kvVec3f t0(0, 0, 0), t1(0, 0, 4);
    const kvQuaternionf q0(0, 0, 0, 1), q1(0, 0, std::sqrt(0.5f), std::sqrt(0.5f));
    const kvVec3f s0(1, 1, 1), s1(3, 2, 1);
    for (kvTransformSequence1_5* s : {turn, grow}) {
        s->setKeyFrameCount(2);
        s->setTimeAsLong(0, 0);
        s->setTimeAsLong(1, kSecond);
        s->setTranslation(0, &t0);
        s->setTranslation(1, &t1);
        s->setDuration(kSecond);
        s->_playMode = TS::CLAMP;
    }
    turn->setQuaternion(0, &q0);
    turn->setQuaternion(1, &q1);
    turn->_centerOfRotation.set(1, 0, 0);
    grow->setScale(0, &s0);
    grow->setScale(1, &s1);

    const struct {
        long long time;
        float cosine;  // of the angle the x axis turned through
        float z;       // the translation
        kvVec3f scale; // lengths of the images of the axes
    } rows[] = {
        {0, 1.f, 0.f, {1, 1, 1}},
        {kSecond / 2, std::sqrt(0.5f), 2.f, {2, 1.5f, 1}},
        {5 * kSecond, 0.f, 4.f, {3, 2, 1}},
    };
    const kvVec3f centre(1, 0, 0), zero(0, 0, 0);
    const kvVec3f axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.time);
        kvMatrix44f m;
        turn->getMatrix(m, row.time);
        kvVec3f x, c;
        m.transformVectors(&axes[0], &x, 1);
        m.transformPoints(&centre, &c, 1);
        EXPECT_NEAR(x.x, row.cosine, 2e-3f);
        EXPECT_NEAR(std::fabs(x.y), std::sqrt(1 - row.cosine * row.cosine), 2e-3f);
        EXPECT_NEAR(x.length(), 1.f, 1e-4f);
        EXPECT_NEAR(c.x, 1.f, 2e-3f);
        EXPECT_NEAR(c.y, 0.f, 2e-3f);
        EXPECT_NEAR(c.z, row.z, 3e-3f);

        grow->getMatrix(m, row.time);
        kvVec3f o;
        m.transformPoints(&zero, &o, 1);
        EXPECT_NEAR(o.z, row.z, 3e-3f);
        for (int i = 0; i < 3; ++i) {
            kvVec3f a;
            m.transformVectors(&axes[i], &a, 1);
            EXPECT_NEAR(a[i], row.scale[i], 3e-3f) << "axis " << i;
            EXPECT_NEAR(a.length(), row.scale[i], 3e-3f) << "axis " << i;
        }
    }
    turn->release();
    grow->release();
}

TEST_F(TransformSequenceTest, ChannelsAndMethodsFollowWhatIsDriven) {
    auto* s = kvTransformSequence1_5::_instantiate();
    s->setKeyFrameCount(3);
    // Both rotation kinds at once are refused.
    s->setComponentChannels(TS::QUATERNION_ROTATION | TS::EULER_ROTATION);
    EXPECT_EQ(s->getComponentChannels(), 11);
    s->setComponentChannels(TS::EULER_ROTATION);
    EXPECT_EQ(s->_xlateList, nullptr);
    EXPECT_EQ(s->_scaleList, nullptr);
    ASSERT_NE(s->_quatList, nullptr);
    EXPECT_EQ(s->_quatList->getCount(), 3);
    EXPECT_EQ(s->getInterpolationMethod(TS::EULER_ROTATION), TS::LINEAR);
    EXPECT_EQ(int(s->getInterpolationMethod(TS::TRANSLATION)), -1);
    const kvVec3f angles(0, 0, 90);
    s->setEulerRotation(1, &angles);
    EXPECT_EQ((*s->_quatList)[1].z, 90.f);
    EXPECT_EQ((*s->_quatList)[1].w, 0.f);
    EXPECT_EQ(s->getTranslation(1), nullptr);
    EXPECT_EQ(s->getTranslationCount(), 0);
    // SLERP is for quaternions only; BEZIER makes two control points per key.
    s->setInterpolationMethod(TS::EULER_ROTATION, TS::SLERP);
    EXPECT_EQ(s->getInterpolationMethod(TS::EULER_ROTATION), TS::LINEAR);
    s->setInterpolationMethod(TS::EULER_ROTATION, TS::BEZIER);
    ASSERT_NE(s->_interpolationDataRotation, nullptr);
    EXPECT_EQ(s->_interpolationDataRotation->getCount(), 6);
    EXPECT_FALSE(s->isTransformable());
    s->setInterpolationMethod(TS::EULER_ROTATION, TS::LINEAR);
    EXPECT_EQ(s->_interpolationDataRotation, nullptr);
    EXPECT_TRUE(s->isTransformable());
    s->release();
}

TEST_F(TransformSequenceTest, ValidateKeyframesRemovesOnlyHalfTurnFlips) {
    auto* s = kvTransformSequence1_5::_instantiate();
    s->setKeyFrameCount(3);
    const kvQuaternionf a(0, 0, 0, 1), flipped(0, 0, 0, -1), near(0, 0, std::sqrt(0.19f), -0.9f);
    s->setQuaternion(0, &a);
    s->setQuaternion(1, &flipped);
    s->setQuaternion(2, &near);
    s->validateKeyframes();
    EXPECT_EQ(s->getQuaternion(1)->w, 1.f);
    // Key 2 against the corrected key 1: a dot of -0.9 stays.
    EXPECT_EQ(s->getQuaternion(2)->w, -0.9f);
    s->release();
}

// The older layout: times in seconds and a start time, read from a scene file
// under the older class.
TEST_F(TransformSequenceTest, OlderRecordBecomesNanosecondKeysWithAnOffset) {
    auto* s = kvTransformSequence1_5::_instantiate();
    s->_timeList = kvDoubleList::_instantiate();
    s->_timeList->append(0.0);
    s->_timeList->append(0.25);
    s->_startTime = 0.5;
    s->_interpolationMethod[1] = TS::NONE;
    s->makeConcrete(kvTransformSequence::getClassMeta());
    ASSERT_EQ(s->getKeyFrameCount(), 2);
    EXPECT_EQ(s->getTimeAsLong(1), 250000000LL);
    EXPECT_EQ(s->getKeyFrameTimeOffset(), 500000000LL);
    EXPECT_EQ(s->_timeList->getCount(), 0);
    EXPECT_EQ(s->_interpolationMethod[1], TS::SLERP);
    // A duration never set is the span of the keys.
    EXPECT_EQ(s->_animationDuration, -1);
    EXPECT_EQ(s->getDuration(), 250000000LL);
    EXPECT_EQ(s->getFirstFrameTime(), 500000000LL);
    EXPECT_EQ(s->getLastFrameTime(), 750000000LL);
    s->release();
}

TEST_F(TransformSequenceTest, CycleTimeDividesIntoCycleAndRemainder) {
    unsigned long long r = 0;
    EXPECT_EQ(getCycleTime(2500, 1000, &r), 2u);
    EXPECT_EQ(r, 500u);
    EXPECT_EQ(getCycleTime(2500, 1000, &r), 2u); // the cached pair
    EXPECT_EQ(r, 500u);
    EXPECT_EQ(getCycleTime(999, 1000, &r), 0u);
    EXPECT_EQ(r, 999u);
    EXPECT_EQ(getCycleTime(5, 0, &r), 0u); // no division by zero
}

// The time node works in units of 2^18 ns and adds its bias in nanoseconds.
TEST_F(TransformSequenceTest, TimeTransformScalesWholeUnitsAndAddsItsBias) {
    auto* node = static_cast<kvTimeTransform*>(kvTimeTransform::getClassTypeSafe()->createInstance());
    auto* t = dynamic_cast<kvTimeTransform1_5*>(node);
    ASSERT_NE(t, nullptr);
    const long long unit = 1LL << 18;
    EXPECT_EQ(t->getTransformedTime(3 * unit), 3 * unit);
    EXPECT_EQ(t->getTransformedTime(3 * unit + 100), 3 * unit); // below one unit is dropped
    t->setScaleAsFloat(2.5f);
    t->setBiasAsLong(-500);
    EXPECT_EQ(t->getTransformedTime(3 * unit), 7 * unit - 500); // 7.5 truncates to 7
    t->_scale = 4;
    t->_bias = 0.5;
    t->makeConcrete(kvTimeTransform::getClassMeta());
    EXPECT_EQ(t->getScaleAsFloat(), 4.f);
    EXPECT_EQ(t->getBiasAsLong(), 500000000LL);
    t->release();
}

// The quantised copy keeps the play mode: REPEAT wraps, CLAMP holds the last key.
TEST_F(TransformSequenceTest, QuantisedSequenceFollowsThePlayMode) {
    const struct {
        int mode;
        long long time;
        float x;
    } rows[] = {
        {TS::REPEAT, 3 * kSecond / 2, 5.f}, {TS::LOOP, 3 * kSecond / 2, 5.f},
        {TS::CLAMP, 3 * kSecond / 2, 10.f}, {TS::BOUNCE, 5 * kSecond / 4, 7.5f},
        {TS::REPEAT, kSecond / 4, 2.5f},    {TS::CLAMP, -kSecond, 0.f},
    };
    for (const auto& row : rows) {
        auto* full = translationKeys({{0, 0.f}, {kSecond, 10.f}});
        full->_playMode = row.mode;
        auto* q = kvCompressedAnimationSequenceQS::_instantiate();
        ASSERT_TRUE(q->configure(full));
        kvQuaternionf r;
        kvVec3f t;
        q->getQuaternionAndTranslation(r, t, row.time);
        EXPECT_NEAR(t.x, row.x, 2e-3f) << "mode " << row.mode << " time " << row.time;
        q->release();
        full->release();
    }
}

} // namespace
