#include "seal/render/SealLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "seal/model/DisplayChars.h"
#include "seal/render/EmblemFile.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;
// Lines keep this far from the innermost ring.
constexpr double kLineMarginMm = 0.5;
// Compression stops here: narrower than this a character is unreadable.
constexpr double kMinCompression = 0.05;

std::string Fmt(const char* f, double v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

// ---- boxes -----------------------------------------------------------------

struct Box {
    double x, y, w, h, rot;  // centre, size, clockwise degrees
};

Box BoxOf(const TPlacedGlyph& g) { return {g.X, g.Y, g.Width, g.Height, g.Rotation}; }

// Separating-axis test: true when some axis of either box shows a gap of at
// least `gap` between them.
bool Separated(const Box& a, const Box& b, double gap) {
    const double ca = std::cos(a.rot * kDeg), sa = std::sin(a.rot * kDeg);
    const double cb = std::cos(b.rot * kDeg), sb = std::sin(b.rot * kDeg);
    // Box axes in y-down coordinates, turned clockwise on the page.
    const std::array<std::array<double, 2>, 4> axes{{{ca, sa}, {-sa, ca}, {cb, sb}, {-sb, cb}}};
    const double dx = b.x - a.x, dy = b.y - a.y;
    for (const auto& ax : axes) {
        auto radius = [&](const Box& q, double c, double s) {
            return std::abs(q.w / 2 * (c * ax[0] + s * ax[1])) + std::abs(q.h / 2 * (-s * ax[0] + c * ax[1]));
        };
        const double dist = std::abs(dx * ax[0] + dy * ax[1]);
        if (dist - radius(a, ca, sa) - radius(b, cb, sb) >= gap - 1e-9) return true;
    }
    return false;
}

// ---- placing along an ellipse ------------------------------------------------

struct ArcPoint {
    double x, y, normal;  // normal: clockwise angle of the outward normal from up
};

// Parameter t of the point of polar angle phi (both clockwise from the top)
// on the ellipse x = A sin t, y = -B cos t, taken on phi's own turn.
double ParamOf(double phi, double A, double B) {
    double t = std::atan2(B * std::sin(phi), A * std::cos(phi));
    while (t - phi > kPi) t -= 2 * kPi;
    while (phi - t > kPi) t += 2 * kPi;
    return t;
}

// Points at the given fractions of the arc length from polar angle `from`
// to `to` (degrees). On a circle arc length is angle.
std::vector<ArcPoint> PlaceAlong(double A, double B, double fromDeg, double toDeg, const std::vector<double>& at) {
    std::vector<ArcPoint> out;
    const int n = static_cast<int>(at.size());
    if (n <= 0) return out;
    const double t0 = ParamOf(fromDeg * kDeg, A, B), t1 = ParamOf(toDeg * kDeg, A, B);
    auto point = [&](double t) {
        return ArcPoint{A * std::sin(t), -B * std::cos(t), std::atan2(std::sin(t) / A, std::cos(t) / B) / kDeg};
    };
    if (t0 == t1 || A == B) {
        for (double f : at) out.push_back(point(t0 + (t1 - t0) * f));
        return out;
    }
    // Cumulative arc length on a fine even grid of t, inverted linearly.
    constexpr int kSteps = 2048;
    std::vector<double> len(kSteps + 1, 0.0);
    const double dt = (t1 - t0) / kSteps;
    auto speed = [&](double t) { return std::hypot(A * std::cos(t), B * std::sin(t)); };
    for (int k = 1; k <= kSteps; ++k) {
        const double ta = t0 + (k - 1) * dt, tb = t0 + k * dt;
        // Simpson on each step: exact enough far below 0.001 mm.
        len[k] = len[k - 1] + std::abs(dt) / 6 * (speed(ta) + 4 * speed((ta + tb) / 2) + speed(tb));
    }
    const double total = len[kSteps];
    for (int i = 0; i < n; ++i) {
        const double target = total * at[static_cast<std::size_t>(i)];
        auto it = std::lower_bound(len.begin(), len.end(), target);
        int k = std::clamp(static_cast<int>(it - len.begin()), 1, kSteps);
        const double seg = len[k] - len[k - 1];
        const double f = seg > 0 ? (target - len[k - 1]) / seg : 0;
        out.push_back(point(t0 + (k - 1 + f) * dt));
    }
    return out;
}

struct RunText {
    std::vector<std::string> chars;
    std::vector<double> advances;  // ems
};

// Arc length of the ellipse between two polar angles (degrees).
double ArcLength(double A, double B, double fromDeg, double toDeg) {
    const double t0 = ParamOf(fromDeg * kDeg, A, B), t1 = ParamOf(toDeg * kDeg, A, B);
    if (A == B) return std::abs(t1 - t0) * A;
    constexpr int kSteps = 512;
    const double dt = (t1 - t0) / kSteps;
    auto speed = [&](double t) { return std::hypot(A * std::cos(t), B * std::sin(t)); };
    double len = 0;
    for (int k = 0; k < kSteps; ++k) {
        const double ta = t0 + k * dt;
        len += std::abs(dt) / 6 * (speed(ta) + 4 * speed(ta + dt / 2) + speed(ta + dt));
    }
    return len;
}

// Where each character's centre goes, as fractions of the arc: the first
// and last on its ends, equal gaps between neighbouring boxes. Characters
// of one width (ideographs) are so spread evenly; a Latin "I" takes less
// room than a "W". When even that does not fit, the centres are spread
// evenly and the run is compressed.
std::vector<double> SpreadFractions(const RunText& run, double emWidth, double A, double B, double fromDeg,
                                    double toDeg) {
    const std::size_t n = run.chars.size();
    if (n == 1) return {0.5};
    std::vector<double> at(n);
    const double length = ArcLength(A, B, fromDeg, toDeg);
    std::vector<double> reach(n, 0.0);  // sum of half-widths from the first centre
    for (std::size_t i = 1; i < n; ++i)
        reach[i] = reach[i - 1] + (run.advances[i - 1] + run.advances[i]) / 2 * emWidth;
    const double gap = (length - reach[n - 1]) / static_cast<double>(n - 1);
    for (std::size_t i = 0; i < n; ++i) {
        const double even = static_cast<double>(i) / static_cast<double>(n - 1);
        at[i] = length > 0 && gap >= MinGlyphGapMm ? (reach[i] + gap * static_cast<double>(i)) / length : even;
    }
    return at;
}

// ---- compression -------------------------------------------------------------

// Largest factor c in [kMinCompression, 1] for which the glyphs, their
// widths multiplied by c, keep MinGlyphGapMm between neighbours. Returns 0
// when even the smallest factor leaves an overlap.
double FitFactor(const std::vector<TPlacedGlyph>& glyphs) {
    auto fits = [&](double c) {
        for (std::size_t i = 1; i < glyphs.size(); ++i) {
            Box a = BoxOf(glyphs[i - 1]), b = BoxOf(glyphs[i]);
            a.w *= c;
            b.w *= c;
            if (!Separated(a, b, MinGlyphGapMm)) return false;
        }
        return true;
    };
    if (fits(1)) return 1;
    if (!fits(kMinCompression)) return 0;
    double lo = kMinCompression, hi = 1;
    for (int k = 0; k < 40; ++k) {
        const double mid = (lo + hi) / 2;
        (fits(mid) ? lo : hi) = mid;
    }
    return lo;
}

struct Inner {
    double a, b;    // half width and half height of the innermost ring's inner edge
    double corner;  // its corner radius (rectangles)
};

RunText Split(const std::string& text, const std::string& face, const TAdvanceFn& advance) {
    RunText r;
    r.chars = SplitDisplayChars(text);
    for (const std::string& c : r.chars) r.advances.push_back(std::max(0.0, advance(face, c)));
    return r;
}

// Compresses a run so that neighbours do not overlap; warns when it had to.
void FitRun(std::vector<TPlacedGlyph>& glyphs, const char* field, double heightMm, double ratio,
            const std::string& where, std::vector<std::string>& warnings) {
    if (glyphs.size() < 2) return;
    const double c = FitFactor(glyphs);
    if (c <= 0)
        throw EDesignError(std::string(field) + ".height",
                           std::to_string(glyphs.size()) + " characters " + Fmt("%.2f", heightMm) +
                               " mm high cannot be placed " + where + " without overlapping");
    if (c >= 1) return;
    for (TPlacedGlyph& g : glyphs) g.Width *= c;
    warnings.push_back(std::string(field) + ": " + std::to_string(glyphs.size()) + " characters do not fit " +
                       where + " at width ratio " + Fmt("%.2f", ratio) + "; compressed to " +
                       Fmt("%.2f", ratio * c));
}

void LayoutArcRun(TSealLayout& out, const Inner& in, TSealShape shape, const RunText& run, TGlyphRole role,
                  const std::string& face, double h, double ratio, double inset, double fromDeg, double toDeg,
                  double tilt, const char* field) {
    const int n = static_cast<int>(run.chars.size());
    if (n == 0) return;
    std::vector<TPlacedGlyph> glyphs;
    const bool top = role == TGlyphRole::Title;
    std::string where;
    if (shape == TSealShape::Rect) {
        // Straight along the top (title) or bottom (code) edge.
        const double y = (top ? -1 : 1) * (in.b - inset - h / 2);
        if (in.b - inset - h <= 0)
            throw EDesignError(std::string(field) + ".height", Fmt("%.2f", h) + " mm does not fit inside the frame");
        double width = 0;
        for (double a : run.advances) width += a * h * ratio;
        const double room = 2 * (in.a - inset);
        const double c = width > room ? room / width : 1;
        if (c < 1)
            out.Warnings.push_back(std::string(field) + ": " + Fmt("%.2f", width) + " mm of text in " +
                                   Fmt("%.2f", room) + " mm; compressed to width ratio " + Fmt("%.2f", ratio * c));
        double x = -width * c / 2;
        for (int i = 0; i < n; ++i) {
            const double w = run.advances[static_cast<std::size_t>(i)] * h * ratio * c;
            out.Glyphs.push_back({run.chars[static_cast<std::size_t>(i)], face, role, 0, x + w / 2, y, 0, w, h});
            x += w;
        }
        return;
    }
    const double A = in.a - inset - h / 2, B = in.b - inset - h / 2;
    if (A - h / 2 <= 0 || B - h / 2 <= 0)
        throw EDesignError(std::string(field) + ".height",
                           Fmt("%.2f", h) + " mm leaves no room inside the ring; allowed up to " +
                               Fmt("%.2f", std::max(0.0, std::min(in.a, in.b) - inset) / 2) + " mm");
    const std::vector<ArcPoint> pts = PlaceAlong(A, B, fromDeg, toDeg, SpreadFractions(run, h * ratio, A, B, fromDeg, toDeg));
    for (int i = 0; i < n; ++i) {
        const ArcPoint& p = pts[static_cast<std::size_t>(i)];
        TPlacedGlyph g{run.chars[static_cast<std::size_t>(i)], face, role, 0, p.x, p.y,
                       (top ? p.normal : p.normal - 180) + tilt, run.advances[static_cast<std::size_t>(i)] * h * ratio, h};
        // Keep rotations in (-180, 180].
        while (g.Rotation > 180) g.Rotation -= 360;
        while (g.Rotation <= -180) g.Rotation += 360;
        glyphs.push_back(g);
    }
    where = "over " + Fmt("%g", std::abs(toDeg - fromDeg)) + " degrees";
    FitRun(glyphs, field, h, ratio, where, out.Warnings);
    out.Glyphs.insert(out.Glyphs.end(), glyphs.begin(), glyphs.end());
}

// Half the width the border leaves at height y (from the centre), after
// the line margin; negative when y is outside.
double HalfRoomAt(const Inner& in, TSealShape shape, double y) {
    const double a = in.a - kLineMarginMm, b = in.b - kLineMarginMm;
    if (std::abs(y) >= b) return -1;
    if (shape != TSealShape::Rect) return a * std::sqrt(1 - (y / b) * (y / b));
    const double r = std::max(0.0, in.corner - kLineMarginMm);
    const double dy = std::abs(y) - (b - r);
    if (dy <= 0 || r <= 0) return a;
    return a - r + std::sqrt(std::max(0.0, r * r - dy * dy));
}

void LayoutLine(TSealLayout& out, const Inner& in, TSealShape shape, const TDesignLine& line, int index,
                const TAdvanceFn& advance) {
    const RunText run = Split(line.Text, line.Face, advance);
    if (run.chars.empty()) return;
    const std::string field = "lines[" + std::to_string(index) + "]";
    const double h = line.HeightMm;
    const double room = 2 * std::min(HalfRoomAt(in, shape, line.OffsetMm - h / 2),
                                     HalfRoomAt(in, shape, line.OffsetMm + h / 2));
    if (room <= 0)
        throw EDesignError(field + ".offset", Fmt("%g", line.OffsetMm) + " mm puts the line outside the border");
    double width = 0;
    for (double a : run.advances) width += a * h * line.WidthRatio;
    double c = 1;
    if (width > room) {
        c = room / width;
        out.Warnings.push_back(field + ": '" + line.Text + "' is " + Fmt("%.2f", width) + " mm wide, the border allows " +
                               Fmt("%.2f", room) + " mm; compressed to width ratio " +
                               Fmt("%.2f", line.WidthRatio * c));
    }
    double x = -width * c / 2;
    for (std::size_t i = 0; i < run.chars.size(); ++i) {
        const double w = run.advances[i] * h * line.WidthRatio * c;
        out.Glyphs.push_back({run.chars[i], line.Face, TGlyphRole::Line, index, x + w / 2, line.OffsetMm, 0, w, h});
        x += w;
    }
}

void LayoutName(TSealLayout& out, const Inner& in, const TDesignName& name) {
    const std::vector<std::string> chars = SplitDisplayChars(NameSealText(name));
    const int m = static_cast<int>(chars.size());
    if (m == 0) return;
    const int rows = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(m)) - 1e-9));
    const int cols = (m + rows - 1) / rows;
    const double gap = name.MarginMm;
    const double areaW = 2 * in.a - 2 * gap, areaH = 2 * in.b - 2 * gap;
    const double cellW = (areaW - (cols - 1) * gap) / cols;
    if (cellW <= 0 || areaH <= 0)
        throw EDesignError("name.margin", Fmt("%g", gap) + " mm leaves no room for " + std::to_string(m) + " characters");
    // Right column first, top to bottom; the last column may hold fewer,
    // taller characters.
    for (int k = 0; k < cols; ++k) {
        const int first = k * rows, count = std::min(rows, m - first);
        const double cellH = (areaH - (count - 1) * gap) / count;
        if (cellH <= 0)
            throw EDesignError("name.margin", Fmt("%g", gap) + " mm leaves no room for " + std::to_string(m) + " characters");
        const double x = areaW / 2 - cellW / 2 - k * (cellW + gap);
        for (int j = 0; j < count; ++j) {
            const double y = -areaH / 2 + cellH / 2 + j * (cellH + gap);
            out.Glyphs.push_back({chars[static_cast<std::size_t>(first + j)], name.Face, TGlyphRole::Name, 0, x, y, 0,
                                  cellW, cellH});
        }
    }
}

