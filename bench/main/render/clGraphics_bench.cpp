// One frame of the render layer with 200 models (cull, clear, draw the main scene, end, to the end
// of the GPU work) on Mesa's llvmpipe, offscreen at 640 x 480, against the same 200 textured squares
// drawn by a plain OpenGL loop (one matrix, one texture bind and one draw each) in the same run.
// Each reports milliseconds per frame and its share of a 60 Hz frame (16.7 ms).

#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/attrs/kvGeometryAttr.h"
#include "engine/attrs/kvStateAttrs.h"
#include "engine/attrs/kvTextureAttr.h"
#include "engine/core/ark/kvArkCore.h"
#include "engine/core/io/kvKVBFile.h"
#include "engine/core/io/kvOutput.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvImage.h"
#include "engine/gfx/kvVertexArray.h"
#include "engine/math/kvAABox.h"
#include "engine/sg/kvAttrSet.h"
#include "engine/sg/kvSceneInfo.h"
#include "engine/sg/kvSgLibrary.h"
#include "main/render/clGraphics.h"
#include "main/render/nsScreenDefault.h"
#include "platform/adm/adm.h"

using namespace Zuz;
using namespace Zuz::Attrs;
using namespace Zuz::Core;
using namespace Zuz::Gfx;
using namespace Zuz::Math;
using namespace Zuz::Sg;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kModels = 200;

const float kCorners[4][4] = {{-1, -1, 0, 0}, {1, -1, 1, 0}, {-1, 1, 0, 1}, {1, 1, 1, 1}};
unsigned char kTexels[4 * 4 * 4];

struct Bench {
    clGraphics* graphics = nullptr;
    std::vector<clModelObject*> models;
    std::vector<kvMatrix44f> postures;
    GLuint texture = 0;
    int coveredPixels = 0; // of one frame of the layer, checked before timing
    bool ok = false;
};

// The square scene file: an unlit, textured square facing +z.
std::string writeSquare(kvVisualContext* vc) {
    auto draw = kvSmartPointer<kvGeometryAttr1_5>();
    draw.adopt(kvGeometryAttr1_5::_instantiate());
    kvVertexFormat format(kvVertexFormat::kPosition);
    format.setTextureCoordCount(1);
    draw->configureVertexArray(format, 4, 0, vc);
    for (unsigned v = 0; v < 4; ++v) {
        draw->_vertexArray->setPosition(v, kvVec3f(kCorners[v][0], kCorners[v][1], 0));
        draw->_vertexArray->setTextureCoord(0, v, kvVec2f(kCorners[v][2], kCorners[v][3]));
    }
    draw->configurePrimitive(KV_GFX_DRAW_TRIANGLE_STRIP, 1, 0);
    draw->setPrimitiveLength(0, 4);
    kvSmartPointer<kvGeometry> geometry;
    geometry.adopt(kvGeometry::_instantiate());
    auto* drawList = kvAttrList::_instantiate();
    drawList->append(draw.get());
    geometry->setAttrs(drawList);
    drawList->release();
    auto* box = kvAABox::_instantiate();
    box->_min = kvVec3f(-1, -1, 0);
    box->_max = kvVec3f(1, 1, 0);
    kvSmartPointerAssign(geometry->_bound, static_cast<kvVolume*>(box));
    box->release();
    auto* image = static_cast<kvImage*>(kvImage::_instantiateFromPool(nullptr));
    image->load(kTexels, KV_GFX_TEXTURE_FORMAT_RGBA_8888_32, 4, 4);
    image->setName("bench.png");
    kvSmartPointer<kvTextureAttr> texture;
    texture.adopt(kvTextureAttr::_instantiate());
    texture->setImage(image, 0);
    image->release();
    kvSmartPointer<kvTextureBindAttr> bind;
    bind.adopt(kvTextureBindAttr::_instantiate());
    bind->setTexture(texture.get());
    kvSmartPointer<kvTextureStateAttr> stage;
    stage.adopt(kvTextureStateAttr::_instantiate());
    stage->setState(true);
    kvSmartPointer<kvLightingStateAttr> unlit;
    unlit.adopt(kvLightingStateAttr::_instantiate());
    unlit->setState(false);
    kvSmartPointer<kvAttrSet> look;
    look.adopt(kvAttrSet::_instantiate());
    auto* lookList = kvAttrList::_instantiate();
    for (kvAttr* a : std::initializer_list<kvAttr*>{unlit.get(), bind.get(), stage.get()})
        lookList->append(a);
    look->setAttrs(lookList);
    lookList->release();
    look->appendChild(geometry.get());
    kvSmartPointer<kvSceneInfo> info;
    info.adopt(kvSceneInfo::_instantiate());
    info->setSceneGraph(look.get());
    info->updateTextureList();
    kvSmartPointer<kvKVBFile> out;
    out.adopt(kvKVBFile::_instantiate());
    out->addObject(look.get(), "root");
    out->appendInfo(info.get());
    char folder[] = "/tmp/render-bench-XXXXXX";
    if (!mkdtemp(folder))
        return {};
    const std::string path = std::string(folder) + "/square.kvb";
    return out->writeFile(path.c_str()) > 0 ? path : std::string();
}

