// sigilcraft-cli in scripts: stamp takes make's seal options, arcs in one
// option, pictures on standard output, layouts alone, presets as JSON, and
// one meaning for each exit status in every command.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <filesystem>

#include "CliRunner.h"
#include "seal/model/DesignJson.h"
#include "seal/model/SealPresets.h"
#include "stamp/PdfTestUtil.h"

namespace {

// Reads the whole file and parses it as JSON, returning its top-level object. Text that is not
// JSON, or whose top level is not an object, gives an empty QJsonObject, so later field lookups
// yield undefined values and the expectations fail as mismatches instead of crashing.
QJsonObject JsonFile(const std::string& path) {
    const Bytes b = ReadBytes(path);
    return QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<int>(b.size())))
        .object();
}

// One case of the parameterised stamp test. The label names the generated test and is all that
// PrintTo shows. The args are pasted verbatim into both the make and the stamp command lines, so
// they must already be valid shell text, quoted where needed as in the Font case.
struct SealOption {
    const char* label;
    const char* args;
};
// Lets gtest print the case by its label in test names and failure messages, rather than dumping
// the struct's raw bytes.
void PrintTo(const SealOption& o, std::ostream* os) { *os << o.label; }

class CliStampSealOptions : public CliTest, public testing::WithParamInterface<SealOption> {};

// The page stamped with the options is the page stamped with the design make
// saves from the same options, and differs from the plain preset's.
TEST_P(CliStampSealOptions, DrawTheSealMakeDraws) {
    const std::string args = GetParam().args;
    WriteBytes(Path("doc.pdf"), MakeTextPdf(1));
    // Every stamp call shares this page, point and -o flag. The output path is appended directly
    // after it.
    const std::string place = " --page 1 --at 105,100 -o ";
    // Make saves the design built from the preset plus the options. The page stamped from that
    // saved file (b.pdf) is the reference that the options given straight to stamp (a.pdf) must
    // reproduce.
    ASSERT_EQ(Run("make --preset company " + args + " --save-design '" + Path("d.json") + "'"), 0) << err_;
    ASSERT_EQ(Run("stamp '" + Path("doc.pdf") + "' --preset company " + args + place + Path("a.pdf")), 0) << err_;
    ASSERT_EQ(Run("stamp '" + Path("doc.pdf") + "' --design '" + Path("d.json") + "'" + place + Path("b.pdf")), 0)
        << err_;
    // Stamps the preset alone, with no option. Comparing with it shows the option reached stamp at
    // all, rather than being ignored on both routes.
    ASSERT_EQ(Run("stamp '" + Path("doc.pdf") + "' --preset company" + place + Path("plain.pdf")), 0) << err_;
    // QImage equality needs the same size, format and every pixel, so a and b must match exactly
    // at 60 dpi, not nearly.
    const QImage a = RenderPage(Path("a.pdf"), 1, 60), b = RenderPage(Path("b.pdf"), 1, 60),
                 plain = RenderPage(Path("plain.pdf"), 1, 60);
    // Two failed renders would both be null and compare equal, so a null image stops the test
    // here.
    ASSERT_FALSE(a.isNull());
    EXPECT_EQ(a, b);
    EXPECT_NE(a, plain) << "the option changed nothing";
}

// Each entry exercises one kind of seal option. Lines repeats --line, Shape combines two options
// that go together, and SetArc goes through the generic --set key=value path instead of a
// dedicated flag.
const SealOption kSealOptions[] = {
    {"Title", "--title 上海云杉贸易有限公司"},
    {"Code", "--code 3101150098765"},
    {"Ink", "--ink blue"},
    {"Lines", "--line 合同专用章 --line 第二行"},
    {"Emblem", "--emblem none"},
    {"Shape", "--shape oval --size 45x30"},
    {"SetArc", "--set title.arc=-100,100"},
    {"Font", "--font 'Droid Sans Fallback'"},
};
// The name generator turns each label into the test's suffix, so labels must stay valid gtest
// identifiers.
INSTANTIATE_TEST_SUITE_P(Options, CliStampSealOptions, testing::ValuesIn(kSealOptions),
                         [](const auto& info) { return std::string(info.param.label); });

using CliScripting = CliTest;

