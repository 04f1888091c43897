// The intersection traversal (probe volume against bounds, rays against
// bounds and triangles, callbacks deciding how the walk goes on) and graph
// paths (search, stepping, accumulated matrices).

#include <gtest/gtest.h>

#include <vector>

#include "engine/attrs/kvGeometryAttr.h"
#include "engine/attrs/kvGeometryAttr2.h"
#include "engine/gfx/kvIndexArray.h"
#include "engine/gfx/kvVertexArray2.h"
#include "engine/math/kvAABox.h"
#include "engine/sg/kvAttrSet.h"
#include "engine/sg/kvCompiledGraph.h"
#include "engine/sg/kvGraphPath.h"
#include "engine/sg/kvIntersectTraversal.h"
#include "engine/sg/kvSgLibrary.h"
#include "engine/sg/kvTransform.h"
#include "tests/engine/gfx/support/GfxFixture.h"

using namespace Zuz;
using namespace Zuz::Sg;
using Zuz::Attrs::kvGeometryAttr1_5;
using Zuz::Gfx::kvVertexFormat;
using Zuz::Math::kvAABox;
using Zuz::Math::kvMatrix44f;
using Zuz::Math::kvRay;
using Zuz::Math::kvVec3f;

namespace {

struct Hit {
    uint32_t type;
    std::string node;
    std::vector<std::string> stack;
    kvVec3f point, localPoint;
    float distance;
    int attr, prim, vertex;
};

std::vector<Hit> gHits;
int gAnswer = 0;       // what the callback answers
std::string gAnswerAt; // ... at this node only ("" for every node)

int record(kvIntersectTraversal*, kvNode* node, kvIntersectHitInfo* info) {
    Hit h{info->type,      node->nameOrEmpty(), {},
          info->point,     info->localPoint,    info->distance,
          info->attrIndex, info->primIndex,     info->vertexIndex};
    for (int i = 0; i < info->nodeStack->getCount(); ++i)
        h.stack.push_back(info->nodeStack->get(i)->nameOrEmpty());
    gHits.push_back(h);
    return gAnswerAt.empty() || gAnswerAt == h.node ? gAnswer : 0;
}

class IntersectTest : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        Sg::kvArkRegisterForKVBFiles();
        gHits.clear();
        gAnswer = 0;
        gAnswerAt.clear();
        _root = named<kvGroup>("root");
        _trav = kvIntersectTraversal::_instantiate();
        _trav->setHitProc(&record);
    }
    void TearDown() override {
        _trav->release();
        _root->release();
        GfxTest::TearDown();
    }

    template <class N> static N* named(const char* name) {
        N* node = N::_instantiate();
        node->setName(name);
        return node;
    }
    template <class N> static N* under(kvGroup* parent, const char* name) {
        N* node = named<N>(name);
        parent->appendChild(node);
        node->release();
        return node;
    }
    // A geometry node under parent whose one attribute draws the points as
    // the given primitive type.
    static kvGeometryAttr1_5* geometry(kvGroup* parent, const char* name, const std::vector<kvVec3f>& points,
                                       Gfx::KV_GFX_DRAW type, unsigned prims, kvGeometry** node = nullptr) {
        kvGeometry* g = under<kvGeometry>(parent, name);
        kvGeometryAttr1_5* attr = kvGeometryAttr1_5::_instantiate();
        EXPECT_GE(attr->configureVertexArray(kvVertexFormat(kvVertexFormat::kPosition),
                                             unsigned(points.size()), 0, nullptr),
                  0);
        for (unsigned i = 0; i < points.size(); ++i)
            attr->_vertexArray->setPosition(i, points[i]);
        attr->configurePrimitive(type, prims, 0);
        g->_attributes->append(attr);
        attr->release();
        if (node)
            *node = g;
        return attr;
    }
    static void setBox(kvNode* node, kvVec3f lo, kvVec3f hi) {
        kvAABox* box = kvAABox::_instantiate();
        box->_min = lo;
        box->_max = hi;
        Core::kvSmartPointerAssign(node->_bound, static_cast<Math::kvVolume*>(box));
        box->release();
    }
    void ray(kvVec3f pos, kvVec3f dir, float len = 100.0f, kvRay::ISET_SIDES sides = kvRay::BOTH_SIDES) {
        _trav->_probe->appendRay(pos, dir, len, sides);
    }
    void run(int mode) {
        _trav->_mode = mode;
        _trav->reset();
        _trav->apply(_root);
    }

    kvGroup* _root = nullptr;
    kvIntersectTraversal* _trav = nullptr;
};

