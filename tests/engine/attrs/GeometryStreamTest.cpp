// Stream geometry, geometry sets and the vertex mask against a recording
// context: what is bound and drawn, render lists made once or refused, and
// the defaults a context-based manager gives.

#include "AttrTestSupport.h"
#include "engine/attrs/kvAttrDefaultManager.h"
#include "engine/attrs/kvGeometryAttr2.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvCapabilityManager.h"
#include "tests/engine/gfx/support/GfxFixture.h"

using namespace Zuz;
using namespace Zuz::Attrs;
using namespace Zuz::Core;
using namespace Zuz::Gfx;
using Strings = std::vector<std::string>;

namespace {

class GeometryStreamTest : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        libKVAttrs_arkRegister();
        _vc = makeContext();
    }
    // A plain geometry of n points with its own vertex array.
    kvSmartPointer<kvGeometryAttr1_5> points(unsigned n) {
        kvSmartPointer<kvGeometryAttr1_5> g;
        g.adopt(kvGeometryAttr1_5::_instantiate());
        EXPECT_GE(g->configureVertexArray(kvVertexFormat(kvVertexFormat::kPosition), n, 0, nullptr), 0);
        g->configurePrimitive(KV_GFX_DRAW_POINTS, n, 0);
        return g;
    }
    kvSmartPointer<kvGeometrySetAttr> setOf(std::initializer_list<kvAttr*> entries, int state) {
        kvSmartPointer<kvGeometrySetAttr> set;
        set.adopt(kvGeometrySetAttr::_instantiate());
        set->_geometryAttrList = kvGeometryAttrList::_instantiate();
        for (kvAttr* a : entries)
            set->_geometryAttrList->kvObjectList::append(a);
        set->_renderListState = state;
        return set;
    }
    kvRecordingVisualContext* _vc = nullptr;
};

TEST_F(GeometryStreamTest, StreamGeometryBindsItsStreamAndDrawsOnlyWhenAsked) {
    kvSmartPointer<kvVertexArray2> array;
    array.adopt(kvVertexArray2::_instantiate());
    kvSmartPointer<kvGeometryAttr2> g;
    g.adopt(kvGeometryAttr2::_instantiate());
    EXPECT_TRUE(g->_drawState);
    g->setVertexArray(array);
    g->setUnitID(3);
    EXPECT_EQ(g->_cachedUnitID, 3);
    g->configurePrimitive(KV_GFX_DRAW_TRIANGLE_STRIP, 2, 4);
    ASSERT_NE(g->getPrimLengthArray(), nullptr);
    g->getPrimLengthArray()->setPrimLength(0, 5);
    g->getPrimLengthArray()->setPrimLength(1, 4);
    EXPECT_EQ(g->getNumVerts(), 9u);

    g->_drawState = false;
    g->apply(_vc);
    EXPECT_EQ(_vc->getVertexArray(3u), array.get());
    EXPECT_TRUE(_vc->callsStartingWith("draw").empty());

    g->_drawState = true;
    _vc->clear();
    g->apply(_vc);
    EXPECT_EQ(_vc->callsStartingWith("draw"), Strings{"drawMultiple(1, 2, 4, 0)"});
    EXPECT_EQ(_vc->callsStartingWith("setPrimLengthArray"),
              (Strings{"setPrimLengthArray(ptr)", "setPrimLengthArray(null)"}));

    // A unit above 32767 arrives sign-extended, as the stacks file it.
    g->setUnitID(-2);
    EXPECT_EQ(g->_unitID, 0xFFFFFFFEu);
    EXPECT_EQ(g->_cachedUnitID, -2);
}

TEST_F(GeometryStreamTest, StreamUnitsFollowTheContextsStreamCount) {
    kvSmartPointer<kvVisualContextCapabilityManager> caps;
    caps.adopt(kvVisualContextCapabilityManager::_instantiate());
    caps->setVisualContext(_vc);
    _vc->setAnswer("getCapability", 6);
    kvSmartPointer<kvGeometryAttr2> g;
    g.adopt(kvGeometryAttr2::_instantiate());
    EXPECT_EQ(g->getUnitCount(caps.get()), 6);
    EXPECT_EQ(_vc->callsStartingWith("getCapability"),
              Strings{"getCapability(" + std::to_string(int(KV_GFX_CAPABILITY_MAX_VERTEX_STREAM)) + ")"});
}

