// The centre emblems: their rasters, their silhouettes after recolouring,
// and the white square of the empty emblem in a rendered seal.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <climits>
#include <cmath>
#include <algorithm>
#include <string>
#include <cstdint>
#include <vector>

#include "TestRows.h"
#include "platform/Graphics.h"
#include "seal/render/EmblemSource.h"
#include "seal/render/EmblemVectors.h"
#include "seal/classic/RenderPass.h"
#include "seal/classic/SealSettings.h"

namespace {

bool IsWhite(const TBitmap& b, int x, int y) {
    const std::uint8_t* p = b.ScanLine(y) + 3 * x;
    return p[0] == 255 && p[1] == 255 && p[2] == 255;
}

// Ink mask: true where the raster is not pure white.
std::vector<bool> Silhouette(const TBitmap& b) {
    std::vector<bool> s;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) s.push_back(!IsWhite(b, x, y));
    return s;
}

int Count(const std::vector<bool>& s) {
    int n = 0;
    for (bool v : s) n += v;
    return n;
}

int Differing(const std::vector<bool>& a, const std::vector<bool>& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

}  // namespace

namespace {

struct TOutsideCase {
    const char* name;
    int index;
};

class IndexOutsideTheSet : public ::testing::TestWithParam<TOutsideCase> {};

TEST_P(IndexOutsideTheSet, GivesNoPicture) {
    const int index = GetParam().index;
    const TBitmap raster = EmblemRaster(index);
    EXPECT_EQ(raster.Width(), 0);
    EXPECT_EQ(raster.Height(), 0);
    EXPECT_TRUE(EmblemImage(index).isNull());
    EXPECT_EQ(EmblemName(index), "");
}

INSTANTIATE_TEST_SUITE_P(Emblems, IndexOutsideTheSet,
                         ::testing::Values(TOutsideCase{"MinusOne", -1}, TOutsideCase{"OnePast", EmblemCount},
                                           TOutsideCase{"Thousand", 1000}, TOutsideCase{"IntMin", INT_MIN},
                                           TOutsideCase{"IntMax", INT_MAX}),
                         RowName());

}  // namespace

TEST(Emblems, LastEmblemIsAWhiteSquare) {
    const TBitmap raster = EmblemRaster(24);
    ASSERT_EQ(raster.Width(), EmblemSide);
    ASSERT_EQ(raster.Height(), EmblemSide);
    EXPECT_EQ(Count(Silhouette(raster)), 0);
}

