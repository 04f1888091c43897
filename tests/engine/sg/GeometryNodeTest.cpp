// Attribute sets and geometry nodes: their schema, the triangle count, the
// in-place transform that leaves skinned data alone, usage flags and the
// render-list state that follows the node's flags.

#include "FieldTable.h"
#include "engine/attrs/kvGeometryAttr.h"
#include "engine/attrs/kvGeometryAttr2.h"
#include "engine/attrs/kvStateAttrs.h"
#include "engine/sg/kvAttrSet.h"
#include "engine/sg/kvSgLibrary.h"
#include "tests/engine/gfx/support/GfxFixture.h"

using namespace Zuz;
using namespace Zuz::Core;
using namespace Zuz::Sg;
using Zuz::Attrs::kvGeometryAttr1_5;
using Zuz::Gfx::kvVertexFormat;
using Zuz::Math::kvVec3f;

namespace {

// Graphics on a recording context, with the scene graph registered.
class GeometryNodeTest : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        Sg::kvArkRegisterForKVBFiles();
        _node = kvGeometry::_instantiate();
    }
    void TearDown() override {
        if (_node)
            _node->release();
        GfxTest::TearDown();
    }
    // Appends a geometry attribute with n positions (x = index) and the
    // given blend-weight count to the node.
    kvGeometryAttr1_5* addGeometry(unsigned n, unsigned weights = 0) {
        kvGeometryAttr1_5* g = kvGeometryAttr1_5::_instantiate();
        kvVertexFormat format(kvVertexFormat::kPosition);
        format.setWeightCount(weights);
        EXPECT_GE(g->configureVertexArray(format, n, 0, nullptr), 0);
        for (unsigned i = 0; i < n; ++i)
            g->_vertexArray->setPosition(i, kvVec3f(float(i), 0, 0));
        _node->_attributes->append(g);
        g->release();
        return g;
    }
    kvGeometry* _node = nullptr;
};

TEST_F(GeometryNodeTest, SchemaAndDefaults) {
    expectOwnFields(
        kvAttrSet::getClassMeta(), kvGroup::getClassMeta(),
        {{"_attributes", "ref kvAttrList", nullptr, true, true}, {"_trigger", "kvBoolMetaField", "false"}});
    // The geometry registers _trigger again with default true, in place.
    expectOwnFields(kvGeometry::getClassMeta(), kvAttrSet::getClassMeta(),
                    {{"_renderList", "ref kvRenderListAttr", nullptr, false},
                     {"_geoSet", "ref kvGeometrySetAttr", nullptr, false, true}});
    kvMetaField* trigger = kvGeometry::getClassMeta()->getMetaField("_trigger");
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger, kvGeometry::getClassMeta()->getIndexedMetaField(
                           kvGroup::getClassMeta()->getMetaFieldCount() + 1));
    EXPECT_NE(trigger, kvAttrSet::getClassMeta()->getMetaField("_trigger"));
    EXPECT_TRUE(_node->_trigger);
    kvAttrSet* set = kvAttrSet::_instantiate();
    EXPECT_FALSE(set->_trigger);
    EXPECT_FALSE(set->isChildrenOrdered());
    EXPECT_TRUE(_node->isChildrenOrdered());
    set->release();
}

TEST_F(GeometryNodeTest, TrianglesCountPerPrimitiveType) {
    kvGeometryAttr1_5* strip = addGeometry(10);
    strip->configurePrimitive(Gfx::KV_GFX_DRAW_TRIANGLE_STRIP, 2, 0);
    EXPECT_EQ(_node->getTotalTriangles(), 6);
    auto* material = Attrs::kvMaterialAttr::_instantiate();
    _node->_attributes->append(material);
    material->release();
    EXPECT_EQ(_node->getTotalTriangles(), 7); // any other attribute counts one
    kvGeometryAttr1_5* list = addGeometry(12);
    list->configurePrimitive(Gfx::KV_GFX_DRAW_TRIANGLES, 4, 0);
    EXPECT_EQ(_node->getTotalTriangles(), 11);
    kvGeometryAttr1_5* lines = addGeometry(8);
    lines->configurePrimitive(Gfx::KV_GFX_DRAW_LINES, 4, 0);
    EXPECT_EQ(_node->getTotalTriangles(), 11);
    // More strips than the vertices can make adds nothing, never a negative.
    kvGeometryAttr1_5* broken = addGeometry(2);
    broken->configurePrimitive(Gfx::KV_GFX_DRAW_TRIANGLE_STRIP, 3, 0);
    EXPECT_EQ(_node->getTotalTriangles(), 11);
}