const std::vector<kvVec3f> kTriangle = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}};

} // namespace

TEST_F(IntersectTest, RayAlongZHitsTheTriangleAtTheOriginAtDistanceFive) {
    kvGeometry* node = nullptr;
    geometry(_root, "tri", kTriangle, Gfx::KV_GFX_DRAW_TRIANGLES, 1, &node);
    ray({0, 0, -5}, {0, 0, 1});
    run(kvIntersectTraversal::RAYS_POLYGON);
    ASSERT_EQ(gHits.size(), 1u);
    const Hit& h = gHits[0];
    EXPECT_EQ(h.type, 4u);
    EXPECT_EQ(h.node, "tri");
    EXPECT_EQ(h.stack, (std::vector<std::string>{"root", "tri"}));
    EXPECT_NEAR(h.point.x, 0, 1e-6);
    EXPECT_NEAR(h.point.y, 0, 1e-6);
    EXPECT_NEAR(h.point.z, 0, 1e-6);
    EXPECT_NEAR(h.distance, 5.0f, 1e-5);
    EXPECT_EQ(h.attr, 0);
    EXPECT_EQ(h.prim, 0);
    EXPECT_EQ(h.vertex, 0);
    // The geometry's bound was computed on the way and stays in the scene.
    auto* box = dynamic_cast<kvAABox*>(node->_bound);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->_min, kvVec3f(-1, -1, 0));
    EXPECT_EQ(box->_max, kvVec3f(1, 1, 0));
    // Between runs the stacks hold the root's identity matrix and no node.
    EXPECT_EQ(_trav->_matStack->getDepth(), 1);
    EXPECT_EQ(_trav->_nodeStack->getCount(), 0);
}

TEST_F(IntersectTest, MissesAndSidesOfARay) {
    struct Case {
        const char* what;
        kvVec3f pos, dir;
        kvRay::ISET_SIDES sides;
        size_t hits;
    };
    const Case cases[] = {
        {"in the triangle's plane", {-5, 0, 0}, {1, 0, 0}, kvRay::BOTH_SIDES, 0},
        {"beside the triangle", {3, 3, -5}, {0, 0, 1}, kvRay::BOTH_SIDES, 0},
        {"too short", {0, 0, -5}, {0, 0, 1}, kvRay::BOTH_SIDES, 0},
        {"from the front", {0, 0, 5}, {0, 0, -1}, kvRay::FRONT_SIDE, 1},
        {"front only, from behind", {0, 0, -5}, {0, 0, 1}, kvRay::FRONT_SIDE, 0},
        {"back only, from behind", {0, 0, -5}, {0, 0, 1}, kvRay::BACK_SIDE, 1},
    };
    geometry(_root, "tri", kTriangle, Gfx::KV_GFX_DRAW_TRIANGLES, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gHits.clear();
        _trav->_probe->setRay(0, const_cast<kvVec3f&>(c.pos), const_cast<kvVec3f&>(c.dir),
                              std::string(c.what) == "too short" ? 4.0f : 100.0f, c.sides);
        run(kvIntersectTraversal::RAYS_POLYGON);
        EXPECT_EQ(gHits.size(), c.hits);
    }
}

