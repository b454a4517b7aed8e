// Name seals from a staff sheet saved in GBK, at 600 DPI: one batch run
// (every core, one process) beside the shell's way, xargs -P2 running one
// sigilcraft-cli make a seal. Each row's time is the wall clock; the
// counters give seals a second and how many cores were busy on average
// (the children's CPU time over the wall time).
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

#include "BenchMain.h"

namespace {

namespace fs = std::filesystem;

fs::path Scratch() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("sigil_bench_batch_" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

std::string Cli() { return (fs::read_symlink("/proc/self/exe").parent_path() / "sigilcraft-cli").string(); }

double ChildrenCpuSeconds() {
    rusage r{};
    getrusage(RUSAGE_CHILDREN, &r);
    return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
           static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

// 工号,姓名 and n staff with two- and three-character names, in GBK (made
// by iconv, as the sheet an office program saves); and the same rows as
// xargs arguments for make.
struct Sheet {
    std::string csv, args;
};

Sheet MakeSheet(int n) {
    const char* family[] = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴", "欧阳", "司马"};
    const char* given[] = {"明", "芳", "伟", "静", "磊", "军", "洋", "勇", "艳", "杰", "娟", "涛"};
    const fs::path dir = Scratch() / std::to_string(n);
    fs::create_directories(dir);
    Sheet s{(dir / "staff_gbk.csv").string(), (dir / "args.txt").string()};
    std::ofstream csv(dir / "staff.csv", std::ios::binary), args(s.args, std::ios::binary);
    csv << "工号,姓名\n";
    for (int i = 0; i < n; ++i) {
        char id[16];
        std::snprintf(id, sizeof id, "%05d", i + 1);
        const std::string name = std::string(family[i % 12]) + given[(i / 12) % 12];
        csv << id << "," << name << "\n";
        args << "--name " << name << " -o " << (dir / "xargs" / (std::string(id) + ".png")).string() << "\n";
    }
    csv.close();
    const std::string cmd = "iconv -f UTF-8 -t GBK '" + (dir / "staff.csv").string() + "' > '" + s.csv + "'";
    if (std::system(cmd.c_str()) != 0) return {};
    return s;
}

void TimeShell(benchmark::State& state, const std::string& command, const fs::path& out) {
    const int n = static_cast<int>(state.range(0));
    double wall = 0, cpu = 0;
    for (auto _ : state) {
        fs::remove_all(out);
        fs::create_directories(out);
        const double cpu0 = ChildrenCpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError(("failed: " + command).c_str());
            return;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(seconds);
        wall += seconds;
        cpu += ChildrenCpuSeconds() - cpu0;
    }
    const auto written = std::distance(fs::directory_iterator(out), fs::directory_iterator());
    if (written != n) state.SkipWithError(("wrote " + std::to_string(written) + " seals").c_str());
    state.counters["seals_per_s"] = n * static_cast<double>(state.iterations()) / wall;
    state.counters["cores_busy"] = cpu / wall;
}

void BM_Batch(benchmark::State& state) {
    const Sheet s = MakeSheet(static_cast<int>(state.range(0)));
    const fs::path out = fs::path(s.csv).parent_path() / "batch";
    TimeShell(state,
              "'" + Cli() + "' batch '" + s.csv + "' --preset name --name-pattern '{工号}.png' --dpi 600 -o '" +
                  out.string() + "' >/dev/null",
              out);
}

void BM_XargsMake(benchmark::State& state) {
    const Sheet s = MakeSheet(static_cast<int>(state.range(0)));
    const fs::path out = fs::path(s.csv).parent_path() / "xargs";
    TimeShell(state, "xargs -P2 -L1 -a '" + s.args + "' '" + Cli() + "' make --preset name --dpi 600", out);
}

// 200 rows for a quicker look on a shared machine; 1000 is the measure.
BENCHMARK(BM_Batch)->Arg(200)->Arg(1000)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_XargsMake)->Arg(200)->Arg(1000)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    const int status = RunBenchmarksIn<QGuiApplication>(argc, argv);
    fs::remove_all(Scratch());
    return status;
}
