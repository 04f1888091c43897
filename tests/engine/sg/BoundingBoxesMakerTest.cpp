// The bounding-boxes maker over small graphs: which nodes get which stored
// box, what stops a box from being stored, and removing and thinning boxes.

#include <vector>

#include "SgFixture.h"
#include "engine/attrs/kvGeometryAttr.h"
#include "engine/core/object/kvObjectStringMap.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/math/kvAABox.h"
#include "engine/sg/kvActor.h"
#include "engine/sg/kvAttrSet.h"
#include "engine/sg/kvBoundingBoxesMaker.h"
#include "engine/sg/kvLightSet.h"
#include "engine/sg/kvShadowShaders.h"
#include "engine/sg/kvTransform.h"
#include "engine/sg/kvTransformSource.h"

using namespace Zuz;
using namespace Zuz::Attrs;
using namespace Zuz::Core;
using namespace Zuz::Math;
using namespace Zuz::Sg;
using Zuz::Gfx::kvVertexFormat;

namespace {

class BoundsMakerTest : public SgTest {
protected:
    void SetUp() override {
        SgTest::SetUp();
        maker.adopt(kvBoundingBoxesMaker::_instantiate());
        root = node<kvGroup>("root");
    }
    void TearDown() override {
        kvBoundingBoxesMaker::_scale = kvVec3f(1, 1, 1);
        maker = nullptr;
        kept.clear();
        SgTest::TearDown();
    }
    template <class T> T* node(const char* name, kvGroup* parent = nullptr) {
        T* n = make<T>(name);
        kept.emplace_back(n);
        n->release();
        if (parent)
            parent->appendChild(n);
        return n;
    }
    // A geometry node whose one attribute holds the points (with blend weights when skinned).
    kvGeometry* geometry(const char* name, kvGroup* parent, std::vector<kvVec3f> points,
                         bool skinned = false) {
        auto* g = node<kvGeometry>(name, parent);
        kvSmartPointer<kvGeometryAttr1_5> attr;
        attr.adopt(kvGeometryAttr1_5::_instantiate());
        kvVertexFormat format(kvVertexFormat::kPosition);
        if (skinned)
            format.setWeightCount(1);
        EXPECT_GE(attr->configureVertexArray(format, unsigned(points.size()), 0, nullptr), 0);
        for (unsigned i = 0; i < points.size(); ++i)
            attr->_vertexArray->setPosition(i, points[i]);
        g->_attributes->append(attr.get());
        return g;
    }
    static void expectBox(const kvNode* n, kvVec3f lo, kvVec3f hi) {
        ASSERT_NE(n->_bound, nullptr) << n->getName();
        ASSERT_TRUE(n->_bound->isOfType(kvAABox::getClassMeta()));
        const auto* box = static_cast<const kvAABox*>(n->_bound);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR((&box->_min.x)[i], (&lo.x)[i], 1e-5f) << n->getName() << " min " << i;
            EXPECT_NEAR((&box->_max.x)[i], (&hi.x)[i], 1e-5f) << n->getName() << " max " << i;
        }
    }

    kvSmartPointer<kvBoundingBoxesMaker> maker;
    kvGroup* root = nullptr;
    std::vector<kvSmartPointer<kvObject>> kept;
};

TEST_F(BoundsMakerTest, GroupsGetTheUnionOfTheirChildrenAndTransformsMoveIt) {
    auto* moved = node<kvTransform>("moved", root);
    moved->_m.makeTranslation(kvVec3f(10, 0, 0));
    auto* group = node<kvGroup>("group", moved);
    kvGeometry* a = geometry("a", group, {{0, 0, 0}, {1, 1, 1}});
    kvGeometry* b = geometry("b", group, {{2, -1, 0}, {3, 0, 1}});
    ASSERT_TRUE(maker->apply(root));
    expectBox(a, {0, 0, 0}, {1, 1, 1});
    expectBox(b, {2, -1, 0}, {3, 0, 1});
    expectBox(group, {0, -1, 0}, {3, 1, 1});
    expectBox(moved, {10, -1, 0}, {13, 1, 1});
    expectBox(root, {10, -1, 0}, {13, 1, 1});
    EXPECT_FALSE(maker->apply(nullptr));
}

