// The node classes through scene files: each class made through its meta
// object, with its fields set away from their defaults, is written, checked
// by the independent reader of the layout and read back alike.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "../core/kvb/KvbSupport.h"
#include "engine/attrs/kvGeometryAttr.h"
#include "engine/attrs/kvStateAttrs.h"
#include "engine/core/io/kvDirectory.h"
#include "engine/core/io/kvKVBFile.h"
#include "engine/core/io/kvResource.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/sg/kvAttrSet.h"
#include "engine/sg/kvBillboard.h"
#include "engine/sg/kvCamera.h"
#include "engine/sg/kvLightSet.h"
#include "engine/sg/kvLod.h"
#include "engine/sg/kvSceneInfo.h"
#include "engine/sg/kvSgGraphCheck.h"
#include "engine/sg/kvSgLibrary.h"
#include "engine/sg/kvSwitch.h"
#include "engine/sg/kvTimeSwitch.h"
#include "engine/sg/kvTransform.h"
#include "engine/sg/kvTransformSource.h"
#include "engine/sg/kvTraversal.h"
#include "engine/utils/kvValueObjects.h"
#include "tests/support/engine/SceneFiles.h"

using namespace Zuz;
using namespace Zuz::Core;
using namespace Zuz::Sg;

namespace {

class NodeFileTest : public KvbTest {
protected:
    void SetUp() override {
        KvbTest::SetUp();
        Sg::kvArkRegisterForKVBFiles();
        _resource = kvResource::getGlobalResource();
    }
    // Writes the objects under their class names, checks the file's layout,
    // reads it back and compares each object with what was written.
    void roundTrip(const std::vector<kvObject*>& objects) {
        const std::string file = path("nodes.kvb");
        std::vector<std::pair<kvObject*, std::string>> named;
        for (kvObject* o : objects)
            named.emplace_back(o, o->getMeta()->getName());
        ASSERT_TRUE(zz::test::writeSceneFile(file, named));
        const RunResult checked = runProgram({zz::test::python3(), checkerPath(), "check", file});
        EXPECT_EQ(checked.status, 0) << checked.output;
        kvDirectory* directory = _resource->load(file.c_str());
        ASSERT_NE(directory, nullptr);
        for (kvObject* o : objects) {
            kvObject* back = directory->findObjectRefByEntryName(o->getMeta()->getName());
            ASSERT_NE(back, nullptr) << o->getMeta()->getName();
            EXPECT_EQ(back->getMeta(), o->getMeta());
            EXPECT_EQ(compareGraphs(o, back), "") << o->getMeta()->getName();
        }
        for (auto& check : _after)
            check(directory);
        _resource->unload(file.c_str());
        for (kvObject* o : objects)
            o->release();
    }
    kvResource* _resource = nullptr;
    std::vector<std::function<void(kvDirectory*)>> _after;
};

template <class T> T* found(kvDirectory* d) {
    return static_cast<T*>(d->findObjectRefByEntryName(T::getClassMeta()->getName()));
}

TEST_F(NodeFileTest, AttributeSetsAndGeometry) {
    auto* set = kvAttrSet::_instantiate();
    set->_trigger = true;
    auto* material = Attrs::kvMaterialAttr::_instantiate();
    set->_attributes->append(material);
    material->release();
    auto* geometry = kvGeometry::_instantiate();
    geometry->_trigger = false;
    auto* attr = Attrs::kvGeometryAttr1_5::_instantiate();
    attr->configureVertexArray(Gfx::kvVertexFormat(Gfx::kvVertexFormat::kPosition), 3, 0, nullptr);
    attr->configurePrimitive(Gfx::KV_GFX_DRAW_TRIANGLES, 1, 0);
    geometry->_attributes->append(attr);
    attr->release();
    geometry->setFlags(kvNode::USE_RENDER_LIST, true);
    set->appendChild(geometry);
    _after.emplace_back([](kvDirectory* d) {
        auto* s = found<kvAttrSet>(d);
        EXPECT_TRUE(s->_trigger);
        ASSERT_EQ(s->getAttrCount(), 1);
        auto* g = found<kvGeometry>(d);
        EXPECT_FALSE(g->_trigger);
        EXPECT_EQ(g->getTotalTriangles(), 1);
        EXPECT_EQ(g->renderListStateFromFlags(), 1);
        EXPECT_EQ(s->getChild(0), g);
        ASSERT_EQ(g->getParentCount(), 1);
        EXPECT_EQ(g->getParent(0), s);
    });
    roundTrip({set, geometry});
}

TEST_F(NodeFileTest, TransformsAndSelectionGroups) {
    auto* transform = kvTransform::_instantiate();
    transform->_m.setTranslation(Math::kvVec3f(1, 2, 3));
    transform->_target = kvTransform::TEXTURE_MATRIX_2;
    auto* source = kvTransformSequence1_5::_instantiate();
    kvSmartPointerAssign(transform->_transformInput, static_cast<kvTransformSource*>(source));
    source->release();
    auto* joint = kvJoint::_instantiate();
    joint->_inverseOriginalTransform = Math::kvMatrix44f::identityMatrix;
    auto* bone = Utils::kvMatrixObject::_instantiate();
    kvSmartPointerAssign(joint->_blendingMatrix, bone);
    bone->release();
    transform->appendChild(joint);
    joint->release();

    auto* sw = kvSwitch::_instantiate();
    for (int i = 0; i < 3; ++i) {
        auto* n = kvNode::_instantiate();
        sw->appendChild(n);
        n->release();
    }
    sw->activateChild(0);
    sw->activateChild(2);
    auto* ts = kvTimeSwitch::_instantiate();
    ts->_playMode = kvTimeSwitch::BOUNCE;
    for (double t : {1.0, 2.5}) {
        auto* n = kvNode::_instantiate();
        ts->appendChild(n, t);
        n->release();
    }
    auto* lod = kvLod::_instantiate();
    lod->_rangeList->append(0);
    lod->_rangeList->append(100);
    lod->_center = Math::kvVec3f(0, 1, 0);
    lod->_hysteresisList = Core::kvFloatList::_instantiate();
    lod->_hysteresisList->append(2);
    for (int i = 0; i < 2; ++i) {
        auto* n = kvNode::_instantiate();
        lod->appendChild(n);
        n->release();
    }
    lod->select(150); // the remembered band is not stored
    auto* billboard = kvBillboard::_instantiate();
    billboard->_mode = kvBillboard::ABOUT_AXIS;
    billboard->_axis = Math::kvVec3f(1, 0, 0);
    billboard->_origin = Math::kvVec3f(0, 0, 2);
    _after.emplace_back([](kvDirectory* d) {
        auto* t = found<kvTransform>(d);
        EXPECT_EQ(t->_target, 11);
        EXPECT_EQ(t->_m[13], 2.0f);
        ASSERT_NE(t->_transformInput, nullptr);
        EXPECT_TRUE(t->_flags & kvNode::HAS_TRANSFORM);
        auto* j = static_cast<kvJoint*>(t->getChild(0));
        ASSERT_NE(j, nullptr);
        EXPECT_NE(j->_blendingMatrix, nullptr);
        auto* s = found<kvSwitch>(d);
        EXPECT_EQ(s->_childMask->getBitCount(), 3u);
        EXPECT_TRUE(s->_childMask->getBit(0));
        EXPECT_FALSE(s->_childMask->getBit(1));
        EXPECT_TRUE(s->_childMask->getBit(2));
        auto* l = found<kvLod>(d);
        EXPECT_EQ(l->getLastSelectedLod(), -1);
        EXPECT_EQ(l->_lastIndex, -1);
        EXPECT_EQ(l->select(150), l->getChild(1));
        EXPECT_EQ(found<kvTimeSwitch>(d)->_timeList->getCount(), 2);
    });
    roundTrip({transform, sw, ts, lod, billboard});
}

TEST_F(NodeFileTest, LightsCamerasAndSceneInfo) {
    auto* lights = kvLightSet::_instantiate();
    auto* light = Attrs::kvLightAttr::_instantiate();
    light->setPosition(Math::kvVec3f(1, 2, 3));
    lights->_lights->append(light);
    light->release();
    auto* states = kvLightStateSet::_instantiate();
    auto* state = Attrs::kvLightStateAttr::_instantiate();
    state->_enabled = false;
    states->_lightEnables->append(state);
    state->release();
    auto* camera = kvDOFCamera::_instantiate();
    camera->_projectionType = kvCamera::CameraOrthographic;
    camera->_cameraType = kvCamera::CameraTarget;
    camera->_deadfield1 = true;
    camera->_left = -2;
    camera->_focusDistance = 12;
    states->appendChild(camera);
    auto* info = kvSceneInfo::_instantiate();
    info->setSceneGraph(states);
    info->_animationEnd = 7000000000LL;
    info->_upVector = Math::kvVec3f(0, 0, 1);
    _after.emplace_back([](kvDirectory* d) {
        auto* c = found<kvDOFCamera>(d);
        EXPECT_EQ(c->_projectionType, kvCamera::CameraOrthographic);
        EXPECT_TRUE(c->_deadfield1);
        EXPECT_EQ(c->_focusDistance, 12.0f);
        EXPECT_TRUE(found<kvLightSet>(d)->_flags & kvNode::HAS_LIGHT);
        auto* i = found<kvSceneInfo>(d);
        EXPECT_EQ(i->_sceneGraph, found<kvLightStateSet>(d));
        EXPECT_EQ(i->_animationEnd, 7000000000LL);
    });
    roundTrip({lights, states, camera, info});
}

// A traversal over everything below root; returns whether it came back.
bool walkAll(kvNode* root) {
    kvTraversal* walk = kvTraversal::_instantiate();
    walk->apply(root);
    walk->release();
    return true;
}

TEST_F(NodeFileTest, GroupBelowItselfIsRefusedWhenRead) {
    auto* a = kvGroup::_instantiate();
    a->setName("a");
    auto* b = kvGroup::_instantiate();
    b->setName("b");
    auto* leaf = kvNode::_instantiate();
    a->appendChild(b);
    b->appendChild(leaf);
    b->appendChild(a); // a cycle: a -> b -> a
    std::string error;
    EXPECT_FALSE(kvSgCheckGraph(a, &error));
    EXPECT_NE(error.find("lies below itself"), std::string::npos) << error;
    const std::string file = path("cycle.kvb");
    ASSERT_TRUE(zz::test::writeSceneFile(file, {{a, "root"}}));
    b->removeChild(a); // let the written graph go
    a->release();
    b->release();
    leaf->release();

    // The reader refuses the whole file.
    EXPECT_EQ(_resource->load(file.c_str()), nullptr);

    // The group on its own, made from the same bytes, keeps no children: no walk follows the loop.
    kvKVBFile* in = kvKVBFile::_instantiate();
    in->_autoReadFilePostProcessState = false;
    ASSERT_GT(in->readFile(file.c_str()), 0);
    EXPECT_EQ(in->readFilePostProcess(), Zuz::Core::kFailure);
    auto* root = static_cast<kvGroup*>(in->findObjectRefByEntryName("root"));
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->_childrenRefused);
    EXPECT_TRUE(kvSgCheckGraph(root, &error)) << error;
    EXPECT_TRUE(walkAll(root));
    in->release();
}

