// The attribute module's registration: dense class indices, proxies, hooks
// and enumerations.

#include <set>
#include <string>

#include "AttrTestSupport.h"
#include "engine/attrs/kvAttrDefaultManager.h"
#include "engine/attrs/kvGeometryAttr2.h"
#include "engine/attrs/kvMatrixAttrs.h"
#include "engine/attrs/kvParticleAttr.h"
#include "engine/attrs/kvShaderAttrs.h"
#include "engine/attrs/kvStateAttrs.h"
#include "engine/attrs/kvTextureAttr.h"
#include "engine/attrs/kvTextureCubeAttr.h"
#include "engine/attrs/kvTextureInfo.h"
#include "engine/attrs/kvVertexBlendAttrs.h"
#include "engine/core/object/kvMetaEnum.h"
#include "engine/core/object/kvMetaObject.h"
#include "tests/engine/gfx/support/GfxFixture.h"

using namespace Zuz;
using namespace Zuz::Attrs;
using namespace Zuz::Core;

namespace {

class AttrRegistrationTest : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        libKVAttrs_arkRegister();
    }

    // The concrete attribute classes of the registry with their index.
    static std::vector<std::pair<std::string, int>> attributeClasses() {
        std::vector<std::pair<std::string, int>> found;
        for (int i = 0; i < kvMetaObject::getTypeCount(); ++i) {
            kvMetaObject* meta = kvMetaObject::getType(i);
            if (meta && !meta->_abstractState && meta->isOfType(kvAttr::getClassMeta()))
                found.emplace_back(meta->getName(), meta->_id);
        }
        return found;
    }
};

TEST_F(AttrRegistrationTest, SecondRegistrationChangesNothing) {
    const int types = kvMetaObject::getTypeCount();
    const auto before = attributeClasses();
    libKVAttrs_arkRegister();
    EXPECT_EQ(kvMetaObject::getTypeCount(), types);
    EXPECT_EQ(attributeClasses(), before);
}

TEST_F(AttrRegistrationTest, ConcreteAttributeClassesHaveDenseIndices) {
    const auto classes = attributeClasses();
    ASSERT_GT(classes.size(), 60u);
    std::set<int> indices;
    for (const auto& [name, index] : classes)
        EXPECT_TRUE(indices.insert(index).second) << name << " shares index " << index;
    EXPECT_EQ(*indices.begin(), 0);
    EXPECT_EQ(*indices.rbegin(), int(classes.size()) - 1);
    EXPECT_EQ(kvAttr::_gNextAttrIndex, int(classes.size()));
    // Abstract and non-attribute classes take none.
    EXPECT_EQ(kvAttr::getClassMeta()->_id, -1);
    EXPECT_EQ(kvVisualAttribute::getClassMeta()->_id, -1);
    EXPECT_EQ(kvAttrDefaultManager::getClassMeta()->_id, -1);
}

TEST_F(AttrRegistrationTest, InstancesCarryTheirClassIndex) {
    auto* a = kvDepthStateAttr::_instantiate();
    auto* b = kvDepthStateAttr::_instantiate();
    auto* c = kvCullFaceAttr::_instantiate();
    EXPECT_EQ(a->_cachedAttrIndex, kvDepthStateAttr::getClassMeta()->_id);
    EXPECT_EQ(a->_cachedAttrIndex, b->_cachedAttrIndex);
    EXPECT_NE(a->_cachedAttrIndex, c->_cachedAttrIndex);
    EXPECT_EQ(a->_cachedUnitID, 0);
    a->release();
    b->release();
    c->release();
}

TEST_F(AttrRegistrationTest, AbstractClassesMakeNothing) {
    for (kvMetaObject* meta : {kvAttr::getClassMetaSafe(), kvVisualAttribute::getClassMetaSafe(),
                               kvAttrDefaultManager::getClassMetaSafe()}) {
        kvObject* made = meta->createInstance();
        EXPECT_EQ(made, nullptr) << meta->getName();
        if (made)
            made->release();
    }
}

TEST_F(AttrRegistrationTest, UnitFieldSetByNameMirrorsIntoCachedUnit) {
    auto* blend = kvBlendFunctionAttr::_instantiate();
    blend->setFieldByString("_blendStage", "3");
    EXPECT_EQ(blend->_cachedUnitID, 3);
    auto* matrix = kvTextureMatrixAttr::_instantiate();
    matrix->setFieldByString("_unitID", "5");
    EXPECT_EQ(matrix->_cachedUnitID, 5);
    matrix->setUnitID(2);
    EXPECT_EQ(matrix->_unitID, 2);
    EXPECT_EQ(matrix->_cachedUnitID, 2);
    blend->release();
    matrix->release();
}

