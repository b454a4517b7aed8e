// The raster renderer and its files: coverage as alpha on pure ink, true
// size at any DPI, PNG pHYs, GIF and BMP.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "gif/GifImage.h"
#include "platform/Errors.h"
#include "platform/Stream.h"
#include "seal/render/SealExport.h"
#include "seal/render/SealFiles.h"
#include "seal/model/SealPresets.h"
#include "seal/render/PreparedSeal.h"
#include "seal/render/SealFormats.h"
#include "seal/render/SealRaster.h"

namespace {

// The design most tests start from: a title, a code drawn at 0.9 width, one line of text and the
// built-in emblem. Each test changes its own copy, so edits never carry from one test to the next.
TSealDesign Company() {
    TSealDesign d;
    d.Title.Text = "北京星河科技有限公司";
    d.Code.Text = "1101080012345";
    d.Code.WidthRatio = 0.9;
    d.Lines = {{"合同专用章", "", 5, 0.8, 9.5}};
    d.Emblem = {TEmblemKind::Builtin, 0, "", 14, -1};
    return d;
}

// Reads four bytes as a big-endian unsigned number, as PNG stores lengths and pHYs values; for
// example 00 00 2E 23 gives 11811. There is no bounds check, so `at + 4` must not pass the end.
std::uint32_t Be32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) | (std::uint32_t(b[at + 2]) << 8) | b[at + 3];
}

// The data of the first PNG chunk of that type, read from the bytes.
std::vector<std::uint8_t> PngChunk(const std::vector<std::uint8_t>& png, const char* type) {
    // Chunks start after the 8-byte signature. Each chunk is a 4-byte length, a 4-byte type, the
    // data and a 4-byte CRC, so the next one starts 12 + len further on. The loop stops once fewer
    // than 12 bytes remain.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t len = Be32(png, at);
        // The four type bytes are compared as a string with `type`, so `type` must be exactly four
        // characters, such as "IHDR".
        if (std::string(png.begin() + static_cast<long>(at) + 4, png.begin() + static_cast<long>(at) + 8) == type)
            return {png.begin() + static_cast<long>(at) + 8, png.begin() + static_cast<long>(at + 8 + len)};
        at += 12 + len;
    }
    // No chunk of that type gives an empty vector; callers assert on the size before indexing.
    return {};
}

// Qt picks the reader from the bytes themselves, so the same helper reads PNG, GIF, BMP and JPEG.
// Unreadable bytes give a null image.
QImage Decode(const std::vector<std::uint8_t>& bytes) {
    return QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
}

// A design drawn as every output of it is drawn: prepared (an emblem that
// cannot be read refused, as make refuses it), then rasterised and worn.
QImage Drawn(const TSealDesign& d, double dpi) { return TPreparedSeal::Prepare(d, TEmblemTrouble::Refuse)->Raster(dpi); }

}  // namespace

