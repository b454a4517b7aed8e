// The render pass: sizes, ring, emblem square, rider lines, the 3 x 3 filter
// and what a failed pass leaves behind.
#include <gtest/gtest.h>

#include <cctype>
#include <thread>
#include <vector>

#include "SealTestUtil.h"
#include "TestRows.h"
#include "platform/Errors.h"
#include "seal/render/EmblemSource.h"
#include "seal/classic/RenderPass.h"
#include "seal/classic/SealCanvas.h"

namespace {
// Channel values of a one-ink seal: k of 9 sub-pixels inked, k = 0..9.
std::set<std::uint32_t> InkLine(TColor ink) {
    std::set<std::uint32_t> s;
    for (int k = 0; k <= 9; ++k) {
        auto ch = [&](int v) { return static_cast<std::uint32_t>((k * v + (9 - k) * 255) / 9); };
        s.insert((ch(GetRValue(ink)) << 16) | (ch(GetGValue(ink)) << 8) | ch(GetBValue(ink)));
    }
    return s;
}
}  // namespace

TEST(SealFilter, Downsample3x3BoxAverage) {
    // The work bitmap is three times the preview on each axis, so preview pixel (x, y) is the mean
    // of work block 3x..3x+2 by 3y..3y+2. Unset work pixels count as white, as the expected 226
    // shows.
    TBitmap work(6, 3), preview(2, 1);
    work.SetPixel(1, 1, RGBColor(0, 0, 0));  // one black of nine in the first block
    for (int y = 0; y < 3; ++y)
        for (int x = 3; x < 6; ++x) work.SetPixel(x, y, RGBColor(255, 0, 0));
    work.SetPixel(5, 2, RGBColor(250, 7, 20));  // channels averaged separately, fraction dropped
    Downsample3x3(2, 1, work, preview);
    EXPECT_EQ(Rgb(preview, 0, 0), 0xE2E2E2u);  // 8 * 255 / 9 = 226
    EXPECT_EQ(Rgb(preview, 1, 0), (254u << 16) | (0u << 8) | 2u);  // (8*255+250)/9, 7/9, 20/9
    // Nine equal pixels keep their value exactly: the truncating division loses nothing when all
    // nine agree.
    TBitmap all(3, 3), one(1, 1);
    all.Fill(RGBColor(255, 0, 0));
    Downsample3x3(1, 1, all, one);
    EXPECT_EQ(Rgb(one, 0, 0), 0xFF0000u);
}

