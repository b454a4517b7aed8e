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
#include "cli/CsvTable.h"
#include "cli/DesignFields.h"
#include "platform/Errors.h"
#include "platform/Stream.h"
#include "seal/render/AgedLook.h"
#include "seal/render/SealExport.h"
#include "seal/model/SealPresets.h"
#include "seal/render/SealRaster.h"

namespace {

const char* const kHelp =
    "Arguments and options:\n"
    "  TABLE.csv              a header row naming the columns, then one seal a row\n"
    "  --design BASE.json     the design every row starts from\n"
    "  --preset NAME          or a preset (default: company)\n"
    "  -o, --output DIR       folder for the pictures (made when missing)\n"
    "  --dpi N                resolution (600)\n"
    "  --jobs N               seals made at once (default: every core)\n"
    "Columns: 'output' (required) is the file name in DIR, .png, .gif or .bmp;\n"
    "the others name design fields as make's options do: title, code, name, ink,\n"
    "font, shape, size, emblem, line1..line8, or a path such as title.height.\n"
    "An empty cell keeps the design's value. A bad row is reported with its line\n"
    "and column and the other rows still complete; the exit status is then 1.\n";

struct BatchCall {
    std::string table, designFile, preset = "company", outDir;
    bool presetGiven = false;
    double dpi = DefaultSealDpi;
    int jobs = 0;
};

struct RowResult {
    bool ok = false;
    std::string message;
    std::vector<std::string> warnings;
};

std::string At(const cli::CsvRow& row, const std::string& column) {
    return "line " + std::to_string(row.Line) + (column.empty() ? "" : ", column '" + column + "'");
}

// A plain file name in the folder: no folders, nothing hidden or relative.
void CheckOutputName(const std::string& name) {
    if (name.empty()) throw EConvertError("is empty; a file name such as seal.png is needed");
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name[0] == '.')
        throw EConvertError("'" + name + "' is not a plain file name in the output folder");
    SealFileFormatFor(name);
}

RowResult MakeRow(const BatchCall& c, const TSealDesign& base, const std::vector<std::string>& header,
                  const cli::CsvRow& row, int outputColumn) {
    RowResult r;
    std::string column;
    try {
        if (row.Fields.size() != header.size())
            throw EConvertError(std::to_string(row.Fields.size()) + " cells; the header names " +
                                std::to_string(header.size()) + " columns");
        TSealDesign d = base;
        for (std::size_t i = 0; i < header.size(); ++i) {
            if (static_cast<int>(i) == outputColumn || row.Fields[i].empty()) continue;
            column = header[i];
            cli::ApplyDesignField(d, header[i], row.Fields[i]);
        }
        column = header[static_cast<std::size_t>(outputColumn)];
        const std::string name = row.Fields[static_cast<std::size_t>(outputColumn)];
        CheckOutputName(name);
        const TSealFileFormat format = SealFileFormatFor(name);
        column.clear();
        const TDesignFaces faces(d);
        const TSealLayout layout = LayoutSeal(d, faces.Advance());
        QImage image = RasterizeSeal(layout, faces, c.dpi);
        ApplyAgedLook(image, d.Aged, c.dpi / 25.4);
        const std::vector<std::uint8_t> bytes = EncodeSeal(image, format);
        WriteFileAtomically(c.outDir + "/" + name, bytes.data(), static_cast<std::int64_t>(bytes.size()));
        for (const std::string& w : faces.Warnings()) r.warnings.push_back(At(row, "") + ": " + w);
        for (const std::string& w : layout.Warnings) r.warnings.push_back(At(row, "") + ": " + w);
        r.ok = true;
    } catch (const std::exception& e) {
        r.message = At(row, column) + ": " + e.what();
    }
    return r;
}

// "\r[#########...........]  45/200" on a terminal only.
class Progress {
public:
    explicit Progress(int total) : total_(total), shown_(isatty(STDERR_FILENO) == 1) {}
    void Step(int done) {
        if (!shown_) return;
        constexpr int kWidth = 30;
        const int filled = total_ ? done * kWidth / total_ : kWidth;
        std::fprintf(stderr, "\r[%s%s] %d/%d", std::string(filled, '#').c_str(),
                     std::string(kWidth - filled, '.').c_str(), done, total_);
        std::fflush(stderr);
    }
    // Clears the bar so that a message can take the line.
    void Clear() {
        if (shown_) std::fprintf(stderr, "\r%*s\r", 50, "");
    }

private:
    int total_;
    bool shown_;
};

