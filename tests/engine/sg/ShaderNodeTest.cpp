// Shader nodes in the render walk: the standard pass loop of a simple shader
// (per-pass state as overrides, pass mask, child lists, STOP), configuration
// and the pass mask's growth, the multi-pass shader's child modes, and the
// factory and directory entry behind text-defined shaders.

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RenderFixture.h"
#include "engine/attrs/kvGeometryAttr.h"
#include "engine/attrs/kvLightAttr.h"
#include "engine/attrs/kvMatrixAttrs.h"
#include "engine/attrs/kvStateAttrs.h"
#include "engine/attrs/kvTextureAttr.h"
#include "engine/attrs/kvTextureCubeAttr.h"
#include "engine/attrs/kvTextureFunctionAttr.h"
#include "engine/core/io/kvRegistry.h"
#include "engine/gfx/kvImage.h"
#include "engine/sg/kvAttrSet.h"
#include "engine/sg/kvCommonTraversal.h"
#include "engine/sg/kvInterpretedShader.h"
#include "engine/sg/kvLightSet.h"
#include "engine/sg/kvShader.h"
#include "engine/sg/kvShaderFactory.h"
#include "engine/sg/kvShaderNodes.h"
#include "engine/sg/kvShadowShaders.h"
#include "tests/support/TempFolder.h"

using namespace Zuz;
using namespace Zuz::Attrs;
using namespace Zuz::Core;
using namespace Zuz::Sg;
using namespace Zuz::Math;

namespace {

// A node whose render handler answers STOP.
class tstStopper : public kvNode {
    KV_DECLARE_CLASS(tstStopper)
};
KV_IMPLEMENT_CLASS(tstStopper, kvNode)
KV_NO_FIELDS(tstStopper)

class ShaderNodeTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        traversal.adopt(kvCommonTraversal::_instantiate());
        traversal->setup(defaults.get(), caps.get());
    }
    void TearDown() override {
        kept.clear();
        traversal = nullptr;
        RenderTest::TearDown();
    }
    template <class T> T* node() {
        T* n = T::_instantiate();
        kept.emplace_back(n);
        n->release();
        return n;
    }
    kvGeometry* geometry() {
        auto* g = node<kvGeometry>();
        kvSmartPointer<kvAttrList> list;
        list.adopt(kvAttrList::_instantiate());
        kvSmartPointer<kvGeometryAttr1_5> draw;
        draw.adopt(kvGeometryAttr1_5::_instantiate());
        list->append(draw.get());
        g->setAttrs(list.get());
        return g;
    }
    kvBlendStateAttr* blend() {
        auto* b = kvBlendStateAttr::_instantiate();
        b->setState(true);
        kept.emplace_back(b);
        b->release();
        return b;
    }
    kvAttrList* listOf(std::initializer_list<kvAttr*> attrs) {
        auto* list = kvAttrList::_instantiate();
        for (kvAttr* a : attrs)
            list->append(a);
        kept.emplace_back(list);
        list->release();
        return list;
    }
    // A simple shader with the base processor and the given passes (one list
    // pushed and popped each).
    kvSimpleShader* simpleShader(const std::vector<kvAttrList*>& passes) {
        auto* shader = node<kvSimpleShader>();
        kvSmartPointer<kvShaderProcessor> processor;
        processor.adopt(kvShaderProcessor::_instantiate());
        shader->setShaderProcessor(processor.get());
        for (kvAttrList* list : passes)
            shader->_shaderData->appendPass(list, list, nullptr);
        return shader;
    }
    std::vector<kvAttr*> walk(kvNode* root) {
        traversal->reset();
        traversal->apply(root);
        std::vector<kvAttr*> out;
        flatten(traversal->getOutput(), out);
        return out;
    }
    static void flatten(kvDisplayListAttr* list, std::vector<kvAttr*>& out) {
        for (int i = 0; i < list->_contents->getCount(); ++i) {
            kvAttr* a = list->_contents->get(i);
            if (a->isOfType(kvDisplayListAttr::getClassMeta()))
                flatten(static_cast<kvDisplayListAttr*>(a), out);
            else if (!a->isOfType(kvModelViewMatrixAttr::getClassMeta()) &&
                     !a->isOfType(kvTimeAttr::getClassMeta()) && !a->isOfType(kvClearAttr::getClassMeta()))
                out.push_back(a);
        }
    }
    static kvAttr* drawOf(kvGeometry* g) { return g->getAttr(0); }
    kvAttr* blendDefault() {
        return traversal->_attrStack->getStack(kvBlendStateAttr::getClassMeta())->_default;
    }

    kvSmartPointer<kvCommonTraversal> traversal;
    std::vector<kvSmartPointer<kvObject>> kept;
};

