// The sorter: immediate writes, render packages and their orders, the
// transparency draw modes, compound packages and the state reduction between
// neighbouring packages. Outputs are compared attribute by attribute.

#include <string>
#include <vector>

#include "RenderFixture.h"
#include "engine/attrs/kvGeometryAttr.h"
#include "engine/attrs/kvStateAttrs.h"
#include "engine/attrs/kvTextureAttr.h"
#include "engine/sg/kvAttrSet.h"
#include "engine/sg/kvSorter.h"

using namespace Zuz;
using namespace Zuz::Attrs;
using namespace Zuz::Core;
using namespace Zuz::Math;
using namespace Zuz::Sg;

namespace {

class SorterTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        stacks = makeStacks();
        sorter.adopt(kvSorter::_instantiate());
        blendOn = makeAttr<kvBlendStateAttr>();
        blendOn->setState(true);
    }
    void TearDown() override {
        geometries.clear();
        attrs.clear();
        blendOn = nullptr;
        sorter = nullptr;
        stacks = nullptr;
        RenderTest::TearDown();
    }

    // A geometry node with one drawable attribute, which the output names.
    kvGeometry* geometry() {
        kvSmartPointer<kvGeometry> g;
        g.adopt(kvGeometry::_instantiate());
        kvSmartPointer<kvAttrList> list;
        list.adopt(kvAttrList::_instantiate());
        auto draw = makeAttr<kvGeometryAttr1_5>();
        list->append(draw.get());
        g->setAttrs(list.get());
        geometries.push_back(g);
        attrs.push_back(kvSmartPointer<kvAttr>(draw.get()));
        return g.get();
    }
    static kvAttr* drawOf(kvGeometry* g) { return g->getAttr(0); }
    kvAttr* defaultOf(kvMetaObject* type) { return stacks->getStack(type)->_default; }

    // The output with nested display lists opened in place.
    static void flatten(kvDisplayListAttr* list, std::vector<kvAttr*>& out) {
        for (int i = 0; i < list->_contents->getCount(); ++i) {
            kvAttr* a = list->_contents->get(i);
            if (a->isOfType(kvDisplayListAttr::getClassMeta()))
                flatten(static_cast<kvDisplayListAttr*>(a), out);
            else
                out.push_back(a);
        }
    }
    std::vector<kvAttr*> output() {
        std::vector<kvAttr*> out;
        flatten(sorter->getOutput(stacks.get()), out);
        return out;
    }
    static std::vector<kvAttr*> contentsOf(kvDisplayListAttr* list) {
        std::vector<kvAttr*> out;
        for (int i = 0; i < list->_contents->getCount(); ++i)
            out.push_back(list->_contents->get(i));
        return out;
    }

    kvSmartPointer<kvAttrStackManager> stacks;
    kvSmartPointer<kvSorter> sorter;
    kvSmartPointer<kvBlendStateAttr> blendOn;
    std::vector<kvSmartPointer<kvGeometry>> geometries;
    std::vector<kvSmartPointer<kvAttr>> attrs;
};

TEST_F(SorterTest, ModeZeroWritesEverythingInWalkOrder) {
    kvGeometry* a = geometry();
    kvGeometry* b = geometry();
    auto depth = makeAttr<kvDepthStateAttr>();
    depth->setState(true);
    sorter->addGeometry(a, stacks.get(), nullptr);
    stacks->pushAttr(depth.get());
    sorter->addGeometry(b, stacks.get(), nullptr);
    stacks->popAttr(depth.get());
    kvDisplayListAttr* out = sorter->getOutput(stacks.get());
    const std::vector<kvAttr*> top = contentsOf(out);
    ASSERT_GE(top.size(), 2u);
    EXPECT_EQ(top[0], sorter->_lightAttrs);
    EXPECT_EQ(top[1], sorter->_firstAttrs);
    EXPECT_EQ(output(), (std::vector<kvAttr*>{drawOf(a), depth.get(), drawOf(b),
                                              defaultOf(kvDepthStateAttr::getClassMeta()),
                                              defaultOf(kvClearAttr::getClassMeta())}));
    EXPECT_EQ(sorter->_opaquePackages->getCount(), 0);
}

