/*
 * Holds the seal's shared state: the vertical screen resolution, and the diameter together with
 * its radius and pixel side, which SetDiameterMm keeps in step. It also holds the text-parsing and
 * rounding helpers that turn settings into pixels. The pixel side is worked out on first use, so
 * it follows whatever resolution was set before then.
 */
#include "seal/SealSettings.h"

#include <QFontDatabase>
#include <QString>
#include <QStringList>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/Errors.h"
#include "seal/FontResolve.h"

TColor InkByName(std::string_view name) {
    for (const auto& ink : SealInks)
        if (name == ink.Name) return ink.Color;
    return clNone;
}

// Unparsable text falls back to the range's minimum instead of raising.
int SpinValue(const std::string& text, const TSpinRange& range) {
    int v = 0;
    return TryStrToInt(text, v) ? v : range.MinValue;
}

int StrictInteger(const std::string& text) { return StrToInt(text); }

// Unparsable text gives 40, the same as the default diameter.
int DiameterFromText(const std::string& text) {
    int v = 0;
    return TryStrToInt(text, v) ? v : 40;
}

// Halves round up for positive values, while negatives are truncated toward zero: 2.5 gives 3, but
// -2.7 gives -2. NaN gives 0.
int RoundHalfUp(double x) {
    if (std::isnan(x)) return 0;
    double t = std::trunc(x);
    double r = (x - t >= 0.5) ? t + 1 : t;
    // Far outside any surface; saturate rather than overflow the conversion.
    if (r >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (r <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

namespace {
int g_dpiY = 96;

struct SealValues {
    int diameterMm = 40;
    int radiusMm = 20;
    int sidePx = -1;  // worked out on first use, at the resolution then set
};
SealValues& Values() {
    static SealValues v;
    // For 40 mm at 96 dpi the side is 96 / 2.54 × 4 = 151.18, which rounds to 151 pixels.
    if (v.sidePx < 0) v.sidePx = CmToPx(static_cast<float>(v.diameterMm / 10.0));
    return v;
}
}  // namespace

int ScreenDpiY() { return g_dpiY; }
void SetScreenDpiY(int dpi) { g_dpiY = dpi; }

int CmToPx(float cm) {
    // The float cm is widened as stored: 3.3 cm arrives as 3.2999999523.
    return RoundHalfUp(static_cast<double>(ScreenDpiY()) / 2.54 * static_cast<double>(cm));
}

int CenterInPanel(int size) { return HalfOf(PanelFrameWidth - size); }

// With a 151-pixel side and a width of 100, (151 − 100) / 2 = 25.5 rounds to 26.
int CenterInPreview(int width) { return RoundHalfUp((SealSidePx() - width) / 2.0); }

int DiameterMm() { return Values().diameterMm; }
int RadiusMm() { return Values().radiusMm; }
int SealSidePx() { return Values().sidePx; }

void SetDiameterMm(int mm) {
    SealValues& v = Values();
    v.diameterMm = mm;
    v.radiusMm = HalfOf(mm);
    // All three values change together, so the radius and the pixel side never lag the diameter.
    v.sidePx = CmToPx(static_cast<float>(mm / 10.0));
}

TSpacingCopies& SpacingCopies() {
    static TSpacingCopies copies;
    return copies;
}

std::string DefaultSealFace() {
    std::vector<std::string> installed;
    for (const QString& f : QFontDatabase::families()) installed.push_back(f.toStdString());
    return ChooseFace("", installed, ClassicFaceOrder(), "").Family;
}
