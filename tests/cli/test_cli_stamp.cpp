// sigilcraft-cli stamp and make -o .svg/.pdf, run as a user would.
#include <gtest/gtest.h>

#include "CliRunner.h"
#include "stamp/PdfTestUtil.h"

namespace {

// Gives each test a fresh three-page text PDF named doc.pdf in its own folder.
class CliStamp : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        // When the base SetUp has skipped the test, no input file is written.
        if (IsSkipped()) return;
        WriteBytes(Path("doc.pdf"), MakeTextPdf(3));
    }
};

// --page 1 --at puts one seal on page 1. --page -1 selects the last page, and both of the
// following --at points land there, so a bare --at goes to the page of the --page before it.
TEST_F(CliStamp, SeveralSealsOnTheirPages) {
    ASSERT_EQ(Run("stamp '" + Path("doc.pdf") + "' --preset contract --page 1 --at 60,60 --page -1 --at 150,240 "
                  "--rotate -15 --at 60,250 -o '" + Path("out.pdf") + "'"),
              0)
        << err_;
    std::string log;
    // qpdf --check validates the written file's structure; its output goes to log for the failure
    // message.
    EXPECT_EQ(RunTool("qpdf --check '" + Path("out.pdf") + "'", &log), 0) << log;
    const int dpi = 50;
    // Returns the count of inked pixels on a page and the midpoint of their horizontal span,
    // converted to mm. x1 is the last inked column, hence the +1 before halving.
    auto centre = [&](int page) {
        InkStats s = Ink(RenderPage(Path("out.pdf"), page, dpi));
        return std::make_pair(s.count, PxToMm((s.x0 + s.x1 + 1) / 2.0, dpi));
    };
    EXPECT_NEAR(centre(1).second, 60, 1.5);
    // Page 2 was never named, so it must carry no ink at all.
    EXPECT_EQ(centre(2).first, 0);
    // Page 3 has two seals, at x 150 and 60: their ink spans both.
    InkStats last = Ink(RenderPage(Path("out.pdf"), 3, dpi));
    // The seals' outer edges sit 20 mm either side of their centres. The left edge comes from the
    // seal at x 60, the right edge from the one at x 150.
    EXPECT_NEAR(PxToMm(last.x0, dpi), 60 - 20, 1.5);
    EXPECT_NEAR(PxToMm(last.x1 + 1, dpi), 150 + 20, 1.5);
    // Stamping must keep the text already on every page.
    for (int n = 1; n <= 3; ++n) EXPECT_NE(PageText(Path("out.pdf"), n).find("Contract page"), std::string::npos);
}

TEST_F(CliStamp, AcrossAndInPlace) {
    const std::string doc = Path("doc.pdf");
    // --pages 2--1 runs from page 2 to the last page (-1). The cross-page seal is drawn at y 120
    // mm, and --in-place rewrites doc.pdf itself.
    ASSERT_EQ(Run("stamp '" + doc + "' --preset contract --across --pages 2--1 --at-y 120 --in-place"), 0) << err_;
    // Page 1 lies outside the range, so it must stay free of ink.
    EXPECT_EQ(Ink(RenderPage(doc, 1, 50)).count, 0);
    for (int n : {2, 3}) {
        InkStats s = Ink(RenderPage(doc, n, 50));
        EXPECT_GT(s.count, 50) << "page " << n;
        // On a 210 mm page at 50 dpi the right edge is about 413 px. The ink must reach to within
        // about 3 px of it.
        EXPECT_GE(s.x1, 50 * 210 / 25.4 - 3) << "against the right edge";
    }
}

// One refused stamp call. The message is matched as a substring of the error output; status is 2
// for a wrong call and 1 for a failure against the document.
struct CliCase {
    const char* name;
    const char* args;  // after "stamp DOC"
    int status;
    const char* message;
};
void PrintTo(const CliCase& c, std::ostream* os) { *os << c.name; }

class CliStampRefuses : public CliStamp, public testing::WithParamInterface<CliCase> {};

TEST_P(CliStampRefuses, WithItsStatusAndNoOutput) {
    const CliCase& c = GetParam();
    // Taken before the run, so the test can show that a refused call leaves the input
    // byte-for-byte unchanged, even when -o names doc.pdf itself.
    const Bytes before = ReadBytes(Path("doc.pdf"));
    std::string args = c.args;
    // Replaces each "DIR/" with the test folder. bothSources keeps x.json relative; it is refused
    // as a wrong call, so that file need not exist.
    for (std::string::size_type at; (at = args.find("DIR/")) != std::string::npos;) args.replace(at, 4, dir_.string() + "/");
    EXPECT_EQ(Run("stamp '" + Path("doc.pdf") + "' " + args), c.status) << err_;
    EXPECT_NE(err_.find(c.message), std::string::npos) << err_;
    EXPECT_FALSE(std::filesystem::exists(Path("out.pdf")));
    EXPECT_EQ(ReadBytes(Path("doc.pdf")), before);
}

