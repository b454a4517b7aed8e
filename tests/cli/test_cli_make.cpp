// sigilcraft-cli make and presets, run as users run them.
#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <fstream>

#include "CliRunner.h"
#include "seal/model/DesignJson.h"
#include "seal/model/SealPresets.h"

namespace {

// Loads whatever image the file holds. A missing or unreadable file gives a null image, so callers
// assert isNull before they read its size or pixels.
QImage Load(const std::string& path) { return QImage(QString::fromStdString(path)); }

// Parses text to its top-level JSON object. Text that is not a JSON object gives an empty object,
// so later field reads come back empty rather than failing here.
QJsonObject Json(const std::string& text) { return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object(); }

}  // namespace

using CliMake = CliTest;

TEST_F(CliMake, CompanySealAtTrueSizeWithItsDesignAndLayout) {
    ASSERT_EQ(Run("make --preset company --title 北京星河科技有限公司 --code 1101080012345 --dpi 300 -o '" +
                  Path("seal.png") + "' --save-design '" + Path("d.json") + "' --layout '" + Path("l.json") + "'"),
              0)
        << err_;
    // The company preset takes this title and code as they are, so any stderr output at all, even
    // a warning, fails the run.
    EXPECT_EQ(err_, "");
    const QImage png = Load(Path("seal.png"));
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.size(), QSize(508, 508));  // 43 mm at 300 DPI
    // 11811 dots per metre is 300 DPI (300 / 0.0254 ≈ 11811.02), so the PNG records the asked
    // resolution as well as the pixel count.
    EXPECT_EQ(png.dotsPerMeterX(), 11811);
    EXPECT_TRUE(png.hasAlphaChannel());

    const TSealDesign d = DesignFromJsonText(ReadText(Path("d.json")));
    EXPECT_EQ(d.Title.Text, "北京星河科技有限公司");
    EXPECT_EQ(d.Code.Text, "1101080012345");
    const QJsonObject layout = Json(ReadText(Path("l.json")));
    EXPECT_EQ(layout["format"].toString(), "sigilcraft-seal-layout");
    // 23 matches the ten title characters plus the thirteen code digits. The first glyph being 北
    // shows the title's glyphs are listed from its first character.
    EXPECT_EQ(layout["glyphs"].toArray().size(), 23);
    EXPECT_EQ(layout["glyphs"].toArray()[0].toObject()["char"].toString(), QStringLiteral("北"));
}

TEST_F(CliMake, OptionsOverrideTheDesignFileInOrder) {
    ASSERT_EQ(Run("make --preset invoice --save-design '" + Path("a.json") + "'"), 0) << err_;
    ASSERT_EQ(Run("make --design '" + Path("a.json") + "' --shape rect --size 30x24 --ink '#112233' --line 甲 "
                  "--line 乙 --line 丙 --set lines[2].offset=-4 --set title.height=3.5 --emblem 2 --save-design '" +
                  Path("b.json") + "'"),
              0)
        << err_;
    const TSealDesign d = DesignFromJsonText(ReadText(Path("b.json")));
    EXPECT_EQ(d.Shape.Kind, TSealShape::Rect);
    EXPECT_DOUBLE_EQ(d.Shape.WidthMm, 30);
    EXPECT_DOUBLE_EQ(d.Shape.HeightMm, 24);
    EXPECT_EQ(d.Ink, "#112233");
    ASSERT_EQ(d.Lines.size(), 3u);
    EXPECT_EQ(d.Lines[0].Text, "甲");
    EXPECT_EQ(d.Lines[1].Text, "乙");
    EXPECT_EQ(d.Lines[2].Text, "丙");
    // The offset lands on the third line, 丙, so --set acted on a line that the earlier --line
    // options created.
    EXPECT_DOUBLE_EQ(d.Lines[2].OffsetMm, -4);
    EXPECT_DOUBLE_EQ(d.Title.HeightMm, 3.5);
    // --emblem 2 is stored as a built-in emblem whose index is 2.
    EXPECT_EQ(d.Emblem.Kind, TEmblemKind::Builtin);
    EXPECT_EQ(d.Emblem.Index, 2);
}

