// Title layout on the upper arc: worked values at 1x and 3x.
#include <gtest/gtest.h>

#include "SealTestUtil.h"
#include "seal/classic/RenderPass.h"

namespace {
struct GlyphWant {
    int i;
    float a;
    int X, Y, r;
};
void ExpectGlyphs(const TTitleLayout& t, std::initializer_list<GlyphWant> want) {
    for (const auto& w : want) {
        ASSERT_LT(static_cast<std::size_t>(w.i), t.Glyphs.size());
        const TTitleGlyph& g = t.Glyphs[static_cast<std::size_t>(w.i)];
        EXPECT_NEAR(g.Angle, w.a, 5e-4) << "scale " << t.Scale << " char " << w.i;
        EXPECT_EQ(g.Left, w.X) << "scale " << t.Scale << " char " << w.i;
        EXPECT_EQ(g.Top, w.Y) << "scale " << t.Scale << " char " << w.i;
        EXPECT_EQ(g.Rotation, w.r) << "scale " << t.Scale << " char " << w.i;
    }
}
}  // namespace

TEST_F(SealPass, TitleAtDefaults) {
    TTitleLayout t1 = LayoutTitle(geometry, 1, 12, 6, 12, 5);
    EXPECT_EQ(t1.Radius, 74.0f);
    EXPECT_EQ(t1.CharWidth, 6);
    EXPECT_NEAR(t1.Step, 16.645603f, 1e-5);
    EXPECT_NEAR(t1.Total, 199.74724f, 1e-4);
    EXPECT_NEAR(t1.Start, 189.87363f, 1e-4);
    ExpectGlyphs(t1, {{0, 187.0994f, 6, 83, 268}, {6, 87.2257f, 77, 5, 8}, {11, 3.9977f, 143, 69, 91}});

    TTitleLayout t3 = LayoutTitle(geometry, 3, 12, 6, 12, 5);
    EXPECT_EQ(t3.Radius, 220.0f);
    EXPECT_EQ(t3.CharWidth, 18);
    EXPECT_NEAR(t3.Step, 16.687836f, 1e-5);
    EXPECT_NEAR(t3.Total, 200.25403f, 1e-4);
    EXPECT_NEAR(t3.Start, 190.12701f, 1e-4);
    ExpectGlyphs(t3, {{0, 187.3457f, 22, 246, 268}, {6, 87.2187f, 235, 15, 8}, {11, 3.7795f, 430, 206, 91}});
}

TEST_F(SealPass, TitleSpecialCases) {
    // One character.
    ExpectGlyphs(LayoutTitle(geometry, 1, 1, 6, 12, 5), {{0, 95.5485f, 67, 5, 359}});
    ExpectGlyphs(LayoutTitle(geometry, 3, 1, 6, 12, 5), {{0, 95.5626f, 205, 16, 359}});

    // No width and no space: every character at the top, one over the other.
    TTitleLayout z = LayoutTitle(geometry, 1, 12, 0, 0, 5);
    EXPECT_EQ(z.Step, 0.0f);
    for (const auto& g : z.Glyphs) {
        EXPECT_EQ(g.Angle, 90.0f);
        EXPECT_EQ(g.Left, 74);
        EXPECT_EQ(g.Top, 5);
        EXPECT_EQ(g.Rotation, 5);
    }

    // Word space 100: more than three turns; the remainder keeps the sign.
    TTitleLayout wide = LayoutTitle(geometry, 1, 12, 6, 100, 5);
    EXPECT_NEAR(wide.Total, 1255.7473f, 1e-3);
    EXPECT_NEAR(wide.Glyphs.front().Angle, 700.4327f, 1e-3);
    EXPECT_EQ(wide.Glyphs.front().Rotation, -245);
    EXPECT_NEAR(wide.Glyphs.back().Angle, -450.6689f, 1e-3);
    EXPECT_EQ(wide.Glyphs.back().Rotation, 186);

    EXPECT_TRUE(LayoutTitle(geometry, 1, 0, 6, 12, 5).Glyphs.empty());
}

TEST_F(SealPass, TitleRadiusFollowsRadiusMmNotPreview) {
    // 41 mm keeps RadiusMm 20, so the title keeps R = 74 while the preview grows.
    const TSealGeometry mm41 = SealGeometry(41);
    EXPECT_EQ(mm41.SidePx, 155);
    EXPECT_EQ(LayoutTitle(mm41, 1, 12, 6, 12, 5).Radius, 74.0f);
    // At 120 pixels per inch: CmToPx(2.0) = 94, R = 92; CmToPx(6.0) = 283, R = 276.
    const TSealGeometry dpi120 = SealGeometry(40, 120);
    EXPECT_EQ(LayoutTitle(dpi120, 1, 12, 6, 12, 5).Radius, 92.0f);
    EXPECT_EQ(LayoutTitle(dpi120, 3, 12, 6, 12, 5).Radius, 276.0f);
}
