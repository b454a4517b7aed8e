// One property edit in the studio: a new title height through the panel's
// control, the undo stack, the layout and the raster renderer, to the
// repainted preview; at fit, true size, 400% and 800%, on the company
// preset, in process CPU time (the painter may use helper threads). The
// same file builds against an older studio, so that scripts/bench_versus.py
// can run both in one go. The raster renderer alone, at the same pixels a
// millimetre, and the layout alone are beside it.
#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdlib>

#include "ui/studio/StudioPreview.h"
#include "ui/studio/StudioProperties.h"
#include "ui/studio/StudioWindow.h"

namespace {

TStudioWindow* Studio(double zoom) {
    static QTemporaryDir dir;
    static TStudioWindow* w = nullptr;
    if (!w) {
        QStandardPaths::setTestModeEnabled(true);
        w = new TStudioWindow(nullptr, dir.filePath("bench.ini"));
        w->resize(1200, 800);
        w->show();
        w->NewDesign(StudioPreset(FirstPreset));
        QApplication::processEvents();
    }
    if (zoom <= 0) {
        w->Preview->ZoomToFit();
    } else {
        w->Preview->SetZoom(zoom);
        // The middle of the seal in view, wherever zooming left the view.
        QScrollBar* h = w->Preview->horizontalScrollBar();
        QScrollBar* v = w->Preview->verticalScrollBar();
        h->setValue(h->maximum() / 2);
        v->setValue(v->maximum() / 2);
    }
    w->Preview->viewport()->repaint();
    return w;
}

// range(0): zoom in percent, 0 for fit.
void BM_EditToRepaintedPreview(benchmark::State& state) {
    TStudioWindow* w = Studio(state.range(0) / 100.0);
    QDoubleSpinBox* height = w->Properties->TitleHeight;
    const double base = height->value();
    bool up = false;
    const int renders = w->Preview->RenderCount();
    for (auto _ : state) {
        height->setValue(up ? base : base + 0.1);
        up = !up;
        w->Preview->viewport()->repaint();
    }
    height->setValue(base);
    state.counters["picture_px"] = w->Preview->LastPicture().width() * w->Preview->LastPicture().height();
    state.counters["zoom_pct"] = w->Preview->Zoom() * 100;
    state.counters["renders_per_edit"] =
        double(w->Preview->RenderCount() - renders) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_EditToRepaintedPreview)
    ->Arg(0)
    ->Arg(100)
    ->Arg(400)
    ->Arg(800)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

void BM_RendererOnly(benchmark::State& state) {
    TStudioWindow* w = Studio(state.range(0) / 100.0);
    const double pxPerMm = w->Preview->TruePxPerMm() * w->Preview->Zoom() * w->Preview->devicePixelRatioF();
    for (auto _ : state) benchmark::DoNotOptimize(RenderSealImage(w->Seal(), pxPerMm));
    state.counters["picture_px"] = w->Seal().CanvasMm.width() * pxPerMm;
}
BENCHMARK(BM_RendererOnly)->Arg(0)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The faces resolved and the layout made, as every edit does before drawing.
void BM_PrepareOnly(benchmark::State& state) {
    TStudioWindow* w = Studio(0);
    const TSealDesign d = w->Design();
    for (auto _ : state) benchmark::DoNotOptimize(PrepareSeal(d));
}
BENCHMARK(BM_PrepareOnly)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksIn<QApplication>(argc, argv); }