// Every pixel that is not pure white takes the new colour, even 254-grey and pale pink. Pixel 3 is
// never set and stays white.
TEST(SealFilter, RecolorEmblemHasNoThreshold) {
    TBitmap b(4, 1);
    b.SetPixel(0, 0, RGBColor(254, 254, 254));
    b.SetPixel(1, 0, RGBColor(255, 200, 200));
    b.SetPixel(2, 0, RGBColor(0, 0, 0));
    RecolorEmblem(b, RGBColor(0, 128, 0));
    EXPECT_EQ(Rgb(b, 0, 0), 0x008000u);
    EXPECT_EQ(Rgb(b, 1, 0), 0x008000u);
    EXPECT_EQ(Rgb(b, 2, 0), 0x008000u);
    EXPECT_EQ(Rgb(b, 3, 0), 0xFFFFFFu);
    // An 8-bit picture comes back as 24 bit, and its unset pixel stays white.
    TBitmap indexed(2, 1, TPixelFormat::pf8bit);
    RecolorEmblem(indexed, RGBColor(255, 0, 0));
    EXPECT_EQ(indexed.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(Rgb(indexed, 0, 0), 0xFFFFFFu);
}

TEST_F(SealPass, DefaultPass) {
    TBitmap preview;
    TRenderTrace tr;
    // The pass draws at 3x on a 453-pixel work bitmap, then filters down to the 151-pixel preview.
    // Ring3x is therefore exactly three times Ring1x.
    RenderSeal(Defaults(), geometry, preview, &tr);
    ASSERT_TRUE(tr.Completed);
    EXPECT_EQ(preview.Width(), 151);
    EXPECT_EQ(preview.Height(), 151);
    EXPECT_EQ(preview.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_TRUE(preview.Transparent());
    EXPECT_EQ(ColorToRGB(preview.TransparentColor()), clWhite);
    EXPECT_EQ(tr.Ring1x, (TRect{3, 3, 148, 148}));
    EXPECT_EQ(tr.Ring3x, (TRect{9, 9, 444, 444}));

    // The emblem square is as wide as the star at 44 pt, centred.
    EXPECT_GT(tr.EmblemSide, 0);
    // Centring: HalfOf(151 - 59) = 46, which is the left edge pinned below.
    EXPECT_EQ(tr.EmblemLeft, HalfOf(151 - tr.EmblemSide));
    EXPECT_EQ(tr.EmblemTop, HalfOf(151 - tr.EmblemSide));

    // The star is a full-width sign in the Song faces: one em, 59 pixels at 44 pt.
    EXPECT_EQ(tr.EmblemSide, 59);
    EXPECT_EQ(tr.EmblemLeft, 46);

    // First line empty: the second takes its place, 10 below B.
    EXPECT_EQ(tr.Baseline, 94);
    // The first line's default is empty, so the second line is placed from the baseline: 94 plus
    // its shift of 10 gives 104.
    EXPECT_EQ(tr.Rider2Top, 104);
    EXPECT_EQ(tr.Rider2Left, CenterInPreview(tr.Rider2Width, geometry.SidePx));

    ASSERT_EQ(tr.TitleChars.size(), 12u);
    EXPECT_EQ(tr.Spacing.WordSpace, 12);
    EXPECT_EQ(tr.Spacing.CircleSpace, 5);
    EXPECT_EQ(tr.Spacing.WordWidth, 6);
    EXPECT_EQ(tr.Title1x.Glyphs[6].Left, 77);
    EXPECT_EQ(tr.Title3x.Glyphs[11].Top, 206);

    // One ink on white: at most ten colours, all on the line to the ink.
    auto colours = Colours(preview);
    // Each preview pixel mixes nine sub-pixels that are either ink or white. That allows at most
    // ten colours, k = 0..9, each on InkLine.
    EXPECT_LE(colours.size(), 10u);
    for (auto c : colours) EXPECT_TRUE(InkLine(RGBColor(255, 0, 0)).count(c)) << std::hex << c;
    // The ring is drawn: full ink on the top of the ring, white at the corner.
    EXPECT_EQ(Rgb(preview, 75, 4), 0xFF0000u);
    EXPECT_EQ(Rgb(preview, 0, 0), 0xFFFFFFu);
}

namespace {

// Each row is an index into SealInks, so every ink in the table is drawn once.
class InkRows : public SealPass, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(InkRows, EveryInkStaysOnItsLine) {
    const auto& ink = SealInks[GetParam()];
    TSealSettings s = Defaults();
    s.SealColor = ink.Color;
    // The first line mixes Latin and CJK so both kinds of glyph pass through the filter in the new
    // ink.
    s.Rider1Text = "ABC 財務";
    TBitmap preview;
    RenderSeal(s, geometry, preview);
    auto colours = Colours(preview);
    EXPECT_LE(colours.size(), 10u) << ink.Name;
    auto line = InkLine(ink.Color);
    for (auto c : colours) EXPECT_TRUE(line.count(c)) << ink.Name << " " << std::hex << c;
    // k = 9, a pixel whose nine sub-pixels are all ink, is exactly the ink colour. Without one,
    // the test could pass on a washed-out seal.
    const std::uint32_t full = (std::uint32_t(GetRValue(ink.Color)) << 16) |
                               (std::uint32_t(GetGValue(ink.Color)) << 8) | GetBValue(ink.Color);
    EXPECT_TRUE(colours.count(full)) << ink.Name << ": no full-ink pixel";
}

INSTANTIATE_TEST_SUITE_P(Seal, InkRows, ::testing::Range<std::size_t>(0, std::size(SealInks)),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             std::string name = SealInks[info.param].Name;
                             // The ink's name becomes the row name with its first letter raised,
                             // to match the other row names.
                             name[0] = char(std::toupper(static_cast<unsigned char>(name[0])));
                             return name;
                         });

class RingDiameterRows : public SealPass, public ::testing::WithParamInterface<int> {};

// The title, second line and emblem are removed, so only the ring is left. Mirroring in x,
// mirroring in y and swapping the axes together cover every symmetry of the square, so one
// asymmetric pixel counts.
TEST_P(RingDiameterRows, RingIsSymmetric) {
    TSealSettings s = Defaults();
    s.SignTitle.clear();
    s.Rider2Text.clear();
    s.EmblemIndex = -1;
    const int mm = GetParam();
    geometry = SealGeometry(mm);
    TBitmap p;
    RenderSeal(s, geometry, p);
    const int n = p.Width();
    int mismatches = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            mismatches += Rgb(p, x, y) != Rgb(p, n - 1 - x, y) || Rgb(p, x, y) != Rgb(p, x, n - 1 - y) ||
                          Rgb(p, x, y) != Rgb(p, y, x);
    EXPECT_EQ(mismatches, 0) << mm << " mm";
    // More than ink and white means the 3 x 3 filter graded the ring's edge.
    EXPECT_EQ(Colours(p).size() > 2, true) << "the filter smooths the ring";
}

INSTANTIATE_TEST_SUITE_P(Seal, RingDiameterRows, ::testing::Values(20, 40, 41, 100),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Mm" + std::to_string(info.param);
                         });

}  // namespace