// Wrong combinations of options give 2. Writing over the input, a page the document lacks, a point
// off the page and an unknown preset give 1.
INSTANTIATE_TEST_SUITE_P(
    Calls, CliStampRefuses,
    testing::Values(
        CliCase{"noOutput", "--page 1 --at 50,50", 2, "no output file given (-o OUT.pdf, or --in-place)"},
        CliCase{"noPlace", "-o DIR/out.pdf", 2, "nowhere to stamp"},
        CliCase{"pageWithoutAt", "--page 2 -o DIR/out.pdf", 2, "the seal on page 2 has no --at X,Y"},
        CliCase{"badAt", "--at 50 -o DIR/out.pdf", 2, "--at takes X,Y in mm, not '50'"},
        CliCase{"pageZero", "--page 0 --at 1,1 -o DIR/out.pdf", 2, "--page: '0' is not a page"},
        CliCase{"atYAlone", "--at-y 50 -o DIR/out.pdf", 2, "--at-y belongs to --across"},
        CliCase{"acrossNoY", "--across -o DIR/out.pdf", 2, "--across needs --at-y Y"},
        CliCase{"badRange", "--across --pages 2 --at-y 9 -o DIR/out.pdf", 2, "--pages takes A-B"},
        CliCase{"groupOfOne", "--across --group 1 --at-y 9 -o DIR/out.pdf", 2,
                "--group: '1' is not a number of pages of two or more"},
        CliCase{"groupAlone", "--page 1 --at 9,9 --group 3 -o DIR/out.pdf", 2, "--group belongs to --across"},
        CliCase{"bothSources", "--preset contract --design x.json --at 1,1 -o DIR/out.pdf", 2,
                "give --preset or --design, not both"},
        CliCase{"overItself", "--at 50,50 -o DIR/doc.pdf", 1, "is the input; give --in-place to replace it"},
        CliCase{"noSuchPage", "--page 4 --at 50,50 -o DIR/out.pdf", 1, "has no page 4; it has 3 pages"},
        CliCase{"offPage", "--at 500,50 -o DIR/out.pdf", 1, "is off page 1"},
        CliCase{"noSuchPreset", "--preset nothing --at 50,50 -o DIR/out.pdf", 1, "nothing"}),
    [](const auto& info) { return std::string(info.param.name); });

// The seal PDF, and a page stamped with it, embedded as a picture by a
// program that carries only referenced resources: poppler and Ghostscript
// (stopping at any error) draw them without a complaint, and every inked
// pixel is the seal's red, none black.
struct PlacedCase {
    const char* name;
    const char* make;  // the sigilcraft-cli call writing DIR/placed-src.pdf
};
void PrintTo(const PlacedCase& c, std::ostream* os) { *os << c.name; }

class CliPlacedElsewhere : public CliStamp, public testing::WithParamInterface<PlacedCase> {};

TEST_P(CliPlacedElsewhere, RendersRedUnderPopplerAndGhostscript) {
    std::string make = GetParam().make;
    for (std::string::size_type at; (at = make.find("DIR/")) != std::string::npos;) make.replace(at, 4, dir_.string() + "/");
    // A one-page PDF whose content stream is replaced by an empty one, so the stamped page's only
    // ink is the seal.
    WriteBytes(Path("blank.pdf"), EditPdf(MakeTextPdf(1, 80, 80), [](QPDF& q) {
        QPDFObjectHandle page = q.getAllPages()[0];
        page.replaceKey("/Contents", q.newStream(std::string()));
    }));
    ASSERT_EQ(Run(make), 0) << err_;
    const std::string placed = Path("placed.pdf");
    // Wraps the produced PDF as a picture that carries only the resources it references. The seal
    // must therefore reach everything it draws through references.
    WriteBytes(placed, PlaceAsFormKeepingReferencesOnly(ReadBytes(Path("placed-src.pdf"))));

    std::string log;
    const std::string popplerPng = Path("poppler"), gsPng = Path("gs.png");
    // With -singlefile, pdftoppm appends .png to the given name, hence popplerPng + ".png" below.
    // Ghostscript is given the full file name with -o.
    EXPECT_EQ(RunTool("pdftoppm -r 150 -png -singlefile '" + placed + "' '" + popplerPng + "'", &log), 0);
    // Any warning on the log counts as a complaint, not only a failing exit status.
    EXPECT_EQ(log, "") << "poppler";
    // -dPDFSTOPONERROR makes Ghostscript stop and exit with an error instead of drawing past a
    // broken object.
    EXPECT_EQ(RunTool("gs -q -dBATCH -dNOPAUSE -dSAFER -dPDFSTOPONERROR -sDEVICE=png16m -r150 -o '" + gsPng + "' '" +
                          placed + "'",
                      &log),
              0);
    EXPECT_EQ(log, "") << "Ghostscript";
    for (const std::string& png : {popplerPng + ".png", gsPng}) {
        QImage img(QString::fromStdString(png));
        ASSERT_FALSE(img.isNull()) << png;
        // Converted so that pixel() returns plain RGB, whatever format the PNG loaded in.
        img = img.convertToFormat(QImage::Format_RGB32);
        long inked = 0, notRed = 0, dark = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb c = img.pixel(x, y);
                // A pixel whose brightest channel is below 100 counts as near-black, inked or not.
                if (std::max({qRed(c), qGreen(c), qBlue(c)}) < 100) ++dark;
                // Pixels with every channel at 200 or more are paper and are skipped; all others
                // count as ink.
                if (std::min({qRed(c), qGreen(c), qBlue(c)}) >= 200) continue;
                ++inked;
                // Red must exceed both green and blue by more than 40. For example, (200,120,120)
                // is red, while (200,170,120) is not, since 200 is not above 210.
                if (!(qRed(c) > qGreen(c) + 40 && qRed(c) > qBlue(c) + 40)) ++notRed;
            }
        // At 150 dpi a seal must ink more than 2000 pixels, so a blank render cannot pass the
        // colour checks.
        EXPECT_GT(inked, 2000) << png;
        EXPECT_EQ(notRed, 0) << png << ": " << inked << " inked";
        EXPECT_EQ(dark, 0) << png;
    }
}

