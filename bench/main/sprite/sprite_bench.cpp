// A frame of 2,000 sprites through the 2D layer (queue, depth sort, batched
// draw, to the end of the GPU work) on Mesa's llvmpipe, offscreen at 640 x 480,
// against the same 2,000 textured quads drawn by a plain OpenGL loop (the
// state set once, one draw per run of one texture from client arrays) in the
// same run. Each reports milliseconds per frame and its share of a 60 Hz frame.
#define GL_GLEXT_PROTOTYPES 1
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/agle/kvAGLEVisualContext.h"
#include "engine/core/ark/kvArkCore.h"
#include "engine/core/io/kvOutput.h"
#include "main/render/clGraphics.h"
#include "main/render/nsScreenDefault.h"
#include "main/sprite/clImageResourceManager.h"
#include "main/sprite/clSpriteManager.h"
#include "platform/adm/adm.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kSprites = 2000;
constexpr int kImages = 4;
constexpr int kRun = 50; // sprites of one image in a row, as an animation's parts come

struct Bench {
    clGraphics* graphics = nullptr;
    clSpriteManager* layer = nullptr;
    std::vector<nsImage::stFileData> table;
    std::vector<std::string> paths;
    std::vector<clSpriteEntry> entries;

    bool ok = false;
};

bool writePng(const std::string& path, int shade) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, 16, 16, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<unsigned char> row(16 * 4);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            row[x * 4] = static_cast<unsigned char>(shade);
            row[x * 4 + 1] = static_cast<unsigned char>(x * 16);
            row[x * 4 + 2] = static_cast<unsigned char>(y * 16);
            row[x * 4 + 3] = 200;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

Bench& bench() {
    static Bench b = [] {
        Bench made;
        Zuz::kvRefKelvane(Zuz::Core::kKelvaneVersion);
        Zuz::Core::kvOutput::_PrintfForStdOut = false;
        admSetSurfaceKind(AdmSurfaceKind::Offscreen);
        static const AdmModeEntry modes[] = {{kWidth, kHeight, 60000}};
        admSetModeTable(modes, 1);
        nsScreenDefault::BACKBUFFER_XSIZE = float(kWidth);
        nsScreenDefault::BACKBUFFER_YSIZE = float(kHeight);
        made.graphics = clGraphics::create(kWidth, kHeight, false);
        if (!made.graphics || !made.graphics->isDrawable())
            return made;
        char folder[] = "/tmp/sprite-bench-XXXXXX";
        if (!mkdtemp(folder))
            return made;
        made.table.assign(2 + kImages,
                          nsImage::stFileData{"", 0, 0, 0, {0, 0}, {0, 0}, {0, 0}, nsImage::emSceneID{0}});
        made.paths.resize(made.table.size());
        for (int i = 0; i < kImages; ++i) {
            const int id = 2 + i;
            made.paths[size_t(id)] = std::string(folder) + "/image" + std::to_string(i) + ".png";
            if (!writePng(made.paths[size_t(id)], 60 * i))
                return made;
            nsImage::stFileData& r = made.table[size_t(id)];
            r.file_name_ = made.paths[size_t(id)].c_str();
            r.alpha_ = 1;
            r.size_[0] = r.size_[1] = r.real_size_[0] = r.real_size_[1] = 16.0f;
            r.normalize_size_[0] = r.normalize_size_[1] = 1.0f;
        }
        clImageResourceManager::create(made.table.data(), int(made.table.size()));
        made.layer = new clSpriteManager(2048);
        for (int s = 0; s < kSprites; ++s) {
            clSpriteEntry e;
            e.m_image = 2 + (s / kRun) % kImages;
            e.m_x = float((s * 37) % (kWidth - 16));
            e.m_y = float((s * 53) % (kHeight - 16));
            e.m_sort = float(s / kRun) * 0.01f; // runs already in depth order, as layouts queue them
            made.entries.push_back(e);
        }
        for (int i = 0; i < kImages; ++i) {
            clImageResourceManager::getInstance()->load(2 + i, true);
        }
        made.ok = true;
        return made;
    }();
    return b;
}

void report(benchmark::State& state) {
    state.counters["sprites"] = kSprites;
    state.counters["% of 60Hz frame"] = benchmark::Counter(
        double(state.iterations()) / 6000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The same quads by plain OpenGL: the state set once, the quads' corners and
// texture coordinates built into client arrays, one draw per run of one texture.
void BM_PlainOpenGLQuads(benchmark::State& state) {
    Bench& b = bench();
    if (!b.ok) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    std::vector<float> positions, uvs;
    for (const clSpriteEntry& e : b.entries) {
        const float x0 = e.m_x, y0 = e.m_y, x1 = e.m_x + 16, y1 = e.m_y + 16;
        positions.insert(positions.end(), {x0, y0, 0, x1, y0, 0, x1, y1, 0, x0, y1, 0});
        uvs.insert(uvs.end(), {0, 1, 1, 1, 1, 0, 0, 0});
    }
    clImageResourceManager* images = clImageResourceManager::getInstance();
    auto* agle =
        static_cast<Zuz::Gfx::kvAGLEVisualContext*>(b.graphics->getRenderBuffer()->getVisualContext());
    GLuint names[kImages];
    for (int i = 0; i < kImages; ++i)
        names[i] = GLuint(agle->getTextureID_AGLE(images->getTextureHandle(2 + i)));
    for (auto _ : state) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 640, 480, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_TEXTURE_2D);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, positions.data());
        glTexCoordPointer(2, GL_FLOAT, 0, uvs.data());
        for (int first = 0; first < kSprites; first += kRun) {
            glBindTexture(GL_TEXTURE_2D, names[(first / kRun) % kImages]);
            glDrawArrays(GL_QUADS, first * 4, kRun * 4);
        }
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        glFinish();
    }
    report(state);
}
BENCHMARK(BM_PlainOpenGLQuads)->Unit(benchmark::kMillisecond)->UseRealTime();

// A frame of the layer: 2,000 entries queued (corners computed), the layer
// closed and sorted, drawn in batches on the cleared render destination.
void BM_SpriteLayerFrame(benchmark::State& state) {
    Bench& b = bench();
    if (!b.ok) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    Zuz::Gfx::kvVisualContext* vc = b.graphics->getRenderBuffer()->getVisualContext();
    for (auto _ : state) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        b.layer->begin();
        for (clSpriteEntry& e : b.entries) {
            e.m_applied = false;
            b.layer->entry(e);
        }
        b.layer->end();
        b.layer->draw(vc);
        glFinish();
    }
    state.counters["batches"] = b.layer->getBatchCount();
    report(state);
}
BENCHMARK(BM_SpriteLayerFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The CPU side alone: queue and sort, no drawing.
void BM_SpriteLayerQueueAndSort(benchmark::State& state) {
    Bench& b = bench();
    if (!b.ok) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    for (auto _ : state) {
        b.layer->begin();
        for (clSpriteEntry& e : b.entries) {
            e.m_applied = false;
            b.layer->entry(e);
        }
        b.layer->end();
    }
    report(state);
}
BENCHMARK(BM_SpriteLayerQueueAndSort)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