TEST_F(SealPass, RiderLinesStackAndCentre) {
    TSealSettings s = Defaults();
    s.SignTitle.clear();
    s.EmblemIndex = -1;
    s.Rider1Text = "财务";
    TRenderTrace tr;
    TBitmap with;
    RenderSeal(s, geometry, with, &tr);
    const int B = tr.Baseline;
    // With a first line, it starts at the baseline. The second line's top is one line height plus
    // the default shift of 10 below it.
    EXPECT_EQ(tr.Rider1Top, B);
    EXPECT_GE(tr.Rider1Height, 12);
    EXPECT_EQ(tr.Rider2Top, B + tr.Rider1Height + 10);
    EXPECT_EQ(tr.Rider1Left, CenterInPreview(tr.Rider1Width, geometry.SidePx));

    // The second line's ink lies below its top and is centred on the preview.
    TSealSettings bare = s;
    bare.Rider1Text.clear();
    bare.Rider2Text.clear();
    TBitmap without;
    RenderSeal(bare, geometry, without);
    s.Rider1Text.clear();
    TRenderTrace tr2;
    TBitmap only2;
    RenderSeal(s, geometry, only2, &tr2);
    TRect box = DiffBox(without, only2);
    ASSERT_GT(box.Width(), 0);
    EXPECT_GE(box.Top, tr2.Rider2Top - 1);
    // 75.5 is the centre of a 151-pixel row (pixels 0..150). The box may be off by the glyphs'
    // side bearings.
    EXPECT_NEAR((box.Left + box.Right) / 2.0, 75.5, 2.0);
    EXPECT_NEAR(box.Width(), tr2.Rider2Width, 4);

    // Shifts beyond the spin range are used as typed.
    s.Rider2Shift = "-75";
    TRenderTrace tr3;
    TBitmap shifted;
    RenderSeal(s, geometry, shifted, &tr3);
    EXPECT_EQ(tr3.Rider2Top, -75 + tr3.Baseline);
}

TEST_F(SealPass, TitleLandsWhereLaidOut) {
    TSealSettings s = Defaults();
    s.Rider2Text.clear();
    s.EmblemIndex = -1;
    s.SignTitle.clear();
    // Drawing once with no title gives DiffBox a reference, so it sees only the one glyph's ink.
    TBitmap without;
    RenderSeal(s, geometry, without);
    s.SignTitle = "国";
    TRenderTrace tr;
    TBitmap with;
    RenderSeal(s, geometry, with, &tr);
    ASSERT_EQ(tr.Title1x.Glyphs.size(), 1u);
    EXPECT_EQ(tr.Title1x.Glyphs[0].Left, 67);
    EXPECT_EQ(tr.Title1x.Glyphs[0].Top, 5);
    // Turned 1 degree counterclockwise: the glyph hangs below (67, 5) and
    // reaches right by about its 6-pixel width.
    TRect box = DiffBox(without, with);
    ASSERT_GT(box.Width(), 0);
    EXPECT_NEAR(box.Left, 68, 3);
    // The glyph sits inside its cell, whose top is at 5.
    EXPECT_GE(box.Top, 5);
    EXPECT_LT(box.Top, 5 + 29 / 2);
    EXPECT_LE(box.Width(), 10);
    EXPECT_GE(box.Height(), 20);
}