TEST_F(CliMake, ANameAloneMakesANameSealAndAnotherPresetStillRefusesIt) {
    // No preset is given, so --name alone must pick the name preset: the saved shape's kind and
    // width equal those of LoadPreset("name").
    ASSERT_EQ(Run("make --name 王明 --save-design '" + Path("n.json") + "'"), 0) << err_;
    const TSealDesign d = DesignFromJsonText(ReadText(Path("n.json")));
    const TSealDesign preset = LoadPreset("name");
    EXPECT_EQ(d.Shape.Kind, preset.Shape.Kind);
    EXPECT_DOUBLE_EQ(d.Shape.WidthMm, preset.Shape.WidthMm);
    EXPECT_EQ(d.Name.Text, "王明");
    // Asked for by name, the round company seal cannot carry it.
    EXPECT_EQ(Run("make --preset company --name 王明 -o '" + Path("c.png") + "'"), 1);
    // The refusal names the design field, name.text, and no PNG is written.
    EXPECT_NE(err_.find("name.text"), std::string::npos) << err_;
    EXPECT_FALSE(std::filesystem::exists(Path("c.png")));
}

// One refusal row holds the arguments after make, the exit status and a substring stderr must
// contain. Going by the rows, status 1 is a value the seal cannot take and 2 is a malformed
// option.
struct MakeFailure {
    const char* name;
    const char* args;
    int status;
    const char* message;
};

class CliMakeFails : public CliTest, public ::testing::WithParamInterface<MakeFailure> {};

TEST_P(CliMakeFails, WithAMessageNamingWhatIsWrongAndNoFile) {
    const MakeFailure& f = GetParam();
    // Every row writes to out.png, so the existence check below shows a refusal writes nothing.
    EXPECT_EQ(Run(std::string("make ") + f.args + " -o '" + Path("out.png") + "'"), f.status);
    EXPECT_NE(err_.find(f.message), std::string::npos) << err_;
    EXPECT_FALSE(std::filesystem::exists(Path("out.png")));
}

