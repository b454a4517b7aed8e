/*
 * Reads a CSV table, from a regular file or from bytes in memory, into a header and rows of UTF-8
 * cells. ReadTable refuses workbooks and anything but regular files and reads at most the byte
 * limit. ParseTable then decodes the bytes, turns lone CRs into newlines, picks the separator and
 * feeds the text to libcsv a line at a time. A Collector carries state between libcsv's C
 * callbacks, where a passed limit is stored as a message rather than thrown; ParseTable raises it
 * after each fed piece. The first row becomes the header, trimmed of spaces, tabs and CRs.
 */
#include "table/TableRead.h"

#include <csv.h>
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/Errors.h"

namespace table {

namespace {

// Whole megabytes rounded down: 3000000 bytes gives "2 MB".
std::string Mb(std::int64_t bytes) { return std::to_string(bytes >> 20) + " MB"; }

// Office programs save workbooks under these names; a zip or OLE2 header
// gives one away whatever it is called.
bool LooksLikeWorkbook(const std::string& path, std::string_view bytes) {
    std::string ext;
    // The extension counts only when the last dot is in the file name itself; "a.b/table" has
    // none.
    if (const std::size_t dot = path.rfind('.'); dot != std::string::npos && path.find('/', dot) == std::string::npos)
        ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return std::tolower(ch); });
    if (ext == "xlsx" || ext == "xlsm" || ext == "xls" || ext == "ods" || ext == "et") return true;
    // ReadTable passes no bytes, so there only the name can match.
    return bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4) ||
           bytes.substr(0, 8) == std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
}

