// The render walk without node handlers: frame time, projection set-up,
// segment overrides, the view matrix at the root, and frustum culling of
// bounded nodes.

#include <cmath>
#include <string>
#include <vector>

#include "RenderFixture.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/sys/kvTimer.h"
#include "engine/math/kvAABox.h"
#include "engine/math/kvSphere.h"
#include "engine/sg/kvCommonTraversal.h"
#include "engine/sg/kvFrustCullTraversal.h"

using namespace Zuz;
using namespace Zuz::Attrs;
using namespace Zuz::Core;
using namespace Zuz::Math;
using namespace Zuz::Sg;

namespace {

// A leaf and a group whose common handlers record the node's name.
class tstProbeNode : public kvNode {
    KV_DECLARE_CLASS(tstProbeNode)
};
KV_IMPLEMENT_CLASS(tstProbeNode, kvNode)
KV_NO_FIELDS(tstProbeNode)
class tstProbeGroup : public kvGroup {
    KV_DECLARE_CLASS(tstProbeGroup)
};
KV_IMPLEMENT_CLASS(tstProbeGroup, kvGroup)
KV_NO_FIELDS(tstProbeGroup)

std::vector<std::string> gHandled;
std::vector<long long> gTimes;

KV_TRAVERSAL_RETURN recordLeaf(kvTraversal* t, kvObject* o) {
    gHandled.push_back(static_cast<kvNode*>(o)->nameOrEmpty());
    gTimes.push_back(t->getTimeAsLong());
    return KV_TRAVERSAL_CONTINUE;
}
KV_TRAVERSAL_RETURN recordGroup(kvTraversal* t, kvObject* o) {
    recordLeaf(t, o);
    return kvTraverseGroup(t, o);
}

class CommonTraversalTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        gHandled.clear();
        gTimes.clear();
        tstProbeNode::arkRegister();
        tstProbeGroup::arkRegister();
        kvCommonTraversal::arkRegister();
        kvTraversal::_setFunction(kvCommonTraversal::travProcs, tstProbeNode::getClassMeta(), &recordLeaf);
        kvTraversal::_setFunction(kvCommonTraversal::travProcs, tstProbeGroup::getClassMeta(), &recordGroup);
    }
    template <class T> kvSmartPointer<T> makeTraversal() {
        kvSmartPointer<T> t;
        t.adopt(T::_instantiate());
        t->setup(defaults.get(), caps.get());
        return t;
    }
    // A box bound [lo, hi] for node.
    static void bound(kvNode* node, kvVec3f lo, kvVec3f hi) {
        auto* box = kvAABox::_instantiate();
        box->_min = lo;
        box->_max = hi;
        kvSmartPointerAssign(node->_bound, static_cast<kvVolume*>(box));
        box->release();
    }
};