// Three spellings of one arc must save the same start and end: a START,END pair, two separate
// keys, and the two keys reversed with a quoted value that carries a leading space.
TEST_F(CliScripting, AnArcInOneOptionOrTwo) {
    for (const std::string args : {"--set title.arc=-100,100", "--set title.arc.start=-100 --set title.arc.end=100",
                                   "--set title.arc.end=100 --set 'title.arc.start= -100'"}) {
        // Each pass overwrites d.json, so the checks below read only the file this pass wrote.
        ASSERT_EQ(Run("make " + args + " --save-design '" + Path("d.json") + "'"), 0) << args << "\n" << err_;
        const QJsonValue arc = JsonFile(Path("d.json"))["title"].toObject()["arc"];
        EXPECT_EQ(arc.toObject()["start"].toDouble(), -100) << args;
        EXPECT_EQ(arc.toObject()["end"].toDouble(), 100) << args;
    }
    // A later --set of the same key replaces the earlier one. The arc is then saved as the string
    // "auto" instead of a start/end object.
    ASSERT_EQ(Run("make --set title.arc=-100,100 --set title.arc=auto --save-design '" + Path("d.json") + "'"), 0);
    EXPECT_EQ(JsonFile(Path("d.json"))["title"].toObject()["arc"].toString(), "auto");

    struct Bad {
        const char* value;
        const char* message;
    };
    // One bad value per rule: a single number, a non-number, an end before its start, and a start
    // out of range. Each message is matched as a substring of the error output.
    for (const Bad& b : {Bad{"1", "title.arc: '1' is not START,END in degrees, or auto"},
                         Bad{"a,100", "title.arc: 'a,100' is not START,END in degrees"},
                         Bad{"100,-100", "title.arc.end: -100 is before the start 100"},
                         Bad{"-400,0", "title.arc.start: -400 is out of range"}}) {
        // Bad field values give status 1, not 2. The -o picture must not appear, so validation
        // happens before anything is written.
        EXPECT_EQ(Run(std::string("make --set title.arc=") + b.value + " -o '" + Path("x.png") + "'"), 1) << b.value;
        EXPECT_NE(err_.find(b.message), std::string::npos) << b.value << "\n" << err_;
        EXPECT_FALSE(std::filesystem::exists(Path("x.png")));
    }
}

TEST_F(CliScripting, PictureOnStandardOutputIsTheFilesBytes) {
    for (const std::string format : {"png", "gif", "bmp", "svg", "pdf"}) {
        const std::string file = Path("seal." + format);
        ASSERT_EQ(Run("make --title 北京星河科技有限公司 --dpi 100 -o '" + file + "'"), 0) << err_;
        // With -o - there is no file name to take a format from, so --format picks it.
        ASSERT_EQ(Run("make --title 北京星河科技有限公司 --dpi 100 -o - --format " + format), 0) << err_;
        const std::string written = ReadText(file);
        if (format == "pdf") {
            // The PDF writer stamps the time of writing, compressed with the
            // document's information, so the length may move by a byte or two.
            EXPECT_NEAR(static_cast<double>(out_.size()), static_cast<double>(written.size()), 8);
            // The PDF is checked only for its header and for %%EOF within its last 16 bytes, since
            // its length may differ slightly from the file's.
            EXPECT_EQ(out_.substr(0, 5), "%PDF-");
            EXPECT_NE(out_.find("%%EOF", out_.size() - 16), std::string::npos);
        } else {
            EXPECT_EQ(out_, written) << format;
        }
    }
    // An unknown format is a wrong call (status 2). The message lists every accepted format,
    // including jpg, which the loop above does not try.
    EXPECT_EQ(Run("make -o - --format tiff"), 2);
    EXPECT_NE(err_.find("--format: 'tiff' is not one of png, gif, bmp, jpg, svg, pdf"), std::string::npos) << err_;
    // A --format that disagrees with a file name is refused as a wrong call, because the extension
    // alone decides a file's format.
    EXPECT_EQ(Run("make -o '" + Path("x.png") + "' --format svg"), 2) << "a file's name gives its format";
}

TEST_F(CliScripting, LayoutAloneWritesOnlyTheLayout) {
    ASSERT_EQ(Run("make --preset name --name 王明 --layout '" + Path("l.json") + "'"), 0) << err_;
    const QJsonArray glyphs = JsonFile(Path("l.json"))["glyphs"].toArray();
    std::string text;
    // Joins each glyph's char field in array order. The expected text starts with the given name
    // and ends with two more characters that the name preset adds.
    for (const QJsonValue g : glyphs) text += g.toObject()["char"].toString().toStdString();
    EXPECT_EQ(text, "王明之印");
    // Counts the entries in the test folder, ignoring names that begin with a dot. Exactly one
    // means --layout wrote l.json and no picture.
    std::size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
        if (e.path().filename().string()[0] != '.') ++files;
    EXPECT_EQ(files, 1u);
}