// Each pass draws the children with its state in force; a disabled pass still
// pushes and pops its state but draws nothing; an override pushed by a pass
// wins over the same state set inside the subtree.
TEST_F(ShaderNodeTest, SimpleShaderDrawsItsChildrenOncePerEnabledPass) {
    kvBlendStateAttr* first = blend();
    kvBlendStateAttr* second = blend();
    kvBlendStateAttr* third = blend();
    kvSimpleShader* shader = simpleShader({listOf({first}), listOf({second}), listOf({third})});
    kvGeometry* g = geometry();
    shader->appendChild(g);
    EXPECT_EQ(walk(shader),
              (std::vector<kvAttr*>{first, drawOf(g), second, drawOf(g), third, drawOf(g), blendDefault()}));
    ASSERT_NE(shader->_passMask, nullptr);
    EXPECT_EQ(shader->_passMask->getBitCount(), 3u);
    EXPECT_TRUE(shader->getPassState(7)) << "a pass past the mask counts as on";

    shader->setPassState(1, false);
    EXPECT_EQ(walk(shader), (std::vector<kvAttr*>{first, drawOf(g), third, drawOf(g), blendDefault()}));
}

TEST_F(ShaderNodeTest, PassMaskGrowsWithEveryNewPassOn) {
    kvSimpleShader* shader = simpleShader({});
    shader->setPassState(1, true);
    ASSERT_EQ(shader->_passMask->getBitCount(), 2u);
    shader->setPassState(5, false);
    ASSERT_EQ(shader->_passMask->getBitCount(), 6u);
    for (int pass = 0; pass < 5; ++pass)
        EXPECT_TRUE(shader->getPassState(pass)) << pass;
    EXPECT_FALSE(shader->getPassState(5));
    EXPECT_FALSE(shader->getPassState(-1));
}

// A child list of a pass replaces the shader's children for that pass; a STOP
// from one of them ends the shading after that pass's pops.
TEST_F(ShaderNodeTest, ChildListsAndStop) {
    tstStopper::arkRegister();
    kvTraversal::_setFunction(kvCommonTraversal::travProcs, tstStopper::getClassMeta(),
                              [](kvTraversal*, kvObject*) { return KV_TRAVERSAL_STOP; });
    kvBlendStateAttr* first = blend();
    kvBlendStateAttr* second = blend();
    kvSimpleShader* shader = simpleShader({listOf({first}), listOf({second})});
    kvGeometry* own = geometry();
    kvGeometry* listed = geometry();
    shader->appendChild(own);
    kvSmartPointer<kvNodeList> children;
    children.adopt(kvNodeList::_instantiate());
    children->append(listed);
    children->append(node<tstStopper>());
    children->append(geometry()); // after the STOP: never drawn
    shader->_shaderData->setChildList(0, children.get());
    EXPECT_EQ(walk(shader), (std::vector<kvAttr*>{first, drawOf(listed), blendDefault()}));
    const int depth = traversal->_attrStack->getStack(kvBlendStateAttr::getClassMeta())->getDepth();
    EXPECT_EQ(traversal->_attrStack->getStack(kvBlendStateAttr::getClassMeta())->_cachedOverride, -1);
    EXPECT_EQ(depth, 0) << "the pass's state came off before the STOP went up";
}

