// Drawing through the OpenGL render context against the same work sent
// straight to OpenGL, in the same run on the same offscreen surface: many
// small batches (per-call cost: matrix, array binding, draw) and one large
// batch (per-triangle cost, mostly the rasteriser's).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/agle/kvAGLEPlatform.h"
#include "engine/agle/kvAGLEVisualContext.h"
#include "engine/core/ark/kvArkCore.h"
#include "engine/core/io/kvOutput.h"
#include "engine/gfx/kvGfxLibrary.h"
#include "engine/gfx/kvVertexArray.h"
#include "platform/adm/adm.h"

using namespace Zuz::Gfx;
using Zuz::Math::kvMatrix44f;
using Zuz::Math::kvVec3f;

namespace {

constexpr int kSide = 256;
constexpr int kBatches = 256;
constexpr int kBatchVertices = 16;
constexpr int kLargeVertices = 10002; // a 10,000-triangle strip

struct Strip {
    std::vector<float> positions;
    std::vector<uint32_t> colors;
};

// A zig-zag strip of tiny triangles inside one 4 x 4 pixel cell, so that the
// rasteriser's share of the work stays small.
Strip makeStrip(int vertices, uint32_t color) {
    Strip s;
    for (int v = 0; v < vertices; ++v) {
        const float x = float((v / 2) % 4);
        const float y = float((v % 2) * 3 + (v / 8) % 2);
        s.positions.insert(s.positions.end(), {x, y, 0.0f});
        s.colors.push_back(color);
    }
    return s;
}

struct Scene {
    kvAGLEVisualContext* context = nullptr;
    std::vector<kvVertexArray*> engineArrays;
    kvVertexArray* engineLarge = nullptr;
    std::vector<GLuint> buffers;
    GLuint largeBuffer = 0;
    std::vector<kvMatrix44f> placements;
    bool ok = false;
};

kvVertexArray* engineArray(kvAGLEVisualContext* context, const Strip& s) {
    kvVertexArray* array = kvVertexArray::_instantiateFromPool(nullptr);
    const unsigned n = unsigned(s.colors.size());
    array->configure(kvVertexFormat(kvVertexFormat::kPosition | kvVertexFormat::kColor), n, 0, context);
    for (unsigned v = 0; v < n; ++v) {
        array->setPosition(v, kvVec3f(s.positions[3 * v], s.positions[3 * v + 1], s.positions[3 * v + 2]));
        array->setColor(v, s.colors[v]);
    }
    return array;
}

// Positions then colours in one buffer, as the context lays them out.
GLuint plainBuffer(const Strip& s) {
    GLuint name = 0;
    glGenBuffers(1, &name);
    glBindBuffer(GL_ARRAY_BUFFER, name);
    const GLsizeiptr positionBytes = GLsizeiptr(s.positions.size() * sizeof(float));
    const GLsizeiptr colorBytes = GLsizeiptr(s.colors.size() * sizeof(uint32_t));
    glBufferData(GL_ARRAY_BUFFER, positionBytes + colorBytes, nullptr, GL_STATIC_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, positionBytes, s.positions.data());
    glBufferSubData(GL_ARRAY_BUFFER, positionBytes, colorBytes, s.colors.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return name;
}

Scene& scene() {
    static Scene s = [] {
        Scene made;
        Zuz::Core::kvRefKelvane(Zuz::Core::kKelvaneVersion);
        Zuz::Core::kvOutput::_PrintfForStdOut = false;
        admSetSurfaceKind(AdmSurfaceKind::Offscreen);
        static const AdmModeEntry modes[] = {{kSide, kSide, 60000}};
        admSetModeTable(modes, 1);
        kvAGLEInstallPlatform();
        Zuz::libKVGfx_arkRegister();
        Zuz::Core::kvObject* object = kvVisualContext::_instantiateFromPool(nullptr);
        if (!object || !object->isOfType(kvAGLEVisualContext::getClassMetaSafe()))
            return made;
        made.context = static_cast<kvAGLEVisualContext*>(object);
        kvRenderDestinationFormat format;
        format._type = KV_GFX_RENDERDESTINATION_DOUBLE_BUFFERED_VISUAL;
        format._width = kSide;
        format._height = kSide;
        format._colorBits = 24;
        format._alphaBits = 8;
        format._depthBits = 24;
        if (made.context->createRenderDestination(&format) < 0 || made.context->open() != Zuz::Core::kSuccess)
            return made;
        kvMatrix44f ortho;
        ortho.makeOrthographicProjection(0, float(kSide), 0, float(kSide), -1, 1);
        made.context->setMatrix(KV_GFX_MATRIX_STACK_PROJECTION, ortho);
        for (int b = 0; b < kBatches; ++b) {
            const Strip strip = makeStrip(kBatchVertices, 0xFF000000u | uint32_t(b * 0x010203));
            made.engineArrays.push_back(engineArray(made.context, strip));
            made.buffers.push_back(plainBuffer(strip));
            kvMatrix44f place = kvMatrix44f::identityMatrix;
            place.setTranslation(kvVec3f(float((b % 16) * 16), float((b / 16) * 16), 0));
            made.placements.push_back(place);
        }
        const Strip large = makeStrip(kLargeVertices, 0xFF40C080u);
        made.engineLarge = engineArray(made.context, large);
        made.largeBuffer = plainBuffer(large);
        made.ok = true;
        return made;
    }();
    return s;
}

void bindPlain(GLuint buffer, int vertices) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glVertexPointer(3, GL_FLOAT, 12, nullptr);
    glEnableClientState(GL_VERTEX_ARRAY);
    glColorPointer(4, GL_UNSIGNED_BYTE, 4, reinterpret_cast<const void*>(size_t(vertices) * 12));
    glEnableClientState(GL_COLOR_ARRAY);
}

void smallBatchesEngine(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ok) {
        state.SkipWithError("no render context");
        return;
    }
    for (auto _ : state) {
        for (int b = 0; b < kBatches; ++b) {
            s.context->setMatrix(KV_GFX_MATRIX_STACK_MODELVIEW, s.placements[size_t(b)]);
            s.context->setVertexArray(s.engineArrays[size_t(b)]);
            s.context->draw(KV_GFX_DRAW_TRIANGLE_STRIP, kBatchVertices - 2, 0);
        }
        glFinish();
    }
    s.context->setVertexArray(nullptr);
    state.counters["draws/s"] =
        benchmark::Counter(double(state.iterations()) * kBatches, benchmark::Counter::kIsRate);
    state.SetItemsProcessed(state.iterations() * kBatches * (kBatchVertices - 2));
}