// Worked numbers from the rows. In PxTooFew, 5 px across 43 mm is 5 / 43 × 25.4 ≈ 2.95 DPI, shown
// as 3.0. The allowed 17 to 8125 pixels match the 10 to 4800 DPI range of --dpi: 17 px is about
// 10.04 DPI and 8125 px about 4799.5 DPI. In PixelsPastTheCapByPx, 6400 × 6400 is 40.96 million,
// shown as 41.0 megapixels, just past the 40 limit. 13971 squared is 195.2 million.
INSTANTIATE_TEST_SUITE_P(
    Rows, CliMakeFails,
    ::testing::Values(
        MakeFailure{"UnknownPreset", "--preset stamp", 1,
                    "preset: 'stamp' is not a preset; allowed classic, company, contract, finance, invoice, name"},
        MakeFailure{"BadField", "--set title.height=99", 1,
                    "title.height: 99 is out of range; allowed 0.5 to 40 mm in 0.05 mm steps"},
        MakeFailure{"UnknownField", "--set title.colour=red", 1, "title.colour: unknown field"},
        MakeFailure{"RoundTwoSizes", "--size 40x30", 1, "size: a round seal has one diameter"},
        MakeFailure{"Ink", "--ink pink", 1, "ink: 'pink' is not an ink"},
        MakeFailure{"MissingCharacter", "--title '星\xEE\x80\x80'", 1,
                    "title.text: No installed face has the character U+E000"},
        MakeFailure{"Dpi", "--dpi 0", 2, "--dpi: '0' is not a resolution from 10 to 4800"},
        MakeFailure{"Set", "--set title", 2, "--set takes FIELD=VALUE, not 'title'"},
        MakeFailure{"PxAndDpi", "--px 500 --dpi 300", 2, "give --dpi or --px, not both"},
        MakeFailure{"PxTooFew", "--px 5", 2, "--px: 5 pixels across 43.00 mm is 3.0 DPI; allowed 17 to 8125 pixels"},
        MakeFailure{"PxNotANumber", "--px 5x", 2, "--px: '5x' is not a number of pixels from 1 to 60000"},
        MakeFailure{"DesignMissing", "--design /nonexistent/d.json", 1, "Cannot open file /nonexistent/d.json"},
        MakeFailure{"PixelsPastTheCapByDpi", "--set shape.diameter=150 --dpi 2350", 1,
                    "A 150 x 150 mm seal at 2350 DPI is 13971 x 13971 pixels (195.2 megapixels), more than the 40 "
                    "megapixel limit; lower the resolution to 1063 DPI or less (--dpi), or the longer side to 6320 "
                    "pixels or less (--px)"},
        MakeFailure{"PixelsPastTheCapByPx", "--set shape.diameter=150 --px 6400", 1,
                    "is 6400 x 6400 pixels (41.0 megapixels), more than the 40 megapixel limit; lower the resolution "
                    "to 1063 DPI or less (--dpi), or the longer side to 6320 pixels or less (--px)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliMake, WarnsOfASubstitutedFaceAndACompressedTitle) {
    ASSERT_EQ(Run("make --font 'No Such Face' --title 一二三四五六七八九十一二三四五六七八九十 -o '" + Path("s.png") + "'"), 0)
        << err_;
    EXPECT_NE(err_.find("sigilcraft-cli: warning: The face 'No Such Face' is not installed; using '"),
              std::string::npos)
        << err_;
    // Twenty characters do not fit the 268-degree arc even at width ratio 0.50, so the title
    // height drops from 6.50 mm to 6.09 mm. The seal is still written and the exit is 0.
    EXPECT_NE(err_.find("sigilcraft-cli: warning: title: 20 characters do not fit over 268 degrees at width ratio "
                        "0.50; lowered from 6.50 mm to 6.09 mm"),
              std::string::npos)
        << err_;
    EXPECT_TRUE(std::filesystem::exists(Path("s.png")));
}

// The picture's size and recorded resolution for each raster output, and
// what the GIF's lack of a size makes the command say.
struct RasterOut {
    const char* name;
    const char* args;
    const char* file;
    // Expected pixel width and height of the image as read back.
    QSize size;
    int dotsPerMetre;  // 0: not recorded (GIF)
    // Whether the read-back image has an alpha channel. In the rows PNG and GIF keep it, while
    // JPEG and BMP do not.
    bool alpha;
    const char* warning;  // empty: none
};

class CliMakeRaster : public CliTest, public ::testing::WithParamInterface<RasterOut> {};

TEST_P(CliMakeRaster, HasTheAskedSizeAndResolution) {
    const RasterOut& r = GetParam();
    ASSERT_EQ(Run(std::string("make ") + r.args + " -o '" + Path(r.file) + "'"), 0) << err_;
    // An empty warning means stderr must be wholly empty. Otherwise the warning must appear after
    // the program's warning prefix.
    if (*r.warning) EXPECT_NE(err_.find(std::string("sigilcraft-cli: warning: ") + r.warning), std::string::npos) << err_;
    else EXPECT_EQ(err_, "");
    const QImage img = Load(Path(r.file));
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), r.size);
    // Rows with 0 skip the resolution check, since a GIF stores none. Only the horizontal
    // resolution is compared.
    if (r.dotsPerMetre) EXPECT_EQ(img.dotsPerMeterX(), r.dotsPerMetre);
    EXPECT_EQ(img.hasAlphaChannel(), r.alpha);
}

