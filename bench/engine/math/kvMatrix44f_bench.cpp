// 4x4 matrix products and point transforms of the engine against plain scalar loops over raw floats,
// measured in the same run; the ratios are printed at the end.

#include "engine/math/kvMatrix44f.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace Zuz::Math;

namespace {

constexpr int kMatrices = 1024;
constexpr int kPoints = 4096;

std::vector<kvMatrix44f> randomMatrices(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-1, 1);
    std::vector<kvMatrix44f> out(n);
    for (kvMatrix44f& m : out)
        for (float& e : m.m)
            e = d(rng);
    return out;
}

std::vector<kvVec3f> randomPoints(int n) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> d(-100, 100);
    std::vector<kvVec3f> out(n);
    for (kvVec3f& p : out)
        p.set(d(rng), d(rng), d(rng));
    return out;
}

void multiplyEngine(benchmark::State& state) {
    const auto a = randomMatrices(kMatrices, 1), b = randomMatrices(kMatrices, 2);
    std::vector<kvMatrix44f> out(kMatrices);
    for (auto _ : state) {
        for (int i = 0; i < kMatrices; ++i)
            out[i].multiply(a[i], b[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrices);
}

void multiplyPlainLoop(benchmark::State& state) {
    const auto a = randomMatrices(kMatrices, 1), b = randomMatrices(kMatrices, 2);
    std::vector<kvMatrix44f> out(kMatrices);
    for (auto _ : state) {
        for (int i = 0; i < kMatrices; ++i) {
            const float* x = a[i].m;
            const float* y = b[i].m;
            float* r = out[i].m;
            for (int row = 0; row < 4; ++row)
                for (int col = 0; col < 4; ++col) {
                    float sum = 0;
                    for (int k = 0; k < 4; ++k)
                        sum += x[4 * row + k] * y[4 * k + col];
                    r[4 * row + col] = sum;
                }
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrices);
}

kvMatrix44f affineMatrix() {
    kvMatrix44f m;
    m.makeRotationRadians(0.3f, -1.1f, 2.0f);
    m.setTranslation(kvVec3f(1, 2, 3));
    return m;
}

void transformEngine(benchmark::State& state) {
    const kvMatrix44f m = affineMatrix();
    const auto src = randomPoints(kPoints);
    std::vector<kvVec3f> dst(kPoints);
    for (auto _ : state) {
        m.transformPoints(src.data(), dst.data(), kPoints);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

// The baseline computes the full homogeneous point, as the engine does, and divides only when w != 1.
void transformPlainLoop(benchmark::State& state) {
    const kvMatrix44f mat = affineMatrix();
    const auto src = randomPoints(kPoints);
    std::vector<kvVec3f> dst(kPoints);
    const float* m = mat.m;
    for (auto _ : state) {
        const float* s = &src[0].x;
        float* d = &dst[0].x;
        for (int i = 0; i < kPoints; ++i, s += 3, d += 3) {
            const float x = s[0], y = s[1], z = s[2];
            float ox = x * m[0] + y * m[4] + z * m[8] + m[12];
            float oy = x * m[1] + y * m[5] + z * m[9] + m[13];
            float oz = x * m[2] + y * m[6] + z * m[10] + m[14];
            const float w = x * m[3] + y * m[7] + z * m[11] + m[15];
            if (w != 1) {
                const float inv = 1 / w;
                ox *= inv, oy *= inv, oz *= inv;
            }
            d[0] = ox, d[1] = oy, d[2] = oz;
        }
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void transformVec4Engine(benchmark::State& state) {
    const kvMatrix44f m = affineMatrix();
    std::vector<kvVec4f> src(kPoints, kvVec4f(1, 2, 3, 1)), dst(kPoints);
    for (auto _ : state) {
        m.transformPoints(src.data(), dst.data(), kPoints);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void transformVec4PlainLoop(benchmark::State& state) {
    const kvMatrix44f mat = affineMatrix();
    std::vector<kvVec4f> src(kPoints, kvVec4f(1, 2, 3, 1)), dst(kPoints);
    const float* m = mat.m;
    for (auto _ : state) {
        const float* s = &src[0].x;
        float* d = &dst[0].x;
        for (int i = 0; i < kPoints; ++i, s += 4, d += 4) {
            const float x = s[0], y = s[1], z = s[2], w = s[3];
            for (int c = 0; c < 4; ++c)
                d[c] = x * m[c] + y * m[4 + c] + z * m[8 + c] + w * m[12 + c];
        }
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

// Remembers each run's time per item so that engine and baseline can be compared at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                seconds_[run.run_name.str()] = run.GetAdjustedRealTime();
    }
    void printRatio(const std::string& engine, const std::string& baseline) const {
        const auto e = seconds_.find(engine), b = seconds_.find(baseline);
        if (e != seconds_.end() && b != seconds_.end() && e->second > 0)
            std::printf("%-24s %.2fx the speed of %s\n", engine.c_str(), b->second / e->second,
                        baseline.c_str());
    }

private:
    std::map<std::string, double> seconds_;
};

} // namespace

BENCHMARK(multiplyEngine);
BENCHMARK(multiplyPlainLoop);
BENCHMARK(transformEngine);
BENCHMARK(transformPlainLoop);
BENCHMARK(transformVec4Engine);
BENCHMARK(transformVec4PlainLoop);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("multiplyEngine", "multiplyPlainLoop");
    reporter.printRatio("transformEngine", "transformPlainLoop");
    reporter.printRatio("transformVec4Engine", "transformVec4PlainLoop");
    benchmark::Shutdown();
    return 0;
}
