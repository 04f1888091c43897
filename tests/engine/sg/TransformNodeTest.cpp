// Transform nodes and joints: schema and target names, the inherent flag,
// absorbing a matrix, animation sources, and skinning matrices down a chain.

#include "FieldTable.h"
#include "SgFixture.h"
#include "engine/core/object/kvMetaEnum.h"
#include "engine/sg/kvTransform.h"
#include "engine/sg/kvTransformSource.h"
#include "engine/sg/kvTraversal.h"
#include "engine/utils/kvValueObjects.h"

using namespace Zuz;
using namespace Zuz::Core;
using namespace Zuz::Sg;
using Zuz::Math::kvMatrix44f;
using Zuz::Math::kvVec3f;

namespace {

using TransformNodeTest = SgTest;

kvMatrix44f translation(float x, float y, float z) {
    kvMatrix44f m = kvMatrix44f::identityMatrix;
    m.setTranslation(kvVec3f(x, y, z));
    return m;
}

kvMatrix44f scale(float s) {
    kvMatrix44f m = kvMatrix44f::identityMatrix;
    m(0, 0) = m(1, 1) = m(2, 2) = s;
    return m;
}

kvMatrix44f product(std::initializer_list<kvMatrix44f> ms) {
    kvMatrix44f r = kvMatrix44f::identityMatrix;
    for (const kvMatrix44f& m : ms)
        r.multiply(kvMatrix44f(r), m);
    return r;
}

void expectMatrix(const kvMatrix44f& a, const kvMatrix44f& b) {
    for (int k = 0; k < 16; ++k)
        EXPECT_FLOAT_EQ(a[k], b[k]) << "element " << k;
}

TEST_F(TransformNodeTest, SchemaAndTargets) {
    expectOwnFields(kvTransform::getClassMeta(), kvGroup::getClassMeta(),
                    {{"_m", "kvMatrix44fMetaField", nullptr},
                     {"_target", "kvIntMetaField", "0"},
                     {"_mvm", "ref kvVisualAttribute", nullptr, false},
                     {"_transformInput", "ref kvTransformSource", nullptr}});
    expectOwnFields(kvJoint::getClassMeta(), kvTransform::getClassMeta(),
                    {{"_inverseOriginalTransform", "kvMatrix44fMetaField", nullptr},
                     {"_blendingMatrix", "ref kvMatrixObject", nullptr}});
    kvJoint* joint = make<kvJoint>();
    expectMatrix(joint->_m, kvMatrix44f::identityMatrix);
    expectMatrix(joint->_inverseOriginalTransform, kvMatrix44f{});
    joint->release();

    kvMetaEnum* targets = kvTransform::getTARGETMetaEnum();
    EXPECT_EQ(targets, kvTransform::getTARGETMetaEnum());
    ASSERT_EQ(targets->getEnumCount(), 18);
    int value = -1;
    ASSERT_EQ(targets->getEnumValue("TEXTURE_MATRIX", value), 0);
    EXPECT_EQ(value, 9);
    ASSERT_EQ(targets->getEnumValue("VERTEX_BLEND_MATRIX_7", value), 0);
    EXPECT_EQ(value, 8);
    ASSERT_EQ(targets->getEnumValue("TEXTURE_MATRIX_7", value), 0);
    EXPECT_EQ(value, 16);
}

TEST_F(TransformNodeTest, TransformFlagTravelsUp) {
    kvGroup* root = make<kvGroup>();
    kvGroup* mid = adopt(root, make<kvGroup>());
    kvTransform* t = make<kvTransform>();
    EXPECT_TRUE(t->_flags & kvNode::HAS_TRANSFORM);
    EXPECT_FALSE(mid->_flags & kvNode::HAS_TRANSFORM);
    adopt(mid, t);
    EXPECT_TRUE(mid->_flags & kvNode::HAS_TRANSFORM);
    EXPECT_TRUE(root->_flags & kvNode::HAS_TRANSFORM);
    root->release();
}

TEST_F(TransformNodeTest, TransformIsAbsorbedAndChildrenKeepTheirCoordinates) {
    kvTransform* t = make<kvTransform>();
    t->_m = scale(2);
    kvTransform* child = adopt(t, make<kvTransform>());
    child->_m = translation(1, 0, 0);
    t->transform(translation(0, 3, 0));
    expectMatrix(t->_m, product({scale(2), translation(0, 3, 0)})); // _m x m: scale first
    expectMatrix(child->_m, translation(1, 0, 0));
    t->reset(); // no source: unchanged
    expectMatrix(t->_m, product({scale(2), translation(0, 3, 0)}));
    EXPECT_TRUE(t->isTransformable());
    kvGroup* other = make<kvGroup>();
    other->appendChild(child);
    EXPECT_FALSE(child->isTransformable()); // two parents
    other->release();
    t->release();
}

TEST_F(TransformNodeTest, SourceProducesTheMatrixAndResetsIt) {
    kvTransform* t = make<kvTransform>();
    auto* source = kvTransformSequence1_5::_instantiate();
    source->setComponentChannels(kvTransformSequence::TRANSLATION);
    source->setKeyFrameCount(1);
    const kvVec3f at(4, 5, 6);
    source->setTranslation(0, &at);
    source->setTimeAsLong(0, 0);
    kvSmartPointerAssign(t->_transformInput, static_cast<kvTransformSource*>(source));
    source->release();
    t->update(1000);
    EXPECT_EQ(kvVec3f(t->_m[12], t->_m[13], t->_m[14]), at);
    EXPECT_TRUE(t->isTransformable()); // the sequence's answer
    t->reset();
    expectMatrix(t->_m, kvMatrix44f::identityMatrix);
    t->release();
}

TEST_F(TransformNodeTest, JointChainWritesSkinningMatrices) {
    kvJoint* a = make<kvJoint>();
    kvJoint* b = adopt(a, make<kvJoint>());
    kvNode* leaf = adopt(b, make<kvNode>());
    a->_m = translation(1, 0, 0);
    b->_m = scale(3);
    a->_inverseOriginalTransform = translation(-1, 0, 0);
    b->_inverseOriginalTransform = translation(0, -2, 0);
    for (kvJoint* j : {a, b}) {
        auto* m = Utils::kvMatrixObject::_instantiate();
        kvSmartPointerAssign(j->_blendingMatrix, m);
        m->release();
    }
    const kvMatrix44f parent = translation(0, 0, 7);
    a->traverseJoint(nullptr, parent, 0); // without a walk the leaf is not visited
    expectMatrix(a->_blendingMatrix->_m, product({translation(-1, 0, 0), translation(1, 0, 0), parent}));
    expectMatrix(b->_blendingMatrix->_m,
                 product({translation(0, -2, 0), scale(3), translation(1, 0, 0), parent}));
    EXPECT_EQ(b->getChild(0), leaf);
    // A joint without its matrix object (a damaged file) is passed over.
    kvSmartPointerAssign(b->_blendingMatrix, static_cast<Utils::kvMatrixObject*>(nullptr));
    a->traverseJoint(nullptr, parent, 0);
    a->release();
}

} // namespace