// No passes: the configuration fails and the children are drawn as by a
// plain group, and configuration is tried again on the next walk.
TEST_F(ShaderNodeTest, ShaderThatCannotConfigureDrawsItsChildrenPlainly) {
    kvSimpleShader* shader = simpleShader({});
    kvGeometry* g = geometry();
    shader->appendChild(g);
    EXPECT_EQ(walk(shader), std::vector<kvAttr*>{drawOf(g)});
    EXPECT_FALSE(shader->_configured);
    kvBlendStateAttr* state = blend();
    shader->_shaderData->appendPass(listOf({state}), listOf({state}), nullptr);
    EXPECT_EQ(walk(shader), (std::vector<kvAttr*>{state, drawOf(g), blendDefault()}));
    EXPECT_TRUE(shader->_configured);
}

// Three passes over two children one at a time: child 0, child 1, child 0.
TEST_F(ShaderNodeTest, MultiPassShaderDrawsOneChildPerPassOrAllOfThem) {
    auto* shader = node<kvShader>();
    shader->setPassCount(3);
    kvGeometry* a = geometry();
    kvGeometry* b = geometry();
    shader->appendChild(a);
    shader->appendChild(b);
    EXPECT_EQ(walk(shader), (std::vector<kvAttr*>{drawOf(a), drawOf(b), drawOf(a)}));
    shader->_childMode = kvShader::ALL_PER_PASS;
    shader->setPassState(1, false);
    EXPECT_EQ(walk(shader), (std::vector<kvAttr*>{drawOf(a), drawOf(b), drawOf(a), drawOf(b)}));
    // A pass matrix gets the pass its own model-view attribute.
    EXPECT_EQ(shader->getModelViewMatrix(0), nullptr);
    shader->setMatrix(0, Math::kvMatrix44f::identityMatrix);
    EXPECT_NE(shader->getModelViewMatrix(0), nullptr);
    shader->removeAllPasses();
    EXPECT_EQ(shader->getPassCount(), 0);
}

// Every effect node draws the geometry below it: with its effect where this
// back end has one, else plainly (a cartoon node without its textures too).
TEST_F(ShaderNodeTest, EffectShaderNodesDrawTheirSubtree) {
    const char* classes[] = {"kvCartoonShader",         "kvBumpMapShader",    "kvDOFShader",
                             "kvEnvironmentMapShader2", "kvSelfShadowShader", "kvProjectiveShadowShader"};
    for (const char* name : classes) {
        SCOPED_TRACE(name);
        kvMetaObject* meta = kvMetaObject::findType(name);
        ASSERT_NE(meta, nullptr);
        auto* shader = static_cast<kvGroup*>(meta->createInstance());
        ASSERT_NE(shader, nullptr);
        kept.emplace_back(shader);
        shader->release();
        kvGeometry* g = geometry();
        shader->appendChild(g);
        auto* root = node<kvGroup>();
        root->appendChild(shader);
        kvGeometry* after = geometry();
        root->appendChild(after);
        const std::vector<kvAttr*> out = walk(root);
        EXPECT_EQ(std::count(out.begin(), out.end(), drawOf(g)), 1);
        EXPECT_EQ(std::count(out.begin(), out.end(), drawOf(after)), 1) << "the walk goes on after the node";
    }
}