TEST_F(GeometryNodeTest, TransformMovesOnlyUnskinnedVertices) {
    kvGeometryAttr1_5* plain = addGeometry(3);
    kvGeometryAttr1_5* skinned = addGeometry(3, 2);
    kvGroup* below = kvGroup::_instantiate();
    _node->appendChild(below);
    below->release();
    Math::kvMatrix44f m = Math::kvMatrix44f::identityMatrix;
    m.setTranslation(kvVec3f(0, 5, 0));
    _node->transform(m);
    kvVec3f p;
    plain->_vertexArray->getPosition(2, p);
    EXPECT_EQ(p, kvVec3f(2, 5, 0));
    skinned->_vertexArray->getPosition(2, p);
    EXPECT_EQ(p, kvVec3f(2, 0, 0));
    EXPECT_NE(below, nullptr);
}

TEST_F(GeometryNodeTest, RenderListStateFollowsFlagsUnlessSkinned) {
    struct Case {
        int flags;
        bool skinned;
        int state;
    };
    const Case cases[] = {
        {0, false, 0},
        {kvNode::USE_RENDER_LIST, false, 1},
        {kvNode::USE_RENDER_LIST_DELETE_ORIGINAL, false, 2},
        {kvNode::USE_RENDER_LIST | kvNode::USE_RENDER_LIST_DELETE_ORIGINAL, false, 2},
        {kvNode::USE_RENDER_LIST, true, 0},
        {kvNode::USE_RENDER_LIST_DELETE_ORIGINAL, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags * 10 + c.skinned);
        kvGeometry* node = kvGeometry::_instantiate();
        std::swap(node, _node);
        addGeometry(3, c.skinned ? 1 : 0);
        EXPECT_EQ(_node->hasSkinnedAttr(), c.skinned);
        _node->setFlags(c.flags, true);
        EXPECT_EQ(_node->renderListStateFromFlags(), c.state);
        EXPECT_EQ(_node->_geoSet->_renderListState, c.state);
        std::swap(node, _node);
        node->release();
    }
}

TEST_F(GeometryNodeTest, EachNodeHasARunTimeGeometrySet) {
    const int fields = kvGeometry::getClassMeta()->getMetaFieldCount();
    kvMetaField* field = kvGeometry::getClassMeta()->getIndexedMetaField(fields - 1);
    EXPECT_STREQ(field->_fieldName.c_str(), "_geoSet");
    EXPECT_FALSE(field->_persistent);
    ASSERT_NE(_node->_geoSet, nullptr);
    kvGeometry* other = kvGeometry::_instantiate();
    EXPECT_NE(other->_geoSet, _node->_geoSet);
    other->copyDeep(_node); // copies keep their own set
    EXPECT_NE(other->_geoSet, _node->_geoSet);
    other->release();
    // Flags written straight into the field show only at the next setFlags.
    _node->_flags = kvNode::USE_RENDER_LIST;
    EXPECT_EQ(_node->_geoSet->_renderListState, 0);
    _node->setFlags(0, true);
    EXPECT_EQ(_node->_geoSet->_renderListState, 1);
}

