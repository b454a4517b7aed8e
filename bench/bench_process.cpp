// Whole processes, timed by the CPU they take (user and system, from the
// kernel's count for waited-for children): sigilcraft-cli --version and info
// of a small GIF beside qpdf --version, and make of the company seal as PNG
// at 600, 1200 and 2400 DPI beside Qt's own PNG writer saving the same RGBA
// image in this process. Run with --benchmark_enable_random_interleaving
// and repetitions so that every row shares the machine's load.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "BenchMain.h"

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

}  // namespace

int main(int argc, char** argv) {
    const int rc = RunBenchmarksIn<QGuiApplication>(argc, argv);
    std::error_code ec;
    fs::remove_all(Scratch(), ec);
    return rc;
}
