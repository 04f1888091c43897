// Shader constants published through one custom-state collection per class.

#include "AttrTestSupport.h"
#include "engine/attrs/kvConstantAttrs.h"
#include "tests/engine/gfx/support/GfxFixture.h"

using namespace Zuz;
using namespace Zuz::Attrs;
using namespace Zuz::Core;
using namespace Zuz::Gfx;

namespace {

class ConstantTest : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        libKVAttrs_arkRegister();
        _vc = makeContext();
    }
    kvRecordingVisualContext* _vc = nullptr;
};

TEST_F(ConstantTest, FloatIsReplicatedIntoItsUnitsState) {
    auto* a = kvFloatConstantAttr::_instantiate();
    auto* b = kvFloatConstantAttr::_instantiate();
    a->setUnitID(5);
    a->_value = 0.75f;
    a->apply(_vc);
    b->setUnitID(5);
    b->synchronizeDefault(_vc);
    EXPECT_FLOAT_EQ(b->_value, 0.75f);
    const int handle = kvFloatConstantAttr::Collection::_handle;
    EXPECT_NE(handle, -1);
    EXPECT_EQ(_vc->getCustomStateHandle("generic.floats"), handle); // one collection for the class
    ASSERT_NE(kvFloatConstantAttr::Collection::_states, nullptr);
    EXPECT_EQ(kvFloatConstantAttr::Collection::_states->getCount(), 128);
    const Math::kvVec4f v = kvFloatConstantAttr::Collection::state(5)->_value;
    EXPECT_FLOAT_EQ(v.w, 0.75f);
    EXPECT_EQ(kvVectorConstantAttr::Collection::_states, nullptr); // another class, another collection

    a->release();
    EXPECT_EQ(kvFloatConstantAttr::Collection::_handle, handle); // b still lives
    b->release();
    EXPECT_EQ(kvFloatConstantAttr::Collection::_handle, -1);
    EXPECT_EQ(_vc->getCustomStateHandle("generic.floats"), -1);
    EXPECT_EQ(kvFloatConstantAttr::Collection::_states, nullptr);
}

TEST_F(ConstantTest, UnitsOutOfRangeAreIgnored) {
    auto* m = kvMatrixConstantAttr::_instantiate();
    m->_unitID = 999; // as a damaged file could say
    m->apply(_vc);
    EXPECT_EQ(kvMatrixConstantAttr::Collection::_states->getCount(), 32);
    m->synchronizeDefault(_vc);
    m->release();
}

// The collection is class-wide and outlives any one context (defaults stay in
// the attribute pool): a context that goes must not be called afterwards, and
// the next context gets the collection registered with it.
TEST_F(ConstantTest, CollectionOutlivesItsContext) {
    auto* v = kvVectorConstantAttr::_instantiate();
    v->setUnitID(3);
    v->_value = Math::kvVec4f(1, 2, 3, 4);
    v->apply(_vc);
    ASSERT_NE(_vc->getCustomStateHandle("generic.vectors"), -1);

    _vc->release(); // the context goes while the attribute still refers to it
    _context = nullptr;

    kvRecordingVisualContext* next = makeContext();
    ASSERT_NE(next, nullptr);
    v->_value = Math::kvVec4f(5, 6, 7, 8);
    v->apply(next);
    const int handle = next->getCustomStateHandle("generic.vectors");
    ASSERT_NE(handle, -1);
    auto* state = static_cast<kvCustomVectorState*>(next->getStateObject(handle, 3));
    ASSERT_NE(state, nullptr);
    EXPECT_FLOAT_EQ(state->_value.w, 8.0f);

    next->release(); // gone again: the last instance's reset must leave it alone
    _context = nullptr;
    v->release();
    EXPECT_EQ(kvVectorConstantAttr::Collection::_handle, -1);
    EXPECT_EQ(kvVectorConstantAttr::Collection::_states, nullptr);
}

} // namespace
