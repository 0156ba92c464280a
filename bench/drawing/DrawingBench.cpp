// Drawing speed: one brush application (a 41-stamp segment at Pen_Width 12, graded) on layers from 256 to
// 2048 pixels square, Validate, the check preparation of a 1024 x 1024 control image, and one frame of the
// reveal. At the end it prints how much a brush application on 2048 x 2048 costs relative to 256 x 256.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "game/core/DrawingScene.h"

using drawing_test::DrawingScene;
using drawing_test::DrawingSceneSetup;

namespace {

// A 60-pixel segment: past 40 pixels a segment always gets 41 stamps.
constexpr float c_SegmentLength = 60.0f;
// Every layer size paints the same 256 x 256 corner, segment after segment, so that each application paints
// fresh pixels; when the corner is used up the layer is cleared outside the measurement.
constexpr int c_Corner = 256;
constexpr int c_SegmentsPerRow = 2, c_SegmentRows = 7;

DrawingSceneSetup Square(int size) {
    DrawingSceneSetup s;
    s.width = s.height = size;
    s.matchIgnore = 0.1f;
    s.mistakesIgnore = 0.05f;
    return s;
}

// A fresh layer over the same element and texture: cleared texture, counters at 0.
void RenewLayer(DrawingScene& scene) {
    static std::vector<engine::Color32> transparent;
    engine::Texture& texture = *scene.layerTextures[0];
    transparent.resize(texture.Pixels().size());
    texture.SetPixels32(transparent);
    texture.Apply();
    ImageToDraw fresh(scene.Layer(0).m_Image);
    fresh.UpdateCurrentColors();
    scene.Layer(0) = std::move(fresh);
}

void BM_BrushApplication(benchmark::State& state) {
    const int size = int(state.range(0));
    engine::LogCapture quiet;
    DrawingScene scene(Square(size));
    scene.RunUntilReady(1000);
    DrawableImage& canvas = *scene.canvas;
    engine::Texture& texture = *scene.layerTextures[0];
    RenewLayer(scene);

    auto apply = [&](int segment) {
        const float x0 = 15.5f + float(segment % c_SegmentsPerRow) * (c_SegmentLength + 30);
        const float y = 15.5f + float(segment / c_SegmentsPerRow) * 30;
        canvas.SetPreviousDragPosition({x0, y});
        canvas.PenBrush(scene.Screen(x0 + c_SegmentLength, y));
    };
    // The first application after clearing runs untimed: clearing a large layer evicts the caches, which a
    // player's strokes one after another do not.
    auto renew = [&] {
        RenewLayer(scene);
        apply(0);
    };
    renew();

    int segment = 1;
    uint64_t bytes = 0, uploads = 0, painted = 0, applications = 0;
    for (auto _ : state) {
        if (segment == c_SegmentsPerRow * c_SegmentRows) {
            state.PauseTiming();
            renew();
            segment = 1;
            state.ResumeTiming();
        }
        const uint64_t bytesBefore = texture.BytesUploaded(), versionBefore = texture.Version();
        const int paintedBefore = canvas.PixelsPainted();
        apply(segment);
        bytes += texture.BytesUploaded() - bytesBefore;
        uploads += texture.Version() - versionBefore;
        painted += uint64_t(canvas.PixelsPainted() - paintedBefore);
        ++applications;
        ++segment;
    }
    const double n = double(applications);
    state.counters["bytes_uploaded"] = double(bytes) / n;
    state.counters["uploads"] = double(uploads) / n;
    state.counters["pixels_painted"] = double(painted) / n;
}
BENCHMARK(BM_BrushApplication)
    ->Arg(256)
    ->Arg(512)
    ->Arg(1024)
    ->Arg(2048)
    ->Iterations(2600) // 200 passes over the corner
    ->Repetitions(5)
    // Other work on the machine only ever adds time: the fastest repetition is the steadiest figure.
    ->ComputeStatistics("min",
                        [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->Unit(benchmark::kMicrosecond);

// A 1024 x 1024 drawing with 200000 painted pixels, half of them right.
void PaintDrawing(DrawingScene& scene) {
    std::vector<int> indices;
    for (int i = 0; i < 100000; ++i)
        indices.push_back(i % 512 + (i / 512) * 1024); // shape
    for (int i = 0; i < 100000; ++i)
        indices.push_back(512 + i % 512 + (i / 512) * 1024); // background
    scene.Layer(0).MarkPixelsToChange(indices, scene.check);
    scene.Layer(0).ApplyMarkedPixelChanges();
}

void BM_Validate(benchmark::State& state) {
    engine::LogCapture quiet;
    DrawingScene scene(Square(1024));
    scene.RunUntilReady(1000);
    PaintDrawing(scene);
    float sink = 0;
    for (auto _ : state) {
        scene.check->Validate([&](float m) { sink += m; }, false);
        benchmark::DoNotOptimize(sink);
    }
}
BENCHMARK(BM_Validate);

void BM_CheckPreparation1024(benchmark::State& state) {
    engine::LogCapture quiet;
    std::optional<DrawingScene> scene;
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.reset();
        scene.emplace(Square(1024));
        state.ResumeTiming();
        frames = scene->RunUntilReady(1000);
    }
    state.counters["frames"] = frames;
}
BENCHMARK(BM_CheckPreparation1024)->Unit(benchmark::kMillisecond);

void BM_RevealFrame(benchmark::State& state) {
    engine::LogCapture quiet;
    DrawingScene scene(Square(1024));
    scene.RunUntilReady(1000);
    PaintDrawing(scene);
    bool done = true;
    engine::Texture& target = *scene.checkTexture;
    uint64_t bytes = 0, frames = 0;
    for (auto _ : state) {
        if (done) {
            state.PauseTiming();
            done = false;
            scene.check->Validate([&](float) { done = true; }, true);
            state.ResumeTiming();
        }
        const uint64_t before = target.BytesUploaded();
        engine::World::Frame(1.0f / 60.0f, {});
        bytes += target.BytesUploaded() - before;
        ++frames;
    }
    state.counters["bytes_uploaded"] = double(bytes) / double(frames);
}
BENCHMARK(BM_RevealFrame)->Unit(benchmark::kMicrosecond);

// The fastest pass of 13 steady applications over rounds that alternate the two sizes, so that both see the
// same moments of a busy machine. Microseconds per application for each size.
std::pair<double, double> InterleavedFastest(int small, int large, int rounds) {
    engine::LogCapture quiet;
    double best[2] = {1e30, 1e30};
    for (int round = 0; round < rounds; ++round)
        for (int which = 0; which < 2; ++which) {
            DrawingScene scene(Square(which == 0 ? small : large));
            scene.RunUntilReady(1000);
            for (int pass = 0; pass < 10; ++pass) {
                RenewLayer(scene);
                auto apply = [&](int segment) {
                    const float x0 = 15.5f + float(segment % c_SegmentsPerRow) * (c_SegmentLength + 30);
                    const float y = 15.5f + float(segment / c_SegmentsPerRow) * 30;
                    scene.canvas->SetPreviousDragPosition({x0, y});
                    scene.canvas->PenBrush(scene.Screen(x0 + c_SegmentLength, y));
                };
                apply(0);
                const auto start = std::chrono::steady_clock::now();
                for (int segment = 1; segment < c_SegmentsPerRow * c_SegmentRows; ++segment)
                    apply(segment);
                const std::chrono::duration<double, std::micro> took =
                    std::chrono::steady_clock::now() - start;
                best[which] = std::min(best[which], took.count() / (c_SegmentsPerRow * c_SegmentRows - 1));
            }
        }
    return {best[0], best[1]};
}

// Prints the runs and keeps the brush application times for the ratio.
class Reporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // A single run's time, or the fastest repetition when the runs are repeated.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !m_Aggregated.count(run.run_name.str()))
                m_Times[run.run_name.str()] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min")
                m_Aggregated[run.run_name.str()] = m_Times[run.run_name.str()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    // The time of the benchmark whose name starts with prefix (arguments such as the warm-up follow it).
    std::optional<double> Time(const std::string& prefix) const {
        for (const auto& [name, time] : m_Times)
            if (name == prefix || name.rfind(prefix + "/", 0) == 0) return time;
        return std::nullopt;
    }

  private:
    std::map<std::string, double> m_Times;
    std::map<std::string, double> m_Aggregated;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto small = reporter.Time("BM_BrushApplication/256"),
               large = reporter.Time("BM_BrushApplication/2048");
    if (small && large && *small > 0) {
        std::printf("Brush application 2048^2 / 256^2, fastest repetitions: %.3f (goal: at most 1.2)\n",
                    *large / *small);
        const auto [a, b] = InterleavedFastest(256, 2048, 8);
        std::printf(
            "Brush application, interleaved fastest passes: 256^2 %.2f us, 2048^2 %.2f us, ratio %.3f\n", a,
            b, b / a);
    }
    benchmark::Shutdown();
    return 0;
}