// Every loop of a file is broken, however many there are and in whatever
// order its groups were stored: the file is refused and each loop loses one
// group's children, so no walk follows it and every object can go.
TEST_F(NodeFileTest, EveryLoopOfAFileIsBrokenWhenRead) {
    auto group = [](const char* name) {
        auto* g = kvGroup::_instantiate();
        g->setName(name);
        return g;
    };
    kvGroup* top = group("top");
    kvGroup* a = group("a");
    kvGroup* b = group("b");
    kvGroup* c = group("c");
    kvGroup* d = group("d");
    kvGroup* e = group("e");
    top->appendChild(a);
    top->appendChild(c);
    a->appendChild(b);
    b->appendChild(a); // a -> b -> a
    c->appendChild(d);
    d->appendChild(e);
    e->appendChild(c); // c -> d -> e -> c
    const std::string file = path("loops.kvb");
    ASSERT_TRUE(zz::test::writeSceneFile(file, {{top, "root"}}));
    b->removeChild(a);
    e->removeChild(c);
    for (kvGroup* g : {top, a, b, c, d, e})
        g->release();

    kvKVBFile* in = kvKVBFile::_instantiate();
    in->_autoReadFilePostProcessState = false;
    ASSERT_GT(in->readFile(file.c_str()), 0);
    EXPECT_EQ(in->readFilePostProcess(), Zuz::Core::kFailure);
    auto* root = static_cast<kvGroup*>(in->findObjectRefByEntryName("root"));
    ASSERT_NE(root, nullptr);
    std::string error;
    EXPECT_TRUE(kvSgCheckGraph(root, &error)) << error;
    EXPECT_TRUE(walkAll(root));
    int refused = 0;
    for (int i = 0; i < root->getChildCount(); ++i)
        for (auto* g = static_cast<kvGroup*>(root->getChild(i)); g;
             g = g->getChildCount() ? static_cast<kvGroup*>(g->getChild(0)) : nullptr)
            refused += g->_childrenRefused;
    EXPECT_EQ(refused, 2) << "one group per loop";
    in->release();
}