int Batch(const BatchCall& c) {
    if (c.table.empty()) throw cli::UsageError("no table given (TABLE.csv)");
    if (c.outDir.empty()) throw cli::UsageError("no output folder given (-o DIR)");
    if (c.presetGiven && !c.designFile.empty()) throw cli::UsageError("give --preset or --design, not both");
    const TSealDesign base = c.designFile.empty() ? LoadPreset(c.preset) : cli::ReadDesignFile(c.designFile);
    const cli::CsvTable table = cli::ReadCsvTable(c.table);
    const auto out = std::find(table.Header.begin(), table.Header.end(), "output");
    if (out == table.Header.end())
        throw EConvertError(c.table + " line 1: no 'output' column naming each row's file");
    const int outputColumn = static_cast<int>(out - table.Header.begin());
    if (!QDir().mkpath(QString::fromStdString(c.outDir)))
        throw EFCreateError("Cannot create folder " + c.outDir);

    // Two rows writing one file would race; the later one is the bad row.
    std::vector<RowResult> results(table.Rows.size());
    std::vector<bool> todo(table.Rows.size(), true);
    std::map<std::string, int> seen;
    for (std::size_t i = 0; i < table.Rows.size(); ++i) {
        const cli::CsvRow& row = table.Rows[i];
        if (row.Fields.size() <= static_cast<std::size_t>(outputColumn)) continue;
        const std::string& name = row.Fields[static_cast<std::size_t>(outputColumn)];
        const auto [it, fresh] = seen.emplace(name, row.Line);
        if (!fresh && !name.empty()) {
            results[i].message = At(row, "output") + ": '" + name + "' is already written by line " +
                                 std::to_string(it->second);
            todo[i] = false;
        }
    }

    const int total = static_cast<int>(table.Rows.size());
    const int jobs = std::max(1, std::min(c.jobs > 0 ? c.jobs : static_cast<int>(std::thread::hardware_concurrency()),
                                          std::max(total, 1)));
    Progress progress(total);
    std::atomic<int> next{0}, done{0};
    std::mutex report;
    auto work = [&] {
        for (int i; (i = next++) < total;) {
            const auto k = static_cast<std::size_t>(i);
            if (todo[k]) results[k] = MakeRow(c, base, table.Header, table.Rows[k], outputColumn);
            std::lock_guard<std::mutex> hold(report);
            progress.Clear();
            for (const std::string& w : results[k].warnings) std::cerr << "sigilcraft-cli: warning: " << w << "\n";
            if (!results[k].ok) std::cerr << "sigilcraft-cli: " << results[k].message << "\n";
            progress.Step(++done);
        }
    };
    std::vector<std::thread> threads;
    for (int t = 1; t < jobs; ++t) threads.emplace_back(work);
    work();
    for (std::thread& t : threads) t.join();
    progress.Clear();

    const int failed =
        static_cast<int>(std::count_if(results.begin(), results.end(), [](const RowResult& r) { return !r.ok; }));
    std::cout << total << (total == 1 ? " row: " : " rows: ") << total - failed << " written to " << c.outDir
              << ", " << failed << " failed\n";
    return failed ? 1 : 0;
}

int ParseJobs(const std::string& v) {
    int n = 0;
    if (!TryStrToInt(v, n) || n < 1 || n > 256) throw cli::UsageError("--jobs: '" + v + "' is not a number from 1 to 256");
    return n;
}

cli::Action DefineBatch(CLI::App& parser) {
    auto call = std::make_shared<BatchCall>();
    BatchCall& c = *call;
    parser.add_option_function<std::string>("table", [&c](const std::string& v) { c.table = v; });
    const std::vector<std::pair<std::string, std::function<void(const std::string&)>>> options{
        {"-o,--output", [&](const std::string& v) { c.outDir = v; }},
        {"--design", [&](const std::string& v) { c.designFile = v; }},
        {"--preset", [&](const std::string& v) { c.preset = v; c.presetGiven = true; }},
        {"--dpi",
         [&](const std::string& v) {
             bool ok = false;
             c.dpi = QString::fromStdString(v).toDouble(&ok);
             if (!ok || !(c.dpi >= MinSealDpi && c.dpi <= MaxSealDpi))
                 throw cli::UsageError("--dpi: '" + v + "' is not a resolution from 10 to 4800");
         }},
        {"--jobs", [&](const std::string& v) { c.jobs = ParseJobs(v); }},
    };
    for (const auto& [names, apply] : options) parser.add_option_function<std::string>(names, apply)->trigger_on_parse();
    return [call] { return Batch(*call); };
}

}  // namespace

SIGIL_CLI_COMMAND("batch", "batch TABLE.csv [--design BASE.json | --preset NAME] -o DIR",
                  "Make one seal per row of a CSV table, on every core.", kHelp, DefineBatch);
