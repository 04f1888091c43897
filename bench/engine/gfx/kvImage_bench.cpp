// The engine's PNG loader against libpng's own simplified reader on the same
// 1024 x 1024 RGBA file, and the stream arrays' fixed-point compression
// against a plain conversion loop, measured in the same run.

#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/agle/kvAGLEPlatform.h"
#include "engine/core/ark/kvArkCore.h"
#include "engine/core/io/kvOutput.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvGfxLibrary.h"
#include "engine/gfx/kvImage.h"
#include "engine/gfx/kvImageFiles.h"
#include "engine/gfx/kvVertexArray2.h"

using namespace Zuz::Gfx;
using Zuz::Core::kvSmartPointer;
using Zuz::Math::kvVec3f;

namespace {

constexpr int kSide = 1024;
constexpr unsigned kVertices = 65536;

const std::string& pngPath() {
    static const std::string path = [] {
        Zuz::Core::kvRefKelvane(Zuz::Core::kKelvaneVersion);
        Zuz::Core::kvOutput::_PrintfForStdOut = false;
        kvAGLEInstallPlatform();
        Zuz::libKVGfx_arkRegister();
        std::vector<uint8_t> pixels(size_t(kSide) * kSide * 4);
        std::mt19937 rng(5);
        // Smooth content with some noise, like a texture.
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                uint8_t* p = &pixels[(size_t(y) * kSide + x) * 4];
                p[0] = uint8_t(x / 4);
                p[1] = uint8_t(y / 4);
                p[2] = uint8_t((x + y) / 8 + (rng() & 7));
                p[3] = 255;
            }
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = kSide;
        image.height = kSide;
        image.format = PNG_FORMAT_RGBA;
        const std::string file = "/tmp/bench_gfx_" + std::to_string(getpid()) + ".png";
        png_image_write_to_file(&image, file.c_str(), 0, pixels.data(), 0, nullptr);
        return file;
    }();
    return path;
}

void pngEngine(benchmark::State& state) {
    const std::string& path = pngPath();
    for (auto _ : state) {
        kvImage* image = kvImage::_instantiateFromPool(nullptr);
        kvSmartPointer<kvPngLoader> loader;
        loader.adopt(kvPngLoader::_instantiate());
        const bool ok = loader->load(path.c_str(), image);
        benchmark::DoNotOptimize(ok);
        image->release();
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void pngLibpngSimplified(benchmark::State& state) {
    const std::string& path = pngPath();
    std::vector<uint8_t> buffer(size_t(kSide) * kSide * 4);
    for (auto _ : state) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_file(&image, path.c_str());
        image.format = PNG_FORMAT_RGBA;
        png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

std::vector<float> randomPositions() {
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> d(-100, 100);
    std::vector<float> out(size_t(kVertices) * 3);
    for (float& v : out)
        v = d(rng);
    return out;
}

void compressEngine(benchmark::State& state) {
    pngPath(); // starts the engine
    const std::vector<float> values = randomPositions();
    for (auto _ : state) {
        state.PauseTiming();
        kvSmartPointer<kvVertexArray2Helper> helper;
        helper.adopt(kvVertexArray2Helper::_instantiate());
        helper->configure(kvVertexFormat(kvVertexFormat::kPosition), kVertices, 0, nullptr);
        for (unsigned v = 0; v < kVertices; ++v)
            helper->setPosition(v, kvVec3f(values[3 * v], values[3 * v + 1], values[3 * v + 2]));
        state.ResumeTiming();
        const float error =
            helper->compressVertexData(kvVertexData::KV_VERTEX_COMPONENT_POSITION, 2, false, true, 8, 0);
        benchmark::DoNotOptimize(error);
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}

void compressPlainLoop(benchmark::State& state) {
    const std::vector<float> values = randomPositions();
    std::vector<uint16_t> out(values.size());
    for (auto _ : state) {
        float largest = 0;
        const float scale = 256.0f, offset = 128.0f;
        for (size_t k = 0; k < values.size(); ++k) {
            const uint32_t code = uint32_t(int64_t((values[k] + offset) * scale)) & 0xFFFFu;
            out[k] = uint16_t(code);
            const float error = values[k] - (float(code) / scale - offset);
            if (std::fabs(error) > std::fabs(largest))
                largest = error;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(largest);
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}

} // namespace

BENCHMARK(pngEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(pngLibpngSimplified)->Unit(benchmark::kMillisecond);
BENCHMARK(compressEngine)->Unit(benchmark::kMicrosecond);
BENCHMARK(compressPlainLoop)->Unit(benchmark::kMicrosecond);
