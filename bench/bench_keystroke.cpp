// One keystroke in the designer window: a change of the title text through
// the render pass to the repainted preview, at 40 mm and 100 mm, 96 DPI.
// The render pass alone is measured beside it to show what the window adds.
#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include <QApplication>
#include <QLineEdit>
#include <cstdlib>

#include "seal/classic/RenderPass.h"
#include "seal/classic/SealSettings.h"
#include "ui/classic/SigilcraftUnit.h"

namespace {

TSigilFrm* Window(int mm) {
    static TSigilFrm* frm = nullptr;
    if (!frm) {
        frm = new TSigilFrm;
        frm->show();
        QApplication::processEvents();
    }
    frm->SpinEdit3->setText(QString::number(mm));
    QApplication::processEvents();
    return frm;
}

void BM_Keystroke(benchmark::State& state) {
    TSigilFrm* frm = Window(static_cast<int>(state.range(0)));
    const QString base = frm->EdtSignTitle->text();
    bool typed = false;
    for (auto _ : state) {
        // A character typed, then taken away by the next iteration.
        frm->EdtSignTitle->setText(typed ? base : base + QStringLiteral("印"));
        typed = !typed;
        frm->SignImg->repaint();
    }
    frm->EdtSignTitle->setText(base);
    state.counters["side_px"] = frm->SignImg->width();
}
BENCHMARK(BM_Keystroke)->Arg(40)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_RenderPassOnly(benchmark::State& state) {
    TSigilFrm* frm = Window(static_cast<int>(state.range(0)));
    const TSealSettings settings = frm->CurrentSettings();
    TBitmap preview;
    for (auto _ : state) RenderSeal(settings, frm->Geometry(), preview);
    state.counters["side_px"] = preview.Width();
}
BENCHMARK(BM_RenderPassOnly)->Arg(40)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksIn<QApplication>(argc, argv); }