// A blue ink set by hex, encoded through the same path as a saved PNG, then checked chunk by chunk
// and pixel by pixel.
TEST(SealRaster, PngIsPureInkWithCoverageAsAlphaAndItsDpiInPhys) {
    TSealDesign d = Company();
    d.Ink = "#1E50A0";
    const std::vector<std::uint8_t> png = EncodeSeal(Drawn(d, 300), TSealFileFormat::Png);

    const std::vector<std::uint8_t> ihdr = PngChunk(png, "IHDR");
    ASSERT_EQ(ihdr.size(), 13u);
    // IHDR data is width (4 bytes), height (4), then bit depth at offset 8 and colour type at
    // offset 9.
    EXPECT_EQ(ihdr[8], 8) << "8-bit indexes";
    EXPECT_EQ(ihdr[9], 3) << "colour type palette: one ink at every coverage, the alpha in tRNS";
    const std::vector<std::uint8_t> plte = PngChunk(png, "PLTE"), trns = PngChunk(png, "tRNS");
    ASSERT_FALSE(plte.empty());
    ASSERT_FALSE(trns.empty());
    // PLTE takes three bytes per entry and tRNS at most one alpha per entry, so tRNS can never be
    // longer than a third of PLTE.
    EXPECT_LE(trns.size() * 3, plte.size());
    const std::vector<std::uint8_t> phys = PngChunk(png, "pHYs");
    ASSERT_EQ(phys.size(), 9u);
    // 300 dots an inch over 0.0254 m an inch is 11811.02 dots a metre, stored as 11811.
    EXPECT_EQ(Be32(phys, 0), 11811u) << "300 DPI in pixels a metre";
    EXPECT_EQ(Be32(phys, 4), 11811u);
    EXPECT_EQ(phys[8], 1) << "unit: metre";

    const QImage back = Decode(png).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(back.size(), QSize(508, 508)) << "43 mm at 300 DPI, rounded up";
    // Every pixel falls into exactly one of three classes, and the seal needs all three: paper,
    // full ink and anti-aliased edge.
    int clear = 0, partial = 0, solid = 0;
    for (int y = 0; y < back.height(); ++y)
        for (int x = 0; x < back.width(); ++x) {
            const QRgb p = back.pixel(x, y);
            const int a = qAlpha(p);
            // Where the seal does not reach, paper: white, so that dropping
            // the alpha leaves no ink there.
            ASSERT_EQ(p & 0xFFFFFF, a ? 0x1E50A0u : 0xFFFFFFu) << "pixel " << x << "," << y << " alpha " << a;
            (a == 0 ? clear : a == 255 ? solid : partial)++;
        }
    EXPECT_GT(clear, 0);
    EXPECT_GT(solid, 0);
    EXPECT_GT(partial, 0) << "anti-aliased";
}

TEST(SealRaster, RingSitsHalfAMillimetreInAndIsAsWideAsAsked) {
    TSealDesign d;
    // With the title emptied, the left edge of the middle row is the ring alone, with no
    // characters crossing it.
    d.Title.Text.clear();
    const QImage img = Drawn(d, 600);
    ASSERT_EQ(img.width(), 1016);  // ceil(43 / 25.4 * 600)
    // 600 / 25.4 is about 23.62 pixels a millimetre.
    const double pxPerMm = 600 / 25.4;
    // Along the middle row: coverage summed over the left ring is its width.
    double left = 0;
    int first = -1;
    // Only the left quarter is scanned, so only the left side of the ring is summed.
    for (int x = 0; x < img.width() / 4; ++x) {
        const int a = qAlpha(img.pixel(x, img.height() / 2));
        // The first pixel over half coverage marks the ring's outer edge; 0.5 mm is about 11.8
        // pixels, and one pixel either way is allowed.
        if (a > 127 && first < 0) first = x;
        left += a / 255.0;
    }
    EXPECT_NEAR(first, 0.5 * pxPerMm, 1.0);
    // Summed coverage divided by pixels a millimetre gives the ring's width in millimetres,
    // expected to be 1.2 mm within 0.05.
    EXPECT_NEAR(left / pxPerMm, 1.2, 0.05);
}

// 1200 DPI is four times 300, so each low-resolution pixel matches a 4 x 4 block of the high one.
TEST(SealRaster, TwelveHundredDpiScaledDownMatchesThreeHundred) {
    const TSealDesign d = Company();
    const QImage lo = Drawn(d, 300);
    const QImage hi = Drawn(d, 1200);
    // Each canvas size is rounded up on its own, so the large canvas can be up to 3 pixels short
    // of four times the small one.
    ASSERT_GE(hi.width(), 4 * lo.width() - 3);
    ASSERT_GE(hi.height(), 4 * lo.height() - 3);
    double sum = 0;
    int far = 0, n = 0;
    for (int y = 0; y < lo.height(); ++y)
        for (int x = 0; x < lo.width(); ++x) {
            int box = 0, cells = 0;
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i)
                    if (4 * x + i < hi.width() && 4 * y + j < hi.height()) {
                        box += qAlpha(hi.pixel(4 * x + i, 4 * y + j));
                        ++cells;
                    }
            const double diff = std::abs(box / double(cells) - qAlpha(lo.pixel(x, y)));
            sum += diff;
            // More than 48 levels apart counts as a real disagreement; fewer than one pixel in a
            // thousand may do so.
            far += diff > 48;
            ++n;
        }
    EXPECT_LT(sum / n, 1.0) << "mean alpha difference";
    EXPECT_LT(far, n / 1000) << "pixels more than 48 levels apart";
}

