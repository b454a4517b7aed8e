/*
 * Plans and runs batch seal generation from a table. PlanBatch reads the header once and decides
 * which column fills which design field, and which column or name pattern names each output file;
 * it also notes the columns it leaves out. PlanRows then turns every row into a TRowJob, recording
 * a per-row error instead of stopping. RunBatchRow renders one planned row through MakeRowSeal and
 * writes its file, plus an optional layout JSON, into the job's folder. Messages start with a
 * location built by Where, so each one points at a line and, where known, a column.
 */
#include "table/BatchPlan.h"

#include <QImage>

#include <algorithm>
#include <map>
#include <regex>

#include "platform/Errors.h"
#include "platform/Stream.h"
#include "seal/render/PreparedSeal.h"
#include "seal/render/SealFormats.h"
#include "seal/render/SealJobs.h"
#include "seal/model/MessageText.h"

namespace table {

namespace {

// Headers that Chinese HR and office sheets use for what a seal shows.
const std::map<std::string, std::string>& ChineseHeaders() {
    // Built once, on first use; header text must match a key exactly, with no trimming.
    static const std::map<std::string, std::string> headers{
        {"姓名", "name"},     {"名字", "name"},     {"名称", "title"},
        {"单位名称", "title"}, {"公司名称", "title"}, {"单位", "title"},
        {"编码", "code"},     {"印章编码", "code"}, {"统一社会信用代码", "code"},
        {"文件名", "output"},
    };
    return headers;
}

// Columns people keep beside the seal's own (an employee number, say):
// known, so not worth a warning; a name pattern may use them.
bool IsIdentifierColumn(const std::string& header) { return header == "工号" || header == "序号" || header == "部门"; }

// Accepts the short names, line1 to line8, or a dotted or indexed lowercase path such as
// "title.height" or "seal[2].text". A bare word outside the list, such as "color", is rejected
// because it contains neither '.' nor '['.
bool IsFieldPath(const std::string& name) {
    static const std::regex path(R"(^[a-z]+(\[\d+\])?(\.[a-z]+(\[\d+\])?)*$)");
    static const std::vector<std::string> shortNames{"title", "code", "name", "ink", "font", "shape",
                                                     "size",  "emblem", "bold"};
    if (std::find(shortNames.begin(), shortNames.end(), name) != shortNames.end()) return true;
    static const std::regex line(R"(^line[1-8]$)");
    if (std::regex_match(name, line)) return true;
    return name.find_first_of(".[") != std::string::npos && std::regex_match(name, path);
}

// Text the seal shows: an empty cell there is a mistake in the sheet, not
// a wish for the preset's sample text.
bool IsTextField(const std::string& field) {
    // Matches "title", "code", "name", "line1" to "line8", and any path ending in ".text", such as
    // "seal[1].text"; ink, size and other styling fields are not text.
    static const std::regex text(R"(^(title|code|name|line[1-8]|[a-z]+(\[\d+\])?\.text)$)");
    return std::regex_match(field, text);
}

// An empty string counts as blank. Besides ASCII whitespace, it skips the two multi-byte spaces by
// their UTF-8 bytes, so a cell holding only those is blank too.
bool IsBlank(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        if (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n') ++i;
        else if (s.compare(i, 3, "\xE3\x80\x80") == 0) i += 3;  // ideographic space
        else if (s.compare(i, 2, "\xC2\xA0") == 0) i += 2;      // no-break space
        else return false;
    }
    return true;
}

// {"a", "b"} gives "'a', 'b'"; an empty list gives "".
std::string Quoted(const std::vector<std::string>& names) {
    std::string s;
    for (const std::string& n : names) s += (s.empty() ? "'" : ", '") + n + "'";
    return s;
}

// Placeholders of a pattern, in order, with the literal text between them.
struct PatternPiece {
    bool column;
    std::string text;  // literal, or the column's header
};

// A doubled brace stands for one literal brace: "{name}-{{x}}.png" gives the column "name", then
// the literal "-{x}.png". Positions in the messages count from 1.
std::vector<PatternPiece> ParsePattern(const std::string& pattern) {
    std::vector<PatternPiece> pieces;
    std::string literal;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char ch = pattern[i];
        if ((ch == '{' || ch == '}') && i + 1 < pattern.size() && pattern[i + 1] == ch) {
            literal += ch;
            ++i;
        } else if (ch == '{') {
            const std::size_t close = pattern.find('}', i);
            if (close == std::string::npos)
                throw EConvertError("--name-pattern: '{' at " + std::to_string(i + 1) + " is never closed");
            if (!literal.empty()) pieces.push_back({false, std::move(literal)});
            literal.clear();
            pieces.push_back({true, pattern.substr(i + 1, close - i - 1)});
            i = close;
        } else if (ch == '}') {
            throw EConvertError("--name-pattern: '}' at " + std::to_string(i + 1) + " closes nothing; write }} for one");
        } else {
            literal += ch;
        }
    }
    if (!literal.empty()) pieces.push_back({false, std::move(literal)});
    return pieces;
}

// Returns the first column whose header matches exactly, or -1.
int ColumnOf(const std::vector<std::string>& header, const std::string& name) {
    const auto it = std::find(header.begin(), header.end(), name);
    return it == header.end() ? -1 : static_cast<int>(it - header.begin());
}

std::string Where(int line, const std::string& column) {
    return "line " + std::to_string(line) + (column.empty() ? "" : ", column '" + column + "'");
}

}  // namespace