TEST_F(BoundsMakerTest, SkinnedGeometryAndDynamicNodesKeepTheirAncestorsUnbounded) {
    auto* group = node<kvGroup>("group", root);
    kvGeometry* plain = geometry("plain", group, {{0, 0, 0}, {1, 1, 1}});
    kvGeometry* skin = geometry("skin", group, {{-4, 0, 0}, {-3, 2, 0}}, true);
    ASSERT_TRUE(maker->apply(root));
    expectBox(plain, {0, 0, 0}, {1, 1, 1});
    EXPECT_EQ(skin->_bound, nullptr);
    EXPECT_EQ(group->_bound, nullptr);
    EXPECT_EQ(root->_bound, nullptr);
    EXPECT_FLOAT_EQ(maker->_skinnedBox->_min.x, -4);
    EXPECT_FLOAT_EQ(maker->_skinnedBox->_max.y, 2);

    // A dynamic node and its ancestors store nothing; below it boxes are stored.
    auto* root2 = node<kvGroup>("root2");
    auto* dynamic = node<kvGroup>("dynamic", root2);
    dynamic->setFlags(kvNode::IS_DYNAMIC, true);
    auto* inner = node<kvGroup>("inner", dynamic);
    kvGeometry* g = geometry("g", inner, {{0, 0, 0}, {2, 2, 2}});
    ASSERT_TRUE(maker->apply(root2));
    expectBox(g, {0, 0, 0}, {2, 2, 2});
    expectBox(inner, {0, 0, 0}, {2, 2, 2});
    EXPECT_EQ(dynamic->_bound, nullptr);
    EXPECT_EQ(root2->_bound, nullptr);
}

TEST_F(BoundsMakerTest, AnimatedTransformIsBoundedOverEveryKey) {
    auto* animated = node<kvTransform>("animated", root);
    geometry("g", animated, {{0, 0, 0}, {1, 1, 1}});
    kvSmartPointer<kvTransformSequence1_5> keys;
    keys.adopt(kvTransformSequence1_5::_instantiate());
    keys->setKeyFrameCount(2);
    const kvVec3f t0(0, 0, 0), t1(5, 0, -2);
    keys->setTranslation(0, &t0);
    keys->setTranslation(1, &t1);
    const kvQuaternionf turn(0, 0, 0, 1);
    keys->setQuaternion(0, &turn);
    keys->setQuaternion(1, &turn);
    const kvVec3f one(1, 1, 1);
    keys->setScale(0, &one);
    keys->setScale(1, &one);
    kvSmartPointerAssign(animated->_transformInput, static_cast<kvTransformSource*>(keys.get()));
    ASSERT_TRUE(maker->apply(root));
    expectBox(animated, {0, 0, -2}, {6, 1, 1});
    expectBox(root, {0, 0, -2}, {6, 1, 1});
}

TEST_F(BoundsMakerTest, BoundedPlanarShadowShaderBlocksItsParentsBox) {
    auto* parent = node<kvGroup>("parent", root);
    auto* shadow = node<kvPlanarShadowShader>("shadow", parent);
    kvSmartPointer<kvAABox> own;
    own.adopt(kvAABox::_instantiate());
    own->_min = kvVec3f(-100, -100, -100);
    own->_max = kvVec3f(100, 100, 100);
    kvSmartPointerAssign(shadow->_bound, static_cast<kvVolume*>(own.get()));
    kvGeometry* g = geometry("g", parent, {{0, 0, 0}, {1, 1, 1}});
    kvSmartPointer<kvAABox> box;
    box.adopt(kvAABox::_instantiate());
    EXPECT_FALSE(maker->getBoundingBox(root, box.get()));
    EXPECT_FLOAT_EQ(box->_max.x, 1) << "the shadow's box adds nothing";
    ASSERT_TRUE(maker->apply(root));
    expectBox(g, {0, 0, 0}, {1, 1, 1});
    EXPECT_EQ(parent->_bound, nullptr);
    EXPECT_EQ(shadow->_bound, own.get());
}