const char* RunName(const TPlacedGlyph& g) {
    switch (g.Role) {
    case TGlyphRole::Title: return "title";
    case TGlyphRole::Code: return "code";
    case TGlyphRole::Line: return "lines";
    case TGlyphRole::Name: return "name";
    }
    return "";
}

std::string RunLabel(const TPlacedGlyph& g) {
    return g.Role == TGlyphRole::Line ? "lines[" + std::to_string(g.Run) + "]" : RunName(g);
}

// Runs of different kinds that touch are reported once per pair.
void WarnCrossOverlaps(TSealLayout& out) {
    std::vector<std::pair<std::string, std::string>> seen;
    const auto& gs = out.Glyphs;
    for (std::size_t i = 0; i < gs.size(); ++i)
        for (std::size_t j = i + 1; j < gs.size(); ++j) {
            if (gs[i].Role == gs[j].Role && gs[i].Run == gs[j].Run) continue;
            if (Separated(BoxOf(gs[i]), BoxOf(gs[j]), 0)) continue;
            std::pair<std::string, std::string> key{RunLabel(gs[i]), RunLabel(gs[j])};
            if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
            seen.push_back(key);
            out.Warnings.push_back(key.first + " and " + key.second + " overlap");
        }
}

}  // namespace

double UnitAdvance(const std::string&, const std::string&) { return 1.0; }

