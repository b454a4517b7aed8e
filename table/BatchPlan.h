// A batch over a table: which column fills which design field, each row's
// output file name (an 'output' column or a pattern over any columns), and
// the seal of one row as file bytes. Shared by the command line and the
// studio's batch dialog.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Errors.h"
#include "seal/model/SealDesign.h"

class TSealCanvas;
#include "table/TableRead.h"

namespace table {

// FIELD=HEADER pairs given by the user, in order.
using TFieldMap = std::vector<std::pair<std::string, std::string>>;

struct TBatchPlan {
    std::vector<std::string> Header;
    // Column index and the design field it fills, in column order.
    std::vector<std::pair<std::size_t, std::string>> Fields;
    int OutputColumn = -1;    // the 'output' column, when there is no pattern
    std::string NamePattern;  // "{工号}_{姓名}.png": any column in braces
    std::vector<std::string> Notes;  // columns left out, for a warning each
};

// The design field a header names without a map ("姓名" -> "name",
// "title" -> "title"), "output" for the file-name column, or "" for none.
std::string RecognisedField(const std::string& header);

// Raises EConvertError naming what is wrong: a map naming no column or no
// field, a pattern naming no column, neither an 'output' column nor a
// pattern.
TBatchPlan PlanBatch(const std::vector<std::string>& header, const TFieldMap& maps,
                     const std::string& namePattern);

struct TRowField {
    std::string Column, Field, Value;
};

// One row made ready: the fields to set in order, and the file name.
struct TRowJob {
    int Line = 0;
    std::vector<TRowField> Fields;
    std::string Output;
    std::string Error;  // "line N, column 'C': why" when the row cannot be made
};

// Every row: cell count, empty cells a seal needs, its name (checked, and a
// name taken by an earlier row is this row's error).
std::vector<TRowJob> PlanRows(const TBatchPlan& plan, const std::vector<TTableRow>& rows);

// A plain file name in the output folder: no folder parts, no "..", nothing
// hidden, no control characters, a format batch writes. Raises
// EConvertError saying why.
void CheckOutputName(const std::string& name);

// "png", "gif", "bmp", "jpg", "svg", "pdf": the formats a row may ask for.
const std::vector<std::string>& BatchFormats();

// Sets one design field from its text (the command line's field setter).
using TFieldSetter = std::function<void(TSealDesign&, const std::string& field, const std::string& value)>;

struct TRowSeal {
    std::vector<std::uint8_t> Bytes;
    std::string LayoutJson;  // when asked for
    std::vector<TMessage> Warnings;
};

// The row's seal in the format its name asks for; raster formats at dpi,
// drawn in canvas when one is given (a worker's, kept from row to row).
// Any error is raised as ERowError, its message "line N[, column 'C']: why".
class ERowError : public Exception {
    using Exception::Exception;
};
TRowSeal MakeRowSeal(const TSealDesign& base, const TRowJob& job, const TFieldSetter& set, double dpi,
                     bool withLayout, TSealCanvas* canvas = nullptr);

// What a batch does with every row, as plain values: the command line fills
// it from its options, the studio's batch dialog from its fields.
struct TBatchJob {
    TSealDesign Base;    // every row starts from it
    TFieldSetter Set;    // how a cell sets a design field
    std::string Folder;  // where the rows' files go
    double Dpi = 600;    // of the raster formats
    bool Layouts = false;  // each seal's placed items beside it, as NAME.layout.json
};

// One row's seal made and written into the job's folder, whole or not at
// all; its warnings. Raises ERowError ("line N[, column 'C']: why"), also
// for a file that cannot be written. A row planned with an error raises it.
std::vector<TMessage> RunBatchRow(const TBatchJob& job, const TRowJob& row, TSealCanvas* canvas = nullptr);

// The full message of an error as the user reads it (translated where the
// engine said it) and the system's reason.
std::string ErrorText(const std::exception& e);

}  // namespace table
