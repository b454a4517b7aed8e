// sigilcraft-cli batch over tables as people keep them: the encodings and
// separators office programs save, Chinese headers, name patterns, and the
// limits that keep a hostile table cheap. Each seal's text is read back from
// the layout written beside it.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "TestRows.h"

namespace {

// How WriteTable turns a row's UTF-8 table into the bytes on disk.
enum class Enc { Utf8, Utf8Bom, Utf16LeBom, Gbk };

// One table run through batch. The program's stderr is matched against `errors`, and the output
// folder against `seals` and `absent`.
struct BatchCase {
    const char* label;
    Enc enc;
    std::string csv;   // UTF-8; re-encoded for the row
    std::string args;  // after "batch TABLE -o DIR --layout"
    int status;
    // Each entry must exist, be more than 100 bytes long, and have a NAME.layout.json whose glyphs
    // spell the text. The folder must hold nothing else.
    std::map<std::string, std::string> seals;  // file in DIR -> the text its seal shows
    std::vector<std::string> absent;            // files that must not be written
    std::vector<std::string> errors;            // lines expected on standard error
};

// GoogleTest uses this to print a parameter, so failures name the row by its label.
std::ostream& operator<<(std::ostream& os, const BatchCase& c) { return os << c.label; }

// Two staff rows under the headers 工号, 姓名 and 部门. The file names come from kStaffPattern.
const std::string kStaff = "工号,姓名,部门\n001,王明,人事\n002,张三丰,财务\n";
// As these expectations show, the name preset gives 王明 the text 王明之印 and the three-character 张三丰
// the text 张三丰印.
const std::map<std::string, std::string> kStaffSeals{{"001_王明.png", "王明之印"}, {"002_张三丰.png", "张三丰印"}};
// The company preset's own code, under every title it is given.
#define CODE "1101080012345"
// Each {column} takes that row's cell. Row 001 with 姓名 王明 becomes 001_王明.png.
const std::string kStaffPattern = "--preset name --name-pattern '{工号}_{姓名}.png'";

// Every comma becomes a semicolon, including any inside a cell. kStaff has none, so only the
// separators change.
std::string Semicolons(std::string s) {
    for (char& ch : s)
        if (ch == ',') ch = ';';
    return s;
}
// Like Semicolons, but with tab separators.
std::string Tabs(std::string s) {
    for (char& ch : s)
        if (ch == ',') ch = '\t';
    return s;
}

// The rows cover: each encoding with the same staff table; a tab table with its columns reordered
// and an empty cell; Chinese headers read by name or mapped with --map; and a mapped column
// overriding a known one with a warning. Then come rows that should fail with status 1 while the
// good rows are still made: duplicate or escaping names, empty or full-width-space cells,
// unwritable formats, a raster past the pixel cap, control characters in names, and quoted first
// cells spanning lines, where errors give the file's line rather than the row's.
const BatchCase kCases[] = {
    {"Utf8", Enc::Utf8, kStaff, kStaffPattern, 0, kStaffSeals, {}, {}},
    {"Utf8WithBom", Enc::Utf8Bom, kStaff, kStaffPattern, 0, kStaffSeals, {}, {}},
    {"Utf16LeWithBom", Enc::Utf16LeBom, kStaff, kStaffPattern, 0, kStaffSeals, {}, {}},
    {"GbkDetected", Enc::Gbk, kStaff, kStaffPattern, 0, kStaffSeals, {}, {}},
    {"GbkNamed", Enc::Gbk, kStaff, kStaffPattern + " --encoding GBK", 0, kStaffSeals, {}, {}},
    {"GbkSemicolons", Enc::Gbk, Semicolons(kStaff), kStaffPattern, 0, kStaffSeals, {}, {}},
    {"Tabs", Enc::Utf8, Tabs(kStaff), kStaffPattern, 0, kStaffSeals, {}, {}},
    {"TabsWithAnEmptyCell", Enc::Utf8, "工号\t部门\t姓名\n001\t\t王明\n", kStaffPattern, 0,
     {{"001_王明.png", "王明之印"}}, {}, {}},
    {"ChineseHeadersKnown", Enc::Gbk, "单位名称,编码,文件名\n北京星河科技有限公司,1101080012345,a.png\n", "", 0,
     {{"a.png", "北京星河科技有限公司1101080012345"}}, {}, {}},
    {"ChineseHeadersMapped", Enc::Utf8,
     "员工编号,职员,印文\nA7,赵钱孙,赵钱孙印章\n", "--preset name --map name=职员 --name-pattern '{员工编号}.svg'", 0,
     {{"A7.svg", "赵钱孙印"}}, {}, {"sigilcraft-cli: warning: column '印文' fills no design field"}},
    {"MapOverridesAKnownHeader", Enc::Utf8, "名称,全称,output\n星河,北京星河科技有限公司,a.png\n",
     "--map title=全称", 0, {{"a.png", "北京星河科技有限公司" CODE}}, {},
     {"sigilcraft-cli: warning: column '名称' is left out: 'title' comes from another column"}},
    {"PatternCollisionAndEscape", Enc::Utf8, "工号,姓名\n001,王明\n001,张三\n../x,李四\n..,赵六\n",
     "--preset name --name-pattern '{工号}.png'", 1, {{"001.png", "王明之印"}}, {"../x.png", "x.png", "...png"},
     {"sigilcraft-cli: line 3: '001.png' is already written by line 2",
      "sigilcraft-cli: line 4: '../x.png' is not a plain file name in the output folder (from the name pattern)",
      "sigilcraft-cli: line 5: '...png' is not a plain file name"}},
    {"EmptyAndBlankCells", Enc::Gbk, "工号,姓名\n001,王明\n002,\n003,\xE3\x80\x80\n,张三\n", kStaffPattern, 1,
     {{"001_王明.png", "王明之印"}}, {"002_.png", "003_\xE3\x80\x80.png"},
     {"sigilcraft-cli: line 3, column '姓名': is empty; the seal needs its name",
      "sigilcraft-cli: line 4, column '姓名': is empty; the seal needs its name",
      "sigilcraft-cli: line 5, column '工号': is empty; the name pattern needs it"}},
    {"EveryFormat", Enc::Utf8,
     "output,title\na.png,甲\nb.gif,乙\nc.bmp,丙\nd.svg,丁\ne.PDF,戊\nf.tiff,己\ng,庚\nh.jpg,辛\n", "--preset company", 1,
     {{"a.png", "甲" CODE}, {"b.gif", "乙" CODE}, {"c.bmp", "丙" CODE}, {"d.svg", "丁" CODE}, {"e.PDF", "戊" CODE},
      {"h.jpg", "辛" CODE}},
     {"f.tiff", "g"},
     {"sigilcraft-cli: line 7, column 'output': 'f.tiff': '.tiff' is not a format written; batch writes .png, .gif, "
      ".bmp, .jpg, .svg or .pdf",
      "sigilcraft-cli: line 8, column 'output': 'g': no format given"}},
    // A row past the raster's pixel cap is refused before it is drawn; the
    // others are made.
    {"RowPastThePixelCap", Enc::Utf8, "output,title,shape.diameter\nbig.png,甲,150\nsmall.png,乙,30\n",
     "--preset company --dpi 2350", 1, {{"small.png", "乙" CODE}}, {"big.png"},
     {"sigilcraft-cli: line 2: A 150 x 150 mm seal at 2350 DPI is 13971 x 13971 pixels (195.2 megapixels), more "
      "than the 40 megapixel limit; lower the resolution to 1063 DPI or less (--dpi), or the longer side to 6320 "
      "pixels or less (--px)"}},
    {"ControlCharactersInNames", Enc::Utf8,
     std::string("output,title\na.png,甲\n\"a.png\nb\",乙\n\"a\x1B.png\",丙\n\"a.png") + '\0' + "\",丁\n",
     "--preset company", 1, {{"a.png", "甲" CODE}}, {},
     {"sigilcraft-cli: line 3, column 'output': the file name holds a line break",
      "sigilcraft-cli: line 5, column 'output': the file name holds an escape character",
      "sigilcraft-cli: line 6, column 'output': the file name holds a NUL character"}},
    {"LinesOfRowsWhoseFirstCellSpansLines", Enc::Utf8,
     "title,output\n\"两行\n标题\",a.png\n\"三\n行\n字\",b.png\n甲,a.png\n", "--preset company", 1,
     {{"a.png", "两行\n标题" CODE}, {"b.png", "三\n行\n字" CODE}}, {},
     {"sigilcraft-cli: line 7, column 'output': 'a.png' is already written by line 2"}},
};

// Fixture adding WriteTable, which produces each encoding through the shell's cat and iconv.
class CliBatchTable : public CliTest, public testing::WithParamInterface<BatchCase> {
protected:
    // Steps: write the UTF-8 text to plain.csv, write any byte-order mark to `path`, then let the
    // shell append plain.csv in the target encoding.
    void WriteTable(const std::string& path, const std::string& utf8, Enc enc) {
        const std::string plain = Path("plain.csv");
        // The temporary stream is closed at the end of this statement, so plain.csv is complete
        // before the shell command reads it.
        std::ofstream(plain, std::ios::binary) << utf8;
        std::string prefix, command;
        switch (enc) {
            case Enc::Utf8: command = "cat"; break;
            case Enc::Utf8Bom: prefix = "\xEF\xBB\xBF", command = "cat"; break;
            // iconv's UTF-16LE output carries no byte-order mark, so FF FE is written first as the
            // prefix.
            case Enc::Utf16LeBom: prefix = "\xFF\xFE", command = "iconv -f UTF-8 -t UTF-16LE"; break;
            case Enc::Gbk: command = "iconv -f UTF-8 -t GBK"; break;
        }
        // Creates or truncates `path`. For Utf8 and Gbk the prefix is empty, so the file starts
        // empty and holds only what the shell appends.
        std::ofstream(path, std::ios::binary) << prefix;
        // A failed ASSERT here returns only from WriteTable, not from the test. The test then runs
        // batch on whatever was written.
        ASSERT_EQ(std::system((command + " '" + plain + "' >> '" + path + "'").c_str()), 0) << command;
    }
};

// The characters of a seal, in the order its layout places them.
std::string SealText(const std::string& layoutPath) {
    // A missing layout file reads as empty. The empty JSON then yields no glyphs and an empty
    // string, so the comparison fails instead of crashing.
    std::ifstream in(layoutPath, std::ios::binary);
    const std::string json(std::istreambuf_iterator<char>(in), {});
    std::string text;
    // Concatenates each glyph's "char" in the layout array's order.
    for (const QJsonValue g : QJsonDocument::fromJson(QByteArray::fromStdString(json)).object()["glyphs"].toArray())
        text += g.toObject()["char"].toString().toStdString();
    return text;
}

TEST_P(CliBatchTable, WritesEachRowsSealAndReportsTheBadOnes) {
    const BatchCase& c = GetParam();
    WriteTable(Path("t.csv"), c.csv, c.enc);
    // Two levels down, so that a name climbing out of the folder lands in
    // this test's own folder, never in one other programs share.
    const std::string out = Path("in/out");
    // --layout writes a layout beside each seal, and --dpi 72 keeps the rasters small. c.args
    // comes later on the line, and a repeated option takes the last value, so a row's own --dpi
    // (as in RowPastThePixelCap) wins.
    EXPECT_EQ(Run("batch '" + Path("t.csv") + "' --layout --dpi 72 -o '" + out + "' " + c.args), c.status) << err_;
    std::size_t files = 0;
    for (const auto& [name, text] : c.seals) {
        const std::string path = out + "/" + name;
        ASSERT_TRUE(std::filesystem::exists(path)) << name << "\n" << err_;
        EXPECT_GT(std::filesystem::file_size(path), 100u) << name;
        EXPECT_EQ(SealText(path + ".layout.json"), text) << name;
        // Each seal accounts for two entries in the folder: the picture and its .layout.json.
        files += 2;
    }
    // Checked only when the folder exists, since a run that writes nothing may not create it.
    if (std::filesystem::exists(out))
        EXPECT_EQ(static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(out), {})), files)
            << "nothing but the seals and their layouts";
    for (const std::string& name : c.absent) {
        EXPECT_FALSE(std::filesystem::exists(out + "/" + name)) << name;
        // Also looked for one level up in "in/", where a name such as ../x.png would land if it
        // escaped the output folder.
        EXPECT_FALSE(std::filesystem::exists(Path("in/" + name))) << name;
    }
    // Each expected line need only appear somewhere in stderr; its order among the others is not
    // checked.
    for (const std::string& e : c.errors) EXPECT_NE(err_.find(e), std::string::npos) << e << "\n" << err_;
}

