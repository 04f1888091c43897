// Render-walk handlers of shader, actor, segment, inverse-kinematics,
// multi-resolution mesh, morph and matrix-select nodes: which handler each
// class takes, and what a walk of a small graph through it outputs.

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "RenderFixture.h"
#include "engine/attrs/kvGeometryAttr.h"
#include "engine/attrs/kvStateAttrs.h"
#include "engine/attrs/kvTextureAttr.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/sg/kvActor.h"
#include "engine/sg/kvAttrSet.h"
#include "engine/sg/kvBlendMatrixSelect.h"
#include "engine/sg/kvCommonTraversal.h"
#include "engine/sg/kvCommonTraversalNodeHandlers.h"
#include "engine/sg/kvInverseKinematics.h"
#include "engine/sg/kvMorphInstance.h"
#include "engine/sg/kvMultiResolutionMesh.h"
#include "engine/sg/kvSegment.h"
#include "engine/sg/kvShader.h"
#include "engine/sg/kvShaderNodes.h"
#include "engine/sg/kvShadowShaders.h"
#include "engine/sg/kvSkin.h"
#include "engine/sg/kvTransform.h"

using namespace Zuz;
using namespace Zuz::Attrs;
using namespace Zuz::Core;
using namespace Zuz::Math;
using namespace Zuz::Sg;

namespace {

// What a probe node saw when the walk reached it.
struct ProbeSight {
    kvMatrix44f modelView;
    kvBlendMatricesAttr* blend;
    std::vector<kvMatrix44f> blendMatrices;
};
std::vector<ProbeSight> gSights;

class tstProbe : public kvNode {
    KV_DECLARE_CLASS(tstProbe)
};
KV_IMPLEMENT_CLASS(tstProbe, kvNode)
KV_NO_FIELDS(tstProbe)

KV_TRAVERSAL_RETURN probeHandler(kvTraversal* traversal, kvObject*) {
    auto* t = static_cast<kvCommonTraversal*>(traversal);
    ProbeSight s{kvMatrix44f::identityMatrix, nullptr, {}};
    if (auto* mv = static_cast<kvModelViewMatrixAttr*>(
            t->_attrStack->getCurrentAttr(kvModelViewMatrixAttr::getClassMeta())))
        s.modelView = mv->_m;
    s.blend =
        static_cast<kvBlendMatricesAttr*>(t->_attrStack->getCurrentAttr(kvBlendMatricesAttr::getClassMeta()));
    if (s.blend && s.blend->_matrixCache)
        s.blendMatrices.assign(s.blend->_matrixCache, s.blend->_matrixCache + s.blend->_currentMatrixCount);
    gSights.push_back(s);
    return KV_TRAVERSAL_CONTINUE;
}

// An actor that answers what it was told to and counts its walks.
class tstActor : public kvActor {
    KV_DECLARE_CLASS(tstActor)

public:
    KV_TRAVERSAL_RETURN traverse(kvCommonTraversal*) override {
        ++walks;
        return answer;
    }
    int walks = 0;
    KV_TRAVERSAL_RETURN answer = KV_TRAVERSAL_CONTINUE;
};
KV_IMPLEMENT_CLASS(tstActor, kvActor)
KV_NO_FIELDS(tstActor)

// The self-shadow states environment-map shaders shaded with. Engine objects
// are released without running member destructors, so records live outside.
std::vector<bool> gShadedWith;

// An environment-map shader recording the self-shadow state it shades with.
class tstEnvShader : public kvAGLEEnvironmentMapShader {
    KV_DECLARE_CLASS(tstEnvShader)

public:
    KV_TRAVERSAL_RETURN shade(kvCommonTraversal*) override {
        gShadedWith.push_back(getSelfShadowState());
        return KV_TRAVERSAL_STOP;
    }
};
KV_IMPLEMENT_CLASS(tstEnvShader, kvAGLEEnvironmentMapShader)
KV_NO_FIELDS(tstEnvShader)

// A back-end shader whose configuration, update and shading the test steers.
class tstShader2 : public kvShader2 {
    KV_DECLARE_CLASS(tstShader2)

public:
    bool configureRequired() override { return needsConfigure; }
    bool configure(Gfx::kvCapabilityManager*) override {
        ++configures;
        return configureOk;
    }
    void update(kvCommonTraversal*) override { ++updates; }
    KV_TRAVERSAL_RETURN shade(kvCommonTraversal* t) override {
        compoundOpen = t->_sorter->_isCompoundPackageOpen;
        compoundTransparent = t->_sorter->_isCompoundPackageTransparent;
        ++shades;
        return answer;
    }
    bool needsConfigure = false, configureOk = true;
    int configures = 0, updates = 0, shades = 0;
    bool compoundOpen = false, compoundTransparent = false;
    KV_TRAVERSAL_RETURN answer = KV_TRAVERSAL_CONTINUE;
};
KV_IMPLEMENT_CLASS(tstShader2, kvShader2)
KV_NO_FIELDS(tstShader2)

bool near(const kvMatrix44f& a, const kvMatrix44f& b) {
    for (int i = 0; i < 16; ++i)
        if (std::abs(a[i] - b[i]) > 1e-4f)
            return false;
    return true;
}

kvMatrix44f translation(float x, float y, float z) {
    kvMatrix44f m;
    m.makeTranslation(kvVec3f(x, y, z));
    return m;
}

class RowTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        gSights.clear();
        gShadedWith.clear();
        tstProbe::arkRegister();
        tstActor::arkRegister();
        tstEnvShader::arkRegister();
        tstShader2::arkRegister();
        kvTraversal::_setFunction(kvCommonTraversal::travProcs, tstProbe::getClassMeta(), &probeHandler);
        traversal.adopt(kvCommonTraversal::_instantiate());
        traversal->setup(defaults.get(), caps.get());
    }
    void TearDown() override {
        gSights.clear();
        gShadedWith.clear();
        kept.clear();
        traversal = nullptr;
        RenderTest::TearDown();
    }
    template <class T> T* node(const char* name = nullptr) {
        T* n = T::_instantiate();
        if (name)
            n->setName(name);
        kept.emplace_back(n);
        n->release();
        return n;
    }
    template <class T> T* attr() {
        T* a = T::_instantiate();
        kept.emplace_back(a);
        a->release();
        return a;
    }
    template <class G = kvGeometry> G* geometry() {
        auto* g = node<G>();
        auto* list = attr<kvAttrList>();
        list->append(attr<kvGeometryAttr1_5>());
        g->setAttrs(list);
        return g;
    }
    kvAttrList* listOf(std::initializer_list<kvAttr*> attrs) {
        auto* list = attr<kvAttrList>();
        for (kvAttr* a : attrs)
            list->append(a);
        return list;
    }
    template <class S = kvBlendStateAttr> S* state(bool on = true) {
        auto* s = attr<S>();
        s->setState(on);
        return s;
    }
    // Walks root; `publish` runs after the per-frame reset, where an actor
    // would publish its palettes. Returns the output's state and geometry.
    template <class F> std::vector<kvAttr*> walk(kvNode* root, F publish) {
        traversal->reset();
        publish();
        traversal->apply(root);
        std::vector<kvAttr*> out;
        flatten(traversal->getOutput(), out);
        return out;
    }
    std::vector<kvAttr*> walk(kvNode* root) {
        return walk(root, [] {});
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
    kvAttr* defaultOf(kvMetaObject* type) { return traversal->_attrStack->getStack(type)->_default; }
    static kvTraversalFunction handlerOf(const char* className) {
        kvMetaObject* type = kvMetaObject::findType(className);
        if (!type || type->_id < 0 || type->_id >= kvCommonTraversal::travProcs->getCount())
            return nullptr;
        return (*kvCommonTraversal::travProcs)[type->_id];
    }
    size_t count(const std::vector<kvAttr*>& out, kvAttr* a) {
        return size_t(std::count(out.begin(), out.end(), a));
    }

    kvSmartPointer<kvCommonTraversal> traversal;
    std::vector<kvSmartPointer<kvObject>> kept;
};

TEST_F(RowTest, EachClassTakesTheFirstRowItIsOf) {
    const struct {
        const char* type;
        kvTraversalFunction handler;
    } rows[] = {
        {"kvActor", &kvCommonTraverseActor},
        {"tstActor", &kvCommonTraverseActor},
        {"kvProjectiveShadowShader", &kvCommonTraverseProjectiveShadowShader},
        {"kvSelfShadowShader", &kvCommonTraverseSelfShadowShader},
        {"kvDOFShader", &kvCommonTraverseDOFShader},
        {"kvSegment", &kvCommonTraverseSegment},
        {"kvEnvironmentMapShader2", &kvCommonTraverseEnvironmentMapShader2},
        {"kvAGLEEnvironmentMapShader", &kvCommonTraverseEnvironmentMapShader2},
        // Derived from a transform, a joint, a geometry or an attribute set:
        // the earlier row wins over the base class's row.
        {"kvInverseKinematicsHandle", &kvCommonTraverseInverseKinematicsHandle},
        {"kvInverseKinematicsSolver", &kvCommonTraverseInverseKinematicsSolver},
        {"kvInverseKinematicsJoint", &kvCommonTraverseInverseKinematicsJoint},
        {"kvMultiTextureShader", &kvCommonTraverseMultiTextureShader},
        {"kvMultiResolutionMeshInstance", &kvCommonTraverseMultiResolutionMeshInstance},
        {"kvCartoonShader", &kvCommonTraverseCartoonShader},
        {"kvBumpMapShader", &kvCommonTraverseBumpMapShader},
        {"kvJoint", &kvCommonTraverseJoint},
        {"kvMorphInstance", &kvCommonTraverseMorphInstance},
        {"kvMorphInstance2", &kvCommonTraverseMorphInstance2},
        {"kvGeometry", &kvCommonTraverseGeometry},
        {"kvPlanarShadowShader", &kvCommonTraversePlanarShadowShader},
        {"kvShader", &kvCommonTraverseShader},
        {"kvShader2", &kvCommonTraverseShader2},
        {"kvSimpleShader", &kvCommonTraverseShader2},
        {"kvInterpretedShader", &kvCommonTraverseShader2},
        {"kvBlendMatrixSelect", &kvCommonTraverseBlendMatrixSelect},
        {"kvAttrSet", &kvCommonTraverseAttributeSet},
        {"kvTransform", &kvCommonTraverseTransform},
        {"kvModelViewMatrixBoneSelect", &kvCommonTraverseModelViewMatrixBoneSelect},
    };
    for (const auto& row : rows)
        EXPECT_EQ(handlerOf(row.type), row.handler) << row.type;
}

TEST_F(RowTest, ActorAnswersForItsOwnWalk) {
    auto* root = node<kvGroup>();
    auto* actor = node<tstActor>();
    actor->appendChild(geometry()); // drawn only by the actor itself
    root->appendChild(actor);
    kvGeometry* after = geometry();
    root->appendChild(after);
    EXPECT_EQ(walk(root), std::vector<kvAttr*>{drawOf(after)});
    EXPECT_EQ(actor->walks, 1);

    actor->answer = KV_TRAVERSAL_STOP; // the walk ends at the actor
    EXPECT_TRUE(walk(root).empty());

    // The least form of a real actor adds nothing and lets the walk go on.
    auto* root2 = node<kvGroup>();
    auto* plain = node<kvActor>();
    plain->appendChild(geometry());
    root2->appendChild(plain);
    root2->appendChild(after);
    EXPECT_EQ(walk(root2), std::vector<kvAttr*>{drawOf(after)});
}

// Effect and shadow shaders draw their subtree themselves and never stop the
// walk; a planar shadow without a light that is on draws nothing.
TEST_F(RowTest, ShadingNodesShadeTheirSubtreeAndContinue) {
    kvMetaObject* types[] = {kvProjectiveShadowShader::getClassMeta(),
                             kvSelfShadowShader::getClassMeta(),
                             kvDOFShader::getClassMeta(),
                             kvCartoonShader::getClassMeta(),
                             kvBumpMapShader::getClassMeta(),
                             kvPlanarShadowShader::getClassMeta()};
    for (kvMetaObject* type : types) {
        auto* shader = static_cast<kvGroup*>(type->createInstance());
        kept.emplace_back(shader);
        shader->release();
        kvGeometry* inside = geometry();
        shader->appendChild(inside);
        auto* root = node<kvGroup>();
        root->appendChild(shader);
        kvGeometry* after = geometry();
        root->appendChild(after);
        // (A render package may place the subtree's draws after its siblings'.)
        std::vector<kvAttr*> drawn = walk(root);
        std::sort(drawn.begin(), drawn.end());
        std::vector<kvAttr*> wanted{drawOf(after)};
        if (type != kvPlanarShadowShader::getClassMeta())
            wanted.push_back(drawOf(inside));
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(drawn, wanted) << type->getName();
    }

    // Environment-map shaders: self-shadow off in the plain walk, on under a
    // self-shadow shader's handler; the shader's own answer is not passed on.
    auto* env = node<tstEnvShader>();
    env->setSelfShadowState(true);
    auto* root = node<kvGroup>();
    root->appendChild(env);
    kvGeometry* after = geometry();
    root->appendChild(after);
    EXPECT_EQ(walk(root), std::vector<kvAttr*>{drawOf(after)});
    traversal->reset();
    EXPECT_EQ(kvSelfShadowEnvironmentMapShader2(traversal.get(), env), KV_TRAVERSAL_CONTINUE);
    EXPECT_EQ(gShadedWith, (std::vector<bool>{false, true}));
}

// A multi-pass shader: pass i draws child i modulo the child count (or every
// child) under the pass's attributes and its model-view on top of the current one.
TEST_F(RowTest, ShaderPassesDrawTheirChildrenUnderTheirOwnState) {
    auto* shader = node<kvShader>();
    kvBlendStateAttr* passState[3] = {state(), state(), state()};
    for (kvBlendStateAttr* s : passState)
        shader->_attrLists->append(listOf({s}));
    shader->_passMask->setBitCount(3);
    shader->_passMask->setBit(0, true);
    shader->_passMask->setBit(2, true); // pass 1 is off
    kvGeometry* kids[2] = {geometry(), geometry()};
    for (kvGeometry* g : kids)
        shader->appendChild(g);
    kvAttr* blendDefault = defaultOf(kvBlendStateAttr::getClassMeta());
    EXPECT_EQ(walk(shader), (std::vector<kvAttr*>{passState[0], drawOf(kids[0]), passState[2],
                                                  drawOf(kids[0]), blendDefault}))
        << "pass 2 draws child 2 mod 2";

    shader->_childMode = kvShader::ALL_PER_PASS;
    EXPECT_EQ(walk(shader),
              (std::vector<kvAttr*>{passState[0], drawOf(kids[0]), drawOf(kids[1]), passState[2],
                                    drawOf(kids[0]), drawOf(kids[1]), blendDefault}));

    // Pass model-view: the pass's matrix on top of the view.
    auto* mvm = attr<kvModelViewMatrixAttr>();
    auto* probed = node<kvShader>();
    probed->_attrLists->append(listOf({}));
    probed->_mvmList->append(mvm);
    probed->_transformList->setCount(1);
    probed->_transformList->set(0, translation(1, 2, 3));
    probed->_passMask->setBitCount(1);
    probed->_passMask->setBit(0, true);
    probed->appendChild(node<tstProbe>());
    const kvMatrix44f view = translation(0, 0, -10);
    traversal->setViewMatrix(&view);
    walk(probed);
    ASSERT_EQ(gSights.size(), 1u);
    EXPECT_TRUE(near(gSights[0].modelView, translation(1, 2, -7)));

    // A shader without children does nothing.
    auto* empty = node<kvShader>();
    empty->_attrLists->append(listOf({passState[0]}));
    empty->_passMask->setBitCount(1);
    empty->_passMask->setBit(0, true);
    EXPECT_TRUE(walk(empty).empty());
}

TEST_F(RowTest, InheritingPassesKeepTheirStateUntilTheLastPass) {
    auto* blend = state<kvBlendStateAttr>();
    auto* dither = state<kvDitherStateAttr>();
    kvGeometry* kids[2] = {geometry(), geometry()};
    kvAttr* blendDefault = defaultOf(kvBlendStateAttr::getClassMeta());
    for (bool inherit : {false, true}) {
        auto* shader = node<kvShader>();
        shader->_attrLists->append(listOf({blend}));
        shader->_attrLists->append(listOf({dither}));
        shader->_passMask->setBitCount(2);
        shader->_passMask->setBit(0, true);
        shader->_passMask->setBit(1, true);
        shader->_passInherit = inherit;
        for (kvGeometry* g : kids)
            shader->appendChild(g);
        const std::vector<kvAttr*> out = walk(shader);
        auto at = [&](kvAttr* a) { return std::find(out.begin(), out.end(), a) - out.begin(); };
        ASSERT_EQ(count(out, drawOf(kids[1])), 1u);
        // Without inheritance the blend state is restored before pass 1 draws child 1.
        EXPECT_EQ(at(blendDefault) < at(drawOf(kids[1])), !inherit) << inherit;
        EXPECT_EQ(count(out, blendDefault), 1u) << inherit;
    }
}

TEST_F(RowTest, BackEndShaderConfiguresThenShadesInsideItsPackage) {
    auto* shader = node<tstShader2>();
    kvGeometry* child = geometry();
    shader->appendChild(child);
    auto* root = node<kvGroup>();
    root->appendChild(shader);
    kvGeometry* after = geometry();
    root->appendChild(after);

    // Configuration fails: the children are shown unshaded.
    shader->needsConfigure = true;
    shader->configureOk = false;
    EXPECT_EQ(walk(root), (std::vector<kvAttr*>{drawOf(child), drawOf(after)}));
    EXPECT_EQ(shader->configures, 1);
    EXPECT_EQ(shader->shades, 0);

    // Configured: update, then shade; PRUNE reaches the parent, which skips later siblings.
    shader->configureOk = true;
    shader->answer = KV_TRAVERSAL_PRUNE;
    EXPECT_TRUE(walk(root).empty());
    EXPECT_EQ(shader->updates, 1);
    EXPECT_EQ(shader->shades, 1);
    EXPECT_FALSE(shader->compoundOpen);

    // With render packages on, shading happens inside a compound package of the shader's transparency.
    shader->needsConfigure = false;
    shader->answer = KV_TRAVERSAL_CONTINUE;
    shader->setRenderPackageState(true);
    shader->_isTransparent = true;
    walk(root);
    EXPECT_EQ(shader->configures, 2);
    EXPECT_TRUE(shader->compoundOpen);
    EXPECT_TRUE(shader->compoundTransparent);
    EXPECT_FALSE(traversal->_sorter->_isCompoundPackageOpen);
}

TEST_F(RowTest, MultiTextureShaderWalksItsChildrenOncePerPlatformPass) {
    // Two modulating layers fit the context's four texture units: one render pass.
    auto* shader = node<kvMultiTextureShader>();
    kvSmartPointer<kvTextureAttr> first, second;
    first.adopt(kvTextureAttr::_instantiate());
    second.adopt(kvTextureAttr::_instantiate());
    shader->setTexture(0, first.get());
    shader->setTexture(1, second.get());
    kvGeometry* child = geometry();
    shader->appendChild(child);
    const std::vector<kvAttr*> out = walk(shader);
    EXPECT_TRUE(shader->_isOptimized);
    EXPECT_EQ(shader->_numTextureStages, 4) << "from the context's capability answer";
    EXPECT_EQ(shader->_platformAttrLists->getCount(), 1);
    EXPECT_EQ(count(out, drawOf(child)), 1u);
    EXPECT_FALSE(traversal->_sorter->_isCompoundPackageOpen);
}

TEST_F(RowTest, SegmentDrawsTheNodeItsNameIsOverriddenBy) {
    auto* outer = node<kvSegment>("arm");
    kvGeometry* own = geometry();
    outer->appendChild(own);
    // The substitute holds a segment of the same name, which shows its own children.
    auto* substitute = node<kvGroup>();
    kvGeometry* replacement = geometry();
    substitute->appendChild(replacement);
    auto* inner = node<kvSegment>("arm");
    kvGeometry* innerOwn = geometry();
    inner->appendChild(innerOwn);
    substitute->appendChild(inner);

    EXPECT_EQ(walk(outer), std::vector<kvAttr*>{drawOf(own)}) << "no override";
    const std::vector<kvAttr*> out = walk(outer, [&] { traversal->pushSegmentOverride("ARM", substitute); });
    EXPECT_EQ(out, (std::vector<kvAttr*>{drawOf(replacement), drawOf(innerOwn)}));
    EXPECT_EQ(traversal->getSegmentOverride("arm"), substitute) << "the override is back after the walk";
    EXPECT_EQ(traversal->getSegmentOverrideCount("arm"), 1);
    traversal->popSegmentOverride("arm");

    auto* nameless = node<kvSegment>();
    kvGeometry* g = geometry();
    nameless->appendChild(g);
    EXPECT_EQ(walk(nameless, [&] { traversal->pushSegmentOverride("", substitute); }),
              std::vector<kvAttr*>{drawOf(g)});
}

TEST_F(RowTest, InverseKinematicsNodesRecordTheMatricesAboveThem) {
    const kvMatrix44f view = translation(0, 0, -10);
    auto* handle = node<kvInverseKinematicsHandle>();
    handle->_m = translation(1, 0, 0);
    handle->appendChild(node<tstProbe>());
    auto* joint = node<kvInverseKinematicsJoint>();
    auto* above = node<kvTransform>();
    above->_m = translation(0, 2, 0);
    above->appendChild(joint);
    auto* root = node<kvGroup>();
    root->appendChild(handle);
    root->appendChild(above);
    traversal->setViewMatrix(&view);
    walk(root);
    EXPECT_TRUE(near(handle->_globalTransform, translation(1, 0, -10)));
    ASSERT_EQ(gSights.size(), 1u);
    EXPECT_TRUE(near(gSights[0].modelView, translation(1, 0, -10)));
    EXPECT_TRUE(near(joint->_exclusiveTransform, translation(0, 2, -10)));

    // The solver walks each chain's first joint under the matrix that joint
    // saw, whatever stands above the solver; the joint's children follow.
    auto* solver = node<kvInverseKinematicsSolver>();
    auto* chained = node<kvInverseKinematicsHandle>();
    chained->_ikChain->append(joint);
    solver->_ikHandles->append(chained);
    solver->_ikHandles->append(node<kvInverseKinematicsHandle>()); // an empty chain is skipped
    auto* under = node<tstProbe>();
    joint->appendChild(under);
    joint->_m = translation(0, 0, 1);
    auto* moved = node<kvTransform>();
    moved->_m = translation(5, 5, 5);
    moved->appendChild(solver);
    gSights.clear();
    walk(moved);
    EXPECT_TRUE(near(joint->_exclusiveTransform, translation(0, 2, -10)));
    ASSERT_EQ(gSights.size(), 1u);
    EXPECT_TRUE(near(gSights[0].modelView, translation(0, 2, -9)))
        << "joint matrix on top of its chain's base";
}

TEST_F(RowTest, MultiResolutionMeshChoosesDetailByViewDistance) {
    auto* core = attr<kvMultiResolutionMeshCore>();
    core->_minimumPolygonCount = 0;
    core->_maximumPolygonCount = 1000;
    auto* mesh = geometry<kvMultiResolutionMeshInstance>();
    kvSmartPointerAssign(mesh->_mrmCore, core);
    mesh->_nearEvaluationDistance = 10;
    mesh->_farEvaluationDistance = 30;
    using M = kvMultiResolutionMeshInstance;
    const struct {
        float distance;
        int policy;
        uint32_t polygons;
    } cases[] = {
        {10, M::EVALUATION_LINEAR, 1000},     {30, M::EVALUATION_LINEAR, 0},
        {20, M::EVALUATION_LINEAR, 500},      {20, M::EVALUATION_SQUARED, 250},
        {20, M::EVALUATION_SQUARE_ROOT, 707}, {25, M::EVALUATION_NONE, 1000},
        {5, M::EVALUATION_SQUARED, 1000},     {40, M::EVALUATION_SQUARE_ROOT, 0},
    };
    for (const auto& c : cases) {
        const kvMatrix44f view = translation(0, 0, -c.distance);
        traversal->setViewMatrix(&view);
        mesh->_evaluationPolicy = c.policy;
        EXPECT_EQ(walk(mesh), std::vector<kvAttr*>{drawOf(mesh)});
        EXPECT_EQ(mesh->_currentPolygonCount, c.polygons) << c.distance << " policy " << c.policy;
    }
    // An invisible mesh keeps its detail and draws nothing.
    const kvMatrix44f nearView = translation(0, 0, -1);
    traversal->setViewMatrix(&nearView);
    walk(mesh);
    mesh->setFlags(kvNode::IS_INVISIBLE, true);
    const kvMatrix44f farView = translation(0, 0, -100);
    traversal->setViewMatrix(&farView);
    EXPECT_TRUE(walk(mesh).empty());
    EXPECT_EQ(mesh->_currentPolygonCount, 1000u);
}

TEST_F(RowTest, MorphsDrawAsGeometryAndBlendedMorphsNormalizeNormals) {
    auto* root = node<kvGroup>();
    auto* morph = geometry<kvMorphInstance>();
    auto* morph2 = geometry<kvMorphInstance2>();
    root->appendChild(morph);
    root->appendChild(morph2);
    kvAttr* normalizeDefault = defaultOf(kvNormalizeNormalsStateAttr::getClassMeta());
    kvAttr* normalizeOn = traversal->_normalizeNormalsEnable;
    EXPECT_EQ(walk(root),
              (std::vector<kvAttr*>{drawOf(morph), normalizeOn, drawOf(morph2), normalizeDefault}));
    EXPECT_EQ(traversal->_attrStack->getCurrentAttr(kvNormalizeNormalsStateAttr::getClassMeta()),
              normalizeDefault);

    morph->setFlags(kvNode::IS_INVISIBLE, true);
    morph2->setFlags(kvNode::IS_INVISIBLE, true);
    EXPECT_TRUE(walk(root).empty());
}

TEST_F(RowTest, BoneSelectDrawsUnderThePublishedBoneMatrix) {
    kvMatrix44f palette[3] = {translation(0, 0, -10), translation(1, 0, 0), translation(0, 3, 0)};
    auto* select = node<kvModelViewMatrixBoneSelect>();
    select->_matrixIndex = 2;
    select->appendChild(node<tstProbe>());
    auto publish = [&] { traversal->_boneMatrixPaletteList->append(palette); };
    walk(select, publish);
    ASSERT_EQ(gSights.size(), 1u);
    EXPECT_TRUE(near(gSights[0].modelView, translation(0, 3, -10)));

    // No palette published, or no bone: the children are not drawn.
    gSights.clear();
    walk(select);
    select->_matrixIndex = -1;
    walk(select, publish);
    EXPECT_TRUE(gSights.empty());
}

TEST_F(RowTest, BlendMatrixSelectPicksPaletteMatricesAroundItsAttributes) {
    kvMatrix44f palette[3] = {translation(1, 0, 0), translation(2, 0, 0), translation(3, 0, 0)};
    auto* select = node<kvBlendMatrixSelect>();
    select->_blendMatrixIndices->append(2);
    select->_blendMatrixIndices->append(0);
    auto* blend = state();
    select->setAttrs(listOf({blend}));
    select->appendChild(node<tstProbe>());
    kvGeometry* g = geometry();
    select->appendChild(g);
    auto publish = [&](int length) {
        return [&, length] {
            // The frame's reset empties the palettes and the counts parallel to them.
            traversal->_blendMatrixPaletteList->append(palette);
            traversal->_blendMatrixPaletteLengths->append(length);
        };
    };
    std::vector<kvAttr*> out = walk(select, publish(3));
    ASSERT_EQ(gSights.size(), 1u);
    ASSERT_NE(gSights[0].blend, nullptr);
    ASSERT_EQ(gSights[0].blendMatrices.size(), 2u);
    EXPECT_TRUE(near(gSights[0].blendMatrices[0], palette[2]));
    EXPECT_TRUE(near(gSights[0].blendMatrices[1], palette[0]));
    EXPECT_EQ(count(out, blend), 1u) << "the node's own attributes are pushed too";
    EXPECT_EQ(count(out, drawOf(g)), 1u);
    EXPECT_EQ(count(out, gSights[0].blend), 1u);
    kvAttr* blendDefault = defaultOf(kvBlendMatricesAttr::getClassMeta());
    EXPECT_EQ(traversal->_attrStack->getCurrentAttr(kvBlendMatricesAttr::getClassMeta()), blendDefault);

    // More indices than the pooled attribute held: its cache grows.
    select->_blendMatrixIndices->append(1);
    gSights.clear();
    walk(select, publish(3));
    ASSERT_EQ(gSights.size(), 1u);
    ASSERT_EQ(gSights[0].blendMatrices.size(), 3u);
    EXPECT_TRUE(near(gSights[0].blendMatrices[2], palette[1]));
    EXPECT_GE(gSights[0].blend->_matrixCacheCapacity, 3u);

    // An index the palette does not hold, or no palette: a plain attribute set.
    for (int length : {2, -1}) {
        gSights.clear();
        out =
            walk(select, length < 0 ? std::function<void()>([] {}) : std::function<void()>(publish(length)));
        ASSERT_EQ(gSights.size(), 1u) << length;
        EXPECT_EQ(gSights[0].blend, blendDefault) << length;
        EXPECT_EQ(count(out, drawOf(g)), 1u) << length;
        EXPECT_EQ(count(out, blend), 1u) << length;
    }
}

} // namespace
