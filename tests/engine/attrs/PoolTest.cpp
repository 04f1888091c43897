// The attribute pool and the default managers.

#include "AttrTestSupport.h"
#include "engine/attrs/kvAttrDefaultManager.h"
#include "engine/attrs/kvAttrPool.h"
#include "engine/attrs/kvLightAttr.h"
#include "engine/attrs/kvMatrixAttrs.h"
#include "engine/attrs/kvStateAttrs.h"
#include "engine/attrs/kvTextureAttr.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvSmartPointer.h"
#include "tests/engine/gfx/support/GfxFixture.h"

using namespace Zuz;
using namespace Zuz::Attrs;
using namespace Zuz::Core;
using namespace Zuz::Gfx;

namespace {

class AttrPoolTest : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        libKVAttrs_arkRegister();
        _pool = kvAttrPool::_instantiate();
    }
    void TearDown() override {
        _pool->release();
        GfxTest::TearDown();
    }
    kvAttrPool* _pool = nullptr;
};

TEST_F(AttrPoolTest, AlikeAttributesShareOneCopy) {
    kvSmartPointer<kvDepthStateAttr> a(kvDepthStateAttr::_instantiate());
    a->release();
    kvSmartPointer<kvDepthStateAttr> b(kvDepthStateAttr::_instantiate());
    b->release();
    kvSmartPointer<kvAttr> first = _pool->getSharedAttr(a.get());
    ASSERT_TRUE(first);
    EXPECT_NE(first.get(), a.get()); // the pool keeps its own copy
    EXPECT_EQ(_pool->getSharedAttr(b.get()).get(), first.get());
    // A changed caller's attribute leaves the shared one as it was.
    a->_enabled = false;
    EXPECT_TRUE(static_cast<kvDepthStateAttr*>(first.get())->_enabled);
    EXPECT_NE(_pool->getSharedAttr(a.get()).get(), first.get());
    EXPECT_EQ(_pool->_metaList->getCount(), 1);
    EXPECT_EQ(_pool->_attributeList->get(0)->getCount(), 2);
}

TEST_F(AttrPoolTest, DifferentClassesAreNeverMerged) {
    kvSmartPointer<kvDepthStateAttr> depth(kvDepthStateAttr::_instantiate());
    depth->release();
    kvSmartPointer<kvDepthWriteStateAttr> write(kvDepthWriteStateAttr::_instantiate());
    write->release();
    EXPECT_NE(_pool->getSharedAttr(depth.get()).get(), _pool->getSharedAttr(write.get()).get());
    ASSERT_EQ(_pool->_metaList->getCount(), 2);
    // Kept in the order of the classes' identity.
    EXPECT_LT(reinterpret_cast<uintptr_t>(_pool->_metaList->get(0)),
              reinterpret_cast<uintptr_t>(_pool->_metaList->get(1)));
}

TEST_F(AttrPoolTest, TexturesAndLightsAreNeverShared) {
    kvMetaObject* classes[] = {kvTextureBindAttr::getClassMetaSafe(), kvTextureAttr::getClassMetaSafe(),
                               kvLightAttr::getClassMetaSafe(), kvLightStateAttr::getClassMetaSafe()};
    EXPECT_EQ(_pool->_nonSharableMetaList->getCount(), 4);
    for (kvMetaObject* meta : classes) {
        kvSmartPointer<kvObject> made = meta->createInstanceRef();
        auto* attr = static_cast<kvAttr*>(made.get());
        EXPECT_EQ(_pool->getSharedAttr(attr).get(), attr) << meta->getName();
    }
    EXPECT_EQ(_pool->_metaList->getCount(), 0);
}

TEST_F(AttrPoolTest, NonSharableTypesAddedLaterAndReset) {
    _pool->addNonSharableType(kvFogAttr::getClassMetaSafe());
    _pool->addNonSharableType(kvFogAttr::getClassMetaSafe());
    EXPECT_EQ(_pool->_nonSharableMetaList->getCount(), 5);
    kvSmartPointer<kvFogAttr> fog(kvFogAttr::_instantiate());
    fog->release();
    EXPECT_EQ(_pool->getSharedAttr(fog.get()).get(), fog.get());

    _pool->reset();
    EXPECT_EQ(_pool->_nonSharableMetaList->getCount(), 0);
    kvSmartPointer<kvLightAttr> light(kvLightAttr::_instantiate());
    light->release();
    EXPECT_NE(_pool->getSharedAttr(light.get()).get(), light.get());
    EXPECT_FALSE(_pool->getSharedAttr(nullptr));
}