// Worked numbers from the rows. The default PNG's 1016 px and 23622 dots per metre are 600 DPI,
// since 43 / 25.4 × 600 ≈ 1015.7. PxRound's 500 px across 43 mm is 500 / 43 × 25.4 ≈ 295.3 DPI,
// recorded as 11628 dots per metre. In GifAtAskedDpi, the placed width of 262.5 mm is the true
// 42.0 mm × 600 / 96. JpegUpper shows the extension is matched regardless of case.
INSTANTIATE_TEST_SUITE_P(
    Rows, CliMakeRaster,
    ::testing::Values(
        RasterOut{"Png", "", "s.png", {1016, 1016}, 23622, true, ""},
        RasterOut{"Jpeg", "--dpi 300", "s.jpg", {508, 508}, 11811, false, ""},
        RasterOut{"JpegUpper", "--dpi 300", "s.JPEG", {508, 508}, 11811, false, ""},
        RasterOut{"Bmp", "--dpi 300", "s.bmp", {508, 508}, 11811, false, ""},
        // 43 mm at 96 DPI: where an office program puts a GIF, true size.
        RasterOut{"GifAtOfficeDpi", "", "s.gif", {163, 163}, 0, true, ""},
        RasterOut{"GifAtAskedDpi", "--dpi 600", "s.gif", {1016, 1016}, 0, true,
                  "a GIF records no size; office programs place this one at 262.5 mm wide, not its true 42.0 mm"},
        RasterOut{"PxRound", "--px 500", "s.png", {500, 500}, 11628, true, ""},
        RasterOut{"PxOvalLongerSide", "--preset invoice --px 400", "s.png", {400, 303}, 9756, true, ""},
        // JFIF records whole dots an inch: 149.4 is kept as 149.
        RasterOut{"PxRectTaller", "--preset name --size 20x50 --px 300", "s.jpg", {124, 300}, 5866, false, ""},
        RasterOut{"PxGif", "--px 326", "s.gif", {326, 326}, 0, true,
                  "a GIF records no size; office programs place this one at 84.2 mm wide, not its true 42.0 mm"}),
    [](const auto& info) { return std::string(info.param.name); });

// Renders the same aged seal at 200 DPI as both PNG and JPEG, then compares them pixel by pixel at
// equal sizes.
TEST_F(CliMake, JpegIsTheSealOnWhiteWhereThePngIsTransparent) {
    ASSERT_EQ(Run("make --dpi 200 --set aged.strength=50 -o '" + Path("s.png") + "'"), 0) << err_;
    ASSERT_EQ(Run("make --dpi 200 --set aged.strength=50 -o '" + Path("s.jpg") + "'"), 0) << err_;
    const QImage png = Load(Path("s.png")).convertToFormat(QImage::Format_ARGB32);
    const QImage jpg = Load(Path("s.jpg")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(png.size(), jpg.size());
    // Read by its RGB alone, each shows ink only where the seal is (JPEG's
    // ringing allowed 2 pixels out), and the seal's solid ink shows.
    int strayPng = 0, strayJpg = 0, solid = 0, shown = 0;
    // Ink darkness is read from RGB alone: 255 minus the smallest channel. White scores 0, while
    // black or a saturated red scores high, whatever the alpha.
    auto ink = [](QRgb p) { return 255 - std::min({qRed(p), qGreen(p), qBlue(p)}); };
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x) {
            // near is true when any PNG pixel within two pixels in x and y is not fully
            // transparent. This is a 5 × 5 window, clipped at the image edges by valid(), and it
            // excuses JPEG ringing just outside the seal.
            bool near = false;
            for (int j = -2; j <= 2 && !near; ++j)
                for (int i = -2; i <= 2 && !near; ++i)
                    near = png.valid(x + i, y + j) && qAlpha(png.pixel(x + i, y + j)) > 0;
            // A fully transparent PNG pixel must also carry white RGB, so a reader that ignores
            // alpha sees no ink there.
            strayPng += qAlpha(png.pixel(x, y)) == 0 && ink(png.pixel(x, y)) > 0;
            // Farther than two pixels from the seal, the JPEG must stay nearly white. An ink value
            // up to 24 is allowed as compression noise.
            strayJpg += !near && ink(jpg.pixel(x, y)) > 24;
            // A PNG pixel with alpha of at least 192 out of 255 counts as solid ink, and the JPEG
            // should show it darker than 128.
            if (qAlpha(png.pixel(x, y)) >= 192) {
                ++solid;
                shown += ink(jpg.pixel(x, y)) > 128;
            }
        }
    EXPECT_EQ(strayPng, 0);
    EXPECT_EQ(strayJpg, 0);
    // Requiring more than 5000 solid pixels keeps the 99 percent check from passing on an almost
    // empty seal. Integer division rounds the bound down.
    EXPECT_GT(solid, 5000);
    EXPECT_GE(shown, solid * 99 / 100);
}