// Plane y = 0: a point light at (0, 10, 0) throws (1, 5, 0) onto (2, 0, 0);
// a light straight down throws (x, y, z) onto (x, 0, z).
TEST_F(ShaderNodeTest, PlanarShadowFlattensOntoThePlaneAwayFromTheLight) {
    const struct {
        kvVec4f light;
        kvVec3f point;
        kvVec3f shadow;
    } rows[] = {
        {{0, 10, 0, 1}, {1, 5, 0}, {2, 0, 0}},
        {{0, 10, 0, 1}, {-3, 0, 4}, {-3, 0, 4}},
        {{0, 1, 0, 0}, {1, 5, -2}, {1, 0, -2}},
    };
    for (const auto& row : rows) {
        const kvMatrix44f s = kvPlanarShadowShader::flatteningMatrix(kvVec4f(0, 1, 0, 0), row.light);
        const kvVec4f p(row.point.x, row.point.y, row.point.z, 1);
        float out[4];
        for (int column = 0; column < 4; ++column)
            out[column] = p.x * s(0, column) + p.y * s(1, column) + p.z * s(2, column) + p.w * s(3, column);
        ASSERT_NE(out[3], 0.f);
        EXPECT_NEAR(out[0] / out[3], row.shadow.x, 1e-5f);
        EXPECT_NEAR(out[1] / out[3], row.shadow.y, 1e-5f);
        EXPECT_NEAR(out[2] / out[3], row.shadow.z, 1e-5f);
    }
    auto* planar = node<kvPlanarShadowShader>();
    planar->setShadowPlane(kvVec3f(0, 2, 0), 1);
    EXPECT_EQ(planar->_shadowPlane, kvVec4f(0, 2, 0, -4));
}

// The casters are drawn once per light that is on, under a projection that
// flattens them, and not at all without a light on.
TEST_F(ShaderNodeTest, PlanarShadowDrawsItsChildrenOncePerLightThatIsOn) {
    auto* planar = node<kvPlanarShadowShader>();
    kvGeometry* g = geometry();
    planar->appendChild(g);
    kvSmartPointer<kvLightAttr> light;
    light.adopt(kvLightAttr::_instantiate());
    light->_lightType = Gfx::KV_GFX_LIGHT_TYPE_POINT;
    light->_cachedPosition = kvVec3f(0, 10, 0);
    planar->addLight(light.get());
    std::vector<kvAttr*> out = walk(planar);
    EXPECT_EQ(std::count(out.begin(), out.end(), drawOf(g)), 0) << "its light is off";

    kvSmartPointer<kvLightStateAttr> on;
    on.adopt(kvLightStateAttr::_instantiate());
    kvSmartPointerAssign(on->_light, light.get());
    on->setState(true);
    kvSmartPointer<kvLightStateAttrList> states;
    states.adopt(kvLightStateAttrList::_instantiate());
    states->append(on.get());
    auto* lights = node<kvLightStateSet>();
    lights->setLightStateAttrs(states.get());
    lights->appendChild(planar);
    out = walk(lights);
    EXPECT_EQ(std::count(out.begin(), out.end(), drawOf(g)), 1);
    const auto projection = std::find_if(out.begin(), out.end(), [](kvAttr* a) {
        return a->isOfType(kvProjectionMatrixAttr::getClassMeta());
    });
    EXPECT_NE(projection, out.end());
    EXPECT_LT(projection - out.begin(), std::find(out.begin(), out.end(), drawOf(g)) - out.begin());
}

