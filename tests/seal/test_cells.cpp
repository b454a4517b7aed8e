// Text cells: one em for faces with typographic metrics, ascent plus descent
// for faces without; and the seal's glyphs inside its ring either way.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

#include <cmath>

#include "SealTestUtil.h"
#include "TestData.h"
#include "TestRows.h"
#include "seal/classic/CellMetrics.h"
#include "seal/classic/RenderPass.h"
#include "seal/classic/TextPrimitives.h"

namespace {

// A face with no OS/2 table (tests/data/fonts/make-hhea-only-font.py):
// hhea ascender 900, descender -300 per 1000; "A" is a box from the
// baseline up to 800.
QString HheaOnlyFace() {
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(
            QString::fromStdString(TestDataDir() + "/fonts/HheaOnly.ttf"));
        const QStringList names = QFontDatabase::applicationFontFamilies(id);
        return names.isEmpty() ? QString() : names.first();
    }();
    return family;
}

QFont Face(const QString& family, int px, bool bold) {
    QFont f(family);
    f.setPixelSize(px);
    f.setBold(bold);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

struct CellCase {
    const char* name;
    bool typographic;  // the Noto face, else the fixture face
    int px;
    TCellMetrics want;
};

class Cells : public ::testing::TestWithParam<CellCase> {};

}  // namespace

TEST_P(Cells, HeightAndBaseline) {
    const CellCase& c = GetParam();
    const QString family = c.typographic ? QStringLiteral("Noto Serif CJK SC") : HheaOnlyFace();
    ASSERT_FALSE(family.isEmpty());
    if (c.typographic && !QFontDatabase::families().contains(family)) GTEST_SKIP() << "no Noto Serif CJK SC";
    for (bool bold : {false, true}) {
        const TCellMetrics got = CellMetrics(Face(family, c.px, bold));
        EXPECT_EQ(got.Typographic, c.want.Typographic) << "bold " << bold;
        EXPECT_EQ(got.Height, c.want.Height) << "bold " << bold;
        EXPECT_EQ(got.Ascent, c.want.Ascent) << "bold " << bold;
    }
}

// Noto CJK: sTypoAscender 880, sTypoDescender -120 of 1000, the ideographic
// em box; its ascent plus descent would be 1.437 em (42 pixels at 29).
INSTANTIATE_TEST_SUITE_P(
    Seal, Cells,
    ::testing::Values(CellCase{"Noto22pt", true, 29, {26, 29, true}},  // 25.52 rounds to 26
                      CellCase{"Noto9pt", true, 12, {11, 12, true}},
                      CellCase{"Noto66pt", true, 88, {77, 88, true}},
                      CellCase{"Noto3x22pt", true, 87, {77, 87, true}},  // 76.56
                      CellCase{"HheaOnly40", false, 40, {36, 48, false}},
                      CellCase{"HheaOnly100", false, 100, {90, 120, false}}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

struct TBaselineCase {
    const char* name;
    const char* text;
    int points;  // at 96 DPI: 30 pt = 40 px, 75 pt = 100 px
    int firstRow, endRow, cell;
};

class GlyphBaseline : public SealPass, public ::testing::WithParamInterface<TBaselineCase> {};

// The glyph is drawn on the cell's baseline: the fixture's box glyph fills
// rows from the baseline up 0.8 em, whatever the cell measure.
TEST_P(GlyphBaseline, GlyphsSitOnTheCellBaseline) {
    const TBaselineCase& c = GetParam();
    const QString family = HheaOnlyFace();
    ASSERT_FALSE(family.isEmpty());
    TBitmap b(200, 200);
    TSealCanvas surface(b);
    surface.SetTransparentTextBackground();
    TSealFont font;
    font.SetName(family.toStdString());
    font.SetColor(RGBColor(255, 0, 0));
    font.SetSize(c.points);
    EXPECT_EQ(MeasureTextHeight(surface, c.text, font), c.cell) << c.points;
    DrawNarrowedText(surface, 10, 0, 0, c.text, font);
    int first = -1, end = -1;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if (Rgb(b, x, y) != 0xFFFFFFu) {
                if (first < 0) first = y;
                end = y + 1;
            }
    EXPECT_EQ(first, c.firstRow) << c.points;
    EXPECT_EQ(end, c.endRow) << c.points;
}

INSTANTIATE_TEST_SUITE_P(Seal, GlyphBaseline,
                         ::testing::Values(TBaselineCase{"HheaOnly30pt", "A", 30, 36 - 32, 36, 48},
                                           TBaselineCase{"HheaOnly75pt", "A", 75, 90 - 80, 90, 120}),
                         RowName());

}  // namespace

TEST_F(SealPass, IdeographsFillTheOneEmCell) {
    TSealFont font;
    font.SetName(DefaultSealFace());
    font.SetBold(true);
    font.SetColor(RGBColor(255, 0, 0));
    font.SetSize(22);
    TBitmap b(120, 60);
    TSealCanvas surface(b);
    surface.SetTransparentTextBackground();
    ASSERT_EQ(MeasureTextHeight(surface, "专用章", font), 29);
    DrawNarrowedText(surface, 0, 10, 0, "国", font);
    int top = b.Height(), bottom = 0;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if (Rgb(b, x, y) != 0xFFFFFFu) {
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
    // Within the cell at rows 10..39, with the same small margin above and below.
    EXPECT_GE(top, 10);
    EXPECT_LE(bottom, 39);
    EXPECT_LE(std::abs((top - 10) - (39 - bottom)), 2) << top << ".." << bottom;
}

namespace {

// Largest distance from the ring's centre of a pixel that the text changes
// in the ring-only seal. At 40 mm the ring's band runs from 70 to 75 pixels.
double FarthestTextPixel(const TSealSettings& s) {
    TSealSettings ringOnly = s;
    ringOnly.SignTitle.clear();
    ringOnly.Rider1Text.clear();
    ringOnly.Rider2Text.clear();
    TBitmap with, without;
    RenderSeal(s, SealGeometry(40), with);
    RenderSeal(ringOnly, SealGeometry(40), without);
    double farthest = 0;
    const double c = with.Width() / 2.0;
    for (int y = 0; y < with.Height(); ++y)
        for (int x = 0; x < with.Width(); ++x)
            if (Rgb(with, x, y) != Rgb(without, x, y))
                farthest = std::max(farthest, std::hypot(x + 0.5 - c, y + 0.5 - c));
    return farthest;
}

}  // namespace

namespace {

struct TRingCase {
    const char* name;
    const char* rider1;
};

class GlyphsInsideTheRing : public SealPass, public ::testing::WithParamInterface<TRingCase> {};

TEST_P(GlyphsInsideTheRing, EveryGlyphStaysInside) {
    TSealSettings s = Defaults();
    s.Rider1Text = GetParam().rider1;
    // Title tops and the second line's lower corners come up to the
    // band's smoothed inner edge, as the classic face's did, never into
    // it (with a cell of ascent plus descent the second line reached 78.7).
    EXPECT_LT(FarthestTextPixel(s), 70.5) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Seal, GlyphsInsideTheRing,
                         ::testing::Values(TRingCase{"Default", ""}, TRingCase{"FirstRiderLine", "2026年12月"}),
                         RowName());

}  // namespace