// --strict refuses exactly the seals the layout warns are crowded, and
// writes nothing for them; without it they are made with the warning.
struct StrictRow {
    const char* name;
    const char* args;
    // Whether the layout finds this seal crowded. This decides both the --strict exit and whether
    // the plain run warns.
    bool crowded;
};

class CliMakeStrict : public CliTest, public ::testing::WithParamInterface<StrictRow> {};

TEST_P(CliMakeStrict, FailsExactlyWhereTheLayoutWarnsOfCrowding) {
    const StrictRow& r = GetParam();
    {
        // An arc chosen by hand that runs into the code.
        std::ofstream f(Path("handarc.json"));
        // The hand-set arc runs from -150 to 150 degrees, 300 degrees in all. It is the only row
        // expected to crowd.
        f << R"({"format": "sigilcraft-seal-design", "version": 1, "shape": {"kind": "round", "diameter": 42},
                 "title": {"text": "深圳市腾达电子科技有限公司", "arc": {"start": -150, "end": 150}},
                 "code": {"text": "1101080012345"}})";
    }
    std::string args = r.args;
    // HANDARC, seven characters, is a placeholder in the row's arguments. It is replaced by the
    // quoted path of the design written above.
    if (const auto at = args.find("HANDARC"); at != std::string::npos) args.replace(at, 7, "'" + Path("handarc.json") + "'");
    const std::string out = Path("s.png"), saved = Path("d.json");
    // --save-design goes along with --strict, so a refusal can be checked to save no design as
    // well as no image.
    const int status = Run("make " + args + " --strict -o '" + out + "' --save-design '" + saved + "'");
    if (r.crowded) {
        EXPECT_EQ(status, 1) << err_;
        EXPECT_NE(err_.find("--strict: the seal's items overlap or come too near"), std::string::npos) << err_;
        // A strict refusal still prints at least one warning that says what is crowded.
        EXPECT_NE(err_.find("sigilcraft-cli: warning: "), std::string::npos) << err_;
        EXPECT_FALSE(std::filesystem::exists(out));
        EXPECT_FALSE(std::filesystem::exists(saved));
    } else {
        EXPECT_EQ(status, 0) << err_;
        EXPECT_TRUE(std::filesystem::exists(out));
    }
    // Without --strict the same seal is made, warned about where crowded.
    ASSERT_EQ(Run("make " + args + " -o '" + out + "'"), 0) << err_;
    // Any one of the three crowding phrases in stderr counts as a crowding warning. Its presence
    // must equal the row's crowded flag.
    EXPECT_EQ(err_.find("overlap") != std::string::npos || err_.find("come within") != std::string::npos ||
                  err_.find("run past") != std::string::npos,
              r.crowded)
        << err_;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CliMakeStrict,
    ::testing::Values(StrictRow{"TenCharacters", "--title 北京星河科技有限公司", false},
                      StrictRow{"TwentyCharacters", "--preset contract --title 深圳市腾达电子科技发展贸易国际物流有限公司", false},
                      StrictRow{"LatinForty", "--title 'SIGILCRAFT TRADING AND WORKSHOP COMPANY L'", false},
                      StrictRow{"HandArcIntoTheCode", "--design HANDARC", true}),
    [](const auto& info) { return std::string(info.param.name); });

// The make help must mention --px, JPEG output, and that a GIF records no size and is placed at 96
// DPI.
TEST_F(CliMake, HelpSaysWhatAGifRecords) {
    ASSERT_EQ(Run("make --help"), 0) << err_;
    for (const char* part : {"--px N", ".jpg", "A GIF records no size", "96 DPI"})
        EXPECT_NE(out_.find(part), std::string::npos) << part << "\n" << out_;
}

