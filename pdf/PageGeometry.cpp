#include "pdf/PageGeometry.h"

#include <cmath>
#include <cstdio>

TAffine TAffine::Then(const TAffine& n) const {
    // Row vectors, as PDF writes them: p * this * next.
    return {a * n.a + b * n.c,       a * n.b + b * n.d,       c * n.a + d * n.c,
            c * n.b + d * n.d,       e * n.a + f * n.c + n.e, e * n.b + f * n.d + n.f};
}

TAffine TAffine::Rotate(double degrees) {
    // Exact quarter turns keep the content stream free of 6.12e-17 noise.
    double r = std::fmod(degrees, 360.0);
    if (r < 0) r += 360.0;
    double s, c;
    if (r == 0) s = 0, c = 1;
    else if (r == 90) s = 1, c = 0;
    else if (r == 180) s = 0, c = -1;
    else if (r == 270) s = -1, c = 0;
    else {
        double rad = degrees * M_PI / 180.0;
        s = std::sin(rad), c = std::cos(rad);
    }
    return {c, s, -s, c, 0, 0};
}

std::string TAffine::ToCm() const {
    // Six decimals: far below a device pixel, and no exponent notation.
    std::string out;
    char buf[48];
    for (double v : {a, b, c, d, e, f}) {
        if (std::fabs(v) < 5e-7) v = 0;
        std::snprintf(buf, sizeof buf, "%.6f", v);
        std::string s = buf;
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
        if (s == "-0") s = "0";
        out += s;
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
