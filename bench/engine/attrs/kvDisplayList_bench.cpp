// The 20 commonest state attributes sent to the OpenGL render context one by
// one through their apply (the baseline), against the same run replayed from
// the compiled display list, in the same process on the same offscreen
// surface. Two alternating sets keep every call a real state change.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/agle/kvAGLEPlatform.h"
#include "engine/agle/kvAGLEVisualContext.h"
#include "engine/attrs/kvAttrsLibrary.h"
#include "engine/attrs/kvDisplayListAttr.h"
#include "engine/attrs/kvMatrixAttrs.h"
#include "engine/attrs/kvStateAttrs.h"
#include "engine/core/ark/kvArkCore.h"
#include "engine/core/io/kvOutput.h"
#include "engine/gfx/kvGfxLibrary.h"
#include "platform/adm/adm.h"

using namespace Zuz;
using namespace Zuz::Attrs;
using namespace Zuz::Gfx;

namespace {

constexpr int kAttrs = 20;

// One of two states per attribute: variant 0 or 1.
std::vector<kvAttr*> makeSet(int v) {
    std::vector<kvAttr*> set;
    auto add = [&](kvAttr* a) { set.push_back(a); };
    {
        auto* a = kvAlphaStateAttr::_instantiate();
        a->_enabled = v;
        add(a);
    }
    {
        auto* a = kvAlphaFunctionAttr::_instantiate();
        a->_refValue = v ? 0.5f : 0.25f;
        add(a);
    }
    {
        auto* a = kvBlendStateAttr::_instantiate();
        a->_enabled = v;
        add(a);
    }
    {
        auto* a = kvBlendFunctionAttr::_instantiate();
        a->_src = v ? KV_GFX_BLENDING_FUNCTION_ONE : KV_GFX_BLENDING_FUNCTION_SOURCE_ALPHA;
        add(a);
    }
    {
        auto* a = kvCullFaceAttr::_instantiate();
        a->_enabled = true;
        a->_mode = v;
        add(a);
    }
    {
        auto* a = kvDepthFunctionAttr::_instantiate();
        a->_func = v ? KV_GFX_DEPTH_TEST_FUNCTION_LESS : KV_GFX_DEPTH_TEST_FUNCTION_LEQUAL;
        add(a);
    }
    {
        auto* a = kvDepthStateAttr::_instantiate();
        a->_enabled = v;
        add(a);
    }
    {
        auto* a = kvDepthWriteStateAttr::_instantiate();
        a->_enabled = v;
        add(a);
    }
    {
        auto* a = kvFogStateAttr::_instantiate();
        a->_enabled = v;
        add(a);
    }
    {
        auto* a = kvFogAttr::_instantiate();
        a->_farVal = v ? 500.0f : 1000.0f;
        add(a);
    }
    {
        auto* a = kvLightingStateAttr::_instantiate();
        a->_enabled = v;
        add(a);
    }
    {
        auto* a = kvColorAttr::_instantiate();
        a->set(Math::kvVec4f(v ? 1.0f : 0.5f, 0.5f, 0.5f, 1));
        add(a);
    }
    {
        auto* a = kvMaterialAttr::_instantiate();
        a->setShininess(v ? 10.0f : 20.0f);
        add(a);
    }
    {
        auto* a = kvMaterialModeAttr::_instantiate();
        a->_mode = v ? KV_GFX_MATERIAL_COMPONENT_DIFFUSE : KV_GFX_MATERIAL_COMPONENT_AMBIENT_AND_DIFFUSE;
        add(a);
    }
    {
        auto* a = kvShadeModelAttr::_instantiate();
        a->_mode = v;
        add(a);
    }
    {
        auto* a = kvPolygonModeAttr::_instantiate();
        a->_mode = v;
        add(a);
    }
    {
        auto* a = kvStencilStateAttr::_instantiate();
        a->_enabled = v;
        add(a);
    }
    {
        auto* a = kvModelViewMatrixAttr::_instantiate();
        a->_m[12] = float(v);
        add(a);
    }
    {
        auto* a = kvProjectionMatrixAttr::_instantiate();
        a->_m[0] = v ? 0.5f : 1.0f;
        add(a);
    }
    {
        auto* a = kvTextureMatrixAttr::_instantiate();
        a->_m[13] = float(v);
        add(a);
    }
    return set;
}

struct Bench {
    kvAGLEVisualContext* context = nullptr;
    std::vector<kvAttr*> sets[2];
    kvDisplayListAttr* lists[2] = {};
    bool ok = false;
};

Bench& bench() {
    static Bench b = [] {
        Bench made;
        Core::kvRefKelvane(Core::kKelvaneVersion);
        Core::kvOutput::_PrintfForStdOut = false;
        admSetSurfaceKind(AdmSurfaceKind::Offscreen);
        static const AdmModeEntry modes[] = {{64, 64, 60000}};
        admSetModeTable(modes, 1);
        kvAGLEInstallPlatform();
        libKVGfx_arkRegister();
        libKVAttrs_arkRegister();
        Core::kvObject* object = kvVisualContext::_instantiateFromPool(nullptr);
        if (!object || !object->isOfType(kvAGLEVisualContext::getClassMetaSafe()))
            return made;
        made.context = static_cast<kvAGLEVisualContext*>(object);
        kvRenderDestinationFormat format;
        format._width = 64;
        format._height = 64;
        format._depthBits = 24;
        format._stencilBits = 8;
        if (made.context->createRenderDestination(&format) < 0 || made.context->open() != Core::kSuccess)
            return made;
        for (int v = 0; v < 2; ++v) {
            made.sets[v] = makeSet(v);
            made.lists[v] = kvDisplayListAttr::_instantiate();
            for (kvAttr* a : made.sets[v])
                made.lists[v]->_contents->append(a);
            made.lists[v]->_compileState = KV_DISPLAY_LIST_ATTR_COMPILE_ATTRIBUTE;
            made.lists[v]->setup(made.context);
            if (!made.lists[v]->_attributeArray || made.lists[v]->_contents->getCount() != 0)
                return made;
        }
        made.ok = true;
        return made;
    }();
    return b;
}

void BM_ApplyDirect(benchmark::State& state) {
    Bench& b = bench();
    if (!b.ok) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    int v = 0;
    for (auto _ : state) {
        for (kvAttr* a : b.sets[v])
            a->apply(b.context);
        v ^= 1;
    }
    glFinish();
    state.counters["state changes/s"] =
        benchmark::Counter(double(state.iterations()) * kAttrs, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ApplyDirect);

void BM_ReplayCompiled(benchmark::State& state) {
    Bench& b = bench();
    if (!b.ok) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    int v = 0;
    for (auto _ : state) {
        b.lists[v]->apply(b.context);
        v ^= 1;
    }
    glFinish();
    state.counters["state changes/s"] =
        benchmark::Counter(double(state.iterations()) * kAttrs, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReplayCompiled);

} // namespace