namespace {

struct TBadShiftCase {
    const char* name;
    std::string rider1, shift1, shift2, message;
};

class BadShift : public SealPass, public ::testing::WithParamInterface<TBadShiftCase> {};

// A shift that does not parse throws during the pass. The rows check both the message and what the
// bitmap holds afterwards.
TEST_P(BadShift, LeavesTheUnfiltered1xDrawing) {
    const TBadShiftCase& c = GetParam();
    TSealSettings s = Defaults();
    s.Rider1Text = c.rider1;
    s.Rider1Shift = c.shift1;
    s.Rider2Shift = c.shift2;
    // The preview starts at 10 x 10, so finding it at 151 shows the pass had sized it before it
    // threw.
    TBitmap preview(10, 10);
    TRenderTrace tr;
    try {
        RenderSeal(s, geometry, preview, &tr);
        ADD_FAILURE() << "no error for " << c.message;
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), c.message);
    }
    EXPECT_FALSE(tr.Completed);
    EXPECT_FALSE(tr.RidersPlaced);
    // What is left is the 1x ring and emblem square on white, unfiltered
    // and not marked transparent: the same as drawing just those.
    ASSERT_EQ(preview.Width(), 151);
    EXPECT_FALSE(preview.Transparent());
    TBitmap want(151, 151);
    {
        TSealCanvas canvas(want);
        canvas.SetPen(RGBColor(255, 0, 0), RingPenWidth);
        canvas.Ellipse({3, 3, 148, 148});
        TBitmap emblem = EmblemRaster(0);
        RecolorEmblem(emblem, RGBColor(255, 0, 0));
        // The emblem square's place comes from the trace, so only the drawing is compared, not the
        // measuring.
        const int d = tr.EmblemSide, L = tr.EmblemLeft, T = tr.EmblemTop;
        canvas.StretchDraw({L, T, L + d, T + d}, emblem);
    }
    EXPECT_EQ(DiffBox(want, preview), TRect{}) << c.message;
    // Exactly two colours: nothing was filtered, since filtering would add the in-between shades.
    EXPECT_EQ(Colours(preview), (std::set<std::uint32_t>{0xFFFFFF, 0xFF0000}));
}

// Each row's message quotes the rejected text: empty, a fraction, a letter and a lone minus. The
// first two rows have no first line, so only the second shift is read.
INSTANTIATE_TEST_SUITE_P(
    Seal, BadShift,
    ::testing::Values(TBadShiftCase{"EmptySecondShift", "", "0", "", "'' is not a valid integer value"},
                      TBadShiftCase{"FractionSecondShift", "", "0", "1.5", "'1.5' is not a valid integer value"},
                      TBadShiftCase{"LetterFirstShift", "财务", "x", "10", "'x' is not a valid integer value"},
                      TBadShiftCase{"MinusSecondShift", "财务", "0", "-", "'-' is not a valid integer value"}),
    RowName());

}  // namespace

TEST_F(SealPass, FirstShiftIsNotReadWithoutFirstLine) {
    TSealSettings s = Defaults();
    // Without a first line its shift is never parsed, so nonsense there cannot throw.
    s.Rider1Shift = "not a number";
    TBitmap preview;
    EXPECT_NO_THROW(RenderSeal(s, geometry, preview));
    EXPECT_TRUE(preview.Transparent());
}