TEST(SealRaster, GifHasWhiteTransparentAndBmpCarriesTheDpi) {
    const QImage seal = Drawn(Company(), 150);

    // The GIF bytes go into a memory stream, which is rewound so the GIF reader starts at the
    // header.
    TMemoryStream gifBytes;
    const std::vector<std::uint8_t> gif = EncodeSeal(seal, TSealFileFormat::Gif);
    gifBytes.Write(gif.data(), static_cast<std::int64_t>(gif.size()));
    gifBytes.SetPosition(0);
    TGIFImage image;
    image.LoadFromStream(gifBytes);
    EXPECT_EQ(image.Width(), seal.width());
    EXPECT_EQ(image.Height(), seal.height());
    const QImage shown = Decode(gif);
    if (!shown.isNull()) {  // Qt's own GIF reader, when the plugin is there
        EXPECT_EQ(qAlpha(shown.pixel(0, 0)), 0) << "white is transparent";
        // A point a few pixels below the top, in the middle column, should be in the ring. OR-ing
        // in full alpha compares colour only, and the default ink comes back as pure red.
        EXPECT_EQ(shown.pixel(seal.width() / 2, 2 * seal.width() / 1000 + 3) | 0xFF000000u, 0xFFFF0000u);
    }

    const QImage bmp = Decode(EncodeSeal(seal, TSealFileFormat::Bmp));
    ASSERT_FALSE(bmp.isNull());
    // 150 / 0.0254 is 5905.5, rounded to 5906.
    EXPECT_EQ(bmp.dotsPerMeterX(), 5906);  // 150 DPI
    EXPECT_FALSE(bmp.hasAlphaChannel());
    // The BMP has no alpha, so the clear corner must be opaque white.
    EXPECT_EQ(bmp.pixel(0, 0), 0xFFFFFFFFu);
}

struct SuffixCase {
    const char* path;
    TSealFormat format;
};
// Lets gtest show a failing case by its path rather than by its bytes.
void PrintTo(const SuffixCase& c, std::ostream* os) { *os << c.path; }

class FileFormatFromTheExtension : public ::testing::TestWithParam<SuffixCase> {};

TEST_P(FileFormatFromTheExtension, NamesItsFormat) {
    EXPECT_EQ(SealFormatForPath(GetParam().path), GetParam().format);
}

// The suffix is matched without regard to case, and directories in the path play no part.
INSTANTIATE_TEST_SUITE_P(Suffixes, FileFormatFromTheExtension,
                         ::testing::Values(SuffixCase{"a/b.PNG", TSealFormat::Png},
                                           SuffixCase{"seal.gif", TSealFormat::Gif},
                                           SuffixCase{"seal.bmp", TSealFormat::Bmp},
                                           SuffixCase{"seal.JPG", TSealFormat::Jpeg},
                                           SuffixCase{"seal.jpeg", TSealFormat::Jpeg},
                                           SuffixCase{"out/Seal.Svg", TSealFormat::Svg},
                                           SuffixCase{"seal.pdf", TSealFormat::Pdf}));

TEST(SealRaster, UnknownExtensionNamesTheFormatsThereAre) {
    // "dir.png/seal" checks that a directory's suffix is not taken for the file's.
    for (const auto& [path, said] : {std::pair<const char*, const char*>{"dir.png/seal", "(no extension)"},
                                     {"seal.tiff", "'.tiff'"}}) {
        try {
            SealFormatForPath(path);
            FAIL() << path;
        } catch (const EInvalidGraphic& e) {
            // The message names the path, what was found and the full list of suffixes that can be
            // written.
            EXPECT_EQ(std::string(e.what()), std::string("Cannot write '") + path + "': unknown output format " + said +
                                                 "; use .png, .gif, .bmp, .jpg, .svg, .pdf");
        }
    }
}

