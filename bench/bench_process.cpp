// Whole processes, timed by the CPU they take (user and system, from the
// kernel's count for waited-for children): sigilcraft-cli --version and info
// of a small GIF beside qpdf --version; make of the company seal as PNG at
// 600, 1200 and 2400 DPI beside Qt's own PNG writer saving the same RGBA
// image in this process; and stamp of the company seal on each page of a
// 10-page document beside mutool placing the seal's PDF page as one form
// on every page (a script run by `mutool run`; the row is skipped when
// mutool is not installed). Run with --benchmark_enable_random_interleaving
// and repetitions so that every row shares the machine's load.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "BenchMain.h"
#include "BenchPdf.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path BinDir() { return fs::read_symlink("/proc/self/exe").parent_path(); }

fs::path Scratch() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("sigil_bench_process_" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

double ChildrenCpuSeconds() {
    rusage r{};
    getrusage(RUSAGE_CHILDREN, &r);
    return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
           static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

// Runs the program to its end, output to /dev/null; false when it fails.
bool RunQuietly(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Each iteration's time is the CPU the process took.
void TimeProcess(benchmark::State& state, const std::vector<std::string>& args) {
    if (!fs::exists(args[0])) {
        state.SkipWithError((args[0] + " is not there").c_str());
        return;
    }
    for (auto _ : state) {
        const double before = ChildrenCpuSeconds();
        if (!RunQuietly(args)) {
            state.SkipWithError("the process failed");
            return;
        }
        state.SetIterationTime(ChildrenCpuSeconds() - before);
    }
}

std::string Cli() { return (BinDir() / "sigilcraft-cli").string(); }

// A small GIF: the company seal at 72 DPI.
std::string SmallGif() {
    static const std::string path = [] {
        const std::string p = (Scratch() / "small.gif").string();
        RunQuietly({Cli(), "make", "--preset", "company", "--dpi", "72", "-o", p});
        return p;
    }();
    return path;
}

void BM_Start_QpdfVersion(benchmark::State& state) { TimeProcess(state, {"/usr/bin/qpdf", "--version"}); }
void BM_Start_CliVersion(benchmark::State& state) { TimeProcess(state, {Cli(), "--version"}); }
void BM_Start_CliInfo(benchmark::State& state) { TimeProcess(state, {Cli(), "info", SmallGif()}); }
BENCHMARK(BM_Start_QpdfVersion)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Start_CliVersion)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Start_CliInfo)->UseManualTime()->Unit(benchmark::kMillisecond);

std::string MadePng(int dpi) { return (Scratch() / ("make" + std::to_string(dpi) + ".png")).string(); }

void BM_MakePng(benchmark::State& state) {
    const int dpi = static_cast<int>(state.range(0));
    TimeProcess(state, {Cli(), "make", "--preset", "company", "--dpi", std::to_string(dpi), "-o", MadePng(dpi)});
}
BENCHMARK(BM_MakePng)->Arg(600)->Arg(1200)->Arg(2400)->UseManualTime()->Unit(benchmark::kMillisecond);

// Qt's PNG writer at its defaults on the image make wrote, as RGBA.
void BM_QtPngWriter(benchmark::State& state) {
    const int dpi = static_cast<int>(state.range(0));
    const std::string made = MadePng(dpi);
    if (!fs::exists(made) && !RunQuietly({Cli(), "make", "--preset", "company", "--dpi", std::to_string(dpi), "-o", made})) {
        state.SkipWithError("make failed");
        return;
    }
    const QImage image = QImage(QString::fromStdString(made)).convertToFormat(QImage::Format_ARGB32);
    const QString out = QString::fromStdString((Scratch() / "qt.png").string());
    for (auto _ : state) {
        timespec a{}, b{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &a);
        if (!image.save(out, "PNG")) {
            state.SkipWithError("Qt could not write the PNG");
            return;
        }
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &b);
        state.SetIterationTime(static_cast<double>(b.tv_sec - a.tv_sec) + static_cast<double>(b.tv_nsec - a.tv_nsec) / 1e9);
    }
}
BENCHMARK(BM_QtPngWriter)->Arg(600)->Arg(1200)->Arg(2400)->UseManualTime()->Unit(benchmark::kMillisecond);

