// The geometry attribute: drawing strips in one call, primitive set-up, vertex
// counts, bounds, ray search order and the abstract class's proxy.

#include "AttrTestSupport.h"
#include "engine/attrs/kvGeometryAttr.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/math/kvRay.h"
#include "tests/engine/gfx/support/GfxFixture.h"

using namespace Zuz;
using namespace Zuz::Attrs;
using namespace Zuz::Core;
using namespace Zuz::Gfx;
using Zuz::Math::kvVec3f;

namespace {

class GeometryTest : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        libKVAttrs_arkRegister();
        _vc = makeContext();
        _geometry = kvGeometryAttr1_5::_instantiate();
    }
    void TearDown() override {
        _geometry->release();
        GfxTest::TearDown();
    }
    void positions(const std::vector<kvVec3f>& points) {
        ASSERT_GE(_geometry->configureVertexArray(kvVertexFormat(kvVertexFormat::kPosition),
                                                  unsigned(points.size()), 0, nullptr),
                  0);
        for (unsigned i = 0; i < points.size(); ++i)
            _geometry->_vertexArray->setPosition(i, points[i]);
    }
    kvRecordingVisualContext* _vc = nullptr;
    kvGeometryAttr1_5* _geometry = nullptr;
};

TEST_F(GeometryTest, TwoStripsDrawInOneMultipleDraw) {
    _geometry->configurePrimitive(KV_GFX_DRAW_TRIANGLE_STRIP, 2, 7);
    _geometry->setPrimitiveLength(0, 5);
    _geometry->setPrimitiveLength(1, 4);
    _vc->clear();
    _geometry->apply(_vc);
    EXPECT_EQ(_vc->callsStartingWith("draw"), std::vector<std::string>{"drawMultiple(1, 2, 7, 0)"});
    EXPECT_EQ(_vc->callsStartingWith("setPrimLengthArray"),
              (std::vector<std::string>{"setPrimLengthArray(ptr)", "setPrimLengthArray(null)"}));
    EXPECT_EQ(_geometry->getNumVerts(), 9u);

    _geometry->configurePrimitive(KV_GFX_DRAW_TRIANGLE_STRIP, 1, 3);
    _vc->clear();
    _geometry->apply(_vc);
    EXPECT_EQ(_vc->callsStartingWith("draw"),
              std::vector<std::string>{"draw(4, 3, 3)"}); // primitives, not vertices
}

TEST_F(GeometryTest, PrimitiveSetUpKeepsOrReleasesStripLengths) {
    _geometry->configurePrimitive(KV_GFX_DRAW_TRIANGLE_STRIP, 5, 0);
    ASSERT_NE(_geometry->_stripLengths, nullptr);
    _geometry->configurePrimitive(KV_GFX_DRAW_TRIANGLE_STRIP, 3, 0);
    EXPECT_EQ(_geometry->_stripLengths->_numStrips, 5u); // never shrinks here
    _geometry->configurePrimitive(KV_GFX_DRAW_TRIANGLES, 10, 0);
    EXPECT_EQ(_geometry->_stripLengths, nullptr);
    EXPECT_EQ(_geometry->getNumVerts(), 30u);
    _vc->clear();
    _geometry->apply(_vc);
    EXPECT_EQ(_vc->callsStartingWith("draw"), std::vector<std::string>{"draw(3, 10, 0)"});
}

TEST_F(GeometryTest, IndexedVertexCountStartsAtTheOffset) {
    positions(std::vector<kvVec3f>(100));
    kvIndexArray* indices = kvIndexArray::_instantiateFromPool(nullptr);
    indices->configure(36, 0, KV_GFX_INDEX_SIZE_16_BIT, nullptr);
    _geometry->configureIndexArray(indices);
    indices->release();
    _geometry->configurePrimitive(KV_GFX_DRAW_TRIANGLES, 12, 20);
    EXPECT_EQ(_geometry->getNumVerts(), 80u);
    _vc->clear();
    _geometry->apply(_vc);
    EXPECT_EQ(_vc->callsStartingWith("setIndexArray"),
              (std::vector<std::string>{"setIndexArray(ptr)", "setIndexArray(null)"}));
}