// Returns the design field a header fills on its own, or "" for a header that fills none; a header
// that is already a field path stands for itself.
std::string RecognisedField(const std::string& header) {
    if (header == "output") return "output";
    if (const auto it = ChineseHeaders().find(header); it != ChineseHeaders().end()) return it->second;
    return IsFieldPath(header) ? header : "";
}

const std::vector<std::string>& BatchFormats() {
    // Computed once from SealFormats, keeping its order.
    static const std::vector<std::string> formats = [] {
        std::vector<std::string> names;
        for (const TSealFormatInfo& f : SealFormats()) names.push_back(f.Name);
        return names;
    }();
    return formats;
}

// Every --map is checked against the header and the field grammar before anything else, so a typo
// fails the whole batch up front.
TBatchPlan PlanBatch(const std::vector<std::string>& header, const TFieldMap& maps, const std::string& namePattern) {
    TBatchPlan plan;
    plan.Header = header;
    plan.NamePattern = namePattern;
    std::vector<std::string> fieldOf(header.size());
    std::vector<bool> mapped(header.size(), false);
    for (const auto& [field, column] : maps) {
        const int i = ColumnOf(header, column);
        if (i < 0)
            throw EConvertError("--map " + field + "=" + column + ": the table has no column '" + column +
                                "'; its columns are " + Quoted(header));
        if (field != "output" && !IsFieldPath(field))
            throw EConvertError("--map " + field + "=" + column + ": '" + field +
                                "' is not a design field (title, code, name, ink, line1..line8, title.height...)");
        fieldOf[static_cast<std::size_t>(i)] = field;
        // Mapped columns are marked so the header recognition below skips them.
        mapped[static_cast<std::size_t>(i)] = true;
    }
    // A field filled by a map is not filled again by a recognised header.
    std::vector<std::string> taken;
    for (std::size_t i = 0; i < header.size(); ++i)
        if (mapped[i]) taken.push_back(fieldOf[i]);
    for (std::size_t i = 0; i < header.size(); ++i) {
        if (mapped[i]) continue;
        const std::string field = RecognisedField(header[i]);
        if (field.empty()) continue;
        if (std::find(taken.begin(), taken.end(), field) != taken.end()) {
            plan.Notes.push_back("column '" + header[i] + "' is left out: '" + field + "' comes from another column");
            continue;
        }
        fieldOf[i] = field;
        taken.push_back(field);
    }

    // Columns used by the name pattern are marked so they draw no "left out" note.
    std::vector<bool> inPattern(header.size(), false);
    if (!namePattern.empty()) {
        // The pattern's columns are checked here, once, so PlanRows can look them up without
        // failing.
        for (const PatternPiece& p : ParsePattern(namePattern)) {
            if (!p.column) continue;
            const int i = ColumnOf(header, p.text);
            if (i < 0)
                throw EConvertError("--name-pattern: the table has no column '" + p.text + "'; its columns are " +
                                    Quoted(header));
            inPattern[static_cast<std::size_t>(i)] = true;
        }
    }
    for (std::size_t i = 0; i < header.size(); ++i) {
        // An output column is ignored when a name pattern names the files.
        if (fieldOf[i] == "output") {
            if (namePattern.empty()) plan.OutputColumn = static_cast<int>(i);
        } else if (!fieldOf[i].empty()) {
            plan.Fields.emplace_back(i, fieldOf[i]);
        } else if (!inPattern[i] && !IsIdentifierColumn(header[i])) {
            plan.Notes.push_back("column '" + header[i] + "' fills no design field and is left out (--map FIELD=" +
                                 header[i] + " uses it)");
        }
    }
    // The suggested pattern uses the first header, or "output" when the header is empty.
    if (namePattern.empty() && plan.OutputColumn < 0)
        throw EConvertError("no 'output' column naming each row's file; give a name pattern such as "
                            "--name-pattern '{" + (header.empty() ? std::string("output") : header[0]) + "}.png'");
    return plan;
}

