// The seal's PNG writer beside Qt's at its defaults (the rival, libpng's
// adaptive filter at zlib level 6), on the company seal at 600, 1200 and
// 2400 DPI: CPU time a file, and the counters bytes and bytes_vs_qt (the
// file's size over Qt's). Our rows run each filter and zlib level that is
// a candidate, so the choice in SealPng.h can be checked on this machine.
// Run with --benchmark_enable_random_interleaving and repetitions.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include <map>
#include <string>

#include "BenchMain.h"
#include "seal/model/SealPresets.h"
#include "seal/render/SealPng.h"
#include "seal/render/PreparedSeal.h"
#include "seal/render/SealRaster.h"

namespace {

// The round company seal, and the square name seal whose straight strokes
// make rows that repeat across as well as down.
const char* const kPresets[] = {"company", "name"};

const QImage& Seal(int dpi, int preset) {
    static std::map<std::pair<int, int>, QImage> made;
    auto it = made.find({dpi, preset});
    if (it == made.end()) it = made.emplace(std::pair(dpi, preset), TPreparedSeal::Prepare(LoadPreset(kPresets[preset]))->Raster(dpi)).first;
    return it->second;
}

QByteArray QtPng(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

double QtBytes(int dpi, int preset) {
    static std::map<std::pair<int, int>, double> sizes;
    auto it = sizes.find({dpi, preset});
    if (it == sizes.end()) it = sizes.emplace(std::pair(dpi, preset), static_cast<double>(QtPng(Seal(dpi, preset)).size())).first;
    return it->second;
}

void BM_QtWriter(benchmark::State& state) {
    const int dpi = static_cast<int>(state.range(0)), preset = static_cast<int>(state.range(1));
    const QImage& image = Seal(dpi, preset);
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray bytes = QtPng(image);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(size);
    state.counters["bytes_vs_qt"] = static_cast<double>(size) / QtBytes(dpi, preset);
}
BENCHMARK(BM_QtWriter)
    ->ArgNames({"dpi", "preset"})
    ->ArgsProduct({{600, 1200, 2400}, {0, 1}})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// Args: dpi, preset (kPresets), filter (TPngFilter), zlib level, strategy
// (TPngStrategy), palette (0: RGBA, as the seal's files were written before).
void BM_SealPng(benchmark::State& state) {
    const int dpi = static_cast<int>(state.range(0)), preset = static_cast<int>(state.range(1));
    const TPngSettings s{static_cast<TPngFilter>(state.range(2)), static_cast<int>(state.range(3)),
                         static_cast<TPngStrategy>(state.range(4)), state.range(5) != 0};
    const QImage& image = Seal(dpi, preset);
    std::size_t size = 0;
    for (auto _ : state) {
        const std::vector<std::uint8_t> bytes = SealPngBytes(image, s);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(size);
    state.counters["bytes_vs_qt"] = static_cast<double>(size) / QtBytes(dpi, preset);
}

void Candidates(benchmark::internal::Benchmark* b) {
    b->ArgNames({"dpi", "preset", "filter", "level", "strategy", "palette"});
    const int none = static_cast<int>(TPngFilter::None), sub = static_cast<int>(TPngFilter::Sub),
              up = static_cast<int>(TPngFilter::Up), paeth = static_cast<int>(TPngFilter::Paeth),
              adaptive = static_cast<int>(TPngFilter::Adaptive), subOrUp = static_cast<int>(TPngFilter::SubOrUp);
    const int plain = static_cast<int>(TPngStrategy::Default), rle = static_cast<int>(TPngStrategy::Rle);
    for (int dpi : {600, 1200, 2400})
        for (int preset : {0, 1}) {
            b->Args({dpi, preset, adaptive, 6, plain, 0});  // what Qt asks of libpng, through our path
            b->Args({dpi, preset, paeth, 1, rle, 0});      // the RGBA files written before
            b->Args({dpi, preset, adaptive, 6, plain, 1});
            for (int filter : {none, sub, up, paeth, adaptive, subOrUp}) {
                for (int level : {1, 3}) b->Args({dpi, preset, filter, level, plain, 1});
                b->Args({dpi, preset, filter, 1, rle, 1});
            }
        }
}
BENCHMARK(BM_SealPng)->Apply(Candidates)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksIn<QGuiApplication>(argc, argv); }