// Each file read the way a program that ignores alpha reads it: its RGB
// alone. Outside the seal's mask (alpha above 0 in the rendered seal,
// widened by `reach` pixels for JPEG's ringing) there is no ink; inside,
// the seal is there.
struct Flattened {
    const char* name;
    TSealFileFormat format;
    int aged;       // strength of the aged look
    int reach;      // pixels the mask is widened by
    int tolerance;  // ink level still counted as paper
};

class AlphaDropped : public ::testing::TestWithParam<Flattened> {};

// Each format is written from the same 200 DPI seal, aged or not, and then read back with the
// alpha thrown away.
TEST_P(AlphaDropped, ShowsNoInkOutsideTheSeal) {
    const Flattened& f = GetParam();
    TSealDesign d = Company();
    d.Aged = {f.aged, 3};
    const QImage seal = Drawn(d, 200);
    const QImage file = Decode(EncodeSeal(seal, f.format));
    ASSERT_FALSE(file.isNull());
    ASSERT_EQ(file.size(), seal.size());
    const QImage rgb = file.convertToFormat(QImage::Format_ARGB32);
    int strayInk = 0, sealInk = 0, solid = 0;
    QPoint stray;
    for (int y = 0; y < seal.height(); ++y)
        for (int x = 0; x < seal.width(); ++x) {
            const QRgb p = rgb.pixel(x, y);
            // Ink is 255 minus the smallest channel: white gives 0, and any fully saturated colour
            // such as pure red gives 255.
            const int ink = 255 - std::min({qRed(p), qGreen(p), qBlue(p)});
            // Seal pixels with at least 192 alpha count as solid; almost all of them (99 in 100)
            // must read as more than half ink.
            if (qAlpha(seal.pixel(x, y)) >= 192) {
                ++solid;
                sealInk += ink > 128;
            }
            // Searches the (2 * reach + 1)-wide square around the pixel for any seal coverage;
            // with reach 0 only the pixel itself is checked.
            bool near = false;
            for (int j = -f.reach; j <= f.reach && !near; ++j)
                for (int i = -f.reach; i <= f.reach && !near; ++i)
                    near = seal.valid(x + i, y + j) && qAlpha(seal.pixel(x + i, y + j)) > 0;
            // The post-increment is zero only for the first stray pixel, so only that one's
            // position is kept for the message.
            if (!near && ink > f.tolerance && !strayInk++) stray = {x, y};
        }
    EXPECT_EQ(strayInk, 0) << "first at " << stray.x() << "," << stray.y();
    EXPECT_GT(solid, 2000);
    EXPECT_GE(sealInk, solid * 99 / 100) << "the seal's solid ink shows as ink";
}

// PNG and BMP must show no ink at all outside the mask. JPEG may spread ink up to 2 pixels and
// show up to 24 levels beyond it.
const Flattened kFlattened[] = {
    {"Png", TSealFileFormat::Png, 0, 0, 0},
    {"AgedPng", TSealFileFormat::Png, 80, 0, 0},
    {"Bmp", TSealFileFormat::Bmp, 0, 0, 0},
    {"Jpeg", TSealFileFormat::Jpeg, 0, 2, 24},
    {"AgedJpeg", TSealFileFormat::Jpeg, 80, 2, 24},
};
INSTANTIATE_TEST_SUITE_P(SealRaster, AlphaDropped, ::testing::ValuesIn(kFlattened),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SealRaster, JpegIsTheSealOnWhiteWithItsDpi) {
    const QImage seal = Drawn(Company(), 150);
    const QImage jpeg = Decode(EncodeSeal(seal, TSealFileFormat::Jpeg));
    ASSERT_FALSE(jpeg.isNull());
    EXPECT_FALSE(jpeg.hasAlphaChannel());
    EXPECT_NEAR(jpeg.dotsPerMeterX() * 0.0254, 150, 0.05);  // the JFIF header holds whole dots an inch
    // Close to the seal composited on white, pixel for pixel.
    const QImage white = SealOnWhite(seal);
    double sum = 0;
    for (int y = 0; y < seal.height(); ++y)
        for (int x = 0; x < seal.width(); ++x)
            sum += std::abs(qGreen(jpeg.pixel(x, y)) - qGreen(white.pixel(x, y)));
    // JPEG halves the colour's resolution: red edges blur a little.
    EXPECT_LT(sum / (seal.width() * seal.height()), 6.0) << "mean difference in green";
}

