// Layout of a design in millimetres: arcs, ovals, lines, the name grid.
// Every layout here uses one-em advances, so the tables do not depend on
// the installed faces.
#include <gtest/gtest.h>

#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "seal/render/SealLayout.h"

namespace {

// Degrees-to-radians factor; AngleOf divides by it to report atan2 results in degrees, and the
// oval test multiplies by it to feed Rotation to sin and cos.
constexpr double kDeg = std::numbers::pi / 180;

// Clockwise angle from the top of the point (x, y) seen from the centre.
double AngleOf(const TPlacedGlyph& g) { return std::atan2(g.X, -g.Y) / kDeg; }

// Builds the glyph's box centred on the origin, turns it by Rotation degrees and then moves it to
// (X, Y), since a QTransform applies its later steps to the point first.
QPolygonF Outline(const TPlacedGlyph& g) {
    QTransform t;
    t.translate(g.X, g.Y);
    t.rotate(g.Rotation);
    return t.map(QPolygonF(QRectF(-g.Width / 2, -g.Height / 2, g.Width, g.Height)));
}

// Any two glyph boxes that share a point, by polygon intersection.
void ExpectNoOverlap(const TSealLayout& l) {
    // Each unordered pair is tested once, so n glyphs give n(n-1)/2 checks and the failure names
    // both indices.
    for (std::size_t i = 0; i < l.Glyphs.size(); ++i)
        for (std::size_t j = i + 1; j < l.Glyphs.size(); ++j)
            EXPECT_FALSE(Outline(l.Glyphs[i]).intersects(Outline(l.Glyphs[j])))
                << "glyphs " << i << " and " << j << " overlap";
}

// Keeps the layout's own order, which the tests read as reading order when they check first, last
// or middle glyphs.
std::vector<TPlacedGlyph> Role(const TSealLayout& l, TGlyphRole r) {
    std::vector<TPlacedGlyph> out;
    for (const auto& g : l.Glyphs)
        if (g.Role == r) out.push_back(g);
    return out;
}

// Cycles through ten one-character UTF-8 strings, so Chars(12) is the ten followed by the first
// two again; the glyph count the tests expect equals n.
std::string Chars(int n) {
    static const char* const pool[] = {"北", "京", "星", "河", "科", "技", "有", "限", "公", "司"};
    std::string s;
    for (int i = 0; i < n; ++i) s += pool[i % 10];
    return s;
}

// The 15.75 mm centre radius comes from 21 - 1.2 - 0.8 - 6.5 / 2: half the diameter, less ring,
// inset and half a glyph.
TSealDesign Round42(const std::string& title) {
    TSealDesign d;  // 42 mm, ring 1.2, inset 0.8, height 6.5: centre radius 15.75
    d.Title.Text = title;
    return d;
}

}  // namespace

// What a title too long for its arc becomes: kept as designed, narrowed
// down to the floor, or at the floor and lowered.
enum class Fit { Kept, Narrowed, Lowered };

// One row per title length: the character count, the expected span between first and last glyph
// centres in degrees, and how the title is expected to fit.
struct AutoSpanRow {
    int count;
    double span;
    Fit fit;
};

class TitleAutoArc : public ::testing::TestWithParam<AutoSpanRow> {};