// A text-defined shader: two passes naming one const attribute section share
// one object; a section marked not const gives each use its own. The shader
// then draws its children once per pass.
TEST_F(ShaderNodeTest, TextDefinedShaderBuildsItsPassesFromTheDefinition) {
    zz::test::TempFolder temp;
    const std::string folder = temp.path() + "/shaders";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/gloss.asd") << "[Interface]\nsection = gloss\n"
                                            "[gloss]\nattrs = blend\nblend.type = kvBlendStateAttr\n"
                                            "[configuration]\nimplementation = glossDefault\n"
                                            "[glossDefault]\npasses = first, second\n"
                                            "[first]\nattrs = shared, own\n"
                                            "[second]\nattrs.value = shared, own\n"
                                            "[shared]\ntype = kvBlendStateAttr\nfields = _enabled\n"
                                            "_enabled.value = true\n"
                                            "[own]\ntype = kvDepthWriteStateAttr\nconst = false\n";
    // No implementation section named: the build fails.
    std::ofstream(folder + "/broken.asd") << "[Interface]\nsection = broken\n[broken]\nattrs =\n"
                                             "[configuration]\nimplementation = missing\n";
    // No interface: refused when the factories are made.
    std::ofstream(folder + "/refused.asd") << "[configuration]\nimplementation = x\n";
    kvRegistry* registry = kvRegistry::getMainRegistry();
    ASSERT_NE(registry, nullptr);
    registry->setValue(registry->findSection("Shaders", true), "shaderFilePath", folder.c_str());
    kvIniShaderManager::refreshFactoryList();
    kvShaderInfo* info = kvShaderInfo::getShaderInfo();
    ASSERT_NE(info, nullptr);
    kvShaderFactory* gloss = info->findFactory("gloss");
    ASSERT_NE(gloss, nullptr);
    EXPECT_NE(info->findFactory("broken"), nullptr);
    EXPECT_EQ(info->findFactory("refused"), nullptr);

    auto shaderFor = [&](kvShaderFactory* factory) {
        auto* shader = node<kvInterpretedShader>();
        kvSmartPointer<kvInterpretedShaderData> data;
        data.adopt(kvInterpretedShaderData::_instantiate());
        kvSmartPointerAssign(data->_factory, factory);
        shader->setShaderData(data.get());
        return shader;
    };
    kvInterpretedShader* shader = shaderFor(gloss);
    kvGeometry* g = geometry();
    shader->appendChild(g);
    const std::vector<kvAttr*> out = walk(shader);
    EXPECT_TRUE(shader->_configured);
    EXPECT_EQ(std::count(out.begin(), out.end(), drawOf(g)), 2);
    kvShaderData* data = shader->_shaderData;
    ASSERT_EQ(data->getPassCount(), 2);
    kvAttrList* first = data->_attrPushLists->get(0);
    kvAttrList* second = data->_attrPushLists->get(1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(data->_attrPopLists->get(0), first);
    ASSERT_EQ(first->getCount(), 2);
    ASSERT_EQ(second->getCount(), 2);
    EXPECT_EQ(first->get(0), second->get(0)) << "one object for the const section";
    EXPECT_NE(first->get(1), second->get(1)) << "a section not const is made per use";
    ASSERT_TRUE(first->get(0)->isOfType(kvBlendStateAttr::getClassMeta()));
    EXPECT_TRUE(static_cast<kvBlendStateAttr*>(first->get(0))->_enabled);

    // A definition whose build fails leaves the shader unconfigured: it draws
    // its children once, as a plain group.
    kvInterpretedShader* failing = shaderFor(info->findFactory("broken"));
    kvGeometry* h = geometry();
    failing->appendChild(h);
    const std::vector<kvAttr*> plain = walk(failing);
    EXPECT_FALSE(failing->_configured);
    EXPECT_EQ(std::count(plain.begin(), plain.end(), drawOf(h)), 1);
    kvIniShaderManager::userUnregister();
}

// Texture layers packed into render passes: pass 0 takes the first layers
// with their own functions, each later pass blends the layers of one class.
TEST_F(ShaderNodeTest, MultiTextureLayersPackIntoRenderPasses) {
    using Gfx::KV_GFX_BLENDING_FUNCTION_DESTINATION_COLOR;
    using Gfx::KV_GFX_BLENDING_FUNCTION_ONE;
    constexpr int kModulate = 1, kAdd = 2, kReplace = 0;
    const struct {
        std::vector<int> functions;
        int units;
        std::vector<std::vector<int>> layersPerPass; // layer by texture unit
        int blendSource;                             // of pass 1, -1 when there is none
    } rows[] = {
        {{kModulate, kModulate}, 4, {{0, 1}}, -1},
        {{kModulate, kModulate, kModulate}, 1, {{0}, {1}, {2}}, KV_GFX_BLENDING_FUNCTION_DESTINATION_COLOR},
        {{kModulate, kModulate, kReplace, kModulate},
         1,
         {{2}, {3}},
         KV_GFX_BLENDING_FUNCTION_DESTINATION_COLOR},
        {{kModulate, kAdd, kAdd, kAdd}, 2, {{0, 1}, {2, 3}}, KV_GFX_BLENDING_FUNCTION_ONE},
        {{kModulate, kModulate, kAdd, kModulate}, 2, {{0, 1}, {2}, {3}}, KV_GFX_BLENDING_FUNCTION_ONE},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.units);
        SCOPED_TRACE(row.functions.size());
        auto* shader = node<kvMultiTextureShader>();
        std::vector<kvTextureAttr*> textures;
        for (size_t layer = 0; layer < row.functions.size(); ++layer) {
            auto* texture = kvTextureAttr::_instantiate();
            kept.emplace_back(texture);
            texture->release();
            textures.push_back(texture);
            shader->setTexture(int(layer), texture);
            shader->setTextureFunction(int(layer), row.functions[layer]);
        }
        ASSERT_EQ(shader->_numTotalPasses, row.functions.size());
        shader->_numTextureStages = uint16_t(row.units);
        shader->optimizePasses();
        ASSERT_EQ(shader->_platformAttrLists->getCount(), int(row.layersPerPass.size()));
        for (size_t pass = 0; pass < row.layersPerPass.size(); ++pass) {
            kvAttrList* list = shader->_platformAttrLists->get(int(pass));
            std::vector<int> layers;
            for (int i = 0; i < list->getCount(); ++i)
                if (list->get(i)->isOfType(kvTextureBindAttr::getClassMeta())) {
                    auto* bind = static_cast<kvTextureBindAttr*>(list->get(i));
                    EXPECT_EQ(bind->_unitID, int(layers.size())) << "unit of the pass's next texture";
                    layers.push_back(
                        int(std::find(textures.begin(), textures.end(), bind->_texture) - textures.begin()));
                }
            EXPECT_EQ(layers, row.layersPerPass[pass]) << "pass " << pass;
        }
        if (row.blendSource >= 0) {
            kvAttrList* second = shader->_platformAttrLists->get(1);
            ASSERT_GE(second->getCount(), 4);
            ASSERT_TRUE(second->get(1)->isOfType(kvBlendFunctionAttr::getClassMeta()));
            EXPECT_EQ(static_cast<kvBlendFunctionAttr*>(second->get(1))->_src, row.blendSource);
            ASSERT_TRUE(second->get(3)->isOfType(kvTextureFunctionAttr::getClassMeta()));
            EXPECT_EQ(static_cast<kvTextureFunctionAttr*>(second->get(3))->_mode, kReplace);
        }
        // Drawn: the children once per render pass.
        kvGeometry* g = geometry();
        shader->appendChild(g);
        shader->_isOptimized = true;
        const std::vector<kvAttr*> out = walk(shader);
        EXPECT_EQ(std::count(out.begin(), out.end(), drawOf(g)), int(row.layersPerPass.size()));
    }
}

