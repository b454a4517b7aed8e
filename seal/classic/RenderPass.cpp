/*
 * Draws a whole seal from its settings twice, once at preview size and once at three times that
 * size into a work bitmap, then averages each 3 x 3 block of the work bitmap into the preview.
 * RenderSeal reads each field once and measures only at 1x. The 3x drawing reuses those
 * measurements times 3, and every measurement goes into a trace. LayoutTitle places the title
 * characters on the upper arc for either scale. RecolorEmblem inks the emblem raster, and
 * Downsample3x3 is the last step, overwriting the 1x drawing.
 */
#include "seal/classic/RenderPass.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "platform/Errors.h"
#include "seal/render/EmblemSource.h"
#include "seal/classic/SealCanvas.h"
#include "seal/classic/TextPrimitives.h"
#include "seal/model/DisplayChars.h"

namespace {

// Typed values are used as typed; keep their products inside int.
int Saturate(std::int64_t v) {
    // Clamps a 64-bit result into int, so an overflowing product saturates at the int limit
    // instead of wrapping.
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}
// Product and sum taken in 64 bits, then saturated; for example, Times(3, 1000000000) gives
// 2147483647.
int Times(int k, int v) { return Saturate(static_cast<std::int64_t>(k) * v); }
int Plus(int a, int b) { return Saturate(static_cast<std::int64_t>(a) + b); }

// The emblem square's side is this character's measured width in the emblem font.
const std::string kStar = "★";

}  // namespace

TTitleLayout LayoutTitle(const TSealGeometry& geometry, int scale, int count, int wordWidth, int wordSpace,
                         int circleSpace) {
    constexpr double pi = std::numbers::pi;
    const int k = scale;
    // The 3x title sits 5 pixels right of the 1x one, tripled.
    const double e = k == 3 ? 5.0 * geometry.PixelScale : 0.0;

    TTitleLayout t;
    t.Scale = k;
    // Circle of k x RadiusMm millimetres at DpiY, less half the scaled ring pen; at k=1, RadiusMm
    // 20, 96 DPI, PixelScale 1: CmToPx(2.0) = RoundHalfUp(75.59) = 76, minus HalfOf(5) = 2, gives
    // 74.
    t.Radius = static_cast<float>(
        CmToPx(static_cast<float>(static_cast<double>(static_cast<std::int64_t>(k) * geometry.RadiusMm) / 10.0),
               geometry.DpiY) -
        static_cast<double>(HalfOf(Times(k, geometry.Px(RingPenWidth)))));
    const double R = t.Radius;
    t.CharWidth = Times(k, geometry.Px(wordWidth));
    const double w = t.CharWidth;
    // Degrees one character width spans on the circle, plus wordSpace degrees, which is not
    // scaled; with w=6 and R=74: 540 / (pi x 74) x 2 = 4.65, plus 12 gives 16.65.
    t.Step = static_cast<float>(((w / 2.0) * 180.0) / (pi * R) * 2.0 + wordSpace);
    t.Total = static_cast<float>(static_cast<double>(count) * t.Step);
    // The span is centred on 90 degrees: for 12 characters, Total = 199.75 and Start = 189.87, and
    // each next character is one Step further clockwise.
    t.Start = static_cast<float>(static_cast<double>(t.Total) / 2.0 + 90.0);
    // Fraction that moves every point toward the centre by the scaled circle space; with R=74, k=1
    // and circleSpace 5 it is 69/74.
    const double pull = (R - static_cast<double>(k) * geometry.Px(circleSpace)) / R;

    t.Glyphs.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        TTitleGlyph g;
        // Character i's angle, less a sixth of a step; with the numbers above, i=0 gives 189.87 -
        // 2.77 = 187.10.
        g.Angle = static_cast<float>((static_cast<double>(t.Start) - i * static_cast<double>(t.Step)) -
                                     static_cast<double>(t.Step) / 6.0);
        const double a = g.Angle;
        // The origin is the top-left of the circle's bounding square, and y is negated because
        // pixel rows grow downward.
        float x = static_cast<float>(R + std::cos(a * pi / 180.0) * R);
        float y = static_cast<float>(R - std::sin(a * pi / 180.0) * R);
        // Pulled toward the centre (R, R); e shifts the 3x layout right and is 0 at 1x.
        g.X = static_cast<float>(R - pull * (R - x) + e);
        g.Y = static_cast<float>(R - pull * (R - y));
        g.Left = RoundHalfUp(g.X);
        g.Top = RoundHalfUp(g.Y);
        // Adding 450 keeps the value positive before % for angles up to 450; at a = 187.1 this
        // gives 263 + 5 = 268, and at a = 90 it gives 0 + 5.
        g.Rotation = (RoundHalfUp(450.0 - a) % 360) + 5;
        t.Glyphs.push_back(g);
    }
    return t;
}

