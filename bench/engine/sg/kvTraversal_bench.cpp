// One frame of a scene of 10,000 nodes, 1,000 of whose geometries are in
// view, on the OpenGL back end (Mesa, offscreen): the frustum-cull walk
// alone (reset, apply, output), and the walk plus drawing its output. The
// baseline draws the same 1,000 visible geometries straight from a list,
// without a scene graph. Each reports its share of a 60 Hz frame.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/agle/kvAGLEPlatform.h"
#include "engine/agle/kvAGLEVisualContext.h"
#include "engine/attrs/kvGeometryAttr.h"
#include "engine/attrs/kvStateAttrs.h"
#include "engine/core/ark/kvArkCore.h"
#include "engine/core/io/kvOutput.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvVertexArray.h"
#include "engine/math/kvAABox.h"
#include "engine/sg/kvAttrSet.h"
#include "engine/sg/kvFrustCullTraversal.h"
#include "engine/sg/kvSgLibrary.h"
#include "platform/adm/adm.h"

using namespace Zuz;
using namespace Zuz::Attrs;
using namespace Zuz::Gfx;
using namespace Zuz::Math;
using namespace Zuz::Sg;

namespace {

// 1 root + 99 groups + 99 x 100 geometries = 10,000 nodes; 10 groups (1,000 geometries) in view.
constexpr int kGroups = 99;
constexpr int kGeometriesPerGroup = 100;
constexpr int kVisibleGroups = 10;

struct Scene {
    kvAGLEVisualContext* context = nullptr;
    kvGroup* root = nullptr;
    kvFrustCullTraversal* traversal = nullptr;
    std::vector<kvAttr*> visibleDraws;
    int nodes = 0;
    int visibleGeometries = 0;
    bool ok = false;
};

void setBox(kvNode* node, kvVec3f lo, kvVec3f hi) {
    auto* box = kvAABox::_instantiate();
    box->_min = lo;
    box->_max = hi;
    Core::kvSmartPointerAssign(node->_bound, static_cast<kvVolume*>(box));
    box->release();
}

// A small triangle at (x, y, z).
kvGeometry* makeGeometry(kvVisualContext* vc, float x, float y, float z, unsigned color) {
    auto* draw = kvGeometryAttr1_5::_instantiate();
    draw->configureVertexArray(kvVertexFormat(kvVertexFormat::kPosition | kvVertexFormat::kColor), 3, 0, vc);
    const kvVec3f p[3] = {{x - 0.1f, y - 0.1f, z}, {x + 0.1f, y - 0.1f, z}, {x, y + 0.1f, z}};
    for (unsigned v = 0; v < 3; ++v) {
        draw->_vertexArray->setPosition(v, p[v]);
        draw->_vertexArray->setColor(v, color);
    }
    draw->configurePrimitive(KV_GFX_DRAW_TRIANGLES, 1, 0);
    auto* list = kvAttrList::_instantiate();
    list->append(draw);
    draw->release();
    auto* g = kvGeometry::_instantiate();
    g->setAttrs(list);
    list->release();
    setBox(g, {x - 0.1f, y - 0.1f, z}, {x + 0.1f, y + 0.1f, z});
    return g;
}

Scene& scene() {
    static Scene s = [] {
        Scene made;
        Core::kvRefKelvane(Core::kKelvaneVersion);
        Core::kvOutput::_PrintfForStdOut = false;
        admSetSurfaceKind(AdmSurfaceKind::Offscreen);
        static const AdmModeEntry modes[] = {{256, 256, 60000}};
        admSetModeTable(modes, 1);
        kvAGLEInstallPlatform();
        kvArkRegisterForKVBFiles();
        Core::kvObject* object = kvVisualContext::_instantiateFromPool(nullptr);
        if (!object || !object->isOfType(kvAGLEVisualContext::getClassMetaSafe()))
            return made;
        made.context = static_cast<kvAGLEVisualContext*>(object);
        kvRenderDestinationFormat format;
        format._width = 256;
        format._height = 256;
        format._depthBits = 24;
        format._stencilBits = 8;
        if (made.context->createRenderDestination(&format) < 0 || made.context->open() != Core::kSuccess)
            return made;
        kvMatrix44f projection;
        projection.makePerspectiveProjection(-1, 1, -1, 1, 1, 100);
        made.context->setMatrix(KV_GFX_MATRIX_STACK_PROJECTION, projection);

        made.root = kvGroup::_instantiate();
        made.nodes = 1;
        for (int g = 0; g < kGroups; ++g) {
            const bool inView = g < kVisibleGroups;
            // In view: a column of triangles at z -10; otherwise far to the side.
            const float gx = inView ? -4.5f + float(g) : 200.0f + float(g) * 3;
            auto* group = kvGroup::_instantiate();
            setBox(group, {gx - 0.5f, -5, -10}, {gx + 0.5f, 5, -10});
            made.root->appendChild(group);
            group->release();
            ++made.nodes;
            for (int k = 0; k < kGeometriesPerGroup; ++k) {
                const float y = -4.95f + float(k) * 0.1f;
                kvGeometry* geometry = makeGeometry(made.context, gx, y, -10, 0xFF00FF00u + unsigned(k));
                group->appendChild(geometry);
                if (inView) {
                    made.visibleDraws.push_back(geometry->getAttr(0));
                    ++made.visibleGeometries;
                }
                geometry->release();
                ++made.nodes;
            }
        }
        made.traversal = kvFrustCullTraversal::_instantiate();
        made.traversal->setVisualContext(made.context);
        made.traversal->_sorter->setMode(kvSorter::SORT_TRANSPARENT_DISTANCE);
        made.traversal->_sorter->setTransparencyDrawMode(kvSorter::TRANSPARENCY_DRAW_NO_DEPTH_WRITE);
        // Buffers are made at the first draw; make them before anything is timed.
        for (kvAttr* a : made.visibleDraws)
            a->apply(made.context);
        glFinish();
        made.ok = true;
        return made;
    }();
    return s;
}

void report(benchmark::State& state) {
    Scene& s = scene();
    state.counters["nodes"] = s.nodes;
    state.counters["visible geometries"] = s.visibleGeometries;
    // elapsed / (iterations / 6000) = time per frame x 60 Hz x 100
    state.counters["% of 60Hz frame"] = benchmark::Counter(
        double(state.iterations()) / 6000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The same visible geometry drawn from a flat list, no scene graph.
void BM_DrawListBaseline(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ok) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    for (auto _ : state) {
        for (kvAttr* a : s.visibleDraws)
            a->apply(s.context);
        glFinish();
    }
    report(state);
}
BENCHMARK(BM_DrawListBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

// The frustum-cull walk of one frame: reset, view matrix, apply, output.
void BM_CullTraversal(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ok) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    int drawn = 0;
    for (auto _ : state) {
        s.traversal->reset();
        s.traversal->setViewMatrix(&kvMatrix44f::identityMatrix);
        s.traversal->apply(s.root);
        kvDisplayListAttr* out = s.traversal->getOutput();
        drawn = out ? out->_contents->getCount() : 0;
        benchmark::DoNotOptimize(out);
    }
    state.counters["output entries"] = drawn;
    report(state);
}
BENCHMARK(BM_CullTraversal)->Unit(benchmark::kMillisecond)->UseRealTime();

// The walk and the drawing of its output, to the end of the GPU work.
void BM_CullAndRender(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ok) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    for (auto _ : state) {
        s.traversal->reset();
        s.traversal->setViewMatrix(&kvMatrix44f::identityMatrix);
        s.traversal->apply(s.root);
        if (kvDisplayListAttr* out = s.traversal->getOutput())
            out->apply(s.context);
        glFinish();
    }
    report(state);
}
BENCHMARK(BM_CullAndRender)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
