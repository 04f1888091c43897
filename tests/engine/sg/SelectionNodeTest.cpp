// The groups that choose what a traversal sees: switch masks, the time
// switch's time line, level-of-detail bands with hysteresis, and billboards
// that turn to the eye.

#include <cmath>
#include <limits>

#include "FieldTable.h"
#include "SgFixture.h"
#include "engine/core/object/kvMetaEnum.h"
#include "engine/sg/kvBillboard.h"
#include "engine/sg/kvLod.h"
#include "engine/sg/kvSwitch.h"
#include "engine/sg/kvTimeSwitch.h"

using namespace Zuz;
using namespace Zuz::Core;
using namespace Zuz::Sg;
using Zuz::Math::kvMatrix44f;
using Zuz::Math::kvVec3f;

namespace {

using SelectionNodeTest = SgTest;

std::vector<int> shown(kvSwitch* s) {
    std::vector<int> on;
    for (int i = 0; i < s->getChildCount(); ++i)
        if (s->_childMask->getBit(unsigned(i)))
            on.push_back(i);
    return on;
}

TEST_F(SelectionNodeTest, Schemas) {
    expectOwnFields(kvSwitch::getClassMeta(), kvGroup::getClassMeta(),
                    {{"_childMask", "ref kvBitMask", nullptr, true, true}});
    expectOwnFields(kvTimeSwitch::getClassMeta(), kvGroup::getClassMeta(),
                    {{"_timeList", "ref kvSpecialDoubleList", nullptr, true, true},
                     {"_startTime", "kvDoubleMetaField", "-1"},
                     {"_playMode", "kvEnumMetaField", "REPEAT"}});
    expectOwnFields(kvLod::getClassMeta(), kvGroup::getClassMeta(),
                    {{"_rangeList", "ref kvFloatList", nullptr, true, true},
                     {"_lastRange", "ref kvNode", nullptr, false},
                     {"_lastIndex", "kvIntMetaField", "-1", false},
                     {"_lastLower", "kvFloatMetaField", "0.000000", false},
                     {"_lastUpper", "kvFloatMetaField", "0.000000", false},
                     {"_center", "kvVec3fMetaField", "0.000000,0.000000,0.000000"},
                     {"_hysteresisList", "ref kvFloatList", nullptr}});
    expectOwnFields(kvBillboard::getClassMeta(), kvGroup::getClassMeta(),
                    {{"_mode", "kvIntMetaField", "0"},
                     {"_axis", "kvVec3fMetaField", "0.000000,0.000000,1.000000"},
                     {"_origin", "kvVec3fMetaField", "0.000000,0.000000,0.000000"},
                     {"_mvm", "ref kvModelViewMatrixAttr", nullptr, false}});
    EXPECT_EQ(kvSpecialDoubleList::getClassMeta()->_parent, kvDoubleList::getClassMeta());
    kvMetaEnum* modes = kvTimeSwitch::getPLAY_MODEMetaEnum();
    EXPECT_EQ(modes, kvTimeSwitch::getPLAY_MODEMetaEnum());
    EXPECT_STREQ(modes->getName(), "PLAY_MODE");
    ASSERT_EQ(modes->getEnumCount(), 3);
    EXPECT_STREQ(modes->getEnumName(2).c_str(), "BOUNCE");
}

TEST_F(SelectionNodeTest, SwitchMaskSelectsChildrenByIndex) {
    kvSwitch* s = make<kvSwitch>();
    for (int i = 0; i < 3; ++i)
        adopt(s, make<kvNode>());
    EXPECT_EQ(s->_childMask->getBitCount(), 3u);
    s->activateChild(0);
    s->activateChild(2);
    EXPECT_EQ(shown(s), (std::vector<int>{0, 2}));
    adopt(s, make<kvNode>()); // appended children start hidden
    EXPECT_EQ(shown(s), (std::vector<int>{0, 2}));
    s->activateAllChildren();
    adopt(s, make<kvNode>());
    EXPECT_EQ(shown(s), (std::vector<int>{0, 1, 2, 3}));
    s->activateChild(99); // beyond the children: ignored
    EXPECT_EQ(s->_childMask->getBitCount(), 5u);
    s->release();

    // The mask is not shifted on removal: the former child 1 takes bit 0.
    s = make<kvSwitch>();
    kvNode* first = adopt(s, make<kvNode>());
    kvNode* second = adopt(s, make<kvNode>());
    s->activateChild(1);
    first->ref();
    EXPECT_EQ(s->removeChild(0), first);
    first->release();
    ASSERT_EQ(s->getChildCount(), 1);
    EXPECT_EQ(s->getChild(0), second);
    EXPECT_EQ(s->_childMask->getBitCount(), 1u);
    EXPECT_EQ(shown(s), std::vector<int>{});
    EXPECT_EQ(s->removeChild(second), 0);
    EXPECT_EQ(s->_childMask->getBitCount(), 0u);
    s->release();
}

TEST_F(SelectionNodeTest, TimeSwitchFollowsItsPlayMode) {
    struct Case {
        int mode;
        double elapsed;
        int child;
    };
    const Case cases[] = {
        {kvTimeSwitch::REPEAT, 0.5, 0}, {kvTimeSwitch::REPEAT, 1.5, 1}, {kvTimeSwitch::REPEAT, 3.5, 0},
        {kvTimeSwitch::REPEAT, 1.0, 0}, {kvTimeSwitch::CLAMP, 3.5, 2},  {kvTimeSwitch::CLAMP, 0.5, 0},
        {kvTimeSwitch::BOUNCE, 3.5, 2}, {kvTimeSwitch::BOUNCE, 4.5, 1}, {kvTimeSwitch::BOUNCE, 6.5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " at " + std::to_string(c.elapsed));
        kvTimeSwitch* ts = make<kvTimeSwitch>();
        ts->_playMode = c.mode;
        std::vector<kvNode*> kids;
        // Appended out of order: each lands at its time's place.
        for (double t : {3.0, 1.0, 2.0}) {
            kvNode* n = make<kvNode>();
            n->_flags = int(t) << 8;
            EXPECT_TRUE(ts->appendChild(n, t));
            n->release();
        }
        ASSERT_EQ(ts->_timeList->getCount(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(ts->_timeList->get(i), double(i + 1));
            EXPECT_EQ(ts->getChild(i)->_flags >> 8, i + 1);
        }
        EXPECT_EQ(ts->getNode(100.0 + c.elapsed * 7), ts->getChild(0)); // first call: elapsed 0
        EXPECT_EQ(ts->_startTime, 100.0 + c.elapsed * 7);
        ts->_startTime = 100.0;
        EXPECT_EQ(ts->getNode(100.0 + c.elapsed), ts->getChild(c.child));
        ts->release();
    }
}

TEST_F(SelectionNodeTest, TimeSwitchRefusesNullAndSurvivesADegenerateList) {
    kvTimeSwitch* ts = make<kvTimeSwitch>();
    EXPECT_EQ(ts->getNode(5.0), nullptr); // no children
    EXPECT_FALSE(ts->appendChild(nullptr, 1.0));
    EXPECT_EQ(ts->_timeList->getCount(), 0);
    kvNode* n = make<kvNode>();
    EXPECT_TRUE(ts->appendChild(n, 0.0));
    n->release();
    ts->_startTime = 0;
    EXPECT_EQ(ts->getNode(0.0), n);
    ts->getNode(1e300); // period 0: no division, no crash
    ts->_timeList->set(0, -std::numeric_limits<double>::infinity());
    ts->getNode(2.0);
    ts->release();
    EXPECT_EQ(kvTimeSwitch::insertionPosition(nullptr, 0, 1.0), 0);
    const double s[] = {1, 2, 3, 4};
    EXPECT_EQ(kvTimeSwitch::insertionPosition(s, 4, 0.5), 0);
    EXPECT_EQ(kvTimeSwitch::insertionPosition(s, 4, 2.0), 1);
    EXPECT_EQ(kvTimeSwitch::insertionPosition(s, 4, 2.5), 2);
    EXPECT_EQ(kvTimeSwitch::insertionPosition(s, 4, 9.0), 4);
}

class LodTest : public SelectionNodeTest {
protected:
    void SetUp() override {
        SelectionNodeTest::SetUp();
        _lod = make<kvLod>();
        for (float r : {0.0f, 100.0f, 400.0f}) {
            _lod->_rangeList->append(r);
            _kids.push_back(adopt(_lod, make<kvNode>()));
        }
    }
    void TearDown() override {
        _lod->release();
        SelectionNodeTest::TearDown();
    }
    kvLod* _lod = nullptr;
    std::vector<kvNode*> _kids;
};

TEST_F(LodTest, RangesSelectByBand) {
    EXPECT_EQ(_lod->getLastSelectedLod(), -1);
    struct Step {
        float d;
        int child;
        float lower, upper;
    };
    const float top = std::numeric_limits<float>::max();
    const Step steps[] = {{50, 0, 0, 100}, {150, 1, 100, 400}, {500, 2, 400, top},  {450, 2, 400, top},
                          {99, 0, 0, 100}, {0, 0, 0, 100},     {1e30f, 2, 400, top}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.d);
        EXPECT_EQ(_lod->select(s.d), _kids[size_t(s.child)]);
        EXPECT_EQ(_lod->getLastSelectedLod(), s.child);
        EXPECT_EQ(_lod->_lastLower, s.lower);
        EXPECT_EQ(_lod->_lastUpper, s.upper);
    }
    _lod->reset();
    EXPECT_EQ(_lod->getLastSelectedLod(), -1);
    EXPECT_EQ(_lod->select(150), _kids[1]); // from the reset state straight to the band
}

TEST_F(LodTest, HysteresisWidensTheBand) {
    _lod->_hysteresisList = Core::kvFloatList::_instantiate();
    for (float h : {0.0f, 1.0f, 0.0f})
        _lod->_hysteresisList->append(h);
    EXPECT_EQ(_lod->select(150), _kids[1]);
    EXPECT_FLOAT_EQ(_lod->_lastLower, 81); // (10 - 1)^2
    EXPECT_EQ(_lod->select(90), _kids[1]);
    EXPECT_EQ(_lod->select(80), _kids[0]);
    EXPECT_FLOAT_EQ(_lod->_lastUpper, 121); // (10 + 1)^2
    EXPECT_EQ(_lod->select(110), _kids[0]);
    EXPECT_EQ(_lod->select(125), _kids[1]);
}

TEST_F(LodTest, MissingChildOrRangesSelectsNothing) {
    _lod->removeChild(2);
    EXPECT_EQ(_lod->select(500), nullptr);
    EXPECT_EQ(_lod->getLastSelectedLod(), -1);
    EXPECT_EQ(_lod->select(50), _kids[0]);
    _lod->_rangeList->setCount(0); // the list changed under a remembered index
    _lod->reset();
    EXPECT_EQ(_lod->select(50), nullptr);
    EXPECT_EQ(_lod->select(5000), nullptr);
    EXPECT_EQ(_lod->getLastSelectedLod(), -1);
}

TEST_F(LodTest, TransformMovesTheCentre) {
    kvMatrix44f m = kvMatrix44f::identityMatrix;
    m.setTranslation(kvVec3f(1, 2, 3));
    _lod->_center = kvVec3f(1, 1, 1);
    _lod->transform(m);
    EXPECT_EQ(_lod->_center, kvVec3f(2, 3, 4));
}

void expectOrthonormal(const kvMatrix44f& m) {
    for (int r = 0; r < 3; ++r) {
        const kvVec3f a(m(r, 0), m(r, 1), m(r, 2));
        EXPECT_NEAR(a.length(), 1.0f, 1e-5f) << "row " << r;
        EXPECT_EQ(m(r, 3), 0.0f);
        for (int s = r + 1; s < 3; ++s)
            EXPECT_NEAR(a.dot(kvVec3f(m(s, 0), m(s, 1), m(s, 2))), 0.0f, 1e-5f) << r << "," << s;
    }
    EXPECT_EQ(m(3, 3), 1.0f);
}

kvVec3f row(const kvMatrix44f& m, int r) {
    return kvVec3f(m(r, 0), m(r, 1), m(r, 2));
}

TEST_F(SelectionNodeTest, RotateToBuildsAFacingBasis) {
    kvMatrix44f out;
    g_rotateTo(out, kvVec3f(0, 1, 0), kvVec3f(0, 0, 1));
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(out[k], kvMatrix44f::identityMatrix[k], 1e-6f) << k;
    // Parallel up and direction, along y and along x: still a rotation.
    for (kvVec3f up : {kvVec3f(0, 2, 0), kvVec3f(-1, 0, 0)}) {
        g_rotateTo(out, up, up);
        expectOrthonormal(out);
        EXPECT_NEAR(row(out, 1).dot(up.normalized()), 1.0f, 1e-6f);
    }
}

TEST_F(SelectionNodeTest, BillboardFacesTheEye) {
    kvBillboard* b = make<kvBillboard>();
    b->_origin = kvVec3f(0, 0, 1);
    kvMatrix44f model = kvMatrix44f::identityMatrix;
    model(0, 0) = 0, model(0, 2) = -1, model(2, 0) = 1, model(2, 2) = 0; // a quarter turn about y
    model.setTranslation(kvVec3f(5, 0, 0));
    const kvVec3f center(6, 0, 0); // origin turned by the model, plus its translation
    kvMatrix44f eye = kvMatrix44f::identityMatrix;
    eye.setTranslation(kvVec3f(6, 4, 10));
    const kvVec3f toEye = (kvVec3f(6, 4, 10) - center).normalized();
    struct Case {
        int mode;
        kvVec3f up;
    };
    for (const Case& c : {Case{kvBillboard::ABOUT_UP, kvVec3f(0, 1, 0)},
                          Case{kvBillboard::ABOUT_AXIS, kvVec3f(1, 0, 0)}, // (0,0,1) turned by the model
                          Case{kvBillboard::ABOUT_POINT_WORLD_UP, kvVec3f()},
                          Case{kvBillboard::ABOUT_POINT_EYE_UP, kvVec3f()}}) {
        SCOPED_TRACE(c.mode);
        b->_mode = c.mode;
        kvMatrix44f out;
        b->computeTransform(&out, &model, &eye);
        expectOrthonormal(out);
        EXPECT_EQ(kvVec3f(out[12], out[13], out[14]), center);
        const kvVec3f z = row(out, 2);
        if (c.up.lengthSquared() > 0) {
            EXPECT_NEAR(row(out, 1).dot(c.up), 1.0f, 1e-5f);
            // z points at the eye as far as turning about up allows.
            kvVec3f flat = toEye - c.up * toEye.dot(c.up);
            EXPECT_NEAR(z.dot(flat.normalized()), 1.0f, 1e-5f);
        } else {
            EXPECT_NEAR(z.dot(toEye), 1.0f, 1e-5f); // about the point: straight at the eye
        }
    }
    // Straight above the eye in ABOUT_UP: still a rotation.
    b->_mode = kvBillboard::ABOUT_UP;
    eye.setTranslation(kvVec3f(6, 50, 0));
    kvMatrix44f out;
    b->computeTransform(&out, &model, &eye);
    expectOrthonormal(out);
    EXPECT_FALSE(b->isTransformable());
    b->release();
}

} // namespace