void RecolorEmblem(TBitmap& bitmap, TColor color) {
    // Converted first so every row is 3 bytes per pixel, B, G, R, matching the loop's stride.
    bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    color = ColorToRGB(color);
    const std::uint8_t r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    const int w = bitmap.Width();
    for (int y = 0; y < bitmap.Height(); ++y) {
        std::uint8_t* p = bitmap.ScanLine(y);
        for (int x = 0; x < w; ++x, p += 3) {
            if (p[0] == 255 && p[1] == 255 && p[2] == 255) continue;
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
    }
}

// Preview row r averages work rows 3r..3r+2, and column i uses bytes 9i..9i+8 of each; six 255s
// and three 0s give 1530 / 9 = 170.
void Downsample3x3(int W, int H, const TBitmap& work, TBitmap& preview) {
    for (int row = 0; row < H; ++row) {
        const std::uint8_t* r0 = work.ScanLine(3 * row);
        const std::uint8_t* r1 = work.ScanLine(3 * row + 1);
        const std::uint8_t* r2 = work.ScanLine(3 * row + 2);
        std::uint8_t* out = preview.ScanLine(row);
        for (int i = 0; i < W; ++i) {
            const int o = 9 * i;  // byte offset of column 3i
            for (int c = 0; c < 3; ++c) {
                // Nine bytes add up to at most 2295, so the unsigned sum cannot overflow.
                unsigned sum = 0u + r0[o + c] + r0[o + 3 + c] + r0[o + 6 + c] + r1[o + c] + r1[o + 3 + c] +
                               r1[o + 6 + c] + r2[o + c] + r2[o + 3 + c] + r2[o + 6 + c];
                out[3 * i + c] = static_cast<std::uint8_t>(sum / 9);
            }
        }
    }
}

void RenderSeal(const TSealSettings& s, const TSealGeometry& geometry, TBitmap& preview, TRenderTrace* trace) {
    TRenderTrace local;
    TRenderTrace& tr = trace ? *trace : local;
    // Reset first, so a pass that stops early leaves only the fields it reached filled in.
    tr = TRenderTrace{};

    // Work objects of this pass; released on every path by their owners.
    TSealFont font(geometry.DpiY);
    TBitmap work;
    TBitmap emblem;

    const TColor ink = s.SealColor;
    font.SetColor(ink);
    font.SetName(s.FontName);
    font.SetBold(true);

    // Read once here; these copies feed both title layouts and stay in the trace.
    TSpacingCopies& copies = tr.Spacing;
    copies.WordSpace = SpinValue(s.WordSpace, WordSpaceRange);
    copies.CircleSpace = SpinValue(s.CircleSpace, CircleSpaceRange);
    copies.WordWidth = SpinValue(s.WordWidth, WordWidthRange);

    // The picture's 92 pixels are a pixel quantity too: a pass with more
    // pixels draws it from a raster made as much finer.
    if (s.EmblemIndex >= 0 && s.EmblemIndex < EmblemCount)
        emblem = EmblemRaster(s.EmblemIndex, std::min(geometry.Px(EmblemSide), MaxSealSidePx));
    RecolorEmblem(emblem, ink);

    // Emptied before the size checks, so both early exits leave an empty preview.
    preview.Assign(nullptr);
    preview.SetPixelFormat(TPixelFormat::pf24bit);
    preview.SetTransparent(false);

    const int W = geometry.SidePx, H = geometry.SidePx;
    tr.Width = W;
    tr.Height = H;
    // A transient diameter below 1 mm: nothing to draw, nothing to report.
    if (W < 1 || H < 1) return;
    // Checked before the 3W x 3H work bitmap is sized.
    if (W > MaxSealSidePx || H > MaxSealSidePx)
        throw EOutOfResources("The seal is too large to draw: " + std::to_string(W) + " x " + std::to_string(H) +
                              " pixels, the largest is " + std::to_string(MaxSealSidePx) + " x " +
                              std::to_string(MaxSealSidePx));

    // Sized in place: assigning a fresh bitmap would copy its pixels.
    work.SetSize(3 * W, 3 * H);
    preview.SetSize(W, H);
    {
        // Both canvases paint the bitmaps' rows until this block ends; the downsample below runs
        // only after their painters are ended.
        TSealCanvas workCanvas(work);
        workCanvas.SetTransparentTextBackground();
        TSealCanvas previewCanvas(preview);
        previewCanvas.SetTransparentTextBackground();

        // Ring.
        const int inset = geometry.Px(3), pen = geometry.Px(RingPenWidth);
        TRect ring1{0, 0, W, H};
        InflateRect(ring1, -inset, -inset);
        previewCanvas.SetPen(ink, pen);
        previewCanvas.Ellipse(ring1);
        // Three times the inset and pen on the 3W x 3H rectangle, so both rings describe the same
        // circle.
        TRect ring3 = workCanvas.ClipRect();
        InflateRect(ring3, -3 * inset, -3 * inset);
        workCanvas.SetPen(ink, 3 * pen);
        workCanvas.Ellipse(ring3);
        tr.Ring1x = ring1;
        tr.Ring3x = ring3;

        // Emblem: a square as wide as the star, measured at 1x only.
        const int emblemSize = SpinValue(s.EmblemSize, EmblemSizeRange);
        font.SetSize(emblemSize);
        const int d = MeasureTextWidth(previewCanvas, kStar, font);
        // The square is centred by halving the leftover; for example, W=151 and d=59 give L = 46.
        const int L = HalfOf(W - d), T = HalfOf(H - d);
        previewCanvas.StretchDraw({L, T, L + d, T + d}, emblem);
        // The 3x square is not measured again: its place is the 1x place times 3.
        font.SetSize(Times(3, emblemSize));
        workCanvas.StretchDraw({3 * L, 3 * T, 3 * L + 3 * d, 3 * T + 3 * d}, emblem);
        tr.EmblemSide = d;
        tr.EmblemLeft = L;
        tr.EmblemTop = T;

        // Rider lines: both shifts are read before anything is drawn.
        const int B = HalfOf(H) + HalfOf(d) - geometry.Px(10);
        const int rider1Size = SpinValue(s.Rider1Size, RiderSizeRange);
        const int rider2Size = SpinValue(s.Rider2Size, RiderSizeRange);
        const int rider1Width = geometry.Px(SpinValue(s.Rider1Width, RiderWidthRange));
        const int rider2Width = geometry.Px(SpinValue(s.Rider2Width, RiderWidthRange));
        font.SetSize(rider1Size);
        // B is half the side plus half the emblem, less 10 scaled pixels; with H=151 and d=59: 75
        // + 29 - 10 = 94.
        int y1 = 0, y2 = 0, h1 = 0;
        // Rider 2 sits under rider 1's measured height plus its own shift, or at its own shifted
        // baseline when rider 1 is empty. A non-integer shift makes StrictInteger throw here,
        // after the ring and emblem, so the preview keeps that partial 1x drawing.
        if (!s.Rider1Text.empty()) {
            y1 = Plus(geometry.Px(StrictInteger(s.Rider1Shift)), B);
            h1 = MeasureTextHeight(previewCanvas, s.Rider1Text, font);
            y2 = Plus(Plus(y1, h1), geometry.Px(StrictInteger(s.Rider2Shift)));
        } else {
            y2 = Plus(geometry.Px(StrictInteger(s.Rider2Shift)), B);
        }
        const int w1 = MeasureNarrowedWidth(previewCanvas, s.Rider1Text, font, rider1Width);
        // Each rider is centred from its 1x narrowed width; the 3x lines reuse x, y and width
        // times 3.
        const int x1 = CenterInPreview(w1, W);
        DrawNarrowedText(previewCanvas, x1, y1, rider1Width, s.Rider1Text, font);
        font.SetSize(rider2Size);
        const int w2 = MeasureNarrowedWidth(previewCanvas, s.Rider2Text, font, rider2Width);
        const int x2 = CenterInPreview(w2, W);
        DrawNarrowedText(previewCanvas, x2, y2, rider2Width, s.Rider2Text, font);
        font.SetSize(Times(3, rider1Size));
        DrawNarrowedText(workCanvas, Times(3, x1), Times(3, y1), Times(3, rider1Width), s.Rider1Text, font);
        font.SetSize(Times(3, rider2Size));
        DrawNarrowedText(workCanvas, Times(3, x2), Times(3, y2), Times(3, rider2Width), s.Rider2Text, font);
        tr.RidersPlaced = true;
        tr.Baseline = B;
        tr.Rider1Top = y1;
        tr.Rider1Height = h1;
        tr.Rider1Width = w1;
        tr.Rider1Left = x1;
        tr.Rider2Top = y2;
        tr.Rider2Width = w2;
        tr.Rider2Left = x2;

        // Title along the upper arc, laid out afresh on each scale.
        tr.TitleChars = SplitDisplayChars(s.SignTitle);
        const int n = static_cast<int>(tr.TitleChars.size());
        const int titleSize = SpinValue(s.TitleSize, TitleSizeRange);
        // Laid out per scale rather than scaled, since the radius is rounded separately at each
        // scale and only the 3x layout carries the offset e.
        for (int k : {1, 3}) {
            TSealCanvas& surface = k == 1 ? previewCanvas : workCanvas;
            font.SetSize(Times(k, titleSize));
            TTitleLayout layout =
                LayoutTitle(geometry, k, n, copies.WordWidth, copies.WordSpace, copies.CircleSpace);
            for (int i = 0; i < n; ++i) {
                const TTitleGlyph& g = layout.Glyphs[static_cast<std::size_t>(i)];
                DrawRotatedText(surface, g.Rotation, g.Left, g.Top, tr.TitleChars[static_cast<std::size_t>(i)],
                                font, layout.CharWidth);
            }
            (k == 1 ? tr.Title1x : tr.Title3x) = std::move(layout);
        }
    }

    // The 1x drawing gave the measurements; the filtered 3x drawing replaces it.
    preview.SetPixelFormat(TPixelFormat::pf24bit);
    // Marked transparent only on success; the downsample then overwrites every preview pixel.
    preview.SetTransparent(true);
    Downsample3x3(W, H, work, preview);
    tr.Completed = true;
}