TEST_F(AttrRegistrationTest, BlendConstantFollowsItsFloat) {
    auto* blend = kvBlendFunctionAttr::_instantiate();
    const struct {
        const char* text;
        int expected;
    } cases[] = {{"1.0", 255}, {"0.999", 254}, {"0.5", 127}, {"0", 0}};
    for (const auto& c : cases) {
        blend->setFieldByString("_blendConstantFloat", c.text);
        EXPECT_EQ(blend->_blendConstant, c.expected) << c.text;
    }
    blend->release();
}

TEST_F(AttrRegistrationTest, ColorPackedFollowsColor) {
    auto* color = kvColorAttr::_instantiate();
    EXPECT_EQ(color->_colorPacked, 0xFFFFFFFFu);
    color->setFieldByString("_color", "1 0 0 1");
    EXPECT_EQ(color->_colorPacked, Math::kvVec4f(1, 0, 0, 1).packColor(Math::KV_MATH_COLORSPACE_FORMAT_RGBA));
    color->release();
}

TEST_F(AttrRegistrationTest, EnumerationGettersAreStable) {
    using Getter = kvMetaEnum* (*)();
    const Getter getters[] = {&getKV_ATTRS_STATISTICMetaEnum,
                              &kvDisplayListAttr::getKV_DISPLAY_LIST_ATTR_COMPILE_MODEMetaEnum,
                              &kvDisplayListAttr::getKV_DISPLAY_LIST_ATTR_CMDMetaEnum,
                              &kvBlendFunctionAttr::getBLENDING_FUNCTION_COLOR_PSX2MetaEnum,
                              &kvCopyRenderDestinationAttr::getCopyTypeMetaEnum};
    for (Getter g : getters) {
        kvMetaEnum* first = g();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(g(), first);
    }
}

TEST_F(AttrRegistrationTest, NamedAndNamelessEnumerationFields) {
    auto* fn = kvDisplayListAttr::_instantiate();
    fn->setFieldByString("_compileState", "KV_DISPLAY_LIST_ATTR_COMPILE_ATTRIBUTE");
    EXPECT_EQ(fn->_compileState, KV_DISPLAY_LIST_ATTR_COMPILE_ATTRIBUTE);
    fn->release();
    auto* blend = kvBlendFunctionAttr::_instantiate();
    blend->setFieldByString("_eq", "2");
    EXPECT_EQ(blend->_eq, 2);
    blend->release();
}

TEST_F(AttrRegistrationTest, DefaultsOfTheFieldTables) {
    auto* fog = kvFogAttr::_instantiate();
    EXPECT_EQ(fog->_mode, Gfx::KV_GFX_FOG_MODE_EXP2);
    EXPECT_FLOAT_EQ(fog->_farVal, 1000.0f);
    auto* viewport = kvViewportAttr::_instantiate();
    EXPECT_EQ(viewport->_w, 639);
    EXPECT_EQ(viewport->_h, 447);
    auto* dither = kvDitherStateAttr::_instantiate();
    EXPECT_EQ(dither->_matrix, 0x4071263571603524ull);
    auto* matrix = kvModelViewMatrixAttr::_instantiate();
    EXPECT_EQ(matrix->_m, Math::kvMatrix44f::identityMatrix);
    for (kvObject* o : {static_cast<kvObject*>(fog), static_cast<kvObject*>(viewport),
                        static_cast<kvObject*>(dither), static_cast<kvObject*>(matrix)})
        o->release();
}

// The fields a class registers itself, after its parent's, in order.
std::vector<std::string> ownFields(kvMetaObject* meta) {
    std::vector<std::string> names;
    const int inherited = meta->_parent ? meta->_parent->getMetaFieldCount() : 0;
    for (int i = inherited; i < meta->getMetaFieldCount(); ++i)
        names.emplace_back(meta->getIndexedMetaField(i)->getFieldName());
    return names;
}