// Each preset is checked with its padded name and the start of its description, so the column
// alignment is tested too. classic is checked by its name and padding only.
TEST_F(CliMake, PresetsListsEachWithItsConvention) {
    ASSERT_EQ(Run("presets"), 0) << err_;
    for (const char* line : {"company   Company seal: round 42 mm", "contract  Contract seal: round 40 mm",
                             "finance   Finance seal: round 38 mm", "invoice   Invoice seal: oval 40 x 30 mm",
                             "name      Personal name seal: square 20 x 20 mm", "classic   "})
        EXPECT_NE(out_.find(line), std::string::npos) << line << "\n" << out_;
}

using CliBatch = CliTest;

TEST_F(CliBatch, BadRowsAreReportedByLineAndColumnAndTheOthersComplete) {
    {
        std::ofstream t(Path("t.csv"), std::ios::binary);
        t << "\xEF\xBB\xBFoutput,title,size,ink\n"
             "a.png,北京星河科技有限公司,,\n"
             "b.png,星河,9999,\n"
             "\"c.png\",\"两行\n标题\",40,blue\n"
             "d.gif, ,,#123456\n"
             "../e.png,x,,\n"
             "a.png,重名,,\n"
             "f.bmp,标题,,pink\n"
             "g.png,三格\n";
    }
    // Failing rows make the run exit 1, while the rows that are good are still written.
    EXPECT_EQ(Run("batch '" + Path("t.csv") + "' --preset contract --dpi 100 --jobs 3 -o '" + Path("out") + "'"), 1);
    EXPECT_NE(err_.find("sigilcraft-cli: line 3, column 'size': shape.width: 9999 is out of range"), std::string::npos)
        << err_;
    EXPECT_NE(err_.find("sigilcraft-cli: line 7, column 'output': '../e.png' is not a plain file name"),
              std::string::npos)
        << err_;
    EXPECT_NE(err_.find("sigilcraft-cli: line 8, column 'output': 'a.png' is already written by line 2"),
              std::string::npos)
        << err_;
    EXPECT_NE(err_.find("sigilcraft-cli: line 6, column 'title': is empty; the seal needs its title"),
              std::string::npos)
        << err_;
    EXPECT_NE(err_.find("sigilcraft-cli: line 9, column 'ink': ink: 'pink' is not an ink"), std::string::npos) << err_;
    EXPECT_NE(err_.find("sigilcraft-cli: line 10: 2 cells; the header names 4 columns"), std::string::npos) << err_;
    EXPECT_EQ(out_, "8 rows: 2 written to " + Path("out") + ", 6 failed\n");
    // stderr is captured, not a terminal, so it must hold no carriage return.
    EXPECT_EQ(err_.find('\r'), std::string::npos) << "no progress bar off a terminal";

    const QImage a = Load(Path("out/a.png")), c = Load(Path("out/c.png"));
    EXPECT_EQ(a.size(), QSize(162, 162)) << "41 mm at 100 DPI, rounded up";
    // Or-ing in full alpha drops the pixel's opacity, leaving its RGB to equal pure blue. Row 3 at
    // the centre column lies in the ring.
    EXPECT_EQ(c.pixel(c.width() / 2, 3) | 0xFF000000u, 0xFF0000FFu) << "blue ring";
    EXPECT_FALSE(std::filesystem::exists(Path("out/d.gif"))) << "an empty title is not the preset's sample";
    // ../e.png must not have escaped the out folder into the test folder.
    EXPECT_FALSE(std::filesystem::exists(Path("e.png")));
    EXPECT_FALSE(std::filesystem::exists(Path("out/b.png")));
    EXPECT_FALSE(std::filesystem::exists(Path("out/f.bmp")));
}

// When every row can be written, the exit is 0 and the summary counts no failures.
TEST_F(CliBatch, AllGoodRowsExitZero) {
    {
        std::ofstream t(Path("t.csv"));
        t << "output,name\nwang.png,王明\nzhang.png,张三丰\n";
    }
    ASSERT_EQ(Run("batch '" + Path("t.csv") + "' --preset name --dpi 150 -o '" + Path("o") + "'"), 0) << err_;
    EXPECT_EQ(out_, "2 rows: 2 written to " + Path("o") + ", 0 failed\n");
    EXPECT_FALSE(Load(Path("o/zhang.png")).isNull());
}