TEST_F(NodeFileTest, ChildCountBeyondTheListIsRefusedWhenRead) {
    auto* root = kvGroup::_instantiate();
    for (int i = 0; i < 13; ++i) {
        auto* n = kvNode::_instantiate();
        root->appendChild(n);
        n->release();
    }
    const std::string file = path("count.kvb");
    ASSERT_TRUE(zz::test::writeSceneFile(file, {{root, "root"}}));
    root->release();

    // The child list's record holds its count and capacity (13, as written) side by
    // side; claim 200 children instead.
    std::vector<unsigned char> bytes = readBytes(file);
    const unsigned char pattern[] = {13, 0, 0, 0, 13, 0, 0, 0};
    auto at = std::search(bytes.begin(), bytes.end(), std::begin(pattern), std::end(pattern));
    ASSERT_NE(at, bytes.end());
    ASSERT_EQ(std::search(at + 1, bytes.end(), std::begin(pattern), std::end(pattern)), bytes.end());
    *at = 200;
    writeBytes(file, bytes);

    EXPECT_EQ(_resource->load(file.c_str()), nullptr); // the reader refuses the whole file
}

TEST_F(NodeFileTest, ChildListClaimingMoreThanItHoldsFailsTheCheck) {
    auto* root = kvGroup::_instantiate();
    root->setName("r");
    auto* inner = kvGroup::_instantiate();
    root->appendChild(inner);
    inner->release();
    std::string error;
    EXPECT_TRUE(kvSgCheckGraph(root, &error)) << error;
    const int real = inner->_childList->_count;
    inner->_childList->_count = 50;
    EXPECT_FALSE(kvSgChildListIsWhole(inner, &error));
    EXPECT_FALSE(kvSgCheckGraph(root, &error));
    EXPECT_NE(error.find("claims 50 children"), std::string::npos) << error;
    inner->_childList->_count = real;
    root->release();
}

} // namespace
