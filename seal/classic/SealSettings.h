// The seal's settings, the geometry a pass is drawn at and the unit helpers
// that turn millimetres and points into pixels.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "platform/Types.h"
#include "seal/model/DesignFields.h"

// Bounds of a spin field. Reads never clamp; the window clamps on focus loss.
struct TSpinRange {
    int MinValue;
    int MaxValue;
};

inline constexpr TSpinRange EmblemSizeRange{1, 100};
inline constexpr TSpinRange DiameterRange{20, 100};
inline constexpr TSpinRange TitleSizeRange{1, 100};
inline constexpr TSpinRange WordWidthRange{0, 100};
inline constexpr TSpinRange WordSpaceRange{0, 100};
inline constexpr TSpinRange CircleSpaceRange{0, 20};
inline constexpr TSpinRange RiderSizeRange{1, 100};
inline constexpr TSpinRange RiderWidthRange{0, 100};
inline constexpr TSpinRange RiderShiftRange{-50, 50};

// The four inks (TSealInk, SealInks) are the design's.
// The ink of that name, or clNone when there is none.
TColor InkByName(std::string_view name);

// Every setting of the seal. The numeric fields hold the text of their
// control, because how a text is read (spin value or strict integer) and
// when it is read are part of the render pass. Texts are UTF-8.
struct TSealSettings {
    std::string FontName;            // empty: keep the default face
    TColor SealColor = RGBColor(255, 0, 0);
    int EmblemIndex = 0;             // 0..24, -1 for none
    std::string EmblemSize = "44";   // spin, points
    std::string DiameterMm = "40";   // diameter rule; read into a TSealGeometry, not by the pass
    std::string SignTitle = "预祝砚舟论坛改革圆满成功";
    std::string TitleSize = "22";    // spin, points
    std::string WordWidth = "6";     // spin, pixels
    std::string WordSpace = "12";    // spin, degrees
    std::string CircleSpace = "5";   // spin, pixels
    std::string Rider1Text;
    std::string Rider1Size = "9";    // spin, points
    std::string Rider1Width = "6";   // spin, pixels
    std::string Rider1Shift = "0";   // strict integer, pixels
    std::string Rider2Text = "专用章";
    std::string Rider2Size = "22";   // spin, points
    std::string Rider2Width = "10";  // spin, pixels
    std::string Rider2Shift = "10";  // strict integer, pixels
};

// Read rules. A spin value falls back to the field's minimum when the text
// is not an integer; a strict integer raises EConvertError
// "'%s' is not a valid integer value"; the diameter falls back to 40.
int SpinValue(const std::string& text, const TSpinRange& range);
int StrictInteger(const std::string& text);
int DiameterFromText(const std::string& text);

// Truncate toward zero, then add one when the fraction is at least 0.5:
// positive halves go up, negative values are truncated. Saturates at the
// int range; NaN gives 0.
int RoundHalfUp(double x);
// Integer halving toward zero (-5 -> -2).
constexpr int HalfOf(int n) { return n / 2; }

// Pixels per inch when nobody says otherwise (the CLI's --dpi default).
inline constexpr int DefaultDpiY = 96;

// RoundHalfUp(dpiY / 2.54 * cm); callers pass millimetres / 10.0f.
int CmToPx(float cm, int dpiY);

// The white frame around the preview is 309 x 307; both offsets use 309.
inline constexpr int PanelFrameWidth = 309;
inline constexpr int PanelFrameHeight = 307;
int CenterInPanel(int size);
// Left edge at which a line of the given width is centred in a preview of
// previewWidth pixels.
int CenterInPreview(int width, int previewWidth);

inline constexpr int RingPenWidth = 5;

// What one pass is drawn at: the resolution, the diameter, the title's
// radius and the preview side, all from one diameter and one resolution.
struct TSealGeometry {
    int DpiY = DefaultDpiY;  // vertical pixels per inch; also the pass font's
    int DiameterMm = 40;
    int RadiusMm = 20;       // HalfOf(DiameterMm): the title circle follows it, not the side
    int SidePx = 151;        // CmToPx(DiameterMm / 10) at DpiY: preview width and height
    // Factor on every pixel quantity of the pass (ring pen and inset,
    // character widths, circle space, shifts, the baseline offset): 1 at a
    // screen's logical resolution, more when more pixels are asked for.
    double PixelScale = 1.0;
    bool operator==(const TSealGeometry&) const = default;

    // A pixel quantity at this geometry: v x PixelScale, halves away from
    // zero, saturated at the int range.
    int Px(int v) const;
};
// The diameter rule applied: RadiusMm = HalfOf(mm), SidePx = CmToPx(mm / 10).
// Pixel quantities stay as they are: the seal as a screen of dpiY shows it.
TSealGeometry SealGeometry(int diameterMm, int dpiY = DefaultDpiY);
// The 96-DPI seal drawn with more pixels: at dpiY, every pixel quantity
// scaled by dpiY / 96, so a 600-DPI file is the same seal, only sharper.
TSealGeometry OutputGeometry(int diameterMm, int dpiY);
// The seal of a screen of logicalDpiY drawn at its device pixels, ratio of
// them to a logical pixel (a 2x screen): resolution and pixel quantities
// both scaled by the ratio.
TSealGeometry DeviceGeometry(int diameterMm, int logicalDpiY, double ratio);

// Copies of WordSpace, CircleSpace and WordWidth taken by a pass.
struct TSpacingCopies {
    int WordSpace = 12;
    int CircleSpace = 5;
    int WordWidth = 6;
};

// First installed of the Song faces the seal prefers; empty when none is.
std::string DefaultSealFace();
