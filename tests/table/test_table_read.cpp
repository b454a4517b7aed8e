// The table reader over bytes as office programs and people write them:
// line ends, blank lines, cells over several lines, separators inside
// quotes, byte-order marks and encodings; each row knows the line it
// starts on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Errors.h"
#include "table/TableRead.h"

namespace {

using table::ParseTable;
using table::TTableOptions;

// One parsing case. An empty encoding lets ParseTable detect it. Each expected row pairs the line
// it starts on with its cells. readAs is the encoding name the reader reports, and separator is
// the one it chose.
struct ReadCase {
    const char* label;
    std::string bytes;
    std::string encoding;  // asked for; empty: detected
    std::vector<std::string> header;
    std::vector<std::pair<int, std::vector<std::string>>> rows;  // line, cells
    std::string readAs;
    char separator;
};
// gtest prints a failing parameter through this, so the case shows by its label rather than as raw
// bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.label; }

// "工号" in GBK, and in UTF-16LE and UTF-16BE.
const std::string kGbkId = "\xB9\xA4\xBA\xC5";
// The BE constant holds the LE bytes with each pair swapped, the same code units in the other byte
// order.
const std::string kU16LeId = std::string("\xE5\x5D\xF7\x53", 4);
const std::string kU16BeId = std::string("\x5D\xE5\x53\xF7", 4);

const ReadCase kReads[] = {
    {"CrLf", "a,b\r\n1,2\r\n3,4\r\n", "", {"a", "b"}, {{2, {"1", "2"}}, {3, {"3", "4"}}}, "UTF-8", ','},
    {"LoneCrLineEnds", "a,b\r1,2\r\r3,\"x\ry\"\r", "", {"a", "b"}, {{2, {"1", "2"}}, {4, {"3", "x\ny"}}}, "UTF-8",
     ','},
    {"BlankLinesBetweenRows", "a,b\n\n1,2\n\n  \n3,4\n\n", "", {"a", "b"}, {{3, {"1", "2"}}, {6, {"3", "4"}}},
     "UTF-8", ','},
    {"FirstCellOverLines", "a,b\n\"x\ny\nz\",2\n3,4\n", "", {"a", "b"}, {{2, {"x\ny\nz", "2"}}, {5, {"3", "4"}}},
     "UTF-8", ','},
    {"LastCellOverLines", "a,b\n1,\"x\n\ny\"\n3,4\n", "", {"a", "b"}, {{2, {"1", "x\n\ny"}}, {5, {"3", "4"}}},
     "UTF-8", ','},
    {"TabsKeepEmptyCells", "a\tb\tc\n1\t\t3\n\t\t\n", "", {"a", "b", "c"}, {{2, {"1", "", "3"}}, {3, {"", "", ""}}},
     "UTF-8", '\t'},
    {"SemicolonsWithCommasInCells", "a;b\n1,5;2\n", "", {"a", "b"}, {{2, {"1,5", "2"}}}, "UTF-8", ';'},
    {"QuotedCommasInTheHeaderDoNotCount", "\"a,b,c\";d\n1;2\n", "", {"a,b,c", "d"}, {{2, {"1", "2"}}}, "UTF-8", ';'},
    {"HeaderTrimmed", " 姓名 ,\t工号\r\n王明,1\r\n", "", {"姓名", "工号"}, {{2, {"王明", "1"}}}, "UTF-8", ','},
    {"Utf8Bom", "\xEF\xBB\xBF" "a\n1\n", "", {"a"}, {{2, {"1"}}}, "UTF-8", ','},
    {"Utf8BomAsked", "\xEF\xBB\xBF" "a\n1\n", "UTF-8", {"a"}, {{2, {"1"}}}, "UTF-8", ','},
    {"Utf16Le", std::string("\xFF\xFE", 2) + kU16LeId + std::string("\n\0", 2), "", {"工号"}, {}, "UTF-16", ','},
    {"Utf16Be", std::string("\xFE\xFF", 2) + kU16BeId + std::string("\0\n", 2), "", {"工号"}, {}, "UTF-16", ','},
    {"Gbk", kGbkId + ",x\n" + kGbkId + ",y\n", "", {"工号", "x"}, {{2, {"工号", "y"}}}, "GB18030", ','},
    {"GbkAsked", kGbkId + "\n", "GBK", {"工号"}, {}, "GBK", ','},
};

class TableRead : public testing::TestWithParam<ReadCase> {};

// Only the encoding option is set, so the default limits and separator detection apply.
TEST_P(TableRead, CellsLinesAndEncoding) {
    const ReadCase& c = GetParam();
    TTableOptions options;
    options.Encoding = c.encoding;
    const table::TTable t = ParseTable("t.csv", c.bytes, options);
    EXPECT_EQ(t.Header, c.header);
    // ASSERT rather than EXPECT, so the loop never indexes past the rows actually read.
    ASSERT_EQ(t.Rows.size(), c.rows.size());
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
        EXPECT_EQ(t.Rows[i].Line, c.rows[i].first) << "row " << i;
        EXPECT_EQ(t.Rows[i].Fields, c.rows[i].second) << "row " << i;
    }
    EXPECT_EQ(t.Encoding, c.readAs);
    EXPECT_EQ(t.Separator, c.separator);
}

INSTANTIATE_TEST_SUITE_P(Tables, TableRead, testing::ValuesIn(kReads),
                         [](const auto& info) { return std::string(info.param.label); });

// message only needs to appear somewhere within the thrown exception's text.
struct Refused {
    const char* label;
    std::string bytes;
    std::string encoding;
    std::string message;
};
void PrintTo(const Refused& r, std::ostream* os) { *os << r.label; }

class TableRefused : public testing::TestWithParam<Refused> {};

TEST_P(TableRefused, WithTheLineAndWhy) {
    const Refused& r = GetParam();
    TTableOptions options;
    options.Encoding = r.encoding;
    // The limits are small so the cases can reach them. Three rows, 16-byte cells and 1 MiB in
    // all.
    options.Limits.MaxBytes = 1 << 20;
    options.Limits.MaxRows = 3;
    options.Limits.MaxCellBytes = 16;
    try {
        ParseTable("t.csv", r.bytes, options);
        // Reached only if parsing returned, so an input that should be refused but is accepted
        // fails the test. Exceptions of other types are not caught here.
        ADD_FAILURE() << "read";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find(r.message), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tables, TableRefused,
    testing::Values(Refused{"Empty", "", "", "t.csv line 1: no header row"},
                    Refused{"OnlyABom", "\xEF\xBB\xBF", "", "t.csv line 1: no header row"},
                    Refused{"UnclosedQuote", "a,b\n1,2\n\"3,4\n", "", "t.csv line 4: not CSV"},
                    Refused{"GbkAskedAsUtf8", "a\n" + kGbkId + "\n", "UTF-8", "t.csv line 2: bytes that are not UTF-8 text"},
                    Refused{"TooManyRows", "a\n1\n2\n3\n4\n", "", "t.csv line 5: more than 3 rows"},
                    Refused{"LongCell", "a,b\n1,12345678901234567\n", "", "t.csv line 2: a cell of 17 bytes"},
                    Refused{"LongCellOverLines", "a,b\n1,2\n3,\"1234\n5678\n9012\n3456\n\"\n", "",
                            "t.csv line 3: a cell of 20 bytes"},
                    Refused{"TooLarge", std::string((1 << 20) + 1, 'a'), "", "t.csv is 1 MB; a table may have 1 MB"},
                    Refused{"Workbook", "PK\x03\x04....", "", "t.csv is a spreadsheet workbook"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
