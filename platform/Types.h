// Colour values and rectangles shared by every subsystem.
#pragma once
#include <cstdint>

// 0x00BBGGRR, red in the low byte. Negative values are system colours.
using TColor = std::int32_t;

inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clBtnFace = static_cast<TColor>(0x8000000F);
inline constexpr TColor clWindow = static_cast<TColor>(0x80000005);
inline constexpr TColor clWindowText = static_cast<TColor>(0x80000008);
// Flag on a bitmap's transparent colour; takes no part in comparisons.
inline constexpr std::uint32_t TransparentColorFlag = 0x02000000;

inline constexpr TColor RGBColor(int r, int g, int b) {
    return static_cast<TColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
inline constexpr int GetRValue(TColor c) { return c & 0xFF; }
inline constexpr int GetGValue(TColor c) { return (c >> 8) & 0xFF; }
inline constexpr int GetBValue(TColor c) { return (c >> 16) & 0xFF; }

// Resolves a system colour to its RGB value; other colours lose their top byte.
TColor ColorToRGB(TColor c);
// Same red, green and blue once resolved.
inline bool SameRGB(TColor a, TColor b) { return ColorToRGB(a) == ColorToRGB(b); }

struct TPoint {
    int X = 0, Y = 0;
    bool operator==(const TPoint&) const = default;
};

struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool operator==(const TRect&) const = default;
};

// Shrinks (negative d) or grows the rectangle on every side.
inline void InflateRect(TRect& r, int dx, int dy) {
    r.Left -= dx; r.Top -= dy; r.Right += dx; r.Bottom += dy;
}

// Bytes of one stored row: rows are filled up to a multiple of 4 bytes.
inline constexpr int DibRowBytes(int width, int bits) { return ((width * bits + 31) / 32) * 4; }
