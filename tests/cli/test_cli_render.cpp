// sigilcraft-cli render, run as a separate process as users run it.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TestData.h"
#include "TestRows.h"
#include "platform/Stream.h"
#include "seal/classic/RenderPass.h"
#include "seal/classic/SealSettings.h"

namespace {

// Result of one run. status stays -1 if the process did not finish within the wait or did not exit
// normally.
struct CliRun {
    int status = -1;
    std::string out, err;
};

// Runs sigilcraft-cli from the build's bin folder with the given arguments. It waits up to 60
// seconds, then reads all of stdout and stderr once the process has ended.
CliRun Cli(const QStringList& args) {
    QProcess p;
    p.start(QString::fromStdString(BinDir() + "/sigilcraft-cli"), args);
    CliRun r;
    if (!p.waitForFinished(60000)) return r;
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

// Reads a whole file as bytes. A missing file gives an empty vector, so comparing it with any
// written image fails.
std::vector<std::uint8_t> ReadAll(const QString& path) {
    std::ifstream f(path.toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Each test gets its own temporary folder, removed with the fixture. SetUp stops the test if the
// folder could not be made.
class CliRender : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Path(const char* name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

}  // namespace

// The default render saved as BMP must be byte-identical to the render pass run in-process at
// SealGeometry(40) and saved to a stream.
TEST_F(CliRender, DefaultSealMatchesTheRenderPass) {
    CliRun r = Cli({"render", "-o", Path("seal.bmp")});
    ASSERT_EQ(r.status, 0) << r.err;

    TSealSettings s;
    s.FontName = DefaultSealFace();
    TBitmap preview;
    RenderSeal(s, SealGeometry(40), preview);
    TMemoryStream want;
    preview.SaveToStream(want);
    EXPECT_EQ(ReadAll(Path("seal.bmp")), want.Bytes());

    ASSERT_EQ(Cli({"render", "--output=" + Path("seal.png")}).status, 0);
    QImage png(Path("seal.png"));
    // 151 is 40 mm at 96 DPI (40 / 25.4 × 96 ≈ 151.2). Each PNG pixel must equal the preview's
    // colour, and qRgb also requires full opacity.
    ASSERT_EQ(png.width(), 151);
    ASSERT_EQ(png.height(), 151);
    for (int y = 0; y < 151; ++y)
        for (int x = 0; x < 151; ++x) {
            const TColor c = preview.Pixel(x, y);
            ASSERT_EQ(png.pixel(x, y), qRgb(GetRValue(c), GetGValue(c), GetBValue(c)))
                << x << "," << y;
        }
}

TEST_F(CliRender, OptionsReachThePass) {
    // Print resolution keeps the physical size, 40 mm at 300 DPI, and the
    // file says so; the seal is the pass's at that output resolution.
    ASSERT_EQ(Cli({"render", "--dpi", "300", "-o", Path("a.png")}).status, 0);
    const QImage a(Path("a.png"));
    // 472 is 40 / 25.4 × 300 ≈ 472.4 pixels, and 11811 dots per metre is 300 DPI in both
    // directions.
    EXPECT_EQ(a.width(), 472);
    EXPECT_EQ(a.dotsPerMeterX(), 11811);
    EXPECT_EQ(a.dotsPerMeterY(), 11811);
    ASSERT_EQ(Cli({"render", "--dpi", "300", "-o", Path("a.bmp")}).status, 0);
    TSealSettings s;
    s.FontName = DefaultSealFace();
    TBitmap preview;
    // OutputGeometry(40, 300) is the pass's geometry at that output resolution, which the CLI's
    // BMP must match byte for byte.
    RenderSeal(s, OutputGeometry(40, 300), preview);
    TMemoryStream want;
    preview.SaveToStream(want);
    EXPECT_EQ(ReadAll(Path("a.bmp")), want.Bytes());
    ASSERT_EQ(Cli({"render", "-o", Path("screen.png")}).status, 0);
    EXPECT_EQ(QImage(Path("screen.png")).dotsPerMeterX(), 3780);  // 96 DPI
    // Numbers outside the window's ranges are used as typed.
    CliRun r = Cli({"render", "--diameter", "150", "--word-space", "150", "--rider2-shift", "-80", "--emblem", "-1",
                 "--color", "purple", "--title", "ABC", "--rider1", "财务", "-o", Path("b.png")});
    ASSERT_EQ(r.status, 0) << r.err;
    QImage b(Path("b.png"));
    // A 150 mm diameter at 96 DPI is 150 / 25.4 × 96 ≈ 566.9, giving 567 pixels. Column 283 is the
    // centre, and row 4 lies in the ring; alpha is masked off.
    EXPECT_EQ(b.width(), 567);
    EXPECT_EQ(b.pixel(283, 4) & 0xFFFFFFu, 0x800080u);  // purple ring at the top
}

namespace {

// One rejected render holds the extra arguments, the expected exit status and a substring of
// stderr.
struct TRenderErrorCase {
    const char* name;
    QStringList args;
    int status;
    std::string message;
};

class CliRenderError : public CliRender, public ::testing::WithParamInterface<TRenderErrorCase> {};

// Each case runs twice: once to a new name and once over an existing file holding "old". A failed
// render must create no new file and must leave the old file's three bytes unchanged.
TEST_P(CliRenderError, LeavesNoFileAndKeepsAnOldOne) {
    const TRenderErrorCase& c = GetParam();
    const std::vector<std::uint8_t> old{'o', 'l', 'd'};
    for (const char* name : {"new.png", "old.png"}) {
        const bool existing = std::string(name) == "old.png";
        if (existing) WriteFileAtomically(Path(name).toStdString(), old.data(), 3);
        QStringList args{"render"};
        args << c.args << "-o" << Path(name);
        CliRun r = Cli(args);
        const std::string what = c.args.join(' ').toStdString();
        EXPECT_EQ(r.status, c.status) << what;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << what << ": " << r.err;
        if (existing)
            EXPECT_EQ(ReadAll(Path(name)), old) << what;
        else
            EXPECT_FALSE(QFile::exists(Path(name))) << what;
    }
}

// Going by the rows, exit 1 marks values the render rejects and exit 2 marks malformed usage: an
// unknown colour or option, or --dpi 0.
INSTANTIATE_TEST_SUITE_P(
    Options, CliRenderError,
    ::testing::Values(
        TRenderErrorCase{"FractionTitleSize", {"--title-size", "4.5"}, 1, "'4.5' is not a valid integer value"},
        TRenderErrorCase{"EmptyShift", {"--rider2-shift", ""}, 1, "'' is not a valid integer value"},
        TRenderErrorCase{"DiameterWithUnit", {"--diameter", "40mm"}, 1, "'40mm' is not a valid integer value"},
        TRenderErrorCase{"ZeroDiameter", {"--diameter", "0"}, 1, "Nothing to write"},
        TRenderErrorCase{"HugeDiameter", {"--diameter", "2000"}, 1, "too large"},
        TRenderErrorCase{"TitleNoFaceDraws", {"--title", "印\U0010FFFD章\u0378"}, 1,
                         "No installed face has the characters U+10FFFD"},
        TRenderErrorCase{"RiderNoFaceDraws", {"--rider1", "\u0378"}, 1, "No installed face has the character U+0378"},
        TRenderErrorCase{"UnknownColour", {"--color", "pink"}, 2, "unknown colour 'pink'"},
        TRenderErrorCase{"UnknownOption", {"--bogus", "1"}, 2, "unknown option '--bogus'"},
        TRenderErrorCase{"ZeroDpi", {"--dpi", "0"}, 2, "--dpi"}),
    RowName());

}  // namespace

// An unknown face falls back to the default face. The output is byte-identical to a render without
// --font, and a warning names both faces.
TEST_F(CliRender, AFaceNotInstalledIsReplacedWithAWarning) {
    ASSERT_EQ(Cli({"render", "-o", Path("default.bmp")}).status, 0);
    CliRun r = Cli({"render", "--font", "No Such Face 123", "-o", Path("other.bmp")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("warning: The face 'No Such Face 123' is not installed; using '" + DefaultSealFace() + "'"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(ReadAll(Path("other.bmp")), ReadAll(Path("default.bmp")));
    // An installed face, in any case, is used without a word.
    r = Cli({"render", "--font", "dejavu sans", "-o", Path("dejavu.bmp")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The lower-case name still reaches an installed face, so the image differs from the default
    // one.
    EXPECT_NE(ReadAll(Path("dejavu.bmp")), ReadAll(Path("default.bmp")));
}

TEST_F(CliRender, OutputNameAndUsage) {
    // .jpg is not a render output format: exit 1 and no file.
    CliRun r = Cli({"render", "-o", Path("seal.jpg")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("unknown output format '.jpg'"), std::string::npos) << r.err;
    EXPECT_FALSE(QFile::exists(Path("seal.jpg")));
    // Upper-case extensions are the same formats.
    EXPECT_EQ(Cli({"render", "-o", Path("SEAL.BMP")}).status, 0);
    // No output, or an option without its value: usage.
    r = Cli({"render"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("Usage: sigilcraft-cli render"), std::string::npos) << r.err;
    // -o without its value is a usage error, exit 2, as is giving no output at all.
    EXPECT_EQ(Cli({"render", "-o"}).status, 2);
    // A folder that does not exist: a failure, not a crash.
    r = Cli({"render", "-o", Path("missing/seal.png")});
    EXPECT_EQ(r.status, 1) << r.err;
    // The system's reason follows on the same line.
    EXPECT_EQ(r.err, "sigilcraft-cli: Cannot create file " + Path("missing/seal.png").toStdString() +
                         ": No such file or directory\n");
    // --help exits 0 and prints the options to stdout.
    r = Cli({"render", "--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("--rider2-shift"), std::string::npos);
}
