// The seal engine: layout alone, the company seal in memory (on a fresh
// canvas and on one reused) and to PNG bytes, and a batch of 200 seals
// through sigilcraft-cli.
#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include <QGuiApplication>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "seal/render/SealExport.h"
#include "seal/model/SealPresets.h"
#include "seal/render/PreparedSeal.h"
#include "seal/render/SealRaster.h"

namespace {

void BM_LayoutCompany(benchmark::State& state) {
    const TSealDesign d = LoadPreset("company");
    const TDesignFaces faces(d);
    const TAdvanceFn advance = faces.Advance();
    for (auto _ : state) {
        TSealLayout l = LayoutSeal(d, advance);
        benchmark::DoNotOptimize(l.Glyphs.data());
    }
}
BENCHMARK(BM_LayoutCompany)->Unit(benchmark::kMicrosecond);

// Faces resolved, laid out and drawn: what one seal costs in memory.
void BM_CompanyRaster(benchmark::State& state) {
    const TSealDesign d = LoadPreset("company");
    for (auto _ : state) {
        const QImage s = TPreparedSeal::Prepare(d)->Raster(static_cast<double>(state.range(0)));
        benchmark::DoNotOptimize(s.constBits());
    }
}
BENCHMARK(BM_CompanyRaster)->Arg(600)->Arg(2400)->Unit(benchmark::kMillisecond);

// The same with one canvas kept across seals, as a batch worker or a
// preview redrawn on every edit keeps it: no fresh pages to fault in.
void BM_CompanyRasterReused(benchmark::State& state) {
    const TSealDesign d = LoadPreset("company");
    TSealCanvas canvas;
    for (auto _ : state) {
        const QImage s = TPreparedSeal::Prepare(d)->Raster(static_cast<double>(state.range(0)), &canvas);
        benchmark::DoNotOptimize(s.constBits());
    }
}
BENCHMARK(BM_CompanyRasterReused)->Arg(600)->Arg(2400)->Unit(benchmark::kMillisecond);

void BM_CompanyPng(benchmark::State& state) {
    const TSealDesign d = LoadPreset("company");
    for (auto _ : state) {
        auto bytes = TPreparedSeal::Prepare(d)->FileBytes(TSealFileFormat::Png, static_cast<double>(state.range(0)));
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_CompanyPng)->Arg(600)->Unit(benchmark::kMillisecond);

// The real command, start-up included: 200 rows, 600 DPI, every core.
void BM_Batch200(benchmark::State& state) {
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    const std::string cli = (self.parent_path() / "sigilcraft-cli").string();
    if (!std::filesystem::exists(cli)) {
        state.SkipWithError("sigilcraft-cli is not built");
        return;
    }
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("sigil_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    {
        std::ofstream t(dir / "t.csv");
        t << "output,title,code\n";
        for (int i = 0; i < 200; ++i)
            t << "s" << i << ".png,北京星河" << "科技有限公司分部" + std::to_string(i % 7) << ",11010800" << 10000 + i << "\n";
    }
    const std::string cmd = "QT_QPA_PLATFORM=offscreen '" + cli + "' batch '" + (dir / "t.csv").string() +
                            "' --preset company -o '" + (dir / "out").string() + "' >/dev/null 2>&1";
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("batch failed");
    }
    state.SetItemsProcessed(state.iterations() * 200);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Batch200)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksIn<QGuiApplication>(argc, argv); }