TEST_P(TitleAutoArc, EvenSpreadOnTheCircleCentredOnTop) {
    const AutoSpanRow row = GetParam();
    // 25 degrees per character capped at 270: 10 characters give 250, while 15 would give 375 and
    // so take the cap.
    EXPECT_DOUBLE_EQ(AutoTitleSpan(row.count), std::min(25.0 * row.count, 270.0));
    const TSealLayout l = LayoutSeal(Round42(Chars(row.count)));
    const auto g = Role(l, TGlyphRole::Title);
    ASSERT_EQ(static_cast<int>(g.size()), row.count);
    EXPECT_DOUBLE_EQ(l.TitleStartDeg, -row.span / 2);
    EXPECT_DOUBLE_EQ(l.TitleEndDeg, row.span / 2);
    // The span is split over count - 1 gaps; with 4 glyphs and 100 degrees the step is 33.3,
    // giving angles -50, -16.7, 16.7 and 50. Every row has at least two glyphs, so the division is
    // defined.
    const double step = row.span / (row.count - 1);
    const double h = g[0].Height;
    for (int i = 0; i < row.count; ++i) {
        const auto& gi = g[static_cast<std::size_t>(i)];
        // The glyph tops stay 0.8 mm inside the 1.2 mm ring, whatever the height.
        EXPECT_NEAR(std::hypot(gi.X, gi.Y), 21 - 1.2 - 0.8 - h / 2, 0.01) << "glyph " << i;
        EXPECT_NEAR(AngleOf(gi), -row.span / 2 + i * step, 0.01) << "glyph " << i;
        // A rotation equal to the clockwise angle from the top turns each glyph with its place on
        // the circle, so its vertical axis lies along the radius.
        EXPECT_NEAR(gi.Rotation, AngleOf(gi), 1e-6) << "glyph " << i << " faces the centre";
        EXPECT_DOUBLE_EQ(gi.Height, h);
        EXPECT_DOUBLE_EQ(gi.Width, g[0].Width);
    }
    ExpectNoOverlap(l);
    EXPECT_FALSE(l.Collides);
    // Only the first warning is inspected; an empty string stands in when there is none, so the
    // find checks below fail instead of reading past the end.
    const std::string said = l.Warnings.empty() ? "" : l.Warnings[0].English();
    switch (row.fit) {
    case Fit::Kept:
        EXPECT_TRUE(l.Warnings.empty()) << said;
        // Kept means the design's own 6.5 mm height and 0.75 width ratio come through untouched.
        EXPECT_DOUBLE_EQ(h, 6.5);
        EXPECT_DOUBLE_EQ(g[0].Width, 6.5 * 0.75);
        break;
    case Fit::Narrowed:
        EXPECT_DOUBLE_EQ(h, 6.5);
        // Narrowed keeps the height but sets the ratio somewhere between the floor and the
        // designed 0.75.
        EXPECT_LT(g[0].Width / h, 0.75);
        EXPECT_GE(g[0].Width / h, TitleRatioFloor);
        EXPECT_NE(said.find("characters do not fit over 270 degrees at width ratio 0.75; compressed to 0.6"),
                  std::string::npos) << said;
        break;
    case Fit::Lowered:
        // Lowered keeps the ratio at the floor and takes the height down, but never below half the
        // designed 6.5 mm.
        EXPECT_LT(h, 6.5);
        EXPECT_GE(h, 6.5 / 2);
        EXPECT_NEAR(g[0].Width / h, TitleRatioFloor, 1e-9);
        EXPECT_NE(said.find("title: 20 characters do not fit over 270 degrees at width ratio 0.50; lowered from "
                            "6.50 mm to 6.1"),
                  std::string::npos) << said;
        break;
    }
}

// Three rows stay under the 270-degree cap, one reaches it and narrows, and one reaches it and
// must also lower its height.
INSTANTIATE_TEST_SUITE_P(Counts, TitleAutoArc,
                         ::testing::Values(AutoSpanRow{2, 50, Fit::Kept}, AutoSpanRow{4, 100, Fit::Kept},
                                           AutoSpanRow{10, 250, Fit::Kept}, AutoSpanRow{15, 270, Fit::Narrowed},
                                           AutoSpanRow{20, 270, Fit::Lowered}));