TEST_F(AttrRegistrationTest, FieldTablesInRegistrationOrder) {
    using Names = std::vector<std::string>;
    const struct {
        kvMetaObject* (*meta)();
        Names fields;
    } cases[] = {
        {&kvGeometryAttr2::getClassMetaSafe,
         {"_vertexArray", "_indexArray", "_stripLengths", "_primType", "_numPrims", "_offset", "_unitID",
          "_drawState"}},
        {&kvGeometrySetAttr::getClassMetaSafe,
         {"_vc", "_renderListHandle", "_geometryAttrList", "_renderListState", "_drawState"}},
        {&kvGeometryMaskAttr::getClassMetaSafe, {"_mask"}},
        {&kvRefVertexBlendMatrixAttr::getClassMetaSafe, {"_m", "_blendMatID"}},
        {&kvVertexBlendMatrixListAttr::getClassMetaSafe,
         {"_matrixList", "_skeletonTransform", "_skeletonInverseTransform", "_matrixCache",
          "_isSkeletonTransformIdentity", "_isSkeletonTransformSet", "_currentMatrixCount"}},
        {&kvVertexShaderAttr::getClassMetaSafe,
         {"_binaryDefinition", "_textDefinition", "_entryPoint", "_profile", "_dxDeclaration",
          "_vertexShaderHandle", "_usageFlags", "_trackedElements", "_stateList", "_inputList", "_defineList",
          "_visualContext"}},
        {&kvPixelShaderAttr::getClassMetaSafe,
         {"_iHandle", "_pData", "_iBytes", "_visualContext", "_textDefinition", "_entryPoint", "_profile",
          "_samplerList", "_stateList", "_defineList"}},
        {&kvVertexShaderBindAttr::getClassMetaSafe, {"_vertexShader"}},
        {&kvPixelShaderBindAttr::getClassMetaSafe, {"_pixelShader"}},
        {&kvParticleAttr::getClassMetaSafe,
         {"_bUseCurrentTime", "_particleArray", "_particleNum", "_particleOffset", "_startTime", "_time",
          "_offset"}},
        {&kvTextureCubeAttr::getClassMetaSafe, {"_cubeImage", "_applyType", "_unused"}},
        {&kvTextureInfo::getClassMetaSafe, {"_textureList"}},
    };
    for (const auto& c : cases) {
        kvMetaObject* meta = c.meta();
        ASSERT_NE(meta, nullptr);
        EXPECT_EQ(ownFields(meta), c.fields) << meta->getName();
    }
    EXPECT_EQ(kvTextureCubeAttr::getClassMeta()->_parent, kvTextureAttr::getClassMeta());
    EXPECT_EQ(kvTextureInfo::getClassMeta()->_parent, kvInfo::getClassMeta());
    EXPECT_EQ(
        kvParticleAttrList::getClassMetaSafe()->createInstanceRef()->isOfType(kvObjectList::getClassMeta()),
        true);
    EXPECT_NE(kvBlendMatrixPaletteAttrList::getClassMetaSafe(), nullptr);
}

TEST_F(AttrRegistrationTest, NewEnumerationsAndUnitHooks) {
    auto* set = kvGeometrySetAttr::_instantiate();
    EXPECT_EQ(set->_renderListHandle, -1);
    set->setFieldByString("_renderListState", "USE_RENDER_LIST_DELETE_ORIGINAL");
    EXPECT_EQ(set->_renderListState, kvGeometrySetAttr::USE_RENDER_LIST_DELETE_ORIGINAL);
    set->release();
    auto* cube = kvTextureCubeAttr::_instantiate();
    cube->setFieldByString("_applyType", "SPHERE_MAP");
    EXPECT_EQ(cube->_applyType, kvTextureCubeAttr::SPHERE_MAP);
    cube->release();
    EXPECT_EQ(kvTextureCubeAttr::getCubeFaceIDMetaEnum(), kvTextureCubeAttr::getCubeFaceIDMetaEnum());
    EXPECT_EQ(kvGeometrySetAttr::getATTR_FLAGSMetaEnum(), kvGeometrySetAttr::getATTR_FLAGSMetaEnum());

    auto* stream = kvGeometryAttr2::_instantiate();
    stream->setFieldByString("_unitID", "7");
    EXPECT_EQ(stream->_cachedUnitID, 7);
    stream->release();
    auto* bone = kvRefVertexBlendMatrixAttr::_instantiate();
    bone->setFieldByString("_blendMatID", "65535"); // low 16 bits, signed
    EXPECT_EQ(bone->_cachedUnitID, -1);
    bone->release();
    auto* particle = kvParticleAttr::_instantiate();
    EXPECT_EQ(particle->_startTime, -1);
    particle->release();
    auto* mask = kvGeometryMaskAttr::_instantiate();
    EXPECT_EQ(mask->_mask, 0xFFFFFFFFu);
    mask->release();
}

} // namespace
