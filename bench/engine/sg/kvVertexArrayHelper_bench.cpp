// Welding and stripping a 100,352-triangle grid mesh (a non-indexed triangle
// list, 301,056 vertices) with the geometry helper, against a plain
// index-dedup baseline (a hash map from vertex bytes to output index) in the
// same run. Reports triangles per second.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/agle/kvAGLEPlatform.h"
#include "engine/attrs/kvGeometryAttr.h"
#include "engine/core/ark/kvArkCore.h"
#include "engine/core/io/kvOutput.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvIndexArray.h"
#include "engine/gfx/kvVertexArray.h"
#include "engine/sg/kvSgLibrary.h"
#include "engine/sg/kvVertexArrayHelper.h"

using namespace Zuz;
using namespace Zuz::Attrs;
using namespace Zuz::Core;
using namespace Zuz::Gfx;
using namespace Zuz::Math;
using namespace Zuz::Sg;

namespace {

constexpr unsigned kSide = 224; // 224 x 224 quads, two triangles each
constexpr unsigned kTriangles = 2 * kSide * kSide;

struct Mesh {
    kvGeometryAttr* attr = nullptr;
    std::vector<float> corners; // x, y, z, nx, ny, nz, u, v per triangle corner
    bool ok = false;
};

Mesh& mesh() {
    static Mesh m = [] {
        Mesh made;
        kvRefKelvane(kKelvaneVersion);
        kvOutput::_PrintfForStdOut = false;
        kvAGLEInstallPlatform();
        Sg::kvArkRegisterForKVBFiles();
        made.attr = kvGeometryAttr1_5::_instantiate();
        kvVertexFormat format(kvVertexFormat::kPosition | kvVertexFormat::kNormal);
        format.setTextureCoordCount(1);
        made.attr->configureVertexArray(format, 3 * kTriangles, 0, nullptr);
        kvVertexArray* va = made.attr->_vertexArray;
        unsigned v = 0;
        auto corner = [&](unsigned x, unsigned y) {
            const kvVec3f p(float(x), float(y), float((x * 7 + y * 3) % 5));
            va->setPosition(v, p);
            va->setNormal(v, kvVec3f(0, 0, 1));
            va->setTextureCoord(0, v, kvVec2f(float(x) / kSide, float(y) / kSide));
            made.corners.insert(made.corners.end(),
                                {p.x, p.y, p.z, 0, 0, 1, float(x) / kSide, float(y) / kSide});
            ++v;
        };
        for (unsigned y = 0; y < kSide; ++y)
            for (unsigned x = 0; x < kSide; ++x) {
                corner(x, y), corner(x + 1, y), corner(x + 1, y + 1);
                corner(x, y), corner(x + 1, y + 1), corner(x, y + 1);
            }
        made.attr->configurePrimitive(KV_GFX_DRAW_TRIANGLES, kTriangles, 0);
        made.ok = v == 3 * kTriangles;
        return made;
    }();
    return m;
}

void rate(benchmark::State& state) {
    state.counters["triangles/s"] =
        benchmark::Counter(double(state.iterations()) * kTriangles, benchmark::Counter::kIsRate);
}

// Baseline: one pass over the corners, a hash map from the corner's bytes to
// its output index.
void BM_PlainIndexDedup(benchmark::State& state) {
    Mesh& m = mesh();
    const size_t stride = 8 * sizeof(float);
    for (auto _ : state) {
        std::unordered_map<std::string_view, uint32_t> seen;
        seen.reserve(m.corners.size() / 8);
        std::vector<float> unique;
        std::vector<uint32_t> indices(m.corners.size() / 8);
        const char* bytes = reinterpret_cast<const char*>(m.corners.data());
        for (size_t c = 0; c < indices.size(); ++c) {
            const auto [at, fresh] =
                seen.try_emplace(std::string_view(bytes + c * stride, stride), uint32_t(unique.size() / 8));
            if (fresh)
                unique.insert(unique.end(), m.corners.begin() + long(c * 8),
                              m.corners.begin() + long(c * 8 + 8));
            indices[c] = at->second;
        }
        benchmark::DoNotOptimize(indices.data());
    }
    rate(state);
}
BENCHMARK(BM_PlainIndexDedup)->Unit(benchmark::kMillisecond);

void BM_HelperWeld(benchmark::State& state) {
    Mesh& m = mesh();
    if (!m.ok) {
        state.SkipWithError("no mesh");
        return;
    }
    kvSmartPointer<kvVertexArrayHelper> helper;
    helper.adopt(kvVertexArrayHelper::_instantiate());
    unsigned unique = 0;
    for (auto _ : state) {
        kvSmartPointer<kvVertexArray> vertices;
        kvSmartPointer<kvIndexArray> indices;
        helper->reindexTriangles(m.attr->_vertexArray, vertices, indices);
        unique = vertices.get() ? vertices->_numVerts : 0;
    }
    state.counters["vertices kept"] = unique;
    rate(state);
}
BENCHMARK(BM_HelperWeld)->Unit(benchmark::kMillisecond);

void BM_HelperStrip(benchmark::State& state) {
    Mesh& m = mesh();
    if (!m.ok) {
        state.SkipWithError("no mesh");
        return;
    }
    kvSmartPointer<kvVertexArrayHelper> helper;
    helper.adopt(kvVertexArrayHelper::_instantiate());
    kvSmartPointer<kvVertexArray> vertices;
    kvSmartPointer<kvIndexArray> indices;
    helper->reindexTriangles(m.attr->_vertexArray, vertices, indices);
    kvSmartPointer<kvGeometryAttr> welded;
    welded.adopt(kvGeometryAttr1_5::_instantiate());
    welded->_vertexArray = vertices.get();
    vertices->incrementRefCount();
    welded->configureIndexArray(indices.get());
    welded->configurePrimitive(KV_GFX_DRAW_TRIANGLES, kTriangles, 0);
    unsigned strips = 0;
    for (auto _ : state) {
        kvSmartPointer<kvGeometryAttr> out;
        helper->strip(welded.get(), out);
        strips = out.get() ? out->_numPrims : 0;
    }
    state.counters["strips"] = strips;
    rate(state);
}
BENCHMARK(BM_HelperStrip)->Unit(benchmark::kMillisecond);

} // namespace
