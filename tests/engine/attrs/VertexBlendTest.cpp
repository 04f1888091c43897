// Vertex-blend matrices held by reference: the bone palette with and without
// a skeleton transform, its identity tolerance and growth, and the single
// referenced blend matrix.

#include "AttrTestSupport.h"
#include "engine/attrs/kvVertexBlendAttrs.h"
#include "engine/core/object/kvSmartPointer.h"
#include "tests/engine/gfx/support/GfxFixture.h"

using namespace Zuz;
using namespace Zuz::Attrs;
using namespace Zuz::Core;
using namespace Zuz::Gfx;
using Zuz::Math::kvMatrix44f;
using Zuz::Utils::kvMatrixObject;

namespace {

kvMatrix44f translation(float x, float y, float z) {
    kvMatrix44f m = kvMatrix44f::identityMatrix;
    m[12] = x, m[13] = y, m[14] = z;
    return m;
}
kvMatrix44f scale(float s) {
    kvMatrix44f m = kvMatrix44f::identityMatrix;
    m[0] = m[5] = m[10] = s;
    return m;
}
// Row vectors on the left: a point through a, then b.
kvMatrix44f product(const kvMatrix44f& a, const kvMatrix44f& b) {
    kvMatrix44f r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a[4 * i + k] * b[4 * k + j];
            r[4 * i + j] = sum;
        }
    return r;
}

class VertexBlendTest : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        libKVAttrs_arkRegister();
        _vc = makeContext();
        _list.adopt(kvVertexBlendMatrixListAttr::_instantiate());
    }
    void TearDown() override {
        _list = nullptr;
        GfxTest::TearDown();
    }
    void addBone(const kvMatrix44f& m) {
        kvMatrixObject* bone = kvMatrixObject::_instantiate();
        bone->_m = m;
        _list->_matrixList->append(bone);
        bone->release();
    }
    std::vector<kvMatrix44f> sent() const {
        return std::vector<kvMatrix44f>(_vc->_blendMatrices, _vc->_blendMatrices + _vc->_blendMatricesCount);
    }
    kvRecordingVisualContext* _vc = nullptr;
    kvSmartPointer<kvVertexBlendMatrixListAttr> _list;
};

bool same(const std::vector<kvMatrix44f>& a, const std::vector<kvMatrix44f>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        for (int k = 0; k < 16; ++k)
            if (std::fabs(a[i][k] - b[i][k]) > 1e-5f)
                return false;
    return true;
}

TEST_F(VertexBlendTest, IdentitySkeletonSendsTheBonesUnchanged) {
    const kvMatrix44f b0 = translation(1, 2, 3), b1 = scale(2);
    addBone(b0);
    addBone(b1);
    _list->_skeletonTransform = kvMatrix44f::identityMatrix; // as a file leaves it: not yet "set"
    _list->apply(_vc);
    EXPECT_TRUE(_list->_isSkeletonTransformSet);
    EXPECT_TRUE(_list->_isSkeletonTransformIdentity);
    EXPECT_EQ(_list->_currentMatrixCount, 2);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(_list->_matrixCache) % 16, 0u);
    EXPECT_TRUE(same(sent(), {b0, b1}));
}

TEST_F(VertexBlendTest, SkeletonTransformGoesInFrontOfEveryBone) {
    const kvMatrix44f b0 = translation(1, 0, 0), b1 = scale(3), t = scale(2);
    addBone(b0);
    addBone(b1);
    _list->setSkeletonTransform(t, scale(0.5f));
    EXPECT_FALSE(_list->_isSkeletonTransformIdentity);
    _list->apply(_vc);
    EXPECT_TRUE(same(sent(), {product(t, b0), product(t, b1)}));
    // The palette persists: a changed bone is sent from the same memory.
    void* palette = _list->_matrixCache;
    static_cast<kvMatrixObject*>(_list->_matrixList->get(0))->_m = translation(0, 5, 0);
    _list->apply(_vc);
    EXPECT_EQ(_list->_matrixCache, palette);
    EXPECT_TRUE(same(sent(), {product(t, translation(0, 5, 0)), product(t, b1)}));
}

TEST_F(VertexBlendTest, IdentityToleranceIsOneMillionthInclusive) {
    struct Case {
        float delta;
        bool identity;
    };
    for (const Case c : {Case{0.0f, true}, Case{0.5e-6f, true}, Case{1e-6f, true}, Case{3e-6f, false}}) {
        kvMatrix44f t = kvMatrix44f::identityMatrix;
        t[13] += c.delta;
        t[5] = 1.0f + c.delta;
        _list->setSkeletonTransform(t, t);
        EXPECT_EQ(_list->_isSkeletonTransformIdentity, c.identity) << c.delta;
    }
}

TEST_F(VertexBlendTest, LongerListGrowsThePalette) {
    addBone(translation(1, 0, 0));
    _list->setSkeletonTransform(kvMatrix44f::identityMatrix, kvMatrix44f::identityMatrix);
    _list->apply(_vc);
    addBone(translation(2, 0, 0));
    addBone(translation(3, 0, 0));
    _list->apply(_vc);
    EXPECT_EQ(_list->_currentMatrixCount, 3);
    EXPECT_TRUE(same(sent(), {translation(1, 0, 0), translation(2, 0, 0), translation(3, 0, 0)}));
}

TEST_F(VertexBlendTest, EmptyListSendsNoMatricesAndAllocatesNone) {
    _list->apply(_vc);
    EXPECT_EQ(_list->_matrixCache, nullptr);
    EXPECT_EQ(_vc->_blendMatricesCount, 0);
}

TEST_F(VertexBlendTest, ReferencedBlendMatrixLoadsItsStack) {
    kvSmartPointer<kvRefVertexBlendMatrixAttr> attr;
    attr.adopt(kvRefVertexBlendMatrixAttr::_instantiate());
    attr->setUnitID(2);
    EXPECT_EQ(attr->_blendMatID, 2);
    EXPECT_EQ(attr->_cachedUnitID, 2);
    attr->apply(_vc); // no matrix object: nothing
    EXPECT_TRUE(_vc->callsStartingWith("setMatrix").empty());
    kvSmartPointer<kvMatrixObject> m;
    m.adopt(kvMatrixObject::_instantiate());
    m->_m = translation(4, 5, 6);
    attr->setMatrixObject(m.get());
    attr->apply(_vc);
    kvMatrix44f loaded;
    _vc->getMatrix(KV_GFX_MATRIX_STACK(12), loaded);
    EXPECT_TRUE(same({loaded}, {translation(4, 5, 6)}));
    EXPECT_EQ(attr->getUnitCount(nullptr), 1);
}

} // namespace
