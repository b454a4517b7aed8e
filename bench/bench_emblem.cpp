// A user's SVG emblem of many overlapping circles turned into ink areas, as
// make and the studio do, beside Qt's own SVG renderer drawing the same
// file into a picture of the emblem's size at 600 DPI (14 mm, 331 pixels):
// the rival every vector pass has to stay near.
#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

#include "seal/render/EmblemFile.h"

namespace {

// Circles round a ring, each overlapping its neighbours; fill "#f00" full
// ink, "#f99" a tint, "mixed" the two in turn (each cutting into all below
// it, so only a few hundred are drawn at all).
QByteArray Circles(int n, const char* fill) {
    QByteArray svg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">)";
    const bool mixed = QByteArray(fill) == "mixed";
    for (int i = 0; i < n; ++i)
        svg += QStringLiteral(R"(<circle cx="%1" cy="%2" r="12" fill="%3"/>)")
                   .arg(50 + 30 * std::cos(i * 0.7), 0, 'f', 3)
                   .arg(50 + 30 * std::sin(i * 0.7), 0, 'f', 3)
                   .arg(QLatin1String(mixed ? (i % 2 ? "#f00" : "#f99") : fill))
                   .toUtf8();
    return svg + "</svg>";
}

void InkAreas(benchmark::State& state, const char* fill) {
    const QByteArray svg = Circles(static_cast<int>(state.range(0)), fill);
    std::size_t areas = 0;
    for (auto _ : state) {
        const auto picture = EmblemPictureFromData(svg, "circles.svg");
        areas = picture->Vectors->Areas.size();
        benchmark::DoNotOptimize(picture);
    }
    state.counters["areas"] = static_cast<double>(areas);
    state.counters["svg_kb"] = svg.size() / 1024.0;
}

void QtRaster(benchmark::State& state, const char* fill) {
    const QByteArray svg = Circles(static_cast<int>(state.range(0)), fill);
    for (auto _ : state) {
        QImage image(331, 331, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QSvgRenderer(svg).render(&p);
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_EmblemInkAreas_FullInk(benchmark::State& s) { InkAreas(s, "#f00"); }
void BM_QtSvgRaster_FullInk(benchmark::State& s) { QtRaster(s, "#f00"); }
void BM_EmblemInkAreas_Tint(benchmark::State& s) { InkAreas(s, "#f99"); }
void BM_QtSvgRaster_Tint(benchmark::State& s) { QtRaster(s, "#f99"); }
void BM_EmblemInkAreas_Mixed(benchmark::State& s) { InkAreas(s, "mixed"); }
void BM_QtSvgRaster_Mixed(benchmark::State& s) { QtRaster(s, "mixed"); }
BENCHMARK(BM_EmblemInkAreas_FullInk)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtSvgRaster_FullInk)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmblemInkAreas_Tint)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtSvgRaster_Tint)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmblemInkAreas_Mixed)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtSvgRaster_Mixed)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksIn<QGuiApplication>(argc, argv); }
