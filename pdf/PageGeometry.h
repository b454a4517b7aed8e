// Where a page's displayed top-left corner is in its own user space, and
// the affine matrices that take millimetres on the displayed page there.
#pragma once
#include <string>

// PDF matrix [a b c d e f]: x' = a x + c y + e, y' = b x + d y + f.
struct TAffine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    // First this, then next.
    TAffine Then(const TAffine& next) const;
    // The operands of a "cm" operator.
    std::string ToCm() const;

    static TAffine Translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static TAffine Scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Counter-clockwise in a y-up space, clockwise in a y-down one.
    static TAffine Rotate(double degrees);
};

struct TPdfBox {
    double llx = 0, lly = 0, urx = 0, ury = 0;
};

// The page as the reader sees it: the crop box, turned clockwise by rotate
// (a multiple of 90, any sign), in user units of userUnit points.
struct TPageView {
    TPdfBox box;
    int rotate = 0;
    double userUnit = 1;

    // Displayed size in points.
    double WidthPt() const;
    double HeightPt() const;
    // From displayed points (origin top-left, y down) to user space.
    TAffine DisplayToUser() const;
};

// A number as PDF content writes it: fixed notation, twelve significant
// digits at any magnitude, no trailing zeros.
std::string PdfNumber(double v);

// Millimetres to points.
inline double MmToPt(double mm) { return mm * 72.0 / 25.4; }
inline double PtToMm(double pt) { return pt * 25.4 / 72.0; }
