#include "pdf/PageGeometry.h"

#include <algorithm>
#include <charconv>
#include <cmath>

TAffine TAffine::Then(const TAffine& n) const {
    // Row vectors, as PDF writes them: p * this * next.
    return {a * n.a + b * n.c,       a * n.b + b * n.d,       c * n.a + d * n.c,
            c * n.b + d * n.d,       e * n.a + f * n.c + n.e, e * n.b + f * n.d + n.f};
}

TAffine TAffine::Rotate(double degrees) {
    // Exact quarter turns keep the content stream free of 6.12e-17 noise;
    // the angle is reduced first, so that a huge one stays a turn.
    double r = std::fmod(degrees, 360.0);
    if (!std::isfinite(r)) r = 0;
    if (r < 0) r += 360.0;
    double s, c;
    if (r == 0) s = 0, c = 1;
    else if (r == 90) s = 1, c = 0;
    else if (r == 180) s = 0, c = -1;
    else if (r == 270) s = -1, c = 0;
    else {
        double rad = r * M_PI / 180.0;
        s = std::sin(rad), c = std::cos(rad);
    }
    return {c, s, -s, c, 0, 0};
}

std::string PdfNumber(double v) {
    // PDF has no exponent notation, so the decimals follow the magnitude:
    // twelve significant digits whether the unit is a point or 1/75000 of one.
    if (!std::isfinite(v) || v == 0) return "0";
    const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(v))));
    const int decimals = std::clamp(11 - magnitude, 0, 40);
    char buf[96];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    std::string s(buf, res.ptr);
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

std::string TAffine::ToCm() const {
    // Rounding noise (a cosine of 6e-17 beside 1) is cut relative to the
    // matrix's own scale, never by an absolute threshold: at a large
    // /UserUnit every entry is tiny.
    const double scale = std::max({std::fabs(a), std::fabs(b), std::fabs(c), std::fabs(d)});
    const double reach = std::max({std::fabs(e), std::fabs(f), scale});
    std::string out;
    int i = 0;
    for (double v : {a, b, c, d, e, f}) {
        if (std::fabs(v) < 1e-12 * (i++ < 4 ? scale : reach)) v = 0;
        out += PdfNumber(v);
        out += ' ';
    }
    return out + "cm";
}

static int QuarterTurns(int rotate) {
    int r = rotate % 360;
    if (r < 0) r += 360;
    return r / 90;
}

double TPageView::WidthPt() const {
    double w = (box.urx - box.llx) * userUnit, h = (box.ury - box.lly) * userUnit;
    return QuarterTurns(rotate) % 2 ? h : w;
}

double TPageView::HeightPt() const {
    double w = (box.urx - box.llx) * userUnit, h = (box.ury - box.lly) * userUnit;
    return QuarterTurns(rotate) % 2 ? w : h;
}

TAffine TPageView::DisplayToUser() const {
    // The viewer turns the page clockwise by /Rotate; the displayed top-left
    // corner is the user-space corner that turn brings there.
    double k = 1.0 / userUnit;
    switch (QuarterTurns(rotate)) {
    case 1: return {0, k, k, 0, box.llx, box.lly};
    case 2: return {-k, 0, 0, k, box.urx, box.lly};
    case 3: return {0, -k, -k, 0, box.urx, box.ury};
    default: return {k, 0, 0, -k, box.llx, box.ury};
    }
}
