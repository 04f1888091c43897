// Shader attributes away from the OpenGL context, and the private copy of a
// pixel shader's data.

#include <cstring>

#include "AttrTestSupport.h"
#include "engine/attrs/kvShaderAttrs.h"
#include "engine/core/object/kvSmartPointer.h"
#include "tests/engine/gfx/support/GfxFixture.h"

using namespace Zuz;
using namespace Zuz::Attrs;
using namespace Zuz::Core;
using namespace Zuz::Gfx;

namespace {

class ShaderAttrTest : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        libKVAttrs_arkRegister();
    }
};

TEST_F(ShaderAttrTest, ProgramsExistOnlyOnTheOpenGLContext) {
    kvRecordingVisualContext* vc = makeContext();
    kvSmartPointer<kvVertexShaderAttr> vertex;
    vertex.adopt(kvVertexShaderAttr::_instantiate());
    vertex->_textDefinition.set("!!ARBvp1.0\nEND\n");
    kvSmartPointer<kvPixelShaderAttr> pixel;
    pixel.adopt(kvPixelShaderAttr::_instantiate());
    pixel->_textDefinition.set("!!ARBfp1.0\nEND\n");
    kvSmartPointer<kvPixelShaderBindAttr> bind;
    bind.adopt(kvPixelShaderBindAttr::_instantiate());
    kvSmartPointerAssign(bind->_pixelShader, pixel.get());
    vertex->apply(vc);
    pixel->apply(vc);
    bind->apply(vc);
    EXPECT_EQ(vertex->_vertexShaderHandle, -1);
    EXPECT_EQ(pixel->_iHandle, -1);
    EXPECT_EQ(pixel->_visualContext, nullptr);
    EXPECT_TRUE(vc->calls().empty());
}

TEST_F(ShaderAttrTest, ShaderDataIsAPrivateCopy) {
    kvSmartPointer<kvPixelShaderAttr> pixel;
    pixel.adopt(kvPixelShaderAttr::_instantiate());
    char data[10] = "constants";
    pixel->setShaderData(data, 10);
    ASSERT_NE(pixel->_pData, nullptr);
    EXPECT_NE(pixel->_pData, static_cast<void*>(data));
    EXPECT_EQ(pixel->_iBytes, 10);
    data[0] = 'X';
    EXPECT_EQ(std::memcmp(pixel->_pData, "constants", 10), 0);

    pixel->setShaderData(nullptr, 10); // frees the copy
    EXPECT_EQ(pixel->_pData, nullptr);
    EXPECT_EQ(pixel->_iBytes, 0);
    pixel->setShaderData(data, 0);
    EXPECT_EQ(pixel->_pData, nullptr);
    pixel->setShaderData(data, 4);
    pixel->userResetFields(false);
    EXPECT_EQ(pixel->_pData, nullptr);
    EXPECT_EQ(pixel->_iBytes, 0);
}

TEST_F(ShaderAttrTest, DefaultsAndLists) {
    kvSmartPointer<kvVertexShaderAttr> vertex;
    vertex.adopt(kvVertexShaderAttr::_instantiate());
    EXPECT_STREQ(vertex->_entryPoint.get(), "main");
    EXPECT_EQ(vertex->_textDefinition.get(), nullptr);
    EXPECT_NE(vertex->_stateList, nullptr);
    EXPECT_NE(vertex->_inputList, nullptr);
    EXPECT_NE(vertex->_defineList, nullptr);
    EXPECT_NE(vertex->_trackedElements, nullptr);
    kvSmartPointer<kvPixelShaderAttr> pixel;
    pixel.adopt(kvPixelShaderAttr::_instantiate());
    EXPECT_STREQ(pixel->_entryPoint.get(), "main");
    EXPECT_NE(pixel->_samplerList, nullptr);
    EXPECT_EQ(pixel->_iHandle, -1);
}

} // namespace