// Control characters are tested from the most specific to the general, so NUL, line breaks and
// escape get their own messages before the catch-all for bytes below 0x20 and DEL.
void CheckOutputName(const std::string& name) {
    if (name.empty()) throw EConvertError("the file name is empty; a name such as seal.png is needed");
    for (unsigned char ch : name) {
        if (ch == 0) throw EConvertError("the file name holds a NUL character");
        if (ch == '\n' || ch == '\r') throw EConvertError("the file name holds a line break");
        if (ch == 0x1B) throw EConvertError("the file name holds an escape character");
        if (ch < 0x20 || ch == 0x7F) throw EConvertError("the file name holds a control character");
    }
    // Keeps the name inside the output folder: no separators of either kind, no leading dot and no
    // ".." anywhere.
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name[0] == '.' ||
        name.find("..") != std::string::npos)
        throw EConvertError("'" + name + "' is not a plain file name in the output folder");
    if (name.size() > 255) throw EConvertError("the file name is longer than 255 bytes");
    std::string ext;
    // The extension is whatever follows the last dot, lowercased, so "Seal.PNG" is checked as
    // "png"; a name with no dot has no extension.
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) ext = name.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return std::tolower(ch); });
    const auto& formats = BatchFormats();
    if (std::find(formats.begin(), formats.end(), ext) == formats.end()) {
        std::string list;
        for (std::size_t i = 0; i < formats.size(); ++i)
            list += (i == 0 ? "." : i + 1 == formats.size() ? " or ." : ", .") + formats[i];
        throw EConvertError("'" + name + "': " + (ext.empty() ? "no format given" : "'." + ext + "' is not a format written") +
                            "; batch writes " + list);
    }
}

std::vector<TRowJob> PlanRows(const TBatchPlan& plan, const std::vector<TTableRow>& rows) {
    // An empty pattern parses to no pieces and is then not used.
    const std::vector<PatternPiece> pattern = ParsePattern(plan.NamePattern);
    std::vector<TRowJob> jobs(rows.size());
    // Maps each output name to the first line that claimed it.
    std::map<std::string, int> seen;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const TTableRow& row = rows[r];
        TRowJob& job = jobs[r];
        job.Line = row.Line;
        std::string column;
        // An EConvertError ends only its own row. It is recorded in the row's Error with the line
        // and, when one is set, the current column, and the other rows are still planned.
        try {
            // A row with too few or too many cells is refused before any cell is indexed.
            if (row.Fields.size() != plan.Header.size())
                throw EConvertError(std::to_string(row.Fields.size()) + " cells; the header names " +
                                    std::to_string(plan.Header.size()) + " columns");
            for (const auto& [i, field] : plan.Fields) {
                column = plan.Header[i];
                const std::string& cell = row.Fields[i];
                // A blank cell in a text field fails the row; in any other field it keeps the base
                // design's value, so that field is not set.
                if (IsBlank(cell)) {
                    if (IsTextField(field)) throw EConvertError("is empty; the seal needs its " + field);
                    continue;  // the design's own ink, size...
                }
                job.Fields.push_back({plan.Header[i], field, cell});
            }
            if (plan.NamePattern.empty()) {
                column = plan.Header[static_cast<std::size_t>(plan.OutputColumn)];
                job.Output = row.Fields[static_cast<std::size_t>(plan.OutputColumn)];
            } else {
                for (const PatternPiece& p : pattern) {
                    if (!p.column) {
                        job.Output += p.text;
                        continue;
                    }
                    column = p.text;
                    // ColumnOf always finds the column here, because PlanBatch checked every
                    // pattern column against this header.
                    const std::string& cell = row.Fields[static_cast<std::size_t>(ColumnOf(plan.Header, p.text))];
                    if (IsBlank(cell)) throw EConvertError("is empty; the name pattern needs it");
                    job.Output += cell;
                }
                // Cleared so that a bad assembled name is reported against the row, not against
                // the last pattern column.
                column = "";
            }
            try {
                CheckOutputName(job.Output);
            } catch (const EConvertError& e) {
                // For a name built from the pattern, the added note says where the name came from.
                throw EConvertError(e.what() + std::string(plan.NamePattern.empty() ? "" : " (from the name pattern)"));
            }
            // Only rows that get this far claim a name, so a row that failed earlier does not
            // block a later row with the same name.
            const auto [it, fresh] = seen.emplace(job.Output, row.Line);
            if (!fresh)
                throw EConvertError("'" + job.Output + "' is already written by line " + std::to_string(it->second));
        } catch (const EConvertError& e) {
            job.Error = Where(row.Line, column) + ": " + e.what();
        }
    }
    return jobs;
}