TEST_F(IntersectTest, UnderATransformThePointIsInWorldCoordinates) {
    kvTransform* xf = under<kvTransform>(_root, "xf");
    kvMatrix44f m = kvMatrix44f::identityMatrix;
    m.setTranslation(kvVec3f(10, 0, 0));
    xf->setMatrix(&m);
    geometry(xf, "tri", kTriangle, Gfx::KV_GFX_DRAW_TRIANGLES, 1);
    ray({10, 0, -5}, {0, 0, 1});
    ray({0, 0, -5}, {0, 0, 1}); // where the untransformed triangle would be
    run(kvIntersectTraversal::RAYS_POLYGON);
    ASSERT_EQ(gHits.size(), 1u);
    EXPECT_EQ(gHits[0].stack, (std::vector<std::string>{"root", "xf", "tri"}));
    EXPECT_NEAR(gHits[0].point.x, 10, 1e-5);
    EXPECT_NEAR(gHits[0].localPoint.x, 0, 1e-5);
    EXPECT_NEAR(gHits[0].distance, 5, 1e-5);
    EXPECT_EQ(_trav->_matStack->getDepth(), 1);
}

TEST_F(IntersectTest, OverlappingTrianglesOfAStripAreHitInStripOrder) {
    // The second triangle (1, 2, 3) rises behind the first one over the same area.
    const std::vector<kvVec3f> strip = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}, {-1, -1, 2}};
    kvGeometryAttr1_5* attr = geometry(_root, "strip", strip, Gfx::KV_GFX_DRAW_TRIANGLE_STRIP, 1);
    attr->setPrimitiveLength(0, 4);
    ray({0, -0.5f, -5}, {0, 0, 1});
    run(kvIntersectTraversal::RAYS_POLYGON);
    ASSERT_EQ(gHits.size(), 2u);
    EXPECT_EQ(gHits[0].vertex, 0);
    EXPECT_EQ(gHits[1].vertex, 1);
    EXPECT_EQ(gHits[1].prim, 0);
    EXPECT_LT(gHits[0].distance, gHits[1].distance);

    // intersectRay on its own: a search from the start finds the first again.
    kvVec3f point, normal;
    int prim = 0, vertex = 1;
    const kvRay* r = _trav->_probe->getRay(0);
    EXPECT_TRUE(_trav->intersectRay(attr, r, point, normal, prim, vertex, kvRay::BOTH_SIDES, false));
    EXPECT_EQ(vertex, 0);
    EXPECT_TRUE(_trav->intersectRay(attr, r, point, normal, prim, vertex, kvRay::BOTH_SIDES, true));
    EXPECT_EQ(vertex, 1);
    EXPECT_FALSE(_trav->intersectRay(attr, r, point, normal, prim, vertex, kvRay::BOTH_SIDES, true));
}

TEST_F(IntersectTest, IndexedTrianglesMapPositionsThroughTheIndexArray) {
    // Two triangles; the index array puts the one around the origin second.
    const std::vector<kvVec3f> points = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}, {5, 5, 0}, {6, 5, 0}, {5, 6, 0}};
    kvGeometryAttr1_5* attr = geometry(_root, "tris", points, Gfx::KV_GFX_DRAW_TRIANGLES, 2);
    Gfx::kvIndexArray* indices = Gfx::kvIndexArray::_instantiateFromPool(nullptr);
    ASSERT_GT(indices->configure(6, 0, Gfx::KV_GFX_INDEX_SIZE_16_BIT, nullptr), 0);
    const unsigned order[] = {3, 4, 5, 0, 1, 2};
    for (unsigned i = 0; i < 6; ++i)
        indices->setIndex(i, order[i]);
    attr->configureIndexArray(indices);
    indices->release();
    ray({0, 0, -5}, {0, 0, 1});
    run(kvIntersectTraversal::RAYS_POLYGON);
    ASSERT_EQ(gHits.size(), 1u);
    EXPECT_EQ(gHits[0].vertex, 3);
}

