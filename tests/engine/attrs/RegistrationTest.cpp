// The attribute module's registration: dense class indices, proxies, hooks
// and enumerations.

#include <set>
#include <string>

#include "AttrTestSupport.h"
#include "engine/attrs/kvAttrDefaultManager.h"
#include "engine/attrs/kvMatrixAttrs.h"
#include "engine/attrs/kvStateAttrs.h"
#include "engine/attrs/kvTextureAttr.h"
#include "engine/core/kvMetaEnum.h"
#include "engine/core/kvMetaObject.h"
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

} // namespace