TEST(SealRaster, BadEmblemFileFaceAndCharactersAreNamed) {
    TSealDesign d = Company();
    // A missing emblem file is refused with the field, the path and the system's reason.
    d.Emblem = {TEmblemKind::File, 0, "/nonexistent/logo.png", 14, 0};
    try {
        Drawn(d, 100);
        FAIL();
    } catch (const EDesignError& e) {
        EXPECT_STREQ(e.what(), "emblem.file: cannot read '/nonexistent/logo.png': No such file or directory");
    }

    d = Company();
    d.Lines[0].Face = "No Such Face 123";
    // A face that is not installed is only a warning with a fallback face; the warnings are read
    // after rasterising.
    const auto made = TPreparedSeal::Prepare(d, TEmblemTrouble::Refuse);
    made->Raster(100);
    ASSERT_FALSE(made->Warnings.empty());
    EXPECT_NE(made->Warnings[0].English().find("The face 'No Such Face 123' is not installed; using '"), std::string::npos)
        << made->Warnings[0].English();

    d = Company();
    d.Title.Text = "星河\xEE\x80\x80";  // U+E000, private use: in no face
    try {
        Drawn(d, 100);
        FAIL();
    } catch (const EDesignError& e) {
        // An unrenderable character names the field it came from and the character's code point.
        EXPECT_EQ(e.Field(), "title.text");
        EXPECT_NE(std::string(e.what()).find("U+E000"), std::string::npos) << e.what();
    }
}

TEST(SealRaster, ResolutionOutsideTheRangeIsRefused) {
    // Both 5 and 5000 are outside the accepted range. 4800 is accepted as a resolution elsewhere
    // and only refused when the canvas is too large.
    EXPECT_THROW(Drawn(Company(), 5), EConvertError);
    EXPECT_THROW(Drawn(Company(), 5000), EConvertError);
}

// A canvas past the pixel cap is refused before any drawing, with the size,
// the DPI and a resolution that fits; one just under it is drawn.
struct TPixelCapCase {
    const char* Name;
    TSealShape Shape;
    double WidthMm, HeightMm, Dpi;
    bool Refused;
};

class PixelCap : public ::testing::TestWithParam<TPixelCapCase> {};

