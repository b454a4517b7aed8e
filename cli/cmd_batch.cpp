// sigilcraft-cli batch: one seal per row of a CSV table, on every core.
#include <QDir>
#include <QString>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cli/Cli.h"
#include "cli/DesignFields.h"
#include "platform/Errors.h"
#include "platform/Stream.h"
#include "seal/model/SealPresets.h"
#include "seal/render/SealFormats.h"
#include "seal/render/SealRaster.h"
#include "table/BatchPlan.h"
#include "table/TableRead.h"
#include "seal/model/MessageText.h"

namespace {

// The list of output formats is filled in from SealFormatList rather than written out.
std::string Help() {
    return std::string("Arguments and options:\n") +
    "  TABLE.csv              a header row naming the columns, then one seal a row\n"
    "  --design BASE.json     the design every row starts from\n"
    "  --preset NAME          or a preset (default: company)\n"
    "  -o, --output DIR       folder for the pictures (made when missing)\n"
    "  --map FIELD=HEADER     fill a design field from a column (repeatable),\n"
    "                         e.g. --map code=统一社会信用代码 --map line1=部门\n"
    "  --name-pattern TEXT    each row's file name from its cells, e.g.\n"
    "                         '{工号}_{姓名}.png' (instead of an 'output' column)\n"
    "  --encoding NAME        the table's encoding (default: detected; UTF-8 with\n"
    "                         or without a BOM, UTF-16 with a BOM, GB18030/GBK)\n"
    "  --separator ,|;|tab    between cells (default: detected from the header)\n"
    "  --layout               also write each seal's placed items as NAME.layout.json\n"
    "  --dpi N                resolution of .png, .gif and .bmp (600)\n"
    "  --jobs N               seals made at once (default: every core)\n"
    "Columns name design fields as make's options do: title, code, name, ink, font,\n"
    "shape, size, emblem, line1..line8, or a path such as title.height; the headers\n"
    "姓名 (name), 名称 and 单位名称 (title), 编码 (code) and 文件名 (output) are\n"
    "known too. 'output' is the file name in DIR: " + SealFormatList(".", ", ", " or ") + ".\n"
    "An empty cell for a text the seal shows is an error for its row; an empty ink,\n"
    "size... keeps the design's. A bad row is reported with its line and column\n"
    "and the other rows still complete; the exit status is then 1.\n";
}

// Filled by the parser callbacks and read by Batch. presetGiven tells an explicit --preset from
// the default, so only an explicit one is refused next to --design.
struct BatchCall {
    std::string table, designFile, preset = "company", outDir, namePattern;
    bool presetGiven = false, layouts = false;
    table::TFieldMap maps;
    table::TTableOptions tableOptions;
    double dpi = DefaultSealDpi;
    int jobs = 0;
};

// One row's outcome: ok with its warnings, or the message of the failure.
struct RowResult {
    bool ok = false;
    std::string message;
    std::vector<std::string> warnings;
};

// Draws one row on the worker's canvas. Any std::exception is caught and becomes the row's
// message, so a failing row does not stop the others. Each warning carries the row's line in the
// table.
RowResult MakeRow(const table::TBatchJob& batch, const table::TRowJob& job, TSealCanvas& canvas) {
    RowResult r;
    try {
        for (const TMessage& w : table::RunBatchRow(batch, job, &canvas))
            r.warnings.push_back("line " + std::to_string(job.Line) + ": " + MessageText(w).toStdString());
        r.ok = true;
    } catch (const std::exception& e) {
        r.message = table::ErrorText(e);
    }
    return r;
}

// "\r[#########...........]  45/200" on a terminal only.
class Progress {
public:
    // The bar is drawn only when standard error is a terminal, so redirected output gets no
    // carriage returns.
    explicit Progress(int total) : total_(total), shown_(isatty(STDERR_FILENO) == 1) {}
    void Step(int done) {
        if (!shown_) return;
        constexpr int kWidth = 30;
        // Scales done to 30 cells: 45 of 200 gives 45*30/200 = 6 '#' and 24 '.'. With no rows the
        // bar is full instead of dividing by zero.
        const int filled = total_ ? done * kWidth / total_ : kWidth;
        std::fprintf(stderr, "\r[%s%s] %d/%d", std::string(filled, '#').c_str(),
                     std::string(kWidth - filled, '.').c_str(), done, total_);
        std::fflush(stderr);
    }
    // Clears the bar so that a message can take the line.
    void Clear() {
        // Overwrites the line with 50 spaces and returns to its start.
        if (shown_) std::fprintf(stderr, "\r%*s\r", 50, "");
    }

private:
    int total_;
    bool shown_;
};

// Checks the arguments and loads the base design once. It then reads and plans the table, draws
// the rows on a pool of threads and prints a summary.
int Batch(const BatchCall& c) {
    if (c.table.empty()) throw cli::UsageError("no table given (TABLE.csv)");
    if (c.outDir.empty()) throw cli::UsageError("no output folder given (-o DIR)");
    if (c.presetGiven && !c.designFile.empty()) throw cli::UsageError("give --preset or --design, not both");
    table::TBatchJob batch;
    batch.Base = c.designFile.empty() ? LoadPreset(c.preset) : cli::ReadDesignFile(c.designFile);
    // The command line's field setter, so table columns take the same field names and values as
    // make's options.
    batch.Set = cli::ApplyDesignField;
    batch.Folder = c.outDir;
    batch.Dpi = c.dpi;
    batch.Layouts = c.layouts;
    const table::TTable table = table::ReadTable(c.table, c.tableOptions);
    table::TBatchPlan plan;
    try {
        // Planning errors are re-raised with the table's path in front.
        plan = table::PlanBatch(table.Header, c.maps, c.namePattern);
    } catch (const EConvertError& e) {
        throw EConvertError(c.table + ": " + e.what());
    }
    for (const std::string& note : plan.Notes) std::cerr << "sigilcraft-cli: warning: " << note << "\n";
    // mkpath makes every missing folder on the way and also succeeds when the folder already
    // exists.
    if (!QDir().mkpath(QString::fromStdString(c.outDir)))
        throw EFCreateError("Cannot create folder " + c.outDir);

    // Names are settled first: two rows writing one file would race.
    const std::vector<table::TRowJob> jobsToDo = table::PlanRows(plan, table.Rows);
    // results and jobsToDo are indexed by row, so jobsToDo must hold a job for every row. Each
    // worker writes only the slot of the row it took, and those writes need no lock.
    std::vector<RowResult> results(table.Rows.size());
    const int total = static_cast<int>(table.Rows.size());
    // Uses --jobs, else the core count, never more workers than rows and never fewer than one.
    // This holds even when the core count is reported as 0 or the table is empty: 8 cores and 3
    // rows give 3 workers.
    const int jobs = std::max(1, std::min(c.jobs > 0 ? c.jobs : static_cast<int>(std::thread::hardware_concurrency()),
                                          std::max(total, 1)));
    Progress progress(total);
    // Each fetch-and-add on next gives one row index to exactly one worker, and a worker stops
    // once its index reaches total. done counts finished rows for the bar.
    std::atomic<int> next{0}, done{0};
    std::mutex report;
    auto work = [&] {
        // Each worker draws its rows on one canvas, reused from row to row.
        TSealCanvas canvas;
        for (int i; (i = next++) < total;) {
            const auto k = static_cast<std::size_t>(i);
            results[k] = MakeRow(batch, jobsToDo[k], canvas);
            // Output is serialized across workers: clear the bar, print the row's warnings and
            // error, then redraw. Lines from different workers therefore do not interleave.
            std::lock_guard<std::mutex> hold(report);
            progress.Clear();
            for (const std::string& w : results[k].warnings) std::cerr << "sigilcraft-cli: warning: " << w << "\n";
            if (!results[k].ok) std::cerr << "sigilcraft-cli: " << results[k].message << "\n";
            progress.Step(++done);
        }
    };
    std::vector<std::thread> threads;
    // Starts jobs - 1 threads, and the calling thread works as the last one, so with jobs 1
    // everything runs on the calling thread.
    for (int t = 1; t < jobs; ++t) threads.emplace_back(work);
    work();
    for (std::thread& t : threads) t.join();
    // Removes the final bar before the summary line.
    progress.Clear();

    // Failures are counted once every thread is joined; each failed row's message has already been
    // printed.
    const int failed =
        static_cast<int>(std::count_if(results.begin(), results.end(), [](const RowResult& r) { return !r.ok; }));
    std::cout << total << (total == 1 ? " row: " : " rows: ") << total - failed << " written to " << c.outDir
              << ", " << failed << " failed\n";
    // The exit status is 1 when any row failed, even if others were written.
    return failed ? 1 : 0;
}

int ParseJobs(const std::string& v) {
    int n = 0;
    // Only integers from 1 to 256 are accepted.
    if (!TryStrToInt(v, n) || n < 1 || n > 256) throw cli::UsageError("--jobs: '" + v + "' is not a number from 1 to 256");
    return n;
}

cli::Action DefineBatch(CLI::App& parser) {
    // The returned action holds this shared BatchCall, the object every option callback below
    // writes into by reference.
    auto call = std::make_shared<BatchCall>();
    BatchCall& c = *call;
    parser.add_option_function<std::string>("table", [&c](const std::string& v) { c.table = v; });
    parser.add_flag("--layout", c.layouts);
    parser
        .add_option_function<std::string>("--map",
                                          [&c](const std::string& v) {
                                              // Splits at the first '=' and refuses an empty field
                                              // or header; the header may itself hold '='.
                                              const std::size_t eq = v.find('=');
                                              if (eq == std::string::npos || eq == 0 || eq + 1 == v.size())
                                                  throw cli::UsageError("--map takes FIELD=HEADER, not '" + v + "'");
                                              c.maps.emplace_back(v.substr(0, eq), v.substr(eq + 1));
                                          })
        ->trigger_on_parse()
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    const std::vector<std::pair<std::string, std::function<void(const std::string&)>>> options{
        {"-o,--output", [&](const std::string& v) { c.outDir = v; }},
        {"--design", [&](const std::string& v) { c.designFile = v; }},
        {"--preset", [&](const std::string& v) { c.preset = v; c.presetGiven = true; }},
        {"--dpi",
         [&](const std::string& v) {
             bool ok = false;
             c.dpi = QString::fromStdString(v).toDouble(&ok);
             // The negated range test also refuses NaN, which fails both comparisons.
             if (!ok || !(c.dpi >= MinSealDpi && c.dpi <= MaxSealDpi))
                 throw cli::UsageError("--dpi: '" + v + "' is not a resolution from 10 to 4800");
         }},
        {"--jobs", [&](const std::string& v) { c.jobs = ParseJobs(v); }},
        {"--name-pattern", [&](const std::string& v) { c.namePattern = v; }},
        {"--encoding", [&](const std::string& v) { c.tableOptions.Encoding = v; }},
        {"--separator",
         [&](const std::string& v) {
             // A literal tab character is accepted as well as the word tab.
             if (v == "," || v == ";") c.tableOptions.Separator = v[0];
             else if (v == "tab" || v == "\t") c.tableOptions.Separator = '\t';
             else throw cli::UsageError("--separator: '" + v + "' is not one of , ; tab");
         }},
    };
    // trigger_on_parse runs each callback as its option is parsed, so a bad value is raised during
    // parsing.
    for (const auto& [names, apply] : options) parser.add_option_function<std::string>(names, apply)->trigger_on_parse();
    // Batch runs only when the action is called, after parsing has filled call.
    return [call] { return Batch(*call); };
}

}  // namespace

SIGIL_CLI_COMMAND("batch", "batch TABLE.csv [--design BASE.json | --preset NAME] [--map FIELD=HEADER] [--name-pattern P] -o DIR",
                  "Make one seal per row of a CSV table, on every core.", Help(), DefineBatch);
