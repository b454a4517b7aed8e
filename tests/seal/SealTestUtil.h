// Shared helpers of the seal tests: a fixture with the default settings and
// geometry, and pixel helpers.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "platform/Graphics.h"
#include "seal/classic/SealSettings.h"

class SealPass : public ::testing::Test {
protected:
    // 40 mm at 96 pixels per inch: a 151-pixel preview.
    TSealGeometry geometry = SealGeometry(40);
    static TSealSettings Defaults() {
        TSealSettings s;
        s.FontName = DefaultSealFace();
        return s;
    }
};

inline std::uint32_t Rgb(const TBitmap& b, int x, int y) {
    const std::uint8_t* p = b.ScanLine(y) + 3 * x;
    return (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
}

inline std::set<std::uint32_t> Colours(const TBitmap& b) {
    std::set<std::uint32_t> s;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) s.insert(Rgb(b, x, y));
    return s;
}

// Bounding box of the pixels that differ between two bitmaps of one size;
// Right/Bottom exclusive, all 0 when none differ.
inline TRect DiffBox(const TBitmap& a, const TBitmap& b) {
    TRect r{a.Width(), a.Height(), 0, 0};
    bool any = false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (Rgb(a, x, y) != Rgb(b, x, y)) {
                any = true;
                r.Left = std::min(r.Left, x);
                r.Top = std::min(r.Top, y);
                r.Right = std::max(r.Right, x + 1);
                r.Bottom = std::max(r.Bottom, y + 1);
            }
    return any ? r : TRect{};
}
