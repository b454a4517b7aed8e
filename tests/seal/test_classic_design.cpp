// The classic settings as a design: its rendering against the classic
// preview, by how well their ink masks agree.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <vector>

#include "SealTestUtil.h"
#include "seal/classic/ClassicDesign.h"
#include "seal/classic/RenderPass.h"
#include "seal/model/SealPresets.h"
#include "seal/render/SealRaster.h"

namespace {

using Mask = std::vector<std::vector<bool>>;

// Ink where more than half the way from white to the ink.
Mask ClassicMask(const TBitmap& b) {
    // One row per bitmap row, indexed m[y][x], the same layout DesignMask builds so the two masks
    // line up pixel for pixel.
    Mask m(b.Height(), std::vector<bool>(b.Width()));
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            // Reads three bytes per pixel from the scanline; the channel order does not matter
            // because only the smallest of the three is used.
            const std::uint8_t* p = b.ScanLine(y) + 3 * x;
            // Ink is 255 minus the darkest channel: the green (0,128,0) gives 255 and is ink,
            // while a grey of 200 gives 55 and is not.
            m[y][x] = 255 - std::min({p[0], p[1], p[2]}) > 127;
        }
    return m;
}

Mask DesignMask(const TSealDesign& d, int W, int H) {
    const TDesignFaces faces(d);
    // The layout needs the faces' advance, so the faces are built first.
    const TSealLayout layout = LayoutSeal(d, faces.Advance());
    QImage img(W, H, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        // The painter's origin moves to the image centre, and one painter unit becomes one
        // millimetre at 96 pixels per inch (about 3.78 px), so a 40 mm design spans about 151 px.
        p.translate(W / 2.0, H / 2.0);
        p.scale(96 / 25.4, 96 / 25.4);
        // The seal is painted in black onto a transparent image, so alpha alone records coverage
        // whatever ink the design names; the enclosing block ends the painter before any pixel is
        // read.
        PaintSeal(p, layout, faces, Qt::black);
    }
    Mask m(H, std::vector<bool>(W));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) m[y][x] = qAlpha(img.pixel(x, y)) > 127;
    return m;
}

bool Near(const Mask& m, int x, int y, int r) {
    // Scans the square of radius r around (x,y), clamped to the mask edges: r = 1 is 3×3, and at
    // corner (0,0) only 2×2 pixels.
    for (int j = std::max(0, y - r); j <= std::min<int>(m.size() - 1, y + r); ++j)
        for (int i = std::max(0, x - r); i <= std::min<int>(m[0].size() - 1, x + r); ++i)
            if (m[j][i]) return true;
    return false;
}

struct Agreement {
    double iou;   // shared ink over ink of either
    double near;  // ink of each within a pixel of ink of the other, the worse way round
};

// Both masks are walked over a's dimensions, so b must be at least as large; here both come from
// the same preview size.
Agreement Compare(const Mask& a, const Mask& b) {
    int both = 0, either = 0, aInk = 0, bInk = 0, aNear = 0, bNear = 0;
    for (std::size_t y = 0; y < a.size(); ++y)
        for (std::size_t x = 0; x < a[0].size(); ++x) {
            // Bools add as 0 or 1, so these lines count shared pixels and pixels of either mask.
            both += a[y][x] && b[y][x];
            either += a[y][x] || b[y][x];
            if (a[y][x]) {
                ++aInk;
                // Allowing a one-pixel neighbourhood absorbs edge rounding between the two
                // renderers.
                aNear += Near(b, x, y, 1);
            }
            if (b[y][x]) {
                ++bInk;
                bNear += Near(a, x, y, 1);
            }
        }
    // Taking the smaller ratio means stray ink in either mask lowers near: a with 990 of 1000 near
    // b and b with 780 of 800 near a gives min(0.99, 0.975) = 0.975.
    return {double(both) / either, std::min(double(aNear) / aInk, double(bNear) / bInk)};
}

struct ClassicRow {
    const char* name;
    int diameter;
    TSealSettings settings;
};

// Starts from default settings and applies one change; a captureless lambda converts to this
// function pointer.
TSealSettings With(void (*change)(TSealSettings&)) {
    TSealSettings s;
    change(s);
    return s;
}

}  // namespace

class ClassicToDesignRows : public SealPass, public ::testing::WithParamInterface<ClassicRow> {};

TEST_P(ClassicToDesignRows, RendersWhereTheClassicPreviewDraws) {
    const ClassicRow& row = GetParam();
    TSealSettings s = row.settings;
    // The face is set after the row's settings, so the preview and the conversion both use the
    // same face.
    s.FontName = DefaultSealFace();  // as the window chooses it
    const TSealGeometry g = SealGeometry(row.diameter);
    TBitmap preview;
    RenderSeal(s, g, preview);
    // The same settings and geometry that drew the preview are converted, and the preview's size
    // fixes the size of the design mask.
    const TSealDesign d = ClassicToDesign(s, g);
    const Agreement a = Compare(ClassicMask(preview), DesignMask(d, preview.Width(), preview.Height()));
    // The scores go into the test report even when both expectations pass.
    RecordProperty("iou", std::to_string(a.iou));
    RecordProperty("near", std::to_string(a.near));
    // A one-pixel shift along thin strokes lowers IoU sharply but barely moves near, hence the
    // strict bound on near and the loose one on IoU.
    EXPECT_GT(a.near, 0.97) << "iou " << a.iou;
    EXPECT_GT(a.iou, 0.6) << "near " << a.near;
}

// Three rows: defaults at 40 mm, a 50 mm seal with changed ink, rider, title and emblem, and a 36
// mm seal with changed width and spacing; the last argument names each case after its row.
INSTANTIATE_TEST_SUITE_P(
    Settings, ClassicToDesignRows,
    ::testing::Values(ClassicRow{"Defaults", 40, With([](TSealSettings&) {})},
                      ClassicRow{"TwoLinesGreenLarge", 50, With([](TSealSettings& s) {
                                     s.SealColor = RGBColor(0, 128, 0);
                                     s.Rider1Text = "合同";
                                     s.Rider1Size = "12";
                                     s.SignTitle = "星河科技有限公司";
                                     s.EmblemIndex = 10;
                                     s.TitleSize = "26";
                                 })},
                      ClassicRow{"NarrowWideSpacing", 36, With([](TSealSettings& s) {
                                     s.WordWidth = "4";
                                     s.WordSpace = "20";
                                     s.SignTitle = "圆满成功";
                                     s.Rider2Text = "章";
                                     s.EmblemIndex = -1;
                                 })}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SealPass, ClassicPresetIsTheWindowsDefaultSeal) {
    TSealDesign want = ClassicToDesign(Defaults(), geometry);
    TSealDesign preset = LoadPreset("classic");
    // The preset names no face, so that it draws wherever it is opened.
    want.Title.Face.clear();
    for (auto& l : want.Lines) l.Face.clear();
    // Convention is copied across so the comparison ignores it.
    preset.Convention = want.Convention;
    EXPECT_EQ(preset, want);
}

TEST_F(SealPass, ClassicShiftThatIsNotANumberFailsAsThePassDoes) {
    TSealSettings s = Defaults();
    s.Rider2Shift = "ten";
    try {
        ClassicToDesign(s, geometry);
        // Reached only if the conversion accepts the bad shift; the catch then requires the exact
        // message.
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'ten' is not a valid integer value");
    }
}