void smallBatchesPlainGL(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ok) {
        state.SkipWithError("no render context");
        return;
    }
    for (auto _ : state) {
        glMatrixMode(GL_MODELVIEW);
        for (int b = 0; b < kBatches; ++b) {
            glLoadMatrixf(&s.placements[size_t(b)][0]);
            bindPlain(s.buffers[size_t(b)], kBatchVertices);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, kBatchVertices);
        }
        glFinish();
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    state.counters["draws/s"] =
        benchmark::Counter(double(state.iterations()) * kBatches, benchmark::Counter::kIsRate);
    state.SetItemsProcessed(state.iterations() * kBatches * (kBatchVertices - 2));
}

void largeBatchEngine(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ok) {
        state.SkipWithError("no render context");
        return;
    }
    for (auto _ : state) {
        s.context->setMatrix(KV_GFX_MATRIX_STACK_MODELVIEW, s.placements[0]);
        s.context->setVertexArray(s.engineLarge);
        s.context->draw(KV_GFX_DRAW_TRIANGLE_STRIP, kLargeVertices - 2, 0);
        glFinish();
    }
    s.context->setVertexArray(nullptr);
    state.SetItemsProcessed(state.iterations() * (kLargeVertices - 2));
}

void largeBatchPlainGL(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ok) {
        state.SkipWithError("no render context");
        return;
    }
    for (auto _ : state) {
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(&s.placements[0][0]);
        bindPlain(s.largeBuffer, kLargeVertices);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, kLargeVertices);
        glFinish();
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    state.SetItemsProcessed(state.iterations() * (kLargeVertices - 2));
}

} // namespace

BENCHMARK(smallBatchesEngine)->Unit(benchmark::kMicrosecond);
BENCHMARK(smallBatchesPlainGL)->Unit(benchmark::kMicrosecond);
BENCHMARK(largeBatchEngine)->Unit(benchmark::kMicrosecond);
BENCHMARK(largeBatchPlainGL)->Unit(benchmark::kMicrosecond);
