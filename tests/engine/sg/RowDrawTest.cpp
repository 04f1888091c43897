// Nodes that choose what is drawn, drawn on the OpenGL back end (Mesa,
// offscreen): a segment replaced by another node, and a bone select placing
// its children with a published bone matrix.

#include <GL/gl.h>

#include <vector>

#include "engine/attrs/kvConstantAttrs.h"
#include "engine/attrs/kvGeometryAttr.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvVertexArray.h"
#include "engine/sg/kvAttrSet.h"
#include "engine/sg/kvCommonTraversal.h"
#include "engine/sg/kvSegment.h"
#include "engine/sg/kvSgLibrary.h"
#include "engine/sg/kvSkin.h"
#include "engine/sg/kvTransform.h"
#include "tests/engine/sg/SgDrawFixture.h"

using namespace Zuz;
using namespace Zuz::Attrs;
using namespace Zuz::Core;
using namespace Zuz::Gfx;
using namespace Zuz::Math;
using namespace Zuz::Sg;

namespace {

using sgdraw::kSize;

class RowDrawTest : public sgdraw::SgDrawTest<kvCommonTraversal> {
protected:
    void SetUp() override {
        AgleTest::SetUp();
        kvMatrix44f orthographic;
        orthographic.makeOrthographicProjection(-4, 4, -4, 4, 1, 20);
        openScene(kvVec4f(0, 0, 0, 1), orthographic);
    }
    // A 2 x 2 square facing +z centred on (x, y).
    kvGeometry* square(float x, float y) {
        auto* draw = make<kvGeometryAttr1_5>();
        draw->configureVertexArray(kvVertexFormat(kvVertexFormat::kPosition), 4, 0, _context);
        const kvVec3f corners[4] = {
            {x - 1, y - 1, 0}, {x + 1, y - 1, 0}, {x - 1, y + 1, 0}, {x + 1, y + 1, 0}};
        for (unsigned v = 0; v < 4; ++v)
            draw->_vertexArray->setPosition(v, corners[v]);
        draw->configurePrimitive(KV_GFX_DRAW_TRIANGLE_STRIP, 1, 0);
        draw->setPrimitiveLength(0, 4);
        auto* list = make<kvAttrList>();
        list->append(draw);
        auto* geometry = make<kvGeometry>();
        geometry->setAttrs(list);
        return geometry;
    }
    // Draws one frame and answers which of the probe points are covered.
    template <class F>
    std::vector<bool> covered(kvNode* root, const std::vector<kvVec3f>& points, F publish) {
        kvMatrix44f view;
        view.makeTranslation(kvVec3f(0, 0, -5));
        _context->beginDraw();
        clear();
        traversal->reset();
        traversal->setViewMatrix(&view);
        publish();
        traversal->apply(root);
        traversal->getOutput()->apply(_context);
        _context->endDraw();
        const sgdraw::Image image = grab();
        std::vector<bool> out;
        for (const kvVec3f& p : points) {
            // World x, y in [-4, 4] to pixels.
            const int px = int((p.x + 4) / 8 * kSize), py = int((p.y + 4) / 8 * kSize);
            out.push_back(image[(size_t(py) * kSize + size_t(px)) * 4] > 128);
        }
        return out;
    }
    std::vector<bool> covered(kvNode* root, const std::vector<kvVec3f>& points) {
        return covered(root, points, [] {});
    }
};

TEST_F(RowDrawTest, SegmentDrawsItsSubstituteInsteadOfItsChildren) {
    auto* segment = make<kvSegment>();
    segment->setName("arm");
    segment->appendChild(square(-2, 0)); // its own: left
    auto* substitute = make<kvGroup>();
    substitute->appendChild(square(2, 0)); // the substitute: right
    const std::vector<kvVec3f> probes = {{-2, 0, 0}, {2, 0, 0}};
    EXPECT_EQ(covered(segment, probes), (std::vector<bool>{true, false}));
    EXPECT_EQ(covered(segment, probes, [&] { traversal->pushSegmentOverride("arm", substitute); }),
              (std::vector<bool>{false, true}));
}

TEST_F(RowDrawTest, BoneSelectPlacesItsChildrenWithTheBoneMatrix) {
    auto* select = make<kvModelViewMatrixBoneSelect>();
    select->_matrixIndex = 1;
    select->appendChild(square(0, 0));
    kvMatrix44f palette[2];
    palette[0].makeTranslation(kvVec3f(0, 0, -5)); // the palette's base: the view
    palette[1].makeTranslation(kvVec3f(0, 2.5f, 0));
    const std::vector<kvVec3f> probes = {{0, 0, 0}, {0, 2.5f, 0}};
    EXPECT_EQ(covered(select, probes, [&] { traversal->_boneMatrixPaletteList->append(palette); }),
              (std::vector<bool>{false, true}));
    EXPECT_EQ(covered(select, probes), (std::vector<bool>{false, false})) << "nothing without a palette";
}

} // namespace
