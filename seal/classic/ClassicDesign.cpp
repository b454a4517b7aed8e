/*
 * Turns the classic settings into a millimetre design by running the classic pass with a trace and
 * measuring what it drew: the ring, the emblem, the rider lines and each title glyph. Positions
 * from the 3x work drawing are divided by three and measured from the preview's centre. They are
 * then scaled by 25.4 / dpi, snapped to each range's step and clamped. FitInsideTheBorder retries
 * LayoutSeal, easing whichever line or title it refuses, and reports each change against a copy of
 * the input.
 */
#include "seal/classic/ClassicDesign.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "platform/Graphics.h"
#include "seal/classic/CellMetrics.h"
#include "seal/render/FontResolve.h"
#include "seal/model/DesignLimits.h"
#include "seal/classic/RenderPass.h"
#include "seal/classic/SealCanvas.h"
#include "seal/render/SealFonts.h"
#include "seal/classic/TextPrimitives.h"

namespace {

constexpr double kDeg = std::numbers::pi / 180;

double Q(double mm, const TDesignRange& r) {
    // Divided by the steps a millimetre, so 312 steps read 15.6, not 15.600000000000001.
    const double stepped = std::round(mm / r.Step) / std::round(1 / r.Step);
    return std::clamp(stepped, r.Min, r.Max);
}

// The pass font at 3x, as the work bitmap draws with it: the final preview
// is the 3x drawing filtered down, so that is the drawing to match.
struct Font3x {
    TSealFont font;
    double em = 0;       // 3x pixels
    double ascent = 0;   // 3x pixels, cell top to baseline
    double scale = 1;    // horizontal scale of the character width
};

// SetSize clears any width, so Derive must come after it. The em and ascent are read first, and
// the scale last, because HorizontalScale is 1 until a width is set.
Font3x MakeFont(const TSealSettings& s, int dpiY, int points, int width) {
    Font3x f{TSealFont(dpiY)};
    f.font.SetName(s.FontName);
    f.font.SetBold(true);
    f.font.SetSize(3 * points);
    f.em = f.font.PixelHeight();
    f.ascent = CellMetrics(f.font.QtFont()).Ascent;
    f.font.Derive(3 * width, 0);
    f.scale = f.font.HorizontalScale();
    return f;
}

// Names a built-in ink whose resolved RGB matches; otherwise it gives "#RRGGBB", so RGBColor(0x12,
// 0x34, 0x56) gives "#123456".
std::string InkText(TColor c) {
    c = ColorToRGB(c);
    for (const auto& ink : SealInks)
        if (SameRGB(ink.Color, c)) return ink.Name;
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return hex;
}

// Brings an angle into (-180, 180]: 190 gives -170, and -180 gives 180.
double WrapDeg(double a) {
    while (a > 180) a -= 360;
    while (a <= -180) a += 360;
    return a;
}

}  // namespace