double AutoTitleSpan(int count) {
    // 25 degrees a character up to 270 degrees, which leaves the lower
    // quarter for the code; longer titles are compressed, never wrapped.
    if (count <= 1) return 0;
    return std::min(25.0 * count, 270.0);
}

TSealLayout LayoutSeal(const TSealDesign& d, const TAdvanceFn& advance) {
    ValidateDesign(d);
    TSealLayout out;
    const TDesignShape& s = d.Shape;
    out.Shape = s.Kind;
    out.Width = s.WidthMm;
    out.Height = s.HeightMm;
    out.CornerRadius = s.Kind == TSealShape::Rect ? s.CornerMm : 0;
    out.Ink = DesignInkColor(d.Ink);

    const TDesignBorder& b = d.Border;
    double depth = 0;
    if (b.WidthMm > 0) {
        out.Rings.push_back({s.Kind, s.WidthMm - b.WidthMm, s.HeightMm - b.WidthMm,
                             std::max(0.0, out.CornerRadius - b.WidthMm / 2), b.WidthMm});
        depth = b.WidthMm;
    }
    if (b.InnerWidthMm > 0) {
        const double mid = b.WidthMm + b.InnerGapMm + b.InnerWidthMm / 2;
        out.Rings.push_back({s.Kind, s.WidthMm - 2 * mid, s.HeightMm - 2 * mid,
                             std::max(0.0, out.CornerRadius - mid), b.InnerWidthMm});
        depth = b.WidthMm + b.InnerGapMm + b.InnerWidthMm;
    }
    const Inner in{s.WidthMm / 2 - depth, s.HeightMm / 2 - depth, std::max(0.0, out.CornerRadius - depth)};

    if (d.Emblem.Kind != TEmblemKind::None && d.Emblem.SizeMm > 0)
        out.Emblem = {d.Emblem.Kind, d.Emblem.Index, d.Emblem.File, 0, d.Emblem.OffsetMm, d.Emblem.SizeMm, nullptr};
    if (std::string w = EmblemOutsideWarning(out); !w.empty()) out.Warnings.push_back(w);

    const TDesignTitle& t = d.Title;
    const RunText title = Split(t.Text, t.Face, advance);
    const int n = static_cast<int>(title.chars.size());
    const double span = t.AutoArc ? AutoTitleSpan(n) : t.EndDeg - t.StartDeg;
    const double start = t.AutoArc ? -span / 2 : t.StartDeg;
    LayoutArcRun(out, in, s.Kind, title, TGlyphRole::Title, t.Face, t.HeightMm, t.WidthRatio, t.InsetMm, start,
                 start + span, t.TiltDeg, "title");

    const TDesignCode& c = d.Code;
    const RunText code = Split(c.Text, c.Face, advance);
    LayoutArcRun(out, in, s.Kind, code, TGlyphRole::Code, c.Face, c.HeightMm, c.WidthRatio, c.InsetMm,
                 180 + c.SpanDeg / 2, 180 - c.SpanDeg / 2, 0, "code");

    for (std::size_t i = 0; i < d.Lines.size(); ++i)
        LayoutLine(out, in, s.Kind, d.Lines[i], static_cast<int>(i), advance);

    LayoutName(out, in, d.Name);
    WarnCrossOverlaps(out);
    return out;
}