TEST_P(PixelCap, RefusesLargeCanvasesAndNamesAResolutionThatFits) {
    const TPixelCapCase& c = GetParam();
    TSealDesign d = Company();
    d.Shape = {c.Shape, c.WidthMm, c.HeightMm, 0};
    // The emblem is cleared so the layout depends only on the shape and its size.
    d.Emblem = {};
    const TDesignFaces faces(d);
    const TSealLayout layout = LayoutSeal(d, faces.Advance());
    // Cases that fit only check that the canvas size stays within the cap; they are not drawn.
    if (!c.Refused) {
        const QSize s = SealCanvasSize(layout, c.Dpi);
        EXPECT_LE(static_cast<long long>(s.width()) * s.height(), MaxSealPixels);
        return;
    }
    try {
        RasterizeSeal(layout, faces, c.Dpi);
        FAIL() << "drawn";
    } catch (const EOutOfResources& e) {
        const std::string what = e.what();
        const QSize s = SealCanvasSize(layout, c.Dpi);
        char head[96];
        // %g writes 150 as "150", matching the message's own numbers; rfind at 0 checks that the
        // message starts with this text.
        std::snprintf(head, sizeof head, "A %g x %g mm seal at %g DPI is %d x %d pixels", c.WidthMm, c.HeightMm, c.Dpi,
                      s.width(), s.height());
        EXPECT_EQ(what.rfind(head, 0), 0u) << what;
        double fit = 0;
        int px = 0;
        // The DPI offered and the longer side in pixels are parsed from the first "to " onwards;
        // both must be found.
        const auto at = what.find("to ");
        ASSERT_NE(at, std::string::npos) << what;
        ASSERT_EQ(std::sscanf(what.c_str() + at, "to %lf DPI or less (--dpi), or the longer side to %d", &fit, &px), 2)
            << what;
        // The resolution offered is the highest whole one that fits.
        const QSize fits = SealCanvasSize(layout, fit), over = SealCanvasSize(layout, fit + 1);
        EXPECT_LE(static_cast<long long>(fits.width()) * fits.height(), MaxSealPixels) << what;
        EXPECT_GT(static_cast<long long>(over.width()) * over.height(), MaxSealPixels) << what;
        EXPECT_EQ(px, std::max(fits.width(), fits.height())) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PixelCap,
    ::testing::Values(TPixelCapCase{"Largest150At2350", TSealShape::Round, 150, 150, 2350, true},
                      TPixelCapCase{"Largest150At1200", TSealShape::Round, 150, 150, 1200, true},
                      TPixelCapCase{"Wide150x40At4800", TSealShape::Rect, 150, 40, 4800, true},
                      TPixelCapCase{"Oval60x40At4800", TSealShape::Oval, 60, 40, 4800, true},
                      TPixelCapCase{"Company42At2400", TSealShape::Round, 42, 42, 2400, false},
                      TPixelCapCase{"Company42At3700", TSealShape::Round, 42, 42, 3700, false},
                      TPixelCapCase{"Name20At4800", TSealShape::Rect, 20, 20, 4800, false},
                      TPixelCapCase{"Largest150At1000", TSealShape::Round, 150, 150, 1000, false}),
    [](const auto& info) { return std::string(info.param.Name); });

// 2400 DPI is tested for every preset, so any preset can be drawn at that resolution.
TEST(SealRaster, EveryPresetFitsThePixelCapAt2400Dpi) {
    for (const char* name : {"classic", "company", "contract", "finance", "invoice", "name"}) {
        const TSealDesign d = LoadPreset(name);
        const TDesignFaces faces(d);
        const QSize s = SealCanvasSize(LayoutSeal(d, faces.Advance()), 2400);
        EXPECT_LE(static_cast<long long>(s.width()) * s.height(), MaxSealPixels) << name;
    }
}

class EveryPreset : public ::testing::TestWithParam<const char*> {};

TEST_P(EveryPreset, LoadsStatesItsConventionAndRendersWithoutWarnings) {
    const TSealDesign d = LoadPreset(GetParam());
    EXPECT_FALSE(d.Convention.empty());
    // The convention must be a single line, with no newline in it.
    EXPECT_EQ(d.Convention.find('\n'), std::string::npos) << "one line";
    const auto made = TPreparedSeal::Prepare(d, TEmblemTrouble::Refuse);
    const QImage image = made->Raster(200);
    // gtest evaluates the streamed message only on failure, so Warnings[0] is read only when the
    // list is not empty.
    EXPECT_TRUE(made->Warnings.empty()) << made->Warnings[0].English();
    EXPECT_EQ(image.size(), SealCanvasSize(made->Layout, 200));
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) inked += qAlpha(image.pixel(x, y)) > 127;
    // More than a twentieth of the canvas must be over half coverage.
    EXPECT_GT(inked, image.width() * image.height() / 20) << "the seal has ink";
}

INSTANTIATE_TEST_SUITE_P(Presets, EveryPreset,
                         ::testing::Values("classic", "company", "contract", "finance", "invoice", "name"));