namespace {

// Ink per picture as the set was designed (non-white pixels of 8,464); every
// picture must stay within a third of it, or the seal's weight changes.
const int DesignedInk[EmblemCount] = {2857, 3570, 4665, 4829, 2794, 4003, 3320, 3488, 2805,
                                      2141, 1777, 1234, 2739, 2469, 4751, 5906, 5734, 5827,
                                      5788, 3713, 3211, 2811, 3364, 2611, 0};

class EmblemPicture : public ::testing::TestWithParam<int> {};

TEST_P(EmblemPicture, CarriesItsWeightOfInk) {
    const int i = GetParam();
    const TBitmap raster = EmblemRaster(i);
    ASSERT_EQ(raster.Width(), EmblemSide);
    ASSERT_EQ(raster.Height(), EmblemSide);
    EXPECT_FALSE(EmblemName(i).empty());
    const int ink = Count(Silhouette(raster));
    EXPECT_LE(std::abs(ink - DesignedInk[i]), DesignedInk[i] / 3) << "ink " << ink;
    if (i < 24) {
        EXPECT_GT(ink, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Emblems, EmblemPicture, ::testing::Range(0, EmblemCount),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Emblem" + std::to_string(info.param);
                         });

}  // namespace

TEST(Emblems, EveryPictureHasItsOwnSilhouette) {
    std::vector<std::vector<bool>> shapes;
    for (int i = 0; i < EmblemCount; ++i) {
        const TBitmap raster = EmblemRaster(i);
        ASSERT_EQ(raster.Width(), EmblemSide) << i;
        shapes.push_back(Silhouette(raster));
    }
    for (int i = 0; i < EmblemCount; ++i)
        for (int j = i + 1; j < EmblemCount; ++j)
            EXPECT_NE(shapes[i], shapes[j]) << "pictures " << i << " and " << j << " have one silhouette";
    // 17 and 18 are one drawing in two tints: their outlines part in a few pixels only.
    const int apart = Differing(shapes[17], shapes[18]);
    EXPECT_GT(apart, 0);
    EXPECT_LT(apart, 200);
    RecordProperty("silhouette_17_18_apart", apart);
}

TEST(Emblems, WingedBadgeKeepsToRows27To64) {
    const TBitmap raster = EmblemRaster(11);
    int top = -1, bottom = -1;
    for (int y = 0; y < raster.Height(); ++y)
        for (int x = 0; x < raster.Width(); ++x)
            if (!IsWhite(raster, x, y)) {
                if (top < 0) top = y;
                bottom = y;
            }
    EXPECT_EQ(top, 27);
    EXPECT_EQ(bottom, 64);
}

TEST(Emblems, HollowStarKeepsItsWhiteInteriorWhenRecoloured) {
    TBitmap raster = EmblemRaster(10);
    RecolorEmblem(raster, RGBColor(0, 0, 255));
    // The star's centre region is white; its outline (left arm) is the ink.
    for (int y = 44; y <= 56; ++y)
        for (int x = 40; x <= 52; ++x) EXPECT_TRUE(IsWhite(raster, x, y)) << x << "," << y;
    const std::uint8_t* arm = raster.ScanLine(38) + 3 * 20;
    EXPECT_EQ(arm[0], 255);  // blue
    EXPECT_EQ(arm[1], 0);
    EXPECT_EQ(arm[2], 0);
}

TEST(Emblems, ChooserPictureIsRedOnTransparent) {
    const QImage star = EmblemImage(0).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(star.size(), QSize(EmblemSide, EmblemSide));
    EXPECT_EQ(star.pixel(46, 50), qRgba(255, 0, 0, 255));
    EXPECT_EQ(qAlpha(star.pixel(0, 91)), 0);
    // A hole inside a picture is white paint, not transparency.
    EXPECT_EQ(EmblemImage(10).convertToFormat(QImage::Format_ARGB32).pixel(46, 50), qRgba(255, 255, 255, 255));
}

// The empty emblem still paints its white square over whatever lies beneath,
// here the ring, which a large emblem square overlaps.
TEST(Emblems, EmptyEmblemHidesTheRingUnderItsSquare) {
    TSealSettings s;
    s.FontName = DefaultSealFace();
    s.SignTitle.clear();
    s.Rider2Text.clear();
    s.EmblemSize = "100";

    auto inkInSquare = [&](int index) {
        s.EmblemIndex = index;
        TBitmap preview;
        TRenderTrace trace;
        RenderSeal(s, SealGeometry(40), preview, &trace);
        EXPECT_TRUE(trace.Completed);
        EXPECT_GT(trace.EmblemSide, 0);
        int ink = 0;
        // One pixel in from the square's edge, clear of the filter's blending.
        for (int y = trace.EmblemTop + 1; y < trace.EmblemTop + trace.EmblemSide - 1; ++y)
            for (int x = trace.EmblemLeft + 1; x < trace.EmblemLeft + trace.EmblemSide - 1; ++x)
                ink += !IsWhite(preview, x, y);
        return ink;
    };
    EXPECT_GT(inkInSquare(-1), 0) << "the ring should reach into the square when no emblem is drawn";
    EXPECT_EQ(inkInSquare(24), 0);
}

namespace {

// The emblem square of the default seal with only the ring and that emblem:
// the 92-pixel raster goes through the 3x drawing and the 3 x 3 filter.
// Each pixel's ink is 0..9 ninths, read from the green channel of red ink.
struct SealEmblem {
    int side = 0;
    std::vector<int> ninths;
    int Ink() const {
        int n = 0;
        for (int v : ninths) n += v;
        return n;
    }
    // As the eye takes it: at least half inked.
    std::vector<bool> Mask() const {
        std::vector<bool> m;
        for (int v : ninths) m.push_back(v >= 5);
        return m;
    }
};

SealEmblem InTheSeal(int index) {
    TSealSettings s;
    s.FontName = DefaultSealFace();
    s.EmblemIndex = index;
    s.SignTitle.clear();
    s.Rider2Text.clear();
    TBitmap preview;
    TRenderTrace tr;
    RenderSeal(s, SealGeometry(40), preview, &tr);
    SealEmblem e;
    e.side = tr.EmblemSide;
    for (int y = 0; y < e.side; ++y)
        for (int x = 0; x < e.side; ++x) {
            const std::uint8_t green = preview.ScanLine(tr.EmblemTop + y)[3 * (tr.EmblemLeft + x) + 1];
            e.ninths.push_back((255 - green) * 9 / 255);
        }
    return e;
}

// Ink and white runs met going from `from` toward `to` (fractions of the
// side), each run once: "IWI" is ink, white, ink.
std::string Runs(const std::vector<bool>& s, int side, double fx, double fy, double tx, double ty) {
    std::string runs;
    for (int k = 0; k <= 400; ++k) {
        const double t = k / 400.0;
        const int x = std::clamp(static_cast<int>((fx + (tx - fx) * t) * side), 0, side - 1);
        const int y = std::clamp(static_cast<int>((fy + (ty - fy) * t) * side), 0, side - 1);
        const char c = s[static_cast<std::size_t>(y * side + x)] ? 'I' : 'W';
        if (runs.empty() || runs.back() != c) runs += c;
    }
    return runs;
}

}  // namespace

// Emblem 12 differs from 13 by its white inner outline (and its smaller
// 八一 inside it). In the default seal
// (a 59-pixel square) the outline has to show on every arm, and 12 stays the
// heavier of the two, as the designed ink counts have it.
TEST(Emblems, ArmyStarOutlineShowsAtSealSize) {
    const SealEmblem army = InTheSeal(12), bayi = InTheSeal(13);
    ASSERT_EQ(army.side, 59);
    EXPECT_GT(army.Ink(), bayi.Ink());
    const int apart = Differing(army.Mask(), bayi.Mask());
    RecordProperty("army_ink_ninths", army.Ink());
    RecordProperty("bayi_ink_ninths", bayi.Ink());
    RecordProperty("masks_apart", apart);
    // A thin outline let them part in 20 pixels or so.
    EXPECT_GT(apart, 80);
    // Out from the centre along each arm (and between arms): the inside,
    // the white outline, the star beyond it, then the paper.
    const double cx = 0.5, cy = 0.55;  // the star's centre in the picture
    for (int ray = 0; ray < 10; ++ray) {
        const double a = (90.0 + 36.0 * ray) * 3.14159265358979 / 180.0;
        const double reach = ray % 2 ? 0.3 : 0.56;
        // The white 八一 at the centre may come first.
        const std::string runs = Runs(army.Mask(), army.side, cx, cy, cx + reach * std::cos(a), cy - reach * std::sin(a));
        EXPECT_TRUE(runs.size() >= 4 && runs.compare(runs.size() - 4, 4, "IWIW") == 0) << "ray " << ray << ": " << runs;
    }
}

namespace {

// At the size a seal shows it (a 14 mm star at 300 DPI, about 165 pixels;
// and the classic window's 59-pixel square), the army star with its white
// outline and 八一 parts clearly from the plain star and from the star
// with the larger 八一.
class ArmyStarAtSealSize : public ::testing::TestWithParam<int> {};

TEST_P(ArmyStarAtSealSize, PartsFromThePlainStarAndTheBayiStar) {
    auto silhouette = [](int index, int side) {
        const auto picture = InkPictureFromSvg(QString::fromStdString(EmblemSvgPath(index)));
        QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        const double k = side / std::max(picture->Size.width(), picture->Size.height());
        p.scale(k, k);
        for (const TInkArea& a : picture->Areas) p.fillPath(a.Path, QColor(0, 0, 0, qRound(255 * a.Strength)));
        p.end();
        std::vector<bool> s;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) s.push_back(qAlpha(img.pixel(x, y)) > 127);
        return s;
    };
    const int side = GetParam();
    const auto army = silhouette(12, side), plain = silhouette(0, side), bayi = silhouette(13, side);
    const int area = Count(plain);
    const int fromPlain = Differing(army, plain), fromBayi = Differing(army, bayi);
    RecordProperty("army_from_plain_" + std::to_string(side), fromPlain);
    RecordProperty("army_from_bayi_" + std::to_string(side), fromBayi);
    // Without its 八一 it parted from the plain star in 58 of about 1,200 pixels.
    EXPECT_GT(fromPlain, area / 14) << fromPlain << " of " << area;
    EXPECT_GT(fromBayi, area / 14) << fromBayi << " of " << area;
}

INSTANTIATE_TEST_SUITE_P(Emblems, ArmyStarAtSealSize, ::testing::Values(59, 165),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Side" + std::to_string(info.param);
                         });

}  // namespace
