// Morphing a geometry's vertex array before it is drawn.

#include "AttrTestSupport.h"
#include "engine/attrs/kvMorphAttrs.h"
#include "engine/core/object/kvSmartPointer.h"
#include "tests/engine/gfx/support/GfxFixture.h"

using namespace Zuz;
using namespace Zuz::Attrs;
using namespace Zuz::Core;
using namespace Zuz::Gfx;
using Zuz::Math::kvVec3f;

namespace {

class MorphTest : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        libKVAttrs_arkRegister();
        _vc = makeContext();
        _geometry = kvGeometryAttr1_5::_instantiate();
        ASSERT_GE(_geometry->configureVertexArray(kvVertexFormat(kvVertexFormat::kPosition), 2, 0, nullptr),
                  0);
        _geometry->configurePrimitive(KV_GFX_DRAW_POINTS, 2, 0);
        _data = kvVector3MorphData::_instantiate();
        _data->_base = kvVec3fAlignedList::_instantiate();
        {
            const kvVec3f v = kvVec3f(1, 1, 1);
            _data->_base->append(1, &v, unsigned(sizeof v));
        }
        {
            const kvVec3f v = kvVec3f(0, 0, 0);
            _data->_base->append(1, &v, unsigned(sizeof v));
        }
        auto* target = Math::kvVec3fList::_instantiate();
        {
            const kvVec3f v = kvVec3f(2, 0, 0);
            target->append(1, &v, unsigned(sizeof v));
        }
        {
            const kvVec3f v = kvVec3f(0, 4, 0);
            target->append(1, &v, unsigned(sizeof v));
        }
        _data->_targets->append(target);
        target->release();
        _data->_targetCount = 1;
        _data->_vertexCount = 2;
        _morphed = kvMorphedGeometryAttr::_instantiate();
        kvSmartPointerAssign(_morphed->_geometry, static_cast<kvGeometryAttr*>(_geometry));
        _morphed->_morphList->append(_data);
    }
    void TearDown() override {
        _morphed->release();
        _data->release();
        _geometry->release();
        GfxTest::TearDown();
    }
    kvVec3f position(unsigned v) {
        kvVec3f p;
        _geometry->_vertexArray->getPosition(v, p);
        return p;
    }
    kvRecordingVisualContext* _vc = nullptr;
    kvGeometryAttr1_5* _geometry = nullptr;
    kvVector3MorphData* _data = nullptr;
    kvMorphedGeometryAttr* _morphed = nullptr;
};

TEST_F(MorphTest, HalfWeightTargetIsAddedToTheBase) {
    _data->setActiveCount(1);
    _data->setActiveTargetIndex(0, 0);
    _data->setActiveTargetCoefficient(0, 0.5f);
    _morphed->apply(_vc);
    const kvVec3f p = position(0);
    EXPECT_FLOAT_EQ(p.x, 2);
    EXPECT_FLOAT_EQ(p.y, 1);
    EXPECT_FLOAT_EQ(p.z, 1);
    EXPECT_FLOAT_EQ(position(1).y, 2);
    EXPECT_FALSE(_data->_dirty);
    EXPECT_TRUE(_geometry->_vertexArray->_usageFlags & KV_GFX_USAGE_UPDATE_AFTER_DRAW);
    EXPECT_EQ(_vc->callsStartingWith("draw"), std::vector<std::string>{"draw(0, 2, 0)"});
}

TEST_F(MorphTest, TinyWeightChangesDoNotBlendAgain) {
    _data->setActiveCount(1);
    _data->setActiveTargetIndex(0, 0);
    _data->setActiveTargetCoefficient(0, 0.5f);
    _data->morph(_geometry->_vertexArray);
    _data->setActiveTargetCoefficient(0, 0.5f + 4e-7f);
    EXPECT_FALSE(_data->_dirty);
    _data->setActiveTargetCoefficient(0, 0.5f + 1e-6f);
    EXPECT_TRUE(_data->_dirty);
}

TEST_F(MorphTest, NoActiveSlotLeavesTheVerticesAlone) {
    _geometry->_vertexArray->setPosition(0, kvVec3f(9, 9, 9));
    _data->morph(_geometry->_vertexArray);
    EXPECT_FALSE(_data->_dirty);
    EXPECT_FLOAT_EQ(position(0).x, 9);
}

TEST_F(MorphTest, CountsBeyondTheListsBlendOnlyWhatExists) {
    _data->_vertexCount = 1000; // as a damaged file could say
    _data->setActiveCount(1);
    _data->setActiveTargetIndex(0, 0);
    _data->setActiveTargetCoefficient(0, 1.0f);
    _data->morph(_geometry->_vertexArray);
    EXPECT_FLOAT_EQ(position(0).x, 3);
    EXPECT_FLOAT_EQ(position(1).y, 4);
}

} // namespace