TEST(SealPresets, AreListedByNameAndAnUnknownOneIsNamed) {
    EXPECT_EQ(PresetNames(),
              (std::vector<std::string>{"classic", "company", "contract", "finance", "invoice", "name"}));
    EXPECT_EQ(LoadPreset("invoice").Shape.Kind, TSealShape::Oval);
    EXPECT_EQ(LoadPreset("name").Shape.Kind, TSealShape::Rect);
    try {
        // A name that looks like a path is refused as an unknown preset, with the field "preset".
        LoadPreset("../emblems/00-solid-star");
        FAIL();
    } catch (const EDesignError& e) {
        EXPECT_EQ(e.Field(), "preset");
    }
}

// 阴文: inside the frame the cut-out name is the ink name turned over, in
// the raster and in the SVG alike; the frame itself is ink in both.
TEST(SealRaster, CutOutNameIsTheInkNameTurnedOver) {
    TSealDesign yang = LoadPreset("name");
    TSealDesign yin = yang;
    yin.Name.Intaglio = true;
    // Both versions use the same DPI and preset, so their pixels line up one to one.
    constexpr double kDpi = 300;
    const QImage a = Drawn(yang, kDpi), b = Drawn(yin, kDpi);
    ASSERT_EQ(a.size(), b.size());
    const TDesignFaces faces(yin);
    const TSealLayout layout = LayoutSeal(yin, faces.Advance());
    ASSERT_TRUE(layout.Intaglio);
    const std::vector<std::uint8_t> svgBytes = SealVectorBytes(layout, faces, yin.Aged, TSealVectorFormat::Svg, "x");
    QSvgRenderer svg(QByteArray(reinterpret_cast<const char*>(svgBytes.data()), static_cast<qsizetype>(svgBytes.size())));
    ASSERT_TRUE(svg.isValid());
    // The SVG is drawn into a transparent image the size of the raster. The painter is scoped so
    // it finishes before any pixel is read.
    QImage fromSvg(a.size(), QImage::Format_ARGB32_Premultiplied);
    fromSvg.fill(Qt::transparent);
    {
        QPainter p(&fromSvg);
        svg.render(&p);
    }
    const double pxPerMm = kDpi / 25.4;
    // Inside the frame's inner edge (20 mm, 1 mm frame, 0.5 mm canvas margin), less 0.3 mm.
    const int lo = static_cast<int>(std::ceil((0.5 + 1 + 0.3) * pxPerMm));
    const int hi = static_cast<int>(std::floor((0.5 + 19 - 0.3) * pxPerMm));
    int inside = 0, turned = 0, svgAgrees = 0, yangInk = 0;
    for (int y = lo; y < hi; ++y)
        for (int x = lo; x < hi; ++x) {
            ++inside;
            const int ya = qAlpha(a.pixel(x, y)), yb = qAlpha(b.pixel(x, y));
            yangInk += ya > 127;
            // A pixel counts as turned over when its cut-out alpha is within 64 levels of 255
            // minus the ink name's alpha.
            turned += std::abs(yb - (255 - ya)) <= 64;
            svgAgrees += std::abs(qAlpha(fromSvg.pixel(x, y)) - yb) <= 64;
        }
    EXPECT_GT(yangInk, inside / 10) << "the ink name has characters to cut out";
    EXPECT_GE(turned, inside * 97 / 100) << turned << " of " << inside;
    // The SVG writer's edges fall a pixel apart here and there; a ground
    // without its holes would agree in little more than two pixels of three.
    EXPECT_GE(svgAgrees, inside * 90 / 100) << svgAgrees << " of " << inside;
    // The frame: ink in both.
    const int frame = static_cast<int>((0.5 + 0.5) * pxPerMm);
    EXPECT_GT(qAlpha(b.pixel(frame, a.height() / 2)), 200);
    EXPECT_GT(qAlpha(a.pixel(frame, a.height() / 2)), 200);
}
