#include "seal/render/SealLayout.h"

#include <algorithm>
#include <atomic>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <optional>

#include "seal/model/DesignFields.h"
#include "seal/model/DisplayChars.h"
#include "seal/render/EmblemFile.h"
#include "seal/render/ShapeGeometry.h"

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

// Compressed below the floor (or below a design's own narrower ratio)
// characters stop reading as characters.
bool BelowFloor(double ratio, double designRatio) {
    return ratio < std::min(designRatio, TitleRatioFloor) - 1e-9;
}

// Compresses a run so that neighbours do not overlap; warns when it had to.
void FitRun(std::vector<TPlacedGlyph>& glyphs, const char* field, double heightMm, double ratio,
            const std::string& where, TSealLayout& out) {
    if (glyphs.size() < 2) return;
    const double c = FitFactor(glyphs);
    if (c <= 0)
        throw EDesignError(std::string(field) + ".height", TMessageKind::RunCannotPlace,
                           {std::to_string(glyphs.size()), Fmt("%.2f", heightMm), where});
    if (c >= 1) return;
    for (TPlacedGlyph& g : glyphs) g.Width *= c;
    out.Warnings.push_back({TMessageKind::RunCompressedArc,
                            {std::to_string(glyphs.size()), where, Fmt("%.2f", ratio), Fmt("%.2f", ratio * c)},
                            field});
    if (BelowFloor(ratio * c, ratio)) out.Collides = true;
}

