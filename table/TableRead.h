// A table from a CSV file as office programs save it: UTF-8 with or
// without a byte-order mark, UTF-16 with one, or GB18030/GBK; comma,
// semicolon or tab between cells. Cells come out as UTF-8.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace table {

struct TTableRow {
    int Line = 0;  // 1-based line of the file the row starts on
    std::vector<std::string> Fields;
};

struct TTable {
    std::vector<std::string> Header;
    std::vector<TTableRow> Rows;
    std::string Encoding;  // as read: "UTF-8", "UTF-16", "GB18030" or the one asked for
    char Separator = ',';
};

// Checked before the work, so a table never costs much more than its size.
struct TTableLimits {
    std::int64_t MaxBytes = 16 << 20;
    std::size_t MaxRows = 100000;
    std::size_t MaxColumns = 256;
    std::size_t MaxCellBytes = 4096;
    std::size_t MaxCells = 2000000;
};

struct TTableOptions {
    std::string Encoding;  // empty: detected; otherwise any name iconv knows (GBK, BIG5, UTF-16LE...)
    char Separator = 0;    // 0: detected from the header line
    TTableLimits Limits;
};

// Reads a regular file; FIFOs, devices and folders are refused without
// waiting on them. A workbook (.xlsx and the like) is refused with a word on
// saving it as CSV. Errors name the file and, inside it, the line:
// EFOpenError when it cannot be read, EConvertError when it is not a table,
// EOutOfResources past a limit.
TTable ReadTable(const std::string& path, const TTableOptions& options = {});

// The same over bytes in memory; name is what the messages call them.
TTable ParseTable(const std::string& name, std::string_view bytes, const TTableOptions& options = {});

}  // namespace table