TRowSeal MakeRowSeal(const TSealDesign& base, const TRowJob& job, const TFieldSetter& set, double dpi,
                     bool withLayout, TSealCanvas* canvas) {
    // Works on a copy of base, so rows never see one another's values. A failure in setting a
    // field names its column; a failure while rendering names only the line.
    TSealDesign d = base;
    for (const TRowField& f : job.Fields) {
        try {
            set(d, f.Field, f.Value);
        } catch (const std::exception& e) {
            throw ERowError(Where(job.Line, f.Column) + ": " + ErrorText(e));
        }
    }
    TRowSeal seal;
    try {
        // A row's emblem that cannot be read fails the row, as in make.
        const auto prepared = TPreparedSeal::Prepare(d, TEmblemTrouble::Refuse);
        TMakeJob make;
        // The format follows the output name's extension, which CheckOutputName has checked
        // against the batch formats.
        make.Format = SealFormatForPath(job.Output);
        make.Dpi = dpi;
        make.WithLayout = withLayout;
        TMakeOutput out = RunMakeJob(*prepared, make, canvas);
        seal.Bytes = std::move(out.Bytes);
        seal.LayoutJson = std::move(out.LayoutJson);
        seal.Warnings = prepared->Warnings;
    } catch (const std::exception& e) {
        throw ERowError(Where(job.Line, "") + ": " + ErrorText(e));
    }
    return seal;
}

std::vector<TMessage> RunBatchRow(const TBatchJob& job, const TRowJob& row, TSealCanvas* canvas) {
    // A row that failed planning raises its recorded message without rendering.
    if (!row.Error.empty()) throw ERowError(row.Error);
    const TRowSeal seal = MakeRowSeal(job.Base, row, job.Set, job.Dpi, job.Layouts, canvas);
    // Output has passed CheckOutputName as a plain name, so the file lands directly in the folder.
    const std::string path = job.Folder + "/" + row.Output;
    try {
        WriteFileAtomically(path, seal.Bytes.data(), static_cast<std::int64_t>(seal.Bytes.size()));
        // The layout is written beside the image, as in "a.png.layout.json".
        if (job.Layouts)
            WriteFileAtomically(path + ".layout.json", seal.LayoutJson.data(),
                                static_cast<std::int64_t>(seal.LayoutJson.size()));
    } catch (const std::exception& e) {
        throw ERowError("line " + std::to_string(row.Line) + ": " + ErrorText(e));
    }
    return seal.Warnings;
}

// Appends a platform Exception's reason after the message, so "cannot read k.p12" with the reason
// "denied" becomes "cannot read k.p12: denied"; other exceptions get ::ErrorText alone.
std::string ErrorText(const std::exception& e) {
    std::string text = ::ErrorText(e).toStdString();
    if (const auto* ours = dynamic_cast<const Exception*>(&e); ours && !ours->Reason().empty())
        text += ": " + ours->Reason();
    return text;
}

}  // namespace table