TEST_F(GeometryStreamTest, IndexedStreamGeometryCountsStreamZero) {
    kvSmartPointer<kvGeometryAttr2> g;
    g.adopt(kvGeometryAttr2::_instantiate());
    kvSmartPointerAssign(g->_indexArray, kvIndexArray::_instantiate());
    g->_indexArray->release();
    g->_offset = 2;
    EXPECT_EQ(g->getNumVerts(), 0u); // no vertex array: nothing below the offset
}

TEST_F(GeometryStreamTest, MaskPassesItsFilterAndReadsTheContexts) {
    kvSmartPointer<kvGeometryMaskAttr> mask;
    mask.adopt(kvGeometryMaskAttr::_instantiate());
    mask->apply(_vc);
    mask->_mask = 0x5;
    mask->apply(_vc);
    EXPECT_EQ(_vc->callsStartingWith("setVertexMask"),
              (Strings{"setVertexMask(4294967295)", "setVertexMask(5)"}));
    mask->synchronizeDefault(_vc); // the recording context keeps every component
    EXPECT_EQ(mask->_mask, 0xFFFFFFFFu);
}

TEST_F(GeometryStreamTest, RefusedRenderListFallsBackToImmediateDrawing) {
    auto a = points(3), b = points(4);
    auto set = setOf({a.get(), b.get()}, kvGeometrySetAttr::USE_RENDER_LIST);
    _vc->setAnswer("createRenderList", -1);
    set->apply(_vc);
    EXPECT_EQ(_vc->callsStartingWith("draw"), (Strings{"draw(0, 3, 0)", "draw(0, 4, 0)"}));
    EXPECT_EQ(set->_renderListState, kvGeometrySetAttr::IMMEDIATE);
    EXPECT_EQ(set->_renderListHandle, -1);
}

TEST_F(GeometryStreamTest, RenderListIsRecordedOnceAndReplayed) {
    auto a = points(3), b = points(4);
    auto set = setOf({a.get(), b.get()}, kvGeometrySetAttr::USE_RENDER_LIST);
    _vc->setAnswer("createRenderList", 7);
    _vc->setAnswer("endRenderListDraw", 1);
    _vc->setAnswer("executeRenderList", 1);
    set->setup(_vc); // records, draws nothing on screen
    EXPECT_EQ(_vc->callsStartingWith("beginRenderListDraw"), Strings{"beginRenderListDraw(7)"});
    EXPECT_EQ(_vc->callsStartingWith("draw").size(), 2u); // the recording
    EXPECT_EQ(set->_renderListHandle, 7);
    EXPECT_EQ(set->_vc, _vc);
    _vc->clear();
    set->apply(_vc);
    set->apply(_vc);
    EXPECT_EQ(_vc->callsStartingWith("executeRenderList"),
              (Strings{"executeRenderList(7)", "executeRenderList(7)"}));
    EXPECT_TRUE(_vc->callsStartingWith("draw").empty());
    EXPECT_TRUE(_vc->callsStartingWith("createRenderList").empty());

    _vc->clear();
    set->reset();
    EXPECT_EQ(_vc->callsStartingWith("deleteRenderList"), Strings{"deleteRenderList(7)"});
    EXPECT_EQ(set->_renderListHandle, -1);
    EXPECT_EQ(set->_vc, nullptr);
}

TEST_F(GeometryStreamTest, DeleteOriginalReleasesTheVertexDataAfterRecording) {
    auto a = points(3);
    auto set = setOf({a.get()}, kvGeometrySetAttr::USE_RENDER_LIST_DELETE_ORIGINAL);
    _vc->setAnswer("createRenderList", 2);
    _vc->setAnswer("endRenderListDraw", 1);
    _vc->setAnswer("executeRenderList", 1);
    ASSERT_EQ(a->_vertexArray->_numVerts, 3u);
    set->apply(_vc);
    EXPECT_EQ(set->_renderListHandle, 2);
    EXPECT_EQ(a->_vertexArray->_numVerts, 0u);
}