TSealDesign ClassicToDesign(const TSealSettings& s, const TSealGeometry& geometry) {
    TBitmap preview;
    TRenderTrace tr;
    RenderSeal(s, geometry, preview, &tr);
    const int dpiY = geometry.DpiY;

    const double mmPerPx = 25.4 / dpiY;
    const double W = tr.Width, H = tr.Height;
    TSealDesign d;
    d.Convention = "The designer window's seal, measured from its preview";
    d.Bold = true;
    d.Ink = InkText(s.SealColor);
    const std::string face = s.FontName;
    const std::string family = ResolveFace(face).Family;

    // The diameter as the window sets it (its preview rounds the ring to
    // whole pixels: 40 mm draws as 39.7); the ring's width as drawn.
    d.Shape.Kind = TSealShape::Round;
    d.Shape.WidthMm = d.Shape.HeightMm = Q(geometry.DiameterMm, Limits::ShapeSide);
    d.Border.WidthMm = Q(RingPenWidth * mmPerPx, Limits::BorderWidth);

    // An index in range whose raster is empty (traced side 0) gives no emblem.
    if (s.EmblemIndex >= 0 && s.EmblemIndex <= Limits::LastEmblem && tr.EmblemSide > 0) {
        d.Emblem.Kind = TEmblemKind::Builtin;
        d.Emblem.Index = s.EmblemIndex;
        d.Emblem.SizeMm = Q(tr.EmblemSide * mmPerPx, Limits::EmblemSize);
        // The emblem centre is measured below the preview centre: with H 151, top 30 and side 92,
        // 30 + 46 − 75.5 = 0.5 px, which is 0.13 mm and snaps to 0.15 at 96 dpi.
        d.Emblem.OffsetMm = Q((tr.EmblemTop + tr.EmblemSide / 2.0 - H / 2) * mmPerPx, Limits::Offset);
    } else {
        d.Emblem.Kind = TEmblemKind::None;
    }

    // Rider lines: the 3x line's cell top is three times the 1x one; its
    // visual middle sits at the face's middle below the baseline.
    auto addLine = [&](const std::string& text, const std::string& size, const std::string& width, int top) {
        if (text.empty()) return;
        Font3x f = MakeFont(s, dpiY, SpinValue(size, RiderSizeRange), SpinValue(width, RiderWidthRange));
        // A sample ideograph's vertical middle stands in for the whole line's.
        const TGlyphShape shape = GlyphShape(family, "国", true);
        TDesignLine line;
        line.Text = text;
        line.Face = face;
        line.HeightMm = Q(f.em / 3 * mmPerPx, Limits::TextHeight);
        line.WidthRatio = std::clamp(f.scale, Limits::WidthRatio.Min, Limits::WidthRatio.Max);
        // In 3x pixels the baseline lies at 3 × top + ascent, and the middle lies MiddleY ems
        // below it; dividing by 3 brings it back to preview pixels.
        const double middle = (3.0 * top + f.ascent + shape.MiddleY * f.em) / 3;
        line.OffsetMm = Q((middle - H / 2) * mmPerPx, Limits::Offset);
        d.Lines.push_back(line);
    };
    if (tr.RidersPlaced) {
        addLine(s.Rider1Text, s.Rider1Size, s.Rider1Width, tr.Rider1Top);
        addLine(s.Rider2Text, s.Rider2Size, s.Rider2Width, tr.Rider2Top);
    }

    // Title: each 3x glyph's box centre, from its cell corner and turn.
    d.Title.Text = s.SignTitle;
    d.Title.Face = face;
    d.Title.AutoArc = false;
    const std::vector<std::string>& chars = tr.TitleChars;
    const std::vector<TTitleGlyph>& glyphs = tr.Title3x.Glyphs;
    // Geometry is measured only when the trace has one glyph per title character.
    if (!chars.empty() && glyphs.size() == chars.size()) {
        const Font3x f = MakeFont(s, dpiY, SpinValue(s.TitleSize, TitleSizeRange), SpinValue(s.WordWidth, WordWidthRange));
        double radius = 0, tilt = 0, previous = 0;
        std::vector<double> angles;
        for (std::size_t i = 0; i < chars.size(); ++i) {
            const TGlyphShape shape = GlyphShape(family, chars[i], true);
            // The glyph's box centre relative to its cell corner in 3x pixels: half the scaled
            // advance across, and the baseline plus the middle down.
            const double cx = shape.Advance * f.em * f.scale / 2, cy = f.ascent + shape.MiddleY * f.em;
            const double r = glyphs[i].Rotation * kDeg;
            // The centre offset is turned by the glyph's rotation and added to the corner, then
            // brought to preview pixels and measured in millimetres from the centre, with y
            // growing downward.
            const double x = ((glyphs[i].Left + cx * std::cos(r) - cy * std::sin(r)) / 3 - W / 2) * mmPerPx;
            const double y = ((glyphs[i].Top + cx * std::sin(r) + cy * std::cos(r)) / 3 - H / 2) * mmPerPx;
            radius += std::hypot(x, y);
            // Clockwise from the top, kept rising along the run.
            double phi = std::atan2(x, -y) / kDeg;
            // Adding 360 while more than half a turn behind keeps a run that crosses the bottom
            // continuous: 170 then -175 becomes 170, 185.
            if (i > 0)
                while (phi < previous - 180) phi += 360;
            previous = phi;
            angles.push_back(phi);
            // Each glyph's turn relative to its angle around the centre, wrapped, so a rotation of
            // 350 at -5 counts as -5.
            tilt += WrapDeg(glyphs[i].Rotation - phi);
        }
        const double n = static_cast<double>(chars.size());
        radius /= n;
        d.Title.HeightMm = Q(f.em / 3 * mmPerPx, Limits::TextHeight);
        d.Title.WidthRatio = std::clamp(f.scale, Limits::WidthRatio.Min, Limits::WidthRatio.Max);
        const double inner = d.Shape.WidthMm / 2 - d.Border.WidthMm;
        // The gap from the ring's inner edge to the mean radius of the glyph centres, less half
        // the title height.
        d.Title.InsetMm = Q(inner - radius - d.Title.HeightMm / 2, Limits::Inset);
        d.Title.TiltDeg = std::clamp(tilt / n, Limits::Tilt.Min, Limits::Tilt.Max);
        d.Title.StartDeg = std::clamp(angles.front(), Limits::ArcAngle.Min, Limits::ArcAngle.Max);
        // The end is clamped to at least the start, so the arc never runs backward.
        d.Title.EndDeg = std::clamp(angles.back(), d.Title.StartDeg, Limits::ArcAngle.Max);
    }
    return d;
}