// Stream geometry is bounded and searched when its array has no weights.
TEST_F(IntersectTest, StreamGeometryWithoutWeightsIsBoundedAndHit) {
    for (const unsigned weights : {0u, 1u}) {
        SCOPED_TRACE(weights);
        gHits.clear();
        Core::kvSmartPointer<Gfx::kvVertexArray2Helper> helper;
        helper.adopt(Gfx::kvVertexArray2Helper::_instantiate());
        kvVertexFormat format(kvVertexFormat::kPosition);
        format.setWeightCount(weights);
        ASSERT_GE(helper->configure(format, 3, 0, nullptr), 0);
        for (unsigned i = 0; i < 3; ++i)
            helper->setPosition(i, kTriangle[i]);
        kvGeometry* node = under<kvGeometry>(_root, weights ? "skinned" : "plain");
        Attrs::kvGeometryAttr2* attr = Attrs::kvGeometryAttr2::_instantiate();
        attr->setVertexArray(Core::kvSmartPointer<Gfx::kvVertexArray2>(helper->_vertexArray));
        attr->configurePrimitive(Gfx::KV_GFX_DRAW_TRIANGLES, 1, 0);
        node->_attributes->append(attr);
        attr->release();
        if (_trav->_probe->getRayCount() == 0)
            ray({0, 0, -5}, {0, 0, 1});
        run(kvIntersectTraversal::RAYS_POLYGON);
        _root->removeChild(node);
        if (weights) {
            EXPECT_TRUE(gHits.empty());
        } else {
            ASSERT_EQ(gHits.size(), 1u);
            EXPECT_NEAR(gHits[0].distance, 5.0f, 1e-5);
        }
    }
}

TEST_F(IntersectTest, ProbeVolumePrunesMissedSubtreesAndTestsTheirSiblings) {
    kvGroup* far = under<kvGroup>(_root, "far");
    setBox(far, {100, 100, 100}, {101, 101, 101});
    geometry(far, "hidden", kTriangle, Gfx::KV_GFX_DRAW_TRIANGLES, 1);
    kvGroup* near = under<kvGroup>(_root, "near");
    setBox(near, {-2, -2, -2}, {2, 2, 2});
    geometry(near, "seen", kTriangle, Gfx::KV_GFX_DRAW_TRIANGLES, 1);
    kvAABox* volume = kvAABox::_instantiate();
    volume->_min = kvVec3f(-0.5f, -0.5f, -0.5f);
    volume->_max = kvVec3f(0.5f, 0.5f, 0.5f);
    Core::kvSmartPointerAssign(_trav->_probe->_volume, static_cast<Math::kvVolume*>(volume));
    volume->release();
    run(kvIntersectTraversal::VOLUME_VOLUME);
    std::vector<std::string> nodes;
    for (const Hit& h : gHits) {
        EXPECT_EQ(h.type, 1u);
        nodes.push_back(h.node);
    }
    EXPECT_EQ(nodes, (std::vector<std::string>{"near", "seen"}));
}

TEST_F(IntersectTest, CallbackAnswersStopAndPrune) {
    kvGroup* a = under<kvGroup>(_root, "a");
    setBox(a, {-2, -2, -2}, {2, 2, 2});
    geometry(a, "a1", kTriangle, Gfx::KV_GFX_DRAW_TRIANGLES, 1);
    geometry(a, "a2", kTriangle, Gfx::KV_GFX_DRAW_TRIANGLES, 1);
    kvGroup* b = under<kvGroup>(_root, "b");
    setBox(b, {-2, -2, -2}, {2, 2, 2});
    geometry(b, "b1", kTriangle, Gfx::KV_GFX_DRAW_TRIANGLES, 1);
    kvAABox* volume = kvAABox::_instantiate();
    volume->_min = kvVec3f(-1, -1, -1);
    volume->_max = kvVec3f(1, 1, 1);
    Core::kvSmartPointerAssign(_trav->_probe->_volume, static_cast<Math::kvVolume*>(volume));
    volume->release();
    ray({0, 0, -5}, {0, 0, 1});
    const int mode = kvIntersectTraversal::VOLUME_VOLUME | kvIntersectTraversal::RAYS_POLYGON;

    auto names = [] {
        std::vector<std::string> out;
        for (const Hit& h : gHits)
            out.push_back(h.node + ":" + std::to_string(h.type));
        return out;
    };
    run(mode);
    EXPECT_EQ(names(),
              (std::vector<std::string>{"a:1", "a1:1", "a1:4", "a2:1", "a2:4", "b:1", "b1:1", "b1:4"}));

    // Stop at the first triangle hit ends the whole walk.
    gHits.clear();
    gAnswer = KV_TRAVERSAL_STOP;
    gAnswerAt = "a1";
    run(mode);
    EXPECT_EQ(names(), (std::vector<std::string>{"a:1", "a1:1"}));
    EXPECT_EQ(_trav->_nodeStack->getCount(), 0);

    // Prune at a group skips its children; its siblings are still tested.
    gHits.clear();
    gAnswer = KV_TRAVERSAL_PRUNE;
    gAnswerAt = "a";
    run(mode);
    EXPECT_EQ(names(), (std::vector<std::string>{"a:1", "b:1", "b1:1", "b1:4"}));
}