TEST_F(SealPass, EmptySealIsRingAndEmblemOnly) {
    TSealSettings s = Defaults();
    s.SignTitle.clear();
    s.Rider2Text.clear();
    s.EmblemIndex = -1;
    TRenderTrace tr;
    TBitmap p;
    RenderSeal(s, geometry, p, &tr);
    EXPECT_TRUE(tr.Completed);
    EXPECT_TRUE(tr.TitleChars.empty());
    // No emblem chosen: the square is still measured, nothing is drawn in it.
    EXPECT_GT(tr.EmblemSide, 0);
    for (int y = 0; y < 151; ++y)
        for (int x = 0; x < 151; ++x)
            if ((x - 75) * (x - 75) + (y - 75) * (y - 75) < 64 * 64) {
                ASSERT_EQ(Rgb(p, x, y), 0xFFFFFFu) << x << "," << y;
            }
}

TEST_F(SealPass, EmblemSquareCoversTheRingOpaquely) {
    TBitmap last = EmblemRaster(EmblemCount - 1);
    if (last.Empty()) GTEST_SKIP() << "emblem pictures not built in";
    TSealSettings s = Defaults();
    s.SignTitle.clear();
    s.Rider2Text.clear();
    s.EmblemIndex = EmblemCount - 1;  // the empty picture: all white
    s.EmblemSize = "100";             // a square whose corners reach over the ring
    TRenderTrace tr;
    TBitmap p;
    RenderSeal(s, geometry, p, &tr);
    const int L = tr.EmblemLeft, T = tr.EmblemTop, d = tr.EmblemSide;
    // The ring meets the diagonal at about 75 - 72.5 / √2 ≈ 23.7. A square whose left edge is at
    // 24 or beyond would not cover any of the ring, and the test would prove nothing.
    ASSERT_LT(L, 24) << "square too small to reach the ring on the diagonal";
    // The square's edge row and column are skipped, since the filter blends them with their
    // neighbours. Inside, the white picture has replaced the ring's ink.
    for (int y = T + 1; y < T + d - 1; ++y)
        for (int x = L + 1; x < L + d - 1; ++x) ASSERT_EQ(Rgb(p, x, y), 0xFFFFFFu) << x << "," << y;
    EXPECT_EQ(Rgb(p, 75, 4), 0xFF0000u) << "the ring outside the square stays";
}

namespace {

class EmptyDiameterRows : public SealPass, public ::testing::WithParamInterface<int> {};

// A zero or negative diameter is not an error: the pass empties the 5 x 5 preview and returns.
TEST_P(EmptyDiameterRows, LeaveThePreviewEmpty) {
    const int mm = GetParam();
    TBitmap preview(5, 5);
    geometry = SealGeometry(mm);
    TRenderTrace tr;
    EXPECT_NO_THROW(RenderSeal(Defaults(), geometry, preview, &tr)) << mm;
    EXPECT_TRUE(preview.Empty()) << mm;
}

INSTANTIATE_TEST_SUITE_P(Seal, EmptyDiameterRows, ::testing::Values(0, -3),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // A row name cannot hold '-', so -3 is written "Minus3".
                             return info.param < 0 ? "Minus" + std::to_string(-info.param) : "Mm" + std::to_string(info.param);
                         });

}  // namespace

TEST_F(SealPass, TransientDiameters) {
    TBitmap preview(5, 5);
    // SealGeometry gives 1 mm as 4 pixels and 4 mm as 15.
    geometry = SealGeometry(1);  // 4 pixels: tiny but drawn
    RenderSeal(Defaults(), geometry, preview);
    EXPECT_EQ(preview.Width(), 4);
    geometry = SealGeometry(4);
    RenderSeal(Defaults(), geometry, preview);
    EXPECT_EQ(preview.Width(), 15);

    // Sides up to 4096 pixels are drawn. At 4097 the pass throws, names the size, and leaves the
    // preview empty instead of the 5 x 5 it was given.
    geometry = SealGeometry(1084);  // 4097 pixels at 96 DPI: one too many
    ASSERT_EQ(geometry.SidePx, 4097);
    preview = TBitmap(5, 5);
    try {
        RenderSeal(Defaults(), geometry, preview);
        ADD_FAILURE() << "a 4097-pixel seal was drawn";
    } catch (const EOutOfResources& e) {
        EXPECT_NE(e.Message().find("4097"), std::string::npos) << e.Message();
    }
    EXPECT_TRUE(preview.Empty());
}

