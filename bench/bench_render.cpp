// The render pass runs on every keystroke in the designer: time it at the
// defaults and at a print-size seal, and its two pixel loops on their own.
#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include <QGuiApplication>

#include <cstdlib>

#include "seal/classic/RenderPass.h"
#include "seal/classic/SealSettings.h"

namespace {

// Every benchmark starts from these settings, with only the face changed to DefaultSealFace().
TSealSettings Defaults() {
    TSealSettings s;
    s.FontName = DefaultSealFace();
    return s;
}

// The geometry and settings are built once, and the one preview bitmap is passed to every
// RenderSeal call, so the loop times only the render itself.
void RunPass(benchmark::State& state, int dpi, int mm) {
    const TSealGeometry geometry = SealGeometry(mm, dpi);
    const TSealSettings s = Defaults();
    TBitmap preview;
    RenderSeal(s, geometry, preview);  // warm the font caches once
    for (auto _ : state) {
        RenderSeal(s, geometry, preview);
        benchmark::DoNotOptimize(preview.Bits());
    }
    state.counters["side_px"] = preview.Width();
    // Counts nine items per preview pixel, the same ratio as the work and preview bitmaps in
    // BM_Downsample3x3. A 151-pixel side gives 9 × 151 × 151 = 205,209 items per iteration.
    state.SetItemsProcessed(state.iterations() * 9 * preview.Width() * preview.Height());
}

// Seal size in millimetres and resolution are passed to RunPass as dpi, then mm.
void BM_RenderPass_Defaults_96dpi(benchmark::State& state) { RunPass(state, 96, 40); }
BENCHMARK(BM_RenderPass_Defaults_96dpi)->Unit(benchmark::kMillisecond);

void BM_RenderPass_100mm_300dpi(benchmark::State& state) { RunPass(state, 300, 100); }
BENCHMARK(BM_RenderPass_100mm_300dpi)->Unit(benchmark::kMillisecond);

void BM_RenderPass_NoText_96dpi(benchmark::State& state) {
    const TSealGeometry geometry = SealGeometry(40);
    TSealSettings s = Defaults();
    // With the title and the second rider text cleared, the pass draws the seal without those two
    // texts.
    s.SignTitle.clear();
    s.Rider2Text.clear();
    TBitmap preview;
    // No warm-up render runs before this loop, so the first iteration also pays for any first-time
    // work.
    for (auto _ : state) {
        RenderSeal(s, geometry, preview);
        benchmark::DoNotOptimize(preview.Bits());
    }
}
BENCHMARK(BM_RenderPass_NoText_96dpi)->Unit(benchmark::kMillisecond);

void BM_Downsample3x3(benchmark::State& state) {
    // range(0) is the preview side W. The work bitmap is 3W on each side, and each iteration
    // reduces it into the W × W preview, counted as W × W items.
    const int W = static_cast<int>(state.range(0));
    TBitmap work(3 * W, 3 * W), preview(W, W);
    for (auto _ : state) {
        Downsample3x3(W, W, work, preview);
        benchmark::DoNotOptimize(preview.Bits());
    }
    state.SetItemsProcessed(state.iterations() * W * W);
}
BENCHMARK(BM_Downsample3x3)->Arg(151)->Arg(1181)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksIn<QGuiApplication>(argc, argv); }
