/*
 * Reads a whole CSV file into a header and data rows with libcsv. The text is fed to the parser
 * one line at a time so each row can record the line it started on. Collector is the state the
 * callbacks share: OnField appends to the row being built and notes its first line, and OnRowEnd
 * stamps that line, sends the first row to Header and later rows to Rows, then resets. Parser
 * errors become EConvertError with the line being parsed.
 */
#include "cli/CsvTable.h"

#include <csv.h>

#include <fstream>
#include <iterator>

#include "platform/Errors.h"

namespace cli {

namespace {

struct Collector {
    CsvTable table;
    CsvRow row;
    int line = 1;          // line the parser is on
    // Kept apart from line so that a quoted field spanning several lines reports the line where
    // its row began.
    int rowStart = 0;      // line of the current row's first field, 0 before it
    bool header = true;
};

void OnField(void* s, std::size_t len, void* data) {
    auto* c = static_cast<Collector*>(data);
    if (c->rowStart == 0) c->rowStart = c->line;
    c->row.Fields.emplace_back(s ? static_cast<const char*>(s) : "", len);
}

void OnRowEnd(int, void* data) {
    auto* c = static_cast<Collector*>(data);
    // A row that ended with no field yet seen takes the parser's current line.
    c->row.Line = c->rowStart ? c->rowStart : c->line;
    if (c->header) {
        c->table.Header = std::move(c->row.Fields);
        c->header = false;
    } else {
        c->table.Rows.push_back(std::move(c->row));
    }
    c->row = CsvRow{};
    c->rowStart = 0;
}

}  // namespace

CsvTable ReadCsvTable(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw EFOpenError(PlatformMsg::OpenFile(path));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);

    csv_parser parser;
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI | CSV_APPEND_NULL) != 0)
        throw EOutOfResources("Cannot start the CSV parser");
    Collector c;
    // Fed a line at a time, so that every row knows the line it is on.
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t nl = text.find('\n', at);
        const std::size_t end = nl == std::string::npos ? text.size() : nl + 1;
        if (csv_parse(&parser, text.data() + at, end - at, OnField, OnRowEnd, &c) != end - at) {
            const std::string why = csv_strerror(csv_error(&parser));
            csv_free(&parser);
            throw EConvertError(path + " line " + std::to_string(c.line) + ": not CSV: " + why);
        }
        // The line count advances only after its newline has been fed, so errors inside a line
        // report that line.
        if (nl != std::string::npos) ++c.line;
        at = end;
    }
    // csv_fini delivers a last row that has no trailing newline.
    if (csv_fini(&parser, OnField, OnRowEnd, &c) != 0) {
        const std::string why = csv_strerror(csv_error(&parser));
        csv_free(&parser);
        throw EConvertError(path + " line " + std::to_string(c.line) + ": not CSV: " + why);
    }
    csv_free(&parser);
    // An empty file, or one holding only a byte-order mark, never reaches OnRowEnd, so the header
    // stays empty.
    if (c.table.Header.empty()) throw EConvertError(path + " line 1: no header row naming the columns");
    return c.table;
}

}  // namespace cli