TEST_F(GeometryStreamTest, SetWithoutListRecordsAnEmptyList) {
    kvSmartPointer<kvGeometrySetAttr> set;
    set.adopt(kvGeometrySetAttr::_instantiate());
    set->_renderListState = kvGeometrySetAttr::USE_RENDER_LIST_DELETE_ORIGINAL;
    _vc->setAnswer("createRenderList", 1);
    _vc->setAnswer("endRenderListDraw", 1);
    EXPECT_TRUE(set->buildRenderList(_vc));
    set->apply(_vc);
    EXPECT_TRUE(_vc->callsStartingWith("draw").empty());
}

TEST_F(GeometryStreamTest, NonGeometryEntryFailsTheRecordingAndIsAppliedLikeAnyAttribute) {
    auto a = points(3);
    kvSmartPointer<kvGeometryMaskAttr> intruder;
    intruder.adopt(kvGeometryMaskAttr::_instantiate());
    auto set = setOf({a.get(), intruder.get()}, kvGeometrySetAttr::USE_RENDER_LIST);
    _vc->setAnswer("createRenderList", 5);
    _vc->setAnswer("endRenderListDraw", 1);
    set->apply(_vc);
    EXPECT_EQ(_vc->callsStartingWith("deleteRenderList"), Strings{"deleteRenderList(5)"});
    EXPECT_EQ(set->_renderListState, kvGeometrySetAttr::IMMEDIATE);
    EXPECT_EQ(set->_renderListHandle, -1);
    // The recording drew a once; the immediate fallback draws it again and
    // applies the mask.
    EXPECT_EQ(_vc->callsStartingWith("draw"), (Strings{"draw(0, 3, 0)", "draw(0, 3, 0)"}));
    EXPECT_EQ(_vc->callsStartingWith("setVertexMask").size(), 1u);
}

TEST_F(GeometryStreamTest, FailedEndOfRecordingDeletesTheList) {
    auto a = points(3);
    auto set = setOf({a.get()}, kvGeometrySetAttr::USE_RENDER_LIST);
    _vc->setAnswer("createRenderList", 4);
    _vc->setAnswer("endRenderListDraw", 0);
    EXPECT_FALSE(set->buildRenderList(_vc));
    EXPECT_EQ(_vc->callsStartingWith("deleteRenderList"), Strings{"deleteRenderList(4)"});
    EXPECT_EQ(set->_renderListState, kvGeometrySetAttr::IMMEDIATE);
}

TEST_F(GeometryStreamTest, ResetWithoutListResetsTheGeometries) {
    auto a = points(3);
    a->configurePrimitive(KV_GFX_DRAW_TRIANGLES, 1, 0);
    kvSmartPointerAssign(a->_primLengths, kvUnsignedIntList::_instantiate());
    a->_primLengths->release();
    auto set = setOf({a.get()}, kvGeometrySetAttr::IMMEDIATE);
    set->reset();
    EXPECT_EQ(a->_primLengths, nullptr); // the geometry's own reset ran
    EXPECT_EQ(set->_renderListHandle, -1);
    EXPECT_TRUE(_vc->callsStartingWith("deleteRenderList").empty());
}

TEST_F(GeometryStreamTest, ContextDefaultOfAGeometrySetDrawsNothing) {
    kvSmartPointer<kvVisualContextAttrDefaultManager> manager;
    manager.adopt(kvVisualContextAttrDefaultManager::_instantiate());
    kvSmartPointerAssign(manager->_visualContext, static_cast<kvVisualContext*>(_vc));
    kvSmartPointer<kvAttr> def = manager->createDefaultAttr(kvGeometrySetAttr::getClassMetaSafe(), 0);
    ASSERT_TRUE(def);
    EXPECT_FALSE(static_cast<kvGeometrySetAttr*>(def.get())->_drawState);
    _vc->clear();
    def->apply(_vc);
    EXPECT_TRUE(_vc->callsStartingWith("draw").empty());
}

TEST_F(GeometryStreamTest, GeometrySetIsNeverCompiledIntoADisplayList) {
    kvSmartPointer<kvGeometrySetAttr> set;
    set.adopt(kvGeometrySetAttr::_instantiate());
    EXPECT_FALSE(set->compile(nullptr));
}

} // namespace