// Three sources of the placed PDF: make's seal PDF, an aged seal, and a blank page stamped with a
// seal.
INSTANTIATE_TEST_SUITE_P(
    Programs, CliPlacedElsewhere,
    testing::Values(PlacedCase{"sealPdf", "make --preset company -o DIR/placed-src.pdf"},
                    PlacedCase{"agedSealPdf", "make --preset contract --set aged.strength=70 -o DIR/placed-src.pdf"},
                    PlacedCase{"stampedPage", "stamp DIR/blank.pdf --preset company --at 40,40 -o DIR/placed-src.pdf"}),
    [](const auto& info) { return std::string(info.param.name); });

// A document that needs a password takes it from a file, never from the
// command line, and keeps it.
TEST_F(CliStamp, PasswordFromAFile) {
    const std::string doc = Path("locked.pdf"), pw = Path("pw.txt"), out = Path("out.pdf");
    WriteBytes(doc, EditPdf(MakeTextPdf(1), [](QPDF&) {}, [](QPDFWriter& w) {
        // R6 encryption with a user and an owner password, every permission allowed and metadata
        // encrypted.
        w.setR6EncryptionParameters("secret", "owner", true, true, true, true, true, true, qpdf_r3p_full, true);
    }));
    // Without a password the call fails with status 1. The message tells the user to give the
    // password through --password-file.
    EXPECT_EQ(Run("stamp '" + doc + "' --at 50,50 -o '" + out + "'"), 1);
    EXPECT_NE(err_.find("locked.pdf needs a password to open; give it in a file with --password-file FILE"),
              std::string::npos)
        << err_;
    // A password on the command line is not accepted (any nonzero status), and no output is
    // written.
    EXPECT_NE(Run("stamp '" + doc + "' --password secret --at 50,50 -o '" + out + "'"), 0);
    EXPECT_FALSE(std::filesystem::exists(out));
    {
        // Scoped so the file is closed and flushed before stamp reads it. The trailing newline
        // must not become part of the password.
        std::ofstream f(pw);
        f << "secret\n";
    }
    ASSERT_EQ(Run("stamp '" + doc + "' --password-file '" + pw + "' --at 50,50 -o '" + out + "'"), 0) << err_;
    std::string log;
    // The output stays encrypted: checking it without the password must fail, and with the
    // password it must pass.
    EXPECT_NE(RunTool("qpdf --check '" + out + "'", &log), 0) << "opens without the password";
    EXPECT_EQ(RunTool("qpdf --check --password=secret '" + out + "'", &log), 0) << log;
}

TEST_F(CliStamp, NotAPdfNamesTheFile) {
    // A five-byte file with a .pdf name but no PDF content.
    WriteBytes(Path("notes.pdf"), Bytes{'h', 'e', 'l', 'l', 'o'});
    EXPECT_EQ(Run("stamp '" + Path("notes.pdf") + "' --at 50,50 -o '" + Path("out.pdf") + "'"), 1);
    EXPECT_NE(err_.find("notes.pdf is not a PDF file"), std::string::npos) << err_;
    EXPECT_FALSE(std::filesystem::exists(Path("out.pdf")));
}

}  // namespace
