// Signing a 100-page contract (PAdES B-B, RSA 2048, the company seal as the
// appearance) and verifying it; pdfsig -add-signature, poppler's own signer
// over NSS, runs beside it in the same run as the rival (a process a
// signature, as a user runs it). Counters: the bytes the signature adds,
// and those bytes less the seal's form (the seal PDF's size).
#include <benchmark/benchmark.h>

#include "BenchMain.h"
#include "BenchPdf.h"

#include <QGuiApplication>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "seal/render/PreparedSeal.h"
#include "seal/model/SealPresets.h"
#include "stamp/PdfSign.h"
#include "stamp/PdfVerify.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

void Write(const fs::path& p, const Bytes& b) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// The test signers (tests/data/sign/make-pki.sh), made once for the run.
struct Fixture {
    fs::path dir = fs::temp_directory_path() / ("sigil_bench_sign_" + std::to_string(::getpid()));
    Bytes doc = BenchContract(100);
    Bytes seal = TPreparedSeal::Prepare(LoadPreset("company"))->VectorBytes(TSealVectorFormat::Pdf);
    bool pki = false;
    Fixture() {
        fs::create_directories(dir);
        Write(dir / "in.pdf", doc);
        const std::string d = dir.string();
        pki = std::system(("sh '" SIGIL_SOURCE_DIR "/tests/data/sign/make-pki.sh' '" + d + "' >/dev/null 2>&1").c_str()) == 0;
        // The rival signs with the same key, from an NSS database.
        if (pki)
            std::system(("pk12util -i '" + d + "/rsa.p12' -d 'sql:" + d + "/nss' -W secret >/dev/null 2>&1").c_str());
    }
    ~Fixture() { fs::remove_all(dir); }
};

Fixture& Get() {
    static Fixture f;
    return f;
}

void Report(benchmark::State& state, const Fixture& f, std::size_t out) {
    const double added = static_cast<double>(out) - static_cast<double>(f.doc.size());
    state.counters["added_bytes"] = added;
    state.counters["added_less_seal"] = added - static_cast<double>(f.seal.size());
}

void BM_Sign_100(benchmark::State& state) {
    Fixture& f = Get();
    if (!f.pki) return state.SkipWithError("make-pki.sh failed (openssl, certutil)");
    const TSigningKey key = LoadPkcs12((f.dir / "rsa.p12").string(), [] { return std::string("secret"); });
    TSignJob job;
    job.place = {-1, 150, 240, 0};
    job.fieldFallback = "Company";
    std::size_t size = 0;
    for (auto _ : state) size = SignPdf(f.doc, "contract", f.seal, key, job).size();
    Report(state, f, size);
}
BENCHMARK(BM_Sign_100)->Unit(benchmark::kMillisecond);

void BM_Verify_100(benchmark::State& state) {
    Fixture& f = Get();
    if (!f.pki) return state.SkipWithError("make-pki.sh failed (openssl, certutil)");
    const TSigningKey key = LoadPkcs12((f.dir / "rsa.p12").string(), [] { return std::string("secret"); });
    TSignJob job;
    job.place = {-1, 150, 240, 0};
    const Bytes signedPdf = SignPdf(f.doc, "contract", f.seal, key, job);
    TVerifyOptions options;
    options.trustFiles = {(f.dir / "ca.crt").string()};
    for (auto _ : state) benchmark::DoNotOptimize(VerifyPdf(signedPdf, "contract", options));
}
BENCHMARK(BM_Verify_100)->Unit(benchmark::kMillisecond);

// Rival: pdfsig -add-signature (adbe.pkcs7.detached; Debian 12's pdfsig
// cannot add ETSI.CAdES.detached), a new process each time.
void BM_PdfsigAddSignature_100(benchmark::State& state) {
    Fixture& f = Get();
    if (!f.pki) return state.SkipWithError("make-pki.sh failed (openssl, certutil)");
    const std::string d = f.dir.string();
    const std::string cmd = "pdfsig -add-signature -nssdir 'sql:" + d + "/nss' -nick rsa -new-signature-field-name S1 '" +
                            d + "/in.pdf' '" + d + "/pdfsig.pdf' >/dev/null 2>&1";
    for (auto _ : state) {
        fs::remove(f.dir / "pdfsig.pdf");
        std::system(cmd.c_str());
    }
    if (!fs::exists(f.dir / "pdfsig.pdf")) return state.SkipWithError("pdfsig -add-signature wrote nothing");
    Report(state, f, fs::file_size(f.dir / "pdfsig.pdf"));
}
BENCHMARK(BM_PdfsigAddSignature_100)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksIn<QGuiApplication>(argc, argv); }
