// Every state attribute on the OpenGL back end (Mesa, offscreen): applying it
// directly and replaying its compiled display list leave the same GL state.

#include <GL/gl.h>

#include <functional>
#include <string>
#include <vector>

#include "AttrTestSupport.h"
#include "engine/attrs/kvMatrixAttrs.h"
#include "engine/attrs/kvStateAttrs.h"
#include "engine/attrs/kvTextureAttr.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvImage.h"
#include "tests/engine/agle/AgleFixture.h"

using namespace Zuz;
using namespace Zuz::Attrs;
using namespace Zuz::Core;
using namespace Zuz::Gfx;

namespace {

// The fixed-function state the attributes reach, read back from GL.
std::vector<double> glState(const kvVisualContext* vc) {
    std::vector<double> s;
    // What the context records of its state, beside what GL holds.
    int x = 0, y = 0, w = 0, h = 0;
    vc->getScissor(x, y, w, h);
    s.insert(s.end(), {double(x), double(y), double(w), double(h)});
    for (int stage = 0; stage < 2; ++stage)
        s.push_back(vc->getTextureStageState(stage));
    s.push_back(vc->_ditherState);
    s.push_back(vc->getMaterialSpecularState());
    s.push_back(vc->getMaterialColorMode());
    s.push_back(vc->getAlphaFunc());
    s.push_back(vc->getCullFaceMode());
    auto bools = [&](std::initializer_list<GLenum> caps) {
        for (GLenum c : caps)
            s.push_back(glIsEnabled(c));
    };
    auto ints = [&](GLenum name, int n) {
        GLint v[16] = {};
        glGetIntegerv(name, v);
        s.insert(s.end(), v, v + n);
    };
    auto floats = [&](GLenum name, int n) {
        GLfloat v[16] = {};
        glGetFloatv(name, v);
        s.insert(s.end(), v, v + n);
    };
    bools({GL_ALPHA_TEST, GL_BLEND, GL_CULL_FACE, GL_DEPTH_TEST, GL_DITHER, GL_FOG, GL_LIGHTING,
           GL_STENCIL_TEST, GL_COLOR_MATERIAL, GL_NORMALIZE, GL_TEXTURE_2D});
    GLboolean depthMask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    s.push_back(depthMask);
    ints(GL_ALPHA_TEST_FUNC, 1);
    floats(GL_ALPHA_TEST_REF, 1);
    ints(GL_BLEND_SRC, 1);
    ints(GL_BLEND_DST, 1);
    ints(GL_CULL_FACE_MODE, 1);
    ints(GL_DEPTH_FUNC, 1);
    ints(GL_FOG_MODE, 1);
    floats(GL_FOG_DENSITY, 1);
    floats(GL_FOG_START, 1);
    floats(GL_FOG_END, 1);
    floats(GL_FOG_COLOR, 4);
    floats(GL_CURRENT_COLOR, 4);
    ints(GL_SHADE_MODEL, 1);
    ints(GL_POLYGON_MODE, 2);
    ints(GL_STENCIL_FUNC, 1);
    ints(GL_STENCIL_REF, 1);
    ints(GL_STENCIL_VALUE_MASK, 1);
    ints(GL_STENCIL_WRITEMASK, 1);
    ints(GL_STENCIL_FAIL, 1);
    ints(GL_STENCIL_PASS_DEPTH_FAIL, 1);
    ints(GL_STENCIL_PASS_DEPTH_PASS, 1);
    ints(GL_SCISSOR_BOX, 4);
    ints(GL_VIEWPORT, 4);
    floats(GL_DEPTH_RANGE, 2);
    floats(GL_LIGHT_MODEL_AMBIENT, 4);
    ints(GL_LIGHT_MODEL_COLOR_CONTROL, 1);
    ints(GL_COLOR_MATERIAL_PARAMETER, 1);
    floats(GL_MODELVIEW_MATRIX, 16);
    floats(GL_PROJECTION_MATRIX, 16);
    floats(GL_TEXTURE_MATRIX, 16);
    for (GLenum m : {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR, GL_EMISSION}) {
        GLfloat v[4] = {};
        glGetMaterialfv(GL_FRONT, m, v);
        s.insert(s.end(), v, v + 4);
    }
    GLfloat shininess = 0;
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    s.push_back(shininess);
    return s;
}

struct StateCase {
    const char* name;
    kvMetaObject* (*meta)();
    std::function<void(kvAttr*)> configure;
    // Context state the attribute's effect depends on, set before the case.
    std::function<void(kvVisualContext*)> prepare = nullptr;
};

template <class A> StateCase make(const char* name, std::function<void(A*)> configure) {
    return {name, &A::getClassMetaSafe, [configure](kvAttr* a) { configure(static_cast<A*>(a)); }};
}

const std::vector<StateCase>& stateCases() {
    static const std::vector<StateCase> cases = {
        make<kvAlphaStateAttr>("alpha state", [](auto* a) { a->_enabled = true; }),
        make<kvAlphaFunctionAttr>(
            "alpha function", [](auto* a) { a->_func = KV_GFX_ALPHA_FUNCTION_LESS, a->_refValue = 0.5f; }),
        make<kvBlendStateAttr>("blend state", [](auto* a) { a->_enabled = true; }),
        make<kvBlendFunctionAttr>("blend function",
                                  [](auto* a) {
                                      a->_src = KV_GFX_BLENDING_FUNCTION_ONE,
                                      a->_dst = KV_GFX_BLENDING_FUNCTION_DESTINATION_COLOR;
                                  }),
        make<kvCullFaceAttr>("cull face",
                             [](auto* a) { a->_enabled = true, a->_mode = KV_GFX_CULL_FACE_MODE_FRONT; }),
        make<kvDepthFunctionAttr>("depth function",
                                  [](auto* a) { a->_func = KV_GFX_DEPTH_TEST_FUNCTION_ALWAYS; }),
        make<kvDepthStateAttr>("depth state", [](auto* a) { a->_enabled = false; }),
        make<kvDepthWriteStateAttr>("depth write", [](auto* a) { a->_enabled = false; }),
        make<kvDitherStateAttr>("dither", [](auto* a) { a->_enabled = true; }),
        make<kvFogStateAttr>("fog state", [](auto* a) { a->_enabled = true; }),
        make<kvFogAttr>("fog",
                        [](auto* a) {
                            a->_mode = KV_GFX_FOG_MODE_LINEAR, a->_nearVal = 2, a->_farVal = 50,
                            a->_density = 0.25f;
                            a->_color = Math::kvVec4f(0.25f, 0.5f, 0.75f, 1);
                        }),
        make<kvLightingStateAttr>("lighting", [](auto* a) { a->_enabled = true; }),
        make<kvColorAttr>("color", [](auto* a) { a->set(Math::kvVec4f(0.2f, 0.4f, 0.6f, 0.8f)); }),
        make<kvMaterialAttr>("material",
                             [](auto* a) {
                                 a->setAmbient(Math::kvVec4f(0.1f, 0.2f, 0.3f, 1));
                                 a->setDiffuse(Math::kvVec4f(0.4f, 0.5f, 0.6f, 1));
                                 a->setSpecular(Math::kvVec4f(0.7f, 0.8f, 0.9f, 1));
                                 a->setEmissive(Math::kvVec4f(0.05f, 0.1f, 0.15f, 1));
                                 a->setShininess(12);
                             }),
        make<kvMaterialModeAttr>("material mode",
                                 [](auto* a) { a->_mode = KV_GFX_MATERIAL_COMPONENT_DIFFUSE; }),
        make<kvMaterialSpecularStateAttr>("material specular", [](auto* a) { a->_state = true; }),
        make<kvSceneAmbientColorAttr>("scene ambient",
                                      [](auto* a) { a->_color = Math::kvVec4f(0.3f, 0.2f, 0.1f, 1); }),
        make<kvShadeModelAttr>("shade model", [](auto* a) { a->_mode = KV_GFX_SHADING_MODE_FACET; }),
        make<kvPolygonModeAttr>("polygon mode", [](auto* a) { a->_mode = KV_GFX_RENDER_MODE_LINES; }),
        make<kvStencilStateAttr>("stencil state", [](auto* a) { a->_enabled = true; }),
        make<kvStencilFunctionAttr>("stencil function",
                                    [](auto* a) {
                                        a->_refVal = 3, a->_func = KV_GFX_STENCIL_FUNCTION_EQUAL,
                                        a->_readMask = 0x0F, a->_writeMask = 0xF0;
                                        a->setOps(KV_GFX_STENCIL_OPERATION_INCR,
                                                  KV_GFX_STENCIL_OPERATION_REPLACE,
                                                  KV_GFX_STENCIL_OPERATION_INVERT);
                                    }),
        make<kvScissorAttr>("scissor", [](auto* a) { a->setRegion(1, 2, 30, 40); }),
        make<kvViewportAttr>("viewport", [](auto* a) { a->setRegion(2, 3, 50, 40, 0.25f, 0.75f); }),
        make<kvModelViewMatrixAttr>("model-view",
                                    [](auto* a) { a->_m[12] = 5, a->_m[13] = -2, a->_m[0] = 2; }),
        make<kvProjectionMatrixAttr>("projection", [](auto* a) { a->_m[0] = 0.5f, a->_m[5] = 0.25f; }),
        make<kvTextureStateAttr>("texture state", [](auto* a) { a->_enabled = true; }),
        [] {
            StateCase c = make<kvTextureMatrixAttr>("texture matrix", [](auto* a) { a->_m[12] = 0.5f; });
            c.prepare = [](kvVisualContext* vc) { vc->setTextureMatrixState(0, true); };
            return c;
        }(),
        make<kvNormalizeNormalsStateAttr>("normalize", [](auto* a) { a->_enabled = true; }),
    };
    return cases;
}

class AttrAgleTest : public AgleTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        AgleTest::SetUp();
        libKVAttrs_arkRegister();
        openContext(64, 64);
    }
};