TEST_F(IntersectTest, RaysAgainstGeometryBounds) {
    geometry(_root, "g", kTriangle, Gfx::KV_GFX_DRAW_TRIANGLES, 1);
    ray({5, 5, -5}, {0, 0, 1}); // misses the bound
    ray({0, 0, -5}, {0, 0, 1}); // crosses it
    run(kvIntersectTraversal::RAYS_VOLUME | kvIntersectTraversal::RAYS_POLYGON);
    ASSERT_EQ(gHits.size(), 2u);
    EXPECT_EQ(gHits[0].type, 2u);
    EXPECT_EQ(gHits[1].type, 4u);
    // Without rays nothing below the bound test is reported.
    gHits.clear();
    _trav->_probe->_rays->setCount(0);
    _trav->_probe->_intersectFaceType->setCount(0);
    run(kvIntersectTraversal::RAYS_VOLUME | kvIntersectTraversal::RAYS_POLYGON);
    EXPECT_TRUE(gHits.empty());
}

// A compiled graph is tested with rays against its bound like a geometry node: a ray through the
// bound is reported and the walk goes on below; rays that all miss it prune its subtree.
TEST_F(IntersectTest, RaysAgainstACompiledGraphsBound) {
    auto* compiled = under<kvCompiledGraph>(_root, "compiled");
    setBox(compiled, {-1, -1, -1}, {1, 1, 1});
    geometry(compiled, "g", kTriangle, Gfx::KV_GFX_DRAW_TRIANGLES, 1);
    ray({0, 0, -5}, {0, 0, 1});
    run(kvIntersectTraversal::RAYS_VOLUME);
    std::vector<std::string> hits;
    for (const Hit& h : gHits)
        hits.push_back(h.node + ":" + std::to_string(h.type));
    EXPECT_EQ(hits, (std::vector<std::string>{"compiled:2", "g:2"}));

    gHits.clear();
    kvVec3f beside(5, 5, -5), along(0, 0, 1);
    _trav->_probe->setRay(0, beside, along, 100.0f, kvRay::BOTH_SIDES);
    run(kvIntersectTraversal::RAYS_VOLUME);
    EXPECT_TRUE(gHits.empty());
}

TEST_F(IntersectTest, SetRayReusesAnEntryAndGrowsBothLists) {
    kvProbe* probe = _trav->_probe;
    kvVec3f pos(1, 2, 3), dir(0, 0, 1);
    probe->setRay(2, pos, dir, 7.0f, kvRay::BACK_SIDE);
    EXPECT_EQ(probe->_rays->getCount(), 3);
    EXPECT_EQ(probe->_intersectFaceType->getCount(), 3);
    EXPECT_EQ(probe->getRay(0), nullptr);
    kvRay* ray2 = probe->getRay(2);
    ASSERT_NE(ray2, nullptr);
    EXPECT_EQ(ray2->_pos, pos);
    EXPECT_FLOAT_EQ(ray2->_len, 7.0f);
    probe->setRay(2, pos, dir, 9.0f, kvRay::FRONT_SIDE);
    EXPECT_EQ(probe->getRay(2), ray2);
    EXPECT_EQ(probe->getSides(2), kvRay::FRONT_SIDE);
    probe->appendRay(pos, dir, 1.0f, kvRay::BOTH_SIDES);
    EXPECT_EQ(probe->getRayCount(), 4);
    EXPECT_EQ(probe->getSides(3), kvRay::BOTH_SIDES);
}