// Each kCases row becomes a test named by its label.
INSTANTIATE_TEST_SUITE_P(Tables, CliBatchTable, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Tables refused before any work, each with its message, and no folder made.
struct Refusal {
    const char* label;
    std::string setup;  // shell, run in the test's folder; makes "t"
    // A path starting with '/' is used as it is; any other is taken relative to the test's folder.
    std::string table;  // the path given to batch
    std::string message;
    // Extra batch options; only UnknownEncoding uses them.
    std::string args = "";
};

std::ostream& operator<<(std::ostream& os, const Refusal& r) { return os << r.label; }

class CliBatchRefusal : public CliTest, public testing::WithParamInterface<Refusal> {};

// Every refusal must exit 1, name its reason, and leave no output folder.
TEST_P(CliBatchRefusal, RefusesWithoutWaitingOrGrowing) {
    const Refusal& r = GetParam();
    // The setup runs after a cd into the test's folder, so the "t" it creates lands there.
    if (!r.setup.empty()) ASSERT_EQ(std::system(("cd '" + dir_.string() + "' && " + r.setup).c_str()), 0) << r.setup;
    // rfind with position 0 is a starts-with test for an absolute path.
    const std::string table = r.table.rfind('/', 0) == 0 ? r.table : Path(r.table);
    EXPECT_EQ(Run("batch '" + table + "' --preset name -o '" + Path("out") + "' " + r.args), 1) << err_;
    EXPECT_NE(err_.find(r.message), std::string::npos) << r.message << "\n" << err_;
    EXPECT_FALSE(std::filesystem::exists(Path("out")));
}

const Refusal kRefusals[] = {
    {"Device", "", "/dev/zero", "Cannot open file /dev/zero: Is a pipe or a device, not a file"},
    {"Fifo", "mkfifo t", "t", "/t: Is a pipe or a device, not a file"},
    {"Folder", "mkdir t", "t", "/t: Is a folder, not a table"},
    {"TooLarge", "truncate -s 17M t", "t", "/t is 17 MB; a table may have 16 MB at most"},
    {"HugeCell",
     "printf 'output,name\\na.png,' > t && head -c 10000000 /dev/zero | tr '\\0' x >> t && printf '\\nb.png,x\\n' >> t",
     "t", "/t line 2: a cell longer than 4096 bytes"},
    {"LongCellInQuotesOverLines", "printf 'output,name\\na.png,\"' > t && seq 1 2000 >> t && printf '\"\\n' >> t", "t",
     "/t line 2: a cell"},
    {"TooManyRows", "printf 'output,name\\n' > t && seq 1 100001 | sed 's/$/.png,x/' >> t", "t",
     "/t line 100002: more than 100000 rows"},
    {"TooManyColumns", "printf 'output,name\\n' > t && seq 1 300 | tr '\\n' , >> t", "t",
     "/t line 2: more than 256 cells in a row"},
    {"Workbook", "printf 'PK\\003\\004rest' > t.xlsx", "t.xlsx",
     "/t.xlsx is a spreadsheet workbook, which is not read here; save it as CSV (UTF-8)"},
    {"WorkbookNamedCsv", "printf 'PK\\003\\004rest' > t.csv", "t.csv", "save it as CSV (UTF-8)"},
    {"NeitherUtf8NorGb18030", "printf 'output,name\\na.png,\\201\\060\\n' > t", "t",
     "/t line 2: bytes that are not GB18030 text"},
    {"UnknownEncoding", "echo output > t", "t", "/t: unknown encoding 'NO-SUCH'", "--encoding NO-SUCH"},
    {"NoOutputColumnNorPattern", "printf '工号,姓名\\n1,王\\n' > t", "t",
     "no 'output' column naming each row's file; give a name pattern such as --name-pattern '{工号}.png'"},
};

// Each refusal becomes a test named by its label.
INSTANTIATE_TEST_SUITE_P(Tables, CliBatchRefusal, testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.label); });