Bench& bench() {
    static Bench b = [] {
        Bench made;
        for (int i = 0; i < 16; ++i) {
            kTexels[i * 4] = 200;
            kTexels[i * 4 + 1] = static_cast<unsigned char>(40 + i * 10);
            kTexels[i * 4 + 2] = 60;
            kTexels[i * 4 + 3] = 255;
        }
        kvRefKelvane(kKelvaneVersion);
        kvOutput::_PrintfForStdOut = false;
        admSetSurfaceKind(AdmSurfaceKind::Offscreen);
        static const AdmModeEntry modes[] = {{kWidth, kHeight, 60000}};
        admSetModeTable(modes, 1);
        nsScreenDefault::BACKBUFFER_XSIZE = float(kWidth);
        nsScreenDefault::BACKBUFFER_YSIZE = float(kHeight);
        Sg::kvArkRegisterForKVBFiles();
        made.graphics = clGraphics::create(kWidth, kHeight, false);
        if (!made.graphics || !made.graphics->isDrawable())
            return made;
        kvVisualContext* vc = made.graphics->getRenderBuffer()->getVisualContext();
        const std::string file = writeSquare(vc);
        if (file.empty())
            return made;
        auto* first = new clModelObject(file.c_str(), false);
        made.models.push_back(first);
        for (int i = 1; i < kModels; ++i) {
            auto* copy = new clModelObject;
            copy->clone(first);
            made.models.push_back(copy);
        }
        for (int i = 0; i < kModels; ++i) {
            kvMatrix44f m = kvMatrix44f::identityMatrix;
            m.m[0] = m.m[5] = 0.5f;
            m.m[12] = -11.0f + float(i % 20) * 1.15f;
            m.m[13] = -4.5f + float(i / 20) * 1.0f;
            m.m[14] = -20.0f;
            made.postures.push_back(m);
            made.models[size_t(i)]->setPostureMatrix(m);
            made.graphics->getRenderScene()->link(made.models[size_t(i)], 0);
        }
        first->trans();
        // The baseline's texture.
        glGenTextures(1, &made.texture);
        glBindTexture(GL_TEXTURE_2D, made.texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, kTexels);
        glBindTexture(GL_TEXTURE_2D, 0);
        // One frame of the layer, read back: the squares must be there before anything is timed.
        made.graphics->traverse();
        made.graphics->beginDraw();
        made.graphics->drawFinal();
        std::vector<unsigned char> picture(size_t(kWidth) * kHeight * 4);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, picture.data());
        made.graphics->endDraw();
        for (size_t i = 0; i < picture.size(); i += 4)
            made.coveredPixels += picture[i] > 150 ? 1 : 0;
        made.ok = made.coveredPixels > kModels * 400;
        return made;
    }();
    return b;
}

void report(benchmark::State& state) {
    state.counters["models"] = kModels;
    state.counters["covered pixels"] = bench().coveredPixels;
    // elapsed / (iterations / 6000) = time per frame x 60 Hz x 100
    state.counters["% of 60Hz frame"] = benchmark::Counter(
        double(state.iterations()) / 6000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The same squares by plain OpenGL calls: the state set once, then per square its matrix, its
// texture bind and one draw from client arrays.
void BM_PlainOpenGLLoop(benchmark::State& state) {
    Bench& b = bench();
    if (!b.ok) {
        state.SkipWithError("no OpenGL context, or the layer did not draw the squares");
        return;
    }
    kvMatrix44f projection = b.graphics->getRenderScene()->getProjectionMatrix();
    float positions[4][3];
    float uvs[4][2];
    for (int v = 0; v < 4; ++v) {
        positions[v][0] = kCorners[v][0];
        positions[v][1] = kCorners[v][1];
        positions[v][2] = 0;
        uvs[v][0] = kCorners[v][2];
        uvs[v][1] = kCorners[v][3];
    }
    for (auto _ : state) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(projection.m);
        glMatrixMode(GL_MODELVIEW);
        glDisable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glEnable(GL_TEXTURE_2D);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, positions);
        glTexCoordPointer(2, GL_FLOAT, 0, uvs);
        for (const kvMatrix44f& m : b.postures) {
            glLoadMatrixf(m.m);
            glBindTexture(GL_TEXTURE_2D, b.texture);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisable(GL_TEXTURE_2D);
        glFinish();
    }
    report(state);
}
BENCHMARK(BM_PlainOpenGLLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

// A frame of the layer: traverse (cull of the main scene), beginDraw (clear), drawFinal (replay),
// endDraw (2D layer, swap, frame count).
void BM_RenderLayerFrame(benchmark::State& state) {
    Bench& b = bench();
    if (!b.ok) {
        state.SkipWithError("no OpenGL context, or the layer did not draw the squares");
        return;
    }
    for (auto _ : state) {
        b.graphics->traverse();
        b.graphics->beginDraw();
        b.graphics->drawFinal();
        b.graphics->endDraw();
        glFinish();
    }
    report(state);
}
BENCHMARK(BM_RenderLayerFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The cull pass alone (the main scene's begin and end).
void BM_RenderLayerCullOnly(benchmark::State& state) {
    Bench& b = bench();
    if (!b.ok) {
        state.SkipWithError("no OpenGL context, or the layer did not draw the squares");
        return;
    }
    for (auto _ : state)
        b.graphics->traverse();
    report(state);
}
BENCHMARK(BM_RenderLayerCullOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
