// Rounding, millimetres to pixels, halving, centring and the read rules.
#include <gtest/gtest.h>

#include <cmath>

#include "SealTestUtil.h"
#include "TestRows.h"
#include "platform/Errors.h"

namespace {

// One row per rounding case: the input double and the int that RoundHalfUp must return, with name
// used by RowName() as the test suffix.
struct TRoundCase {
    const char* name;
    double x;
    int want;
};

class RoundHalfUpRows : public ::testing::TestWithParam<TRoundCase> {};

// The rows match truncating x + 0.5. For example, 2.5 gives 3, but -2.5 gives -2 and -2.7 also
// gives -2, so negative values move toward zero rather than to the nearest integer. Values beyond
// the int range clamp to INT_MAX or INT_MIN.
TEST_P(RoundHalfUpRows, TruncatesThenRoundsPositiveHalvesUp) {
    EXPECT_EQ(RoundHalfUp(GetParam().x), GetParam().want) << GetParam().x;
}

INSTANTIATE_TEST_SUITE_P(
    SealUnits, RoundHalfUpRows,
    ::testing::Values(TRoundCase{"PositiveHalf", 2.5, 3}, TRoundCase{"BelowAHalf", 2.4999, 2},
                      TRoundCase{"NegativeHalf", -2.5, -2}, TRoundCase{"NegativePastAHalf", -2.7, -2},
                      TRoundCase{"SmallNegative", -0.4, 0}, TRoundCase{"MinusAHalf", -0.5, 0},
                      TRoundCase{"AHalf", 0.5, 1}, TRoundCase{"Zero", 0.0, 0}, TRoundCase{"Whole", 74.0, 74},
                      TRoundCase{"NegativeFourAndAHalf", -4.5, -4}, TRoundCase{"HugeSaturates", 1e12, 2147483647},
                      TRoundCase{"HugeNegativeSaturates", -1e12, -2147483647 - 1}),
    RowName());

// NaN has no sensible integer, so the expected result is zero rather than a saturated extreme.
TEST(SealUnits, RoundHalfUpOfNotANumberIsZero) {
    EXPECT_EQ(RoundHalfUp(std::nan("")), 0);
}

// Used for the radius, which is why a 41 mm diameter keeps RadiusMm 20 and -5 gives -2 instead of
// -3.
TEST(SealUnits, HalfOfTruncatesTowardZero) {
    EXPECT_EQ(HalfOf(-5), -2);
    EXPECT_EQ(HalfOf(5), 2);
    EXPECT_EQ(HalfOf(41), 20);
}

struct TCmCase {
    const char* name;
    int dpi, mm, px;
};

class CmToPxRows : public ::testing::TestWithParam<TCmCase> {};

// The millimetre row is divided by ten into centimetres, narrowed to float as CmToPx takes it,
// then checked. For example, 40 mm at 96 DPI is 4.0 * 96 / 2.54 = 151.18, which gives 151.
TEST_P(CmToPxRows, WorkedValues) {
    const TCmCase& c = GetParam();
    EXPECT_EQ(CmToPx(static_cast<float>(c.mm / 10.0), c.dpi), c.px) << c.mm << " mm at " << c.dpi;
}

INSTANTIATE_TEST_SUITE_P(SealUnits, CmToPxRows,
                         ::testing::Values(TCmCase{"Mm20At96", 96, 20, 76}, TCmCase{"Mm30At96", 96, 30, 113},
                                           TCmCase{"Mm40At96", 96, 40, 151}, TCmCase{"Mm100At96", 96, 100, 378},
                                           TCmCase{"Mm40At120", 120, 40, 189}, TCmCase{"Mm1At96", 96, 1, 4},
                                           TCmCase{"Mm0At96", 96, 0, 0}, TCmCase{"Mm40At300", 300, 40, 472}),
                         RowName());

TEST(SealUnits, CmToPxMultipliesTheStoredFloat) {
    // RadiusMm 20 -> 2.0 cm -> 76 pixels.
    EXPECT_EQ(CmToPx(2.0f, 96), 76);
    // 33 mm is held as the single 3.2999999523 cm: 124.7244 either way, but
    // the stored float is what gets multiplied.
    EXPECT_EQ(CmToPx(3.3f, 96), RoundHalfUp(96 / 2.54 * static_cast<double>(3.3f)));
}

struct TDiameterCase {
    const char* name;
    int mm, dpi;
    TSealGeometry want;
};

class DiameterRows : public ::testing::TestWithParam<TDiameterCase> {};

// Each expected geometry lists DPI, diameter, radius and side. The side is worked from the full
// diameter, not from the halved radius: 41 mm gives 4.1 * 37.795 = 154.96, which rounds to 155. -5
// mm gives -18.9, which rounds toward zero to -18.
TEST_P(DiameterRows, SetsRadiusAndSide) {
    const TDiameterCase& c = GetParam();
    const TSealGeometry g = SealGeometry(c.mm, c.dpi);
    EXPECT_EQ(g, c.want) << c.mm << " mm at " << c.dpi << ": " << g.RadiusMm << ", " << g.SidePx;
}

INSTANTIATE_TEST_SUITE_P(SealUnits, DiameterRows,
                         ::testing::Values(TDiameterCase{"Default", 40, 96, {96, 40, 20, 151}},
                                           // the radius stays while the side grows
                                           TDiameterCase{"Odd", 41, 96, {96, 41, 20, 155}},
                                           TDiameterCase{"Negative", -5, 96, {96, -5, -2, -18}},
                                           TDiameterCase{"At120", 40, 120, {120, 40, 20, 189}},
                                           TDiameterCase{"ZeroAt300", 0, 300, {300, 0, 0, 0}}),
                         RowName());

// A default-constructed TSealGeometry must equal a 40 mm seal at the default resolution. The
// Default row above spells that out as {96, 40, 20, 151}.
TEST(SealUnits, DiameterDefaultsAre40MmAt96) {
    EXPECT_EQ(SealGeometry(40), TSealGeometry{}) << "the defaults are 40 mm at 96";
}

struct TScaleCase {
    const char* name;
    TSealGeometry g;
    int dpi, side;
    double scale;
};

class PixelScaleRows : public ::testing::TestWithParam<TScaleCase> {};

// The radius stays at 20 mm in every row; only the DPI, the side and the scale change. PixelScale
// is the DPI over 96 for output and device geometry: 600 / 96 = 6.25, and a 2.0 ratio at 96 DPI
// gives 192 DPI and scale 2. A zero device ratio falls back to 1.
TEST_P(PixelScaleRows, MorePixelsScaleThePixelQuantities) {
    const TScaleCase& c = GetParam();
    EXPECT_EQ(c.g.DpiY, c.dpi) << c.name;
    EXPECT_EQ(c.g.SidePx, c.side) << c.name;
    EXPECT_EQ(c.g.RadiusMm, 20) << c.name;
    EXPECT_EQ(c.g.PixelScale, c.scale) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    SealUnits, PixelScaleRows,
    // A screen's logical DPI keeps them.
    ::testing::Values(TScaleCase{"Screen", SealGeometry(40, 120), 120, 189, 1.0},
                      TScaleCase{"Print600", OutputGeometry(40, 600), 600, 945, 6.25},
                      TScaleCase{"Print96", OutputGeometry(40, 96), 96, 151, 1.0},
                      TScaleCase{"Screen2x", DeviceGeometry(40, 96, 2.0), 192, 302, 2.0},
                      TScaleCase{"Screen125At120", DeviceGeometry(40, 120, 1.25), 150, 236, 1.25},
                      TScaleCase{"NoRatio", DeviceGeometry(40, 96, 0.0), 96, 151, 1.0}),
    RowName());

struct TPxCase {
    const char* name;
    int v, want;
};

class ScaledPxRows : public ::testing::TestWithParam<TPxCase> {};

// Halves away from zero, both ways; typed extremes saturate.
TEST_P(ScaledPxRows, At600Dpi) {
    EXPECT_EQ(OutputGeometry(40, 600).Px(GetParam().v), GetParam().want) << GetParam().v;
}

INSTANTIATE_TEST_SUITE_P(SealUnits, ScaledPxRows,
                         ::testing::Values(TPxCase{"Five", 5, 31}, TPxCase{"Three", 3, 19}, TPxCase{"Ten", 10, 63},
                                           TPxCase{"MinusTen", -10, -63}, TPxCase{"Six", 6, 38},
                                           TPxCase{"Zero", 0, 0}, TPxCase{"IntMax", 2147483647, 2147483647},
                                           TPxCase{"IntMin", -2147483647 - 1, -2147483647 - 1}),
                         RowName());

// SealGeometry takes the DPI as a screen's logical resolution. Its scale stays at 1 even at 600
// DPI, so Px returns its input unchanged.
TEST(SealUnits, ScreenGeometryKeepsPixelQuantities) {
    EXPECT_EQ(SealGeometry(40, 600).Px(-10), -10);
}

// The panel offsets match (309 - size) / 2 truncated toward zero. 76 gives 116.5, which becomes
// 116, and 378 gives -34.5, which becomes -34. The preview offsets instead round halves up.
TEST(SealUnits, Centring) {
    // 151 in the 309 x 307 frame: both offsets from the width.
    EXPECT_EQ(CenterInPanel(151), 79);
    EXPECT_EQ(CenterInPanel(76), 116);
    EXPECT_EQ(CenterInPanel(310), 0);
    EXPECT_EQ(CenterInPanel(378), -34);
    // A line wider than the preview: -4.5 truncates to -4.
    EXPECT_EQ(CenterInPreview(160, 151), -4);
    EXPECT_EQ(CenterInPreview(60, 151), 46);  // 45.5 rounds up
    EXPECT_EQ(CenterInPreview(151, 151), 0);
}

struct TSpinCase {
    const char* name;
    const char* text;
    TSpinRange range;
    int want;
};

class SpinValueRows : public ::testing::TestWithParam<TSpinCase> {};

// Spin value: not an integer gives the minimum; no clamping.
TEST_P(SpinValueRows, ReadRule) {
    const TSpinCase& c = GetParam();
    EXPECT_EQ(SpinValue(c.text, c.range), c.want) << '"' << c.text << '"';
}

INSTANTIATE_TEST_SUITE_P(SealUnits, SpinValueRows,
                         ::testing::Values(TSpinCase{"EmptyWordWidth", "", WordWidthRange, 0},
                                           TSpinCase{"EmptyTitleSize", "", TitleSizeRange, 1},
                                           TSpinCase{"MinusTitleSize", "-", TitleSizeRange, 1},
                                           TSpinCase{"FractionEmblemSize", "4.5", EmblemSizeRange, 1},
                                           TSpinCase{"AboveTheRange", "150", WordSpaceRange, 150},
                                           TSpinCase{"BelowTheRange", "-7", CircleSpaceRange, -7},
                                           TSpinCase{"SignedPlus", "+12", WordSpaceRange, 12},
                                           TSpinCase{"LeadingSpace", " 5", WordSpaceRange, 0}),
                         RowName());

struct TStrictCase {
    const char* name;
    const char* text;
};

class StrictIntegerRefusals : public ::testing::TestWithParam<TStrictCase> {};

// Every refused text must raise EConvertError, whose message quotes the text exactly. A text that
// parses falls through to ADD_FAILURE. "9999999999" is refused because it does not fit an int.
TEST_P(StrictIntegerRefusals, NameTheText) {
    const std::string bad = GetParam().text;
    try {
        StrictInteger(bad);
        ADD_FAILURE() << "accepted '" << bad << "'";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'" + bad + "' is not a valid integer value");
    }
}

INSTANTIATE_TEST_SUITE_P(SealUnits, StrictIntegerRefusals,
                         ::testing::Values(TStrictCase{"Empty", ""}, TStrictCase{"Minus", "-"},
                                           TStrictCase{"Fraction", "1.0"}, TStrictCase{"Letter", "x"},
                                           TStrictCase{"PastInt", "9999999999"}),
                         RowName());

// DiameterFromText falls back to 40, the default diameter, for empty or non-numeric text. It does
// not clamp, so 150 comes through as given.
TEST(SealUnits, ReadRules) {
    EXPECT_EQ(StrictInteger("-50"), -50);
    EXPECT_EQ(StrictInteger("500"), 500);
    EXPECT_EQ(DiameterFromText("abc"), 40);
    EXPECT_EQ(DiameterFromText(""), 40);
    EXPECT_EQ(DiameterFromText("150"), 150);
}

// The default title and rider must split into 12 and 3 display characters elsewhere. "Red" with a
// capital letter gives clNone, so the name lookup is case-sensitive at least for that spelling.
TEST(SealUnits, DefaultsAndInks) {
    TSealSettings s;
    EXPECT_EQ(s.SignTitle, "预祝砚舟论坛改革圆满成功");
    EXPECT_EQ(s.Rider2Text, "专用章");
    EXPECT_TRUE(s.Rider1Text.empty());
    EXPECT_EQ(s.SealColor, RGBColor(255, 0, 0));
    EXPECT_EQ(s.EmblemIndex, 0);
    EXPECT_EQ(InkByName("green"), RGBColor(0, 128, 0));
    EXPECT_EQ(InkByName("blue"), RGBColor(0, 0, 255));
    EXPECT_EQ(InkByName("purple"), RGBColor(128, 0, 128));
    EXPECT_EQ(InkByName("Red"), clNone);
}

TEST(SealUnits, DefaultFaceIsAnInstalledSongFace) {
    // The set-up installs fonts-noto-cjk, so one of the Song faces is present.
    std::string face = DefaultSealFace();
    // Any one of these Song faces passes, since which one DefaultSealFace picks depends on what
    // the machine has installed. The streamed face names the one found.
    EXPECT_TRUE(face == "方正小标宋简体" || face == "宋体" || face == "SimSun" || face == "Noto Serif CJK SC" ||
                face == "AR PL UMing CN")
        << face;
}

}  // namespace