// Graph paths.

TEST_F(IntersectTest, GraphPathFindsTheNthOccurrenceOfAnInstancedNode) {
    kvGroup* first = under<kvGroup>(_root, "first");
    kvGroup* second = under<kvGroup>(_root, "second");
    kvNode* shared = under<kvNode>(first, "shared");
    second->appendChild(shared);
    kvGraphPath* path = kvGraphPath::_instantiate();
    auto names = [&] {
        std::vector<std::string> out;
        for (int i = 0; i < path->getDepth(); ++i)
            out.push_back(path->_path->get(i)->nameOrEmpty());
        return out;
    };
    EXPECT_EQ(path->configure(_root, shared, 1), Core::kSuccess);
    EXPECT_EQ(names(), (std::vector<std::string>{"root", "second", "shared"}));
    EXPECT_EQ(path->getTopIndex(), 0);
    EXPECT_EQ(path->getParent(), second);
    EXPECT_EQ(path->configure(_root, shared, 0), Core::kSuccess);
    EXPECT_EQ(names(), (std::vector<std::string>{"root", "first", "shared"}));
    EXPECT_EQ(path->configure(_root, shared, 2), Core::kFailure);
    EXPECT_EQ(path->getDepth(), 0);
    EXPECT_EQ(path->getTop(), nullptr);

    // Stepping: down by child index, up to the root but not past it.
    path->configure(_root);
    path->pushNode(1);
    path->pushNode(0);
    EXPECT_EQ(names(), (std::vector<std::string>{"root", "second", "shared"}));
    EXPECT_EQ(path->popNode(), shared);
    EXPECT_EQ(path->popNode(), second);
    EXPECT_TRUE(path->isTop());
    EXPECT_EQ(path->popNode(), nullptr);
    EXPECT_EQ(names(), (std::vector<std::string>{"root"}));
    path->release();
}

TEST_F(IntersectTest, GraphPathMatrixExcludesOrIncludesTheTopTransform) {
    kvTransform* outer = under<kvTransform>(_root, "outer");
    kvTransform* inner = under<kvTransform>(outer, "inner");
    kvMatrix44f a = kvMatrix44f::identityMatrix, b = kvMatrix44f::identityMatrix;
    a.setTranslation(kvVec3f(1, 0, 0));
    b.makeScale(kvVec3f(2, 2, 2));
    outer->setMatrix(&a);
    inner->setMatrix(&b);
    kvGraphPath* path = kvGraphPath::_instantiate();
    ASSERT_EQ(path->configure(_root, inner, 0), Core::kSuccess);
    kvMatrix44f exclusive, inclusive;
    path->getTransformMatrixExclusive(&exclusive, 0);
    path->getTransformMatrixInclusive(&inclusive, 0);
    kvVec3f p(1, 1, 1), q;
    exclusive.transformPoints(&p, &q, 1);
    EXPECT_EQ(q, kvVec3f(2, 1, 1));
    // A point of the inner frame is scaled first, then moved.
    inclusive.transformPoints(&p, &q, 1);
    EXPECT_EQ(q, kvVec3f(3, 2, 2));
    // Matrices aimed at another target than the model-view do not count.
    inner->setTarget(kvTransform::TEXTURE_MATRIX_0);
    path->getTransformMatrixInclusive(&inclusive, 0);
    inclusive.transformPoints(&p, &q, 1);
    EXPECT_EQ(q, kvVec3f(2, 1, 1));
    path->release();
}