// A hand-set arc from -100 to 20 spans 120 degrees over four gaps, so the glyphs sit 30 degrees
// apart at -100, -70, -40, -10 and 20.
TEST(SealLayout, ExplicitArcPutsFirstAndLastCentresOnItsEnds) {
    TSealDesign d = Round42(Chars(5));
    d.Title.AutoArc = false;
    d.Title.StartDeg = -100;
    d.Title.EndDeg = 20;
    const auto g = Role(LayoutSeal(d), TGlyphRole::Title);
    ASSERT_EQ(g.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(AngleOf(g[static_cast<std::size_t>(i)]), -100 + 30 * i, 0.01);
}

// The inner ring's centre line lies 1.2 + 0.5 + 0.2 = 1.9 mm inside the edge, giving a 38.2 mm
// diameter. The title moves in by the gap plus the ring width, 0.9 mm, from 15.75 to 14.85.
TEST(SealLayout, RingsAndInnerRingMoveTheTitleInward) {
    TSealDesign d = Round42("星");
    d.Border.InnerGapMm = 0.5;
    d.Border.InnerWidthMm = 0.4;
    const TSealLayout l = LayoutSeal(d);
    ASSERT_EQ(l.Rings.size(), 2u);
    EXPECT_DOUBLE_EQ(l.Rings[0].Width, 40.8);   // centre line of the 1.2 mm ring
    EXPECT_DOUBLE_EQ(l.Rings[1].Width, 42 - 2 * (1.2 + 0.5 + 0.2));
    EXPECT_DOUBLE_EQ(l.Rings[1].StrokeWidth, 0.4);
    ASSERT_EQ(l.Glyphs.size(), 1u);
    EXPECT_NEAR(l.Glyphs[0].X, 0, 1e-9);
    EXPECT_NEAR(l.Glyphs[0].Y, -(15.75 - 0.9), 1e-9);
}

// Arc length along x = A sin t, y = -B cos t by a fine polyline.
static double EllipseArc(double A, double B, double t0, double t1) {
    const int n = 200000;
    double len = 0, px = A * std::sin(t0), py = -B * std::cos(t0);
    for (int k = 1; k <= n; ++k) {
        const double t = t0 + (t1 - t0) * k / n, x = A * std::sin(t), y = -B * std::cos(t);
        len += std::hypot(x - px, y - py);
        px = x;
        py = y;
    }
    return len;
}

// A 40 by 30 oval with a 1 mm border, 0.5 mm inset and 4.5 mm glyphs puts the glyph centres on an
// ellipse with semi-axes 16.25 and 11.25 mm.
TEST(SealLayout, OvalTitleAtEqualArcLengthAlongItsNormal) {
    TSealDesign d;
    d.Shape = {TSealShape::Oval, 40, 30, 0};
    d.Border.WidthMm = 1;
    d.Title.Text = Chars(9);
    d.Title.HeightMm = 4.5;
    d.Title.InsetMm = 0.5;
    const TSealLayout l = LayoutSeal(d);
    const auto g = Role(l, TGlyphRole::Title);
    ASSERT_EQ(g.size(), 9u);
    const double A = 20 - 1 - 0.5 - 2.25, B = 15 - 1 - 0.5 - 2.25;
    std::vector<double> t;
    for (const auto& gi : g) {
        EXPECT_NEAR(std::hypot(gi.X / A, gi.Y / B), 1, 1e-4) << "on the inset ellipse";
        // This is the ellipse parameter, not the polar angle; equal arc length between glyphs is
        // measured in it.
        t.push_back(std::atan2(gi.X / A, -gi.Y / B));
        // Up turned by the rotation is the outward normal (x/A^2, y/B^2).
        const double ux = std::sin(gi.Rotation * kDeg), uy = -std::cos(gi.Rotation * kDeg);
        const double nx = gi.X / (A * A), ny = gi.Y / (B * B), nl = std::hypot(nx, ny);
        EXPECT_NEAR(ux * nx / nl + uy * ny / nl, 1, 1e-6);
    }
    // The first gap's length is the reference, and every later gap must match it within 0.01 mm.
    const double first = EllipseArc(A, B, t[0], t[1]);
    for (std::size_t i = 1; i + 1 < t.size(); ++i)
        EXPECT_NEAR(EllipseArc(A, B, t[i], t[i + 1]), first, 0.01) << "gap " << i;
    // The span is in polar angle; an oval's automatic arc keeps to its upper 200 degrees.
    EXPECT_NEAR(AngleOf(g[0]), -std::min(AutoTitleSpan(9), 200.0) / 2, 0.01);
    // AutoTitleSpan(9) is 225, over the 200-degree oval limit, so the first glyph is checked at
    // polar -100; the fifth of nine is the middle one and lies on the vertical axis.
    EXPECT_NEAR(g[4].X, 0, 1e-6);
    ExpectNoOverlap(l);
}

// Thirteen digits on an 18 mm radius (21 - 1.2 - 0.6 - 1.2) below the centre must run left to
// right and stand upright.
TEST(SealLayout, CodeReadsLeftToRightUprightAlongTheLowerArc) {
    TSealDesign d = Round42(Chars(10));
    d.Code.Text = "1101080012345";
    d.Code.WidthRatio = 0.55;  // one-em digits: a real face's are about half as wide
    const TSealLayout l = LayoutSeal(d);
    const auto c = Role(l, TGlyphRole::Code);
    ASSERT_EQ(c.size(), 13u);
    EXPECT_EQ(c[0].Char, "1");
    EXPECT_EQ(c[12].Char, "5");
    const double r = 21 - 1.2 - 0.6 - 1.2;
    for (std::size_t i = 0; i < c.size(); ++i) {
        EXPECT_NEAR(std::hypot(c[i].X, c[i].Y), r, 0.01);
        EXPECT_GT(c[i].Y, 0);
        if (i > 0) {
            EXPECT_GT(c[i].X, c[i - 1].X) << "left to right";
        }
        // Upright: the glyph's top points at the centre.
        EXPECT_NEAR(c[i].Rotation, AngleOf(c[i]) - 180 + (AngleOf(c[i]) < 0 ? 360 : 0), 1e-6);
    }
    EXPECT_NEAR(c[6].Rotation, 0, 1e-6);
    EXPECT_NEAR(c[0].Rotation, 35, 0.01);
    EXPECT_NEAR(c[12].Rotation, -35, 0.01);
    // The streamed text is built only when the expectation fails, so Warnings[0] is read only when
    // a warning exists.
    EXPECT_TRUE(l.Warnings.empty()) << l.Warnings[0].English();
    ExpectNoOverlap(l);
}

// Ten glyphs 5 mm high at ratio 0.8 make a 40 mm line, which the warning reports before it is
// squeezed.
TEST(SealLayout, LineWiderThanTheRingAllowsIsCompressedToTheChord) {
    TSealDesign d = Round42("");
    d.Lines.push_back({"合同专用章合同专用章", "", 5, 0.8, 9});
    const TSealLayout l = LayoutSeal(d);
    ASSERT_EQ(l.Warnings.size(), 1u);
    EXPECT_NE(l.Warnings[0].English().find("lines[0]: '合同专用章合同专用章' is 40.00 mm wide"), std::string::npos)
        << l.Warnings[0].English();
    const auto g = Role(l, TGlyphRole::Line);
    ASSERT_EQ(g.size(), 10u);
    // The chord at the line's lower edge (y = 11.5) inside 19.8 - 0.5.
    const double half = 19.3 * std::sqrt(1 - (11.5 / 19.3) * (11.5 / 19.3));
    EXPECT_NEAR(g.back().X + g.back().Width / 2, half, 1e-9);
    EXPECT_NEAR(g.front().X - g.front().Width / 2, -half, 1e-9);
    for (const auto& gi : g) EXPECT_DOUBLE_EQ(gi.Y, 9);
}

TEST(SealLayout, ShortLineKeepsItsWidthAndIsCentred) {
    TSealDesign d = Round42("");
    d.Lines.push_back({"专用章", "", 5, 0.8, -3});
    const TSealLayout l = LayoutSeal(d);
    EXPECT_TRUE(l.Warnings.empty());
    const auto g = Role(l, TGlyphRole::Line);
    ASSERT_EQ(g.size(), 3u);
    // Three 4 mm glyphs (5 mm high at ratio 0.8) fit with no squeeze, so the centres sit 4 mm
    // apart around x = 0.
    EXPECT_DOUBLE_EQ(g[0].X, -4);
    EXPECT_DOUBLE_EQ(g[1].X, 0);
    EXPECT_DOUBLE_EQ(g[2].X, 4);
    EXPECT_DOUBLE_EQ(g[2].Width, 4);
}

// Each row gives the name, whether a suffix is added automatically, an explicit suffix, the
// expected glyph order and the expected number of distinct columns.
struct NameRow {
    const char* name;
    bool autoSuffix;
    const char* suffix;
    std::vector<const char*> readingOrder;
    int columns;
};

class NameGrid : public ::testing::TestWithParam<NameRow> {};

TEST_P(NameGrid, RightColumnFirstTopToBottomWithSuffix) {
    const NameRow row = GetParam();
    TSealDesign d;
    d.Shape = {TSealShape::Rect, 20, 20, 0};
    d.Border.WidthMm = 1;
    d.Title.Text.clear();
    d.Name = {row.name, "", row.autoSuffix, row.suffix, 0.8};
    const TSealLayout l = LayoutSeal(d);
    const auto g = Role(l, TGlyphRole::Name);
    ASSERT_EQ(g.size(), row.readingOrder.size());
    std::vector<double> xs;
    for (std::size_t i = 0; i < g.size(); ++i) {
        EXPECT_EQ(g[i].Char, row.readingOrder[i]) << "position " << i;
        // A column is recorded only when X changes, so the count in xs matches the expectation
        // only if each column's glyphs come together.
        if (xs.empty() || std::abs(xs.back() - g[i].X) > 1e-9) xs.push_back(g[i].X);
        if (i > 0 && g[i].X == g[i - 1].X) {
            EXPECT_GT(g[i].Y, g[i - 1].Y) << "top to bottom";
        }
        // Inside the frame's inner edge less the margin.
        EXPECT_LE(std::abs(g[i].X) + g[i].Width / 2, 9 - 0.8 + 1e-9);
        EXPECT_LE(std::abs(g[i].Y) + g[i].Height / 2, 9 - 0.8 + 1e-9);
    }
    EXPECT_EQ(static_cast<int>(xs.size()), row.columns);
    for (std::size_t k = 1; k < xs.size(); ++k) EXPECT_LT(xs[k], xs[k - 1]) << "right column first";
    ExpectNoOverlap(l);
}

// With the automatic suffix, two characters get two more, three get one and four get none. Without
// it, an explicit suffix is appended and an empty one leaves a single column.
INSTANTIATE_TEST_SUITE_P(
    Names, NameGrid,
    ::testing::Values(NameRow{"王明", true, "", {"王", "明", "之", "印"}, 2},
                      NameRow{"张三丰", true, "", {"张", "三", "丰", "印"}, 2},
                      NameRow{"欧阳娜娜", true, "", {"欧", "阳", "娜", "娜"}, 2},
                      NameRow{"王明", false, "", {"王", "明"}, 1},
                      NameRow{"王明", false, "私印", {"王", "明", "私", "印"}, 2},
                      NameRow{"司马相如", false, "之印", {"司", "马", "相", "如", "之", "印"}, 2}));

TEST(SealLayout, NameGridCellsFillTheFrame) {
    TSealDesign d;
    d.Shape = {TSealShape::Rect, 20, 20, 0};
    d.Border.WidthMm = 1;
    d.Title.Text.clear();
    d.Name.Text = "王明";
    const auto g = LayoutSeal(d).Glyphs;
    ASSERT_EQ(g.size(), 4u);
    // Inner 18 mm, margins 0.8 on each side and between: cells of 7.8 mm.
    EXPECT_NEAR(g[0].Width, 7.8, 1e-9);
    EXPECT_NEAR(g[0].Height, 7.8, 1e-9);
    EXPECT_NEAR(g[0].X, 4.3, 1e-9);
    EXPECT_NEAR(g[0].Y, -4.3, 1e-9);
    EXPECT_NEAR(g[3].X, -4.3, 1e-9);
    EXPECT_NEAR(g[3].Y, 4.3, 1e-9);
}

TEST(SealLayout, AdvancesSetLatinWidthsAndATitleNeverOverlapsItself) {
    TSealDesign d = Round42("SIGILCRAFT WORKSHOP LTD");
    d.Title.HeightMm = 5;
    // Advances in ems: 0.3 for I, 0.25 for a space and 0.7 for every other character, so the 23
    // characters of the title, spaces included, get unequal widths.
    auto latin = [](const std::string&, const std::string& ch) { return ch == "I" ? 0.3 : ch == " " ? 0.25 : 0.7; };
    const TSealLayout l = LayoutSeal(d, latin);
    const auto g = Role(l, TGlyphRole::Title);
    ASSERT_EQ(g.size(), 23u);
    EXPECT_LT(g[1].Width, g[0].Width) << "an I is narrower than an S";
    ExpectNoOverlap(l);
}

TEST(SealLayout, EmblemBoxAndTextThatCannotBePlaced) {
    TSealDesign d = Round42("");
    // The emblem fields pass into the layout as given; only the kind, index, size and vertical
    // offset are checked.
    d.Emblem = {TEmblemKind::Builtin, 3, "", 14, -1.5};
    const TSealLayout l = LayoutSeal(d);
    EXPECT_EQ(l.Emblem.Kind, TEmblemKind::Builtin);
    EXPECT_EQ(l.Emblem.Index, 3);
    EXPECT_DOUBLE_EQ(l.Emblem.Size, 14);
    EXPECT_DOUBLE_EQ(l.Emblem.Y, -1.5);

    // A 5 mm line centred 19 mm down would reach 21.5 mm, past the ring's inner edge at 19.8, so
    // layout throws and names the offending field.
    d.Lines.push_back({"章", "", 5, 0.8, 19});
    try {
        LayoutSeal(d);
        FAIL() << "a line below the ring was placed";
    } catch (const EDesignError& e) {
        EXPECT_EQ(e.Field(), "lines[0].offset");
        EXPECT_STREQ(e.what(), "lines[0].offset: 19 mm puts the line outside the border");
    }
}

// Twelve characters would ask for 300 degrees, but a 140-degree code arc takes 70 degrees on each
// side of the bottom, so the automatic title must end before 110.
TEST(SealLayout, AutomaticArcEndsClearOfTheCodeAndAHandArcThatMeetsItIsReported) {
    TSealDesign d = Round42(Chars(12));
    d.Code.Text = "1101080012345";
    d.Code.SpanDeg = 140;
    const TSealLayout clear = LayoutSeal(d);
    EXPECT_FALSE(clear.Collides);
    EXPECT_LT(clear.TitleEndDeg, 180 - 70);
    for (const auto& t : Role(clear, TGlyphRole::Title))
        for (const auto& c : Role(clear, TGlyphRole::Code))
            EXPECT_FALSE(Outline(t).intersects(Outline(c)));

    // A hand arc of plus or minus 135 reaches into the code, yet the layout keeps its ends and
    // reports the clash through Collides and a warning.
    d.Title.AutoArc = false;
    d.Title.StartDeg = -135;
    d.Title.EndDeg = 135;
    const TSealLayout l = LayoutSeal(d);
    EXPECT_TRUE(l.Collides);
    const std::vector<std::string> said = EnglishTexts(l.Warnings);
    EXPECT_NE(std::find(said.begin(), said.end(), "title and code overlap"), said.end())
        << ::testing::PrintToString(said);
    EXPECT_DOUBLE_EQ(l.TitleStartDeg, -135);
    EXPECT_DOUBLE_EQ(l.TitleEndDeg, 135);
}

// A line put on the code moves up, with a notice, until its boxes keep
// ItemGapMm from the code's; a line near the star is the designer's
// choice (the picture's box is wider than its ink) and nothing is said.
TEST(SealLayout, ALineOnTheCodeMovesUpAndALineNearTheStarStays) {
    TSealDesign d = Round42("");
    d.Code.Text = "1101080012345";
    d.Code.WidthRatio = 0.55;
    d.Lines.push_back({"专用章", "", 4, 0.8, 15.5});
    // The box bottom follows from -1 + 14 / 2 = 6 mm.
    d.Emblem = {TEmblemKind::Builtin, 0, "", 14, -1};  // box bottom at 6
    TSealLayout l = LayoutSeal(d);
    EXPECT_FALSE(l.Collides);
    ASSERT_EQ(l.Warnings.size(), 1u);
    EXPECT_EQ(l.Warnings[0].English().rfind("lines[0]: moved up ", 0), 0u) << l.Warnings[0].English();
    const auto line = Role(l, TGlyphRole::Line);
    double nearest = 1e9;
    for (const auto& g : line)
        for (const auto& c : Role(l, TGlyphRole::Code)) {
            // Corner to corner is enough here: both runs are near upright.
            const double dy = (c.Y - c.Height / 2) - (g.Y + g.Height / 2);
            // Only code glyphs that overlap the line glyph horizontally, with 1 mm of slack,
            // count; dy is the code's top less the line's bottom.
            if (std::abs(c.X - g.X) < (c.Width + g.Width) / 2 + 1) nearest = std::min(nearest, dy);
        }
    EXPECT_GE(nearest, ItemGapMm - 0.3) << "upright boxes; the turned code glyphs keep the full gap";
    EXPECT_LT(line[0].Y, 15.5);

    // Placed beside the emblem's box instead, the line is left where it was put, with no collision
    // and no warning.
    d.Lines[0].OffsetMm = 6.5;  // top 0.5 mm below the star's box
    l = LayoutSeal(d);
    EXPECT_FALSE(l.Collides);
    EXPECT_TRUE(l.Warnings.empty()) << l.Warnings[0].English();
}

// A name in letters reads along one line, or its words on two, never down
// a grid of single letters; too long for that, it is refused by name.
struct LetterNameRow {
    // Each row gives a name in letters and the text expected on each output line.
    const char* name;
    std::vector<const char*> lines;  // empty: refused
};

class LetterName : public ::testing::TestWithParam<LetterNameRow> {};

TEST_P(LetterName, OneLineOrTwoOrARefusal) {
    const LetterNameRow& row = GetParam();
    TSealDesign d;
    d.Shape = {TSealShape::Rect, 20, 20, 0};
    d.Border.WidthMm = 1;
    d.Title.Text.clear();
    d.Name = {row.name, "", true, "", 0.8};
    // Every letter is 0.6 em and a space 0.3 em, so the width check below can predict each glyph
    // exactly from its height.
    auto letters = [](const std::string&, const std::string& ch) { return ch == " " ? 0.3 : 0.6; };
    if (row.lines.empty()) {
        try {
            LayoutSeal(d, letters);
            FAIL() << "laid out";
        } catch (const EDesignError& e) {
            EXPECT_EQ(e.Field(), "name.text");
            EXPECT_NE(std::string(e.what()).find("is too long for this name seal"), std::string::npos) << e.what();
        }
        return;
    }
    const TSealLayout l = LayoutSeal(d, letters);
    const auto g = Role(l, TGlyphRole::Name);
    std::vector<std::string> lines(row.lines.size());
    std::vector<double> ys(row.lines.size());
    for (const auto& gi : g) {
        // Run gives the line index of each glyph; the Y kept for a line is that of its last glyph.
        ASSERT_LT(gi.Run, static_cast<int>(lines.size()));
        lines[static_cast<std::size_t>(gi.Run)] += gi.Char;
        ys[static_cast<std::size_t>(gi.Run)] = gi.Y;
        EXPECT_GE(gi.Height, 2.0);
        EXPECT_NEAR(gi.Width, (gi.Char == " " ? 0.3 : 0.6) * gi.Height, 1e-9) << "letters keep their shape";
        EXPECT_LE(std::abs(gi.X) + gi.Width / 2, 9 - 0.8 + 1e-9);
        EXPECT_LE(std::abs(gi.Y) + gi.Height / 2, 9 - 0.8 + 1e-9);
    }
    for (std::size_t k = 0; k < lines.size(); ++k) EXPECT_EQ(lines[k], row.lines[k]);
    if (ys.size() == 2) {
        EXPECT_LT(ys[0], ys[1]) << "first line on top";
        // The second line must start at least one glyph height below the first, so the rows cannot
        // overlap.
        EXPECT_GE(ys[1] - ys[0], g.front().Height) << "the lines do not overlap";
    }
    for (std::size_t i = 1; i < g.size(); ++i)
        if (g[i].Run == g[i - 1].Run) {
            // Within a run, each left edge must be at or past the previous right edge, with 1e-9
            // of slack for rounding.
            EXPECT_GE(g[i].X - g[i].Width / 2, g[i - 1].X + g[i - 1].Width / 2 - 1e-9) << "letters side by side";
        }
    EXPECT_TRUE(l.Warnings.empty());
}

// The rows cover one word, two words on two lines, and three words with the first two sharing a
// line, plus two names too long to fit. Tests are named by index because names with spaces are not
// valid test names.
INSTANTIATE_TEST_SUITE_P(
    Names, LetterName,
    ::testing::Values(LetterNameRow{"Li", {"Li"}}, LetterNameRow{"Zhang Wei", {"Zhang", "Wei"}},
                      LetterNameRow{"Ana Maria Lopez", {"Ana Maria", "Lopez"}},
                      LetterNameRow{"Maximilianvonundzuhohenberg", {}},
                      LetterNameRow{"Alexandria Konstantinopolous", {}}),
    [](const auto& info) { return "Row" + std::to_string(info.index); });