std::string ReadRegularFile(const std::string& path, std::int64_t limit) {
    const std::string cannot = "Cannot open file " + path;
    // Opened without waiting: a FIFO with no writer would block here.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) throw EFOpenError(cannot, std::strerror(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0) throw EFOpenError(cannot, std::strerror(errno));
    if (S_ISDIR(st.st_mode)) throw EFOpenError(cannot, "Is a folder, not a table");
    // Every non-regular file is refused before any read, so nothing blocks on a pipe or device.
    if (!S_ISREG(st.st_mode)) throw EFOpenError(cannot, "Is a pipe or a device, not a file; save the table to a file");
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (st.st_size > limit)
        throw EOutOfResources(path + " is " + Mb(st.st_size) + "; a table may have " + Mb(limit) + " at most");
    std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t used = 0;
    while (used < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw EFOpenError(cannot, std::strerror(errno));
        // A file that shrank since fstat ends the loop early, and the resize keeps only the bytes
        // read.
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    bytes.resize(used);
    return bytes;
}

int LineAt(std::string_view text, std::size_t end) {
    // Counts the newlines before end, so end must not pass the text's size.
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
}

// iconv from `from` to UTF-8; a byte sequence that is not `from` text is
// an error naming its line.
std::string ToUtf8(const std::string& name, std::string_view in, const std::string& from) {
    iconv_t cd = ::iconv_open("UTF-8", from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw EConvertError(name + ": unknown encoding '" + from + "'; try UTF-8, UTF-16, GB18030 or GBK");
    struct Closer {
        iconv_t cd;
        ~Closer() { ::iconv_close(cd); }
    } closer{cd};
    // Starts at one and a half times the input plus 16 and doubles on E2BIG: 100 input bytes give
    // 166 to begin with.
    std::string out(in.size() + in.size() / 2 + 16, '\0');
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size(), used = 0;
    for (;;) {
        char* dst = out.data() + used;
        std::size_t dstLeft = out.size() - used;
        // With no input left, a null source asks iconv to write any closing shift sequence.
        const std::size_t r = ::iconv(cd, srcLeft ? &src : nullptr, &srcLeft, &dst, &dstLeft);
        // Worked out from dstLeft, so the final resize keeps exactly the bytes written.
        used = out.size() - dstLeft;
        if (r != static_cast<std::size_t>(-1)) {
            if (srcLeft == 0) break;
            continue;
        }
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // Any failure other than E2BIG, a bad or a cut-off sequence, lands here. The line is
        // counted in the output converted so far, the byte offset in the input.
        throw EConvertError(name + " line " + std::to_string(LineAt(std::string_view(out.data(), used), used)) +
                            ": bytes that are not " + from + " text (byte " +
                            std::to_string(in.size() - srcLeft) + "); give the file's encoding with --encoding");
    }
    out.resize(used);
    return out;
}

// Converts UTF-8 to UTF-8 into a scratch buffer that is reused and thrown away. E2BIG only means
// the buffer is full; a bad or cut-off sequence gives false, as does a converter that cannot be
// opened.
bool IsUtf8(std::string_view bytes) {
    iconv_t cd = ::iconv_open("UTF-8", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    char buffer[4096];
    char* src = const_cast<char*>(bytes.data());
    std::size_t left = bytes.size();
    bool ok = true;
    while (left > 0) {
        char* dst = buffer;
        std::size_t room = sizeof buffer;
        if (::iconv(cd, &src, &left, &dst, &room) == static_cast<std::size_t>(-1) && errno != E2BIG) {
            ok = false;
            break;
        }
    }
    ::iconv_close(cd);
    return ok;
}

// The text as UTF-8 and the name of the encoding it was in.
std::pair<std::string, std::string> Decode(const std::string& name, std::string_view bytes,
                                           const std::string& asked) {
    const bool utf8Bom = bytes.substr(0, 3) == "\xEF\xBB\xBF";
    const bool utf16Bom = bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF";
    // An encoding the user asks for wins over any byte-order mark; a UTF-8 mark that survives the
    // conversion is dropped.
    if (!asked.empty()) {
        std::string text = ToUtf8(name, bytes, asked);
        if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
        return {std::move(text), asked};
    }
    // The UTF-16 mark is left in, for iconv to read the byte order from it.
    if (utf16Bom) return {ToUtf8(name, bytes, "UTF-16"), "UTF-16"};
    if (utf8Bom) return {ToUtf8(name, bytes.substr(3), "UTF-8"), "UTF-8"};
    // Valid UTF-8, plain ASCII included, is copied without conversion.
    if (IsUtf8(bytes)) return {std::string(bytes), "UTF-8"};
    // Chinese-locale office programs save CSV in GBK; GB18030 reads it and more.
    try {
        return {ToUtf8(name, bytes, "GB18030"), "GB18030"};
    } catch (const EConvertError& e) {
        // GB18030 is the last guess, so its error also says that UTF-8 did not fit.
        throw EConvertError(std::string(e.what()) + " (it is neither UTF-8 nor GB18030)");
    }
}

// The separator used most on the header line, outside quotes.
char DetectSeparator(std::string_view text) {
    // Stops at the first newline outside quotes; a doubled quote toggles twice and so changes
    // nothing. "a;b;c,d" counts two semicolons and one comma and gives ';'. Ties go to the earlier
    // of comma, semicolon and tab, so a single-column header gives a comma.
    std::size_t counts[3] = {0, 0, 0};
    const char seps[3] = {',', ';', '\t'};
    bool quoted = false;
    for (char ch : text) {
        if (ch == '"') quoted = !quoted;
        if (quoted) continue;
        if (ch == '\n') break;
        for (int i = 0; i < 3; ++i)
            if (ch == seps[i]) ++counts[i];
    }
    int best = 0;
    for (int i = 1; i < 3; ++i)
        if (counts[i] > counts[best]) best = i;
    return seps[best];
}

int OnlySpace(unsigned char ch) { return ch == ' '; }

struct Collector {
    const std::string* name;
    const TTableLimits* limits;
    TTable table;
    TTableRow row;
    int line = 1;          // line the parser is on
    bool inRow = false;    // a row has begun and not yet ended
    bool header = true;
    std::size_t cells = 0;
    std::string error;     // the first limit passed; callbacks cannot throw through C

    // Keeps the first failure only; the line is that of the row being built.
    void Fail(const std::string& why) {
        if (error.empty()) error = *name + " line " + std::to_string(row.Line) + ": " + why;
    }
};

void OnField(void* s, std::size_t len, void* data) {
    auto* c = static_cast<Collector*>(data);
    // After a failure the remaining cells are ignored until ParseTable's check throws.
    if (!c->error.empty()) return;
    const Collector& k = *c;
    if (len > k.limits->MaxCellBytes)
        return c->Fail("a cell of " + std::to_string(len) + " bytes; a cell may have " +
                       std::to_string(k.limits->MaxCellBytes) + " at most");
    // Counts the cells already in this row, so a row may hold exactly MaxColumns.
    if (c->row.Fields.size() >= k.limits->MaxColumns)
        return c->Fail("more than " + std::to_string(k.limits->MaxColumns) + " cells in a row");
    // Counted over the whole table, header included.
    if (++c->cells > k.limits->MaxCells)
        return c->Fail("more than " + std::to_string(k.limits->MaxCells) + " cells in the table");
    c->row.Fields.emplace_back(s ? static_cast<const char*>(s) : "", len);
}

void OnRowEnd(int, void* data) {
    auto* c = static_cast<Collector*>(data);
    c->inRow = false;
    if (!c->error.empty()) return;
    if (c->header) {
        c->table.Header = std::move(c->row.Fields);
        c->header = false;
    } else if (c->table.Rows.size() >= c->limits->MaxRows) {
        return c->Fail("more than " + std::to_string(c->limits->MaxRows) + " rows");
    } else {
        c->table.Rows.push_back(std::move(c->row));
    }
    // Clears Line as well; the next line that is not blank sets it again.
    c->row = TTableRow{};
}

// Used only on the header's names; cells keep their spaces apart from those the parser trims.
std::string Trimmed(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

}  // namespace

TTable ParseTable(const std::string& name, std::string_view bytes, const TTableOptions& options) {
    const TTableLimits& limits = options.Limits;
    // The size limit comes before anything else; for a file, ReadRegularFile has already applied
    // the same limit.
    if (static_cast<std::int64_t>(bytes.size()) > limits.MaxBytes)
        throw EOutOfResources(name + " is " + Mb(static_cast<std::int64_t>(bytes.size())) + "; a table may have " +
                              Mb(limits.MaxBytes) + " at most");
    if (LooksLikeWorkbook(name, bytes))
        throw EConvertError(name + " is a spreadsheet workbook, which is not read here; save it as CSV (UTF-8) "
                                   "and give that file");
    auto [text, encoding] = Decode(name, bytes, options.Encoding);
    // Old Mac programs end lines with a lone CR: a line all the same.
    for (std::size_t i = text.find('\r'); i != std::string::npos; i = text.find('\r', i + 1))
        if (i + 1 == text.size() || text[i + 1] != '\n') text[i] = '\n';
    const char sep = options.Separator ? options.Separator : DetectSeparator(text);

    csv_parser parser;
    // Strict mode makes a stray quote an error, strict finish an unclosed quote at the end.
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI | CSV_APPEND_NULL) != 0)
        throw EOutOfResources("Cannot start the CSV parser");
    struct Freer {
        csv_parser* p;
        ~Freer() { csv_free(p); }
    } freer{&parser};
    csv_set_delim(&parser, static_cast<unsigned char>(sep));
    // Tabs separate cells in a TSV; only spaces are trimmed.
    csv_set_space_func(&parser, OnlySpace);
    // Matches the 2 * 4096 slack the cell check allows over MaxCellBytes.
    csv_set_blk_size(&parser, 4096);

    Collector c;
    c.name = &name;
    c.limits = &limits;
    // The line is the one being fed when the parser stopped.
    auto fail = [&](const std::string& why) {
        throw EConvertError(name + " line " + std::to_string(c.line) + ": not CSV: " + why);
    };
    auto check = [&] {
        if (!c.error.empty()) throw EOutOfResources(c.error);
        // The parser holds a cell whole before handing it over: stop one
        // that passes the limit while it is still growing.
        if (csv_get_buffer_size(&parser) > limits.MaxCellBytes + 2 * 4096) {
            c.Fail("a cell longer than " + std::to_string(limits.MaxCellBytes) + " bytes");
            throw EOutOfResources(c.error);
        }
    };
    // Fed a line at a time, so that every row knows the line it starts on,
    // and long lines in pieces, so that a huge cell is stopped early.
    constexpr std::size_t kPiece = 64 << 10;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t nl = text.find('\n', at);
        const std::size_t end = nl == std::string::npos ? text.size() : nl + 1;
        // A row starts on the first line after the last that is not blank.
        if (!c.inRow && text.find_first_not_of(" \r\n", at) < end) {
            c.inRow = true;
            c.row.Line = c.line;
        }
        for (std::size_t p = at; p < end; p += kPiece) {
            const std::size_t n = std::min(kPiece, end - p);
            // libcsv reports fewer bytes parsed than given only on an error.
            if (csv_parse(&parser, text.data() + p, n, OnField, OnRowEnd, &c) != n)
                fail(csv_strerror(csv_error(&parser)));
            check();
        }
        // A last line with no newline is still counted once.
        if (nl != std::string::npos) ++c.line;
        at = end;
    }
    // Flushes the last row when the text does not end in a newline.
    if (csv_fini(&parser, OnField, OnRowEnd, &c) != 0) fail(csv_strerror(csv_error(&parser)));
    check();
    // Empty or all-blank text gives no header at all.
    if (c.table.Header.empty()) throw EConvertError(name + " line 1: no header row naming the columns");
    for (std::string& h : c.table.Header) h = Trimmed(h);
    c.table.Encoding = encoding;
    c.table.Separator = sep;
    return std::move(c.table);
}

TTable ReadTable(const std::string& path, const TTableOptions& options) {
    // Checked by name before the file is opened, so a workbook is refused without reading it.
    if (LooksLikeWorkbook(path, {}))
        throw EConvertError(path + " is a spreadsheet workbook, which is not read here; save it as CSV (UTF-8) "
                                   "and give that file");
    return ParseTable(path, ReadRegularFile(path, options.Limits.MaxBytes), options);
}

}  // namespace table