TEST_F(SorterTest, TransparentGeometryIsDrawnAfterTheOpaqueWithoutDepthWrites) {
    sorter->setMode(kvSorter::SORT_TRANSPARENT_DISTANCE);
    sorter->setTransparencyDrawMode(kvSorter::TRANSPARENCY_DRAW_NO_DEPTH_WRITE);
    kvGeometry* first = geometry();
    kvGeometry* glass = geometry();
    kvGeometry* last = geometry();
    sorter->addGeometry(first, stacks.get(), nullptr);
    stacks->pushAttr(blendOn.get());
    sorter->addGeometry(glass, stacks.get(), nullptr);
    stacks->popAttr(blendOn.get());
    sorter->addGeometry(last, stacks.get(), nullptr);
    kvAttr* blendDefault = defaultOf(kvBlendStateAttr::getClassMeta());
    EXPECT_EQ(output(), (std::vector<kvAttr*>{drawOf(first), drawOf(last),
                                              // transparent group
                                              sorter->_depthWriteDisable, blendOn.get(), drawOf(glass),
                                              defaultOf(kvDepthWriteStateAttr::getClassMeta()),
                                              // restore
                                              blendDefault, defaultOf(kvClearAttr::getClassMeta())}));
    EXPECT_EQ(contentsOf(sorter->_transpAttrs).size(), 4u);
}

TEST_F(SorterTest, TransparentPackagesComeOutFarthestFirst) {
    sorter->setMode(kvSorter::SORT_TRANSPARENT_DISTANCE);
    stacks->pushAttr(blendOn.get());
    kvGeometry* nearOne = geometry();
    kvGeometry* farOne = geometry();
    kvVec3f at2(0, 0, 2), at3(0, 0, 3);
    sorter->addGeometry(nearOne, stacks.get(), &at2);
    sorter->addGeometry(farOne, stacks.get(), &at3);
    stacks->popAttr(blendOn.get());
    ASSERT_EQ(sorter->_transpPackages->getCount(), 2);
    EXPECT_FLOAT_EQ(sorter->_transpPackages->get(0)->_distance, 4);
    EXPECT_FLOAT_EQ(sorter->_transpPackages->get(1)->_distance, 9);
    EXPECT_EQ(sorter->_transpPackages->get(0)->_cachedStateAttrs,
              sorter->_transpPackages->get(1)->_cachedStateAttrs)
        << "the same state is one list";
    sorter->getOutput(stacks.get());
    EXPECT_EQ(contentsOf(sorter->_transpAttrs),
              (std::vector<kvAttr*>{blendOn.get(), drawOf(farOne), drawOf(nearOne)}))
        << "the second package costs no state";
}

TEST_F(SorterTest, ZSortUsesDepthOnly) {
    sorter->setMode(kvSorter::SORT_TRANSPARENT_DISTANCE);
    sorter->_useZSort = true;
    stacks->pushAttr(blendOn.get());
    kvVec3f p(3, 4, 2);
    EXPECT_FLOAT_EQ(sorter->addGeometry(geometry(), stacks.get(), &p)->_distance, 4);
    sorter->_useZSort = false;
    auto depth = makeAttr<kvDepthStateAttr>();
    stacks->pushAttr(depth.get());
    EXPECT_FLOAT_EQ(sorter->addGeometry(geometry(), stacks.get(), &p)->_distance, 29);
}

TEST_F(SorterTest, FrontAndBackDrawsEachTransparentGeometryTwice) {
    sorter->setMode(kvSorter::SORT_TRANSPARENT_DISTANCE);
    sorter->setTransparencyDrawMode(kvSorter::TRANSPARENCY_DRAW_SEPARATE_FRONT_AND_BACK_NO_DEPTH_WRITE);
    kvGeometry* glass = geometry();
    stacks->pushAttr(blendOn.get());
    sorter->addGeometry(glass, stacks.get(), nullptr);
    stacks->popAttr(blendOn.get());
    sorter->getOutput(stacks.get());
    EXPECT_EQ(contentsOf(sorter->_transpAttrs),
              (std::vector<kvAttr*>{sorter->_depthWriteDisable, blendOn.get(), sorter->_cullFaceFront,
                                    drawOf(glass), sorter->_cullFaceBack, drawOf(glass),
                                    defaultOf(kvCullFaceAttr::getClassMeta()),
                                    defaultOf(kvDepthWriteStateAttr::getClassMeta())}));
    EXPECT_EQ(sorter->_cullFaceFront->_mode, Gfx::KV_GFX_CULL_FACE_MODE_FRONT);
    EXPECT_TRUE(sorter->_cullFaceFront->_enabled);
}

