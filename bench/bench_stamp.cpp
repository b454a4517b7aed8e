// Stamping a 100-page contract: the company seal on every page, on one
// page, and across all right edges; qpdf's own page overlay (the same
// seal page laid over every page, through QPDFJob in this process) runs
// beside it as the rival. Counters: the output's size and its growth over
// the input, in bytes, and the growth a stamped page (for stamping every
// page, also beyond the shared seal form).
#include <benchmark/benchmark.h>

#include "BenchMain.h"
#include "BenchPdf.h"

#include <QGuiApplication>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <qpdf/QPDFJob.hh>

#include "seal/render/PreparedSeal.h"
#include "seal/model/SealPresets.h"
#include "stamp/PdfStamp.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Fixture {
    Bytes doc = BenchContract(100);
    Bytes seal = TPreparedSeal::Prepare(LoadPreset("company"))->VectorBytes(TSealVectorFormat::Pdf);
};

const Fixture& Get() {
    static const Fixture f;
    return f;
}

void Report(benchmark::State& state, const Bytes& in, std::size_t out, int stampedPages) {
    state.counters["out_bytes"] = static_cast<double>(out);
    state.counters["growth_bytes"] = static_cast<double>(out) - static_cast<double>(in.size());
    state.counters["growth_per_page"] = (static_cast<double>(out) - static_cast<double>(in.size())) / stampedPages;
}

void BM_Stamp_EveryPage_100(benchmark::State& state) {
    const Fixture& f = Get();
    TStampJob job;
    for (int page = 1; page <= 100; ++page) job.placements.push_back({page, 150, 240, 0});
    std::size_t size = 0;
    for (auto _ : state) size = StampPdf(f.doc, "contract", f.seal, job).size();
    Report(state, f.doc, size, 100);
    // Beyond the seal's form, which the first stamped page brings: what
    // each further page adds.
    const double once = static_cast<double>(StampPdf(f.doc, "contract", f.seal, {{{1, 150, 240, 0}}, {}}).size());
    state.counters["beyond_form_per_page"] = (static_cast<double>(size) - once) / 99;
}
BENCHMARK(BM_Stamp_EveryPage_100)->Unit(benchmark::kMillisecond);

void BM_Stamp_LastPage_100(benchmark::State& state) {
    const Fixture& f = Get();
    std::size_t size = 0;
    for (auto _ : state) size = StampPdf(f.doc, "contract", f.seal, {{{-1, 150, 240, 0}}, {}}).size();
    Report(state, f.doc, size, 1);
}
BENCHMARK(BM_Stamp_LastPage_100)->Unit(benchmark::kMillisecond);

void BM_Stamp_Across_100(benchmark::State& state) {
    const Fixture& f = Get();
    std::size_t size = 0;
    for (auto _ : state) size = StampPdf(f.doc, "contract", f.seal, {{}, {{1, 0, 150}}}).size();
    Report(state, f.doc, size, 100);
}
BENCHMARK(BM_Stamp_Across_100)->Unit(benchmark::kMillisecond);

// Rival: qpdf --overlay seal.pdf --to=1-z --repeat=1, files in a temporary folder.
void BM_QpdfOverlay_EveryPage_100(benchmark::State& state) {
    const Fixture& f = Get();
    const auto dir = std::filesystem::temp_directory_path() / ("sigil_bench_stamp_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string in = (dir / "in.pdf").string(), seal = (dir / "seal.pdf").string(),
                      out = (dir / "out.pdf").string();
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(f.doc.data()), f.doc.size());
    std::ofstream(seal, std::ios::binary).write(reinterpret_cast<const char*>(f.seal.data()), f.seal.size());
    for (auto _ : state) {
        QPDFJob job;
        const char* argv[] = {"qpdf", in.c_str(), "--overlay", seal.c_str(), "--to=1-z", "--repeat=1", "--",
                              out.c_str(), nullptr};
        job.initializeFromArgv(argv);
        job.run();
    }
    Report(state, f.doc, std::filesystem::file_size(out), 100);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_QpdfOverlay_EveryPage_100)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksIn<QGuiApplication>(argc, argv); }