// The 10-page document both stampers start from, and the seal's PDF that
// mutool places (sigilcraft-cli makes its own from the preset, as a user's
// stamp command does).
const std::string& TenPages() {
    static const std::string path = [] {
        const std::string p = (Scratch() / "ten.pdf").string();
        const std::vector<std::uint8_t> doc = BenchContract(10);
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(doc.data()), static_cast<std::streamsize>(doc.size()));
        return p;
    }();
    return path;
}

void BM_Stamp10Pages(benchmark::State& state) {
    std::vector<std::string> args{Cli(), "stamp", TenPages(), "--preset", "company"};
    for (int page = 1; page <= 10; ++page)
        for (const std::string& a : {std::string("--page"), std::to_string(page), std::string("--at"), std::string("150,240")})
            args.push_back(a);
    args.insert(args.end(), {"-o", (Scratch() / "ours10.pdf").string()});
    TimeProcess(state, args);
}
BENCHMARK(BM_Stamp10Pages)->UseManualTime()->Unit(benchmark::kMillisecond);

// mutool's script: the seal's page becomes one form XObject, drawn on every
// page at 150,240 mm from the top-left, as the stamp command places it.
constexpr const char* kMutoolScript = R"(
var doc = new PDFDocument(scriptArgs[0]);
var seal = new PDFDocument(scriptArgs[1]);
var sp = seal.findPage(0);
var box = sp.get("MediaBox");
var content = sp.get("Contents");
var buf = content.isArray() ? content.get(0).readStream() : content.readStream();
var form = doc.addStream(buf, {Type: doc.newName("XObject"), Subtype: doc.newName("Form"),
    BBox: doc.graftObject(box), Resources: doc.graftObject(sp.get("Resources"))});
var w = box.get(2) - box.get(0), h = box.get(3) - box.get(1);
for (var i = 0; i < doc.countPages(); ++i) {
    var page = doc.findPage(i);
    var mb = page.get("MediaBox");
    var x = 150 * 72 / 25.4 - w / 2 - box.get(0), y = mb.get(3) - 240 * 72 / 25.4 - h / 2 - box.get(1);
    var res = page.get("Resources");
    if (!res || !res.isDictionary()) { res = doc.newDictionary(); page.put("Resources", res); }
    var xo = res.get("XObject");
    if (!xo || !xo.isDictionary()) { xo = doc.newDictionary(); res.put("XObject", xo); }
    xo.put("SealForm", form);
    var draw = doc.addStream("q 1 0 0 1 " + x.toFixed(3) + " " + y.toFixed(3) + " cm /SealForm Do Q\n", {});
    var old = page.get("Contents");
    var list = doc.newArray();
    if (old.isArray()) { for (var k = 0; k < old.length; ++k) list.push(old.get(k)); } else list.push(old);
    list.push(draw);
    page.put("Contents", list);
}
doc.save(scriptArgs[2], "compress,garbage");
)";

void BM_Mutool10Pages(benchmark::State& state) {
    const std::string mutool = "/usr/bin/mutool";
    if (!fs::exists(mutool)) {
        state.SkipWithError("mutool is not installed (apt-get install mupdf-tools)");
        return;
    }
    const std::string script = (Scratch() / "place.js").string(), seal = (Scratch() / "seal.pdf").string();
    std::ofstream(script) << kMutoolScript;
    if (!RunQuietly({Cli(), "make", "--preset", "company", "-o", seal})) {
        state.SkipWithError("make of the seal's PDF failed");
        return;
    }
    TimeProcess(state, {mutool, "run", script, TenPages(), seal, (Scratch() / "mutool10.pdf").string()});
}
BENCHMARK(BM_Mutool10Pages)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    const int rc = RunBenchmarksIn<QGuiApplication>(argc, argv);
    std::error_code ec;
    fs::remove_all(Scratch(), ec);
    return rc;
}