void LayoutArcRun(TSealLayout& out, const Inner& in, TSealShape shape, const RunText& run, TGlyphRole role,
                  const std::string& face, double h, double ratio, double inset, double fromDeg, double toDeg,
                  double tilt, const char* field) {
    const int n = static_cast<int>(run.chars.size());
    if (n == 0) return;
    std::vector<TPlacedGlyph> glyphs;
    const bool top = role == TGlyphRole::Title;
    std::string where;
    if (!ShapeGeometry(shape).ArcText) {
        // Straight along the top (title) or bottom (code) edge.
        const double y = (top ? -1 : 1) * (in.b - inset - h / 2);
        if (in.b - inset - h <= 0)
            throw EDesignError(std::string(field) + ".height", TMessageKind::TextTallerThanFrame, {Fmt("%.2f", h)});
        double width = 0;
        for (double a : run.advances) width += a * h * ratio;
        const double room = 2 * (in.a - inset);
        const double c = width > room ? room / width : 1;
        if (c < 1) {
            out.Warnings.push_back({TMessageKind::RunCompressedStraight,
                                    {Fmt("%.2f", width), Fmt("%.2f", room), Fmt("%.2f", ratio * c)}, field});
            if (BelowFloor(ratio * c, ratio)) out.Collides = true;
        }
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
        throw EDesignError(std::string(field) + ".height", TMessageKind::TextNoRoomInRing,
                           {Fmt("%.2f", h), Fmt("%.2f", std::max(0.0, std::min(in.a, in.b) - inset) / 2)});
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
    where = Fmt("%g", std::abs(toDeg - fromDeg));
    FitRun(glyphs, field, h, ratio, where, out);
    out.Glyphs.insert(out.Glyphs.end(), glyphs.begin(), glyphs.end());
}

// Half the width the border leaves at height y (from the centre), after
// the line margin; negative when y is outside.
double HalfRoomAt(const Inner& in, TSealShape shape, double y) {
    const double a = in.a - kLineMarginMm, b = in.b - kLineMarginMm;
    if (std::abs(y) >= b) return -1;
    return ShapeGeometry(shape).HalfWidthAt(a, b, std::max(0.0, in.corner - kLineMarginMm), y);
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
        throw EDesignError(field + ".offset", TMessageKind::LineOutsideBorder, {Fmt("%g", line.OffsetMm)});
    double width = 0;
    for (double a : run.advances) width += a * h * line.WidthRatio;
    double c = 1;
    if (width > room) {
        c = room / width;
        out.Warnings.push_back({TMessageKind::LineCompressed,
                                {line.Text, Fmt("%.2f", width), Fmt("%.2f", room), Fmt("%.2f", line.WidthRatio * c)},
                                field});
    }
    double x = -width * c / 2;
    for (std::size_t i = 0; i < run.chars.size(); ++i) {
        const double w = run.advances[i] * h * line.WidthRatio * c;
        out.Glyphs.push_back({run.chars[i], line.Face, TGlyphRole::Line, index, x + w / 2, line.OffsetMm, 0, w, h});
        x += w;
    }
}

bool IsLetterRun(const RunText& run);

// A name in letters ("Zhang Wei") reads along lines, not down a grid of
// single letters: one line, or its words on two, whichever is taller;
// refused when even that leaves letters too small to read.
void LayoutLetterName(TSealLayout& out, const Inner& in, const TDesignName& name, const TAdvanceFn& advance) {
    constexpr double kMinLetterMm = 2.0;
    const double gap = name.MarginMm;
    const double areaW = 2 * in.a - 2 * gap, areaH = 2 * in.b - 2 * gap;
    auto ems = [&](const std::string& text) {
        double w = 0;
        for (const std::string& c : SplitDisplayChars(text)) w += std::max(0.0, advance(name.Face, c));
        return w;
    };
    const std::string text = name.AutoSuffix ? name.Text : name.Text + name.Suffix;
    std::vector<std::string> best{text};
    double bestH = std::min(areaH, areaW / std::max(1e-9, ems(text)));
    // Two lines: split at the space that best balances them.
    for (std::size_t at = text.find(' '); at != std::string::npos; at = text.find(' ', at + 1)) {
        const std::string a = text.substr(0, at), b = text.substr(at + 1);
        if (a.empty() || b.empty()) continue;
        const double h = std::min((areaH - gap) / 2, areaW / std::max({1e-9, ems(a), ems(b)}));
        if (h > bestH + 1e-9) {
            bestH = h;
            best = {a, b};
        }
    }
    if (bestH < kMinLetterMm) {
        throw EDesignError("name.text", TMessageKind::NameTooLong, {text, Fmt("%.2f", bestH), Fmt("%.1f", kMinLetterMm)});
    }
    const double h = bestH;
    const double top = -(static_cast<double>(best.size()) * h + static_cast<double>(best.size() - 1) * gap) / 2;
    for (std::size_t k = 0; k < best.size(); ++k) {
        const double y = top + h / 2 + static_cast<double>(k) * (h + gap);
        double x = -ems(best[k]) * h / 2;
        for (const std::string& c : SplitDisplayChars(best[k])) {
            const double w = std::max(0.0, advance(name.Face, c)) * h;
            out.Glyphs.push_back({c, name.Face, TGlyphRole::Name, static_cast<int>(k), x + w / 2, y, 0, w, h});
            x += w;
        }
    }
}

void LayoutName(TSealLayout& out, const Inner& in, const TDesignName& name, const TAdvanceFn& advance) {
    {
        RunText letters;
        letters.chars = SplitDisplayChars(name.Text);
        if (IsLetterRun(letters)) return LayoutLetterName(out, in, name, advance);
    }
    const std::vector<std::string> chars = SplitDisplayChars(NameSealText(name));
    const int m = static_cast<int>(chars.size());
    if (m == 0) return;
    const int rows = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(m)) - 1e-9));
    const int cols = (m + rows - 1) / rows;
    const double gap = name.MarginMm;
    const double areaW = 2 * in.a - 2 * gap, areaH = 2 * in.b - 2 * gap;
    const double cellW = (areaW - (cols - 1) * gap) / cols;
    if (cellW <= 0 || areaH <= 0)
        throw EDesignError("name.margin", TMessageKind::NameMarginNoRoom, {Fmt("%g", gap), std::to_string(m)});
    // A separating dot (艾力·买买提) takes a short cell and is drawn round,
    // not stretched across a full one.
    auto isDot = [](const std::string& c) {
        return c == "\u00B7" || c == "\u2022" || c == "\u2027" || c == "\u30FB" || c == "\uFF65";
    };
    constexpr double kDotShare = 0.4;
    // Right column first, top to bottom; the last column may hold fewer,
    // taller characters.
    for (int k = 0; k < cols; ++k) {
        const int first = k * rows, count = std::min(rows, m - first);
        double shares = 0;
        for (int j = 0; j < count; ++j) shares += isDot(chars[static_cast<std::size_t>(first + j)]) ? kDotShare : 1;
        const double unitH = (areaH - (count - 1) * gap) / shares;
        if (unitH <= 0)
            throw EDesignError("name.margin", TMessageKind::NameMarginNoRoom, {Fmt("%g", gap), std::to_string(m)});
        const double x = areaW / 2 - cellW / 2 - k * (cellW + gap);
        double y = -areaH / 2;
        for (int j = 0; j < count; ++j) {
            const std::string& c = chars[static_cast<std::size_t>(first + j)];
            const bool dot = isDot(c);
            const double cellH = unitH * (dot ? kDotShare : 1);
            // The dot keeps its own proportions; its em may reach past the
            // short cell, its ink (a small round in the em's middle) does not.
            const double em = dot ? std::min(2.5 * cellH, cellW / std::max(0.1, advance(name.Face, c))) : cellH;
            const double w = dot ? em * std::max(0.1, advance(name.Face, c)) : cellW, h = em;
            out.Glyphs.push_back({c, name.Face, TGlyphRole::Name, 0, x, y + cellH / 2, 0, w, h});
            y += cellH + gap;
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

// Items of different kinds (title, code, each line, the emblem) are
// reported once per pair: "overlap" where their boxes meet, "come within
// 1 mm" where one the layout placed (an automatic title) only comes near.
// Boxes are wider than ink: items placed by hand that only come near are
// left alone, and a picture's box, wider still, is weighed only against
// an automatic title, as the classic seal's tall title beside its star.
void WarnCrossOverlaps(TSealLayout& out, bool titlePlaced) {
    struct Item {
        std::string label;
        Box box;
    };
    std::vector<Item> items;
    for (const TPlacedGlyph& g : out.Glyphs) items.push_back({RunLabel(g), BoxOf(g)});
    if (titlePlaced && out.Emblem.Kind != TEmblemKind::None)
        items.push_back({"emblem", {out.Emblem.X, out.Emblem.Y, out.Emblem.Size, out.Emblem.Size, 0}});
    std::vector<std::pair<std::string, std::string>> seen;
    for (std::size_t i = 0; i < items.size(); ++i)
        for (std::size_t j = i + 1; j < items.size(); ++j) {
            if (items[i].label == items[j].label) continue;
            const bool placed = titlePlaced && (items[i].label == "title" || items[j].label == "title");
            if (Separated(items[i].box, items[j].box, placed ? ItemGapMm : 0)) continue;
            std::pair<std::string, std::string> key{items[i].label, items[j].label};
            if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
            seen.push_back(key);
            const bool touch = !Separated(items[i].box, items[j].box, 0);
            if (touch) out.Warnings.push_back({TMessageKind::ItemsOverlap, {key.first, key.second}});
            else out.Warnings.push_back({TMessageKind::ItemsTooClose, {key.first, key.second, Fmt("%g", ItemGapMm)}});
            out.Collides = true;
        }
}

// ---- the automatic title -------------------------------------------------------

// True when no character is an ideograph or other wide script: a title of
// letters, laid out smaller and along a wider arc.
bool IsLetterRun(const RunText& run) {
    for (const std::string& c : run.chars) {
        const auto* u = reinterpret_cast<const unsigned char*>(c.data());
        std::uint32_t cp = u[0];
        if (cp >= 0xF0 && c.size() >= 4) cp = ((cp & 0x07u) << 18) | ((u[1] & 0x3Fu) << 12) | ((u[2] & 0x3Fu) << 6) | (u[3] & 0x3Fu);
        else if (cp >= 0xE0 && c.size() >= 3) cp = ((cp & 0x0Fu) << 12) | ((u[1] & 0x3Fu) << 6) | (u[2] & 0x3Fu);
        if (cp >= 0x2E80) return false;
    }
    return !run.chars.empty();
}

struct TitlePlan {
    std::vector<TPlacedGlyph> glyphs;
    double from = 0, to = 0;  // polar angles of the first and last centre
    double fit = 0;           // FitFactor of the placed glyphs
};

struct TitleRing {
    const Inner& in;
    const RunText& run;
    const TDesignTitle& t;
    const std::vector<Box>& obstacles;

    double A(double h) const { return in.a - t.InsetMm - h / 2; }
    double B(double h) const { return in.b - t.InsetMm - h / 2; }
    bool Holds(double h) const { return A(h) - h / 2 > 0 && B(h) - h / 2 > 0; }

    Box BoxAt(double deg, double w, double h) const {
        const ArcPoint p = PlaceAlong(A(h), B(h), deg, deg, {0.0})[0];
        return {p.x, p.y, w, h, p.normal + t.TiltDeg};
    }

    // Largest half span (degrees, 0.5 steps, at most capHalf) over which
    // the end characters keep ItemGapMm from every obstacle. Obstacles
    // already that near the top are left to the overlap check.
    double ClearHalfSpan(double h, double r, double capHalf) const {
        const double wFirst = run.advances.front() * h * r, wLast = run.advances.back() * h * r;
        const double gap = ItemGapMm + 0.02;
        const Box top = BoxAt(0, std::max(wFirst, wLast), h);
        std::vector<const Box*> live;
        for (const Box& o : obstacles)
            if (Separated(top, o, gap)) live.push_back(&o);
        for (double deg = 0.5; deg <= capHalf + 1e-9; deg += 0.5) {
            const Box left = BoxAt(-deg, wFirst, h), right = BoxAt(deg, wLast, h);
            for (const Box* o : live)
                if (!Separated(left, *o, gap) || !Separated(right, *o, gap)) return deg - 0.5;
        }
        return capHalf;
    }

    // The span a run of letters takes at its natural spacing.
    double LetterSpan(double h, double r) const {
        const std::size_t n = run.chars.size();
        if (n < 2) return 0;
        double length = 0;
        for (double a : run.advances) length += a * h * r;
        length += static_cast<double>(n - 1) * 0.25 * h;
        length -= (run.advances.front() + run.advances.back()) / 2 * h * r;
        double lo = 0, hi = 340;
        for (int k = 0; k < 30; ++k) {
            const double mid = (lo + hi) / 2;
            (ArcLength(A(h), B(h), -mid / 2, mid / 2) < length ? lo : hi) = mid;
        }
        return hi;
    }

    TitlePlan Place(double h, double r, double from, double to) const {
        TitlePlan plan;
        plan.from = from;
        plan.to = to;
        if (!Holds(h)) return plan;
        const std::size_t n = run.chars.size();
        const std::vector<ArcPoint> pts =
            PlaceAlong(A(h), B(h), from, to, SpreadFractions(run, h * r, A(h), B(h), from, to));
        for (std::size_t i = 0; i < n; ++i) {
            TPlacedGlyph g{run.chars[i], t.Face, TGlyphRole::Title, 0, pts[i].x, pts[i].y,
                           pts[i].normal + t.TiltDeg, run.advances[i] * h * r, h};
            while (g.Rotation > 180) g.Rotation -= 360;
            while (g.Rotation <= -180) g.Rotation += 360;
            plan.glyphs.push_back(g);
        }
        plan.fit = n < 2 ? 1 : FitFactor(plan.glyphs);
        return plan;
    }

    // The widest automatic arc: an oval's title keeps to its upper part,
    // as its flat sides read badly; a run of letters, small as it is, may
    // go further round.
    double MaxSpan() const {
        const bool letters = IsLetterRun(run);
        if (in.a == in.b) return letters ? 300 : AutoTitleSpan(1000);
        return letters ? 250 : 200;
    }

    // The arc the title wishes for, cut short where it would come near
    // another item.
    TitlePlan Clear(double h, double r, bool letters) const {
        const int n = static_cast<int>(run.chars.size());
        const double wish = std::min(MaxSpan(), letters ? LetterSpan(h, r) : AutoTitleSpan(n));
        const double span = std::min(wish, 2 * ClearHalfSpan(h, r, MaxSpan() / 2));
        return Place(h, r, -span / 2, span / 2);
    }
};

// The automatic arc: as wide as wished and clear of the other items; a
// title too long for it is first narrowed down to the floor, then lowered
// down to half its height, and only then runs past the other items.
TitlePlan LayoutAutoTitle(const TitleRing& ring, TSealLayout& out) {
    const TDesignTitle& t = ring.t;
    const int n = static_cast<int>(ring.run.chars.size());
    const bool letters = IsLetterRun(ring.run);
    double h0 = letters ? t.HeightMm * LatinTitleHeightShare : t.HeightMm;
    const double r0 = t.WidthRatio, floor = std::min(r0, TitleRatioFloor), hMin = h0 / 2;
    const std::string count = std::to_string(n);
    auto degrees = [](const TitlePlan& p) { return Fmt("%g", std::round(std::abs(p.to - p.from) * 10) / 10); };

    // An item under the top of the arc (a large emblem in a low oval):
    // the title is first made low enough to pass over it.
    const double widest = *std::max_element(ring.run.advances.begin(), ring.run.advances.end());
    auto topClear = [&](double h) {
        const Box top = ring.BoxAt(0, widest * h * r0, h);
        for (const Box& o : ring.obstacles)
            if (!Separated(top, o, ItemGapMm + 0.02)) return false;
        return true;
    };
    if (!topClear(h0) && ring.Holds(hMin) && topClear(hMin)) {
        double lo = hMin, hi = h0;
        for (int k = 0; k < 24; ++k) {
            const double mid = (lo + hi) / 2;
            (topClear(mid) ? lo : hi) = mid;
        }
        out.Warnings.push_back({TMessageKind::TitleLoweredOverItems, {Fmt("%.2f", h0), Fmt("%.2f", lo)}, "title"});
        h0 = lo;
    }

    TitlePlan plan = ring.Clear(h0, r0, letters);
    if (plan.fit >= 1) return plan;
    if (ring.Clear(h0, floor, letters).fit >= 1) {
        double lo = floor, hi = r0;
        for (int k = 0; k < 24; ++k) {
            const double mid = (lo + hi) / 2;
            (ring.Clear(h0, mid, letters).fit >= 1 ? lo : hi) = mid;
        }
        plan = ring.Clear(h0, lo, letters);
        out.Warnings.push_back(
            {TMessageKind::RunCompressedArc, {count, degrees(plan), Fmt("%.2f", r0), Fmt("%.2f", lo)}, "title"});
        return plan;
    }
    if (ring.Holds(hMin) && ring.Clear(hMin, floor, letters).fit >= 1) {
        double lo = hMin, hi = h0;
        for (int k = 0; k < 24; ++k) {
            const double mid = (lo + hi) / 2;
            (ring.Holds(mid) && ring.Clear(mid, floor, letters).fit >= 1 ? lo : hi) = mid;
        }
        plan = ring.Clear(lo, floor, letters);
        out.Warnings.push_back({TMessageKind::TitleArcLowered,
                                {count, degrees(plan), Fmt("%.2f", floor), Fmt("%.2f", h0), Fmt("%.2f", lo)},
                                "title"});
        return plan;
    }
    // Even small and narrow they need more arc than is clear: the arc grows
    // past the other items, as far as the ring allows.
    const double h = ring.Holds(hMin) ? hMin : h0;
    double span = 2 * ring.ClearHalfSpan(h, floor, ring.MaxSpan() / 2);
    while (span < 330 && ring.Place(h, floor, -span / 2, span / 2).fit < 1) span += 2;
    plan = ring.Place(h, floor, -span / 2, span / 2);
    out.Warnings.push_back(
        {TMessageKind::TitleArcOverrun, {count, degrees(plan), Fmt("%.2f", floor), Fmt("%.2f", h)}, "title"});
    out.Collides = true;
    return plan;
}

// Lines that come within ItemGapMm of the code move up, as far as the
// item above them allows, or else are lowered to fit under it; each with
// a warning.
void KeepLinesOffTheCode(std::vector<TDesignLine>& lines, const TSealLayout& codeRun, const TPlacedEmblem& emblem,
                         const Inner& in, TSealShape shape, const TAdvanceFn& advance,
                         std::vector<TMessage>& warnings) {
    if (codeRun.Glyphs.empty()) return;
    auto clearOfCode = [&](const TDesignLine& line) {
        TSealLayout scratch;
        try {
            LayoutLine(scratch, in, shape, line, 0, advance);
        } catch (const EDesignError&) {
            return false;
        }
        for (const TPlacedGlyph& g : scratch.Glyphs)
            for (const TPlacedGlyph& c : codeRun.Glyphs)
                if (!Separated(BoxOf(g), BoxOf(c), ItemGapMm + 0.01)) return false;
        return true;
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        TDesignLine& line = lines[i];
        if (SplitDisplayChars(line.Text).empty() || clearOfCode(line)) continue;
        // The lowest bottom edge above this line: the emblem's or another line's.
        double above = -(in.b - kLineMarginMm) - ItemGapMm;
        if (emblem.Kind != TEmblemKind::None && emblem.Y + emblem.Size / 2 < line.OffsetMm)
            above = std::max(above, emblem.Y + emblem.Size / 2);
        for (std::size_t j = 0; j < lines.size(); ++j)
            if (j != i && !SplitDisplayChars(lines[j].Text).empty() && lines[j].OffsetMm < line.OffsetMm)
                above = std::max(above, lines[j].OffsetMm + lines[j].HeightMm / 2);
        const double top = above + ItemGapMm;
        const std::string field = "lines[" + std::to_string(i) + "]";
        bool done = false;
        for (double shift = 0.1; !done && line.OffsetMm - shift - line.HeightMm / 2 >= top - 1e-9; shift += 0.1) {
            TDesignLine moved = line;
            moved.OffsetMm = std::round((line.OffsetMm - shift) * 100) / 100;
            if (!clearOfCode(moved)) continue;
            warnings.push_back({TMessageKind::LineMovedUp, {Fmt("%.2f", line.OffsetMm - moved.OffsetMm)}, field});
            line = moved;
            done = true;
        }
        for (double k = 0.95; !done && k >= 0.5; k -= 0.05) {
            TDesignLine lowered = line;
            lowered.HeightMm = std::round(line.HeightMm * k * 100) / 100;
            lowered.OffsetMm = top + lowered.HeightMm / 2;
            if (!clearOfCode(lowered)) continue;
            warnings.push_back(
                {TMessageKind::LineLoweredMovedUp, {Fmt("%.2f", line.HeightMm), Fmt("%.2f", lowered.HeightMm)}, field});
            line = lowered;
            done = true;
        }
    }
}

// A rectangle's automatic title: straight along the top edge, no taller
// than leaves ItemGapMm above the emblem and lines, narrowed down to the
// floor, then lowered, to fit the width.
void LayoutRectTitle(TSealLayout& out, const Inner& in, const RunText& run, const TDesignTitle& t,
                     const TSealLayout& rest) {
    const std::size_t n = run.chars.size();
    if (n == 0) return;
    const double top = -(in.b - t.InsetMm);
    const bool letters = IsLetterRun(run);
    const double h0 = letters ? t.HeightMm * LatinTitleHeightShare : t.HeightMm;
    double h = h0;
    double below = in.b;  // the highest top edge under the title's top
    for (const TPlacedGlyph& g : rest.Glyphs)
        if (g.Y - g.Height / 2 > top) below = std::min(below, g.Y - g.Height / 2);
    if (out.Emblem.Kind != TEmblemKind::None && out.Emblem.Y - out.Emblem.Size / 2 > top)
        below = std::min(below, out.Emblem.Y - out.Emblem.Size / 2);
    h = std::min(h, below - ItemGapMm - top);
    const double r0 = t.WidthRatio, floor = std::min(r0, TitleRatioFloor), hMin = h0 / 2;
    double ems = 0;
    for (double a : run.advances) ems += a;
    const double room = 2 * (in.a - t.InsetMm);
    double r = r0;
    if (ems * h * r > room) r = std::max(floor, room / (ems * h));
    if (ems * h * r > room) h = room / (ems * r);
    const std::string count = std::to_string(n);
    if (h < hMin) {
        h = std::max(hMin, 0.5);
        r = std::min(r0, room / (ems * h));
        out.Warnings.push_back({TMessageKind::RectTitleSquashed,
                                {count, Fmt("%.2f", h), Fmt("%.2f", TitleRatioFloor), Fmt("%.2f", r)}, "title"});
        out.Collides = true;
    } else if (h < h0 - 1e-9) {
        out.Warnings.push_back(
            {TMessageKind::RectTitleLowered, {count, Fmt("%.2f", h0), Fmt("%.2f", h), Fmt("%.2f", r)}, "title"});
    } else if (r < r0 - 1e-9) {
        out.Warnings.push_back({TMessageKind::RectTitleCompressed, {count, Fmt("%.2f", r0), Fmt("%.2f", r)}, "title"});
    }
    if (in.b - t.InsetMm - h <= 0)
        throw EDesignError("title.height", TMessageKind::TextTallerThanFrame, {Fmt("%.2f", t.HeightMm)});
    const double y = top + h / 2;
    double x = -ems * h * r / 2;
    for (std::size_t i = 0; i < n; ++i) {
        const double w = run.advances[i] * h * r;
        out.Glyphs.push_back({run.chars[i], t.Face, TGlyphRole::Title, 0, x + w / 2, y, 0, w, h});
        x += w;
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

namespace {
std::atomic<long> layoutsBegun{0};
}  // namespace

long LayoutsBegun() { return layoutsBegun.load(std::memory_order_relaxed); }

TSealLayout LayoutSeal(const TSealDesign& d, const TAdvanceFn& advance) {
    layoutsBegun.fetch_add(1, std::memory_order_relaxed);
    ValidateDesign(d);
    TSealLayout out;
    const TDesignShape& s = d.Shape;
    out.Shape = s.Kind;
    out.Width = s.WidthMm;
    out.Height = s.HeightMm;
    out.CornerRadius = ShapeKindInfo(s.Kind).Sizes & SizeCorner ? s.CornerMm : 0;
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
    if (std::optional<TMessage> w = EmblemOutsideWarning(out)) out.Warnings.push_back(*w);

    // The code and the lines first: they stay where the design puts them,
    // and an automatic title keeps clear of them.
    TSealLayout rest;
    const TDesignCode& c = d.Code;
    const RunText code = Split(c.Text, c.Face, advance);
    LayoutArcRun(rest, in, s.Kind, code, TGlyphRole::Code, c.Face, c.HeightMm, c.WidthRatio, c.InsetMm,
                 180 + c.SpanDeg / 2, 180 - c.SpanDeg / 2, 0, "code");
    const TDesignTitle& t = d.Title;
    const bool autoTitle = t.AutoArc && !t.Text.empty();
    std::vector<TDesignLine> lines = d.Lines;
    KeepLinesOffTheCode(lines, rest, out.Emblem, in, s.Kind, advance, rest.Warnings);
    for (std::size_t i = 0; i < lines.size(); ++i)
        LayoutLine(rest, in, s.Kind, lines[i], static_cast<int>(i), advance);

    const RunText title = Split(t.Text, t.Face, advance);
    const int n = static_cast<int>(title.chars.size());
    if (autoTitle && ShapeGeometry(s.Kind).ArcText) {
        std::vector<Box> obstacles;
        for (const TPlacedGlyph& g : rest.Glyphs) obstacles.push_back(BoxOf(g));
        if (out.Emblem.Kind != TEmblemKind::None)
            obstacles.push_back({out.Emblem.X, out.Emblem.Y, out.Emblem.Size, out.Emblem.Size, 0});
        const TitleRing ring{in, title, t, obstacles};
        // A height the ring cannot hold is refused as for an explicit arc.
        if (!ring.Holds(t.HeightMm)) LayoutArcRun(out, in, s.Kind, title, TGlyphRole::Title, t.Face, t.HeightMm,
                                                  t.WidthRatio, t.InsetMm, 0, 0, 0, "title");
        TitlePlan plan = LayoutAutoTitle(ring, out);
        FitRun(plan.glyphs, "title", plan.glyphs.empty() ? t.HeightMm : plan.glyphs[0].Height, TitleRatioFloor,
               "over " + Fmt("%g", std::abs(plan.to - plan.from)) + " degrees", out);
        out.Glyphs.insert(out.Glyphs.end(), plan.glyphs.begin(), plan.glyphs.end());
        out.TitleStartDeg = plan.from;
        out.TitleEndDeg = plan.to;
    } else if (autoTitle) {
        LayoutRectTitle(out, in, title, t, rest);
    } else {
        const double span = t.AutoArc ? AutoTitleSpan(n) : t.EndDeg - t.StartDeg;
        const double start = t.AutoArc ? -span / 2 : t.StartDeg;
        LayoutArcRun(out, in, s.Kind, title, TGlyphRole::Title, t.Face, t.HeightMm, t.WidthRatio, t.InsetMm, start,
                     start + span, t.TiltDeg, "title");
        if (ShapeGeometry(s.Kind).ArcText && n > 0) {
            out.TitleStartDeg = start;
            out.TitleEndDeg = start + span;
        }
    }
    out.Glyphs.insert(out.Glyphs.end(), rest.Glyphs.begin(), rest.Glyphs.end());
    out.Warnings.insert(out.Warnings.end(), rest.Warnings.begin(), rest.Warnings.end());
    out.Collides = out.Collides || rest.Collides;

    LayoutName(out, in, d.Name, advance);
    if (d.Name.Intaglio && !d.Name.Text.empty()) {
        out.Intaglio = true;
        // Reaching a little under the frame leaves no seam of paper along it.
        const double under = std::min(0.2, s.WidthMm / 2 - in.a);
        out.GroundWidth = 2 * (in.a + under);
        out.GroundHeight = 2 * (in.b + under);
        out.GroundCorner = in.corner + under;
    }
    WarnCrossOverlaps(out, autoTitle);
    return out;
}