TEST_F(CliScripting, PresetsAsJsonCarryTheirWholeDesign) {
    ASSERT_EQ(Run("presets --json"), 0) << err_;
    const QJsonArray list = QJsonDocument::fromJson(QByteArray::fromStdString(out_)).array();
    // The JSON list must hold exactly as many entries as PresetNames returns.
    ASSERT_EQ(static_cast<std::size_t>(list.size()), PresetNames().size()) << out_;
    for (const QJsonValue v : list) {
        const QJsonObject o = v.toObject();
        const std::string name = o["name"].toString().toStdString();
        const TSealDesign preset = LoadPreset(name);
        EXPECT_EQ(o["convention"].toString().toStdString(), preset.Convention) << name;
        // Both sides pass through DesignToJsonText, so differences in key order or spacing do not
        // count, only differences in the design itself.
        const std::string design = QJsonDocument(o["design"].toObject()).toJson().toStdString();
        EXPECT_EQ(DesignToJsonText(DesignFromJsonText(design)), DesignToJsonText(preset)) << name;
    }
}

// 0 done, 1 failed (bad input, a file that cannot be read or written, a
// failed check), 2 a wrong call: in every command.
struct StatusCase {
    const char* label;
    const char* args;  // "@" is the test's folder
    int status;
};
void PrintTo(const StatusCase& s, std::ostream* os) { *os << s.label; }

class CliExitStatus : public CliTest, public testing::WithParamInterface<StatusCase> {};

TEST_P(CliExitStatus, MeansTheSameInEveryCommand) {
    WriteBytes(Path("doc.pdf"), MakeTextPdf(1));
    std::string args = GetParam().args;
    // Replaces each '@' in turn with the test folder's path, turning the table's short form into
    // real paths.
    for (std::size_t at; (at = args.find('@')) != std::string::npos;) args.replace(at, 1, dir_.string());
    EXPECT_EQ(Run(args), GetParam().status) << args << "\n" << err_;
    // A wrong call must print text naming the program, such as usage help. VerifyUnsigned is
    // exempt, because its status 2 means there is nothing to verify, not a bad call.
    if (GetParam().status == 2 && std::string(GetParam().label) != "VerifyUnsigned") EXPECT_NE(err_.find("sigilcraft-cli"), std::string::npos) << err_;
}

// Status 2 covers unknown commands and options, missing arguments and out-of-range flags such as
// --dpi 5. Bad field values and files that cannot be opened give 1.
const StatusCase kStatuses[] = {
    {"UnknownCommand", "nosuch", 2},
    {"MakeDone", "make -o @/s.png --dpi 50", 0},
    {"MakeWrongCall", "make --dpi 5 -o @/s.png", 2},
    {"MakeUnknownOption", "make --colour red -o @/s.png", 2},
    {"MakeBadField", "make --ink pink -o @/s.png", 1},
    {"MakeMissingDesign", "make --design @/none.json -o @/s.png", 1},
    {"StampDone", "stamp @/doc.pdf --page 1 --at 50,50 -o @/o.pdf", 0},
    {"StampWrongCall", "stamp @/doc.pdf -o @/o.pdf", 2},
    {"StampBadField", "stamp @/doc.pdf --ink pink --page 1 --at 50,50 -o @/o.pdf", 1},
    {"StampMissingPdf", "stamp @/none.pdf --page 1 --at 50,50 -o @/o.pdf", 1},
    {"BatchWrongCall", "batch @/t.csv", 2},
    {"BatchMissingTable", "batch @/none.csv -o @/out", 1},
    {"PresetsDone", "presets --json", 0},
    {"PresetsWrongCall", "presets --jsn", 2},
    {"RenderWrongCall", "render --bogus -o @/r.png", 2},
    {"VerifyWrongCall", "verify", 2},
    {"VerifyMissing", "verify @/none.pdf", 1},
    {"VerifyUnsigned", "verify @/doc.pdf", 2},  // its own meaning: nothing to verify
    {"SignWrongCall", "sign", 2},
    {"InfoWrongCall", "info", 2},
    {"InfoMissing", "info @/none.gif", 1},
    {"DecodeWrongCall", "decode", 2},
    {"ConvertWrongCall", "convert", 2},
};
// Names each instance after its label, as in
// Commands/CliExitStatus.MeansTheSameInEveryCommand/MakeDone.
INSTANTIATE_TEST_SUITE_P(Commands, CliExitStatus, testing::ValuesIn(kStatuses),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