TEST_F(AttrPoolTest, GenericDefaultsAreTheRegisteredDefaults) {
    kvGenericAttrDefaultManager* manager = kvGenericAttrDefaultManager::_instantiate();
    kvSmartPointer<kvAttr> depth = manager->createDefaultAttr(kvDepthStateAttr::getClassMetaSafe(), 5);
    ASSERT_TRUE(depth);
    EXPECT_TRUE(static_cast<kvDepthStateAttr*>(depth.get())->_enabled);
    EXPECT_EQ(depth->_cachedUnitID, 0);
    kvSmartPointer<kvAttr> unit0 = manager->getSharedDefaultAttr(kvFogAttr::getClassMetaSafe(), 0);
    kvSmartPointer<kvAttr> unit5 = manager->getSharedDefaultAttr(kvFogAttr::getClassMetaSafe(), 5);
    EXPECT_EQ(unit0.get(), unit5.get());
    EXPECT_FALSE(manager->createDefaultAttr(nullptr, 0));
    EXPECT_FALSE(manager->createDefaultAttr(kvAttrPool::getClassMetaSafe(), 0));
    EXPECT_FALSE(manager->createDefaultAttr(kvAttr::getClassMetaSafe(), 0));
    manager->release();

    kvFileAttrDefaultManager* file = kvFileAttrDefaultManager::_instantiate();
    EXPECT_FALSE(file->getSharedDefaultAttr(kvFogAttr::getClassMetaSafe(), 0));
    file->release();
}

TEST_F(AttrPoolTest, ContextDefaultsAreReadAtTheRequest) {
    _context = makeContext();
    kvVisualContextAttrDefaultManager* manager = kvVisualContextAttrDefaultManager::_instantiate();
    EXPECT_FALSE(manager->createDefaultAttr(kvDepthStateAttr::getClassMetaSafe(), 0)); // no context yet
    kvSmartPointerAssign(manager->_visualContext, static_cast<kvVisualContext*>(_context));

    _context->setAnswer("getDepthTestFunction", KV_GFX_DEPTH_TEST_FUNCTION_GREATER);
    kvSmartPointer<kvAttr> first = manager->getSharedDefaultAttr(kvDepthFunctionAttr::getClassMetaSafe(), 0);
    kvSmartPointer<kvAttr> again = manager->getSharedDefaultAttr(kvDepthFunctionAttr::getClassMetaSafe(), 0);
    EXPECT_EQ(first.get(), again.get());
    _context->setAnswer("getDepthTestFunction", KV_GFX_DEPTH_TEST_FUNCTION_LESS);
    kvSmartPointer<kvAttr> later = manager->getSharedDefaultAttr(kvDepthFunctionAttr::getClassMetaSafe(), 0);
    EXPECT_NE(later.get(), first.get());
    EXPECT_EQ(static_cast<kvDepthFunctionAttr*>(first.get())->_func, KV_GFX_DEPTH_TEST_FUNCTION_GREATER);
    EXPECT_EQ(static_cast<kvDepthFunctionAttr*>(later.get())->_func, KV_GFX_DEPTH_TEST_FUNCTION_LESS);

    // The unit reaches setUnitID as a 16-bit value; lights are made afresh.
    kvSmartPointer<kvAttr> stage =
        manager->createDefaultAttr(kvTextureStateAttr::getClassMetaSafe(), 0x10003);
    ASSERT_TRUE(stage);
    EXPECT_EQ(stage->_cachedUnitID, 3);
    kvSmartPointer<kvAttr> light1 = manager->getSharedDefaultAttr(kvLightAttr::getClassMetaSafe(), 0);
    kvSmartPointer<kvAttr> light2 = manager->getSharedDefaultAttr(kvLightAttr::getClassMetaSafe(), 0);
    EXPECT_NE(light1.get(), light2.get());
    manager->release();
}

} // namespace