using CliBatch = CliTest;

// One naming error: options added to batch and a substring of the message expected.
struct TNamingCase {
    const char* name;
    const char* options;
    const char* message;
};

class CliBatchNaming : public CliTest, public testing::WithParamInterface<TNamingCase> {};

// The table has only 工号 and 姓名 and no output column. Each row's options must be refused before any
// folder is made.
TEST_P(CliBatchNaming, NoColumnListsTheColumns) {
    std::ofstream(Path("t.csv")) << "工号,姓名\n1,王明\n";
    EXPECT_EQ(Run("batch '" + Path("t.csv") + "' " + GetParam().options + " -o '" + Path("o") + "'"), 1);
    EXPECT_NE(err_.find(GetParam().message), std::string::npos) << err_;
    EXPECT_FALSE(std::filesystem::exists(Path("o")));
}

// The cases are a pattern naming a missing column, a --map naming a missing column, and a --map
// naming an unknown design field.
INSTANTIATE_TEST_SUITE_P(
    PatternAndMap, CliBatchNaming,
    testing::Values(TNamingCase{"PatternColumn", "--name-pattern '{编号}.png'",
                                "--name-pattern: the table has no column '编号'; its columns are '工号', '姓名'"},
                    TNamingCase{"MapColumn", "--map name=名字 --name-pattern '{工号}.png'",
                                "--map name=名字: the table has no column '名字'"},
                    TNamingCase{"MapField", "--map nmae=姓名 --name-pattern '{工号}.png'",
                                "'nmae' is not a design field"}),
    RowName());

// A folder already sits at out/a.png, so row 2's write fails with the system's "Is a directory".
// Row 3 must still be written, and the run exits 1.
TEST_F(CliBatch, AWriteThatFailsKeepsTheSystemsReason) {
    std::ofstream(Path("t.csv")) << "output,name\na.png,王明\nb.png,张三\n";
    std::filesystem::create_directories(Path("out/a.png"));
    EXPECT_EQ(Run("batch '" + Path("t.csv") + "' --preset name --dpi 72 -o '" + Path("out") + "'"), 1);
    // The trailing newline checks that the system's reason ends the message.
    EXPECT_NE(err_.find("sigilcraft-cli: line 2: Cannot create file " + Path("out/a.png") + ": Is a directory\n"),
              std::string::npos)
        << err_;
    EXPECT_TRUE(std::filesystem::is_regular_file(Path("out/b.png")));
}

}  // namespace