TEST_F(BoundsMakerTest, GetBoundingBoxChangesNoNode) {
    auto* group = node<kvGroup>("group", root);
    geometry("a", group, {{0, 0, 0}, {1, 1, 1}});
    geometry("b", root, {{-1, 3, 0}, {0, 4, 0}});
    kvSmartPointer<kvAABox> box;
    box.adopt(maker->getBoundingBox(root));
    ASSERT_NE(box.get(), nullptr);
    EXPECT_EQ(box->_min, kvVec3f(-1, 0, 0));
    EXPECT_EQ(box->_max, kvVec3f(1, 4, 1));
    EXPECT_FALSE(maker->_setBoundingBoxes);
    for (kvSmartPointer<kvObject>& o : kept) {
        if (o->isOfType(kvNode::getClassMeta())) {
            EXPECT_EQ(static_cast<kvNode*>(o.get())->_bound, nullptr)
                << static_cast<kvNode*>(o.get())->getName();
        }
    }
    EXPECT_EQ(maker->getBoundingBox(nullptr), nullptr);
}

TEST_F(BoundsMakerTest, ComputedBoxesAreScaledAboutTheirCentre) {
    kvGeometry* g = geometry("g", root, {{0, 0, 0}, {2, 2, 2}});
    kvBoundingBoxesMaker::_scale = kvVec3f(2, 1, 0.5f);
    kvVec3f lo, hi;
    ASSERT_TRUE(maker->computeBound(static_cast<kvGeometryAttr*>(g->getAttr(0)), &lo, &hi));
    EXPECT_EQ(lo, kvVec3f(-1, 0, 0.5f));
    EXPECT_EQ(hi, kvVec3f(3, 2, 1.5f));
    // An attribute without vertices has no box and leaves the corners alone.
    kvSmartPointer<kvGeometryAttr1_5> empty;
    empty.adopt(kvGeometryAttr1_5::_instantiate());
    EXPECT_FALSE(maker->computeBound(empty.get(), &lo, &hi));
    EXPECT_EQ(lo, kvVec3f(-1, 0, 0.5f));
}

TEST_F(BoundsMakerTest, RemoveAllKeepsExcludedNamesAndKeptClasses) {
    auto* a = node<kvGroup>("a", root);
    auto* b = node<kvGroup>("b", a);
    auto* c = node<kvGroup>("c", b);
    auto* ab = node<kvGroup>("ab", c);
    auto* lights = node<kvLightSet>("lights", root);
    geometry("g", ab, {{0, 0, 0}, {1, 1, 1}});
    ASSERT_TRUE(maker->apply(root));
    kvSmartPointer<kvAABox> lightBox;
    lightBox.adopt(kvAABox::_instantiate());
    kvSmartPointerAssign(lights->_bound, static_cast<kvVolume*>(lightBox.get()));
    kvSmartPointer<kvStringObj> names;
    names.adopt(kvStringObj::_instantiate());
    names->set("a;c");
    kvSmartPointerAssign(maker->_exclusionList, names.get());
    EXPECT_TRUE(maker->removeAll(root));
    EXPECT_NE(a->_bound, nullptr);
    EXPECT_NE(c->_bound, nullptr);
    EXPECT_NE(lights->_bound, nullptr) << "light sets keep their boxes";
    EXPECT_EQ(root->_bound, nullptr);
    EXPECT_EQ(b->_bound, nullptr);
    EXPECT_EQ(ab->_bound, nullptr) << "a name is matched whole, not as a part of a token";
    EXPECT_FALSE(maker->removeAll(nullptr));
}

