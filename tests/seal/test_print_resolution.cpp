// The classic seal at more pixels: a print resolution or a 2x screen draws
// the 96-DPI seal sharper, not a different seal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "SealTestUtil.h"
#include "seal/classic/RenderPass.h"

namespace {

// Ink coverage 0..1 of each pixel of a red seal, from its green channel.
std::vector<double> Coverage(const TBitmap& b) {
    std::vector<double> c;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) c.push_back((255 - b.ScanLine(y)[3 * x + 1]) / 255.0);
    return c;
}

// Area-weighted box reduction of an n x n coverage map to m x m.
std::vector<double> Reduce(const std::vector<double>& src, int n, int m) {
    // Per axis: the share of source cell j in target cell i.
    std::vector<std::vector<std::pair<int, double>>> w(static_cast<std::size_t>(m));
    const double step = static_cast<double>(n) / m;
    for (int i = 0; i < m; ++i)
        for (int j = static_cast<int>(i * step); j < n && j < (i + 1) * step; ++j) {
            const double share = std::min<double>(j + 1, (i + 1) * step) - std::max<double>(j, i * step);
            if (share > 0) w[static_cast<std::size_t>(i)].push_back({j, share / step});
        }
    std::vector<double> out(static_cast<std::size_t>(m) * m, 0.0);
    for (int y = 0; y < m; ++y)
        for (int x = 0; x < m; ++x) {
            double sum = 0;
            for (auto [sy, wy] : w[static_cast<std::size_t>(y)])
                for (auto [sx, wx] : w[static_cast<std::size_t>(x)])
                    sum += wy * wx * src[static_cast<std::size_t>(sy) * n + sx];
            out[static_cast<std::size_t>(y) * m + x] = sum;
        }
    return out;
}

// Share of the pixels inked (at least half covered) in either map that are
// inked in only one of them.
double MaskMismatch(const std::vector<double>& a, const std::vector<double>& b) {
    int either = 0, one = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const bool ia = a[i] >= 0.5, ib = b[i] >= 0.5;
        either += ia || ib;
        one += ia != ib;
    }
    return either ? static_cast<double>(one) / either : 0.0;
}

// Each pixel the mean of its 3 x 3 neighbourhood (m x m map).
std::vector<double> Blur(const std::vector<double>& c, int m) {
    std::vector<double> out(c.size(), 0.0);
    for (int y = 0; y < m; ++y)
        for (int x = 0; x < m; ++x) {
            double sum = 0;
            int n = 0;
            for (int yy = std::max(0, y - 1); yy <= std::min(m - 1, y + 1); ++yy)
                for (int xx = std::max(0, x - 1); xx <= std::min(m - 1, x + 1); ++xx, ++n)
                    sum += c[static_cast<std::size_t>(yy) * m + xx];
            out[static_cast<std::size_t>(y) * m + x] = sum / n;
        }
    return out;
}

double TotalInk(const std::vector<double>& c) {
    double s = 0;
    for (double v : c) s += v;
    return s;
}

struct Sharper {
    const char* name;
    TSealGeometry geometry;
};

class SameSealSharper : public ::testing::TestWithParam<Sharper> {};

}  // namespace

TEST_P(SameSealSharper, ReducedToTheScreenItIsTheScreenSeal) {
    TSealSettings s;
    s.FontName = DefaultSealFace();
    s.Rider1Text = "2026年12月";
    TBitmap screen, more;
    RenderSeal(s, SealGeometry(40), screen);
    RenderSeal(s, GetParam().geometry, more);
    ASSERT_EQ(screen.Width(), 151);
    const std::vector<double> want = Coverage(screen);
    const std::vector<double> got = Reduce(Coverage(more), more.Width(), 151);
    // At 96 DPI a stroke is two pixels wide and every position is a whole
    // pixel, so edges flip when the sharper seal puts a glyph a fraction of
    // a pixel elsewhere; a 3 x 3 blur before the threshold compares shapes.
    // With the screen's quantities at 600 DPI the mismatch is 0.76.
    const double mismatch = MaskMismatch(Blur(want, 151), Blur(got, 151));
    RecordProperty("mask_mismatch_permille", static_cast<int>(mismatch * 1000));
    EXPECT_LT(mismatch, 0.2);
    EXPECT_NEAR(TotalInk(got) / TotalInk(want), 1.0, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Seal, SameSealSharper,
                         ::testing::Values(Sharper{"Print300", OutputGeometry(40, 300)},
                                           Sharper{"Print600", OutputGeometry(40, 600)},
                                           Sharper{"Screen2x", DeviceGeometry(40, 96, 2.0)}),
                         [](const auto& info) { return std::string(info.param.name); });

// The measure above tells the seals apart: at 600 DPI with the screen's
// pixel quantities the ring is a sixth as thick and the lines move.
TEST(SealPrint, UnscaledQuantitiesDrawAnotherSeal) {
    TSealSettings s;
    s.FontName = DefaultSealFace();
    s.Rider1Text = "2026年12月";
    TBitmap screen, unscaled;
    RenderSeal(s, SealGeometry(40), screen);
    RenderSeal(s, SealGeometry(40, 600), unscaled);
    const std::vector<double> want = Coverage(screen);
    const std::vector<double> got = Reduce(Coverage(unscaled), unscaled.Width(), 151);
    EXPECT_GT(MaskMismatch(Blur(want, 151), Blur(got, 151)), 0.5);
    EXPECT_LT(TotalInk(got) / TotalInk(want), 0.5);
}

TEST(SealPrint, TraceShowsTheScaledQuantities) {
    TSealSettings s;
    s.FontName = DefaultSealFace();
    s.Rider1Text = "2026年12月";
    TRenderTrace screen, print;
    TBitmap b;
    RenderSeal(s, SealGeometry(40), b, &screen);
    RenderSeal(s, OutputGeometry(40, 600), b, &print);
    EXPECT_EQ(print.Ring1x, (TRect{19, 19, 945 - 19, 945 - 19}));
    EXPECT_EQ(print.Title1x.CharWidth, 38);  // 6 x 6.25
    // Places agree to within the 96-DPI seal's own rounding, a pixel: its
    // title circle is 76 - 2 pixels (75.6 - 2.5 unrounded), the print's 472 - 15.
    EXPECT_NEAR(print.Title1x.Radius / 6.25, screen.Title1x.Radius, 1.0);
    EXPECT_NEAR(print.Rider1Top / 6.25, screen.Rider1Top, 1.0);
    EXPECT_NEAR(print.Rider2Top / 6.25, screen.Rider2Top, 1.0);
    EXPECT_NEAR(print.Rider1Height / 6.25, screen.Rider1Height, 0.5);
    // The spacing copies are the settings as read, not scaled.
    EXPECT_EQ(print.Spacing.WordWidth, 6);
    EXPECT_EQ(print.Spacing.CircleSpace, 5);
}