TEST_F(CommonTraversalTest, FrameTimeIsSampledOncePerFrame) {
    auto t = makeTraversal<kvCommonTraversal>();
    kvTimer* timer = kvTimer::_GlobalTimer;
    ASSERT_NE(timer, nullptr);
    timer->setResetTime(0LL);
    const long long first = t->getTimeAsLong();
    timer->setResetTime(-5'000'000'000LL); // the clock jumps
    EXPECT_EQ(t->getTimeAsLong(), first) << "still the same frame";
    t->reset();
    EXPECT_NE(t->getTimeAsLong(), first) << "the next frame samples again";
}

TEST_F(CommonTraversalTest, CallersTimeIsTheBottomOfTheTimeStackDuringTheWalk) {
    auto t = makeTraversal<kvCommonTraversal>();
    t->_userTimeState = true;
    t->setTimeAsLong(7'000'000'000LL);
    auto root = kvSmartPointer<tstProbeGroup>();
    root.adopt(make<tstProbeGroup>("root"));
    adopt(root.get(), make<tstProbeNode>("leaf"));
    t->reset();
    t->apply(root.get());
    EXPECT_EQ(gHandled, (std::vector<std::string>{"root", "leaf"}));
    EXPECT_EQ(gTimes, (std::vector<long long>{7'000'000'000LL, 7'000'000'000LL}));
    EXPECT_EQ(t->_timeStack->getDepth(), 0) << "the walk pops what it pushed";
    t->pushTime(1);
    t->setTimeAsLong(2);
    EXPECT_EQ(t->getTimeAsLong(), 2) << "a pushed time is replaced in place";
    t->popTime();
    EXPECT_EQ(t->getTimeAsLong(), 7'000'000'000LL);
}

TEST_F(CommonTraversalTest, WalkLeavesStacksBalancedAndPushesTheViewMatrixAtTheRoot) {
    auto t = makeTraversal<kvCommonTraversal>();
    kvMatrix44f view;
    view.makeTranslation(kvVec3f(1, 2, 3));
    t->setViewMatrix(&view);
    EXPECT_FLOAT_EQ(t->_viewMatInv[12], -1);
    auto root = kvSmartPointer<tstProbeGroup>();
    root.adopt(make<tstProbeGroup>("root"));
    static kvMatrix44f seen;
    kvTraversal::_setFunction(kvCommonTraversal::travProcs, tstProbeGroup::getClassMeta(),
                              [](kvTraversal* tr, kvObject*) {
                                  seen = *static_cast<kvCommonTraversal*>(tr)->topModelViewMatrix();
                                  return KV_TRAVERSAL_CONTINUE;
                              });
    t->reset();
    t->apply(root.get());
    EXPECT_EQ(seen, view);
    EXPECT_EQ(t->topModelViewMatrix(), nullptr);
    kvDisplayListAttr* out = t->getOutput();
    ASSERT_NE(out, nullptr);
    const int n = out->_contents->getCount();
    EXPECT_EQ(t->getOutput(), out);
    EXPECT_EQ(out->_contents->getCount(), n) << "a second getOutput adds nothing";

    // A singular view matrix keeps the previous inverse.
    t->setViewMatrix(&kvMatrix44f::zeroMatrix);
    EXPECT_FLOAT_EQ(t->_viewMatInv[12], -1);
}

TEST_F(CommonTraversalTest, PerspectiveFromEitherAngle) {
    auto t = makeTraversal<kvCommonTraversal>();
    t->setPerspective(-1, 60, 4.0f / 3.0f, 1, 100);
    float l, r, b, top, n, f;
    t->_projMat.getFrustumParameters(l, r, b, top, n, f);
    const double x = 2 * std::atan(4.0 / 3.0 * std::tan(30.0 * M_PI / 180));
    EXPECT_NEAR(r, std::tan(x / 2), 1e-5);
    EXPECT_NEAR(top, std::tan(30.0 * M_PI / 180), 1e-5);
    EXPECT_NEAR(n, 1, 1e-4);
    EXPECT_NEAR(f, 100, 1e-2);
    t->setPerspective(90, 0, 2, 1, 100);
    t->_projMat.getFrustumParameters(l, r, b, top, n, f);
    EXPECT_NEAR(r, 1, 1e-5);
    EXPECT_NEAR(top, 0.5, 1e-5);
}

TEST_F(CommonTraversalTest, SegmentOverridesAreMatchedWithoutCase) {
    auto t = makeTraversal<kvCommonTraversal>();
    auto arm = kvSmartPointer<tstProbeNode>();
    arm.adopt(make<tstProbeNode>("override"));
    t->pushSegmentOverride("Head", arm.get());
    t->pushSegmentOverride("arm", nullptr);
    EXPECT_EQ(t->getSegmentOverride("HEAD"), arm.get());
    EXPECT_EQ(t->getSegmentOverrideCount("head"), 1);
    EXPECT_EQ(t->getSegmentOverride("ARM"), nullptr);
    EXPECT_EQ(t->getSegmentOverrideCount("Arm"), 1) << "a null override still counts";
    EXPECT_EQ(t->getSegmentOverrideCount(""), 0);
    EXPECT_EQ(t->getSegmentOverrideCount(nullptr), 0);
    EXPECT_EQ(t->popSegmentOverride("leg"), nullptr);
    EXPECT_EQ(t->popSegmentOverride("hEaD"), arm.get());
    EXPECT_EQ(t->getSegmentOverrideCount("head"), 0) << "the emptied name is gone";
    EXPECT_EQ(t->_segmentOverrideNames->getCount(), 1);
}

// ---- frustum culling --------------------------------------------------------

// Box tests under a perspective projection looking down -z (near 1, far 100).
struct BoxCase {
    const char* what;
    kvVec3f lo, hi;
    float outerScale;
    int expected;
};

class FrustCullTest : public CommonTraversalTest {
protected:
    static kvMatrix44f projection() {
        kvMatrix44f p;
        p.makePerspectiveProjection(-1, 1, -1, 1, 1, 100);
        return p;
    }
};

TEST_F(FrustCullTest, BoxClassification) {
    auto t = makeTraversal<kvFrustCullTraversal>();
    const BoxCase cases[] = {
        {"wholly inside", {-1, -1, -11}, {1, 1, -9}, 1.0f, kvFrustCullTraversal::kInside},
        {"beside the frustum", {20, -1, -11}, {22, 1, -9}, 1.0f, kvFrustCullTraversal::kOutside},
        {"behind the eye", {-1, -1, 5}, {1, 1, 9}, 1.0f, kvFrustCullTraversal::kOutside},
        {"beyond far", {-1, -1, -300}, {1, 1, -200}, 1.0f, kvFrustCullTraversal::kOutside},
        {"crossing only the near plane",
         {-0.1f, -0.1f, -2},
         {0.1f, 0.1f, 0.5f},
         1.0f,
         kvFrustCullTraversal::kStraddling},
        {"crossing the right edge", {9, -1, -11}, {12, 1, -9}, 1.0f, kvFrustCullTraversal::kStraddling},
        {"crossing the right edge, inside the outer frustum",
         {9, -1, -11},
         {12, 1, -9},
         1.5f,
         kvFrustCullTraversal::kInsideOuter},
        {"crossing the edge beyond the outer frustum",
         {9, -1, -11},
         {30, 1, -9},
         1.5f,
         kvFrustCullTraversal::kStraddling},
    };
    kvMatrix44f p = projection();
    for (const BoxCase& c : cases) {
        ASSERT_TRUE(t->setOuterFrustCullScale(c.outerScale)) << c.what;
        kvVec3f b = c.lo;
        kvVec3f e(c.hi.x - c.lo.x, c.hi.y - c.lo.y, c.hi.z - c.lo.z);
        EXPECT_EQ(kvFrustCullTraversal::testBox(b, e, p), c.expected) << c.what;
    }
    EXPECT_TRUE(t->setOuterFrustCullScale(1.0f));
}

TEST_F(FrustCullTest, OuterScalesStayOrdered) {
    auto t = makeTraversal<kvFrustCullTraversal>();
    EXPECT_FALSE(t->setOuterFrustCullScale(2.5f)) << "beyond the scissor scale 2.0";
    EXPECT_FALSE(t->setOuterFrustCullScale(0.5f));
    EXPECT_FALSE(t->setOuterScissorWindowScale(0.5f));
    EXPECT_TRUE(t->setOuterFrustCullScale(1.5f));
    EXPECT_FALSE(t->setOuterScissorWindowScale(1.5f)) << "must stay above the frustum scale";
    EXPECT_TRUE(t->setOuterScissorWindowScale(3.0f));
    EXPECT_TRUE(t->setOuterFrustCullScale(2.5f));
    EXPECT_FLOAT_EQ(t->_outerFrustCullScale, 2.5f);
    EXPECT_TRUE(t->setOuterFrustCullScale(1.0f));
}

TEST_F(FrustCullTest, CulledSubtreesAreSkippedAndInsideSubtreesAreNotTested) {
    auto t = makeTraversal<kvFrustCullTraversal>();
    EXPECT_EQ(t->_modeMask & kvFrustCullTraversal::FRUST_CULL, kvFrustCullTraversal::FRUST_CULL);
    EXPECT_FALSE(t->_cd->_enabled);
    kvMatrix44f p = projection();

    kvSmartPointer<tstProbeGroup> root;
    root.adopt(make<tstProbeGroup>("root"));
    auto* inside = adopt(root.get(), make<tstProbeGroup>("inside"));
    bound(inside, {-1, -1, -11}, {1, 1, -9});
    // Outside by its own box, but below a node that is wholly inside: not tested.
    bound(adopt(inside, make<tstProbeNode>("untested")), {50, 50, 50}, {51, 51, 51});
    auto* straddling = adopt(root.get(), make<tstProbeGroup>("straddling"));
    bound(straddling, {9, -1, -11}, {12, 1, -9});
    bound(adopt(straddling, make<tstProbeNode>("culled child")), {50, 50, 50}, {51, 51, 51});
    adopt(straddling, make<tstProbeNode>("unbounded child"));
    auto* behind = adopt(root.get(), make<tstProbeGroup>("behind"));
    bound(behind, {-1, -1, 5}, {1, 1, 9});
    adopt(behind, make<tstProbeNode>("below behind"));
    // A sphere bound is tested as its enclosing box.
    auto* sphereNode = adopt(root.get(), make<tstProbeNode>("sphere outside"));
    auto* sphere = kvSphere::_instantiate();
    sphere->_center = kvVec3f(0, 0, 50);
    sphere->_radius = 1;
    kvSmartPointerAssign(sphereNode->_bound, static_cast<kvVolume*>(sphere));
    sphere->release();

    t->reset();
    t->pushProjectionMatrix(&p);
    t->apply(root.get());
    t->popProjectionMatrix();
    EXPECT_EQ(gHandled,
              (std::vector<std::string>{"root", "inside", "untested", "straddling", "unbounded child"}));

    // With culling switched off the walk is the common one.
    gHandled.clear();
    t->_modeMask &= ~kvFrustCullTraversal::FRUST_CULL;
    t->reset();
    t->pushProjectionMatrix(&p);
    t->apply(root.get());
    t->popProjectionMatrix();
    EXPECT_EQ(gHandled.size(), 9u);
}

} // namespace