TEST_F(SorterTest, CompoundPackages) {
    sorter->setMode(kvSorter::SORT_TRANSPARENT_DISTANCE);
    sorter->beginCompoundRenderPackage(true, false);
    sorter->endCompoundRenderPackage();
    EXPECT_EQ(sorter->_transpPackages->getCount() + sorter->_opaquePackages->getCount(), 0)
        << "empty: dropped";
    sorter->endCompoundRenderPackage(); // unbalanced: ignored
    EXPECT_EQ(sorter->_compoundPackageNestCount, 0);

    // Opened opaque, an inner transparent one does not change the group.
    sorter->beginCompoundRenderPackage(false, false);
    sorter->beginCompoundRenderPackage(true, false);
    kvGeometry* a = geometry();
    kvGeometry* b = geometry();
    sorter->addGeometry(a, stacks.get(), nullptr);
    auto depth = makeAttr<kvDepthStateAttr>();
    stacks->pushAttr(depth.get());
    sorter->addGeometry(b, stacks.get(), nullptr);
    stacks->popAttr(depth.get());
    sorter->endCompoundRenderPackage();
    EXPECT_EQ(sorter->_opaquePackages->getCount(), 0) << "still open";
    sorter->endCompoundRenderPackage();
    ASSERT_EQ(sorter->_opaquePackages->getCount(), 1);
    EXPECT_EQ(sorter->_transpPackages->getCount(), 0);
    kvRenderPackage* compound = sorter->_opaquePackages->get(0);
    EXPECT_EQ(compound->_theMass->getCount(), 2);
    sorter->getOutput(stacks.get());
    EXPECT_EQ(contentsOf(sorter->_opaqueAttrs), (std::vector<kvAttr*>{drawOf(a), depth.get(), drawOf(b)}));
}

TEST_F(SorterTest, TextureOrderPutsPackagesWithoutTextureFirst) {
    sorter->setMode(kvSorter::SORT_OPAQUE_TEXTURE);
    auto bindA = makeAttr<kvTextureBindAttr>();
    auto bindB = makeAttr<kvTextureBindAttr>();
    kvTextureBindAttr* low = uintptr_t(bindA.get()) < uintptr_t(bindB.get()) ? bindA.get() : bindB.get();
    kvTextureBindAttr* high = low == bindA.get() ? bindB.get() : bindA.get();
    kvGeometry* g1 = geometry();
    kvGeometry* g2 = geometry();
    kvGeometry* g3 = geometry();
    kvGeometry* g4 = geometry();
    auto add = [&](kvAttr* bind, kvGeometry* g) {
        if (bind)
            stacks->pushAttr(bind);
        sorter->addGeometry(g, stacks.get(), nullptr);
        if (bind)
            stacks->popAttr(bind);
    };
    for (int frame = 0; frame < 2; ++frame) { // the second frame starts from the kept order
        sorter->reset();
        stacks->reset();
        add(high, g1);
        add(low, g2);
        add(nullptr, g3);
        add(high, g4);
        std::vector<kvAttr*> out;
        flatten(sorter->_opaqueAttrs, out);
        sorter->getOutput(stacks.get());
        out.clear();
        flatten(sorter->_opaqueAttrs, out);
        std::vector<kvAttr*> draws;
        for (kvAttr* x : out)
            if (x->isOfType(kvGeometryAttr::getClassMeta()))
                draws.push_back(x);
        ASSERT_EQ(draws.size(), 4u);
        EXPECT_EQ(draws[0], drawOf(g3)) << frame;
        EXPECT_EQ(draws[1], drawOf(g2)) << frame;
        EXPECT_TRUE((draws[2] == drawOf(g1) && draws[3] == drawOf(g4)) ||
                    (draws[2] == drawOf(g4) && draws[3] == drawOf(g1)))
            << frame;
    }
}

TEST_F(SorterTest, ResetEmptiesTheFrame) {
    sorter->setMode(kvSorter::SORT_TRANSPARENT_DISTANCE);
    stacks->pushAttr(blendOn.get());
    sorter->addGeometry(geometry(), stacks.get(), nullptr);
    stacks->popAttr(blendOn.get());
    sorter->getOutput(stacks.get());
    sorter->reset();
    stacks->reset();
    EXPECT_FALSE(sorter->_outputCreated);
    EXPECT_EQ(sorter->_transpPackages->getCount(), 0);
    EXPECT_EQ(sorter->_renderPackagePool->getFreeIndex(), 0);
    EXPECT_EQ(contentsOf(sorter->_dlist), (std::vector<kvAttr*>{sorter->_lightAttrs, sorter->_firstAttrs}));
    EXPECT_EQ(output(), (std::vector<kvAttr*>{defaultOf(kvClearAttr::getClassMeta())}));
}

} // namespace
