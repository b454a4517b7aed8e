// Rounding, millimetres to pixels, halving, centring and the read rules.
#include <gtest/gtest.h>

#include <cmath>

#include "SealTestUtil.h"
#include "platform/Errors.h"

TEST(SealUnits, RoundHalfUpTruncatesThenRoundsPositiveHalvesUp) {
    struct { double x; int want; } cases[] = {
        {2.5, 3}, {2.4999, 2}, {-2.5, -2}, {-2.7, -2}, {-0.4, 0}, {-0.5, 0}, {0.5, 1}, {0.0, 0},
        {74.0, 74}, {-4.5, -4}, {1e12, 2147483647}, {-1e12, -2147483647 - 1},
    };
    for (auto c : cases) EXPECT_EQ(RoundHalfUp(c.x), c.want) << c.x;
    EXPECT_EQ(RoundHalfUp(std::nan("")), 0);
}

TEST(SealUnits, HalfOfTruncatesTowardZero) {
    EXPECT_EQ(HalfOf(-5), -2);
    EXPECT_EQ(HalfOf(5), 2);
    EXPECT_EQ(HalfOf(41), 20);
}

TEST(SealUnits, CmToPxWorkedValues) {
    struct { int dpi, mm, px; } cases[] = {
        {96, 20, 76}, {96, 30, 113}, {96, 40, 151}, {96, 100, 378}, {120, 40, 189},
        {96, 1, 4}, {96, 0, 0}, {300, 40, 472},
    };
    for (auto c : cases)
        EXPECT_EQ(CmToPx(static_cast<float>(c.mm / 10.0), c.dpi), c.px) << c.mm << " mm at " << c.dpi;
    // RadiusMm 20 -> 2.0 cm -> 76 pixels.
    EXPECT_EQ(CmToPx(2.0f, 96), 76);
    // 33 mm is held as the single 3.2999999523 cm: 124.7244 either way, but
    // the stored float is what gets multiplied.
    EXPECT_EQ(CmToPx(3.3f, 96), RoundHalfUp(96 / 2.54 * static_cast<double>(3.3f)));
}

TEST(SealUnits, DiameterSetsRadiusAndSide) {
    struct { int mm, dpi; TSealGeometry want; } cases[] = {
        {40, 96, {96, 40, 20, 151}},
        {41, 96, {96, 41, 20, 155}},  // the radius stays while the side grows
        {-5, 96, {96, -5, -2, -18}},
        {40, 120, {120, 40, 20, 189}},
        {0, 300, {300, 0, 0, 0}},
    };
    for (auto c : cases) {
        const TSealGeometry g = SealGeometry(c.mm, c.dpi);
        EXPECT_EQ(g, c.want) << c.mm << " mm at " << c.dpi << ": " << g.RadiusMm << ", " << g.SidePx;
    }
    EXPECT_EQ(SealGeometry(40), TSealGeometry{}) << "the defaults are 40 mm at 96";
}

TEST(SealUnits, MorePixelsScaleThePixelQuantities) {
    struct {
        const char* name;
        TSealGeometry g;
        int dpi, side;
        double scale;
    } cases[] = {
        {"screen", SealGeometry(40, 120), 120, 189, 1.0},  // a screen's logical DPI keeps them
        {"600 DPI", OutputGeometry(40, 600), 600, 945, 6.25},
        {"96 DPI", OutputGeometry(40, 96), 96, 151, 1.0},
        {"2x screen", DeviceGeometry(40, 96, 2.0), 192, 302, 2.0},
        {"1.25x screen at 120", DeviceGeometry(40, 120, 1.25), 150, 236, 1.25},
        {"no ratio", DeviceGeometry(40, 96, 0.0), 96, 151, 1.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.g.DpiY, c.dpi) << c.name;
        EXPECT_EQ(c.g.SidePx, c.side) << c.name;
        EXPECT_EQ(c.g.RadiusMm, 20) << c.name;
        EXPECT_EQ(c.g.PixelScale, c.scale) << c.name;
    }
    // Halves away from zero, both ways; typed extremes saturate.
    const TSealGeometry print = OutputGeometry(40, 600);
    struct { int v, want; } px[] = {{5, 31}, {3, 19}, {10, 63}, {-10, -63}, {6, 38}, {0, 0},
                                    {2147483647, 2147483647}, {-2147483647 - 1, -2147483647 - 1}};
    for (auto c : px) EXPECT_EQ(print.Px(c.v), c.want) << c.v;
    EXPECT_EQ(SealGeometry(40, 600).Px(-10), -10);
}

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

TEST(SealUnits, ReadRules) {
    // Spin value: not an integer gives the minimum; no clamping.
    struct { const char* text; TSpinRange range; int want; } spins[] = {
        {"", WordWidthRange, 0}, {"", TitleSizeRange, 1}, {"-", TitleSizeRange, 1},
        {"4.5", EmblemSizeRange, 1}, {"150", WordSpaceRange, 150}, {"-7", CircleSpaceRange, -7},
        {"+12", WordSpaceRange, 12}, {" 5", WordSpaceRange, 0},
    };
    for (auto c : spins) EXPECT_EQ(SpinValue(c.text, c.range), c.want) << '"' << c.text << '"';

    EXPECT_EQ(StrictInteger("-50"), -50);
    EXPECT_EQ(StrictInteger("500"), 500);
    for (const char* bad : {"", "-", "1.0", "x", "9999999999"}) {
        try {
            StrictInteger(bad);
            ADD_FAILURE() << "accepted '" << bad << "'";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), "'" + std::string(bad) + "' is not a valid integer value");
        }
    }
    EXPECT_EQ(DiameterFromText("abc"), 40);
    EXPECT_EQ(DiameterFromText(""), 40);
    EXPECT_EQ(DiameterFromText("150"), 150);
}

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
    EXPECT_TRUE(face == "方正小标宋简体" || face == "宋体" || face == "SimSun" || face == "Noto Serif CJK SC" ||
                face == "AR PL UMing CN")
        << face;
}