TEST_F(SealPass, TheGeometrySetsSideRadiusAndFontResolution) {
    TSealSettings s = Defaults();
    // Spacing is parsed from the settings' text. "150" is used although it is far above the usual
    // 12, and an empty CircleSpace reads as 0 instead of failing.
    s.WordSpace = "150";  // read as typed into the pass's own copies
    s.CircleSpace = "";
    TBitmap p;
    TRenderTrace tr;
    RenderSeal(s, SealGeometry(40, 300), p, &tr);
    ASSERT_TRUE(tr.Completed);
    // 40 mm at 300 DPI is 472.4 pixels, cut to 472.
    EXPECT_EQ(p.Width(), 472);
    // 44 pt at 300 pixels per inch is an em of 183 pixels; the star is one em.
    EXPECT_EQ(tr.EmblemSide, 183);
    // The title circle sits 2 pixels inside the 2 cm radius of a 40 mm seal.
    EXPECT_EQ(tr.Title1x.Radius, CmToPx(2.0f, 300) - 2);
    EXPECT_EQ(tr.Spacing.WordSpace, 150);
    EXPECT_EQ(tr.Spacing.CircleSpace, 0);
    EXPECT_EQ(tr.Spacing.WordWidth, 6);
}

// Everything a pass reads is in its arguments: two different seals drawn at
// the same time on two threads come out as they do one after the other.
TEST_F(SealPass, PassesOnTwoThreadsMatchThePassesAlone) {
    struct Job {
        TSealSettings settings;
        TSealGeometry geometry;
        std::vector<std::uint8_t> alone;
        std::vector<std::vector<std::uint8_t>> together;
    };
    Job a{Defaults(), SealGeometry(40, 96), {}, {}};
    // The second job differs in every input: size, DPI, colour, title, first line, spacing and
    // emblem. Any state shared between passes would therefore show in the other thread's bytes.
    Job b{Defaults(), SealGeometry(58, 200), {}, {}};
    b.settings.SealColor = RGBColor(0, 0, 255);
    b.settings.SignTitle = "北京市海淀区测试有限公司合同专用";
    b.settings.Rider1Text = "财务";
    b.settings.WordSpace = "4";
    b.settings.EmblemIndex = 7;
    auto draw = [](const Job& j) {
        TBitmap p;
        RenderSeal(j.settings, j.geometry, p);
        return std::vector<std::uint8_t>(p.Bits(), p.Bits() + p.RowBytes() * p.Height());
    };
    a.alone = draw(a);
    b.alone = draw(b);
    // Different buffer sizes ensure one job's output can never pass for the other's.
    ASSERT_NE(a.alone.size(), b.alone.size());

    constexpr int rounds = 4;
    // Each thread draws its job four times while the other thread draws its own. Every round must
    // match the job's bytes drawn alone.
    auto run = [&](Job& j) {
        for (int i = 0; i < rounds; ++i) j.together.push_back(draw(j));
    };
    std::thread ta(run, std::ref(a)), tb(run, std::ref(b));
    ta.join();
    tb.join();
    for (int i = 0; i < rounds; ++i) {
        EXPECT_TRUE(a.together[i] == a.alone) << "round " << i;
        EXPECT_TRUE(b.together[i] == b.alone) << "round " << i;
    }
}

TEST_F(SealPass, ValuesFarOutsideTheRangesDoNotBreakThePass) {
    // The extremes of a 32-bit int, in every field read as a number, must not overflow the pass
    // into a throw or an unfinished drawing.
    TSealSettings s = Defaults();
    s.WordSpace = "2147483647";
    s.WordWidth = "-2147483648";
    s.CircleSpace = "2147483647";
    s.Rider2Shift = "2147483647";
    s.Rider1Text = "x";
    s.Rider1Shift = "-2147483648";
    s.Rider1Width = "2147483647";
    s.EmblemSize = "0";
    s.TitleSize = "-22";
    TBitmap p;
    TRenderTrace tr;
    EXPECT_NO_THROW(RenderSeal(s, geometry, p, &tr));
    EXPECT_TRUE(tr.Completed);
    // An emblem size of 0 makes a square of side 0, which is drawn as nothing.
    EXPECT_EQ(tr.EmblemSide, 0);
}