TEST_F(BoundsMakerTest, OptimizeDropsBoxesThatRepeatASingleChild) {
    auto* outer = node<kvGroup>("outer", root);
    auto* inner = node<kvGroup>("inner", outer);
    geometry("g", inner, {{0, 0, 0}, {1, 1, 1}});
    auto* wide = node<kvGroup>("wide", root);
    geometry("w1", wide, {{0, 0, 0}, {1, 1, 1}});
    geometry("w2", wide, {{2, 0, 0}, {3, 1, 1}});
    auto* moved = node<kvTransform>("moved", root);
    geometry("m", moved, {{0, 0, 0}, {1, 1, 1}});
    ASSERT_TRUE(maker->apply(root));
    maker->optimize(root);
    EXPECT_NE(root->_bound, nullptr) << "no parent";
    EXPECT_EQ(outer->_bound, nullptr);
    EXPECT_EQ(inner->_bound, nullptr);
    EXPECT_NE(wide->_bound, nullptr) << "two children";
    EXPECT_NE(moved->_bound, nullptr) << "transforms keep theirs";
    expectBox(static_cast<kvNode*>(inner->getChild(0)), {0, 0, 0}, {1, 1, 1});

    // A group with a second parent keeps its box.
    auto* shared = node<kvGroup>("shared", root);
    geometry("s", shared, {{0, 0, 0}, {1, 1, 1}});
    wide->appendChild(shared);
    maker->removeAll(root);
    ASSERT_TRUE(maker->apply(root));
    maker->optimize(root);
    EXPECT_NE(shared->_bound, nullptr);
}

kvAABox* box(kvVec3f lo, kvVec3f hi) {
    kvAABox* b = kvAABox::_instantiate();
    b->_min = lo;
    b->_max = hi;
    return b;
}

TEST_F(BoundsMakerTest, NamedActorBoxesAreBroughtIntoTheActorsSpace) {
    auto* moved = node<kvTransform>("moved", root);
    moved->_m.makeTranslation(kvVec3f(10, 0, 0));
    auto* hero = node<kvActor>("hero", moved);
    auto* other = node<kvActor>("other", root);
    EXPECT_FALSE(maker->setBoundingBoxes(root)) << "no map";
    kvSmartPointer<kvObjectStringMap> boxes;
    boxes.adopt(kvObjectStringMap::_instantiate());
    kvSmartPointerAssign(maker->_bboxList, boxes.get());
    EXPECT_TRUE(maker->setBoundingBoxes(root));
    kvSmartPointer<kvAABox> given;
    given.adopt(box({10, 0, 0}, {11, 1, 1}));
    boxes->addObject("hero", given.get());
    EXPECT_TRUE(maker->setBoundingBoxes(root));
    EXPECT_EQ(hero->_bound, given.get());
    expectBox(hero, {0, 0, 0}, {1, 1, 1});
    EXPECT_EQ(other->_bound, nullptr);
    EXPECT_FALSE(maker->setBoundingBoxes(nullptr));
}

TEST_F(BoundsMakerTest, ParentBoxesContainAVolumeOnlyWhenEveryPathDoes) {
    kvSmartPointer<kvAABox> rootBox, inside, outside;
    rootBox.adopt(box({-10, -10, -10}, {10, 10, 10}));
    kvSmartPointerAssign(root->_bound, static_cast<kvVolume*>(rootBox.get()));
    auto* shifted = node<kvTransform>("shifted", root);
    shifted->_m.makeTranslation(kvVec3f(5, 0, 0));
    auto* leaf = node<kvGroup>("leaf", shifted);
    inside.adopt(box({0, 0, 0}, {1, 1, 1}));
    outside.adopt(box({20, 0, 0}, {21, 1, 1}));
    EXPECT_TRUE(checkParentBoundingBox(leaf, inside.get()));
    EXPECT_FALSE(checkParentBoundingBox(leaf, outside.get()));
    EXPECT_EQ(inside->_min, kvVec3f(0, 0, 0)) << "the caller's volume is not moved";

    // A second parent without a box above fails the whole check.
    auto* orphan = node<kvGroup>("orphan");
    orphan->appendChild(leaf);
    EXPECT_FALSE(checkParentBoundingBox(leaf, inside.get()));
    // A transform driven by an input cannot be checked.
    orphan->removeChild(leaf);
    kvSmartPointer<kvTransformSequence1_5> keys;
    keys.adopt(kvTransformSequence1_5::_instantiate());
    kvSmartPointerAssign(shifted->_transformInput, static_cast<kvTransformSource*>(keys.get()));
    EXPECT_FALSE(checkParentBoundingBox(leaf, inside.get()));
}

} // namespace