TEST_P(AttrAgleTest, CompiledReplayEqualsDirectApply) {
    const StateCase& c = stateCases()[size_t(GetParam())];
    SCOPED_TRACE(c.name);
    kvMetaObject* meta = c.meta();
    kvSmartPointer<kvObject> baseline = meta->createInstanceRef();
    kvSmartPointer<kvObject> configured = meta->createInstanceRef();
    ASSERT_TRUE(baseline);
    ASSERT_TRUE(configured);
    auto* base = static_cast<kvAttr*>(baseline.get());
    auto* attr = static_cast<kvAttr*>(configured.get());
    c.configure(attr);

    if (c.prepare)
        c.prepare(_context);
    // One full cycle first, so that both paths below start from the same
    // history (GL keeps some values a mode leaves behind, such as a tracked
    // material colour).
    base->apply(_context);
    attr->apply(_context);
    base->apply(_context);
    const auto before = glState(_context);
    attr->apply(_context);
    const auto direct = glState(_context);
    EXPECT_NE(direct, before) << "the case changes no GL state";

    base->apply(_context);
    kvDisplayListAttr* list = kvDisplayListAttr::_instantiate();
    list->_contents->append(attr);
    list->_compileState = KV_DISPLAY_LIST_ATTR_COMPILE_ATTRIBUTE;
    list->setup(_context);
    ASSERT_NE(list->_attributeArray, nullptr);
    base->apply(_context); // setup may have applied the attribute once
    list->apply(_context);
    EXPECT_EQ(glState(_context), direct);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    list->release();
}