TEST_F(GeometryNodeTest, StreamGeometryWithWeightsIsSkinned) {
    auto* stream = Attrs::kvGeometryAttr2::_instantiate();
    _node->_attributes->append(stream);
    stream->release();
    EXPECT_FALSE(_node->hasSkinnedAttr());
    auto* array = Gfx::kvVertexArray2::_instantiate();
    auto* data = Gfx::kvVertexData::_instantiate();
    data->_componentType = Gfx::kvVertexData::KV_VERTEX_COMPONENT_WEIGHT;
    array->_objList->append(data);
    data->release();
    kvSmartPointerAssign(stream->_vertexArray, array);
    array->release();
    EXPECT_TRUE(_node->hasSkinnedAttr());
}

TEST_F(GeometryNodeTest, RenderListIsRecordedOnceFromTheAttributes) {
    auto* vc = makeContext();
    addGeometry(3)->configurePrimitive(Gfx::KV_GFX_DRAW_TRIANGLES, 1, 0);
    // A context without render lists (as the OpenGL one): nothing is stored.
    vc->setAnswer("createRenderList", -1);
    EXPECT_FALSE(_node->createRenderList(vc));
    EXPECT_EQ(_node->_geoSet->_renderListHandle, -1);
    EXPECT_EQ(vc->callsStartingWith("beginRenderListDraw"), std::vector<std::string>{});
    // Recording that fails keeps no handle.
    vc->setAnswer("createRenderList", 7);
    vc->setAnswer("endRenderListDraw", 0);
    EXPECT_FALSE(_node->createRenderList(vc));
    EXPECT_EQ(_node->_geoSet->_renderListHandle, -1);
    vc->setAnswer("endRenderListDraw", 1);
    vc->clear();
    EXPECT_TRUE(_node->createRenderList(vc));
    EXPECT_EQ(_node->_geoSet->_renderListHandle, 7);
    EXPECT_EQ(_node->_geoSet->_vc, vc);
    const auto& calls = vc->calls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front(), "createRenderList()");
    EXPECT_EQ(calls[1], "beginRenderListDraw(7)");
    EXPECT_EQ(calls.back(), "endRenderListDraw()");
    EXPECT_EQ(vc->callsStartingWith("draw"), std::vector<std::string>{"draw(3, 1, 0)"});
    vc->clear();
    EXPECT_TRUE(_node->createRenderList(vc)); // has one: the context is not touched
    EXPECT_EQ(vc->calls(), std::vector<std::string>{});
    _node->deleteRenderList(vc);
    EXPECT_EQ(vc->calls(), std::vector<std::string>{"deleteRenderList(7)"});
    // Skinned geometry is never recorded.
    addGeometry(3, 1);
    vc->clear();
    EXPECT_FALSE(_node->createRenderList(vc));
    EXPECT_EQ(vc->calls(), std::vector<std::string>{});
}

TEST_F(GeometryNodeTest, UsageFlagsAreSetOrMasked) {
    kvGeometryAttr1_5* a = addGeometry(3);
    a->_vertexArray->setUsageFlags(1);
    _node->updateUsageFlags(4, true);
    EXPECT_EQ(a->_vertexArray->_usageFlags, 5u);
    _node->updateUsageFlags(4, false);
    EXPECT_EQ(a->_vertexArray->_usageFlags, 4u);
}

TEST_F(GeometryNodeTest, SetAttrsReplacesTheListAndResetReachesEveryAttribute) {
    auto* list = Attrs::kvAttrList::_instantiate();
    _node->setAttrs(list);
    EXPECT_EQ(_node->_attributes, list);
    list->release(); // the node holds it
    EXPECT_EQ(_node->getAttrCount(), 0);
    _node->setAttrs(_node->_attributes); // assigning the same list keeps it alive
    EXPECT_EQ(_node->_attributes, list);
    addGeometry(4)->configurePrimitive(Gfx::KV_GFX_DRAW_TRIANGLES, 1, 0);
    _node->reset();
    EXPECT_EQ(_node->getTotalTriangles(), 1);
}

} // namespace