std::vector<TMessage> FitInsideTheBorder(TSealDesign& d) {
    const TSealDesign given = d;
    const TDesignFaces faces(d);
    // Each step moves or lowers one text a little; a few hundred are
    // enough for any text the classic window can make.
    for (int step = 0;; ++step) {
        try {
            // A refusal comes as an EDesignError naming a field. A line's offset or the title's
            // height is eased and the layout tried again.
            LayoutSeal(d, faces.Advance());
            break;
        } catch (const EDesignError& e) {
            // Step 400's failure is rethrown, so there are at most 401 layout attempts.
            if (step >= 400) throw;
            const std::string& field = e.Field();
            int index = -1;
            // Only "lines[N].offset" with N a valid index is handled here.
            if (std::sscanf(field.c_str(), "lines[%d].offset", &index) == 1 && index >= 0 &&
                index < static_cast<int>(d.Lines.size())) {
                TDesignLine& line = d.Lines[static_cast<std::size_t>(index)];
                // The line moves 0.25 mm toward the centre until it is within 0.25 mm of it, and
                // is then lowered to 90% instead: 0.6 goes to 0.35, then 0.1, then the height
                // shrinks.
                if (std::abs(line.OffsetMm) > 0.25)
                    line.OffsetMm = Q(line.OffsetMm - (line.OffsetMm > 0 ? 0.25 : -0.25), Limits::Offset);
                else
                    line.HeightMm = Q(line.HeightMm * 0.9, Limits::TextHeight);
                continue;
            }
            // Once the title reaches the minimum height, the error is rethrown.
            if (field == "title.height" && d.Title.HeightMm > Limits::TextHeight.Min) {
                d.Title.HeightMm = Q(d.Title.HeightMm * 0.9, Limits::TextHeight);
                continue;
            }
            throw;
        }
    }
    std::vector<TMessage> notices;
    auto mm = [](double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2f", v);
        return std::string(buf);
    };
    for (std::size_t i = 0; i < d.Lines.size(); ++i) {
        const std::string name = "lines[" + std::to_string(i) + "]";
        // Fitting never adds or removes lines, so given.Lines[i] exists. Any exact change gives a
        // notice with the old and new values to two decimals.
        if (d.Lines[i].OffsetMm != given.Lines[i].OffsetMm)
            notices.push_back({TMessageKind::CarriedMovedInside,
                               {mm(given.Lines[i].OffsetMm), mm(d.Lines[i].OffsetMm)}, name});
        if (d.Lines[i].HeightMm != given.Lines[i].HeightMm)
            notices.push_back({TMessageKind::CarriedLoweredInside,
                               {mm(given.Lines[i].HeightMm), mm(d.Lines[i].HeightMm)}, name});
    }
    if (d.Title.HeightMm != given.Title.HeightMm)
        notices.push_back({TMessageKind::CarriedTitleLoweredInside,
                           {mm(given.Title.HeightMm), mm(d.Title.HeightMm)}, "title"});
    return notices;
}