TEST_F(GeometryTest, BoundsOfNoVerticesStayInverted) {
    kvVec3f lo, hi;
    _geometry->computeBound(&lo, &hi);
    EXPECT_FLOAT_EQ(lo.x, 1e20f);
    EXPECT_FLOAT_EQ(hi.z, -1e20f);
    positions({{5, 5, 5}, {1, 2, 3}, {-1, 4, 0}});
    _geometry->configurePrimitive(KV_GFX_DRAW_TRIANGLES, 1, 1);
    _geometry->computeBound(&lo, &hi);
    EXPECT_FLOAT_EQ(lo.x, -1);
    EXPECT_FLOAT_EQ(hi.y, 4);
    EXPECT_FLOAT_EQ(hi.x, 1); // vertex 0 lies before the offset
}

TEST_F(GeometryTest, RayFindsTrianglesInStorageOrder) {
    // Two triangles of the list at z = 0 and z = 5, both across the ray.
    positions({{-1, -1, 5}, {1, -1, 5}, {0, 1, 5}, {-1, -1, 0}, {1, -1, 0}, {0, 1, 0}});
    _geometry->configurePrimitive(KV_GFX_DRAW_TRIANGLES, 2, 0);
    Math::kvRay ray;
    ray._pos = kvVec3f(0, 0, -10);
    ray._dir = kvVec3f(0, 0, 1);
    ray._len = 100;
    kvVec3f point, normal;
    int primitive = -1, vertex = -1;
    ASSERT_TRUE(
        _geometry->intersectRay(&ray, point, normal, primitive, vertex, Math::kvRay::BOTH_SIDES, true));
    EXPECT_EQ(primitive, 0); // the first in storage order, though the farther
    EXPECT_FLOAT_EQ(point.z, 5);
    ASSERT_TRUE(
        _geometry->intersectRay(&ray, point, normal, primitive, vertex, Math::kvRay::BOTH_SIDES, true));
    EXPECT_EQ(primitive, 1);
    EXPECT_EQ(vertex, 3);
    EXPECT_FLOAT_EQ(point.z, 0);
    EXPECT_FALSE(
        _geometry->intersectRay(&ray, point, normal, primitive, vertex, Math::kvRay::BOTH_SIDES, true));
}

TEST_F(GeometryTest, CountsBeyondTheArraysFindNothing) {
    positions({{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}});
    _geometry->configurePrimitive(KV_GFX_DRAW_TRIANGLES, 1000, 0);
    Math::kvRay ray;
    ray._pos = kvVec3f(5, 5, -10);
    ray._len = 100;
    kvVec3f point, normal;
    EXPECT_FALSE(_geometry->intersectRay(&ray, point, normal, Math::kvRay::BOTH_SIDES));
}

TEST_F(GeometryTest, AbstractGeometryIsMadeAsItsProxy) {
    kvSmartPointer<kvObject> made = kvGeometryAttr::getClassMetaSafe()->createInstanceRef();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->getMeta(), kvGeometryAttr1_5::getClassMeta());
}

} // namespace

#include "engine/attrs/kvPatchAttr.h"

namespace {

TEST_F(GeometryTest, PatchSubdivisionIsTheContextsDefault) {
    kvSmartPointer<kvPatchTesselationAttr> set;
    set.adopt(kvPatchTesselationAttr::_instantiate());
    EXPECT_EQ(set->_divU, 2);
    set->_divU = 6;
    set->_divV = 3;
    set->apply(_vc);
    kvSmartPointer<kvPatchTesselationAttr> read;
    read.adopt(kvPatchTesselationAttr::_instantiate());
    read->synchronizeDefault(_vc);
    EXPECT_EQ(read->_divU, 6);
    EXPECT_EQ(read->_divV, 3);
}

} // namespace

#include "engine/attrs/kvSpriteAttr.h"

namespace {

TEST_F(GeometryTest, SpritesDrawOnlyThroughTheExtension) {
    kvSmartPointer<kvSpriteAttr> sprites;
    sprites.adopt(kvSpriteAttr::_instantiate());
    sprites->configurePointSprite(kvPointSpriteExt::KV_GFX_SPRITE_TYPE_POINTS, 10, 2);
    EXPECT_EQ(sprites->_numPrims, 10u);
    EXPECT_EQ(sprites->_offset, 2u);
    kvSpriteAttr::_extension = nullptr;
    _vc->clear();
    sprites->apply(_vc);
    EXPECT_EQ(_vc->calls(), std::vector<std::string>{"setVertexArray(null)"});
    kvSmartPointer<kvPointSpriteSizeAttr> size;
    size.adopt(kvPointSpriteSizeAttr::_instantiate());
    EXPECT_FLOAT_EQ(size->_size, 0.1f);
    size->apply(_vc); // nothing without the extension
}

} // namespace
