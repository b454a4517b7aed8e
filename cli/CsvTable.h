// A CSV table read with libcsv: a header row and data rows, each row with
// the line of the file it starts on.
#pragma once
#include <string>
#include <vector>

namespace cli {

struct CsvRow {
    int Line = 0;  // 1-based line of the file
    std::vector<std::string> Fields;
};

struct CsvTable {
    std::vector<std::string> Header;
    std::vector<CsvRow> Rows;
};

// Reads the file (UTF-8; a byte-order mark is skipped). Raises EFOpenError
// when it cannot be read, EConvertError "FILE line N: ..." when it is not
// CSV (an unclosed quote, say) or has no header.
CsvTable ReadCsvTable(const std::string& path);

}  // namespace cli
