/*
 * Implements the read rules and unit conversions behind a pass. Field texts become integers by the
 * spin, strict or diameter rule. Millimetres become pixels through RoundHalfUp. A geometry is
 * built from one diameter and one resolution: OutputGeometry and DeviceGeometry add the PixelScale
 * that Px applies to every pixel quantity.
 */
#include "seal/classic/SealSettings.h"

#include <QFontDatabase>
#include <QString>
#include <QStringList>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/Errors.h"
#include "seal/render/FontResolve.h"

TColor InkByName(std::string_view name) {
    for (const auto& ink : SealInks)
        if (name == ink.Name) return ink.Color;
    return clNone;
}

int SpinValue(const std::string& text, const TSpinRange& range) {
    int v = 0;
    // A parsed value outside the range is returned as it is; only unparsable text falls back to
    // the minimum.
    return TryStrToInt(text, v) ? v : range.MinValue;
}

int StrictInteger(const std::string& text) { return StrToInt(text); }

int DiameterFromText(const std::string& text) {
    int v = 0;
    return TryStrToInt(text, v) ? v : 40;
}

int RoundHalfUp(double x) {
    if (std::isnan(x)) return 0;
    double t = std::trunc(x);
    // For example, 2.5 gives 3; -2.5 truncates to -2 with fraction -0.5, so it stays -2.
    double r = (x - t >= 0.5) ? t + 1 : t;
    // Far outside any surface; saturate rather than overflow the conversion.
    if (r >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (r <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

int CmToPx(float cm, int dpiY) {
    // The float cm is widened as stored: 3.3 cm arrives as 3.2999999523.
    return RoundHalfUp(static_cast<double>(dpiY) / 2.54 * static_cast<double>(cm));
}

int CenterInPanel(int size) { return HalfOf(PanelFrameWidth - size); }

// Halved in floating point, then rounded: (151 - 40) / 2 = 55.5 gives 56.
int CenterInPreview(int width, int previewWidth) { return RoundHalfUp((previewWidth - width) / 2.0); }

TSealGeometry SealGeometry(int diameterMm, int dpiY) {
    TSealGeometry g;
    g.DpiY = dpiY;
    g.DiameterMm = diameterMm;
    g.RadiusMm = HalfOf(diameterMm);
    // The side follows the diameter in cm: 40 mm gives RoundHalfUp(151.18) = 151 at 96 DPI.
    g.SidePx = CmToPx(static_cast<float>(diameterMm / 10.0), dpiY);
    return g;
}

TSealGeometry OutputGeometry(int diameterMm, int dpiY) {
    TSealGeometry g = SealGeometry(diameterMm, dpiY);
    // For example, 600 DPI gives PixelScale 6.25.
    g.PixelScale = static_cast<double>(dpiY) / DefaultDpiY;
    return g;
}

TSealGeometry DeviceGeometry(int diameterMm, int logicalDpiY, double ratio) {
    // A zero, negative or NaN ratio is taken as 1.
    if (!(ratio > 0)) ratio = 1.0;
    TSealGeometry g = SealGeometry(diameterMm, RoundHalfUp(logicalDpiY * ratio));
    g.PixelScale = ratio;
    return g;
}

int TSealGeometry::Px(int v) const {
    // A scale of exactly 1 returns v unrounded and unchanged.
    if (PixelScale == 1.0) return v;
    const double x = std::round(static_cast<double>(v) * PixelScale);
    // Negated tests also send a NaN product to the int maximum.
    if (!(x < static_cast<double>(std::numeric_limits<int>::max()))) return std::numeric_limits<int>::max();
    if (!(x > static_cast<double>(std::numeric_limits<int>::min()))) return std::numeric_limits<int>::min();
    return static_cast<int>(x);
}

std::string DefaultSealFace() {
    std::vector<std::string> installed;
    for (const QString& f : QFontDatabase::families()) installed.push_back(f.toStdString());
    return ChooseFace("", installed, ClassicFaceOrder(), "").Family;
}