// Six solid faces: the middle of the sphere map looks straight back at +z
// (face 5); the corners, outside the circle, stay empty; a direction
// between two faces belongs to neither.
TEST_F(ShaderNodeTest, SphereMapFromSixSolidFaces) {
    const unsigned char colours[6][4] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                                         {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}};
    kvSmartPointer<kvTextureCubeAttr> cube;
    cube.adopt(kvTextureCubeAttr::_instantiate());
    for (int face = 0; face < 6; ++face) {
        std::vector<unsigned char> texels;
        for (int i = 0; i < 16 * 16; ++i)
            texels.insert(texels.end(), colours[face], colours[face] + 4);
        auto* image = Gfx::kvImage::_instantiateFromPool(nullptr);
        ASSERT_TRUE(image->load(texels.data(), Gfx::KV_GFX_TEXTURE_FORMAT_RGBA_8888_32, 16, 16));
        kvSmartPointerAssign(cube->_cubeImage[face], image);
        image->release();
    }
    kvCreateSphereMap(cube.get());
    Gfx::kvImage* sphere = cube->getImage(0);
    ASSERT_NE(sphere, nullptr);
    ASSERT_EQ(sphere->_px, 16u);
    ASSERT_NE(sphere->_pImage, nullptr);
    auto pixel = [&](int x, int y) {
        const unsigned char* p = sphere->_pImage + (size_t(y) * 16 + size_t(x)) * 4;
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    // 16 is even: the four middle pixels lie nearest the centre.
    EXPECT_EQ(pixel(8, 8), (std::array<int, 4>{255, 0, 255, 255}));
    EXPECT_EQ(pixel(7, 7), (std::array<int, 4>{255, 0, 255, 255}));
    EXPECT_EQ(pixel(0, 0), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(pixel(15, 15), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(kvEnvironmentMapShader2::GetFaceID(kvVec3f(1, 1, 0)), -1);
    EXPECT_EQ(kvEnvironmentMapShader2::GetFaceID(kvVec3f(0, -2, 1)), 2);

    // A node with this cube configures one pass that adds the sphere map.
    auto* shader =
        static_cast<kvEnvironmentMapShader2*>(kvEnvironmentMapShader2::getClassMeta()->createInstance());
    kept.emplace_back(shader);
    shader->release();
    shader->setEnvironmentMapTexture(cube.get());
    kvGeometry* g = geometry();
    shader->appendChild(g);
    const std::vector<kvAttr*> out = walk(shader);
    ASSERT_EQ(shader->_attrPushLists->getCount(), 1);
    EXPECT_EQ(std::count(out.begin(), out.end(), drawOf(g)), 1);
    EXPECT_NE(std::find(out.begin(), out.end(), shader->_envMapTextureBind), out.end());
}

TEST_F(ShaderNodeTest, BaseFactoryGivesOneEmptyPassAndNamesAttributesOnce) {
    kvSmartPointer<kvShaderFactory> factory;
    factory.adopt(kvShaderFactory::_instantiate());
    kvSmartPointer<kvInterpretedShaderData> data;
    data.adopt(kvInterpretedShaderData::_instantiate());
    auto* shader = node<kvSimpleShader>();
    ASSERT_TRUE(factory->configureShader(shader, data.get(), caps.get()));
    ASSERT_EQ(data->getPassCount(), 1);
    EXPECT_EQ(data->_attrPushLists->get(0), data->_attrPopLists->get(0));
    EXPECT_EQ(data->_attrPushLists->get(0)->getCount(), 0);
    EXPECT_STREQ(factory->getInterfaceParameterString("anything"), "");

    factory->appendAttr("colour", "kvMaterialAttr");
    factory->appendAttr("map", "kvTextureAttr");
    factory->appendAttr("colour", "kvVectorConstantAttr");
    ASSERT_EQ(factory->_attrNames->getCount(), 2);
    ASSERT_EQ(factory->_attrTypes->getCount(), 2);
    EXPECT_STREQ(factory->_attrTypes->get(0)->getName(), "kvVectorConstantAttr");

    kvSmartPointer<kvShaderInfo> info;
    info.adopt(kvShaderInfo::_instantiate());
    kvSmartPointer<kvShaderFactory> empty;
    empty.adopt(kvShaderFactory::_instantiate());
    empty->setName("empty");
    factory->setName("gloss");
    info->appendFactory(factory.get());
    info->appendFactory(empty.get());
    EXPECT_EQ(info->resolve("gloss", nullptr), factory.get());
    EXPECT_EQ(info->resolve("no such shader", nullptr), empty.get());
}

} // namespace