INSTANTIATE_TEST_SUITE_P(StateAttributes, AttrAgleTest, ::testing::Range(0, int(stateCases().size())),
                         [](const ::testing::TestParamInfo<int>& param) {
                             std::string name = stateCases()[size_t(param.param)].name;
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

} // namespace

namespace {

class AttrAgleTextureTest : public AgleTest {
protected:
    void SetUp() override {
        AgleTest::SetUp();
        libKVAttrs_arkRegister();
        openContext(16, 16);
    }
};

// A texture attribute makes its texture object once; a bind uses that one.
TEST_F(AttrAgleTextureTest, TextureAppliedTwiceMakesOneTexture) {
    std::vector<unsigned char> rgba(4 * 4 * 4, 0xFF);
    kvSmartPointer<kvImage> picture;
    picture.adopt(kvImage::_instantiateFromPool(nullptr));
    picture->load(rgba.data(), KV_GFX_TEXTURE_FORMAT_RGBA_8888_32, 4, 4);
    kvSmartPointer<kvTextureAttr> texture;
    texture.adopt(kvTextureAttr::_instantiate());
    texture->setImage(picture.get(), 0);
    texture->_magFilter = KV_GFX_TEXTURE_FILTER_LINEAR;

    texture->apply(_context);
    const int first = texture->_texId;
    ASSERT_GE(first, 0);
    kvSmartPointer<kvTextureBindAttr> bind;
    bind.adopt(kvTextureBindAttr::_instantiate());
    bind->setTexture(texture.get());
    bind->setUnitID(0);
    texture->apply(_context);
    bind->apply(_context);
    EXPECT_EQ(texture->_texId, first);
    EXPECT_EQ(_context->getCurrentTexture(0), first);
    EXPECT_EQ(_context->getTextureMagnificationFilter(first), KV_GFX_TEXTURE_FILTER_LINEAR);

    texture->reset(); // gives the texture object back
    EXPECT_EQ(texture->_texId, -1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace
