// 1,000 lit, textured geometries (each its own vertex buffer and model
// matrix) drawn on the OpenGL back end (Mesa, offscreen), side by side in one
// run: a plain OpenGL loop of the same draws (the baseline), the scene graph
// with the geometries under a compiled graph, and the same scene through the
// frustum-cull walk. Each reports its time against the plain loop's.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "engine/agle/kvAGLEPlatform.h"
#include "engine/agle/kvAGLEVisualContext.h"
#include "engine/attrs/kvGeometryAttr.h"
#include "engine/attrs/kvLightAttr.h"
#include "engine/attrs/kvStateAttrs.h"
#include "engine/attrs/kvTextureAttr.h"
#include "engine/core/ark/kvArkCore.h"
#include "engine/core/io/kvOutput.h"
#include "engine/gfx/kvImage.h"
#include "engine/gfx/kvVertexArray.h"
#include "engine/math/kvAABox.h"
#include "engine/sg/kvAttrSet.h"
#include "engine/sg/kvCompiledGraph.h"
#include "engine/sg/kvFrustCullTraversal.h"
#include "engine/sg/kvLightSet.h"
#include "engine/sg/kvSgLibrary.h"
#include "engine/sg/kvTransform.h"
#include "platform/adm/adm.h"

using namespace Zuz;
using namespace Zuz::Attrs;
using namespace Zuz::Gfx;
using namespace Zuz::Math;
using namespace Zuz::Sg;

namespace {

constexpr int kSide = 256;
constexpr int kColumns = 40;
constexpr int kRows = 25; // 1,000 geometries

struct QuadVertex {
    float position[3];
    float normal[3];
    float uv[2];
};
const QuadVertex kQuad[4] = {{{-0.1f, -0.1f, 0}, {0, 0, 1}, {0, 0}},
                             {{0.1f, -0.1f, 0}, {0, 0, 1}, {1, 0}},
                             {{-0.1f, 0.1f, 0}, {0, 0, 1}, {0, 1}},
                             {{0.1f, 0.1f, 0}, {0, 0, 1}, {1, 1}}};

struct Scene {
    kvAGLEVisualContext* context = nullptr;
    kvGroup* compiledRoot = nullptr;
    kvGroup* walkedRoot = nullptr;
    kvFrustCullTraversal* traversal = nullptr;
    kvMatrix44f projection;
    std::vector<kvMatrix44f> placements;
    std::vector<GLuint> buffers;
    GLuint texture = 0;
    double plainSeconds = 0; // per frame, from the baseline
    bool ok = false;
};

template <class T> T* make() {
    return T::_instantiate();
}

kvGeometry* quadGeometry(kvVisualContext* vc) {
    auto* draw = make<kvGeometryAttr1_5>();
    kvVertexFormat format(kvVertexFormat::kPosition | kvVertexFormat::kNormal);
    format.setTextureCoordCount(1);
    draw->configureVertexArray(format, 4, 0, vc);
    for (unsigned v = 0; v < 4; ++v) {
        const QuadVertex& q = kQuad[v];
        draw->_vertexArray->setPosition(v, kvVec3f(q.position[0], q.position[1], q.position[2]));
        draw->_vertexArray->setNormal(v, kvVec3f(q.normal[0], q.normal[1], q.normal[2]));
        draw->_vertexArray->setTextureCoord(0, v, kvVec2f(q.uv[0], q.uv[1]));
    }
    draw->configurePrimitive(KV_GFX_DRAW_TRIANGLE_STRIP, 1, 0);
    draw->setPrimitiveLength(0, 4);
    auto* list = make<kvAttrList>();
    list->append(draw);
    draw->release();
    auto* geometry = make<kvGeometry>();
    geometry->setAttrs(list);
    list->release();
    auto* box = make<kvAABox>();
    box->_min = kvVec3f(-0.1f, -0.1f, 0);
    box->_max = kvVec3f(0.1f, 0.1f, 0);
    Core::kvSmartPointerAssign(geometry->_bound, static_cast<kvVolume*>(box));
    box->release();
    return geometry;
}

// root -> light states -> set (lighting, light, texture) -> holder -> 1,000 x (transform -> geometry)
kvGroup* buildScene(Scene& s, kvGroup* holder) {
    auto* lighting = make<kvLightingStateAttr>();
    lighting->setState(true);
    auto* light = make<kvLightAttr>();
    light->_lightType = KV_GFX_LIGHT_TYPE_DIRECTIONAL;
    light->setDirection(kvVec3f(0.3f, -0.2f, -1.0f));
    light->setDiffuse(kvVec4f(1, 1, 1, 1));
    auto* lightOn = make<kvLightStateAttr>();
    Core::kvSmartPointerAssign(lightOn->_light, light);
    lightOn->setState(true);
    auto* image = make<kvImage>();
    std::vector<unsigned char> texels(16 * 16 * 4);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = static_cast<unsigned char>(i * 37);
    image->load(texels.data(), KV_GFX_TEXTURE_FORMAT_RGBA_8888_32, 16, 16);
    auto* texture = make<kvTextureAttr>();
    texture->setImage(image, 0);
    auto* bind = make<kvTextureBindAttr>();
    bind->setTexture(texture);
    auto* stage = make<kvTextureStateAttr>();
    stage->setState(true);
    auto* list = make<kvAttrList>();
    for (kvAttr* a : std::initializer_list<kvAttr*>{lighting, light, bind, stage})
        list->append(a);
    auto* set = make<kvAttrSet>();
    set->setAttrs(list);
    auto* enables = make<kvLightStateAttrList>();
    enables->append(lightOn);
    auto* lightStates = make<kvLightStateSet>();
    lightStates->setLightStateAttrs(enables);
    auto* root = make<kvGroup>();
    root->appendChild(lightStates);
    lightStates->appendChild(set);
    set->appendChild(holder);
    for (const kvMatrix44f& place : s.placements) {
        auto* transform = make<kvTransform>();
        transform->setMatrix(&place);
        kvGeometry* geometry = quadGeometry(s.context);
        transform->appendChild(geometry);
        geometry->release();
        holder->appendChild(transform);
        transform->release();
    }
    for (Core::kvObject* o : std::initializer_list<Core::kvObject*>{
             lighting, light, lightOn, image, texture, bind, stage, list, set, enables, lightStates})
        o->release();
    return root;
}

GLuint plainBuffer() {
    GLuint name = 0;
    glGenBuffers(1, &name);
    glBindBuffer(GL_ARRAY_BUFFER, name);
    float positions[12], normals[12], uvs[8];
    for (int v = 0; v < 4; ++v)
        for (int c = 0; c < 3; ++c) {
            positions[3 * v + c] = kQuad[v].position[c];
            normals[3 * v + c] = kQuad[v].normal[c];
            if (c < 2)
                uvs[2 * v + c] = kQuad[v].uv[c];
        }
    glBufferData(GL_ARRAY_BUFFER, sizeof positions + sizeof normals + sizeof uvs, nullptr, GL_STATIC_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof positions, positions);
    glBufferSubData(GL_ARRAY_BUFFER, sizeof positions, sizeof normals, normals);
    glBufferSubData(GL_ARRAY_BUFFER, sizeof positions + sizeof normals, sizeof uvs, uvs);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return name;
}

const kvMatrix44f& view() {
    static const kvMatrix44f v = [] {
        kvMatrix44f m;
        m.makeTranslation(kvVec3f(0, 0, -10));
        return m;
    }();
    return v;
}

Scene& scene() {
    static Scene s = [] {
        Scene made;
        Core::kvRefKelvane(Core::kKelvaneVersion);
        Core::kvOutput::_PrintfForStdOut = false;
        admSetSurfaceKind(AdmSurfaceKind::Offscreen);
        static const AdmModeEntry modes[] = {{kSide, kSide, 60000}};
        admSetModeTable(modes, 1);
        kvAGLEInstallPlatform();
        kvArkRegisterForKVBFiles();
        Core::kvObject* object = kvVisualContext::_instantiateFromPool(nullptr);
        if (!object || !object->isOfType(kvAGLEVisualContext::getClassMetaSafe()))
            return made;
        made.context = static_cast<kvAGLEVisualContext*>(object);
        kvRenderDestinationFormat format;
        format._width = kSide;
        format._height = kSide;
        format._depthBits = 24;
        format._stencilBits = 8;
        if (made.context->createRenderDestination(&format) < 0 || made.context->open() != Core::kSuccess)
            return made;
        made.projection.makePerspectiveProjection(-0.5f, 0.5f, -0.5f, 0.5f, 1.0f, 100.0f);
        made.context->setMatrix(KV_GFX_MATRIX_STACK_PROJECTION, made.projection);
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column) {
                kvMatrix44f place;
                place.makeTranslation(kvVec3f(-4.8f + 0.24f * float(column), -4.8f + 0.38f * float(row), 0));
                made.placements.push_back(place);
            }
        made.compiledRoot = buildScene(made, make<kvCompiledGraph>());
        made.walkedRoot = buildScene(made, make<kvGroup>());
        made.traversal = kvFrustCullTraversal::_instantiate();
        made.traversal->setVisualContext(made.context);
        for (size_t i = 0; i < made.placements.size(); ++i)
            made.buffers.push_back(plainBuffer());
        glGenTextures(1, &made.texture);
        glBindTexture(GL_TEXTURE_2D, made.texture);
        std::vector<unsigned char> texels(16 * 16 * 4, 200);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
        made.ok = true;
        return made;
    }();
    return s;
}

void graphFrame(Scene& s, kvGroup* root) {
    s.traversal->reset();
    s.traversal->setViewMatrix(&view());
    s.traversal->apply(root);
    if (kvDisplayListAttr* out = s.traversal->getOutput())
        out->apply(s.context);
    s.context->resetVertexArrayState();
    glFinish();
}

template <class Frame> void timeFrames(benchmark::State& state, Frame frame, bool baseline) {
    Scene& s = scene();
    if (!s.ok) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    frame(); // buffers and compiled lists are made by the first frame
    const auto start = std::chrono::steady_clock::now();
    int64_t frames = 0;
    for (auto _ : state) {
        frame();
        ++frames;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(frames);
    if (baseline)
        s.plainSeconds = seconds;
    state.counters["ms/frame"] = seconds * 1e3;
    state.counters["x plain GL"] = s.plainSeconds > 0 ? seconds / s.plainSeconds : 0.0;
    state.counters["% of 60Hz frame"] = seconds * 60.0 * 100.0;
    state.counters["geometries"] = double(s.placements.size());
}

// The same draws as plain OpenGL: lighting and the texture set once, then per
// geometry its model-view matrix, its buffer's pointers and the draw.
void BM_PlainOpenGLLoop(benchmark::State& state) {
    Scene& s = scene();
    timeFrames(
        state,
        [&] {
            glMatrixMode(GL_PROJECTION);
            glLoadMatrixf(s.projection.m);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            const GLfloat towardsLight[4] = {-0.3f, 0.2f, 1.0f, 0.0f};
            const GLfloat white[4] = {1, 1, 1, 1};
            glLightfv(GL_LIGHT0, GL_POSITION, towardsLight);
            glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
            glEnable(GL_LIGHT0);
            glEnable(GL_LIGHTING);
            glBindTexture(GL_TEXTURE_2D, s.texture);
            glEnable(GL_TEXTURE_2D);
            glEnableClientState(GL_VERTEX_ARRAY);
            glEnableClientState(GL_NORMAL_ARRAY);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            for (size_t i = 0; i < s.buffers.size(); ++i) {
                kvMatrix44f modelView;
                modelView.multiply(s.placements[i], view());
                glLoadMatrixf(modelView.m);
                glBindBuffer(GL_ARRAY_BUFFER, s.buffers[i]);
                glVertexPointer(3, GL_FLOAT, 12, nullptr);
                glNormalPointer(GL_FLOAT, 12, reinterpret_cast<const void*>(48));
                glTexCoordPointer(2, GL_FLOAT, 8, reinterpret_cast<const void*>(96));
                glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            }
            glDisableClientState(GL_VERTEX_ARRAY);
            glDisableClientState(GL_NORMAL_ARRAY);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            glDisable(GL_TEXTURE_2D);
            glDisable(GL_LIGHTING);
            glFinish();
        },
        true);
}
BENCHMARK(BM_PlainOpenGLLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

// The geometries under a compiled graph: the walk replays its recorded list.
void BM_CompiledGraph(benchmark::State& state) {
    Scene& s = scene();
    timeFrames(
        state, [&] { graphFrame(s, s.compiledRoot); }, false);
}
BENCHMARK(BM_CompiledGraph)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every transform and geometry walked and culled each frame.
void BM_CullWalk(benchmark::State& state) {
    Scene& s = scene();
    timeFrames(
        state, [&] { graphFrame(s, s.walkedRoot); }, false);
}
BENCHMARK(BM_CullWalk)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
